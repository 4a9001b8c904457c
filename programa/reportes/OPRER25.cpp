// "SITUACION PREVISION SOCIAL": which of the last four years each active member has paid in full.
#include <optional>
#include <vector>

#include "COPYS/listado.h"
#include "COPYS/prevision.h"
#include "COPYS/socios.h"
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/recorrido.h"

namespace zun {
namespace {

constexpr int kAncho = 76;
constexpr DatosReporte kReporte{"OPRER25", 10, kAncho};
constexpr Membrete kMembrete{.programa = "OPRER25",
                             .col_programa = 48,
                             .col_practicas = 48,
                             .col_rotulos = 58,
                             .col_pagina = 70,
                             .col_fecha = 66,
                             .col_hora = 71};
constexpr int kAltoCabecera = 10;

constexpr std::size_t kAnios = 4;
constexpr std::size_t columna_del_anio(std::size_t i) { return 45 + 8 * i; }

class Oprer25 {
 public:
  void ejecutar(AreaComun& area, const Texto<1>& ind_orden_codigo, SinUso) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] {
      listado_.cerrar();
      cerrar(socios_, cuentas_);
    }};
    // While the program stays loaded, page numbers run on from one report to the next.
    if (listado_.abrir(kReporte, listado_.pagina()) &&
        listar_socios({.llave = ind_orden_codigo == "X" ? 0 : kSocioPorNombre})) {
      listado_.completar();
    }
  }

 private:
  /// From the session's agency to the end of the member master. False if the listing was cut short.
  bool listar_socios(Acceso orden) {
    const Texto<4>& agencia = marco_.area().cod_agencia;
    const RegCliente primero{.llave = {agencia, "00000000"}, .agencia_del_nombre = agencia};
    const auto imprimir = [this](const RegCliente& socio) {
      if (!socio.activo()) return true;
      const auto linea = situacion_de(socio);
      return linea && listado_.escribir(Control::kSimple, *linea);
    };
    return recorrer(socios_, primero, imprimir, orden);
  }

  /// None, shown, if an account could not be read.
  std::optional<Linea> situacion_de(const RegCliente& socio) {
    Linea linea;
    linea.en(0, socio.llave.socio).en(9, socio.nombre_socio);
    for (std::size_t i = 0; i < kAnios; ++i) {
      RegCuentaPrevision cuenta{{socio.llave.agencia, socio.llave.socio, anio(i), kMonedaNacional}};
      const Estado estado = cuentas_.leer(cuenta);
      if (!correcto(estado) && !no_hallado(estado)) {
        cuentas_.avisar_fallo(Operacion::kLeerIgual, estado);
        return std::nullopt;
      }
      if (correcto(estado) && cuenta.saldo_cuenta.es_cero())
        linea.en(columna_del_anio(i), "SI PAGO");
    }
    return linea;
  }

  /// The year of column `i`; the last is that of the process date.
  Digitos<4> anio(std::size_t i) const {
    const std::int64_t actual = marco_.area().fecha_proceso.anio().valor().value_or(0);
    return actual - static_cast<std::int64_t>(kAnios - 1 - i);
  }

  std::vector<Renglon> titulos() const {
    Linea rotulos = Linea{}.en(0, "CODIGO");
    Linea anios = Linea{}.en(0, "CLIENTE").en(17, "APELLIDOS Y NOMBRES");
    for (std::size_t i = 0; i < kAnios; ++i) {
      rotulos.en(columna_del_anio(i) + 2, "AÑO"_ansi);
      anios.en(columna_del_anio(i) + 2, anio(i));
    }
    return {{Control::kDoble, Linea{}.en(25, "SITUACION PREVISION SOCIAL")},
            {Control::kDoble, Linea{}.raya(0, kAncho)},
            {Control::kSimple, rotulos},
            {Control::kSimple, anios},
            {Control::kSimple, Linea{}.raya(0, kAncho)}};
  }

  Marco marco_{"Oprer25", "OPRER25"};
  ArchivoSocios socios_{marco_, "OCLIA01", Modo::kLectura};
  ArchivoCuentasPrevision cuentas_{marco_, "OPREA02", Modo::kLectura};
  Listado listado_{marco_, kMembrete, kAltoCabecera, [this] { return titulos(); }};
};

const Alta<Oprer25> kAlta{"OPRER25"};

}  // namespace
}  // namespace zun
