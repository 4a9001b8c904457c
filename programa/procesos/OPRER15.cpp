// "CARGO ANUAL DE PREVISION SOCIAL": the members charged by one yearly run, by group and currency.
#include <vector>

#include "COPYS/listado.h"
#include "COPYS/servicios.h"
#include "COPYS/tablas.h"
#include "plataforma/llamadas.h"
#include "programa/procesos/cargo_anual.h"

namespace zun {
namespace {

constexpr int kAncho = 80;
constexpr DatosReporte kReporte{"OPRER15", 10, kAncho};
constexpr Membrete kMembrete{.programa = "OPRER15",
                             .col_programa = 48,
                             .col_practicas = 48,
                             .col_rotulos = 62,
                             .col_pagina = 74,
                             .col_fecha = 70,
                             .col_hora = 75};
constexpr int kAltoCabecera = 10;
constexpr std::string_view kFormatoImporte = "Z,ZZZ,ZZZ,ZZZ,ZZZ.ZZ";

/// The members of one group and currency, of whichever agency. A listing starts inside an unnamed
/// block for the members without a group.
struct Bloque {
  Texto<3> grupo = "000";
  Texto<3> moneda = kMonedaNacional;
  Texto<25> nombre_grupo;
  Texto<20> nombre_moneda;
  Importe total;
};

class Oprer15 {
 public:
  void ejecutar(AreaComun& area, const NombreTrabajo& nombre) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] {
      correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kCerrar, trabajo_.cerrar());
      cerrar(descripciones_, monedas_);
      listado_.cerrar();
    }};
    // A missing file reads as empty.
    const Estado estado = trabajo_.abrir({}, nombre, Modo::kLectura, area_de(cargo_));
    if (estado != Estado::kArchivoInexistente &&
        !correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kAbrir, estado)) {
      return;
    }
    if (listado_.abrir(kReporte) && listar_cargos()) listado_.completar();
  }

 private:
  /// False if the listing was cut short, which is shown and lacks the total of its last block.
  bool listar_cargos() {
    bloque_ = {};
    cargo_.llave = relleno_de<LlaveCargoAnual>('0');
    Estado estado = trabajo_.operar(Operacion::kLeerMayorOIgual);
    if (fin_de_datos(estado)) return true;
    if (!correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kLeerMayorOIgual,
                             estado)) {
      return false;
    }
    do {
      if (!entrar_en_bloque(cargo_.llave) || !escribir_detalle()) return false;
      estado = trabajo_.operar(Operacion::kLeerSiguiente);
    } while (correcto(estado));
    if (estado == Estado::kFinDeArchivo) return corte_grupo();
    return correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kLeerSiguiente,
                               estado);
  }

  /// Starts a new block if the member is not of the current one. False if the last block's total
  /// cannot be written or a table cannot be read.
  bool entrar_en_bloque(const LlaveCargoAnual& llave) {
    if (llave.grupo == bloque_.grupo && llave.moneda == bloque_.moneda) return true;
    if (!corte_grupo()) return false;
    const auto moneda = leer_moneda(monedas_, marco_.area(), llave.agencia, llave.moneda);
    if (!moneda) return false;
    const auto grupo = descripciones_.buscar({llave.agencia, llave.grupo, llave.grupo});
    if (!grupo) return false;
    bloque_ = {llave.grupo, llave.moneda, grupo->descripcion, moneda->nombre_moneda};
    listado_.pedir_pagina_nueva();
    return true;
  }

  bool escribir_detalle() {
    bloque_.total += cargo_.importe.valor();
    Linea linea;
    linea.en(0, cargo_.llave.socio)
        .en(11, cargo_.nombre)
        .en(49, editar_fecha(cargo_.fecha_ingreso))
        .en(60, editar(kFormatoImporte, cargo_.importe));
    return listado_.escribir(Control::kSimple, linea);
  }

  bool corte_grupo() {
    if (bloque_.total.es_cero()) return true;
    return listado_.escribir(
        Control::kDoble,
        Linea{}.en(25, "TOTAL  GENERAL").en(60, editar(kFormatoImporte, bloque_.total)));
  }

  std::vector<Renglon> titulos() const {
    Linea rotulos;
    rotulos.en(1, "SOCIO")
        .en(19, "APELLIDOS Y NOMBRES")
        .en(49, "F. INGRESO")
        .en(60, "IMPORTE  CARGADO");
    return {{Control::kDoble, Linea{}.en(25, "CARGO ANUAL DE PREVISION SOCIAL")},
            {Control::kDoble, Linea{}.en(0, bloque_.nombre_grupo).en(60, bloque_.nombre_moneda)},
            {Control::kSimple, Linea{}.raya(0, kAncho)},
            {Control::kSimple, rotulos},
            {Control::kSimple, Linea{}.raya(0, kAncho)}};
  }

  Marco marco_{"OPRER15"};
  RegCargoAnual cargo_;
  ArchivoDirecto trabajo_;
  ArchivoMonedas monedas_{marco_, "FCONA15", Modo::kLectura};
  ArchivoDescripciones descripciones_{marco_, "SCONA05", Modo::kLectura};
  Listado listado_{marco_, kMembrete, kAltoCabecera, [this] { return titulos(); }};
  Bloque bloque_;
};

const Alta<Oprer15> kAlta{"OPRER15"};

}  // namespace
}  // namespace zun
