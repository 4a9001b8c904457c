/*
 * Translates a file's layout to and from a buffer of 16-byte blocks: one for the file, then one
 * for each key segment, in key order. Decoding consumes the buffer block by block and gives
 * nothing at all if a block is short or a value is out of range; encoding makes no such checks. A
 * key's value is its segments' bytes, joined in order.
 */
#include "plataforma/estructura.h"

#include <algorithm>

#include "plataforma/campos.h"

namespace zun {
namespace {

struct BloqueDeArchivo {
  Binario16 longitud_registro;
  Binario16 tamano_pagina;
  Binario16 llaves;
  Reservado<4> reservado_6;
  Binario16 banderas;
  Reservado<4> reservado_12;
};

struct BloqueDeSegmento {
  Binario16 posicion;
  Binario16 longitud;
  Binario16 banderas;
  Reservado<10> reservado_6;
};
// The blocks are copied to and from the buffer as raw bytes, so padding or a resized field would
// shift everything after it.
static_assert(sizeof(BloqueDeArchivo) == 16 && sizeof(BloqueDeSegmento) == 16);

constexpr int kDuplicados = 1;
constexpr int kModificable = 2;
constexpr int kSigueOtroSegmento = 16;

constexpr int kMaximoDeLlaves = 119;
constexpr std::size_t kLongitudMaximaDeLlave = 255;

// Advances the caller's view past the block, so successive calls read successive blocks. A short
// buffer is left untouched.
template <class Bloque>
std::optional<Bloque> tomar(std::string_view& bufer) {
  if (bufer.size() < sizeof(Bloque)) return std::nullopt;
  Bloque bloque;
  bufer.remove_prefix(bufer.copy(area_de(bloque).data(), sizeof(Bloque)));
  return bloque;
}

std::optional<Llave> tomar_llave(std::string_view& bufer, int longitud_registro) {
  Llave llave;
  // Starting with the continuation flag set makes the loop read at least one segment. A chain that
  // never ends its key runs out of buffer and is refused.
  for (int banderas = kSigueOtroSegmento; (banderas & kSigueOtroSegmento) != 0;) {
    const auto bloque = tomar<BloqueDeSegmento>(bufer);
    if (!bloque) return std::nullopt;
    const int posicion = bloque->posicion.valor();
    const int longitud = bloque->longitud.valor();
    // Positions count from 1. In a record of 100 bytes, a segment of 10 may start at 91, which
    // ends at 100, but not at 92.
    if (posicion < 1 || longitud < 1 || posicion + longitud - 1 > longitud_registro) {
      return std::nullopt;
    }
    banderas = bloque->banderas.valor();
    // The first segment alone decides these two properties for the whole key; later segments
    // contribute only their continuation flag.
    if (llave.segmentos.empty()) {
      llave.duplicados = (banderas & kDuplicados) != 0;
      llave.modificable = (banderas & kModificable) != 0;
    }
    llave.segmentos.push_back(
        {static_cast<std::size_t>(posicion), static_cast<std::size_t>(longitud)});
  }
  if (llave.longitud() > kLongitudMaximaDeLlave) return std::nullopt;
  return llave;
}

}  // namespace

std::size_t Llave::longitud() const {
  std::size_t total = 0;
  for (const Segmento& segmento : segmentos) total += segmento.longitud;
  return total;
}

std::string Llave::valor_en(std::string_view registro) const {
  std::string valor;
  for (const Segmento& segmento : segmentos) {
    // A segment that runs past the end of a short record is cut there, but one that starts beyond
    // the end makes `substr` throw `std::out_of_range`.
    valor += registro.substr(segmento.posicion - 1, segmento.longitud);
  }
  return valor;
}

std::string Estructura::codificar(char relleno) const {
  auto archivo = relleno_de<BloqueDeArchivo>(relleno);
  archivo.longitud_registro = longitud_registro;
  archivo.tamano_pagina = tamano_pagina;
  archivo.llaves = llaves.size();
  archivo.banderas = banderas;
  std::string bufer(bytes_de(archivo));
  for (const Llave& llave : llaves) {
    for (const Segmento& segmento : llave.segmentos) {
      auto bloque = relleno_de<BloqueDeSegmento>(relleno);
      bloque.posicion = segmento.posicion;
      bloque.longitud = segmento.longitud;
      // Key properties are repeated in each segment, and all but the last announce another: a key
      // of two segments that allows duplicates and is not modifiable gets 17, then 1. The
      // comparison by address needs the loop variable to be a reference.
      bloque.banderas = (llave.duplicados ? kDuplicados : 0) |
                        (llave.modificable ? kModificable : 0) |
                        (&segmento == &llave.segmentos.back() ? 0 : kSigueOtroSegmento);
      bufer += bytes_de(bloque);
    }
  }
  return bufer;
}

std::optional<Estructura> Estructura::decodificar(std::string_view bufer) {
  const auto archivo = tomar<BloqueDeArchivo>(bufer);
  if (!archivo) return std::nullopt;
  const int longitud = archivo->longitud_registro.valor();
  const int cuantas = archivo->llaves.valor();
  if (longitud < 1 || cuantas < 1 || cuantas > kMaximoDeLlaves) return std::nullopt;

  Estructura estructura{.longitud_registro = static_cast<std::size_t>(longitud),
                        .tamano_pagina = archivo->tamano_pagina.valor(),
                        .banderas = archivo->banderas.valor()};
  // The count is of keys, not of blocks, since a key takes as many blocks as it has segments.
  // Bytes left after the last key are ignored.
  for (int i = 0; i < cuantas; ++i) {
    auto llave = tomar_llave(bufer, longitud);
    if (!llave) return std::nullopt;
    estructura.llaves.push_back(std::move(*llave));
  }
  return estructura;
}

}  // namespace zun
