// The log's format, as this layer reads and writes it: a header, then frames of a header and a
// page. SQLite's checksum of a frame covers the first 8 bytes of its header and its page, and goes
// on from that of the frame before, or from the log header's for the first.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zun::gestor {

using Bytes = std::span<const unsigned char>;

std::uint32_t leer32(const unsigned char* bytes);
void poner32(unsigned char* bytes, std::uint32_t valor);
std::uint64_t leer64(const unsigned char* bytes);
void poner64(unsigned char* bytes, std::uint64_t valor);

bool es_tamano_de_pagina(std::int64_t tamano);

inline constexpr std::int64_t kCabeceraDelLog = 32;
inline constexpr std::int64_t kCabeceraDelMarco = 24;

struct SumaDelLog {
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
  bool operator==(const SumaDelLog&) const = default;
};

SumaDelLog suma_en(const unsigned char* bytes);
void poner_suma(unsigned char* bytes, SumaDelLog suma);
std::uint64_t sal_en(const unsigned char* bytes);

/// What a log's header says, as far as a frame's checksum needs it.
struct Log {
  bool alto_primero = true;
  std::int64_t pagina = 0;
  std::uint64_t sal = 0;
  SumaDelLog suma;  ///< Where the first frame's checksum goes on from.
};

/// The header as SQLite takes it at the recovery of the log, or nothing where SQLite would take the
/// log for empty.
std::optional<Log> log_de(Bytes cabecera);

/// A frame's number, from 1, and 0 for the log's header.
using Marco = std::int64_t;

/// Where the header of frame `marco` of a log of pages of `pagina` bytes starts.
std::int64_t lugar_del_marco(std::int64_t pagina, Marco marco);

/// The frame whose header starts at `lugar` in a log of pages of `pagina` bytes, if one does.
std::optional<Marco> marco_en(std::int64_t pagina, std::int64_t lugar);

/// The page size of a log in which a frame's header starts at `lugar`, where only one size puts one
/// there.
std::optional<std::int64_t> pagina_que_pone_un_marco_en(std::int64_t lugar);

/// Whether a read or write of `cuantos` bytes at `lugar` is that of a frame's page.
bool es_pagina_de_marco(std::int64_t cuantos, std::int64_t lugar);

/// A frame's header.
struct CabeceraDeMarco {
  std::uint32_t pagina = 0;
  std::uint32_t confirma = 0;  ///< The database's size in pages after a commit, 0 in other frames.
  std::uint64_t sal = 0;       ///< 0 with the checksum, where SQLite left both to be worked out.
  SumaDelLog suma;

  bool en_blanco() const { return sal == 0 && suma == SumaDelLog{}; }
};

CabeceraDeMarco cabecera_de_marco(const unsigned char* bytes);

/// A frame's checksum, from that of the frame before: `marco` is its header and its page.
SumaDelLog suma_del_marco(SumaDelLog previa, Bytes marco, bool alto_primero);

/// A frame's checksum, from any checksum before it and with any last 8 bytes of its page, out of
/// one pass over the rest. Each pair of words adds itself and a fixed sum of the two halves of the
/// checksum so far, so that a frame's checksum from `previa` is its checksum from 0 plus `previa`
/// carried over the frame's pairs of words, which depends only on their number.
class SumaPorPartes {
 public:
  /// Over `marco`, a frame's header and its page, but for the last 8 bytes of the page.
  SumaPorPartes(Bytes marco, bool alto_primero);

  /// The frame's checksum from `previa`, with the 8 bytes at `final` ending its page.
  SumaDelLog desde(SumaDelLog previa, const unsigned char* final) const;
  bool alto_primero() const { return alto_primero_; }

 private:
  SumaDelLog sin_el_final_;
  /// How a checksum is carried over the frame's pairs of words: its halves, times these.
  std::uint32_t a_ = 1, b_ = 0, c_ = 0, d_ = 1;
  bool alto_primero_;
};

/// Over the log's header, as its last 8 bytes hold it.
SumaDelLog suma_de_la_cabecera(Bytes cabecera, bool alto_primero);

}  // namespace zun::gestor
