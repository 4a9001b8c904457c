#include "plataforma/gestor/sqlite.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <tuple>
#include <utility>

#include "plataforma/descriptor.h"
#include "plataforma/gestor/fallo.h"

namespace zun::gestor {
namespace {

[[noreturn]] void fallar(int codigo) {
  const int clase = codigo & 0xFF;
  if (clase == SQLITE_FULL) throw Fallo(sqlite3_errstr(codigo), Estado::kDiscoLleno);
  if (clase == SQLITE_BUSY) throw Fallo(sqlite3_errstr(codigo), Estado::kBloqueado);
  throw Fallo(sqlite3_errstr(codigo));
}

void comprobar(int codigo) {
  if (codigo != SQLITE_OK) fallar(codigo);
}

}  // namespace

Conexion::Conexion(const std::filesystem::path& ruta, std::chrono::milliseconds espera)
    : espera_(espera), base_(nullptr, sqlite3_close) {
  // SQLite would make a new database, and so its -wal and -shm, writable by their owner alone. This
  // is closed before SQLite opens it, since a close drops the process's locks on a file.
  std::ignore = Descriptor{ruta, O_WRONLY | O_CREAT | O_EXCL};
  sqlite3* base = nullptr;
  const int codigo =
      sqlite3_open_v2(ruta.c_str(), &base,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  base_.reset(base);
  comprobar(codigo);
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

  sqlite3* base = base_.get();
  int copiadas = 0;
  sqlite3_wal_checkpoint_v2(base, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, &copiadas);
  // The next write starts the log over, in place, which is cheaper than growing it again. But that
  // it was copied is forgotten when the last station ends, so one that may write only once empties
  // it. A reader that kept it from being copied, such as a backup, is not waited for.
  if (copiadas < paginas || (!primera_vez && paginas < kPaginasMaximas)) return;
  sqlite3_busy_timeout(base, kEsperaALectoresMs);
  sqlite3_wal_checkpoint_v2(base, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_busy_timeout(base, static_cast<int>(espera_.count()));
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
