/*
 * Keeps pending writes in memory and answers each by checking the batch as well as the store.
 * Inserts queue in `altas_` and updates of stored records in `cambios_`, and `buscar` lays both
 * over what the store holds. `guardar` writes them out and notes the final numbers, which
 * `numero_definitivo` can give until `vaciar` clears everything.
 */
#include "plataforma/gestor/lote.h"

#include <algorithm>
#include <utility>

#include "plataforma/contrato.h"

namespace zun::gestor {
namespace {

// Place 0 becomes -1 and place 4 becomes -5, so no provisional number is 0; `lugar_de` undoes it.
std::int64_t provisional_de(std::size_t lugar) { return -1 - static_cast<std::int64_t>(lugar); }
std::size_t lugar_de(std::int64_t provisional) {
  return static_cast<std::size_t>(-1 - provisional);
}

}  // namespace

Estado Lote::insertar(Almacen& almacen, const Archivo& archivo, Registro& registro) {
  std::vector<std::string> entradas;
  for (std::size_t llave = 0; llave < archivo.estructura.llaves.size(); ++llave) {
    if (archivo.estructura.llaves[llave].duplicados) continue;
    const std::string& entrada = entradas.emplace_back(entrada_de(archivo, llave, registro));
    if (entradas_unicas_.contains(entrada) || almacen.existe_entrada(entrada)) {
      return Estado::kDuplicado;
    }
  }
  // Entered only once every unique key has passed, so a refused record leaves no trace, and before
  // `push_back`, while the size is still the record's place.
  for (std::string& entrada : entradas) entradas_unicas_.emplace(std::move(entrada), altas_.size());
  registro.id = provisional_de(altas_.size());
  altas_.push_back(registro);
  return Estado::kCorrecto;
}

Estado Lote::actualizar(Almacen& almacen, const Archivo& archivo, const Registro& leido,
                        const Registro& nuevo) {
  ZUN_EXIGE(leido.id == nuevo.id);
  ZUN_EXIGE(std::ranges::all_of(archivo.estructura.llaves, [&](const Llave& llave) {
    return llave.valor_en(leido.datos) == llave.valor_en(nuevo.datos);
  }));
  if (leido.id < 0) {
    altas_[lugar_de(leido.id)] = nuevo;
    return Estado::kCorrecto;
  }
  // Compared with the store only at the first change; later ones start from the batch's version,
  // which the store does not have yet.
  if (!cambios_.contains(leido.id) && !almacen.sigue_igual(archivo, leido)) {
    return Estado::kConflicto;
  }
  // An existing change keeps its `guardado`: A to B, then B to C, is stored as A to C.
  cambios_.try_emplace(leido.id, Cambio{leido}).first->second.nuevo = nuevo;
  return Estado::kCorrecto;
}

std::optional<Registro> Lote::buscar(Almacen& almacen, const Archivo& archivo, std::size_t llave,
                                     const Tramo& tramo, Sentido sentido) const {
  ZUN_EXIGE(vacio() ||
            (!archivo.estructura.llaves[llave].duplicados && tramo.hasta == tramo.desde + '\xFF'));
  if (const auto alta = entradas_unicas_.find(tramo.desde); alta != entradas_unicas_.end()) {
    return altas_[alta->second];
  }
  auto registro = almacen.buscar(archivo, llave, tramo, sentido);
  if (registro && cambios_.contains(registro->id)) return cambios_.at(registro->id).nuevo;
  return registro;
}

Estado Lote::guardar(Almacen& almacen, const Archivo& archivo) {
  for (const auto& [id, cambio] : cambios_) {
    const Estado estado = almacen.actualizar(archivo, cambio.guardado, cambio.nuevo);
    if (!correcto(estado)) return estado;
  }
  numeros_.clear();
  // Each record is copied, so that `altas_` keeps its provisional numbers while `numeros_`
  // collects the final ones in the same order.
  for (Registro registro : altas_) {
    if (const Estado estado = almacen.insertar(archivo, registro); !correcto(estado)) return estado;
    numeros_.push_back(registro.id);
  }
  return Estado::kCorrecto;
}

std::int64_t Lote::numero_definitivo(std::int64_t id) const {
  return id < 0 ? numeros_[lugar_de(id)] : id;
}

bool Lote::lleno(const Archivo& archivo) const {
  constexpr std::size_t kMaximoDeRegistros = 8192;
  constexpr std::size_t kMaximoDeBytes = std::size_t{2} << 20;
  const std::size_t registros = altas_.size() + cambios_.size();
  // Records of 512 bytes fill the batch at 4096, by size; those of 100 bytes at 8192, by count.
  return registros >= kMaximoDeRegistros ||
         registros * archivo.estructura.longitud_registro >= kMaximoDeBytes;
}

}  // namespace zun::gestor
