#pragma once

#include <cstddef>
#include <string_view>

#include "plataforma/btrv.h"
#include "plataforma/estructura.h"

namespace zun {

/// An indexed file: fixed records under one unique key, their first `LongitudLlave` bytes. It is
/// kept by the record manager, index included, and takes part in the station's transaction.
template <Plano Registro, std::size_t LongitudLlave>
class ArchivoIndexado {
 public:
  /// Makes the file empty, in the place of any file of that path. It is left closed.
  [[nodiscard]] static Estado crear(std::string_view ruta) {
    const Estructura estructura{sizeof(Registro), {llave_unica({{1, LongitudLlave}})}};
    return Btrv::de_indexados().crear(ruta, estructura.codificar());
  }

  [[nodiscard]] Estado abrir(std::string_view ruta, Modo modo = Modo::kNormal) {
    return archivo_.abrir(Btrv::de_indexados(), ruta, modo, area_de(area_));
  }
  Estado cerrar() { return archivo_.cerrar(); }
  bool abierto() const { return archivo_.abierto(); }

  /// Reads by the key that the record holds. A read that fails leaves the record as it was.
  [[nodiscard]] Estado leer(Registro& registro) { return operar(Operacion::kLeerIgual, registro); }
  [[nodiscard]] Estado leer_primero(Registro& registro) {
    return operar(Operacion::kLeerPrimero, registro);
  }
  [[nodiscard]] Estado leer_siguiente(Registro& registro) {
    return operar(Operacion::kLeerSiguiente, registro);
  }
  [[nodiscard]] Estado escribir(Registro registro) {
    return operar(Operacion::kInsertar, registro);
  }

  /// Deletes the record last read.
  [[nodiscard]] Estado borrar() { return archivo_.operar(Operacion::kBorrar); }

 private:
  Estado operar(Operacion operacion, Registro& registro) {
    area_ = registro;
    const Estado estado = archivo_.operar(operacion);
    registro = area_;
    return estado;
  }

  Registro area_;
  ArchivoDirecto archivo_;
};

}  // namespace zun
