/*
 * Edits numbers and codes into pictures and places text on a line. A number is first cut to the
 * decimals that its picture prints and checked against the digits it can hold; a code goes
 * straight to `componer`. There the digits are laid from the right, then leading zeros are
 * suppressed, and the sign comes last because its column depends on where suppression stopped.
 */
#include "plataforma/edicion.h"

#include <algorithm>
#include <cassert>

namespace zun {
namespace {

constexpr auto kNinguna = std::string_view::npos;
constexpr std::string_view kMarcasDeDigito = "9Z*-";

bool es_marca_de_digito(char marca) { return kMarcasDeDigito.find(marca) != kNinguna; }

std::size_t contar_marcas(std::string_view formato) {
  return static_cast<std::size_t>(std::ranges::count_if(formato, es_marca_de_digito));
}

/// Blanks or stars what stands before the first significant column, and returns that column.
std::size_t suprimir_ceros(std::string_view formato, std::string& campo, bool es_cero) {
  const bool con_asteriscos = formato.find('*') != kNinguna;
  // A zero in a picture without a 9 never stops the loop: "ZZ.ZZ" becomes five blanks, while
  // "**.**" keeps its point.
  const bool entero = es_cero && formato.find('9') == kNinguna;
  std::size_t i = formato.find_first_of(kMarcasDeDigito);
  for (; i < formato.size(); ++i) {
    const char marca = formato[i];
    const bool significativa =
        marca == '9' || marca == '.' || (es_marca_de_digito(marca) && campo[i] != '0');
    if (significativa && !entero) break;
    if (marca != '.' || !con_asteriscos) campo[i] = con_asteriscos ? '*' : ' ';
  }
  return i;
}

/// Lays the digits into the picture from the right, padding with zeros.
std::string componer(std::string_view formato, std::string_view digitos, bool negativo) {
  std::string campo(formato);
  bool es_cero = true;
  for (std::size_t i = campo.size(); i-- > 0;) {
    if (formato[i] == 'B') campo[i] = ' ';
    if (!es_marca_de_digito(formato[i])) continue;
    campo[i] = digitos.empty() || digitos.back() == ' ' ? '0' : digitos.back();
    if (!digitos.empty()) digitos.remove_suffix(1);
    es_cero = es_cero && campo[i] == '0';
  }
  const std::size_t primera = suprimir_ceros(formato, campo, es_cero);
  // The sign goes by the digits laid down, so -0.04 in a picture without decimals prints as a
  // plain zero.
  negativo = negativo && !es_cero;
  // The minus takes the last suppressed column: -1.25 in "--9.99" is laid as "001.25", suppression
  // stops at column 2, and the result is " -1.25".
  if (negativo && formato.find('-') != kNinguna) campo[primera - 1] = '-';
  if (!negativo && formato.ends_with("CR")) std::fill(campo.end() - 2, campo.end(), ' ');
  return campo;
}

}  // namespace

std::string editar_decimal(std::string_view formato, std::optional<std::int64_t> valor,
                           std::size_t decimales) {
  if (!valor) return std::string(formato.size(), '#');
  const std::size_t punto = formato.find('.');
  const std::size_t impresos = punto == kNinguna ? 0 : contar_marcas(formato.substr(punto));
  assert(impresos <= decimales);
  std::uint64_t absoluto = magnitud(*valor);
  // Truncates, never rounds: 1.29 in "9.9" prints as "1.2".
  for (std::size_t i = impresos; i < decimales; ++i) absoluto /= 10;

  const std::string digitos = std::to_string(absoluto);
  // One minus is kept back for the sign, even for a positive value, so "--9.99" holds four digits.
  // In a picture that starts with a minus, this leaves a suppressed column before the first
  // significant one.
  const std::size_t capacidad = contar_marcas(formato) - (formato.find('-') == kNinguna ? 0 : 1);
  if (digitos.size() > capacidad) return std::string(formato.size(), '#');
  return componer(formato, digitos, *valor < 0);
}

std::string editar_codigo(std::string_view formato, std::string_view digitos) {
  return componer(formato, digitos, false);
}

Linea& Linea::en(std::size_t columna, std::string_view texto) {
  assert(columna + texto.size() <= kAnchoMaximo);
  std::ranges::copy(texto, area_de(texto_).subspan(columna).begin());
  return *this;
}

Linea& Linea::raya(std::size_t columna, std::size_t ancho, char caracter) {
  return en(columna, std::string(ancho, caracter));
}

}  // namespace zun
