// The little of SQLite that the store needs, on the VFS that checksums its pages. A failure is
// thrown as a `Fallo`, but for that of a checkpoint, which only puts it off.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "plataforma/al_salir.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zun::gestor {

class Conexion : NoCopiable {
 public:
  /// Makes the database if it is missing, or holds no byte, with the statements of `esquema`,
  /// whole under another name before it takes its place: no other connection to it may be being
  /// made meanwhile, as stations connect one at a time. One whose pages carry no checksum, or the
  /// sum of the version before, is first converted in place, holding it alone; another connection
  /// that has it open meanwhile makes this fail. `reconocer` is a query that answers 1 for a
  /// database of the caller's kind, or one that holds nothing yet: another is refused, and one that
  /// would need a conversion is refused before anything is written to it. It waits `espera` for
  /// other connections, and `espera_de_escritura` for a write's own housekeeping, past which the
  /// write answers busy.
  Conexion(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
           std::chrono::milliseconds espera_de_escritura, const char* reconocer,
           const char* esquema);

  void ejecutar(const char* sql);
  std::int64_t leer_entero(const char* sql);

  bool en_transaccion() const;

  /// Forces to disk what was committed without a sync.
  void sincronizar();

  /// Whether the last failure was that of a write, so that what was being written is incomplete,
  /// or a wait that ran out before anything was written.
  bool fallo_una_escritura() const;

  /// To be called after a commit, before anybody else can write: copies a log that has grown long
  /// into the database, so that it can start over. A failure only puts that off.
  void acotar_wal() noexcept;

 private:
  friend class Sentencia;

  std::filesystem::path ruta_;
  bool ha_confirmado_ = false;
  int paginas_en_wal_ = 0;  ///< As of the last commit that wrote any.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> base_;
  /// Empties the log, waiting for readers only a moment: a connection of its own, made when first
  /// needed, so that its wait is its own.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> vaciadora_;
};

/// A statement, prepared once. Parameters are integers or bytes.
class Sentencia {
 public:
  /// The first row of a query, valid while this object lives.
  class Fila : NoCopiable {
   public:
    ~Fila();
    explicit operator bool() const { return existe_; }
    std::int64_t entero(int columna) const;
    std::string_view bytes(int columna) const;

   private:
    friend class Sentencia;
    explicit Fila(sqlite3_stmt* sentencia);
    sqlite3_stmt* sentencia_;
    bool existe_;
  };

  Sentencia(Conexion& conexion, const char* sql);

  /// Bytes are not copied: they must outlive the row.
  template <class... Parametros>
  Fila consultar(const Parametros&... parametros) {
    [[maybe_unused]] int lugar = 0;
    (ligar(++lugar, parametros), ...);
    return Fila{sentencia_.get()};
  }

  /// Runs a change, and tells whether it touched any row.
  template <class... Parametros>
  bool ejecutar(const Parametros&... parametros) {
    consultar(parametros...);
    return hubo_cambios();
  }

 private:
  void ligar(int lugar, std::int64_t entero);
  void ligar(int lugar, std::string_view bytes);
  bool hubo_cambios() const;

  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> sentencia_;
};

}  // namespace zun::gestor
