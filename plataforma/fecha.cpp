/*
 * Rearranges and advances dates and times held as digit text, computing on their number and
 * turning the result back into digits.
 */
#include "plataforma/fecha.h"

#include <chrono>

namespace zun {

Fecha Fecha::de_dia_mes_anio(const Digitos<8>& dia_mes_anio) {
  return unir(dia_mes_anio.ultimos(4), dia_mes_anio.vista().substr(2, 2), dia_mes_anio.primeros(2));
}

Digitos<8> Fecha::dia_mes_anio() const { return unir(dia(), mes(), anio()); }

std::optional<Fecha> Fecha::mas_dias(std::int64_t dias) const {
  namespace cal = std::chrono;
  const auto numero = static_cast<int>(valor().value_or(0));
  const cal::year_month_day inicio =
      cal::year{numero / 10000} / (numero / 100 % 100) / (numero % 100);
  // A date without a value counts as 0, and month 0 is refused here.
  if (!inicio.ok()) return std::nullopt;
  const cal::year_month_day fin = cal::sys_days{inicio} + cal::days{dias};
  if (fin.year() < cal::year{0} || fin.year() > cal::year{9999}) return std::nullopt;
  return unir(Digitos<4>{int{fin.year()}}, Digitos<2>{unsigned{fin.month()}},
              Digitos<2>{unsigned{fin.day()}});
}

Hora Hora::siguiente() const {
  std::int64_t numero = valor().value_or(0) + 1;
  // Seconds carry before minutes: 10595999 + 1 = 10596000 becomes 10600000 here, which the next
  // line makes 11000000.
  if (numero % 10'000 == 6'000) numero += 4'000;
  if (numero % 1'000'000 == 600'000) numero += 400'000;
  return numero;
}

}  // namespace zun
