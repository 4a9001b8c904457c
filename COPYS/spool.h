// The records of the suite's print spool.
#pragma once

#include <cstddef>

#include "plataforma/campos.h"

namespace zun {

struct LlaveTrabajoSpool {
  Digitos<2> ceros;
  Texto<1> entorno;
  Digitos<8> num_trabajo_spool;  ///< Zero in the control record.
};

/// SPOLA01: the header of each report job, and one control record per environment.
struct RegCabeceraSpool {
  LlaveTrabajoSpool llave;
  Texto<100> titulo;
  Empacado<7> paginas;
  Empacado<8> lineas;
  Empacado<8> fecha_o_contador;  ///< A job's date; in the control record, the last number issued.
  Empacado<4> hora;
  Empacado<8> terminal;
  Empacado<8> usuario;
  Digitos<1> indicador_138;
  Digitos<2> indicador_139;
  Texto<4> cod_spool;
  Texto<42> ruta_lineas;
  Digitos<2> tipo_letra_reporte;
  Digitos<3> ancho_reporte;  ///< Zero in the control record restarts the numbers.
  Texto<8> id_reporte;
  Digitos<8> ceros_200;
};
static_assert(sizeof(RegCabeceraSpool) == 208);
static_assert(offsetof(RegCabeceraSpool, ruta_lineas) == 145);

/// SPOLA02, a file for each job: one printed line.
struct RegLineaSpool {
  Digitos<6> pagina;
  Digitos<2> linea;
  Digitos<4> ceros_8;
  Digitos<2> control;
  Texto<300> texto;
  Digitos<4> ceros_314;
};
static_assert(sizeof(RegLineaSpool) == 318);

/// SPOLA03: where a job's text copy is.
struct RegRutaTextoSpool {
  LlaveTrabajoSpool llave;
  Texto<85> ruta_texto;
};
static_assert(sizeof(RegRutaTextoSpool) == 96);

}  // namespace zun
