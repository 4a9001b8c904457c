#pragma once

#include <optional>

#include "COPYS/area_comun.h"
#include "plataforma/fecha.h"
#include "plataforma/llamadas.h"

namespace zun {

/// A date plus a number of days, by the suite's "SCONR38", which stays loaded. None if it gives no
/// date.
inline std::optional<Fecha> sumar_dias(AreaComun& area, const Fecha& fecha,
                                       const Digitos<3>& dias) {
  Digitos<8> resultado;
  llamar("SCONR38", area, fecha.dia_mes_anio(), resultado, Digitos<4>{unir("0", dias)});
  if (resultado.valor().value_or(0) == 0) return std::nullopt;
  return Fecha::de_dia_mes_anio(resultado);
}

}  // namespace zun
