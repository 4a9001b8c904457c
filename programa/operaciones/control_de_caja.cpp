#include "programa/operaciones/control_de_caja.h"

#include <algorithm>
#include <tuple>

#include "plataforma/reloj.h"

namespace zun {
namespace {

LlaveCajero cajero_de(const Texto<4>& agencia, const OperacionCaja& operacion) {
  return {agencia, operacion.cod_caja, operacion.cod_cajero};
}

}  // namespace

Digitos<10> numero_de_sesion(const OperacionCaja& operacion) {
  Digitos<10> numero = operacion.num_sesion_caja;
  std::ranges::replace(area_de(numero), ' ', '0');
  return numero;
}

bool ControlDeCaja::verificar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo) {
  RegCaja caja{operacion.cod_caja};
  RegCajero cajero{cajero_de(tipo.cod_agencia_tipo, operacion)};
  RegCajaDia sesion{cajero.llave, operacion.num_sesion_caja};
  return correcto(cajas_.leer(caja)) && correcto(cajeros_.leer(cajero)) &&
         correcto(sesiones_.leer(sesion)) && sesion.estado == kSesionAbierta;
}

bool ControlDeCaja::actualizar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo,
                                    const RegCliente& cliente) {
  RegCajero cajero{cajero_de(tipo.cod_agencia_tipo, operacion)};
  if (!correcto(cajeros_.leer(cajero))) return true;
  // The total is the teller's turnover: a withdrawal raises it too.
  if (!cajero.importe_acumulado.sumar(operacion.importe_operacion.valor())) return false;
  cajero.sello = sello();
  if (!correcto(cajeros_.actualizar(cajero))) return true;

  consumir_sesion({cajero.llave, operacion.num_sesion_caja});
  RegMovimientoCaja movimiento{.cajero = cajero.llave,
                               .fecha = marco_.area().fecha_proceso,
                               .sesion = {.num_sesion_caja = operacion.num_sesion_caja},
                               .importe = operacion.importe_operacion,
                               .nombre_socio = cliente.nombre_socio,
                               .sello = sello()};
  diario_.escribir(movimientos_, Operacion::kInsertar, movimiento);
  return true;
}

void ControlDeCaja::consumir_sesion(RegCajaDia sesion) {
  // After a read that fails the update fails too, and that failure is shown.
  std::ignore = sesiones_.leer(sesion);
  const AreaComun& area = marco_.area();
  sesion.estado = kSesionConMovimiento;
  sesion.usuario = area.cod_usuario;
  sesion.terminal = area.num_terminal;
  sesion.ind_grabacion = "1";
  sesion.hora = ahora().hora;
  sesion.fecha = area.fecha_proceso;
  diario_.escribir(sesiones_, Operacion::kActualizar, sesion);
}

bool ControlDeCaja::enlazar_movimiento_caja(const OperacionCaja& operacion,
                                            const RegAsientoContable& linea) {
  if (operacion.cod_caja == "000" || operacion.cod_cajero.en_blanco() ||
      numero_de_sesion(operacion).es_cero()) {
    return false;
  }
  RegCajero cajero{cajero_de(linea.agencia, operacion)};
  if (!correcto(cajeros_.leer(cajero)) || cajero.moneda != linea.referencia.moneda ||
      cajero.cuenta_contable != linea.referencia.cuenta_contable) {
    return false;
  }
  const SesionDeMovimiento sesion{.num_sesion_caja = operacion.num_sesion_caja};
  movimientos_.area_llave() = unir(bytes_de(cajero.llave), bytes_de(sesion));
  RegMovimientoCaja movimiento;
  if (!correcto(movimientos_.leer(movimiento, {kMovimientoPorSesion}))) return false;

  movimiento.asiento = linea.referencia;
  movimiento.ceros_225 = 0;
  movimiento.sello = sello();
  diario_.escribir(movimientos_, Operacion::kActualizar, movimiento);
  return true;
}

SelloCuenta ControlDeCaja::sello() const {
  return SelloCuenta::de(marco_.area(), marco_.area().fecha_proceso, ahora().hora);
}

}  // namespace zun
