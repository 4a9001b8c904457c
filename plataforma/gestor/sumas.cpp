#include "plataforma/gestor/sumas.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace zun::gestor {
namespace {

using Bytes = std::span<unsigned char>;

constexpr const char* kNombre = "zundaliveras-sumas";

// The log: a header, then frames of a header and a page.
constexpr std::int64_t kCabeceraDelLog = 32;
constexpr std::int64_t kCabeceraDelMarco = 24;

std::uint32_t leer32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

void poner32(unsigned char* bytes, std::uint32_t valor) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(valor >> (24 - 8 * i));
}

// The checksum of a page.

/// What SQLite may change by itself in the header of the first page when it copies a database: the
/// change counter and in-header size, the schema cookie and the version stamps. A backup keeps its
/// pages as they are, so that it is checked as the database is.
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kCabeceraVariable{
    {{24, 32}, {40, 44}, {92, 100}}};
constexpr std::size_t kLargoDeCabecera = 104;  // 100 bytes, rounded up to whole words.

/// Four independent lanes of multiply and xor. Each step is one-to-one in the word it takes, so a
/// change of any one word, and therefore of any one byte, always changes the checksum.
std::uint64_t suma_de(std::span<const unsigned char> pagina, bool primera) {
  constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15;
  std::array<unsigned char, kLargoDeCabecera> cabecera{};
  const unsigned char* bytes = pagina.data();
  const std::size_t palabras = (pagina.size() - kBytesDeSuma) / 8;
  std::array<std::uint64_t, 4> carriles{1, 2, 3, 4};
  const auto sumar = [&](const unsigned char* desde, std::size_t primera_palabra,
                         std::size_t hasta) {
    for (std::size_t i = primera_palabra; i < hasta; ++i) {
      std::uint64_t palabra = 0;
      std::memcpy(&palabra, desde + 8 * (i - primera_palabra), 8);
      std::uint64_t& carril = carriles[i % 4];
      carril = (carril ^ palabra) * kFactor;
    }
  };
  std::size_t inicio = 0;
  if (primera) {
    std::memcpy(cabecera.data(), bytes, cabecera.size());
    for (const auto& [desde, hasta] : kCabeceraVariable) {
      std::fill(cabecera.begin() + static_cast<std::ptrdiff_t>(desde),
                cabecera.begin() + static_cast<std::ptrdiff_t>(hasta), 0);
    }
    inicio = cabecera.size() / 8;
    sumar(cabecera.data(), 0, inicio);
  }
  sumar(bytes + 8 * inicio, inicio, palabras);
  std::uint64_t suma = carriles[0];
  for (std::size_t i = 1; i < carriles.size(); ++i) suma = (suma ^ carriles[i]) * kFactor;
  return suma;
}

}  // namespace

void sellar_pagina(std::span<unsigned char> pagina, bool primera) {
  std::uint64_t suma = suma_de(pagina, primera);
  for (std::size_t i = pagina.size() - kBytesDeSuma; i < pagina.size(); ++i, suma >>= 8) {
    pagina[i] = static_cast<unsigned char>(suma);
  }
}

namespace {

/// A page that was never written reads as zeros, and is no damage.
bool es_valida(std::span<const unsigned char> pagina, bool primera) {
  std::uint64_t guardada = 0;
  for (std::size_t i = pagina.size(); i-- > pagina.size() - kBytesDeSuma;) {
    guardada = guardada << 8 | pagina[i];
  }
  return guardada == suma_de(pagina, primera) ||
         std::ranges::all_of(pagina, [](unsigned char byte) { return byte == 0; });
}

bool es_tamano_de_pagina(std::int64_t tamano) {
  return tamano >= 512 && tamano <= 65536 && (tamano & (tamano - 1)) == 0;
}

// SQLite's checksum of a frame of the log.

struct SumaDelLog {
  std::uint32_t s0 = 0;
  std::uint32_t s1 = 0;
};

/// Over words of the byte order that the log's magic number names, two at a time.
SumaDelLog sumar_al_log(SumaDelLog suma, std::span<const unsigned char> bytes, bool alto_primero) {
  const auto palabra = [&](std::size_t i) {
    std::uint32_t valor = leer32(&bytes[i]);
    return alto_primero ? valor : __builtin_bswap32(valor);
  };
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    suma.s0 += palabra(i) + suma.s1;
    suma.s1 += palabra(i + 4) + suma.s0;
  }
  return suma;
}

enum class Tipo { kBase, kLog, kOtro };

/// Our side of an open file; SQLite's default one follows it in the same allocation.
struct Abierto {
  sqlite3_file base;  // First, so that SQLite's pointer is ours.
  Tipo tipo;

  // Of the log.
  std::int64_t pagina = 0;  ///< Page size, once known.
  struct DelLog {
    bool alto_primero = false;
    std::uint64_t sal = 0;
    SumaDelLog suma;
  } del_log;  ///< As last written or read here.
  struct Cabecera {
    std::int64_t lugar = -1;
    std::array<unsigned char, kCabeceraDelMarco> bytes{};
  } pendiente;  ///< A frame's header, written together with its page.
  struct Cadena {
    std::int64_t lugar = -1;
    std::uint64_t sal = 0;
    SumaDelLog suma;
  } ultima;  ///< SQLite's checksum as of the last frame written here, while it holds.

  std::vector<unsigned char> copia;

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

/// A frame's header that is not followed by its page goes as SQLite wrote it, and SQLite may be
/// rewriting the chain: it no longer holds as it was.
int soltar_pendiente(Abierto& abierto) {
  if (abierto.pendiente.lugar < 0) return SQLITE_OK;
  const auto pendiente = std::exchange(abierto.pendiente, {});
  abierto.ultima = {};
  return escribir_real(abierto, pendiente.bytes.data(), kCabeceraDelMarco, pendiente.lugar);
}

// The log.

void anotar_cabecera_del_log(Abierto& abierto, const unsigned char* bytes) {
  abierto.pagina = leer32(&bytes[8]);
  abierto.del_log = {.alto_primero = (leer32(&bytes[0]) & 1) != 0,
                     .sal = std::uint64_t{leer32(&bytes[16])} << 32 | leer32(&bytes[20]),
                     .suma = {leer32(&bytes[24]), leer32(&bytes[28])}};
}

int leer_cabecera_del_log(Abierto& abierto) {
  std::array<unsigned char, kCabeceraDelLog> bytes{};
  const int codigo = leer_real(abierto, bytes.data(), kCabeceraDelLog, 0);
  if (codigo == SQLITE_OK) anotar_cabecera_del_log(abierto, bytes.data());
  return codigo;
}

std::int64_t marco(const Abierto& abierto) { return kCabeceraDelMarco + abierto.pagina; }

bool es_cabecera_de_marco(const Abierto& abierto, std::int64_t cuantos, std::int64_t lugar) {
  return abierto.pagina > 0 && cuantos == kCabeceraDelMarco && lugar >= kCabeceraDelLog &&
         (lugar - kCabeceraDelLog) % marco(abierto) == 0;
}

bool es_pagina_de_marco(const Abierto& abierto, std::int64_t cuantos, std::int64_t lugar) {
  return abierto.pagina > 0 && cuantos == abierto.pagina && lugar >= kCabeceraDelLog &&
         (lugar - kCabeceraDelLog) % marco(abierto) == kCabeceraDelMarco;
}

/// Writes a frame's header and its page at once, stamped, with SQLite's checksum worked out anew
/// from that of the frame before.
int escribir_marco(Abierto& abierto, const unsigned char* pagina) {
  auto& junto = abierto.copia;
  junto.resize(static_cast<std::size_t>(marco(abierto)));
  const auto cabecera = std::span(junto).first(kCabeceraDelMarco);
  const auto sellada = std::span(junto).subspan(kCabeceraDelMarco);
  const auto pendiente = std::exchange(abierto.pendiente, {});
  const std::int64_t lugar = pendiente.lugar;
  std::ranges::copy(pendiente.bytes, cabecera.begin());
  std::copy_n(pagina, sellada.size(), sellada.begin());
  sellar_pagina(sellada, leer32(&cabecera[0]) == 1);

  const std::uint64_t sal = std::uint64_t{leer32(&cabecera[8])} << 32 | leer32(&cabecera[12]);
  // Once a transaction has written a page again in place, SQLite leaves the salt and checksum of
  // its later frames blank, and works them all out from what is on disk at its commit.
  if (sal == 0) {
    abierto.ultima = {};
    return escribir_real(abierto, junto.data(), marco(abierto), lugar);
  }
  if (abierto.del_log.sal != sal) {
    if (const int codigo = leer_cabecera_del_log(abierto); codigo != SQLITE_OK) return codigo;
    if (abierto.del_log.sal != sal) return SQLITE_IOERR_WRITE;
  }
  SumaDelLog suma = abierto.del_log.suma;
  if (lugar > kCabeceraDelLog) {
    const std::int64_t previo = lugar - marco(abierto);
    if (abierto.ultima.lugar == previo && abierto.ultima.sal == sal) {
      suma = abierto.ultima.suma;
    } else {
      std::array<unsigned char, 8> bytes{};
      const int codigo = leer_real(abierto, bytes.data(), 8, previo + 16);
      if (codigo != SQLITE_OK) return codigo;
      suma = {leer32(&bytes[0]), leer32(&bytes[4])};
    }
  }
  const bool alto_primero = abierto.del_log.alto_primero;
  suma = sumar_al_log(sumar_al_log(suma, cabecera.first(8), alto_primero), sellada, alto_primero);
  poner32(&cabecera[16], suma.s0);
  poner32(&cabecera[20], suma.s1);
  const int codigo = escribir_real(abierto, junto.data(), marco(abierto), lugar);
  abierto.ultima = codigo == SQLITE_OK ? Abierto::Cadena{lugar, sal, suma} : Abierto::Cadena{};
  return codigo;
}

/// A page read by itself from the log does not say which it is, and only the first is summed
/// without what SQLite may change: its number is read from the frame's header.
int comprobar_pagina_del_log(Abierto& abierto, std::int64_t lugar,
                             std::span<const unsigned char> pagina) {
  if (es_valida(pagina, false)) return SQLITE_OK;
  std::array<unsigned char, 4> numero{};
  const int codigo = leer_real(abierto, numero.data(), 4, lugar - kCabeceraDelMarco);
  if (codigo != SQLITE_OK) return codigo;
  return leer32(numero.data()) == 1 && es_valida(pagina, true) ? SQLITE_OK : SQLITE_IOERR_DATA;
}

// The methods of an open file.

int cerrar(sqlite3_file* archivo) {
  Abierto& abierto = de(archivo);
  const int pendiente = soltar_pendiente(abierto);
  sqlite3_file* real = abierto.real();
  const int codigo = real->pMethods->xClose(real);
  abierto.~Abierto();
  return pendiente != SQLITE_OK ? pendiente : codigo;
}

int leer(sqlite3_file* archivo, void* destino, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  if (const int codigo = soltar_pendiente(abierto); codigo != SQLITE_OK) return codigo;
  const int codigo = leer_real(abierto, destino, cuantos, lugar);
  if (codigo != SQLITE_OK) return codigo;
  const std::span<const unsigned char> bytes{static_cast<const unsigned char*>(destino),
                                             static_cast<std::size_t>(cuantos)};
  switch (abierto.tipo) {
    case Tipo::kBase:
      if (es_tamano_de_pagina(cuantos) && lugar % cuantos == 0 && !es_valida(bytes, lugar == 0)) {
        return SQLITE_IOERR_DATA;
      }
      return SQLITE_OK;
    case Tipo::kLog:
      if (lugar == 0 && cuantos == kCabeceraDelLog) {
        anotar_cabecera_del_log(abierto, bytes.data());
      } else if (abierto.pagina == 0) {
        // Without the page size no page could be told, and none would be checked.
        if (const int cabecera = leer_cabecera_del_log(abierto); cabecera != SQLITE_OK) {
          return cabecera;
        }
      }
      // While a log is recovered, SQLite reads whole frames and stops at the first whose own
      // checksum fails; a page is checked when it is read by itself.
      return es_pagina_de_marco(abierto, cuantos, lugar)
                 ? comprobar_pagina_del_log(abierto, lugar, bytes)
                 : SQLITE_OK;
    case Tipo::kOtro:
      return SQLITE_OK;
  }
  return SQLITE_OK;
}

int escribir(sqlite3_file* archivo, const void* origen, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  const auto* bytes = static_cast<const unsigned char*>(origen);
  bool es_pagina = false;
  if (abierto.tipo == Tipo::kBase) {
    es_pagina = es_tamano_de_pagina(cuantos) && lugar % cuantos == 0;
  } else if (abierto.tipo == Tipo::kLog) {
    if (lugar == 0 && cuantos == kCabeceraDelLog) anotar_cabecera_del_log(abierto, bytes);
    if (es_cabecera_de_marco(abierto, cuantos, lugar)) {
      if (const int codigo = soltar_pendiente(abierto); codigo != SQLITE_OK) return codigo;
      abierto.pendiente.lugar = lugar;
      std::copy_n(bytes, kCabeceraDelMarco, abierto.pendiente.bytes.begin());
      return SQLITE_OK;
    }
    es_pagina = es_pagina_de_marco(abierto, cuantos, lugar);
    if (es_pagina && abierto.pendiente.lugar == lugar - kCabeceraDelMarco) {
      return escribir_marco(abierto, bytes);
    }
  }
  if (const int codigo = soltar_pendiente(abierto); codigo != SQLITE_OK) return codigo;
  if (!es_pagina) return escribir_real(abierto, origen, cuantos, lugar);
  // A page of the log that is written again in place has its frame's checksum worked out anew by
  // SQLite at the commit, from what is on disk; its number is in the frame's header there.
  bool primera = abierto.tipo == Tipo::kBase && lugar == 0;
  if (abierto.tipo == Tipo::kLog) {
    abierto.ultima = {};
    std::array<unsigned char, 4> numero{};
    const int codigo = leer_real(abierto, numero.data(), 4, lugar - kCabeceraDelMarco);
    if (codigo != SQLITE_OK) return codigo;
    primera = leer32(numero.data()) == 1;
  }
  abierto.copia.assign(bytes, bytes + cuantos);
  sellar_pagina(abierto.copia, primera);
  return escribir_real(abierto, abierto.copia.data(), cuantos, lugar);
}

template <auto Metodo, class... Argumentos>
int delegar(sqlite3_file* archivo, Argumentos... argumentos) {
  sqlite3_file* real = de(archivo).real();
  return (real->pMethods->*Metodo)(real, argumentos...);
}

/// These first write what waits, since they may end or size what was written.
template <auto Metodo, class... Argumentos>
int tras_lo_pendiente(sqlite3_file* archivo, Argumentos... argumentos) {
  if (const int codigo = soltar_pendiente(de(archivo)); codigo != SQLITE_OK) return codigo;
  return delegar<Metodo>(archivo, argumentos...);
}

const sqlite3_io_methods kMetodos{
    .iVersion = 2,  // Without memory mapping, which would pass pages by without a check.
    .xClose = cerrar,
    .xRead = leer,
    .xWrite = escribir,
    .xTruncate = tras_lo_pendiente<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
    .xSync = tras_lo_pendiente<&sqlite3_io_methods::xSync, int>,
    .xFileSize = tras_lo_pendiente<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
    .xLock = delegar<&sqlite3_io_methods::xLock, int>,
    .xUnlock = delegar<&sqlite3_io_methods::xUnlock, int>,
    .xCheckReservedLock = delegar<&sqlite3_io_methods::xCheckReservedLock, int*>,
    .xFileControl = delegar<&sqlite3_io_methods::xFileControl, int, void*>,
    .xSectorSize =
        [](sqlite3_file* archivo) {
          sqlite3_file* real = de(archivo).real();
          return real->pMethods->xSectorSize(real);
        },
    .xDeviceCharacteristics =
        [](sqlite3_file* archivo) {
          sqlite3_file* real = de(archivo).real();
          return real->pMethods->xDeviceCharacteristics(real);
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

int abrir(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* archivo, int opciones,
          int* abiertas) {
  const Tipo tipo = (opciones & SQLITE_OPEN_MAIN_DB) != 0 ? Tipo::kBase
                    : (opciones & SQLITE_OPEN_WAL) != 0   ? Tipo::kLog
                                                          : Tipo::kOtro;
  auto* abierto = new (archivo) Abierto{.base = {}, .tipo = tipo};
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

sqlite3_vfs hacer_vfs() {
  sqlite3_vfs vfs = *por_defecto();
  vfs.szOsFile = static_cast<int>(kLugarDelReal) + por_defecto()->szOsFile;
  vfs.zName = kNombre;
  vfs.pNext = nullptr;
  vfs.xOpen = abrir;
  pasar_archivos_al_de_defecto(vfs);
  pasar_el_resto_al_de_defecto(vfs);
  return vfs;
}

}  // namespace

const char* vfs_con_sumas() {
  static sqlite3_vfs vfs = hacer_vfs();
  [[maybe_unused]] static const int registrado = sqlite3_vfs_register(&vfs, 0);
  return kNombre;
}

}  // namespace zun::gestor
