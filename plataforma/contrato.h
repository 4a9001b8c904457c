// Assertions of the module's own contracts. They stay on in every build: a broken one is a fault
// of ours, after which going on could store wrong data. Bad data and failing storage get a status.
#pragma once

namespace zun {

/// Says which contract broke, and where, and ends the process.
[[noreturn]] void contrato_roto(const char* condicion, const char* archivo, int linea);

}  // namespace zun

#define ZUN_EXIGE(condicion) \
  ((condicion) ? void(0) : ::zun::contrato_roto(#condicion, __FILE__, __LINE__))
