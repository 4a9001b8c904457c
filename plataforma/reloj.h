// The system clock, in local time.
#pragma once

#include <optional>

#include "plataforma/fecha.h"

namespace zun {

struct Instante {
  Fecha fecha;
  Hora hora;

  friend bool operator<(const Instante& a, const Instante& b) {
    return a.fecha != b.fecha ? a.fecha < b.fecha : a.hora < b.hora;
  }
};

Instante ahora();

/// Stops the clock at an instant, for tests; none lets it run again.
void fijar_reloj(const std::optional<Instante>& instante);

}  // namespace zun
