#include "plataforma/contrato.h"

#include <cstdio>
#include <cstdlib>

namespace zun {

void contrato_roto(const char* condicion, std::source_location lugar) {
  std::fprintf(stderr, "zundaliveras: %s:%u: a contract of the module is broken: %s\n",
               lugar.file_name(), lugar.line(), condicion);
  std::abort();
}

}  // namespace zun
