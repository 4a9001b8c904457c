// What a front end and the account statements share. The front end creates the user's work file,
// empties it and shows it; a statement only adds its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "COPYS/area_comun.h"
#include "plataforma/campos.h"

namespace zun {

/// The user's work file, in the current folder.
inline std::string nombre_trabajo_estado(const AreaComun& area) {
  return unir(area.cod_usuario, ".T42");
}

/// The work file's key: a statement's lines sort in the order in which they were written.
struct LlaveLineaEstado {
  Digitos<3> prefijo_estado;    ///< The last digits of `num_estado`.
  Digitos<6> num_linea_estado;  ///< From 1. A line that could not be stored leaves a gap.
};

struct RegLineaEstado {
  LlaveLineaEstado llave;
  Digitos<2> tipo_linea_estado = 1;
  Texto<116> texto_linea_estado;  ///< In code page 850.
};
static_assert(sizeof(RegLineaEstado) == 127);
static_assert(offsetof(RegLineaEstado, texto_linea_estado) == 11);

inline constexpr std::string_view kEstadoCompleto = "00000";
inline constexpr std::string_view kEstadoIncompleto = "99999";

/// The start of the caller's options record, as far as the statements use it.
struct RegOpcionesEstado {
  Reservado<4> reservado_0;
  /// Whether every line is in the work file. It is left alone if that file cannot be opened.
  Texto<5> marca_proceso_estado;
  Reservado<40> reservado_9;
  Texto<1> ind_detalle_movimientos;  ///< "S": each account is followed by its movements.
  Reservado<66> reservado_50;
  Digitos<5> num_estado;
};
static_assert(sizeof(RegOpcionesEstado) == 121);
static_assert(offsetof(RegOpcionesEstado, ind_detalle_movimientos) == 49);

}  // namespace zun
