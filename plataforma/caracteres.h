// Sources are UTF-8; records and printed text are single-byte. This is where the two meet.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zun {

/// A literal in Windows-1252, the code page of records and listings: "AÑO"_ansi has three bytes.
std::string operator""_ansi(const char* utf8, std::size_t longitud);

/// A literal in code page 850, which the statements use.
std::string operator""_oem(const char* utf8, std::size_t longitud);

/// Windows-1252 text as UTF-8, for file names on disk and messages to a person.
std::string a_utf8(std::string_view ansi);

/// Upper-cases the letters a to z; every other byte stays.
constexpr char mayuscula(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
void poner_en_mayusculas(std::span<char> texto);
std::string en_mayusculas(std::string_view texto);

constexpr bool es_de_control(char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7F'; }

}  // namespace zun
