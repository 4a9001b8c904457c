// The channels through which an operation can come.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace zun {

struct Canal {
  std::string_view codigo;
  std::string_view registro;  ///< The program that keeps its operations register.
};

/// The teller window comes first.
inline constexpr std::array<Canal, 12> kCanales{{
    {"V", "OPERA04"},
    {"C", "OPERA16"},
    {"A", "OCREA90"},
    {"B", "FCTTA15"},
    {"I", "OIAFA10"},
    {"L", "FCONA141"},
    {"M", "OCAJA02"},
    {"N", "OCREA216"},
    {"O", "OESPA02"},
    {"P", "OPERA42"},
    {"H", "OHOTA15"},
    {"X", "OBOVA04"},
}};

/// The code of the automatic day closing, which has accounting lines but no register of its own.
inline constexpr std::string_view kCanalDeCierre = "Z";

/// A blank code, or one outside the table, stands for the teller window.
constexpr const Canal& canal_de(std::string_view codigo) {
  const auto* canal = std::ranges::find(kCanales, codigo, &Canal::codigo);
  return canal == kCanales.end() ? kCanales.front() : *canal;
}

}  // namespace zun
