#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "plataforma/estado.h"
#include "plataforma/gestor/almacen.h"

namespace zun::gestor {

/// Inserts into a file in accelerated mode that wait to be stored together. Nobody else can write
/// to such a file, so each can be checked, and answered, at once.
class Lote {
 public:
  /// Refuses a record that repeats a unique key of the file or of the batch.
  Estado agregar(Almacen& almacen, const Archivo& archivo, const Registro& registro);

  /// Inserts the records, which stay in the batch until it is emptied.
  Estado guardar(Almacen& almacen, const Archivo& archivo);
  void vaciar() { *this = {}; }

  bool vacio() const { return registros_.empty(); }
  bool lleno() const;
  const Registro& ultimo() const { return registros_.back(); }

 private:
  std::vector<Registro> registros_;
  std::unordered_set<std::string> entradas_unicas_;
};

}  // namespace zun::gestor
