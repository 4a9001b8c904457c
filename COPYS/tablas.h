// The suite's code tables, as far as this module reads them.
#pragma once

#include <cstddef>
#include <string_view>

#include "COPYS/archivo.h"
#include "COPYS/area_comun.h"

namespace zun {

struct RegMoneda {
  Texto<4> agencia;
  Texto<3> cod_moneda;
  Texto<20> nombre_moneda;
  Texto<3> simbolo_moneda;
  Reservado<6> reservado_30;
  Empacado<9> tipo_operacion_prevision;  ///< Its last five digits are an operation type's code.
  Reservado<15> reservado_41;
};
static_assert(sizeof(RegMoneda) == 56);
static_assert(offsetof(RegMoneda, tipo_operacion_prevision) == 36);

struct RegAgencia {
  Texto<4> agencia;
  CabeceraInstitucion cabecera;
  Reservado<66> reservado_92;
};
static_assert(sizeof(RegAgencia) == 158);

/// The name of a member group or of an office.
struct RegDescripcion {
  Texto<4> agencia;
  Texto<3> codigo;
  Texto<25> descripcion;
  Reservado<472> reservado_32;
};
static_assert(sizeof(RegDescripcion) == 504);

using ArchivoMonedas = Archivo<RegMoneda, 24>;             ///< "FCONA15"
using ArchivoAgencias = Archivo<RegAgencia>;               ///< "SCONA03"
using ArchivoDescripciones = Archivo<RegDescripcion, 29>;  ///< "SCONA05"

}  // namespace zun
