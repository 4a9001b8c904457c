#pragma once

#include <cstddef>

#include "plataforma/llamadas.h"

namespace zun::suite {

/// A neighbour that takes N arguments and has nothing to do with them.
template <std::size_t N>
struct SinEfecto {
  void ejecutar(Argumentos argumentos) {
    if (argumentos.size() != N) rechazar_argumentos(N, argumentos.size());
  }
};

}  // namespace zun::suite
