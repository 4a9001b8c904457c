// The store: every keyed file of the installation, in three tables of one database.
//
//   archivos   one row per file: its path and its create buffer
//   registros  one row per record, numbered in the order of insertion
//   entradas   one row per key of each record, in an order that makes every get one range query
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/estado.h"
#include "plataforma/estructura.h"
#include "plataforma/gestor/sqlite.h"

namespace zun::gestor {

struct Archivo {
  std::int64_t id = 0;
  Estructura estructura;
};

struct Registro {
  std::int64_t id = 0;
  std::string datos;

  bool operator==(const Registro&) const = default;
};

/// The key entries from `desde` up to but not including `hasta`.
struct Tramo {
  std::string desde;
  std::string hasta;
};

enum class Sentido { kAdelante, kAtras };

/// Every entry of one key of a file.
Tramo tramo_de_llave(const Archivo& archivo, std::size_t llave);

/// The entries in which a key has this value.
Tramo tramo_de_valor(const Archivo& archivo, std::size_t llave, std::string_view valor);

/// A record's entry under a key: file, key number, value and, among duplicates, its own number.
std::string entrada_de(const Archivo& archivo, std::size_t llave, const Registro& registro);

/// Changes require `empezar`, and one that is refused has changed nothing. After a `Fallo` the
/// only thing left to do is `deshacer`. Reads outside a change share one snapshot, from the first
/// until `soltar_lectura` or the next `empezar`.
class Almacen {
 public:
  /// Waits `espera` for other stations, and `espera_de_escritura` at the housekeeping of a write.
  Almacen(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
          std::chrono::milliseconds espera_de_escritura)
      : conexion_(ruta, espera, espera_de_escritura) {}

  /// A durable change is on disk when it is confirmed; any other at the next `sincronizar`.
  void empezar(bool durable);
  /// Tells whether it forced everything so far to disk. One that fails cannot come back at a
  /// later start, or else a message says so.
  bool confirmar();
  void deshacer() noexcept;
  /// Lets later reads see what others have committed since the snapshot began.
  void soltar_lectura() noexcept;
  /// What it commits stays committed if this fails, and the message says so.
  void sincronizar();

  std::optional<Archivo> buscar_archivo(const std::string& ruta);
  bool existe_archivo(std::int64_t id);
  std::int64_t crear_archivo(const std::string& ruta, const Estructura& estructura);
  void quitar_archivo(const Archivo& archivo);
  void renombrar_archivo(std::int64_t id, const std::string& ruta);

  /// The record of the first entry of a range of a key, or of its last.
  std::optional<Registro> buscar(const Archivo& archivo, std::size_t llave, const Tramo& tramo,
                                 Sentido sentido);
  /// Whether a record is still stored as it was read.
  bool sigue_igual(const Archivo& archivo, const Registro& leido);
  bool existe_entrada(const std::string& entrada);

  /// Gives the record its number.
  Estado insertar(const Archivo& archivo, Registro& registro);
  /// `leido` is the record as it was read; `nuevo` has the same number.
  Estado actualizar(const Archivo& archivo, const Registro& leido, const Registro& nuevo);
  Estado borrar(const Archivo& archivo, const Registro& leido);

 private:
  /// A connection to a database that has the schema, on which the statements can be prepared.
  struct Base : Conexion {
    Base(const std::filesystem::path& ruta, std::chrono::milliseconds espera,
         std::chrono::milliseconds espera_de_escritura);
  };

  void leer();
  void tachar_confirmacion();
  std::int64_t& ultimo_id();
  void quitar_entrada(const std::string& entrada, const Registro& registro);
  Estado admitir_cambio(const Archivo& archivo, const Registro& leido, const Registro& nuevo);

  Base conexion_;
  std::optional<bool> durable_;  ///< How the connection is set to commit, if that is known.
  bool escribiendo_ = false;
  bool hubo_cambios_ = false;
  bool hubo_bajas_ = false;
  std::optional<std::int64_t> ultimo_id_;

  Sentencia empezar_{conexion_, "BEGIN IMMEDIATE"};
  Sentencia empezar_lectura_{conexion_, "BEGIN"};
  Sentencia confirmar_{conexion_, "COMMIT"};
  Sentencia deshacer_{conexion_, "ROLLBACK"};
  Sentencia leer_ultimo_id_{
      conexion_, "SELECT max(ultimo, ifnull((SELECT max(id) FROM registros), 0)) FROM numeracion"};
  Sentencia guardar_ultimo_id_{conexion_, "UPDATE numeracion SET ultimo = ?"};

  Sentencia buscar_archivo_{conexion_, "SELECT id, estructura FROM archivos WHERE ruta = ?"};
  Sentencia existe_archivo_{conexion_, "SELECT 1 FROM archivos WHERE id = ?"};
  Sentencia crear_archivo_{conexion_, "INSERT INTO archivos (ruta, estructura) VALUES (?, ?)"};
  Sentencia quitar_archivo_{conexion_, "DELETE FROM archivos WHERE id = ?"};
  Sentencia renombrar_archivo_{conexion_, "UPDATE archivos SET ruta = ? WHERE id = ?"};
  Sentencia quitar_registros_{conexion_,
                              "DELETE FROM registros WHERE id IN "
                              "(SELECT registro FROM entradas WHERE entrada >= ? AND entrada < ?)"};
  Sentencia quitar_entradas_{conexion_, "DELETE FROM entradas WHERE entrada >= ? AND entrada < ?"};

  Sentencia buscar_primero_{conexion_,
                            "SELECT id, datos, entrada FROM entradas "
                            "LEFT JOIN registros ON id = registro "
                            "WHERE entrada >= ? AND entrada < ? ORDER BY entrada"};
  Sentencia buscar_ultimo_{conexion_,
                           "SELECT id, datos, entrada FROM entradas "
                           "LEFT JOIN registros ON id = registro "
                           "WHERE entrada >= ? AND entrada < ? ORDER BY entrada DESC"};
  Sentencia existe_entrada_{conexion_, "SELECT 1 FROM entradas WHERE entrada = ?"};
  Sentencia insertar_entrada_{conexion_, "INSERT OR IGNORE INTO entradas VALUES (?, ?)"};
  Sentencia borrar_entrada_{conexion_, "DELETE FROM entradas WHERE entrada = ? AND registro = ?"};
  Sentencia insertar_registro_{conexion_, "INSERT INTO registros VALUES (?, ?, ?)"};
  Sentencia actualizar_registro_{
      conexion_, "UPDATE registros SET datos = ? WHERE id = ? AND archivo = ? AND datos = ?"};
  Sentencia borrar_registro_{conexion_,
                             "DELETE FROM registros WHERE id = ? AND archivo = ? AND datos = ?"};
};

}  // namespace zun::gestor
