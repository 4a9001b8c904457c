#include "plataforma/gestor/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "plataforma/campos.h"
#include "plataforma/descriptor.h"
#include "plataforma/gestor/fallo.h"
#include "plataforma/gestor/sumas.h"

namespace zun::gestor {
namespace {

constexpr const char* kPaginaDanada = "a stored page is damaged: its checksum does not match";

[[noreturn]] void fallar(int codigo) {
  if (codigo == SQLITE_IOERR_DATA) throw Fallo(kPaginaDanada);
  const int clase = codigo & 0xFF;
  if (clase == SQLITE_FULL) throw Fallo(sqlite3_errstr(codigo), Estado::kDiscoLleno);
  if (clase == SQLITE_BUSY) throw Fallo(sqlite3_errstr(codigo), Estado::kBloqueado);
  throw Fallo(sqlite3_errstr(codigo));
}

void comprobar(int codigo) {
  if (codigo != SQLITE_OK) fallar(codigo);
}

using Base = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Base abrir(const std::filesystem::path& ruta, int opciones, const char* vfs) {
  sqlite3* base = nullptr;
  const int codigo = sqlite3_open_v2(ruta.c_str(), &base, opciones | SQLITE_OPEN_NOMUTEX, vfs);
  Base abierta(base, sqlite3_close);
  comprobar(codigo);
  sqlite3_extended_result_codes(base, 1);
  return abierta;
}

/// What the header of a database says of its pages. A new one has no header yet.
enum class Formato { kNueva, kSinSumas, kOtro };

Formato formato_de(const std::filesystem::path& ruta) {
  constexpr std::size_t kReservados = 20;
  constexpr std::string_view kFirma{"SQLite format 3\0", 16};
  std::array<char, 100> cabecera{};
  const Descriptor archivo(ruta, O_RDONLY);
  if (!archivo) throw Fallo(std::strerror(errno));
  const ssize_t leidos = pread(archivo.numero(), cabecera.data(), cabecera.size(), 0);
  if (leidos < 0) throw Fallo(std::strerror(errno));
  if (leidos == 0) return Formato::kNueva;
  const bool sin_sumas = leidos == static_cast<ssize_t>(cabecera.size()) &&
                         std::string_view(cabecera.data(), kFirma.size()) == kFirma &&
                         cabecera[kReservados] == 0;
  return sin_sumas ? Formato::kSinSumas : Formato::kOtro;
}

/// A path as SQLite reads it in a URI, with the VFS to use.
std::string uri_de(const std::filesystem::path& ruta, const char* vfs) {
  std::string uri = "file:";
  for (const char caracter : ruta.native()) {
    const auto letra = static_cast<unsigned char>(caracter);
    if (std::isalnum(letra) != 0 ||
        std::string_view("/-_.~").find(static_cast<char>(letra)) != std::string_view::npos) {
      uri += static_cast<char>(letra);
    } else {
      constexpr std::string_view kCifras = "0123456789ABCDEF";
      uri += '%';
      uri += kCifras[letra >> 4];
      uri += kCifras[letra & 0xF];
    }
  }
  return uri.append("?vfs=").append(vfs);
}

/// Gives every page of a database made without checksums its checksum: it is copied whole, through
/// the VFS that stamps them, and the copy then takes its place. The caller is the only station
/// connected, and a failure leaves the database as it was.
void convertir(const std::filesystem::path& ruta) {
  const std::filesystem::path copia = unir(ruta.native(), "-con-sumas");
  std::filesystem::remove(copia);
  {
    // SQLite would make the copy readable by anybody; it gets the access of the database instead.
    struct stat original {};
    const Descriptor vacia(copia, O_WRONLY | O_CREAT | O_EXCL);
    if (!vacia || stat(ruta.c_str(), &original) != 0 ||
        fchmod(vacia.numero(), original.st_mode & 0770) != 0) {
      throw Fallo(std::strerror(errno));
    }
  }
  {
    Base vieja = abrir(ruta, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    int reservados = kBytesDeSuma;
    comprobar(sqlite3_file_control(vieja.get(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados));
    const std::string copiar = unir("VACUUM INTO '", uri_de(copia, vfs_con_sumas()), "'");
    const int codigo = sqlite3_exec(vieja.get(), copiar.c_str(), nullptr, nullptr, nullptr);
    if (codigo != SQLITE_OK) {
      std::filesystem::remove(copia);
      fallar(codigo);
    }
  }
  // Closing the last connection has copied the old log into the database, and removed it.
  const Descriptor nueva(copia, O_RDONLY);
  if (!nueva || fsync(nueva.numero()) != 0) fallar(SQLITE_IOERR_FSYNC);
  std::filesystem::remove(unir(ruta.native(), "-shm"));
  std::filesystem::rename(copia, ruta);
  const Descriptor carpeta(ruta.parent_path(), O_RDONLY | O_DIRECTORY);
  if (!carpeta || fsync(carpeta.numero()) != 0) fallar(SQLITE_IOERR_DIR_FSYNC);
}

}  // namespace

Conexion::Conexion(const std::filesystem::path& ruta, std::chrono::milliseconds espera)
    : ruta_(ruta), base_(nullptr, sqlite3_close), vaciadora_(nullptr, sqlite3_close) {
  // SQLite would make a new database, and so its -wal and -shm, writable by their owner alone. This
  // is closed before SQLite opens it, since a close drops the process's locks on a file.
  std::ignore = Descriptor{ruta, O_WRONLY | O_CREAT | O_EXCL};
  const Formato formato = formato_de(ruta);
  if (formato == Formato::kSinSumas) convertir(ruta);
  base_ = abrir(ruta, SQLITE_OPEN_READWRITE, vfs_con_sumas());
  sqlite3* base = base_.get();
  if (formato == Formato::kNueva) {
    int reservados = kBytesDeSuma;
    comprobar(sqlite3_file_control(base, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados));
  }
  comprobar(sqlite3_busy_timeout(base, static_cast<int>(espera.count())));
  // This takes the place of SQLite's own checkpoints.
  const auto anotar = [](void* anotadas, sqlite3*, const char*, int paginas) {
    *static_cast<int*>(anotadas) = paginas;
    return SQLITE_OK;
  };
  sqlite3_wal_hook(base, anotar, &paginas_en_wal_);
}

void Conexion::ejecutar(const char* sql) {
  comprobar(sqlite3_exec(base_.get(), sql, nullptr, nullptr, nullptr));
}

std::int64_t Conexion::leer_entero(const char* sql) {
  return Sentencia{*this, sql}.consultar().entero(0);
}

bool Conexion::en_transaccion() const { return sqlite3_get_autocommit(base_.get()) == 0; }

void Conexion::sincronizar() {
  sqlite3_file* wal = nullptr;
  comprobar(sqlite3_file_control(base_.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal));
  if (wal == nullptr || wal->pMethods == nullptr) fallar(SQLITE_IOERR_FSYNC);
  comprobar(wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL));
}

bool Conexion::fallo_una_escritura() const {
  const int codigo = sqlite3_extended_errcode(base_.get());
  return codigo == SQLITE_FULL || codigo == SQLITE_IOERR_WRITE;
}

void Conexion::acotar_wal() noexcept {
  constexpr int kPaginasHabituales = 4096;
  constexpr int kPaginasMaximas = 6144;
  constexpr int kEsperaALectoresMs = 100;
  const int paginas = std::exchange(paginas_en_wal_, 0);
  if (paginas == 0) return;
  const bool primera_vez = !std::exchange(ha_confirmado_, true);
  if (paginas < kPaginasHabituales) return;

  int copiadas = 0;
  sqlite3_wal_checkpoint_v2(base_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, &copiadas);
  // The next write starts the log over, in place, which is cheaper than growing it again. But that
  // it was copied is forgotten when the last station ends, so one that may write only once empties
  // it. A reader that kept it from being copied, such as a backup, is not waited for.
  if (copiadas < paginas || (!primera_vez && paginas < kPaginasMaximas)) return;
  if (!vaciadora_) {
    try {
      vaciadora_ = abrir(ruta_, SQLITE_OPEN_READWRITE, vfs_con_sumas());
    } catch (const Fallo&) {
      return;
    }
    sqlite3_busy_timeout(vaciadora_.get(), kEsperaALectoresMs);
    // Until it has read, a connection does not know the log, and its checkpoint does nothing.
    sqlite3_exec(vaciadora_.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  sqlite3_wal_checkpoint_v2(vaciadora_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

Sentencia::Fila::Fila(sqlite3_stmt* sentencia) : sentencia_(sentencia) {
  const int codigo = sqlite3_step(sentencia);
  existe_ = codigo == SQLITE_ROW;
  if (existe_ || codigo == SQLITE_DONE) return;
  sqlite3_reset(sentencia);
  fallar(codigo);
}

Sentencia::Fila::~Fila() { sqlite3_reset(sentencia_); }

std::int64_t Sentencia::Fila::entero(int columna) const {
  return sqlite3_column_int64(sentencia_, columna);
}

std::string_view Sentencia::Fila::bytes(int columna) const {
  const auto* inicio = static_cast<const char*>(sqlite3_column_blob(sentencia_, columna));
  return {inicio, static_cast<std::size_t>(sqlite3_column_bytes(sentencia_, columna))};
}

Sentencia::Sentencia(Conexion& conexion, const char* sql) : sentencia_(nullptr, sqlite3_finalize) {
  sqlite3_stmt* sentencia = nullptr;
  comprobar(sqlite3_prepare_v3(conexion.base_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &sentencia,
                               nullptr));
  sentencia_.reset(sentencia);
}

void Sentencia::ligar(int lugar, std::int64_t entero) {
  comprobar(sqlite3_bind_int64(sentencia_.get(), lugar, entero));
}

void Sentencia::ligar(int lugar, std::string_view bytes) {
  comprobar(
      sqlite3_bind_blob64(sentencia_.get(), lugar, bytes.data(), bytes.size(), SQLITE_STATIC));
}

bool Sentencia::hubo_cambios() const {
  return sqlite3_changes(sqlite3_db_handle(sentencia_.get())) > 0;
}

}  // namespace zun::gestor
