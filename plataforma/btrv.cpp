/*
 * Packs typed arguments into 16-bit words, calls the record manager by name through the call table
 * and turns its status word into an Estado. Every call here ends in Btrv::operar(). ArchivoDirecto
 * keeps the position block, path and record area that go with each call on an open file, while
 * TransaccionDirecta pairs a begun transaction with its end or abort.
 */
#include "plataforma/btrv.h"

#include <cstdint>
#include <utility>

#include "plataforma/llamadas.h"
#include "plataforma/ruta.h"

namespace zun {

Btrv Btrv::de_indexados() { return Btrv{"_INDEXADOS"}; }

Estado Btrv::operar(Operacion operacion, BloquePosicion& bloque, void* datos, std::size_t longitud,
                    void* llave, int num_llave) const {
  // A number that the word cannot hold must not wrap into another operation.
  if (!std::in_range<std::int16_t>(numero_de(operacion))) return Estado::kOperacionDesconocida;
  Binario16 palabra = numero_de(operacion);
  // Stands if the call never sets the word, so a call that could not be made does not read as
  // success.
  Binario16 estado = numero_de(Estado::kErrorDeDisco);
  Binario16 largo = longitud;
  Binario16 numero = num_llave;
  if (cliente_ == nullptr) {
    llamar(entrada_, palabra, estado, bloque, datos, largo, llave, numero);
  } else {
    llamar(entrada_, palabra, estado, bloque, datos, largo, llave, numero,
           cliente_->btrv_id_cliente, cliente_->btrv_num_cliente);
  }
  if (estado.valor() != 0) return static_cast<Estado>(estado.valor());
  // A shorter record than the caller expects is not one of its kind.
  const bool entero = !es_lectura(operacion) || std::cmp_equal(largo.valor(), longitud);
  // A read that reports 80 bytes for a 100-byte area fails here, even though its status was zero.
  return entero ? Estado::kCorrecto : Estado::kLongitudErronea;
}

Estado Btrv::operar_en_ruta(Operacion operacion, BloquePosicion& bloque, void* datos,
                            std::size_t longitud, std::string_view ruta, int num_llave) const {
  return operar(operacion, bloque, datos, longitud, como_argumento(ruta).data(), num_llave);
}

Estado Btrv::crear(std::string_view ruta, std::string bufer) const {
  BloquePosicion bloque;
  return operar_en_ruta(Operacion::kCrear, bloque, bufer.data(), bufer.size(), ruta);
}

Estado Btrv::transaccion(Operacion operacion) const {
  BloquePosicion sin_uso;
  return operar(operacion, sin_uso, &sin_uso, 0, &sin_uso, 0);
}

ArchivoDirecto::~ArchivoDirecto() { cerrar(); }

Estado ArchivoDirecto::abrir(Btrv btrv, std::string_view ruta, Modo modo, std::span<char> registro,
                             void* propietario) {
  // Comes first because closing the previous file needs the old path and record area, which the
  // next lines replace.
  cerrar();
  btrv_ = btrv;
  ruta_ = ruta;
  registro_ = registro;
  void* datos = propietario != nullptr ? propietario : registro.data();
  const Estado estado = btrv_.operar_en_ruta(Operacion::kAbrir, bloque_, datos, registro.size(),
                                             ruta, numero_de(modo));
  abierto_ = correcto(estado);
  return estado;
}

Estado ArchivoDirecto::cerrar() {
  // The flag is cleared before the call, so the destructor does not repeat a close that failed.
  if (!std::exchange(abierto_, false)) return Estado::kCorrecto;
  return btrv_.operar_en_ruta(Operacion::kCerrar, bloque_, registro_.data(), registro_.size(),
                              ruta_);
}

Estado ArchivoDirecto::operar(Operacion operacion, int num_llave, void* llave) {
  if (!abierto_) return Estado::kNoAbierto;
  return btrv_.operar(operacion, bloque_, registro_.data(), registro_.size(),
                      llave != nullptr ? llave : registro_.data(), num_llave);
}

TransaccionDirecta::TransaccionDirecta(Btrv btrv, Operacion inicio)
    : btrv_(btrv), estado_(btrv.transaccion(inicio)), propia_(correcto(estado_)) {
  // propia_ is already false here: joining an open transaction counts as success, but its end or
  // abort is left to whoever began it.
  if (estado_ == Estado::kTransaccionAbierta) estado_ = Estado::kCorrecto;
}

TransaccionDirecta::~TransaccionDirecta() {
  if (propia_) btrv_.transaccion(Operacion::kAbortarTransaccion);
}

Estado TransaccionDirecta::confirmar() {
  if (!propia_) return estado_;
  estado_ = btrv_.transaccion(Operacion::kTerminarTransaccion);
  // After a failed end the transaction stays owned, so the destructor aborts it; after a success a
  // second confirmar() sends nothing.
  propia_ = !correcto(estado_);
  return estado_;
}

}  // namespace zun
