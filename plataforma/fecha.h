// Dates and times as records hold them. They compare as text and need not be real dates.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "plataforma/campos.h"

namespace zun {

/// YYYYMMDD; all zeros for "no date".
class Fecha : public Digitos<8> {
 public:
  using Digitos::Digitos;

  static Fecha de_dia_mes_anio(const Digitos<8>& dia_mes_anio);

  constexpr Digitos<4> anio() const { return primeros(4); }
  constexpr Digitos<2> mes() const { return vista().substr(4, 2); }
  constexpr Digitos<2> dia() const { return ultimos(2); }
  constexpr Digitos<4> mes_dia() const { return ultimos(4); }
  Digitos<8> dia_mes_anio() const;

  /// None if this is not a day of the calendar, or the result has no four-digit year.
  std::optional<Fecha> mas_dias(std::int64_t dias) const;
};

/// HHMMSSCC, down to hundredths of a second.
class Hora : public Digitos<8> {
 public:
  using Digitos::Digitos;

  constexpr Digitos<2> horas() const { return primeros(2); }
  constexpr Digitos<2> minutos() const { return vista().substr(2, 2); }
  constexpr Digitos<2> segundos() const { return vista().substr(4, 2); }
  constexpr Digitos<2> centesimas() const { return ultimos(2); }
  constexpr Digitos<4> horas_minutos() const { return primeros(4); }

  /// One hundredth later. It runs on into hour 24 rather than wrap, so that it still sorts later.
  Hora siguiente() const;
};

}  // namespace zun
