#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "plataforma/estado.h"
#include "plataforma/gestor/almacen.h"

namespace zun::gestor {

/// Writes to a file in accelerated mode that wait to be stored together: inserts, and updates that
/// change no key. Nobody else can write to such a file, so each can be checked, and answered, at
/// once. Until it is stored, an inserted record has a provisional number, which is negative.
class Lote {
 public:
  /// Refuses a record that repeats a unique key of the file or of the batch.
  Estado insertar(Almacen& almacen, const Archivo& archivo, Registro& registro);
  /// Requires that the two records have the same number and keys.
  Estado actualizar(Almacen& almacen, const Archivo& archivo, const Registro& leido,
                    const Registro& nuevo);

  /// What `Almacen::buscar` would find if the batch were stored. Unless it is empty, the range must
  /// be that of one value of a unique key.
  std::optional<Registro> buscar(Almacen& almacen, const Archivo& archivo, std::size_t llave,
                                 const Tramo& tramo, Sentido sentido) const;

  /// Makes the writes, which stay in the batch until it is emptied.
  Estado guardar(Almacen& almacen, const Archivo& archivo);
  /// The number under which `guardar` has stored the record that had this one.
  std::int64_t numero_definitivo(std::int64_t id) const;
  void vaciar() { *this = {}; }

  bool vacio() const { return altas_.empty() && cambios_.empty(); }
  bool lleno(const Archivo& archivo) const;

 private:
  struct Cambio {
    Registro guardado;
    Registro nuevo;
  };

  std::vector<Registro> altas_;
  std::unordered_map<std::string, std::size_t> entradas_unicas_;  ///< To their places in `altas_`.
  std::vector<std::int64_t> numeros_;                             ///< Given to those by `guardar`.
  std::map<std::int64_t, Cambio> cambios_;  ///< Of stored records, by their numbers.
};

}  // namespace zun::gestor
