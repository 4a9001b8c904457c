// Plain SQLite: the same records read and written with prepared statements, one table with its
// indexes for each file.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/estructura.h"

namespace zun::bench {

class Base {
 public:
  /// In WAL mode with synced commits, and with the cache that the library has.
  explicit Base(const std::filesystem::path& ruta);

  void ejecutar(const std::string& sql);

  using Sentencia = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
  Sentencia preparar(const std::string& sql);

 private:
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> base_{nullptr, sqlite3_close};
};

/// Throws if a statement fails, or a record that is read by key is not there.
class Tabla {
 public:
  Tabla(Base& base, const std::string& nombre, std::vector<Llave> llaves);

  void insertar(std::string_view registro);

  /// Reads the record that has the same value of a key as `modelo`.
  const std::string& leer(std::string_view modelo, std::size_t llave = 0);

  /// Rewrites the record last read; its keys stay.
  void actualizar(std::string_view registro);

  /// Visits the records whose value of a key starts with `prefijo`, in the order of that key.
  void recorrer(std::size_t llave, const std::string& prefijo,
                const std::function<void(std::string_view)>& visitar);

  void vaciar();

 private:
  std::vector<Llave> llaves_;
  std::vector<Base::Sentencia> leer_;
  std::vector<Base::Sentencia> recorrer_;
  Base::Sentencia insertar_{nullptr, nullptr};
  Base::Sentencia actualizar_{nullptr, nullptr};
  Base::Sentencia vaciar_{nullptr, nullptr};
  std::int64_t fila_ = 0;
  std::string registro_;
};

}  // namespace zun::bench
