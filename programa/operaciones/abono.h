// What the three postings share: the sign of an operation, and the records that it leaves.
#pragma once

#include <string_view>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"
#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "plataforma/reloj.h"

namespace zun {

/// The operation's code, with those of the contribution module (004) reduced to "01" for a credit
/// and "02" for a debit.
Texto<2> asignar_signo(const TipoOperacion& tipo);

/// The type of the movement that an operation leaves.
Texto<2> tipo_de_movimiento(const TipoOperacion& tipo);

/// What an operation adds to a contribution balance; negative for a debit.
Importe efecto_en_zundaliveras(const OperacionCaja& operacion, const TipoOperacion& tipo);

/// Whether the contribution posting gives the operation its number.
bool se_numera(const TipoOperacion& tipo);

/// Whether the contribution posting makes the operation's accounting lines.
bool se_contabiliza(const TipoOperacion& tipo);

/// Tells the caller that a posting was not kept, and gives the operation back as it came: without
/// the number that it may have drawn, which another operation will get, nor the channel of a
/// closing, which would number it and keep its lines apart when it is entered again.
void rechazar_abono(AreaComun& area, OperacionCaja& operacion, const OperacionCaja& recibida);

/// Dates an account on the process day, stamps it now, and writes and journals it.
template <class Cuenta>
[[nodiscard]] bool grabar_cuenta(const AreaComun& area, Diario& diario, Archivo<Cuenta>& cuentas,
                                 Operacion escritura, Cuenta& cuenta) {
  const Instante instante = ahora();
  cuenta.fecha_ultimo_movimiento = area.fecha_proceso;
  cuenta.sello = SelloCuenta::de(area, instante.fecha, instante.hora);
  return correcto(diario.escribir(cuentas, escritura, cuenta));
}

/// The movement of an operation on an account, timed and stamped now.
template <class LlaveDeCuenta>
RegMovimiento<LlaveDeCuenta> movimiento_de(const AreaComun& area, const LlaveDeCuenta& cuenta,
                                           const OperacionCaja& operacion,
                                           const TipoOperacion& tipo) {
  const Instante instante = ahora();
  return {.cuenta = cuenta,
          .fecha_movimiento = area.fecha_proceso,
          .hora_movimiento = instante.hora,
          .num_operacion_caja = operacion.num_operacion,
          .tipo_movimiento = tipo_de_movimiento(tipo),
          .cod_operacion_movimiento = unir("0", tipo.cod_tipo_operacion),
          .oficina_movimiento = operacion.cod_oficina_operacion,
          .ind_activo_movimiento = "1",
          .descripcion_movimiento = tipo.nombre_tipo_operacion,
          .caja_movimiento = operacion.cod_caja,
          .cajero_movimiento = operacion.cod_cajero,
          .sesion_movimiento = operacion.num_sesion_caja,
          .importe_movimiento = operacion.importe_operacion,
          .clase_movimiento = tipo.ind_ventanilla,
          .sello = SelloGrabacion::de(area, instante.fecha)};
}

}  // namespace zun
