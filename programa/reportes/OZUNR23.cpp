// The movement report: groups the first agency's contribution movements of a period in a work
// file, and has OZUNR24 print it. A selection that fails prints nothing.
#include <optional>
#include <string_view>

#include "COPYS/socios.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/movimientos.h"
#include "programa/reportes/recorrido.h"

namespace zun {
namespace {

constexpr std::string_view kAgencia = "0001";
constexpr std::string_view kTodosLosTipos = "99";
constexpr Acceso kPorAgenciaYFecha{.llave = 1};
constexpr Acceso kAlAcumular{.modo = Modo::kAcelerado};

/// The group that a movement makes on its own.
RegTrabajoMovimientos grupo_de(const RegMovimientoZundaliver& movimiento, const Texto<35>& nombre,
                               const ParmMovimientos& parm) {
  const auto& [agencia, socio, moneda] = movimiento.cuenta;
  const Digitos<2>& tipo = movimiento.tipo_movimiento;
  const Digitos<6>& documento = movimiento.num_operacion_caja;
  const Fecha& fecha = movimiento.fecha_movimiento;
  const Digitos<3> oficina = parm.por_oficina ? movimiento.oficina_movimiento : Digitos<3>{};
  const bool periodo_entero = parm.ind_detalle_por_fecha == "N" && !parm.resumen;
  const Fecha fecha_de_orden = parm.resumen ? fecha : Fecha{};
  return {.llave_oficina_fecha = {.agencia = agencia,
                                  .moneda = moneda,
                                  .oficina = oficina,
                                  .fecha = periodo_entero ? parm.fecha_hasta : fecha,
                                  .tipo = tipo,
                                  .socio = socio,
                                  .num_documento = documento},
          .llave_moneda_fecha = {.agencia = agencia,
                                 .moneda = moneda,
                                 .fecha = fecha_de_orden,
                                 .tipo = tipo,
                                 .socio = socio,
                                 .num_documento = documento},
          .llave_socio = {.agencia = agencia, .socio = socio, .num_documento = documento},
          .llave_oficina_tipo = {.agencia = agencia,
                                 .moneda = moneda,
                                 .oficina = oficina,
                                 .fecha = fecha_de_orden,
                                 .tipo = tipo,
                                 .socio = socio,
                                 .num_documento = documento},
          .importe_acumulado = movimiento.importe_movimiento,
          .num_documento = documento,
          .nombre_socio = parm.resumen ? Texto<35>{} : nombre,
          .fecha_movimiento = fecha};
}

class Ozunr23 {
 public:
  void ejecutar(Argumentos argumentos) {
    const auto parm = ParmMovimientos::de(argumentos);
    const auto ejecucion = marco_.iniciar(parm.area);
    if (!llenar_trabajo(parm)) return;
    llamar_con("OZUNR24", argumentos);
    cancelar("OZUNR24");
  }

 private:
  /// Leaves the work file closed and complete, or else removes it.
  bool llenar_trabajo(const ParmMovimientos& parm) {
    bool completo = false;
    const AlSalir terminar{[&] {
      cerrar(socios_, cuentas_, movimientos_);
      if (completo) return trabajo_.cerrar();
      trabajo_.cerrar_y_quitar();
    }};
    completo = seleccionar_movimientos(parm) && guardar_trabajo();
    return completo;
  }

  /// The record manager may hold the groups until the file is read or closed, and a close answers
  /// nothing: a read stores them while a failure can still end the run. False, and shown, if it
  /// could not.
  bool guardar_trabajo() {
    RegTrabajoMovimientos primero;
    const Estado estado = trabajo_.leer_desde(primero);
    return fin_de_datos(estado) ||
           trabajo_.correcto_o_mostrado_si_callado(Operacion::kLeerMayorOIgual, estado);
  }

  bool seleccionar_movimientos(const ParmMovimientos& parm) {
    movimientos_.area_llave() = unir(kAgencia, parm.fecha_desde, Digitos<36>{});
    const auto es_del_periodo = [&](const RegMovimientoZundaliver& movimiento) {
      return movimiento.cuenta.cod_agencia_cuenta == kAgencia &&
             movimiento.fecha_movimiento <= parm.fecha_hasta;
    };
    const auto seleccionar = [&](const RegMovimientoZundaliver& movimiento) {
      if (!parm.tipo_movimiento_filtro.entre({kTodosLosTipos, movimiento.tipo_movimiento})) {
        return true;
      }
      const auto socio = buscar_socio(movimiento.cuenta);
      return socio && acumular_movimiento(grupo_de(movimiento, socio->nombre_socio, parm));
    };
    return recorrer_tramo(movimientos_, {}, es_del_periodo, seleccionar, kPorAgenciaYFecha,
                          SiSeCierra::kTermina);
  }

  /// None if the member cannot be read, which has been shown.
  std::optional<RegCliente> buscar_socio(const LlaveCuenta& cuenta) {
    return socios_.buscar(
        {.llave = cuenta.socio(), .nombre_socio = "*** CLIENTE NO REGISTRADO ***"});
  }

  /// Stores a movement's group, or adds to it if it is there. False, and shown, if it could not. A
  /// sum too large for its field is stored as no valid amount, and so prints as "#".
  bool acumular_movimiento(RegTrabajoMovimientos grupo) {
    const Importe importe = grupo.importe_acumulado.valor();
    const Estado estado = trabajo_.insertar(grupo);
    if (estado != Estado::kDuplicado) {
      return trabajo_.correcto_o_mostrado_si_callado(Operacion::kInsertar, estado);
    }
    if (!trabajo_.correcto_o_mostrado_si_callado(Operacion::kLeerIgual,
                                                 trabajo_.leer(grupo, kAlAcumular))) {
      return false;
    }
    grupo.importe_acumulado = ImporteEmpacado{grupo.importe_acumulado.valor() + importe};
    return trabajo_.correcto_o_mostrado_si_callado(Operacion::kActualizar,
                                                   trabajo_.actualizar(grupo, kAlAcumular));
  }

  Marco marco_{"OZUNR23"};
  ArchivoSocios socios_{marco_, "OCLIA01", Modo::kLectura};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas};  ///< Only ever closed.
  ArchivoMovimientos movimientos_{marco_, "OZUNA03", Modo::kLectura};
  ArchivoTrabajoMovimientos trabajo_{marco_, "OCREA153"};
};

const Alta<Ozunr23> kAlta{"OZUNR23"};

}  // namespace
}  // namespace zun
