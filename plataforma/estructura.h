// The shape of a keyed file, and the create buffer that carries it to the record manager.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

/// A stretch of a record that is part of a key. Positions count from 1, as in the create buffer.
struct Segmento {
  std::size_t posicion;
  std::size_t longitud;
};

struct Llave {
  std::vector<Segmento> segmentos;
  bool duplicados = false;
  bool modificable = true;

  std::size_t longitud() const;

  /// The value that this key has in a record.
  std::string valor_en(std::string_view registro) const;
};

inline Llave llave_unica(std::vector<Segmento> segmentos) { return {std::move(segmentos)}; }

inline Llave llave_repetible(std::vector<Segmento> segmentos) {
  return {.segmentos = std::move(segmentos), .duplicados = true};
}

struct Estructura {
  /// The file flag that asks for balanced indexes.
  static constexpr int kIndicesEquilibrados = 32;

  std::size_t longitud_registro = 0;
  std::vector<Llave> llaves;
  int tamano_pagina = 4096;
  int banderas = 0;

  /// The create buffer. Bytes without a meaning hold `relleno`.
  std::string codificar(char relleno = '\0') const;

  /// None unless the buffer describes a file with at least one key, all inside the record.
  static std::optional<Estructura> decodificar(std::string_view bufer);
};

}  // namespace zun
