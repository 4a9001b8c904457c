// The time for which a welfare payment covers the member.
#pragma once

#include "COPYS/prevision.h"
#include "COPYS/socios.h"

namespace zun {

/// Sets the account's coverage for a payment made on the process date. False if the fund's waiting
/// days give no date.
[[nodiscard]] bool calcular_cobertura(AreaComun& area, const RegCliente& cliente,
                                      const RegParametroPrevision& fondo,
                                      RegCuentaPrevision& cuenta);

}  // namespace zun
