#include "plataforma/gestor/sumas.h"

// The same source makes the extension that the sqlite3 shell loads, which reaches SQLite through
// the table of routines that the shell hands it.
#ifdef ZUN_EXTENSION_DE_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <tuple>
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

std::uint64_t leer64(const unsigned char* bytes) {
  return std::uint64_t{leer32(bytes)} << 32 | leer32(bytes + 4);
}

void poner64(unsigned char* bytes, std::uint64_t valor) {
  poner32(bytes, static_cast<std::uint32_t>(valor >> 32));
  poner32(bytes + 4, static_cast<std::uint32_t>(valor));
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
template <bool kVolteadas>
SumaDelLog sumar_palabras(SumaDelLog suma, Bytes bytes) {
  const auto palabra = [&](std::size_t i) {
    std::uint32_t valor = 0;
    std::memcpy(&valor, &bytes[i], sizeof valor);
    if constexpr (kVolteadas) valor = __builtin_bswap32(valor);
    return valor;
  };
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    suma.s0 += palabra(i) + suma.s1;
    suma.s1 += palabra(i + 4) + suma.s0;
  }
  return suma;
}

/// Each frame of the log is summed as it is written and again as its sync walks it: the words are
/// read in the machine's own order, and turned only where the log's differs.
SumaDelLog sumar_al_log(SumaDelLog suma, Bytes bytes, bool alto_primero) {
  const bool como_la_maquina = alto_primero == (std::endian::native == std::endian::big);
  return como_la_maquina ? sumar_palabras<false>(suma, bytes) : sumar_palabras<true>(suma, bytes);
}

/// What a log's header says, as far as a frame's checksum needs it.
struct Log {
  bool alto_primero = true;
  std::int64_t pagina = 0;
  std::uint64_t sal = 0;
  SumaDelLog suma;  ///< Where the first frame's checksum goes on from.

  std::int64_t marco() const { return kCabeceraDelMarco + pagina; }
};

std::uint64_t sal_en(const unsigned char* bytes) { return leer64(bytes); }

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
  sqlite3_filename nombre;  ///< As SQLite gave it, which keeps it while the file is open.
  /// For a log, its file of marks, open to read and write while the log is, if it was there when
  /// the log was opened; -1 if not. Only what is on disk is read from it.
  int marcas;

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

void anotar_confirmacion(Abierto& abierto, std::uint64_t sal, std::int64_t inicio,
                         std::int64_t pagina);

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
  if (const int codigo =
          escribir_real(abierto, marco.data(), static_cast<std::int64_t>(marco.size()), inicio)) {
    return codigo;
  }
  if (leer32(&marco[4]) != 0) anotar_confirmacion(abierto, sal, inicio, cuantos);
  return SQLITE_OK;
}

// What was synced. After each sync of the log, a small file beside the database, `-marca`, says
// how far the log had been synced: its salt, and the number and checksum of its last commit along
// SQLite's chain at the sync. Only what was synced is promised, so at the recovery of the log a
// frame that fails at or before the mark is damage, and one past it is the torn end of the log. The
// file is never synced by itself: a mark that is lost, torn, of another salt or behind only makes
// the recovery say less. A mark must never stand over a frame that may be written again without a
// sync first: the first frame of a transaction, written over what lies past the end of the log,
// lowers it, and a log that starts over clears it, in both cases onto the disk before the write.
// The first frame also tells, in the same file, which process writes the transaction from there:
// another's sync marks none of its frames. A lock on the file keeps each mark's walk, sync and
// write whole against those changes.

/// A frame number, from 1, and 0 for the log's header.
using Marco = std::int64_t;

std::int64_t lugar_del_marco(const Log& log, Marco marco) {
  return kCabeceraDelLog + (marco - 1) * log.marco();
}

/// How far a log of pages of `pagina` bytes had been synced: through frame `marco`, whose checksum
/// is `suma`; 0 with the header's checksum for none of it.
struct Marca {
  std::uint64_t sal = 0;
  std::int64_t pagina = 0;
  Marco marco = 0;
  SumaDelLog suma;
  bool operator==(const Marca&) const = default;
};

/// The transaction that a process writes into a log, or last wrote there, from frame `marco` on;
/// and the frame of its commit, once it is written, or 0.
struct EnCurso {
  std::uint64_t sal = 0;
  Marco marco = 0;
  std::uint32_t proceso = 0;
  Marco confirmado = 0;
};

std::uint32_t este_proceso() { return static_cast<std::uint32_t>(getpid()); }

/// The file holds the mark, then what is being written: each a magic number, its fields and an
/// XXH3 sum of those.
///   mark: "ZUNM", the salt, the page size, the frame, its checksum;
///   what is being written: "ZUNE", the salt, the frame, the process, the commit's frame.
constexpr std::uint32_t kMagiaDeLaMarca = 0x5A554E4D;
constexpr std::uint32_t kMagiaDeLoEnCurso = 0x5A554E45;
constexpr std::size_t kLargoDeLaMarca = 36;
constexpr std::size_t kLargoDeLoEnCurso = 32;

/// One of the file's records, `largo` bytes at `lugar`: its last 8 are the sum of the rest.
template <std::size_t largo>
class Registro {
 public:
  explicit Registro(std::uint32_t magia) { poner32(bytes_.data(), magia); }

  unsigned char* datos() { return bytes_.data() + 4; }
  const unsigned char* datos() const { return bytes_.data() + 4; }

  bool leer(int archivo, off_t lugar) {
    const std::uint32_t magia = leer32(bytes_.data());
    return pread(archivo, bytes_.data(), largo, lugar) == static_cast<ssize_t>(largo) &&
           leer32(bytes_.data()) == magia && guardada() == suma();
  }
  bool escribir(int archivo, off_t lugar) {
    poner64(&bytes_[largo - 8], suma());
    return pwrite(archivo, bytes_.data(), largo, lugar) == static_cast<ssize_t>(largo);
  }

 private:
  std::uint64_t suma() const { return XXH3_64bits(bytes_.data(), largo - 8); }
  std::uint64_t guardada() const { return leer64(&bytes_[largo - 8]); }

  std::array<unsigned char, largo> bytes_{};
};

/// The file of marks of a log, open and locked while this lives: shared to read a mark, alone to
/// write one. It is made on first use beside the database, as SQLite makes the log: with the
/// database's owner and access.
class Marcas {
 public:
  enum class Uso { kLeer, kEscribir };

  /// The one that the log holds open, or else one opened for this use alone.
  Marcas(const Abierto& log, Uso uso) : archivo_(log.marcas), propio_(log.marcas < 0) {
    if (propio_) archivo_ = abrir(log.nombre, uso);
    while (archivo_ >= 0 && flock(archivo_, uso == Uso::kLeer ? LOCK_SH : LOCK_EX) != 0) {
      if (errno != EINTR) cerrar();
    }
  }
  ~Marcas() { cerrar(); }

  /// Opens the file of marks of the log `log` to read and write, for as long as the log is open, if
  /// it is there. -1 if not.
  static int abrir_para_el_log(sqlite3_filename log) {
    const char* base = sqlite3_filename_database(log);
    if (base == nullptr || *base == '\0') return -1;
    return open((std::string(base) + "-marca").c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  }
  Marcas(const Marcas&) = delete;
  Marcas& operator=(const Marcas&) = delete;

  /// Whether it is open, and locked.
  explicit operator bool() const { return archivo_ >= 0; }

  std::optional<Marca> leer() const {
    Registro<kLargoDeLaMarca> registro(kMagiaDeLaMarca);
    if (!registro.leer(archivo_, 0)) return std::nullopt;
    const unsigned char* datos = registro.datos();
    return Marca{.sal = sal_en(&datos[0]),
                 .pagina = leer32(&datos[8]),
                 .marco = leer32(&datos[12]),
                 .suma = suma_en(&datos[16])};
  }

  bool escribir(const Marca& marca) const {
    Registro<kLargoDeLaMarca> registro(kMagiaDeLaMarca);
    unsigned char* datos = registro.datos();
    poner64(&datos[0], marca.sal);
    poner32(&datos[8], static_cast<std::uint32_t>(marca.pagina));
    poner32(&datos[12], static_cast<std::uint32_t>(marca.marco));
    poner32(&datos[16], marca.suma.s0);
    poner32(&datos[20], marca.suma.s1);
    return registro.escribir(archivo_, 0);
  }

  std::optional<EnCurso> en_curso() const {
    Registro<kLargoDeLoEnCurso> registro(kMagiaDeLoEnCurso);
    if (!registro.leer(archivo_, kLargoDeLaMarca)) return std::nullopt;
    const unsigned char* datos = registro.datos();
    return EnCurso{.sal = sal_en(&datos[0]),
                   .marco = leer32(&datos[8]),
                   .proceso = leer32(&datos[12]),
                   .confirmado = leer32(&datos[16])};
  }

  /// Needs no sync: it speaks to the processes that are running, which a power cut ends.
  bool escribir(const EnCurso& en_curso) const {
    Registro<kLargoDeLoEnCurso> registro(kMagiaDeLoEnCurso);
    unsigned char* datos = registro.datos();
    poner64(&datos[0], en_curso.sal);
    poner32(&datos[8], static_cast<std::uint32_t>(en_curso.marco));
    poner32(&datos[12], en_curso.proceso);
    poner32(&datos[16], static_cast<std::uint32_t>(en_curso.confirmado));
    return registro.escribir(archivo_, kLargoDeLaMarca);
  }

  /// A mark that the disk must have before the write that it guards. A sync that fails fails that
  /// write as a sync.
  int escribir_sincronizada(const Marca& marca) const {
    if (!escribir(marca)) return SQLITE_IOERR_WRITE;
    return fdatasync(archivo_) == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
  }

 private:
  /// Opens the file of marks of the log `log`, making it first for `kEscribir`. -1 if it cannot.
  static int abrir(sqlite3_filename log, Uso uso) {
    const char* base = sqlite3_filename_database(log);
    if (base == nullptr || *base == '\0') return -1;
    const std::string ruta = std::string(base) + "-marca";
    const int modo = (uso == Uso::kLeer ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW;
    const int archivo = open(ruta.c_str(), modo);
    if (archivo >= 0 || errno != ENOENT || uso != Uso::kEscribir || !crear(base, ruta)) {
      return archivo;
    }
    return open(ruta.c_str(), modo);
  }

  /// Makes the file whole under another name first, so that a creator that dies leaves none that
  /// others may not open. False if it cannot be made.
  static bool crear(const char* base, const std::string& ruta) {
    struct stat de_la_base {};
    if (stat(base, &de_la_base) != 0) return false;
    const std::string nueva = ruta + "." + std::to_string(getpid());
    const int archivo = open(nueva.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                             de_la_base.st_mode & 0777);
    if (archivo < 0) return false;
    if (geteuid() == 0) std::ignore = fchown(archivo, de_la_base.st_uid, de_la_base.st_gid);
    const bool hecha = fchmod(archivo, de_la_base.st_mode & 0777) == 0;
    close(archivo);
    // Another may have made it meanwhile: that one stands.
    const bool puesta = hecha && (link(nueva.c_str(), ruta.c_str()) == 0 || errno == EEXIST);
    unlink(nueva.c_str());
    return puesta;
  }

  void cerrar() {
    if (archivo_ >= 0) {
      if (propio_) {
        close(archivo_);  // Which lets the lock go.
      } else {
        flock(archivo_, LOCK_UN);
      }
    }
    archivo_ = -1;
  }

  int archivo_;
  bool propio_;
};

/// The header of the log as it stands on disk, or nothing where SQLite would take the log for
/// empty.
std::optional<Log> log_en_disco(Abierto& abierto) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  if (leer_real(abierto, cabecera.data(), kCabeceraDelLog, 0) != SQLITE_OK) return std::nullopt;
  return log_de(cabecera);
}

/// The frames of a log along SQLite's chain, from the one after `desde`: each carries the log's
/// salt and a checksum that goes on from that of the frame before. They are read a batch at a time.
class Cadena {
 public:
  Cadena(Abierto& abierto, const Log& log, Marco desde, SumaDelLog suma)
      : abierto_(abierto), log_(log), numero_(desde), suma_(suma) {
    if (tamano_real(abierto_, tamano_) != SQLITE_OK) tamano_ = 0;
  }

  /// Moves on to the next frame; false where the chain ends, at the end of the file or at a frame
  /// that breaks it.
  bool avanzar() {
    const std::int64_t lugar = lugar_del_marco(log_, numero_ + 1);
    if (lugar + log_.marco() > tamano_) return false;
    if (lugar < leidos_desde_ || lugar + log_.marco() > leidos_desde_ + largo_leido()) {
      // A walk often ends within a frame or two: the batch grows as it goes on.
      por_lectura_ = std::clamp<std::int64_t>(por_lectura_ * 2, 1, kPorLectura);
      const std::int64_t cuantos =
          std::min<std::int64_t>(por_lectura_, (tamano_ - lugar) / log_.marco());
      marco_ = {};
      leidos_.resize(static_cast<std::size_t>(cuantos * log_.marco()));
      if (leer_real(abierto_, leidos_.data(), largo_leido(), lugar) != SQLITE_OK) {
        leidos_.clear();
        return false;
      }
      leidos_desde_ = lugar;
    }
    const Bytes marco = Bytes{leidos_}.subspan(static_cast<std::size_t>(lugar - leidos_desde_),
                                               static_cast<std::size_t>(log_.marco()));
    marco_ = marco;
    const SumaDelLog debida = suma_del_marco(suma_, marco, log_.alto_primero);
    if (sal_en(&marco[8]) != log_.sal || suma_en(&marco[16]) != debida) {
      rota_ = true;
      return false;
    }
    suma_ = debida;
    ++numero_;
    return true;
  }

  /// The number of the last frame moved to, and its checksum.
  Marco numero() const { return numero_; }
  SumaDelLog suma() const { return suma_; }
  /// The last frame moved to, its header and page; or, once the chain ends at a frame that breaks
  /// it, that frame, the one after `numero()`.
  Bytes marco() const { return marco_; }
  bool rota() const { return rota_; }
  bool confirma() const { return leer32(&marco_[4]) != 0; }

 private:
  static constexpr std::int64_t kPorLectura = 16;

  std::int64_t largo_leido() const { return static_cast<std::int64_t>(leidos_.size()); }

  Abierto& abierto_;
  const Log log_;
  std::int64_t tamano_ = 0;
  Marco numero_;
  SumaDelLog suma_;
  std::vector<unsigned char> leidos_;
  std::int64_t leidos_desde_ = 0;
  std::int64_t por_lectura_ = 0;
  Bytes marco_;
  bool rota_ = false;
};

/// Whether the frame that a mark names still carries its salt and checksum.
bool sigue_en_su_lugar(Abierto& abierto, const Marca& marca) {
  if (!es_tamano_de_pagina(marca.pagina) || marca.marco == 0) return false;
  const Log log{.pagina = marca.pagina};
  std::array<unsigned char, 16> cola{};
  return leer_real(abierto, cola.data(), 16, lugar_del_marco(log, marca.marco) + 8) == SQLITE_OK &&
         sal_en(&cola[0]) == marca.sal && suma_en(&cola[8]) == marca.suma;
}

/// The commit of this process's last transaction, once it is written: the frames before that
/// transaction are commits that the others know of, and its own are written whole, so a sync that
/// it makes after it needs no walk.
std::optional<Marca> confirmacion_propia(Abierto& abierto, const Log& log,
                                         const std::optional<EnCurso>& en_curso) {
  if (!en_curso || en_curso->sal != log.sal || en_curso->proceso != este_proceso() ||
      en_curso->confirmado < en_curso->marco || en_curso->marco == 0) {
    return std::nullopt;
  }
  std::array<unsigned char, kCabeceraDelMarco> cabecera{};
  if (leer_real(abierto, cabecera.data(), kCabeceraDelMarco,
                lugar_del_marco(log, en_curso->confirmado)) != SQLITE_OK ||
      leer32(&cabecera[4]) == 0 || sal_en(&cabecera[8]) != log.sal) {
    return std::nullopt;
  }
  return Marca{.sal = log.sal,
               .pagina = log.pagina,
               .marco = en_curso->confirmado,
               .suma = suma_en(&cabecera[16])};
}

/// How far a sync made now syncs the log: to its last commit along the chain, walked on from the
/// mark where that still stands, and short of the transaction that another process is writing.
/// That one's frames lie past the commits that the others know of: the transaction may yet fail
/// and be written again, and it may have begun over frames that it writes again as they were, with
/// a commit that a station left as it died after them. Only the process that writes it marks its
/// frames, at the sync of its commit.
std::optional<Marca> marca_tras_sincronizar(Abierto& abierto, const std::optional<Marca>& vieja,
                                            const std::optional<EnCurso>& en_curso) {
  const std::optional<Log> log = log_en_disco(abierto);
  if (!log) return std::nullopt;
  if (const std::optional<Marca> propia = confirmacion_propia(abierto, *log, en_curso)) {
    return vieja && vieja->sal == propia->sal && vieja->marco > propia->marco ? vieja : propia;
  }
  const Marco ultimo = en_curso && en_curso->sal == log->sal && en_curso->proceso != este_proceso()
                           ? en_curso->marco - 1
                           : std::numeric_limits<Marco>::max();
  Marca desde{.sal = log->sal, .pagina = log->pagina, .marco = 0, .suma = log->suma};
  if (vieja && vieja->sal == log->sal && vieja->pagina == log->pagina &&
      sigue_en_su_lugar(abierto, *vieja)) {
    desde = *vieja;
  }
  Marca hasta = desde;
  for (Cadena cadena(abierto, *log, desde.marco, desde.suma);
       cadena.numero() < ultimo && cadena.avanzar();) {
    if (cadena.confirma()) {
      hasta = {
          .sal = log->sal, .pagina = log->pagina, .marco = cadena.numero(), .suma = cadena.suma()};
    }
  }
  return hasta;
}

/// The sync of the log, which then marks how far it went. A walk made before the sync finds only
/// what the sync then keeps.
int sincronizar_log(Abierto& abierto, int opciones) {
  sqlite3_file* real = abierto.real();
  const Marcas marcas(abierto, Marcas::Uso::kEscribir);
  if (!marcas) return real->pMethods->xSync(real, opciones);
  const std::optional<Marca> vieja = marcas.leer();
  const std::optional<Marca> nueva = marca_tras_sincronizar(abierto, vieja, marcas.en_curso());
  if (const int codigo = real->pMethods->xSync(real, opciones)) return codigo;
  // A mark that cannot be written only makes the next recovery say less.
  if (nueva && nueva != vieja) marcas.escribir(*nueva);
  return SQLITE_OK;
}

/// The page size of a log whose frame's header lies at `lugar`, where only one puts one there.
std::optional<std::int64_t> pagina_que_pone_un_marco_en(std::int64_t lugar) {
  std::optional<std::int64_t> hallada;
  for (std::int64_t pagina = 512; pagina <= 65536; pagina *= 2) {
    if ((lugar - kCabeceraDelLog) % (kCabeceraDelMarco + pagina) != 0) continue;
    if (hallada) return std::nullopt;
    hallada = pagina;
  }
  return hallada;
}

/// Writes the header of frame `lugar`. The first frame of a transaction is written after the last
/// commit, over what a station may have left there: a commit struck out, or one whose station died
/// at its sync, which a mark may stand over. The mark is lowered to before it first, and the file
/// says which process writes from there on, so that no other's sync marks those frames.
int escribir_cabecera_de_marco(Abierto& abierto, const unsigned char* cabecera,
                               std::int64_t lugar) {
  const auto escribir = [&] { return escribir_real(abierto, cabecera, kCabeceraDelMarco, lugar); };
  // Most often one page size alone puts a frame's header here, which spares reading the log's.
  std::optional<Log> log;
  std::optional<std::int64_t> pagina = pagina_que_pone_un_marco_en(lugar);
  if (!pagina) {
    log = log_en_disco(abierto);
    if (!log || (lugar - kCabeceraDelLog) % log->marco() != 0) return escribir();
    pagina = log->pagina;
  }
  const std::int64_t largo = kCabeceraDelMarco + *pagina;
  const Marco marco = (lugar - kCabeceraDelLog) / largo + 1;
  std::array<unsigned char, kCabeceraDelMarco> previa{};
  if (marco > 1) {
    if (const int codigo = leer_real(abierto, previa.data(), kCabeceraDelMarco, lugar - largo)) {
      return como_escritura(codigo);
    }
    if (leer32(&previa[4]) == 0) return escribir();
  }
  if (!log) log = log_en_disco(abierto);
  if (!log || log->pagina != *pagina) return escribir();
  const Marcas marcas(abierto, Marcas::Uso::kEscribir);
  if (!marcas) return SQLITE_IOERR_WRITE;
  if (const std::optional<Marca> marca = marcas.leer();
      marca && marca->sal == log->sal && marca->marco >= marco) {
    const Marca rebajada{.sal = log->sal,
                         .pagina = log->pagina,
                         .marco = marco - 1,
                         .suma = marco > 1 ? suma_en(&previa[16]) : log->suma};
    if (const int codigo = marcas.escribir_sincronizada(rebajada)) return codigo;
  }
  const EnCurso en_curso{.sal = log->sal, .marco = marco, .proceso = este_proceso()};
  if (!marcas.escribir(en_curso)) return SQLITE_IOERR_WRITE;
  return escribir();
}

/// Notes, once a commit's frame is written, where the transaction that this process writes ends.
/// Without the file of marks held open, the sync walks instead.
void anotar_confirmacion(Abierto& abierto, std::uint64_t sal, std::int64_t inicio,
                         std::int64_t pagina) {
  if (abierto.marcas < 0) return;
  const Marcas marcas(abierto, Marcas::Uso::kEscribir);
  std::optional<EnCurso> en_curso = marcas ? marcas.en_curso() : std::nullopt;
  const Marco marco = (inicio - kCabeceraDelLog) / (kCabeceraDelMarco + pagina) + 1;
  if (!en_curso || en_curso->sal != sal || en_curso->proceso != este_proceso() ||
      en_curso->marco > marco) {
    return;
  }
  en_curso->confirmado = marco;
  marcas.escribir(*en_curso);  // Else the sync walks.
}

/// Writes the header of a log that starts over, which holds no commit then: a mark of frames
/// before it is cleared first. A log that starts over with the salt that it had (a station that
/// died after its sync, before the others learnt of its commit, left its frames and their mark)
/// writes them again; one with a new salt may lose its header, which the disk does not have yet,
/// and keep frames written after it.
int escribir_cabecera_del_log(Abierto& abierto, const unsigned char* cabecera) {
  const Marcas marcas(abierto, Marcas::Uso::kEscribir);
  if (!marcas) return SQLITE_IOERR_WRITE;
  const std::uint64_t sal = sal_en(&cabecera[16]);
  if (const std::optional<Marca> marca = marcas.leer(); marca && marca->marco > 0) {
    if (const int codigo =
            marcas.escribir_sincronizada(Marca{.sal = sal, .pagina = leer32(&cabecera[8])})) {
      return codigo;
    }
  }
  return escribir_real(abierto, cabecera, kCabeceraDelLog, 0);
}

// The recovery of a log.

/// The frame of the log that its recovery finds damaged, or 0 for its header: one that fails at or
/// before the mark of the log's salt.
std::optional<Marco> marco_danado(Abierto& abierto, Bytes cabecera) {
  const std::optional<Marca> marca = [&] {
    const Marcas marcas(abierto, Marcas::Uso::kLeer);
    return marcas ? marcas.leer() : std::nullopt;
  }();
  if (!marca || marca->marco == 0) return std::nullopt;
  const std::optional<Log> log = log_de(cabecera);
  if (!log) {
    // A header of no use, of a log whose frames were synced after it.
    return sal_en(&cabecera[16]) == marca->sal || sigue_en_su_lugar(abierto, *marca)
               ? std::optional<Marco>{0}
               : std::nullopt;
  }
  if (log->sal != marca->sal) return std::nullopt;
  Cadena cadena(abierto, *log, 0, log->suma);
  while (cadena.numero() < marca->marco) {
    if (!cadena.avanzar()) return cadena.numero() + 1;
  }
  if (cadena.suma() != marca->suma) return marca->marco;
  return std::nullopt;
}

// The methods of an open file.

int cerrar(sqlite3_file* archivo) {
  Abierto& abierto = de(archivo);
  sqlite3_file* real = abierto.real();
  const int codigo = real->pMethods->xClose(real);
  if (abierto.marcas >= 0) close(abierto.marcas);
  abierto.~Abierto();
  return codigo;
}

/// The answer to the read of a page that is checked. A page read short was cut inside: SQLite
/// would take the zeros that fill it for data.
int comprobada(int codigo, Bytes pagina, std::uint32_t numero, Lectura lectura) {
  if (codigo != SQLITE_OK && codigo != SQLITE_IOERR_SHORT_READ) return codigo;
  return es_integra(pagina, numero, lectura) ? codigo : SQLITE_IOERR_DATA;
}

/// A page of the log is read with its frame's header, which gives its number.
int leer_pagina_del_log(Abierto& abierto, void* destino, std::int64_t cuantos, std::int64_t lugar) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(kCabeceraDelMarco + cuantos));
  const int codigo = leer_real(abierto, marco.data(), static_cast<std::int64_t>(marco.size()),
                               lugar - kCabeceraDelMarco);
  std::copy(marco.begin() + kCabeceraDelMarco, marco.end(), static_cast<unsigned char*>(destino));
  return comprobada(codigo, std::span(marco).subspan(kCabeceraDelMarco), leer32(marco.data()),
                    abierto.lectura);
}

/// A page of the database. One wholly past the end of the file is not there to be checked.
int leer_pagina_de_la_base(Abierto& abierto, void* destino, std::int64_t cuantos,
                           std::int64_t lugar) {
  const int codigo = leer_real(abierto, destino, cuantos, lugar);
  std::int64_t tamano = 0;
  if (codigo == SQLITE_IOERR_SHORT_READ &&
      (tamano_real(abierto, tamano) != SQLITE_OK || tamano <= lugar)) {
    return codigo;
  }
  const Bytes pagina{static_cast<const unsigned char*>(destino), static_cast<std::size_t>(cuantos)};
  return comprobada(codigo, pagina, static_cast<std::uint32_t>(lugar / cuantos + 1),
                    abierto.lectura);
}

int leer(sqlite3_file* archivo, void* destino, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  const bool comprobando = abierto.lectura != Lectura::kSinComprobar;
  if (abierto.tipo == Tipo::kLog && comprobando && es_pagina_de_marco(cuantos, lugar)) {
    return leer_pagina_del_log(abierto, destino, cuantos, lugar);
  }
  if (abierto.tipo == Tipo::kBase && comprobando && es_tamano_de_pagina(cuantos) &&
      lugar % cuantos == 0) {
    return leer_pagina_de_la_base(abierto, destino, cuantos, lugar);
  }
  const int codigo = leer_real(abierto, destino, cuantos, lugar);
  if (codigo != SQLITE_OK) return codigo;
  // Only the recovery of a log reads its header, and before any frame: it is judged whole here,
  // whatever the connection does with its pages.
  if (abierto.tipo == Tipo::kLog && lugar == 0 && cuantos == kCabeceraDelLog) {
    const Bytes cabecera{static_cast<const unsigned char*>(destino),
                         static_cast<std::size_t>(cuantos)};
    return marco_danado(abierto, cabecera) ? SQLITE_IOERR_DATA : SQLITE_OK;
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
    if (lugar == 0 && cuantos == kCabeceraDelLog) return escribir_cabecera_del_log(abierto, bytes);
    if (lugar >= kCabeceraDelLog && cuantos == kCabeceraDelMarco) {
      return escribir_cabecera_de_marco(abierto, bytes, lugar);
    }
    if (lugar > kCabeceraDelLog) return escribir_parte_del_log(abierto, bytes, cuantos, lugar);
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
    .xSync =
        [](sqlite3_file* archivo, int opciones) {
          Abierto& abierto = de(archivo);
          if (abierto.tipo == Tipo::kLog) return sincronizar_log(abierto, opciones);
          return delegar<&sqlite3_io_methods::xSync>(archivo, opciones);
        },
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
  auto* abierto = new (archivo)
      Abierto{.base = {}, .tipo = tipo, .lectura = lectura, .nombre = nombre, .marcas = -1};
  sqlite3_file* real = abierto->real();
  real->pMethods = nullptr;
  const int codigo = por_defecto()->xOpen(por_defecto(), nombre, real, opciones, abiertas);
  if (real->pMethods == nullptr) {
    abierto->~Abierto();
    archivo->pMethods = nullptr;
    return codigo;
  }
  if (tipo == Tipo::kLog) abierto->marcas = Marcas::abrir_para_el_log(nombre);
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

/// What the recovery of the log would find damaged: a page of the frames that it takes, or one
/// that ends them which had been synced, whose page may be what is damaged in it; or the header.
std::optional<std::string> dano_en_el_log(Abierto& log, const std::string& nombre) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  if (leer_real(log, cabecera.data(), kCabeceraDelLog, 0) != SQLITE_OK) return std::nullopt;
  const std::optional<Marco> danado = marco_danado(log, cabecera);
  if (danado == 0) return "the header of " + nombre;
  const std::optional<Log> datos = log_de(cabecera);
  if (!datos) return std::nullopt;
  Cadena cadena(log, *datos, 0, datos->suma);
  for (bool sigue = true; sigue;) {
    sigue = cadena.avanzar();
    const Marco marco = cadena.numero() + (sigue ? 0 : 1);
    if (!sigue && (!cadena.rota() || marco != danado)) break;
    const std::uint32_t pagina = leer32(cadena.marco().data());
    if (!es_integra(cadena.marco().subspan(kCabeceraDelMarco), pagina, log.lectura)) {
      return "page " + std::to_string(pagina) + " in frame " + std::to_string(marco) + " of " +
             nombre;
    }
  }
  if (!danado) return std::nullopt;
  return "frame " + std::to_string(*danado) + " of " + nombre;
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
  // The last page may be cut short, and is read with zeros after its end.
  for (std::int64_t lugar = 0; lugar < tamano; lugar += tamano_de_pagina) {
    const int codigo = leer_real(base, pagina.data(), tamano_de_pagina, lugar);
    if (codigo != SQLITE_OK && codigo != SQLITE_IOERR_SHORT_READ) break;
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
  if (log != nullptr) danado = dano_en_el_log(*log, nombre + "-wal");
  if (!danado && archivo != nullptr) danado = dano_en_la_base(*archivo, nombre);
  return danado.value_or("a stored page") + " is damaged: its checksum does not match";
}

}  // namespace zun::gestor

#ifdef ZUN_EXTENSION_DE_SQLITE
/// Loaded into the sqlite3 shell, makes the VFS that checks every page its default one, so that
/// the databases it opens next, and the copies it makes, are read and written through it. It
/// refuses a connection that already has a database file open, as its main one or attached: that
/// one goes on without checksums, and what it wrote would read as damage. Temporary and in-memory
/// databases have no file.
extern "C" __attribute__((visibility("default"))) int sqlite3_zundaliverassumas_init(
    sqlite3* base, char** mensaje, const sqlite3_api_routines* rutinas) {
  SQLITE_EXTENSION_INIT2(rutinas);
  for (int i = 0; const char* nombre = sqlite3_db_name(base, i); ++i) {
    if (const char* abierta = sqlite3_db_filename(base, nombre); abierta != nullptr && *abierta) {
      *mensaje = sqlite3_mprintf(
          "the checksums must be loaded before the database is opened (.load, then .open): "
          "%s is open without them",
          abierta);
      return SQLITE_ERROR;
    }
  }
  const int codigo =
      sqlite3_vfs_register(sqlite3_vfs_find(zun::gestor::vfs_con_sumas()), /*makeDflt=*/1);
  return codigo == SQLITE_OK ? SQLITE_OK_LOAD_PERMANENTLY : codigo;
}
#endif
