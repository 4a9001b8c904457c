// The record manager's vocabulary: operations, statuses and open modes. The file-access programs
// speak it too, as digit fields.
#pragma once

#include <cstddef>

#include "plataforma/campos.h"

namespace zun {

enum class Operacion {
  kAbrir = 0,
  kCerrar = 1,
  kInsertar = 2,
  kActualizar = 3,
  kBorrar = 4,
  kLeerIgual = 5,
  kLeerSiguiente = 6,
  kLeerAnterior = 7,
  kLeerMayor = 8,
  kLeerMayorOIgual = 9,
  kLeerMenor = 10,
  kLeerMenorOIgual = 11,
  kLeerPrimero = 12,
  kLeerUltimo = 13,
  kCrear = 14,
  kIniciarTransaccion = 19,
  kTerminarTransaccion = 20,
  kAbortarTransaccion = 21,
  kDesbloquear = 27,
  kIniciarTransaccionConcurrente = 1419,
  /// With the lock bias that asks not to wait: it takes the write turn only if nobody holds it.
  kIniciarTransaccionSinEspera = 519,
};

constexpr bool es_lectura(Operacion operacion) {
  return operacion >= Operacion::kLeerIgual && operacion <= Operacion::kLeerUltimo;
}

enum class Estado {
  kCorrecto = 0,
  kOperacionDesconocida = 1,
  kErrorDeDisco = 2,
  kNoAbierto = 3,
  kNoEncontrado = 4,
  kDuplicado = 5,
  kLlaveInexistente = 6,
  kLlaveCambiada = 7,
  kSinRegistroActual = 8,
  kFinDeArchivo = 9,
  kLlaveNoModificable = 10,
  kRutaInvalida = 11,
  kArchivoInexistente = 12,
  kDiscoLleno = 18,
  kLongitudErronea = 22,
  kCreacionInvalida = 25,
  kTransaccionAbierta = 37,
  kSinTransaccion = 39,
  kSoloLectura = 46,
  kArchivoExistente = 59,
  kConflicto = 80,
  kBloqueado = 84,
  kArchivoEnUso = 85,
  kArchivoPerdido = 3006,
};

enum class Modo { kNormal = 0, kAcelerado = -1, kLectura = -2 };

/// The number of an operation, status or mode.
template <class Enumerado>
constexpr int numero_de(Enumerado valor) requires std::is_enum_v<Enumerado> {
  return static_cast<int>(valor);
}

/// The status in a digit field. Anything but digits counts as a failure.
template <std::size_t N>
constexpr Estado estado_en(const Digitos<N>& campo) {
  return static_cast<Estado>(campo.valor().value_or(numero_de(Estado::kErrorDeDisco)));
}

constexpr bool correcto(Estado estado) { return estado == Estado::kCorrecto; }

/// A read by key found nothing. A file that does not exist reads as empty.
constexpr bool no_hallado(Estado estado) {
  return estado == Estado::kNoEncontrado || estado == Estado::kNoAbierto;
}

/// A scan has no more records. A file that does not exist reads as empty.
constexpr bool fin_de_datos(Estado estado) {
  return estado == Estado::kFinDeArchivo || estado == Estado::kNoAbierto;
}

/// An answer that callers act on themselves, so that nobody shows it as an error.
constexpr bool es_habitual(Estado estado) {
  return correcto(estado) || no_hallado(estado) || fin_de_datos(estado) ||
         estado == Estado::kDuplicado;
}

}  // namespace zun
