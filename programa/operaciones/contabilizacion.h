// Handing an operation to the suite's accounting.
#pragma once

#include <string_view>

#include "COPYS/contabilidad.h"
#include "COPYS/operacion.h"

namespace zun {

/// What an accounting program is told besides the operation itself.
struct Contabilizacion {
  RegAsientoContable asiento;
  Texto<4> origen_de_cuenta;  ///< One of the two below.
  Texto<1> ind_movimiento_caja;
  CabeceraInstitucion cabecera;
};

inline constexpr std::string_view kCuentaDelAsiento = "XXXX";
inline constexpr std::string_view kCuentaDelTipo = "OCOP";

/// What the accounting lines of this operation have in common.
OperacionContable operacion_contable(const AreaComun& area, const OperacionCaja& operacion,
                                     const TipoOperacion& tipo);

/// The line of an operation on a member's account: on the type's side, with no ledger account yet.
RegAsientoContable asiento_de(const AreaComun& area, const OperacionCaja& operacion,
                              const TipoOperacion& tipo, const LlaveCuentaSocio& socio,
                              const Texto<3>& moneda);

/// During the automatic day closing, moves the caller's operation to that channel for good.
void aplicar_cierre_automatico(const AreaComun& area, OperacionCaja& operacion);

/// The program that keeps the accounting lines of the operation's channel.
Texto<8> programa_de_asientos(const OperacionCaja& operacion);

/// Calls an accounting program, "FCONR04" or "FCONR96", and unloads it. False if it cancels.
[[nodiscard]] bool contabilizar_operacion(std::string_view programa, AreaComun& area,
                                          OperacionCaja& operacion, const TipoOperacion& tipo,
                                          Contabilizacion& contabilizacion);

}  // namespace zun
