/*
 * Turns each get into a half-open range of one key's entries and a direction, and has the batch
 * search it together with the store. The range comes from the value sought or, for the next and
 * previous gets, from the cursor's place. That place outlives the current record, so a scan can go
 * on after soltar.
 */
#include "plataforma/gestor/cursor.h"

#include <utility>

namespace zun::gestor {
namespace {

Sentido sentido_de(Operacion operacion) {
  using enum Operacion;
  const bool atras = operacion == kLeerAnterior || operacion == kLeerMenor ||
                     operacion == kLeerMenorOIgual || operacion == kLeerUltimo;
  return atras ? Sentido::kAtras : Sentido::kAdelante;
}

/// The entries among which a get that does not go on from a position looks.
Tramo tramo_buscado(const Archivo& archivo, Operacion operacion, std::size_t llave,
                    const char* valor) {
  using enum Operacion;
  Tramo todas = tramo_de_llave(archivo, llave);
  if (operacion == kLeerPrimero || operacion == kLeerUltimo) return todas;
  // With entries for 10, 20, 20 and 30 and the value 20, kLeerMayor starts after the second 20 and
  // finds 30, while kLeerMenor stops before the first 20 and, going backwards, finds 10.
  Tramo iguales =
      tramo_de_valor(archivo, llave, {valor, archivo.estructura.llaves[llave].longitud()});
  switch (operacion) {
    case kLeerMayor:
      return {iguales.hasta, todas.hasta};
    case kLeerMayorOIgual:
      return {iguales.desde, todas.hasta};
    case kLeerMenor:
      return {todas.desde, iguales.desde};
    case kLeerMenorOIgual:
      return {todas.desde, iguales.hasta};
    default:
      return iguales;
  }
}

}  // namespace

Estado Cursor::leer(Almacen& almacen, const Lote& lote, const Archivo& archivo, Operacion operacion,
                    std::size_t llave, const char* valor) {
  soltar();
  const bool continua =
      operacion == Operacion::kLeerSiguiente || operacion == Operacion::kLeerAnterior;
  if (continua && lugar_ == Lugar::kNinguno) return Estado::kSinRegistroActual;
  if (continua && llave != llave_) return Estado::kLlaveCambiada;

  const Sentido sentido = sentido_de(operacion);
  const Tramo tramo =
      continua ? tramo_contiguo(archivo, sentido) : tramo_buscado(archivo, operacion, llave, valor);
  if (auto registro = lote.buscar(almacen, archivo, llave, tramo, sentido)) {
    situar(llave, std::move(*registro));
    return Estado::kCorrecto;
  }
  if (operacion == Operacion::kLeerIgual) {
    // A failed equal get loses the place as well, so a next or previous get after it answers
    // kSinRegistroActual.
    lugar_ = Lugar::kNinguno;
    return Estado::kNoEncontrado;
  }
  llave_ = llave;
  lugar_ = sentido == Sentido::kAdelante ? Lugar::kTrasElUltimo : Lugar::kAntesDelPrimero;
  return Estado::kFinDeArchivo;
}

void Cursor::situar(std::size_t llave, Registro registro) {
  lugar_ = Lugar::kEnRegistro;
  llave_ = llave;
  registro_ = std::move(registro);
  vigente_ = true;
}

Tramo Cursor::tramo_contiguo(const Archivo& archivo, Sentido sentido) const {
  Tramo tramo = tramo_de_llave(archivo, llave_);
  const bool adelante = sentido == Sentido::kAdelante;
  if (lugar_ == Lugar::kEnRegistro && adelante) {
    // The entry plus a zero byte is the smallest string above it, so the range starts just past
    // the record.
    tramo.desde = entrada_de(archivo, llave_, registro_) + '\0';
  } else if (lugar_ == Lugar::kEnRegistro) {
    tramo.hasta = entrada_de(archivo, llave_, registro_);
  } else if (adelante == (lugar_ == Lugar::kTrasElUltimo)) {
    // Going further beyond an end gives an empty range. Turning round keeps the whole key, so a
    // previous get after the end finds the last record.
    tramo.hasta = tramo.desde;
  }
  return tramo;
}

}  // namespace zun::gestor
