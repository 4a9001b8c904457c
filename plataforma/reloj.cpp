/*
 * Answers with the pinned instant while there is one, and otherwise reads the system clock. Date
 * and whole seconds come from a cached instant that is worked out again when the second changes.
 * ahora() puts the hundredths into its own copy.
 */
#include "plataforma/reloj.h"

#include <ctime>

namespace zun {
namespace {

std::optional<Instante> reloj_fijo;

/// Every record access reads the clock twice, so the calendar is consulted once a second.
const Instante& inicio_del_segundo(std::time_t segundo) {
  static std::time_t calculado = -1;
  static Instante instante;
  if (segundo != calculado) {
    std::tm local{};
    localtime_r(&segundo, &local);
    instante.fecha = (local.tm_year + 1900) * 10'000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    // 14:05:09 gives 14'050'900; the last two digits stay 00 for ahora() to fill.
    instante.hora = local.tm_hour * 1'000'000 + local.tm_min * 10'000 + local.tm_sec * 100;
    calculado = segundo;
  }
  return instante;
}

}  // namespace

Instante ahora() {
  if (reloj_fijo) return *reloj_fijo;
  std::timespec tiempo{};
  clock_gettime(CLOCK_REALTIME, &tiempo);
  Instante instante = inicio_del_segundo(tiempo.tv_sec);
  const Digitos<2> centesimas = tiempo.tv_nsec / 10'000'000;
  instante.hora[6] = centesimas[0];
  instante.hora[7] = centesimas[1];
  return instante;
}

void fijar_reloj(const std::optional<Instante>& instante) { reloj_fijo = instante; }

}  // namespace zun
