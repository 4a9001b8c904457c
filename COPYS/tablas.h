// The suite's code tables, as far as this module reads them.
#pragma once

#include <cstddef>
#include <optional>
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

/// A currency's name and symbol. Those of the national one come from the common area; one that the
/// table does not give goes by its code.
inline RegMoneda consultar_moneda(ArchivoMonedas& monedas, const AreaComun& area,
                                  const Texto<4>& agencia, const Texto<3>& moneda) {
  if (moneda == kMonedaNacional) {
    return {agencia, moneda, area.descripcion_moneda_nacional, area.cod_moneda_nacional};
  }
  return monedas.consultar({agencia, moneda, moneda, moneda});
}

/// The same, for a program that stops when the table cannot be read: it then gets none.
inline std::optional<RegMoneda> leer_moneda(ArchivoMonedas& monedas, const AreaComun& area,
                                            const Texto<4>& agencia, const Texto<3>& moneda) {
  if (moneda == kMonedaNacional) return consultar_moneda(monedas, area, agencia, moneda);
  return monedas.buscar({agencia, moneda, moneda, moneda});
}

}  // namespace zun
