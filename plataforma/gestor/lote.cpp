#include "plataforma/gestor/lote.h"

namespace zun::gestor {

Estado Lote::agregar(Almacen& almacen, const Archivo& archivo, const Registro& registro) {
  std::vector<std::string> entradas;
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    if (archivo.estructura.llaves[llave].duplicados) continue;
    const std::string& entrada = entradas.emplace_back(entrada_de(archivo, llave, registro));
    if (entradas_unicas_.contains(entrada) || almacen.existe_entrada(entrada)) {
      return Estado::kDuplicado;
    }
  }
  entradas_unicas_.insert(entradas.begin(), entradas.end());
  registros_.push_back(registro);
  return Estado::kCorrecto;
}

Estado Lote::guardar(Almacen& almacen, const Archivo& archivo) {
  for (Registro& registro : registros_) {
    if (const Estado estado = almacen.insertar(archivo, registro); !correcto(estado)) return estado;
  }
  return Estado::kCorrecto;
}

bool Lote::lleno() const {
  constexpr std::size_t kMaximoDeRegistros = 8192;
  constexpr std::size_t kMaximoDeBytes = std::size_t{2} << 20;
  return registros_.size() >= kMaximoDeRegistros ||
         (!vacio() && registros_.size() * ultimo().datos.size() >= kMaximoDeBytes);
}

}  // namespace zun::gestor
