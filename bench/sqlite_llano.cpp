/*
 * Keeps each record as a blob in a table that also has one blob column and one index for each of
 * its keys. A `Base` opens and tunes the connection; a `Tabla` creates its table and prepares its
 * statements once, then binds and steps them again for each call. `leer` remembers the row that it
 * found, and `actualizar` writes to that row. A failed check becomes an exception with SQLite's
 * own message.
 */
#include "bench/sqlite_llano.h"

#include <stdexcept>
#include <utility>

#include "plataforma/campos.h"

namespace zun::bench {
namespace {

// The message is that of the latest call on the connection, so check a result before making
// another call on it.
void exigir(bool condicion, sqlite3* base) {
  if (!condicion) throw std::runtime_error(std::string("plain SQLite: ") + sqlite3_errmsg(base));
}

// SQLITE_STATIC makes SQLite keep the pointer and not a copy, so `bytes` must outlive the step.
// The binding outlasts a reset, which is why callers bind again before they step.
void ligar(const Base::Sentencia& sentencia, int lugar, std::string_view bytes) {
  sqlite3_bind_blob64(sentencia.get(), lugar, bytes.data(), bytes.size(), SQLITE_STATIC);
}

void completar(const Base::Sentencia& sentencia) {
  exigir(sqlite3_step(sentencia.get()) == SQLITE_DONE, sqlite3_db_handle(sentencia.get()));
  sqlite3_reset(sentencia.get());
}

// The view points into SQLite's memory and dies at the next step or reset of the statement: `leer`
// copies it first, and a visitor must copy what it wants to keep.
std::string_view registro_en(const Base::Sentencia& sentencia) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(sentencia.get(), 0));
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(sentencia.get(), 0))};
}

}  // namespace

Base::Base(const std::filesystem::path& ruta) {
  sqlite3* base = nullptr;
  const int codigo =
      sqlite3_open_v2(ruta.c_str(), &base,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Taken over before the check, because a failed open can still leave a handle, which has to be
  // closed and which holds the error message.
  base_.reset(base);
  exigir(codigo == SQLITE_OK, base);
  ejecutar(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -16384;"
      "PRAGMA wal_autocheckpoint = 4096; PRAGMA secure_delete = OFF");
}

void Base::ejecutar(const std::string& sql) {
  exigir(sqlite3_exec(base_.get(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK,
         base_.get());
}

Base::Sentencia Base::preparar(const std::string& sql) {
  sqlite3_stmt* sentencia = nullptr;
  exigir(sqlite3_prepare_v2(base_.get(), sql.c_str(), -1, &sentencia, nullptr) == SQLITE_OK,
         base_.get());
  // The statement must be finalized before its connection closes, since `sqlite3_close` refuses
  // while any remain. A `Tabla` must therefore go before its `Base`.
  return {sentencia, sqlite3_finalize};
}

Tabla::Tabla(Base& base, const std::string& nombre, std::vector<Llave> llaves)
    : llaves_(std::move(llaves)) {
  std::string columnas;
  std::string valores;
  for (std::size_t i = 0; i < llaves_.size(); ++i) {
    columnas += unir("llave", std::to_string(i), " BLOB, ");
    valores += "?, ";
  }
  // The table and its indexes come before the statements, which cannot be prepared on a table that
  // does not exist. With two keys the columns are llave0, llave1 and datos, and the insert ends in
  // `VALUES (?, ?, ?)`.
  base.ejecutar(unir("CREATE TABLE IF NOT EXISTS ", nombre, " (", columnas, "datos BLOB)"));
  for (std::size_t i = 0; i < llaves_.size(); ++i) {
    const std::string llave = "llave" + std::to_string(i);
    base.ejecutar(unir("CREATE ", llaves_[i].duplicados ? "" : "UNIQUE", " INDEX IF NOT EXISTS ",
                       nombre, "_", llave, " ON ", nombre, " (", llave, ")"));
    const std::string consulta = unir("SELECT datos, rowid FROM ", nombre, " WHERE ", llave);
    leer_.push_back(base.preparar(consulta + " = ?"));
    recorrer_.push_back(base.preparar(unir(consulta, " BETWEEN ? AND ? ORDER BY ", llave)));
  }
  insertar_ = base.preparar(unir("INSERT INTO ", nombre, " VALUES (", valores, "?)"));
  actualizar_ = base.preparar(unir("UPDATE ", nombre, " SET datos = ? WHERE rowid = ?"));
  vaciar_ = base.preparar("DELETE FROM " + nombre);
}

void Tabla::insertar(std::string_view registro) {
  std::vector<std::string> valores;
  // The values are all stored before any is bound, as a growing vector could move strings that
  // SQLite already points to.
  for (const Llave& llave : llaves_) valores.push_back(llave.valor_en(registro));
  int lugar = 0;
  for (const std::string& valor : valores) ligar(insertar_, ++lugar, valor);
  ligar(insertar_, ++lugar, registro);
  completar(insertar_);
}

const std::string& Tabla::leer(std::string_view modelo, std::size_t llave) {
  const Base::Sentencia& consulta = leer_[llave];
  const std::string valor = llaves_[llave].valor_en(modelo);
  ligar(consulta, 1, valor);
  exigir(sqlite3_step(consulta.get()) == SQLITE_ROW, sqlite3_db_handle(consulta.get()));
  registro_ = registro_en(consulta);
  fila_ = sqlite3_column_int64(consulta.get(), 1);
  sqlite3_reset(consulta.get());
  return registro_;
}

void Tabla::actualizar(std::string_view registro) {
  ligar(actualizar_, 1, registro);
  // The row comes from the last `leer`, so that call has to come first: an update that matches no
  // row still completes without an error.
  sqlite3_bind_int64(actualizar_.get(), 2, fila_);
  completar(actualizar_);
}

void Tabla::recorrer(std::size_t llave, const std::string& prefijo,
                     const std::function<void(std::string_view)>& visitar) {
  const Base::Sentencia& consulta = recorrer_[llave];
  // Blobs compare byte by byte, with the shorter first, so the range from "0001" to "0001\xFF"
  // takes in "0001" and "00012" but not "0002". A byte of 0xFF right after the prefix is the limit
  // of this.
  const std::string tope = prefijo + '\xFF';
  ligar(consulta, 1, prefijo);
  ligar(consulta, 2, tope);
  while (sqlite3_step(consulta.get()) == SQLITE_ROW) visitar(registro_en(consulta));
  // The loop ends on an error as well as on the last row; the reset returns the error of the last
  // step and so tells them apart.
  exigir(sqlite3_reset(consulta.get()) == SQLITE_OK, sqlite3_db_handle(consulta.get()));
}

void Tabla::vaciar() { completar(vaciar_); }

}  // namespace zun::bench
