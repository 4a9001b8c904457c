#include "plataforma/gestor/marcas.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>
#include <tuple>
#include <utility>

#include "plataforma/gestor/abierto.h"

namespace zun::gestor {
namespace {

/// The file holds two records, each a magic number, its fields and an XXH3 sum of those: the mark,
/// at its start (the salt, the page size, the frame, its checksum), whose magic number says whether
/// it is known to be on disk; then the transaction begun last (the salt, its first frame, its
/// testigo).
constexpr std::uint32_t kMagiaDeLaMarca = 0x5A554E4D;       // "ZUNM"
constexpr std::uint32_t kMagiaSinSincronizar = 0x5A554E42;  // "ZUNB"
constexpr std::uint32_t kMagiaDeLaEmpezada = 0x5A554E54;    // "ZUNT"
constexpr std::size_t kLargoDeLaMarca = 36;
constexpr std::size_t kLargoDeLaEmpezada = 32;
constexpr std::size_t kLugarDeLaEmpezada = kLargoDeLaMarca;
using Registros = std::array<unsigned char, kLargoDeLaMarca + kLargoDeLaEmpezada>;

/// The sum of the `largo` bytes at `bytes`, whose last 8 hold it.
std::uint64_t suma_del_registro(const unsigned char* bytes, std::size_t largo) {
  return XXH3_64bits(bytes, largo - 8);
}

bool es_integro(const unsigned char* bytes, std::size_t largo) {
  return leer64(bytes + largo - 8) == suma_del_registro(bytes, largo);
}

}  // namespace

std::string ruta_de_marcas(const std::string& base) { return base + "-marca"; }

void PorMarcar::anotar(const Marca& marca, const std::optional<Empezada>& empezada) {
  confirmada_.reset();
  if (empezada && empezada->sal == marca.sal) {
    confirmada_ = Confirmada{.marca = marca, .empezada = *empezada};
  }
}

void PorMarcar::olvidar_si_queda_debajo(std::uint64_t sal, Marco marco) {
  if (confirmada_ && (confirmada_->marca.sal != sal || confirmada_->marca.marco >= marco)) {
    confirmada_.reset();
  }
}

ArchivoDeMarcas::ArchivoDeMarcas(const std::string& base)
    : base_(base), ruta_(ruta_de_marcas(base)), nombre_(ruta_.substr(ruta_.rfind('/') + 1)) {}

ArchivoDeMarcas::~ArchivoDeMarcas() { cerrar(); }

void ArchivoDeMarcas::cerrar() {
  if (archivo_ >= 0) close(archivo_);
  archivo_ = -1;
}

bool ArchivoDeMarcas::es_el_de_la_ruta() const {
  struct stat en_la_ruta {};
  return lstat(ruta_.c_str(), &en_la_ruta) == 0 && S_ISREG(en_la_ruta.st_mode) &&
         en_la_ruta.st_nlink == 1 && en_la_ruta.st_dev == dispositivo_ &&
         en_la_ruta.st_ino == nodo_;
}

int ArchivoDeMarcas::abrir_para_leer(Abierto& log) {
  if (archivo_ >= 0 && !es_el_de_la_ruta()) cerrar();
  return abrir(log, false);
}

int ArchivoDeMarcas::abrir_el_que_hay(Abierto& log, bool para_escribir, bool& plantado) {
  plantado = false;
  // One that is only read is opened to be read: a user who may only read still learns from it what
  // was synced.
  constexpr int kSinSeguir = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  const int archivo = open(ruta_.c_str(), (para_escribir ? O_RDWR : O_RDONLY) | kSinSeguir);
  if (archivo < 0) {
    plantado = errno == ELOOP || errno == EISDIR;
    if (plantado || errno == ENOENT || (!para_escribir && errno == EACCES)) return SQLITE_OK;
    return log.fallar(SQLITE_CANTOPEN, Accion::kAbrir, nombre_);
  }
  struct stat abierto {};
  if (fstat(archivo, &abierto) != 0 || !S_ISREG(abierto.st_mode) || abierto.st_nlink != 1) {
    close(archivo);
    plantado = true;
    return SQLITE_OK;
  }
  archivo_ = archivo;
  escribible_ = para_escribir;
  dispositivo_ = abierto.st_dev;
  nodo_ = abierto.st_ino;
  return SQLITE_OK;
}

namespace {

/// Gives a file that is made the database's owner, where root makes it, and its access.
bool dar_acceso(int archivo, const struct stat& de_la_base) {
  if (geteuid() == 0) std::ignore = fchown(archivo, de_la_base.st_uid, de_la_base.st_gid);
  return fchmod(archivo, de_la_base.st_mode & 0777) == 0;
}

/// Puts at `ruta` a file made with no name, whole, so that it has one link at every moment and a
/// creator that dies leaves nothing. False, with errno, where it is not put; ENOTSUP where the file
/// system makes no such file, or no /proc names it.
bool poner_sin_nombre(const std::string& carpeta, const std::string& ruta,
                      const struct stat& de_la_base) {
  const int nuevo =
      open(carpeta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, de_la_base.st_mode & 0777);
  if (nuevo < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) errno = ENOTSUP;
    return false;
  }
  const std::string propio = "/proc/self/fd/" + std::to_string(nuevo);
  const bool puesto = dar_acceso(nuevo, de_la_base) && linkat(AT_FDCWD, propio.c_str(), AT_FDCWD,
                                                              ruta.c_str(), AT_SYMLINK_FOLLOW) == 0;
  const int error = errno == ENOENT ? ENOTSUP : errno;
  close(nuevo);
  errno = error;
  return puesto;
}

/// Puts at `ruta` a file made under a name of this process's with O_EXCL, which then takes `ruta`
/// only if nothing is there. False, with errno, where it is not put.
bool poner_con_nombre(const std::string& ruta, const struct stat& de_la_base) {
  const std::string temporal = ruta + "." + std::to_string(getpid());
  if (unlink(temporal.c_str()) != 0 && errno != ENOENT) return false;
  const int nuevo = open(temporal.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                         de_la_base.st_mode & 0777);
  if (nuevo < 0) return false;
  const bool puesto =
      dar_acceso(nuevo, de_la_base) &&
      renameat2(AT_FDCWD, temporal.c_str(), AT_FDCWD, ruta.c_str(), RENAME_NOREPLACE) == 0;
  const int error = errno;
  if (!puesto) unlink(temporal.c_str());
  close(nuevo);
  errno = error;
  return puesto;
}

bool sincronizar_carpeta(const std::string& carpeta) {
  const int abierta = open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (abierta < 0) return false;
  const bool sincronizada = fsync(abierta) == 0;
  const int error = errno;
  close(abierta);
  errno = error;
  return sincronizada;
}

}  // namespace

int ArchivoDeMarcas::hacer(Abierto& log) {
  const auto fallar = [&] { return log.fallar(SQLITE_CANTOPEN, Accion::kAbrir, nombre_); };
  struct stat de_la_base {};
  if (stat(base_.c_str(), &de_la_base) != 0) return fallar();
  const std::size_t barra = ruta_.rfind('/');
  const std::string carpeta = barra == std::string::npos ? "." : ruta_.substr(0, barra + 1);
  bool puesto = poner_sin_nombre(carpeta, ruta_, de_la_base);
  if (!puesto && errno == ENOTSUP) puesto = poner_con_nombre(ruta_, de_la_base);
  // One that another station made meanwhile stands.
  if (!puesto) return errno == EEXIST ? SQLITE_OK : fallar();
  // The new name goes onto the disk, so that a power cut cannot bring back one that was removed,
  // with marks that the clearings since went past.
  if (sincronizar_carpeta(carpeta)) return SQLITE_OK;
  return log.fallar(SQLITE_IOERR_FSYNC, Accion::kSincronizar, carpeta);
}

int ArchivoDeMarcas::abrir(Abierto& log, bool para_escribir) {
  if (archivo_ >= 0 && (escribible_ || !para_escribir)) return SQLITE_OK;
  cerrar();
  // The file made is opened again by its name, as another station would open it.
  for (int vez = 0; vez < 4; ++vez) {
    bool plantado = false;
    if (const int codigo = abrir_el_que_hay(log, para_escribir, plantado)) return codigo;
    if (archivo_ >= 0 || !para_escribir) return SQLITE_OK;
    // It holds no data: what was planted in its place is only removed, never written through.
    if (plantado && unlink(ruta_.c_str()) != 0 && errno != ENOENT) {
      return log.fallar(SQLITE_CANTOPEN, Accion::kAbrir, nombre_);
    }
    if (const int codigo = hacer(log)) return codigo;
  }
  return SQLITE_BUSY;
}

int ArchivoDeMarcas::leer(Abierto& log, std::optional<Marca>& marca) const {
  std::optional<Empezada> empezada;
  return leer(log, marca, empezada);
}

int ArchivoDeMarcas::leer(Abierto& log, std::optional<Marca>& marca,
                          std::optional<Empezada>& empezada) const {
  marca.reset();
  empezada.reset();
  if (archivo_ < 0) return SQLITE_OK;
  Registros bytes{};
  const ssize_t leidos = pread(archivo_, bytes.data(), bytes.size(), 0);
  if (leidos < 0) return log.fallar(SQLITE_IOERR_READ, Accion::kLeer, nombre_);
  const auto hay = [&](std::size_t hasta) { return leidos >= static_cast<ssize_t>(hasta); };
  const std::uint32_t magia = leer32(&bytes[0]);
  if (hay(kLargoDeLaMarca) && (magia == kMagiaDeLaMarca || magia == kMagiaSinSincronizar) &&
      es_integro(&bytes[0], kLargoDeLaMarca)) {
    marca = Marca{.sal = sal_en(&bytes[4]),
                  .pagina = leer32(&bytes[12]),
                  .marco = leer32(&bytes[16]),
                  .suma = suma_en(&bytes[20]),
                  .sin_sincronizar = magia == kMagiaSinSincronizar};
  }
  const unsigned char* otra = &bytes[kLugarDeLaEmpezada];
  if (hay(kLugarDeLaEmpezada + kLargoDeLaEmpezada) && leer32(otra) == kMagiaDeLaEmpezada &&
      es_integro(otra, kLargoDeLaEmpezada)) {
    empezada =
        Empezada{.sal = sal_en(otra + 4), .marco = leer32(otra + 12), .testigo = leer64(otra + 16)};
  }
  return SQLITE_OK;
}

int ArchivoDeMarcas::escribir(Abierto& log, const Marca& marca) const {
  std::array<unsigned char, kLargoDeLaMarca> bytes{};
  poner32(&bytes[0], marca.sin_sincronizar ? kMagiaSinSincronizar : kMagiaDeLaMarca);
  poner64(&bytes[4], marca.sal);
  poner32(&bytes[12], static_cast<std::uint32_t>(marca.pagina));
  poner32(&bytes[16], static_cast<std::uint32_t>(marca.marco));
  poner_suma(&bytes[20], marca.suma);
  poner64(&bytes[28], suma_del_registro(bytes.data(), bytes.size()));
  if (pwrite(archivo_, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size())) {
    return SQLITE_OK;
  }
  return log.fallar(SQLITE_IOERR_WRITE, Accion::kEscribir, nombre_);
}

int ArchivoDeMarcas::escribir(Abierto& log, const Empezada& empezada) const {
  std::array<unsigned char, kLargoDeLaEmpezada> bytes{};
  poner32(&bytes[0], kMagiaDeLaEmpezada);
  poner64(&bytes[4], empezada.sal);
  poner32(&bytes[12], static_cast<std::uint32_t>(empezada.marco));
  poner64(&bytes[16], empezada.testigo);
  poner64(&bytes[24], suma_del_registro(bytes.data(), bytes.size()));
  if (pwrite(archivo_, bytes.data(), bytes.size(), kLugarDeLaEmpezada) ==
      static_cast<ssize_t>(bytes.size())) {
    return SQLITE_OK;
  }
  return log.fallar(SQLITE_IOERR_WRITE, Accion::kEscribir, nombre_);
}

int ArchivoDeMarcas::sincronizar(Abierto& log) const {
  if (fdatasync(archivo_) == 0) return SQLITE_OK;
  return log.fallar(SQLITE_IOERR_FSYNC, Accion::kSincronizar, nombre_);
}

int ArchivoDeMarcas::esperar_el_cerrojo(Abierto& log, Espera espera) const {
  using Reloj = std::chrono::steady_clock;
  const Reloj::time_point inicio = Reloj::now();
  const Reloj::time_point hasta = espera == Espera::kNinguna ? inicio : inicio + log.por_esperar;
  // Another holds it only for one read and write of the mark, so the first pauses are short.
  std::chrono::microseconds pausa{50};
  int codigo = SQLITE_OK;
  while (flock(archivo_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      codigo = log.fallar(SQLITE_IOERR_LOCK, Accion::kTomar, nombre_);
      break;
    }
    if (Reloj::now() >= hasta) {
      codigo = SQLITE_BUSY;
      break;
    }
    std::this_thread::sleep_for(pausa);
    pausa = std::min<std::chrono::microseconds>(pausa * 2, std::chrono::milliseconds{10});
  }
  if (espera == Espera::kLaDeLaEscritura) {
    log.por_esperar -= std::min<Reloj::duration>(log.por_esperar, Reloj::now() - inicio);
  }
  return codigo;
}

int ArchivoDeMarcas::tomar(Abierto& log, Espera espera) {
  // The name is looked at under the lock: a file let go for another there is not written.
  for (int vez = 0; vez < 4; ++vez) {
    if (const int codigo = abrir(log, true)) return codigo;
    if (const int codigo = esperar_el_cerrojo(log, espera)) return codigo;
    if (es_el_de_la_ruta()) return SQLITE_OK;
    soltar();
    cerrar();
  }
  return SQLITE_BUSY;
}

void ArchivoDeMarcas::soltar() const { flock(archivo_, LOCK_UN); }

namespace {

/// The file held alone until this ends or lets it go. One moved from holds nothing.
class Cerrojo {
 public:
  Cerrojo(Abierto& log, ArchivoDeMarcas& marcas, Espera espera)
      : marcas_(marcas), codigo_(marcas.tomar(log, espera)) {}
  ~Cerrojo() { soltar(); }
  Cerrojo(Cerrojo&& otro) noexcept
      : marcas_(otro.marcas_), codigo_(std::exchange(otro.codigo_, SQLITE_BUSY)) {}
  Cerrojo(const Cerrojo&) = delete;
  Cerrojo& operator=(const Cerrojo&) = delete;
  Cerrojo& operator=(Cerrojo&&) = delete;

  int codigo() const { return codigo_; }
  void soltar() {
    if (codigo_ == SQLITE_OK) marcas_.soltar();
    codigo_ = SQLITE_BUSY;
  }

 private:
  const ArchivoDeMarcas& marcas_;
  int codigo_;
};

/// Writes `nueva` in the place of the mark under `cerrojo`, which the caller hands over, lets go of
/// it and syncs: the mark may stand over frames that are about to be written again, and the
/// lowering or clearing goes onto the disk before the caller writes over them, with no lock held
/// across the sync. It says that it may not be on disk until its sync has returned, so that another
/// that finds it, after this station died, syncs it first.
int escribir_soltar_y_sincronizar(Abierto& log, ArchivoDeMarcas& marcas, Cerrojo cerrojo,
                                  Marca nueva) {
  nueva.sin_sincronizar = true;
  if (const int codigo = marcas.escribir(log, nueva)) return codigo;
  cerrojo.soltar();
  if (const int codigo = marcas.sincronizar(log)) return codigo;
  // Once synced, it says so, if the lock is free at once; a later writer otherwise syncs it again.
  Cerrojo otra_vez(log, marcas, Espera::kNinguna);
  std::optional<Marca> escrita;
  if (otra_vez.codigo() == SQLITE_OK && marcas.leer(log, escrita) == SQLITE_OK &&
      escrita == nueva) {
    nueva.sin_sincronizar = false;
    std::ignore = marcas.escribir(log, nueva);
  }
  return SQLITE_OK;
}

/// Whether the frame that `marca` names still holds its salt and checksum; nothing, with the read's
/// code in `codigo`, if it cannot be read.
std::optional<bool> sigue_en_su_lugar(Abierto& log, const Marca& marca, int* codigo = nullptr) {
  std::optional<CabeceraDeMarco> cabecera;
  const int leido = log.cabecera_del_marco(marca.pagina, marca.marco, cabecera);
  if (codigo != nullptr) *codigo = leido;
  if (leido != SQLITE_OK) return std::nullopt;
  return cabecera && cabecera->sal == marca.sal && cabecera->suma == marca.suma;
}

/// What the write of the log that the file of marks guards answers for a failure of that file:
/// nothing of it was written, as after any write that fails.
int como_escritura_del_log(Abierto& log, int codigo) {
  const int clase = codigo & 0xFF;
  if (codigo == SQLITE_OK || clase == SQLITE_BUSY || clase == SQLITE_FULL) return codigo;
  if (log.fallo) log.fallo->codigo = SQLITE_IOERR_WRITE;
  return SQLITE_IOERR_WRITE;
}

/// A clearing is a mark of no frames of the log about to start: its checksum, which a mark of no
/// frames leaves unused, holds the salt of the log that it ends, the header on disk as it is
/// written, or 0 where that header is of no use (as in a clearing of an earlier build).
Marca limpieza(std::uint64_t sal, std::int64_t pagina, const std::optional<Log>& terminado) {
  const std::uint64_t de_la_terminada = terminado ? terminado->sal : 0;
  return Marca{.sal = sal,
               .pagina = pagina,
               .suma = {static_cast<std::uint32_t>(de_la_terminada >> 32),
                        static_cast<std::uint32_t>(de_la_terminada)}};
}

/// The salt of the log that a clearing ends, or 0 where it does not say.
std::uint64_t sal_terminada(const Marca& limpia) {
  return std::uint64_t{limpia.suma.s0} << 32 | limpia.suma.s1;
}

int limpiar(Abierto& log, std::uint64_t sal, std::int64_t pagina) {
  ArchivoDeMarcas& marcas = *log.marcas;
  std::optional<Log> terminado;
  if (const int codigo = log.cabecera_del_log(terminado)) return codigo;
  Cerrojo cerrojo(log, marcas, Espera::kLaDeLaEscritura);
  if (const int codigo = cerrojo.codigo()) return codigo;
  std::optional<Marca> marca;
  if (const int codigo = marcas.leer(log, marca)) return codigo;
  const Marca limpia = limpieza(sal, pagina, terminado);
  if (marca && (marca->marco > 0 || marca->sin_sincronizar)) {
    return escribir_soltar_y_sincronizar(log, marcas, std::move(cerrojo), limpia);
  }
  // A mark of no frames claims nothing: it only names the log that its marks are of.
  if (marca == limpia) return SQLITE_OK;
  return marcas.escribir(log, limpia);
}

int empezar(Abierto& log, const Empezada& empezada, std::int64_t pagina, SumaDelLog previa) {
  ArchivoDeMarcas& marcas = *log.marcas;
  // Under the lock, so that a mark that another connection writes comes before this transaction,
  // which then lowers it, or after, and sees it.
  Cerrojo cerrojo(log, marcas, Espera::kLaDeLaEscritura);
  if (const int codigo = cerrojo.codigo()) return codigo;
  std::optional<Marca> marca;
  if (const int codigo = marcas.leer(log, marca)) return codigo;
  if (const int codigo = marcas.escribir(log, empezada)) return codigo;
  const bool encima = marca && marca->sal == empezada.sal && marca->marco >= empezada.marco;
  if (!encima && !(marca && marca->sin_sincronizar)) return SQLITE_OK;
  Marca nueva = *marca;
  if (encima) {
    nueva =
        Marca{.sal = empezada.sal, .pagina = pagina, .marco = empezada.marco - 1, .suma = previa};
  }
  return escribir_soltar_y_sincronizar(log, marcas, std::move(cerrojo), nueva);
}

/// The mark, where it names synced frames of a log of a page size that SQLite writes.
int marca_de_lo_sincronizado(Abierto& log, std::optional<Marca>& marca) {
  marca.reset();
  if (!log.marcas) return SQLITE_OK;
  ArchivoDeMarcas& marcas = *log.marcas;
  if (const int codigo = marcas.abrir_para_leer(log)) return codigo;
  if (const int codigo = marcas.leer(log, marca)) return codigo;
  if (marca && (marca->marco == 0 || !es_tamano_de_pagina(marca->pagina))) marca.reset();
  return SQLITE_OK;
}

}  // namespace

int antes_de_la_cabecera(Abierto& log, std::uint64_t sal, std::int64_t pagina) {
  return log.marcas ? como_escritura_del_log(log, limpiar(log, sal, pagina)) : SQLITE_OK;
}

int antes_del_primer_marco(Abierto& log, const Empezada& empezada, std::int64_t pagina,
                           SumaDelLog previa) {
  return log.marcas ? como_escritura_del_log(log, empezar(log, empezada, pagina, previa))
                    : SQLITE_OK;
}

void marcar(Abierto& log, const Confirmada& confirmada) {
  if (!log.marcas) return;
  ArchivoDeMarcas& marcas = *log.marcas;
  const Marca& propia = confirmada.marca;
  // The commit's frame is judged under the lock, with the transaction begun last: a station that
  // writes over it, and one that begins after it, may both do so before the lock is taken.
  const Cerrojo cerrojo(log, marcas, Espera::kLaDeLaEscritura);
  std::optional<Marca> marca;
  std::optional<Empezada> empezada;
  if (cerrojo.codigo() != SQLITE_OK || marcas.leer(log, marca, empezada) != SQLITE_OK) return;
  if (!sigue_en_su_lugar(log, propia).value_or(false)) return;
  // The log has started over since the commit, or a later commit is marked. A clearing that ends
  // the commit's log leaves it unmarked, even while the log's new header is still to be written.
  // One that ends an older log claims nothing: a power cut may have kept the log's new header and
  // not the clearing that came before it, unsynced.
  if (marca && marca->sal != propia.sal && marca->marco == 0) {
    if (sal_terminada(*marca) == propia.sal) return;
    std::optional<Log> cabecera;
    if (log.cabecera_del_log(cabecera) != SQLITE_OK || !cabecera || cabecera->sal != propia.sal) {
      return;
    }
  } else if (marca && (marca->sal != propia.sal || marca->marco >= propia.marco)) {
    return;
  }
  // Another transaction is being written over the commit's frames: SQLite struck it out. One begun
  // after them found the commit published, or written over whole, which its frame then tells.
  if (!empezada || empezada->sal != propia.sal ||
      (empezada->testigo != confirmada.empezada.testigo && empezada->marco <= propia.marco)) {
    return;
  }
  Marca nueva = propia;
  nueva.sin_sincronizar = marca && marca->sin_sincronizar;
  std::ignore = marcas.escribir(log, nueva);
}

int juzgar(Abierto& log, Bytes cabecera, std::optional<Dano>& dano,
           std::vector<unsigned char>* roto) {
  dano.reset();
  std::optional<Marca> marca;
  if (const int codigo = marca_de_lo_sincronizado(log, marca)) return codigo;
  if (!marca) return SQLITE_OK;
  const std::optional<Log> datos = log_de(cabecera);
  if (!datos) {
    // A header of no use makes SQLite take the log for empty, and drop every frame synced after it.
    dano = Dano{.en = Dano::En::kCabecera};
    return SQLITE_OK;
  }
  if (datos->sal != marca->sal) {
    // The frames synced after the log's header no longer follow from it: the header that the disk
    // holds is not the one that was synced with them.
    int codigo = SQLITE_OK;
    const std::optional<bool> sigue = sigue_en_su_lugar(log, *marca, &codigo);
    if (!sigue) return codigo;
    if (*sigue) dano = Dano{.en = Dano::En::kCabecera};
    return SQLITE_OK;
  }
  Cadena cadena(log, *datos, 0, datos->suma);
  while (cadena.numero() < marca->marco) {
    if (cadena.avanzar()) continue;
    if (cadena.codigo() != SQLITE_OK) return cadena.codigo();
    if (!cadena.rota()) {
      dano = Dano{.en = Dano::En::kLargo};
      return SQLITE_OK;
    }
    dano = Dano{.en = Dano::En::kMarco, .marco = cadena.numero() + 1};
    if (roto != nullptr) roto->assign(cadena.marco().begin(), cadena.marco().end());
    return SQLITE_OK;
  }
  if (cadena.suma() != marca->suma) dano = Dano{.en = Dano::En::kMarco, .marco = marca->marco};
  return SQLITE_OK;
}

int juzgar_el_largo(Abierto& log, std::int64_t tamano, std::optional<Dano>& dano) {
  dano.reset();
  if (tamano <= 0 || tamano > kCabeceraDelLog) return SQLITE_OK;
  std::optional<Marca> marca;
  if (const int codigo = marca_de_lo_sincronizado(log, marca)) return codigo;
  if (marca) dano = Dano{.en = Dano::En::kLargo};
  return SQLITE_OK;
}

}  // namespace zun::gestor
