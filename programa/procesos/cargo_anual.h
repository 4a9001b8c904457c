// The work file through which the yearly welfare charge hands its members to the listing.
#pragma once

#include <cstddef>
#include <string_view>

#include "plataforma/campos.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"

namespace zun {

/// What error messages call the file.
inline constexpr std::string_view kTrabajoCargoAnual = "TRABAJO";

using NombreTrabajo = Texto<42>;

struct LlaveCargoAnual {
  Texto<4> agencia;
  Texto<3> grupo;
  Texto<3> moneda;
  Texto<8> socio;
};
static_assert(sizeof(LlaveCargoAnual) == 18);

/// A member whom the run has charged.
struct RegCargoAnual {
  LlaveCargoAnual llave;
  Texto<35> nombre;
  Fecha fecha_ingreso;
  ImporteSinSigno importe;
  Texto<1> indicador = "1";
};
static_assert(sizeof(RegCargoAnual) == 70);
static_assert(offsetof(RegCargoAnual, importe) == 61);

}  // namespace zun
