// Prints the work file that OZUNR23 filled, as a detail or as a summary, and removes it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "COPYS/listado.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/movimientos.h"
#include "programa/reportes/recorrido.h"

namespace zun {
namespace {

constexpr DatosReporte kReporte{"OZUNR24", 10, 115};
constexpr std::size_t kAnchoRaya = 105;
constexpr int kAltoCabecera = 11;

constexpr Membrete membrete_con(std::optional<std::size_t> col_practicas) {
  return {.programa = "OZUNR24",
          .col_programa = 63,
          .col_practicas = col_practicas,
          .col_rotulos = 87,
          .col_pagina = 99,
          .col_fecha = 95,
          .col_hora = 100};
}

Texto<25> nombre_tipo_movimiento(const Digitos<2>& tipo) {
  if (tipo == kTipoDeposito) return "DEPOSITOS";
  if (tipo == kTipoRetiro) return "RETIROS";
  if (tipo == "09") return "ABONO PLANILLA";
  return tipo;
}

Importe importe_de(const RegTrabajoMovimientos& grupo) {
  return importe_listado(grupo.llave_oficina_fecha.tipo, grupo.importe_acumulado);
}

struct Archivos {
  Marco& marco;
  ArchivoSocios socios{marco, "OCLIA01", Modo::kLectura};
  ArchivoTrabajoMovimientos trabajo{marco, "OCREA153", Modo::kLectura};
  ArchivoDescripciones descripciones{marco, "SCONA05", Modo::kLectura};
  ArchivoMonedas monedas{marco, "FCONA15", Modo::kLectura};
};

/// What the two listings share: the pages, the breaks by currency and office, and the totals.
class ListadoDeMovimientos : NoCopiable {
 public:
  /// One report job. A listing that is cut short lacks its last totals.
  void listar() {
    const AlSalir terminar{[this] {
      archivos_.socios.cerrar();
      archivos_.trabajo.cerrar_y_quitar();
      cerrar(archivos_.descripciones, archivos_.monedas);
      listado_.cerrar();
    }};
    if (listado_.abrir(kReporte) && recorrer_grupos() && total_tipo() && total_moneda())
      listado_.completar();
  }

 protected:
  struct Total {
    std::int64_t grupos = 0;
    Importe importe;
  };

  ListadoDeMovimientos(const ParmMovimientos& parm, Archivos& archivos, const Membrete& membrete)
      : parm_(parm),
        archivos_(archivos),
        listado_(archivos.marco, membrete, kAltoCabecera, [this] { return titulos(); }) {}
  ~ListadoDeMovimientos() = default;

  /// A line that fills its page is followed by the next heading at once. False if the job failed,
  /// which has been shown, and so do the steps that print: the listing ends there.
  [[nodiscard]] bool escribir(const Linea& linea) {
    return listado_.escribir(espaciado_, linea, numero_de(espaciado_)) &&
           listado_.escribir_cabecera_si_toca();
  }
  void espaciar(Control espaciado) { espaciado_ = espaciado; }
  void pedir_pagina_nueva() { listado_.pedir_pagina_nueva(); }

  /// Ends the type being printed. Like a currency, it has no line if it adds up to zero.
  [[nodiscard]] bool total_tipo() {
    if (!total_socio()) return false;
    const Total total = std::exchange(total_tipo_, {});
    if (total.importe.es_cero()) return true;
    if (!escribir(linea_total_tipo(total))) return false;
    espaciar(Control::kDoble);
    return true;
  }

  std::string periodo() const {
    return unir(editar_fecha(parm_.fecha_desde), " AL ", editar_fecha(parm_.fecha_hasta));
  }
  const ParmMovimientos& parm() const { return parm_; }
  Archivos& archivos() { return archivos_; }

 private:
  /// Takes a group in, after the breaks by currency and office and before it is added up. False
  /// if a failure, which has been shown, ends the listing.
  [[nodiscard]] virtual bool agregar(const RegTrabajoMovimientos& grupo) = 0;
  /// Makes the next group start its type afresh.
  virtual void empezar_bloque() = 0;
  [[nodiscard]] virtual bool total_socio() { return true; }
  virtual Linea linea_total_tipo(const Total& total) = 0;
  virtual Linea linea_total_moneda(const Total& total) = 0;
  virtual Linea titulo() const = 0;
  virtual Linea rotulos() const = 0;

  bool recorrer_grupos() {
    const Texto<4> agencia = parm_.area.cod_agencia;
    const int sin_orden_oficina = parm_.por_oficina ? kPorOficinaFecha : kPorMonedaFecha;
    return recorrer_tramo(
        archivos_.trabajo, {{agencia}, {agencia}, {agencia}, {agencia}},
        [&](const RegTrabajoMovimientos& grupo) {
          return grupo.llave_oficina_fecha.agencia == agencia;
        },
        [this](const RegTrabajoMovimientos& grupo) { return imprimir(grupo); },
        {.llave = parm_.orden_oficina ? kPorOficinaTipo : sin_orden_oficina});
  }

  bool imprimir(const RegTrabajoMovimientos& grupo) {
    const LlaveOficinaFecha& llave = grupo.llave_oficina_fecha;
    if (moneda_ != llave.moneda && !cambiar_de_moneda(llave)) return false;
    if (parm_.por_oficina && oficina_.codigo != llave.oficina && !cambiar_de_oficina(llave)) {
      return false;
    }
    if (!agregar(grupo)) return false;
    for (Total* total : {&total_tipo_, &total_moneda_}) {
      ++total->grupos;
      total->importe += importe_de(grupo);
    }
    return true;
  }

  /// A currency starts at office "000", which has no name. False if the currency's name cannot be
  /// read, which has been shown.
  bool cambiar_de_moneda(const LlaveOficinaFecha& llave) {
    if (!total_tipo() || !total_moneda()) return false;
    if (llave.moneda == kMonedaNacional) {
      nombre_moneda_ = parm_.area.descripcion_moneda_nacional;
    } else {
      const auto moneda = archivos_.monedas.buscar({llave.agencia, llave.moneda});
      if (!moneda) return false;
      nombre_moneda_ = moneda->nombre_moneda;
    }
    moneda_ = llave.moneda;
    oficina_ = {.codigo = "000"};
    empezar_bloque();
    pedir_pagina_nueva();
    return true;
  }

  /// The summary totals the currency office by office; the detail, over all of them. False if the
  /// office's name cannot be read, which has been shown.
  bool cambiar_de_oficina(const LlaveOficinaFecha& llave) {
    if (!total_tipo() || (parm_.resumen && !total_moneda())) return false;
    const auto oficina = archivos_.descripciones.buscar(
        {llave.agencia, llave.oficina, unir(llave.agencia, llave.oficina)});
    if (!oficina) return false;
    oficina_ = *oficina;
    empezar_bloque();
    pedir_pagina_nueva();
    return true;
  }

  bool total_moneda() {
    const Total total = std::exchange(total_moneda_, {});
    return total.importe.es_cero() || escribir(linea_total_moneda(total));
  }

  std::vector<Renglon> titulos() const {
    const Linea raya = Linea{}.raya(0, kAnchoRaya);
    const std::size_t col_moneda = parm_.resumen ? 95 : 85;
    std::vector<Renglon> lineas{
        {Control::kDoble, titulo()},
        {Control::kDoble, Linea{}.en(0, oficina_.descripcion).en(col_moneda, nombre_moneda_)}};
    if (parm_.orden_oficina) lineas.push_back({Control::kSimple, Linea{}});
    for (const Linea& linea : {raya, rotulos(), raya}) lineas.push_back({Control::kSimple, linea});
    return lineas;
  }

  const ParmMovimientos& parm_;
  Archivos& archivos_;
  Listado listado_;
  Control espaciado_ = Control::kSimple;  ///< Of the next line.
  std::optional<Digitos<3>> moneda_;
  Texto<20> nombre_moneda_;
  RegDescripcion oficina_;
  Total total_tipo_;
  Total total_moneda_;
};

/// A line for each group or for each member, and a page for each date.
class Detalle final : public ListadoDeMovimientos {
 public:
  Detalle(const ParmMovimientos& parm, Archivos& archivos)
      : ListadoDeMovimientos(parm, archivos, membrete_con(63)) {}

 private:
  struct TotalSocio {
    Digitos<8> socio;
    Texto<35> nombre;
    Importe importe;
  };

  bool agregar(const RegTrabajoMovimientos& grupo) override {
    const LlaveOficinaFecha& llave = grupo.llave_oficina_fecha;
    if (fecha_ != llave.fecha) {
      if (!total_tipo()) return false;
      fecha_ = llave.fecha;
      empezar_bloque();
      pedir_pagina_nueva();
    }
    if (tipo_ != llave.tipo) {
      if (!total_tipo()) return false;
      tipo_ = llave.tipo;
      nombre_tipo_ = nombre_tipo_movimiento(llave.tipo);
      espaciar(Control::kDoble);
    }
    if (parm().total_por_socio) return sumar_al_socio(grupo);
    if (!leer_socio({llave.agencia, llave.socio})) return false;
    return escribir_detalle(linea_de({llave.socio, socio_->nombre_socio, importe_de(grupo)})
                                .en(73, editar_codigo("ZZZZZZ", grupo.num_documento))
                                .en(95, editar_fecha(grupo.fecha_movimiento, "ZZ/ZZ/ZZZZ")));
  }

  void empezar_bloque() override { tipo_.reset(); }

  bool sumar_al_socio(const RegTrabajoMovimientos& grupo) {
    const Digitos<8>& socio = grupo.llave_moneda_fecha.socio;
    if (total_socio_.socio != socio && !total_socio()) return false;
    total_socio_ = {socio, grupo.nombre_socio, total_socio_.importe + importe_de(grupo)};
    return true;
  }

  bool total_socio() override {
    const TotalSocio total = std::exchange(total_socio_, {});
    return total.importe.es_cero() || escribir_detalle(linea_de(total));
  }

  /// False if the member cannot be read, which has been shown.
  bool leer_socio(const LlaveCuentaSocio& socio) {
    if (!socio_ || socio_->llave != socio) {
      socio_ = archivos().socios.buscar({.llave = socio, .nombre_socio = socio.socio});
    }
    return socio_.has_value();
  }

  static Linea linea_de(const TotalSocio& cifras) {
    return Linea{}
        .en(26, cifras.socio)
        .en(35, cifras.nombre)
        .en(80, editar("---,---,---.--", cifras.importe));
  }

  /// Only the first line of a type names it.
  bool escribir_detalle(Linea linea) {
    if (!escribir(linea.en(0, std::exchange(nombre_tipo_, {})))) return false;
    espaciar(Control::kSimple);
    return true;
  }

  Linea linea_total_tipo(const Total& total) override {
    return Linea{}.en(68, "TOTAL").en(79, editar("----,---,---.--", total.importe));
  }
  Linea linea_total_moneda(const Total& total) override { return linea_total_tipo(total); }

  Linea titulo() const override {
    return parm().ind_detalle_por_fecha == "S"
               ? Linea{}.en(32, unir("MOVIMIENTOS DE ZUNDALIVERAS AL ", editar_fecha(fecha_)))
               : Linea{}.en(25, unir("MOVIMIENTO DE ZUNDALIVERAS DEL ", periodo()));
  }

  Linea rotulos() const override {
    return Linea{}
        .en(7, "TIPO MOVIMIENTO")
        .en(27, "CODIGO")
        .en(43, "APELLIDOS Y NOMBRES")
        .en(72, "DOCUM.")
        .en(83, "IMPORTE")
        .en(96, "F.MOVTO.");
  }

  Fecha fecha_;
  std::optional<Digitos<2>> tipo_;
  Texto<25> nombre_tipo_;
  TotalSocio total_socio_;
  std::optional<RegCliente> socio_;  ///< The last one looked up.
};

/// A line for each date and type, with the number of its groups.
class Resumen final : public ListadoDeMovimientos {
 public:
  Resumen(const ParmMovimientos& parm, Archivos& archivos)
      : ListadoDeMovimientos(parm, archivos, membrete_con(std::nullopt)) {}

 private:
  bool agregar(const RegTrabajoMovimientos& grupo) override {
    const LlaveOficinaFecha& llave = grupo.llave_oficina_fecha;
    const bool otra_fecha = fecha_ != llave.fecha;
    if (!otra_fecha && tipo_ == llave.tipo) return true;
    if (!total_tipo()) return false;
    if (otra_fecha) columna_fecha_ = editar_fecha(llave.fecha);
    fecha_ = llave.fecha;
    tipo_ = llave.tipo;
    nombre_tipo_ = nombre_tipo_movimiento(llave.tipo);
    espaciar(otra_fecha ? Control::kDoble : Control::kSimple);
    return true;
  }

  void empezar_bloque() override { tipo_.reset(); }

  Linea linea_total_tipo(const Total& total) override { return linea_de(nombre_tipo_, total); }

  /// The date column then stays blank until the date changes, also on the next currency's page.
  Linea linea_total_moneda(const Total& total) override {
    columna_fecha_ = {};
    return linea_de("TOTAL MONEDA", total);
  }

  Linea linea_de(const Texto<25>& concepto, const Total& total) const {
    return Linea{}
        .en(19, columna_fecha_)
        .en(32, concepto)
        .en(58, editar("Z,ZZZ,ZZZ", total.grupos))
        .en(69, editar("--,---,---,---.--", total.importe));
  }

  Linea titulo() const override {
    return Linea{}.en(21, unir("RESUMEN MOVIMIENTO DE COLOCACIONES DEL ", periodo()));
  }

  Linea rotulos() const override {
    return Linea{}
        .en(22, "FECHA")
        .en(37, "TIPO DE OPERACION")
        .en(59, "No.MVTOS.")
        .en(75, "IMPORTE");
  }

  Fecha fecha_;
  Texto<10> columna_fecha_;
  std::optional<Digitos<2>> tipo_;
  Texto<25> nombre_tipo_;
};

class Ozunr24 {
 public:
  void ejecutar(Argumentos argumentos) {
    const auto parm = ParmMovimientos::de(argumentos);
    const auto ejecucion = marco_.iniciar(parm.area);
    if (parm.resumen) return Resumen{parm, archivos_}.listar();
    Detalle{parm, archivos_}.listar();
  }

 private:
  Marco marco_{"OZUNR24"};
  Archivos archivos_{marco_};
};

const Alta<Ozunr24> kAlta{"OZUNR24"};

}  // namespace
}  // namespace zun
