/*
 * Writes the message to standard error first, because `abort` runs no destructors or exit
 * handlers.
 */
#include "plataforma/contrato.h"

#include <cstdio>
#include <cstdlib>

namespace zun {

void contrato_roto(const char* condicion, const char* archivo, int linea) {
  std::fprintf(stderr, "zundaliveras: %s:%d: a contract of the module is broken: %s\n", archivo,
               linea, condicion);
  std::abort();
}

}  // namespace zun
