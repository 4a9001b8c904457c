/*
 * Converts between the log's bytes and its numbers, finds frames by their offsets, and computes
 * the running checksum that links each frame to the one before. Fields are stored high byte first,
 * whereas the checksum takes its words in the order that the header's magic number names.
 * `SumaPorPartes` does the costly part of a frame's checksum once, so that `desde` can finish it
 * for any starting checksum and page ending.
 */
#include "plataforma/gestor/log.h"

#include <bit>
#include <cstring>
#include <tuple>

namespace zun::gestor {

std::uint32_t leer32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void poner32(unsigned char* bytes, std::uint32_t valor) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(valor >> (24 - 8 * i));
}

std::uint64_t leer64(const unsigned char* bytes) {
  return std::uint64_t{leer32(bytes)} << 32 | leer32(bytes + 4);
}

void poner64(unsigned char* bytes, std::uint64_t valor) {
  poner32(bytes, static_cast<std::uint32_t>(valor >> 32));
  poner32(bytes + 4, static_cast<std::uint32_t>(valor));
}

bool es_tamano_de_pagina(std::int64_t tamano) {
  // A power of two shares no bit with its predecessor; 1000 & 999 is 992, so 1000 is refused.
  return tamano >= 512 && tamano <= 65536 && (tamano & (tamano - 1)) == 0;
}

SumaDelLog suma_en(const unsigned char* bytes) { return {leer32(bytes), leer32(bytes + 4)}; }

void poner_suma(unsigned char* bytes, SumaDelLog suma) {
  poner32(bytes, suma.s0);
  poner32(bytes + 4, suma.s1);
}

std::uint64_t sal_en(const unsigned char* bytes) { return leer64(bytes); }

namespace {

/// Over words of the byte order that the log's magic number names, two at a time.
template <bool kVolteadas>
SumaDelLog sumar_palabras(SumaDelLog suma, Bytes bytes) {
  const auto palabra = [&](std::size_t i) {
    std::uint32_t valor = 0;
    std::memcpy(&valor, &bytes[i], sizeof valor);
    if constexpr (kVolteadas) valor = __builtin_bswap32(valor);
    return valor;
  };
  // The second half uses the first just updated, so the order matters: from (0, 0), words 1 and 2
  // give (1, 3). Sums wrap at 32 bits, and a tail shorter than 8 bytes would be ignored.
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    suma.s0 += palabra(i) + suma.s1;
    suma.s1 += palabra(i + 4) + suma.s0;
  }
  return suma;
}

/// The words are read in the machine's own order, and turned only where the log's differs.
SumaDelLog sumar_al_log(SumaDelLog suma, Bytes bytes, bool alto_primero) {
  const bool como_la_maquina = alto_primero == (std::endian::native == std::endian::big);
  return como_la_maquina ? sumar_palabras<false>(suma, bytes) : sumar_palabras<true>(suma, bytes);
}

}  // namespace

SumaPorPartes::SumaPorPartes(Bytes marco, bool alto_primero)
    : sin_el_final_(sumar_al_log(
          sumar_al_log({}, marco.first(8), alto_primero),
          marco.subspan(kCabeceraDelMarco, marco.size() - kCabeceraDelMarco - 8), alto_primero)),
      alto_primero_(alto_primero) {
  // A pair of words carries (s0, s1) to (s0 + s1, s0 + 2 s1), on top of what the words add: that
  // map, raised to the number of pairs by squaring.
  std::uint32_t a = 1, b = 1, c = 1, d = 2;
  // One pair comes from the frame's header and the rest from the page, its last 8 bytes included:
  // 513 for a page of 4096. Each set bit of that number multiplies in the matching power.
  for (std::size_t pares = 1 + (marco.size() - kCabeceraDelMarco) / 8; pares > 0; pares >>= 1) {
    if ((pares & 1) != 0) {
      // The tuple is complete before anything is assigned, so every product uses the old factors.
      std::tie(a_, b_, c_, d_) =
          std::tuple{a_ * a + b_ * c, a_ * b + b_ * d, c_ * a + d_ * c, c_ * b + d_ * d};
    }
    std::tie(a, b, c, d) = std::tuple{a * a + b * c, a * b + b * d, c * a + d * c, c * b + d * d};
  }
}

SumaDelLog SumaPorPartes::desde(SumaDelLog previa, const unsigned char* final) const {
  // The sum is linear, so the share of `previa` can be added at the end. Over a single pair of
  // zero words, (1, 3) carries to (4, 7), just as `sumar_palabras` would give.
  const SumaDelLog de_cero = sumar_al_log(sin_el_final_, Bytes{final, 8}, alto_primero_);
  return {de_cero.s0 + a_ * previa.s0 + b_ * previa.s1,
          de_cero.s1 + c_ * previa.s0 + d_ * previa.s1};
}

SumaDelLog suma_de_la_cabecera(Bytes cabecera, bool alto_primero) {
  return sumar_al_log({}, cabecera.first(24), alto_primero);
}

// Needs all 32 bytes of the header to be present.
std::optional<Log> log_de(Bytes cabecera) {
  constexpr std::uint32_t kMagia = 0x377F0682;
  const std::uint32_t magia = leer32(&cabecera[0]);
  const Log log{.alto_primero = (magia & 1) != 0,
                .pagina = leer32(&cabecera[8]),
                .sal = sal_en(&cabecera[16]),
                .suma = suma_en(&cabecera[24])};
  // The lowest bit only tells the byte order, so it is masked off before comparing.
  if ((magia & ~1U) != kMagia || !es_tamano_de_pagina(log.pagina)) return std::nullopt;
  if (suma_de_la_cabecera(cabecera, log.alto_primero) != log.suma) return std::nullopt;
  return log;
}

std::int64_t lugar_del_marco(std::int64_t pagina, Marco marco) {
  // With pages of 4096, frame 1 starts at 32 and frame 2 at 4152. Frame 0 has no place by this
  // formula.
  return kCabeceraDelLog + (marco - 1) * (kCabeceraDelMarco + pagina);
}

std::optional<Marco> marco_en(std::int64_t pagina, std::int64_t lugar) {
  const std::int64_t largo = kCabeceraDelMarco + pagina;
  // The first test also keeps offsets before the frames from dividing evenly into a frame number
  // below 1.
  if (lugar < kCabeceraDelLog || (lugar - kCabeceraDelLog) % largo != 0) return std::nullopt;
  return (lugar - kCabeceraDelLog) / largo + 1;
}

std::optional<std::int64_t> pagina_que_pone_un_marco_en(std::int64_t lugar) {
  std::optional<std::int64_t> hallada;
  for (std::int64_t pagina = 512; pagina <= 65536; pagina *= 2) {
    if (!marco_en(pagina, lugar)) continue;
    // A second fit makes the size ambiguous: offset 32 starts frame 1 at every size, so it tells
    // nothing, while 4152 fits only 4096.
    if (hallada) return std::nullopt;
    hallada = pagina;
  }
  return hallada;
}

bool es_pagina_de_marco(std::int64_t cuantos, std::int64_t lugar) {
  // The size is tested first, which keeps `marco_en` from dividing by zero for a `cuantos` of -24.
  return es_tamano_de_pagina(cuantos) && marco_en(cuantos, lugar - kCabeceraDelMarco).has_value();
}

CabeceraDeMarco cabecera_de_marco(const unsigned char* bytes) {
  return {.pagina = leer32(bytes),
          .confirma = leer32(bytes + 4),
          .sal = sal_en(bytes + 8),
          .suma = suma_en(bytes + 16)};
}

SumaDelLog suma_del_marco(SumaDelLog previa, Bytes marco, bool alto_primero) {
  // Skips bytes 8 to 23, the salt and the checksum itself, so the result does not depend on
  // whether they are filled in.
  return sumar_al_log(sumar_al_log(previa, marco.first(8), alto_primero),
                      marco.subspan(kCabeceraDelMarco), alto_primero);
}

}  // namespace zun::gestor
