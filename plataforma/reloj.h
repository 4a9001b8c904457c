// The system clock, in local time.
#pragma once

#include <compare>
#include <optional>

#include "plataforma/fecha.h"

namespace zun {

struct Instante {
  Fecha fecha;
  Hora hora;

  auto operator<=>(const Instante&) const = default;
};

Instante ahora();

/// Stops the clock at an instant, for tests; none lets it run again.
void fijar_reloj(const std::optional<Instante>& instante);

}  // namespace zun
