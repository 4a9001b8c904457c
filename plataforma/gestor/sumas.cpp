#include "plataforma/gestor/sumas.h"

// The same source makes the extension that the sqlite3 shell loads, which reaches SQLite through
// the table of routines that the shell hands it.
#ifdef ZUN_EXTENSION_DE_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Newer SQLites may read part of a page where the VFS allows it; no part of a page can be checked.
#ifndef SQLITE_IOCAP_SUBPAGE_READ
#define SQLITE_IOCAP_SUBPAGE_READ 0x00008000
#endif

namespace zun::gestor {
namespace {

using Bytes = std::span<const unsigned char>;

std::uint32_t leer32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void poner32(unsigned char* bytes, std::uint32_t valor) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(valor >> (24 - 8 * i));
}

bool es_tamano_de_pagina(std::int64_t tamano) {
  return tamano >= 512 && tamano <= 65536 && (tamano & (tamano - 1)) == 0;
}

// The checksum of a page.

/// What SQLite may change by itself in the header of the first page when it copies a database: the
/// change counter, the schema cookie and the version stamps. A backup keeps its pages as they are,
/// so that it is checked as the database is.
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kCabeceraVariable{
    {{24, 28}, {40, 44}, {92, 100}}};
constexpr std::size_t kCabeceraDeLaBase = 100;

/// The first page's header, less what SQLite changes by itself, seeds the sum of the rest.
std::uint64_t suma_de(Bytes pagina, std::uint32_t numero) {
  const Bytes datos = pagina.first(pagina.size() - kBytesDeSuma);
  if (numero != 1) return XXH3_64bits_withSeed(datos.data(), datos.size(), numero);
  std::array<unsigned char, kCabeceraDeLaBase> cabecera{};
  std::copy_n(datos.begin(), cabecera.size(), cabecera.begin());
  for (const auto& [desde, hasta] : kCabeceraVariable) {
    std::fill(cabecera.begin() + static_cast<std::ptrdiff_t>(desde),
              cabecera.begin() + static_cast<std::ptrdiff_t>(hasta), 0);
  }
  const XXH64_hash_t semilla = XXH3_64bits_withSeed(cabecera.data(), cabecera.size(), numero);
  const Bytes resto = datos.subspan(cabecera.size());
  return XXH3_64bits_withSeed(resto.data(), resto.size(), semilla);
}

/// The sum that pages carried before the application id named one: four lanes of multiply and xor,
/// blind to the page's number. It is only ever checked, while such a database is converted.
std::uint64_t suma_antigua(Bytes pagina, bool primera) {
  constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15;
  constexpr std::size_t kLargo = 104;  // The first page's header, rounded up to whole words.
  std::array<unsigned char, kLargo> cabecera{};
  const std::size_t palabras = (pagina.size() - kBytesDeSuma) / 8;
  std::array<std::uint64_t, 4> carriles{1, 2, 3, 4};
  const auto sumar = [&](const unsigned char* desde, std::size_t primera_palabra,
                         std::size_t hasta) {
    for (std::size_t i = primera_palabra; i < hasta; ++i) {
      std::uint64_t palabra = 0;
      std::memcpy(&palabra, desde + 8 * (i - primera_palabra), 8);
      carriles[i % 4] = (carriles[i % 4] ^ palabra) * kFactor;
    }
  };
  std::size_t inicio = 0;
  if (primera) {
    std::copy_n(pagina.begin(), cabecera.size(), cabecera.begin());
    for (const auto& [desde, hasta] : {std::pair{24, 32}, {40, 44}, {92, 100}}) {
      std::fill(cabecera.begin() + static_cast<std::ptrdiff_t>(desde),
                cabecera.begin() + static_cast<std::ptrdiff_t>(hasta), 0);
    }
    inicio = cabecera.size() / 8;
    sumar(cabecera.data(), 0, inicio);
  }
  sumar(pagina.data() + 8 * inicio, inicio, palabras);
  std::uint64_t suma = carriles[0];
  for (std::size_t i = 1; i < carriles.size(); ++i) suma = (suma ^ carriles[i]) * kFactor;
  return suma;
}

/// Low byte first.
std::uint64_t suma_guardada(Bytes pagina) {
  std::uint64_t guardada = 0;
  for (std::size_t i = pagina.size(); i-- > pagina.size() - kBytesDeSuma;) {
    guardada = guardada << 8 | pagina[i];
  }
  return guardada;
}

bool es_integra(Bytes pagina, std::uint32_t numero, Lectura lectura) {
  const std::uint64_t guardada = suma_guardada(pagina);
  switch (lectura) {
    case Lectura::kComprobada:
      return guardada == suma_de(pagina, numero);
    case Lectura::kComprobadaOAntigua:
      return guardada == suma_de(pagina, numero) || guardada == suma_antigua(pagina, numero == 1);
    case Lectura::kSinComprobar:
      return true;
  }
  return false;
}

}  // namespace

void sellar_pagina(std::span<unsigned char> pagina, std::uint32_t numero) {
  std::uint64_t suma = suma_de(pagina, numero);
  for (std::size_t i = pagina.size() - kBytesDeSuma; i < pagina.size(); ++i, suma >>= 8) {
    pagina[i] = static_cast<unsigned char>(suma);
  }
}

namespace {

// The log: a header, then frames of a header and a page. SQLite's checksum of a frame covers the
// first 8 bytes of its header and its page, and goes on from that of the frame before, or from the
// log header's for the first.

constexpr std::int64_t kCabeceraDelLog = 32;
constexpr std::int64_t kCabeceraDelMarco = 24;

struct SumaDelLog {
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
  bool operator==(const SumaDelLog&) const = default;
};

SumaDelLog suma_en(const unsigned char* bytes) { return {leer32(bytes), leer32(bytes + 4)}; }

/// Over words of the byte order that the log's magic number names, two at a time.
SumaDelLog sumar_al_log(SumaDelLog suma, Bytes bytes, bool alto_primero) {
  const auto palabra = [&](std::size_t i) {
    const std::uint32_t valor = leer32(&bytes[i]);
    return alto_primero ? valor : __builtin_bswap32(valor);
  };
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    suma.s0 += palabra(i) + suma.s1;
    suma.s1 += palabra(i + 4) + suma.s0;
  }
  return suma;
}

/// What a log's header says, as far as a frame's checksum needs it.
struct Log {
  bool alto_primero = true;
  std::int64_t pagina = 0;
  std::uint64_t sal = 0;
  SumaDelLog suma;  ///< Where the first frame's checksum goes on from.

  std::int64_t marco() const { return kCabeceraDelMarco + pagina; }
};

std::uint64_t sal_en(const unsigned char* bytes) {
  return std::uint64_t{leer32(bytes)} << 32 | leer32(bytes + 4);
}

/// The header as SQLite takes it at the recovery of the log, or nothing where SQLite would take the
/// log for empty.
std::optional<Log> log_de(Bytes cabecera) {
  constexpr std::uint32_t kMagia = 0x377F0682;
  const std::uint32_t magia = leer32(&cabecera[0]);
  const Log log{.alto_primero = (magia & 1) != 0,
                .pagina = leer32(&cabecera[8]),
                .sal = sal_en(&cabecera[16]),
                .suma = suma_en(&cabecera[24])};
  if ((magia & ~1U) != kMagia || !es_tamano_de_pagina(log.pagina)) return std::nullopt;
  if (sumar_al_log({}, cabecera.first(24), log.alto_primero) != log.suma) return std::nullopt;
  return log;
}

bool es_pagina_de_marco(std::int64_t cuantos, std::int64_t lugar) {
  return es_tamano_de_pagina(cuantos) && lugar >= kCabeceraDelLog + kCabeceraDelMarco &&
         (lugar - kCabeceraDelLog) % (kCabeceraDelMarco + cuantos) == kCabeceraDelMarco;
}

/// A frame's checksum, from that of the frame before.
SumaDelLog suma_del_marco(SumaDelLog previa, Bytes marco, bool alto_primero) {
  return sumar_al_log(sumar_al_log(previa, marco.first(8), alto_primero),
                      marco.subspan(kCabeceraDelMarco), alto_primero);
}

enum class Tipo { kBase, kLog, kOtro };

/// Our side of an open file; SQLite's default one follows it in the same allocation. What it holds
/// is fixed when the file is opened.
struct Abierto {
  sqlite3_file base;  // First, so that SQLite's pointer is ours.
  Tipo tipo;
  Lectura lectura;

  sqlite3_file* real();
};

constexpr std::size_t kLugarDelReal = (sizeof(Abierto) + alignof(std::max_align_t) - 1) /
                                      alignof(std::max_align_t) * alignof(std::max_align_t);

sqlite3_file* Abierto::real() {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kLugarDelReal);
}

Abierto& de(sqlite3_file* archivo) { return *reinterpret_cast<Abierto*>(archivo); }

sqlite3_vfs* por_defecto() {
  static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

int leer_real(Abierto& abierto, void* destino, std::int64_t cuantos, std::int64_t lugar) {
  sqlite3_file* real = abierto.real();
  return real->pMethods->xRead(real, destino, static_cast<int>(cuantos), lugar);
}

int escribir_real(Abierto& abierto, const void* origen, std::int64_t cuantos, std::int64_t lugar) {
  sqlite3_file* real = abierto.real();
  return real->pMethods->xWrite(real, origen, static_cast<int>(cuantos), lugar);
}

int tamano_real(Abierto& abierto, std::int64_t& tamano) {
  sqlite3_file* real = abierto.real();
  sqlite3_int64 bytes = 0;
  const int codigo = real->pMethods->xFileSize(real, &bytes);
  tamano = bytes;
  return codigo;
}

/// A database that does not reserve the bytes of the sum has data where it would go: its first
/// page, which any change that makes it writes first, is refused.
bool se_puede_sellar(Bytes pagina, std::uint32_t numero) {
  constexpr std::size_t kReservados = 20;
  return numero != 1 || pagina[kReservados] == kBytesDeSuma;
}

/// A write that should have found something on disk and did not fails as a write.
int como_escritura(int codigo) {
  return codigo == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_WRITE : codigo;
}

/// Writes a frame's header and its page at once, the page stamped, with SQLite's checksum worked
/// out anew from that of the frame before as it stands on disk. SQLite wrote the header just
/// before, or wrote it earlier if it is now writing the page again in place.
int escribir_marco(Abierto& abierto, const unsigned char* pagina, std::int64_t cuantos,
                   std::int64_t lugar) {
  const std::int64_t inicio = lugar - kCabeceraDelMarco;
  // The checksum of the frame before ends its header, a page before this frame's: both are read at
  // once, with the page between.
  const bool hay_previo = inicio > kCabeceraDelLog;
  const std::int64_t desde = hay_previo ? inicio - cuantos - 8 : inicio;
  std::vector<unsigned char> leido(static_cast<std::size_t>(inicio - desde + kCabeceraDelMarco));
  if (const int codigo =
          leer_real(abierto, leido.data(), static_cast<std::int64_t>(leido.size()), desde)) {
    return como_escritura(codigo);
  }
  std::vector<unsigned char> marco(static_cast<std::size_t>(kCabeceraDelMarco + cuantos));
  std::copy(leido.end() - kCabeceraDelMarco, leido.end(), marco.begin());
  const auto sellada = std::span(marco).subspan(kCabeceraDelMarco);
  std::copy_n(pagina, sellada.size(), sellada.begin());
  if (!se_puede_sellar(sellada, leer32(marco.data()))) return SQLITE_IOERR_WRITE;
  sellar_pagina(sellada, leer32(marco.data()));

  // A transaction that has written a page again in place leaves the salt and checksum of its later
  // frames blank, and works them all out from what is on disk at its commit.
  const std::uint64_t sal = sal_en(&marco[8]);
  if (sal != 0 || suma_en(&marco[16]) != SumaDelLog{}) {
    std::array<unsigned char, kCabeceraDelLog> cabecera{};
    if (const int codigo = leer_real(abierto, cabecera.data(), kCabeceraDelLog, 0)) {
      return como_escritura(codigo);
    }
    const bool alto_primero = (leer32(cabecera.data()) & 1) != 0;
    if (sal_en(&cabecera[16]) != sal) return SQLITE_IOERR_WRITE;
    const SumaDelLog previa = hay_previo ? suma_en(leido.data()) : suma_en(&cabecera[24]);
    const SumaDelLog suma = suma_del_marco(previa, marco, alto_primero);
    poner32(&marco[16], suma.s0);
    poner32(&marco[20], suma.s1);
  }
  return escribir_real(abierto, marco.data(), static_cast<std::int64_t>(marco.size()), inicio);
}

// The recovery of a log.

/// A frame number, from 1, and 0 for the log's header.
using Marco = std::int64_t;

Marco marco_en(const Log& log, std::int64_t lugar) {
  return (lugar - kCabeceraDelLog) / log.marco() + 1;
}

/// Where a run of frames that check, each from the one before and the first from `suma`, ends: at
/// a commit, or at the first frame that fails.
struct Tramo {
  std::int64_t fin;
  bool confirma;
};

Tramo tramo_desde(Abierto& abierto, const Log& log, std::int64_t lugar, SumaDelLog suma,
                  std::int64_t tamano) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(log.marco()));
  for (; lugar + log.marco() <= tamano; lugar += log.marco()) {
    if (leer_real(abierto, marco.data(), log.marco(), lugar) != SQLITE_OK) break;
    suma = suma_del_marco(suma, marco, log.alto_primero);
    if (sal_en(&marco[8]) != log.sal || suma_en(&marco[16]) != suma) break;
    if (leer32(&marco[4]) != 0) return {lugar, true};
  }
  return {lugar, false};
}

/// Whether the frames from `lugar` on check from `suma` through a commit: then they were written
/// after what lies before them.
bool confirman_desde(Abierto& abierto, const Log& log, std::int64_t lugar, SumaDelLog suma,
                     std::int64_t tamano) {
  return tramo_desde(abierto, log, lugar, suma, tamano).confirma;
}

/// The first frame from `desde` on whose frames check from the checksum stored in the frame before
/// it through a commit, with the log's salt, or with the salt that they carry where the log's is
/// not known. One pass finds it, since a run of frames that fails to reach a commit holds no start
/// of one that reaches it.
std::optional<std::int64_t> primero_que_confirma(Abierto& abierto, Log log, std::int64_t desde,
                                                 std::int64_t tamano, bool con_su_sal) {
  for (std::int64_t lugar = desde; lugar + log.marco() <= tamano;) {
    std::array<unsigned char, 8> previa{};
    std::array<unsigned char, 8> sal{};
    if (leer_real(abierto, previa.data(), 8, lugar - log.marco() + 16) != SQLITE_OK ||
        leer_real(abierto, sal.data(), 8, lugar + 8) != SQLITE_OK) {
      return std::nullopt;
    }
    if (con_su_sal) log.sal = sal_en(sal.data());
    const Tramo tramo = tramo_desde(abierto, log, lugar, suma_en(previa.data()), tamano);
    if (tramo.confirma) return lugar;
    lugar = tramo.fin + log.marco();
  }
  return std::nullopt;
}

/// The first frame that fails SQLite's checksum, where SQLite's recovery ends the log: its bytes,
/// and the checksum that it goes on from.
struct Fallido {
  std::int64_t lugar;
  std::vector<unsigned char> marco;
  SumaDelLog previa;
};

/// Walks the frames that the recovery of the log takes, up to the first that fails.
std::optional<Fallido> primer_fallido(Abierto& abierto, const Log& log, std::int64_t tamano) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(log.marco()));
  SumaDelLog suma = log.suma;
  for (std::int64_t lugar = kCabeceraDelLog; lugar + log.marco() <= tamano; lugar += log.marco()) {
    if (leer_real(abierto, marco.data(), log.marco(), lugar) != SQLITE_OK) return std::nullopt;
    const SumaDelLog debida = suma_del_marco(suma, marco, log.alto_primero);
    if (sal_en(&marco[8]) != log.sal || suma_en(&marco[16]) != debida) {
      return Fallido{lugar, std::move(marco), suma};
    }
    suma = debida;
  }
  return std::nullopt;
}

/// Whether a frame's page and salt are as they were written.
bool como_se_escribio(Bytes marco, const Log& log, Lectura lectura) {
  return sal_en(&marco[8]) == log.sal &&
         es_integra(marco.subspan(kCabeceraDelMarco), leer32(marco.data()), lectura);
}

/// Whether a frame was made to fail by its commit size: with it as it was, none for a frame that
/// ends no commit or one byte changed back for one that does, its checksum holds.
bool es_su_tamano_el_danado(const Fallido& fallido, const Log& log) {
  std::vector<unsigned char> marco = fallido.marco;
  const SumaDelLog guardada = suma_en(&marco[16]);
  const auto se_sostiene = [&] {
    return suma_del_marco(fallido.previa, marco, log.alto_primero) == guardada;
  };
  std::fill(marco.begin() + 4, marco.begin() + 8, 0);
  if (se_sostiene()) return true;
  std::copy_n(fallido.marco.begin() + 4, 4, marco.begin() + 4);
  for (std::size_t lugar = 4; lugar < 8; ++lugar) {
    const unsigned char danado = marco[lugar];
    for (int antes = 0; antes < 256; ++antes) {
      marco[lugar] = static_cast<unsigned char>(antes);
      if (antes != danado && se_sostiene()) return true;
    }
    marco[lugar] = danado;
  }
  return false;
}

/// Whether any frame from `desde` up to `hasta` is not as it was written.
bool hay_danado_entre(Abierto& abierto, const Log& log, std::int64_t desde, std::int64_t hasta) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(log.marco()));
  for (std::int64_t lugar = desde; lugar < hasta; lugar += log.marco()) {
    if (leer_real(abierto, marco.data(), log.marco(), lugar) != SQLITE_OK ||
        !como_se_escribio(marco, log, abierto.lectura)) {
      return true;
    }
  }
  return false;
}

/// Whether the first frame that fails was written whole and damaged later. It was if its checksum
/// alone was damaged, and the frames after it check from the one it should have; or its commit size
/// alone, and they check from the one stored. Otherwise frames written after it check, each from
/// the one before, from a later frame through a commit, and some frame between them is not as it
/// was written. All of those between are as written in the rest of a commit that was struck out by
/// a change written over its first frame: it is no damage. One pass finds that later frame, since a
/// run of frames that fails to reach a commit holds no start of one that reaches it.
bool es_dano(Abierto& abierto, const Log& log, const Fallido& fallido, std::int64_t tamano) {
  const std::int64_t siguiente = fallido.lugar + log.marco();
  const SumaDelLog guardada = suma_en(&fallido.marco[16]);
  const SumaDelLog debida = suma_del_marco(fallido.previa, fallido.marco, log.alto_primero);
  if (confirman_desde(abierto, log, siguiente, debida, tamano)) return true;
  if (como_se_escribio(fallido.marco, log, abierto.lectura) &&
      es_su_tamano_el_danado(fallido, log)) {
    return confirman_desde(abierto, log, siguiente, guardada, tamano);
  }
  const std::optional<std::int64_t> despues = primero_que_confirma(abierto, log, siguiente, tamano,
                                                                   /*con_su_sal=*/false);
  return despues && hay_danado_entre(abierto, log, fallido.lugar, *despues);
}

/// A header that says nothing sure is damaged if the log after it checks, under some byte order and
/// page size: its first frame from the header's checksum, stored or as it should be, with the salt
/// of that frame; or frames further on from the frame before them, through a commit.
bool es_cabecera_danada(Abierto& abierto, Bytes cabecera, std::int64_t tamano) {
  std::array<unsigned char, 8> sal{};
  if (leer_real(abierto, sal.data(), 8, kCabeceraDelLog + 8) != SQLITE_OK) return false;
  for (const bool alto_primero : {true, false}) {
    for (std::int64_t pagina = 512; pagina <= 65536; pagina *= 2) {
      const Log supuesto{.alto_primero = alto_primero, .pagina = pagina, .sal = sal_en(sal.data())};
      for (const SumaDelLog desde :
           {suma_en(&cabecera[24]), sumar_al_log({}, cabecera.first(24), alto_primero)}) {
        if (confirman_desde(abierto, supuesto, kCabeceraDelLog, desde, tamano)) return true;
      }
      if (primero_que_confirma(abierto, supuesto, kCabeceraDelLog + supuesto.marco(), tamano,
                               /*con_su_sal=*/true)) {
        return true;
      }
    }
  }
  return false;
}

/// SQLite recovers a log up to its first frame that fails SQLite's checksum, and takes it for the
/// torn end of the log. A frame that was damaged after it was written, or a damaged header, is the
/// frame found here.
std::optional<Marco> marco_danado(Abierto& abierto, Bytes cabecera) {
  std::int64_t tamano = 0;
  if (tamano_real(abierto, tamano) != SQLITE_OK) return std::nullopt;
  const std::optional<Log> log = log_de(cabecera);
  if (!log) {
    return es_cabecera_danada(abierto, cabecera, tamano) ? std::optional<Marco>{0} : std::nullopt;
  }
  const std::optional<Fallido> fallido = primer_fallido(abierto, *log, tamano);
  if (!fallido || !es_dano(abierto, *log, *fallido, tamano)) return std::nullopt;
  return marco_en(*log, fallido->lugar);
}

// The methods of an open file.

int cerrar(sqlite3_file* archivo) {
  Abierto& abierto = de(archivo);
  sqlite3_file* real = abierto.real();
  const int codigo = real->pMethods->xClose(real);
  abierto.~Abierto();
  return codigo;
}

/// A page of the log is read with its frame's header, which gives its number.
int leer_pagina_del_log(Abierto& abierto, void* destino, std::int64_t cuantos, std::int64_t lugar) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(kCabeceraDelMarco + cuantos));
  const int codigo = leer_real(abierto, marco.data(), static_cast<std::int64_t>(marco.size()),
                               lugar - kCabeceraDelMarco);
  std::copy(marco.begin() + kCabeceraDelMarco, marco.end(), static_cast<unsigned char*>(destino));
  if (codigo != SQLITE_OK) return codigo;
  const Bytes pagina = std::span(marco).subspan(kCabeceraDelMarco);
  return es_integra(pagina, leer32(marco.data()), abierto.lectura) ? SQLITE_OK : SQLITE_IOERR_DATA;
}

int leer(sqlite3_file* archivo, void* destino, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  const bool comprobando = abierto.lectura != Lectura::kSinComprobar;
  if (abierto.tipo == Tipo::kLog && comprobando && es_pagina_de_marco(cuantos, lugar)) {
    return leer_pagina_del_log(abierto, destino, cuantos, lugar);
  }
  const int codigo = leer_real(abierto, destino, cuantos, lugar);
  if (codigo != SQLITE_OK) return codigo;
  const Bytes bytes{static_cast<const unsigned char*>(destino), static_cast<std::size_t>(cuantos)};
  if (abierto.tipo == Tipo::kBase && comprobando && es_tamano_de_pagina(cuantos) &&
      lugar % cuantos == 0) {
    const auto numero = static_cast<std::uint32_t>(lugar / cuantos + 1);
    return es_integra(bytes, numero, abierto.lectura) ? SQLITE_OK : SQLITE_IOERR_DATA;
  }
  // Only the recovery of a log reads its header, and before any frame: it is judged whole here.
  if (abierto.tipo == Tipo::kLog && abierto.lectura == Lectura::kComprobada && lugar == 0 &&
      cuantos == kCabeceraDelLog) {
    return marco_danado(abierto, bytes) ? SQLITE_IOERR_DATA : SQLITE_OK;
  }
  return SQLITE_OK;
}

/// Where SQLite splits the write of a page of the log at the point that a commit syncs to, the page
/// is stamped, and its header worked out, at the write of its last part, from the rest on disk.
int escribir_parte_del_log(Abierto& abierto, const unsigned char* parte, std::int64_t cuantos,
                           std::int64_t lugar) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  if (const int codigo = leer_real(abierto, cabecera.data(), kCabeceraDelLog, 0)) {
    return como_escritura(codigo);
  }
  const std::int64_t pagina = leer32(&cabecera[8]);
  const std::int64_t marco = kCabeceraDelMarco + pagina;
  const std::int64_t de_la_pagina =
      kCabeceraDelLog + (lugar - kCabeceraDelLog) / marco * marco + kCabeceraDelMarco;
  if (!es_tamano_de_pagina(pagina) || lugar <= de_la_pagina ||
      lugar + cuantos != de_la_pagina + pagina) {
    return escribir_real(abierto, parte, cuantos, lugar);
  }
  std::vector<unsigned char> entera(static_cast<std::size_t>(pagina));
  if (const int codigo = leer_real(abierto, entera.data(), lugar - de_la_pagina, de_la_pagina)) {
    return como_escritura(codigo);
  }
  std::copy_n(parte, cuantos, entera.begin() + (lugar - de_la_pagina));
  return escribir_marco(abierto, entera.data(), pagina, de_la_pagina);
}

int escribir(sqlite3_file* archivo, const void* origen, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  const auto* bytes = static_cast<const unsigned char*>(origen);
  if (abierto.tipo == Tipo::kLog) {
    if (es_pagina_de_marco(cuantos, lugar)) return escribir_marco(abierto, bytes, cuantos, lugar);
    if (lugar > kCabeceraDelLog && cuantos != kCabeceraDelMarco) {
      return escribir_parte_del_log(abierto, bytes, cuantos, lugar);
    }
    return escribir_real(abierto, origen, cuantos, lugar);
  }
  // A converting connection writes to the database only what it copies from the log, stamped there
  // if it wrote it, and as it was written otherwise.
  if (abierto.tipo != Tipo::kBase || abierto.lectura != Lectura::kComprobada ||
      !es_tamano_de_pagina(cuantos) || lugar % cuantos != 0) {
    return escribir_real(abierto, origen, cuantos, lugar);
  }
  std::vector<unsigned char> sellada(bytes, bytes + cuantos);
  const auto numero = static_cast<std::uint32_t>(lugar / cuantos + 1);
  if (!se_puede_sellar(sellada, numero)) return SQLITE_IOERR_WRITE;
  sellar_pagina(sellada, numero);
  return escribir_real(abierto, sellada.data(), cuantos, lugar);
}

template <auto Metodo, class... Argumentos>
int delegar(sqlite3_file* archivo, Argumentos... argumentos) {
  sqlite3_file* real = de(archivo).real();
  return (real->pMethods->*Metodo)(real, argumentos...);
}

const sqlite3_io_methods kMetodos{
    .iVersion = 2,  // Without memory mapping, which would pass pages by without a check.
    .xClose = cerrar,
    .xRead = leer,
    .xWrite = escribir,
    .xTruncate = delegar<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    .xSync = delegar<&sqlite3_io_methods::xSync, int>,
    .xFileSize = delegar<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    .xLock = delegar<&sqlite3_io_methods::xLock, int>,
    .xUnlock = delegar<&sqlite3_io_methods::xUnlock, int>,
    .xCheckReservedLock = delegar<&sqlite3_io_methods::xCheckReservedLock, int*>,
    .xFileControl = delegar<&sqlite3_io_methods::xFileControl, int, void*>,
    .xSectorSize = delegar<&sqlite3_io_methods::xSectorSize>,
    .xDeviceCharacteristics =
        [](sqlite3_file* archivo) {
          return delegar<&sqlite3_io_methods::xDeviceCharacteristics>(archivo) &
                 ~SQLITE_IOCAP_SUBPAGE_READ;
        },
    .xShmMap = delegar<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
    .xShmLock = delegar<&sqlite3_io_methods::xShmLock, int, int, int>,
    .xShmBarrier =
        [](sqlite3_file* archivo) {
          sqlite3_file* real = de(archivo).real();
          real->pMethods->xShmBarrier(real);
        },
    .xShmUnmap = delegar<&sqlite3_io_methods::xShmUnmap, int>,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

int abrir(sqlite3_vfs* vfs, sqlite3_filename nombre, sqlite3_file* archivo, int opciones,
          int* abiertas) {
  const Tipo tipo = (opciones & SQLITE_OPEN_MAIN_DB) != 0 ? Tipo::kBase
                    : (opciones & SQLITE_OPEN_WAL) != 0   ? Tipo::kLog
                                                          : Tipo::kOtro;
  const Lectura lectura = *static_cast<const Lectura*>(vfs->pAppData);
  auto* abierto = new (archivo) Abierto{.base = {}, .tipo = tipo, .lectura = lectura};
  sqlite3_file* real = abierto->real();
  real->pMethods = nullptr;
  const int codigo = por_defecto()->xOpen(por_defecto(), nombre, real, opciones, abiertas);
  if (real->pMethods == nullptr) {
    abierto->~Abierto();
    archivo->pMethods = nullptr;
    return codigo;
  }
  archivo->pMethods = &kMetodos;
  return codigo;
}

/// The default one's file-system methods, reached with its own object.
void pasar_archivos_al_de_defecto(sqlite3_vfs& vfs) {
  vfs.xDelete = [](sqlite3_vfs*, const char* nombre, int sincronizar) {
    return por_defecto()->xDelete(por_defecto(), nombre, sincronizar);
  };
  vfs.xAccess = [](sqlite3_vfs*, const char* nombre, int pregunta, int* respuesta) {
    return por_defecto()->xAccess(por_defecto(), nombre, pregunta, respuesta);
  };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* nombre, int cuantos, char* completo) {
    return por_defecto()->xFullPathname(por_defecto(), nombre, cuantos, completo);
  };
}

/// The default one's other methods, reached with its own object.
void pasar_el_resto_al_de_defecto(sqlite3_vfs& vfs) {
  vfs.xDlOpen = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xDlOpen(por_defecto(), nombre);
  };
  vfs.xDlError = [](sqlite3_vfs*, int cuantos, char* texto) {
    por_defecto()->xDlError(por_defecto(), cuantos, texto);
  };
  vfs.xDlSym = [](sqlite3_vfs*, void* libreria, const char* simbolo) {
    return por_defecto()->xDlSym(por_defecto(), libreria, simbolo);
  };
  vfs.xDlClose = [](sqlite3_vfs*, void* libreria) {
    por_defecto()->xDlClose(por_defecto(), libreria);
  };
  vfs.xRandomness = [](sqlite3_vfs*, int cuantos, char* bytes) {
    return por_defecto()->xRandomness(por_defecto(), cuantos, bytes);
  };
  vfs.xSleep = [](sqlite3_vfs*, int microsegundos) {
    return por_defecto()->xSleep(por_defecto(), microsegundos);
  };
  vfs.xCurrentTime = [](sqlite3_vfs*, double* ahora) {
    return por_defecto()->xCurrentTime(por_defecto(), ahora);
  };
  vfs.xGetLastError = [](sqlite3_vfs*, int cuantos, char* texto) {
    return por_defecto()->xGetLastError(por_defecto(), cuantos, texto);
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* ahora) {
    return por_defecto()->xCurrentTimeInt64(por_defecto(), ahora);
  };
  vfs.xSetSystemCall = [](sqlite3_vfs*, const char* nombre, sqlite3_syscall_ptr llamada) {
    return por_defecto()->xSetSystemCall(por_defecto(), nombre, llamada);
  };
  vfs.xGetSystemCall = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xGetSystemCall(por_defecto(), nombre);
  };
  vfs.xNextSystemCall = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xNextSystemCall(por_defecto(), nombre);
  };
}

constexpr std::array kLecturas{Lectura::kComprobada, Lectura::kComprobadaOAntigua,
                               Lectura::kSinComprobar};
constexpr std::array kNombres{"zundaliveras-sumas", "zundaliveras-sumas-o-antiguas",
                              "zundaliveras-sumas-sin-comprobar"};

sqlite3_vfs hacer_vfs(std::size_t cual) {
  sqlite3_vfs vfs = *por_defecto();
  vfs.szOsFile = static_cast<int>(kLugarDelReal) + por_defecto()->szOsFile;
  vfs.zName = kNombres[cual];
  vfs.pNext = nullptr;
  vfs.pAppData = const_cast<Lectura*>(&kLecturas[cual]);
  vfs.xOpen = abrir;
  pasar_archivos_al_de_defecto(vfs);
  pasar_el_resto_al_de_defecto(vfs);
  return vfs;
}

std::array<sqlite3_vfs, kLecturas.size()> registrar() {
  std::array<sqlite3_vfs, kLecturas.size()> vfs{hacer_vfs(0), hacer_vfs(1), hacer_vfs(2)};
  return vfs;
}

// What a damage message names.

std::string nombre_de(const char* ruta) {
  const std::string completa = ruta == nullptr ? "" : ruta;
  return completa.substr(completa.rfind('/') + 1);
}

/// The first frame of the log, or its header, that its recovery would find damaged.
std::optional<std::string> frame_danado_del_log(Abierto& log, const std::string& nombre) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  if (leer_real(log, cabecera.data(), kCabeceraDelLog, 0) != SQLITE_OK) return std::nullopt;
  const std::optional<Marco> marco = marco_danado(log, cabecera);
  if (!marco) return std::nullopt;
  return *marco == 0 ? "the header of " + nombre
                     : "frame " + std::to_string(*marco) + " of " + nombre;
}

/// The first page of the log that fails its sum. Stations may have taken frames past one that
/// fails SQLite's checksum since, so every frame that carries the log's salt is looked at.
std::optional<std::string> pagina_danada_del_log(Abierto& log, const std::string& nombre) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  std::int64_t tamano = 0;
  if (leer_real(log, cabecera.data(), kCabeceraDelLog, 0) != SQLITE_OK ||
      tamano_real(log, tamano) != SQLITE_OK) {
    return std::nullopt;
  }
  const std::optional<Log> datos = log_de(cabecera);
  if (!datos) return std::nullopt;
  std::vector<unsigned char> marco(static_cast<std::size_t>(datos->marco()));
  for (std::int64_t lugar = kCabeceraDelLog; lugar + datos->marco() <= tamano;
       lugar += datos->marco()) {
    if (leer_real(log, marco.data(), datos->marco(), lugar) != SQLITE_OK) break;
    const std::uint32_t numero = leer32(marco.data());
    if (sal_en(&marco[8]) == datos->sal &&
        !es_integra(Bytes{marco}.subspan(kCabeceraDelMarco), numero, log.lectura)) {
      return "page " + std::to_string(numero) + " in frame " +
             std::to_string(marco_en(*datos, lugar)) + " of " + nombre;
    }
  }
  return std::nullopt;
}

std::optional<std::string> dano_en_la_base(Abierto& base, const std::string& nombre) {
  std::array<unsigned char, kCabeceraDeLaBase> cabecera{};
  std::int64_t tamano = 0;
  if (leer_real(base, cabecera.data(), kCabeceraDeLaBase, 0) != SQLITE_OK ||
      tamano_real(base, tamano) != SQLITE_OK) {
    return std::nullopt;
  }
  const std::uint32_t dicho = std::uint32_t{cabecera[16]} << 8 | cabecera[17];
  const std::int64_t tamano_de_pagina = dicho == 1 ? 65536 : dicho;
  if (!es_tamano_de_pagina(tamano_de_pagina)) return std::nullopt;
  std::vector<unsigned char> pagina(static_cast<std::size_t>(tamano_de_pagina));
  for (std::int64_t lugar = 0; lugar + tamano_de_pagina <= tamano; lugar += tamano_de_pagina) {
    if (leer_real(base, pagina.data(), tamano_de_pagina, lugar) != SQLITE_OK) break;
    const auto numero = static_cast<std::uint32_t>(lugar / tamano_de_pagina + 1);
    if (!es_integra(pagina, numero, base.lectura)) {
      return "page " + std::to_string(numero) + " of " + nombre;
    }
  }
  return std::nullopt;
}

/// One of this layer's own files, or nothing.
Abierto* propio(sqlite3* base, int pregunta) {
  sqlite3_file* archivo = nullptr;
  if (sqlite3_file_control(base, "main", pregunta, &archivo) != SQLITE_OK || archivo == nullptr ||
      archivo->pMethods != &kMetodos) {
    return nullptr;
  }
  return &de(archivo);
}

}  // namespace

const char* vfs_con_sumas(Lectura lectura) {
  static std::array<sqlite3_vfs, kLecturas.size()> vfs = registrar();
  [[maybe_unused]] static const bool registrados = [] {
    for (sqlite3_vfs& uno : vfs) sqlite3_vfs_register(&uno, 0);
    return true;
  }();
  const auto cual =
      static_cast<std::size_t>(std::ranges::find(kLecturas, lectura) - kLecturas.begin());
  return kNombres[cual];
}

std::string describir_dano(sqlite3* base) {
  const std::string nombre = nombre_de(sqlite3_db_filename(base, "main"));
  Abierto* log = propio(base, SQLITE_FCNTL_JOURNAL_POINTER);
  Abierto* archivo = propio(base, SQLITE_FCNTL_FILE_POINTER);
  std::optional<std::string> danado;
  if (log != nullptr) danado = frame_danado_del_log(*log, nombre + "-wal");
  if (!danado && archivo != nullptr) danado = dano_en_la_base(*archivo, nombre);
  if (!danado && log != nullptr) danado = pagina_danada_del_log(*log, nombre + "-wal");
  return danado.value_or("a stored page") + " is damaged: its checksum does not match";
}

}  // namespace zun::gestor

#ifdef ZUN_EXTENSION_DE_SQLITE
/// Loaded into the sqlite3 shell, makes the VFS that checks every page its default one, so that
/// the databases it opens next, and the copies it makes, are read and written through it.
extern "C" __attribute__((visibility("default"))) int sqlite3_zundaliverassumas_init(
    sqlite3*, char**, const sqlite3_api_routines* rutinas) {
  SQLITE_EXTENSION_INIT2(rutinas);
  const int codigo =
      sqlite3_vfs_register(sqlite3_vfs_find(zun::gestor::vfs_con_sumas()), /*makeDflt=*/1);
  return codigo == SQLITE_OK ? SQLITE_OK_LOAD_PERMANENTLY : codigo;
}
#endif
