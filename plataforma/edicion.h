// The picture editor behind every printed number, and the line that it is printed on.
//
// A picture has one character per printed column:
//   9        a digit
//   Z  *     a digit; a leading zero prints as a blank, or as an asterisk
//   -        a floating minus: like Z, but the first one only ever holds the sign
//   B , / :  a blank or that character; among leading zeros it is suppressed with them
//   .        the decimal point; suppression ends here, so 0.05 prints as ".05"
//   CR       at the end: printed for a negative value, else two blanks
// Without a 9, zero prints as nothing but blanks (or asterisks around the point). Without a minus
// or CR, the sign is not shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/campos.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"

namespace zun {

/// A value with `decimales` implied decimals; those that the picture lacks are dropped. One that
/// is missing or too large fills the field with "#" rather than print as another figure.
std::string editar_decimal(std::string_view formato, std::optional<std::int64_t> valor,
                           std::size_t decimales);

inline std::string editar(std::string_view formato, Importe importe) {
  return editar_decimal(formato, importe.centimos(), 2);
}

template <Signo S>
std::string editar(std::string_view formato, const CampoImporte<S>& importe) {
  return editar(formato, importe.valor());
}

/// A count or page number.
inline std::string editar(std::string_view formato, std::int64_t numero) {
  return editar_decimal(formato, numero, 0);
}

/// A code held as digit text: its last digits, as many as the picture has. Blanks count as zeros,
/// and any other character prints as it stands.
std::string editar_codigo(std::string_view formato, std::string_view digitos);

/// Day, month and year, in that order.
inline std::string editar_fecha(const Fecha& fecha, std::string_view formato = "Z9/99/9999") {
  return editar_codigo(formato, fecha.dia_mes_anio());
}

/// Hours and minutes, each edited by its own side of the colon that the picture must have.
inline std::string editar_hora(const Hora& hora, std::string_view formato = "Z9:99") {
  const std::size_t corte = formato.find(':');
  return unir(editar_codigo(formato.substr(0, corte), hora.horas()), ":",
              editar_codigo(formato.substr(corte + 1), hora.minutos()));
}

/// A line of single-byte text, blank wherever nothing was placed. Columns count from 0.
class Linea {
 public:
  static constexpr std::size_t kAnchoMaximo = 300;

  /// Overwrites the columns from `columna` on. Requires the text to end within the line.
  Linea& en(std::size_t columna, std::string_view texto);

  /// Places a rule of `ancho` equal characters.
  Linea& raya(std::size_t columna, std::size_t ancho, char caracter = '-');

  const Texto<kAnchoMaximo>& texto() const { return texto_; }

 private:
  Texto<kAnchoMaximo> texto_;
};

}  // namespace zun
