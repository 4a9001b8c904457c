// The suite's file catalog, which gives every data file its path, record length and page size.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "COPYS/area_comun.h"
#include "COPYS/marco.h"
#include "plataforma/campos.h"

namespace zun {

struct RegCatalogoArchivos {
  Texto<8> nombre_catalogo;  ///< The file's access program, in capitals.
  Texto<44> ruta_catalogo;
  Texto<44> ruta_alterna_catalogo;
  Reservado<68> reservado_96;
  Texto<1> ind_exclusion_p;  ///< "P": the maintenance utilities pass over the entry.
  Texto<1> ind_exclusion_t;  ///< "T": likewise.
  Digitos<4> longitud_catalogo;
  Digitos<4> pagina_catalogo;
};
static_assert(sizeof(RegCatalogoArchivos) == 174);
static_assert(offsetof(RegCatalogoArchivos, ind_exclusion_p) == 164);

struct RutaResuelta {
  Texto<44> ruta;
  Binario16 longitud_registro;
  Binario16 tamano_pagina;

  /// Whether its records fit, exactly, a record area of this size.
  bool es_de_longitud(std::size_t longitud) const {
    return static_cast<std::size_t>(longitud_registro.valor()) == longitud;
  }
};

/// Looks a file up in "SCONA02", or else asks "SCONR01". None, which stands for `kRutaInvalida`,
/// if neither has a path for it. A catalog that cannot be read stops the whole process.
///
/// The look-up borrows the fields of `parm` and gives them back, except that the status is then
/// the catalog's.
std::optional<RutaResuelta> resolver_ruta_archivo(AreaComun& area, const ParmAcceso& parm,
                                                  std::string_view nombre_archivo);

}  // namespace zun
