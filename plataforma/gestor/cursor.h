#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/estado.h"
#include "plataforma/gestor/almacen.h"
#include "plataforma/gestor/lote.h"

namespace zun::gestor {

/// The place of one open file in the order of one of its keys, and its current record.
class Cursor {
 public:
  /// Runs a get. `valor` is read only by the gets that search for one. After a failure there is
  /// no current record.
  Estado leer(Almacen& almacen, const Lote& lote, const Archivo& archivo, Operacion operacion,
              std::size_t llave, const char* valor);

  /// Makes a record that was just written the current one.
  void situar(std::size_t llave, Registro registro);

  /// Follows its record when the batch in which it may have been waiting has been stored.
  void numerar(const Lote& lote) { registro_.id = lote.numero_definitivo(registro_.id); }

  /// Leaves no current record; a scan goes on from where it was.
  void soltar() { vigente_ = false; }

  const Registro* actual() const { return vigente_ ? &registro_ : nullptr; }

 private:
  enum class Lugar { kNinguno, kEnRegistro, kAntesDelPrimero, kTrasElUltimo };

  Tramo tramo_contiguo(const Archivo& archivo, Sentido sentido) const;

  Lugar lugar_ = Lugar::kNinguno;
  std::size_t llave_ = 0;
  Registro registro_;
  bool vigente_ = false;
};

}  // namespace zun::gestor
