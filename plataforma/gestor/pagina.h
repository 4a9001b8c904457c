// The checksum that each page of the database and of its log carries in its last bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "plataforma/gestor/sumas.h"

namespace zun::gestor {

/// The first page's header, which SQLite reads apart from the page.
inline constexpr std::size_t kCabeceraDeLaBase = 100;

/// Whether a page read as page `numero` carries the sum that `lectura` takes.
bool es_integra(std::span<const unsigned char> pagina, std::uint32_t numero, Lectura lectura);

/// A database that does not reserve the bytes of the sum has data where it would go: its first
/// page, which any change that makes it writes first, is refused.
bool se_puede_sellar(std::span<const unsigned char> pagina, std::uint32_t numero);

}  // namespace zun::gestor
