#include "plataforma/gestor/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/campos.h"
#include "plataforma/descriptor.h"
#include "plataforma/gestor/danos.h"
#include "plataforma/gestor/fallo.h"
#include "plataforma/gestor/sumas.h"

namespace zun::gestor {
namespace {

constexpr const char* kDeOtraVersion = "it is not a database of this version of the module";
constexpr const char* kNoRegular = "it is not a regular file";
constexpr const char* kOcupadaParaConvertir =
    "it must be converted to this version's checksums, which needs it alone, and another "
    "connection has it open: close every other connection to it, such as a sqlite3 shell, and "
    "start again";

[[noreturn]] void fallar(sqlite3* base, int codigo) {
  const int clase = codigo & 0xFF;
  if (clase == SQLITE_FULL) throw Fallo(describir_fallo(base, codigo), Estado::kDiscoLleno);
  if (clase == SQLITE_BUSY) throw Fallo(sqlite3_errstr(codigo), Estado::kBloqueado);
  throw Fallo(describir_fallo(base, codigo));
}

void comprobar(sqlite3* base, int codigo) {
  if (codigo != SQLITE_OK) fallar(base, codigo);
}

using Base = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

/// The database's path as a URI that tells the VFS how long the connection waits for others.
std::string uri_de(const std::filesystem::path& ruta, std::chrono::milliseconds espera) {
  std::string uri = "file:";
  for (const char letra : ruta.native()) {
    if (letra == '%' || letra == '?' || letra == '#') {
      constexpr std::string_view kCifras = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(letra);
      uri.append({'%', kCifras[byte >> 4], kCifras[byte & 0xF]});
    } else {
      uri += letra;
    }
  }
  return unir(uri, "?espera=", std::to_string(espera.count()));
}

/// A connection that waits `espera` for others at SQLite's locks, and `espera_de_escritura` at
/// those of the VFS, which a write takes.
Base abrir(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
           std::chrono::milliseconds espera_de_escritura, const char* vfs) {
  sqlite3* base = nullptr;
  const int codigo =
      sqlite3_open_v2(uri_de(ruta, espera_de_escritura).c_str(), &base,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, vfs);
  Base abierta(base, sqlite3_close);
  comprobar(base, codigo);
  sqlite3_extended_result_codes(base, 1);
  comprobar(base, sqlite3_busy_timeout(base, static_cast<int>(espera.count())));
  return abierta;
}

/// What the header of a database says of its pages. The file may hold an older first page than the
/// log, but never one of a later format, since only a conversion changes it.
enum class Formato { kConSumas, kConSumasAntiguas, kSinSumas, kOtra };

Formato formato_de(const std::filesystem::path& ruta) {
  constexpr std::size_t kReservados = 20;
  constexpr std::size_t kIdDeAplicacion = 68;
  constexpr std::string_view kFirma{"SQLite format 3\0", 16};
  std::array<unsigned char, 100> cabecera{};
  const Descriptor archivo(ruta, O_RDONLY, Exigencia::kRegular);
  if (!archivo) throw Fallo(archivo.causa());
  const ssize_t leidos = pread(archivo.numero(), cabecera.data(), cabecera.size(), 0);
  if (leidos < 0) throw Fallo(std::strerror(errno));
  if (leidos != static_cast<ssize_t>(cabecera.size()) ||
      std::memcmp(cabecera.data(), kFirma.data(), kFirma.size()) != 0) {
    return Formato::kOtra;  // SQLite says what it is.
  }
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < 4; ++i) id = id << 8 | cabecera[kIdDeAplicacion + i];
  switch (cabecera[kReservados]) {
    case 0:
      return Formato::kSinSumas;
    case kBytesDeSuma:
      return id == kIdDeLasSumas ? Formato::kConSumas : Formato::kConSumasAntiguas;
    default:
      throw Fallo(kDeOtraVersion);
  }
}

/// Where a new database is made whole before it takes its place, and the files that SQLite and the
/// VFS keep beside it while it is made. Stations connect one at a time, so whatever lies there was
/// left by one that died or lost power while it made one.
std::vector<std::filesystem::path> en_obra(const std::filesystem::path& ruta) {
  const std::string obra = ruta.native() + "-nueva";
  return {obra, obra + "-journal", obra + "-wal", obra + "-shm", ruta_de_marcas(obra)};
}

/// Removes the leftovers of a database that was being made. They are removed, never written over:
/// one may be another name of the database itself, if its maker died once it was in place.
void quitar_restos(const std::filesystem::path& ruta) {
  for (const auto& resto : en_obra(ruta)) unlink(resto.c_str());
}

/// A call of the system's on `ruta` failed: a full disk is full.
[[noreturn]] void fallar_en(const std::filesystem::path& ruta) {
  const int error = errno;
  throw Fallo(unir(ruta.native(), ": ", std::strerror(error)),
              error == ENOSPC ? Estado::kDiscoLleno : Estado::kErrorDeDisco);
}

/// Forces a file or folder to disk.
void sincronizar_en_disco(const std::filesystem::path& ruta, int opciones) {
  const Descriptor archivo(ruta, opciones | O_RDONLY);
  if (!archivo || fsync(archivo.numero()) != 0) fallar_en(ruta);
}

/// Makes a database whole under another name: its pages' sums, the log's mode and `esquema`, all
/// in the file itself, which is synced. It then takes its place, unless another database was put
/// there meanwhile, which stands; one that holds no byte is replaced. So a power cut at any point
/// leaves either no database or a whole one, and what lies beside it is never taken for one.
void crear(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
           const char* esquema) {
  const std::filesystem::path obra = en_obra(ruta).front();
  quitar_restos(ruta);
  // SQLite would make it, and so its journal and log, readable by others.
  if (!Descriptor{obra, O_WRONLY | O_CREAT | O_EXCL}) fallar_en(obra);
  {
    const Base nueva = abrir(obra, espera, espera, vfs_con_sumas());
    sqlite3* base = nueva.get();
    int reservados = kBytesDeSuma;
    comprobar(base, sqlite3_file_control(base, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados));
    const std::string id = unir("PRAGMA application_id = ", std::to_string(kIdDeLasSumas));
    comprobar(base, sqlite3_exec(base, id.c_str(), nullptr, nullptr, nullptr));
    comprobar(base, sqlite3_exec(base, esquema, nullptr, nullptr, nullptr));
    comprobar(base, sqlite3_wal_checkpoint_v2(base, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                              nullptr));
  }
  sincronizar_en_disco(obra, 0);
  if (link(obra.c_str(), ruta.c_str()) != 0) {
    if (errno != EEXIST) fallar_en(ruta);
    std::error_code error;
    if (std::filesystem::file_size(ruta, error) == 0 && rename(obra.c_str(), ruta.c_str()) != 0) {
      fallar_en(ruta);
    }
  }
  sincronizar_en_disco(ruta.parent_path(), O_DIRECTORY);
  quitar_restos(ruta);
}

using Consulta = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

/// A query run up to its first row, which it must have.
Consulta consultar(sqlite3* base, const char* sql) {
  sqlite3_stmt* sentencia = nullptr;
  comprobar(base, sqlite3_prepare_v2(base, sql, -1, &sentencia, nullptr));
  Consulta consulta(sentencia, sqlite3_finalize);
  if (const int codigo = sqlite3_step(sentencia); codigo != SQLITE_ROW) fallar(base, codigo);
  return consulta;
}

std::int64_t leer_entero(sqlite3* base, const char* sql) {
  return sqlite3_column_int64(consultar(base, sql).get(), 0);
}

/// Whether the connection's log holds anything. One that its first read made holds nothing.
bool hay_log(sqlite3* base) {
  sqlite3_file* log = nullptr;
  sqlite3_int64 tamano = 0;
  return sqlite3_file_control(base, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK &&
         log != nullptr && log->pMethods != nullptr &&
         log->pMethods->xFileSize(log, &tamano) == SQLITE_OK && tamano > 0;
}

/// Gives every page of a database the checksum of this version, in place and in one transaction:
/// VACUUM writes each page again through the log, whose pages the VFS stamps, and the application
/// id then says so. A kill at any point leaves either database whole, and the next start converts
/// again. The connection holds the database alone, so that no other can read a page while it
/// changes sum: it waits for the others as a write does, then refuses. A database that `reconocer`
/// does not take is refused before anything is written, and left with its log as it was.
void convertir(const std::filesystem::path& ruta, std::chrono::milliseconds espera, Lectura lectura,
               const char* reconocer) {
  Base vieja = abrir(ruta, espera, espera, vfs_con_sumas(lectura));
  sqlite3* base = vieja.get();
  const auto ejecutar = [&](const char* sql) {
    comprobar(base, sqlite3_exec(base, sql, nullptr, nullptr, nullptr));
  };
  // A close copies the log into the database: until the conversion has done so itself, it must not.
  comprobar(base, sqlite3_db_config(base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr));
  ejecutar("PRAGMA locking_mode = EXCLUSIVE");
  // The first read takes the database for this connection alone, in either journal mode, and
  // recovers its log.
  if (const int codigo = sqlite3_exec(base, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
      codigo != SQLITE_OK) {
    if ((codigo & 0xFF) == SQLITE_BUSY) throw Fallo(kOcupadaParaConvertir);
    fallar(base, codigo);
  }
  const bool es_propia = leer_entero(base, reconocer) != 0;
  const auto ya = static_cast<std::uint32_t>(leer_entero(base, "PRAGMA application_id"));
  int reservados = -1;
  comprobar(base, sqlite3_file_control(base, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados));
  ejecutar("COMMIT");
  if (!es_propia || (reservados != 0 && reservados != kBytesDeSuma)) {
    // The log that its first read made, if any, goes with the connection.
    if (!hay_log(base)) sqlite3_db_config(base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    throw Fallo(kDeOtraVersion);
  }
  // Another station may have converted it, and died before it could copy the log.
  if (reservados != kBytesDeSuma || ya != kIdDeLasSumas) {
    // Pages written straight into the database would go unstamped. Under the exclusive locking
    // mode, the log's index is kept in memory, so that no other connection can use it meanwhile.
    const std::string modo{reinterpret_cast<const char*>(
        sqlite3_column_text(consultar(base, "PRAGMA journal_mode = WAL").get(), 0))};
    if (modo != "wal") throw Fallo(unir("its journal mode cannot become WAL: it is ", modo));
    reservados = kBytesDeSuma;
    comprobar(base, sqlite3_file_control(base, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados));
    ejecutar("VACUUM");
    ejecutar(unir("PRAGMA application_id = ", std::to_string(kIdDeLasSumas)).c_str());
  }
  // The header in the file must say what the pages carry, since a station judges by it before it
  // connects: the log is copied into the database now, or the conversion fails.
  comprobar(base,
            sqlite3_wal_checkpoint_v2(base, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr));
  sqlite3_db_config(base, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

/// The log, its index and the journal that SQLite makes beside the database are the installation's
/// own: SQLite follows no link to them, but would write through another name of somebody's file,
/// and wait on a FIFO.
void comprobar_los_de_sqlite(const std::filesystem::path& ruta) {
  for (const char* sufijo : {"-wal", "-shm", "-journal"}) {
    const std::filesystem::path propio = ruta.native() + sufijo;
    if (const Descriptor archivo(propio, O_RDONLY, Exigencia::kPropio); archivo.rechazado()) {
      throw Fallo(unir(propio.native(), ": ", archivo.causa()));
    }
  }
}

}  // namespace

Conexion::Conexion(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
                   std::chrono::milliseconds espera_de_escritura, const char* reconocer,
                   const char* esquema)
    : ruta_(ruta), base_(nullptr, sqlite3_close), vaciadora_(nullptr, sqlite3_close) {
  std::error_code error;
  // A FIFO would hold every read of it; nothing else can be made in its place.
  if (const auto estado = std::filesystem::status(ruta, error);
      std::filesystem::exists(estado) && !std::filesystem::is_regular_file(estado)) {
    throw Fallo(kNoRegular);
  }
  comprobar_los_de_sqlite(ruta);
  if (std::filesystem::file_size(ruta, error) == 0 || error) {
    crear(ruta, espera, esquema);
  } else {
    quitar_restos(ruta);  // A creator may have lost power once the database was in place.
  }
  const Formato formato = formato_de(ruta);
  if (formato == Formato::kConSumasAntiguas) {
    convertir(ruta, espera, Lectura::kComprobadaOAntigua, reconocer);
  }
  if (formato == Formato::kSinSumas) convertir(ruta, espera, Lectura::kSinComprobar, reconocer);
  base_ = abrir(ruta, espera, espera_de_escritura, vfs_con_sumas());
  sqlite3* base = base_.get();
  if (leer_entero(reconocer) == 0) throw Fallo(kDeOtraVersion);
  // This takes the place of SQLite's own checkpoints.
  const auto anotar = [](void* anotadas, sqlite3*, const char*, int paginas) {
    *static_cast<int*>(anotadas) = paginas;
    return SQLITE_OK;
  };
  sqlite3_wal_hook(base, anotar, &paginas_en_wal_);
}

void Conexion::ejecutar(const char* sql) {
  comprobar(base_.get(), sqlite3_exec(base_.get(), sql, nullptr, nullptr, nullptr));
}

std::int64_t Conexion::leer_entero(const char* sql) {
  return gestor::leer_entero(base_.get(), sql);
}

bool Conexion::en_transaccion() const { return sqlite3_get_autocommit(base_.get()) == 0; }

void Conexion::sincronizar() {
  sqlite3_file* wal = nullptr;
  sqlite3* base = base_.get();
  comprobar(base, sqlite3_file_control(base, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal));
  if (wal == nullptr || wal->pMethods == nullptr) fallar(base, SQLITE_IOERR_FSYNC);
  comprobar(base, wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL));
}

bool Conexion::fallo_una_escritura() const {
  const int codigo = sqlite3_extended_errcode(base_.get());
  return codigo == SQLITE_FULL || codigo == SQLITE_IOERR_WRITE || (codigo & 0xFF) == SQLITE_BUSY;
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
      constexpr std::chrono::milliseconds kEspera{kEsperaALectoresMs};
      vaciadora_ = abrir(ruta_, kEspera, kEspera, vfs_con_sumas());
    } catch (const Fallo&) {
      return;
    }
    // Until it has read, a connection does not know the log, and its checkpoint does nothing: one
    // whose read failed is made again next time.
    if (sqlite3_exec(vaciadora_.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      vaciadora_.reset();
      return;
    }
  }
  sqlite3_wal_checkpoint_v2(vaciadora_.get(), "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

Sentencia::Fila::Fila(sqlite3_stmt* sentencia) : sentencia_(sentencia) {
  const int codigo = sqlite3_step(sentencia);
  existe_ = codigo == SQLITE_ROW;
  if (existe_ || codigo == SQLITE_DONE) return;
  sqlite3_reset(sentencia);
  fallar(sqlite3_db_handle(sentencia), codigo);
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
  sqlite3* base = conexion.base_.get();
  comprobar(base,
            sqlite3_prepare_v3(base, sql, -1, SQLITE_PREPARE_PERSISTENT, &sentencia, nullptr));
  sentencia_.reset(sentencia);
}

void Sentencia::ligar(int lugar, std::int64_t entero) {
  comprobar(sqlite3_db_handle(sentencia_.get()),
            sqlite3_bind_int64(sentencia_.get(), lugar, entero));
}

void Sentencia::ligar(int lugar, std::string_view bytes) {
  comprobar(
      sqlite3_db_handle(sentencia_.get()),
      sqlite3_bind_blob64(sentencia_.get(), lugar, bytes.data(), bytes.size(), SQLITE_STATIC));
}

bool Sentencia::hubo_cambios() const {
  return sqlite3_changes(sqlite3_db_handle(sentencia_.get())) > 0;
}

}  // namespace zun::gestor
