// The request that the suite's print service, "Impresoras", takes: one call for each line of a job
// and one to end it.
#pragma once

#include <cstddef>
#include <string_view>

#include "plataforma/campos.h"

namespace zun {

inline constexpr std::string_view kImprimirLinea = "01";
inline constexpr std::string_view kFinDeTrabajo = "98";

struct SolicitudImpresion {
  Texto<200> titulo_impresion;
  Texto<300> linea_impresion;
  Texto<2> comando_impresion;
  Digitos<4> ancho_impresion;
  Digitos<4> ceros_506;
  Texto<2> cod_impresora;
  Reservado<150> reservado_512;
  Digitos<2> ind_impresora;
  Reservado<2> reservado_664 = " N";
  Digitos<2> tipo_letra_impresion;
  Texto<80> destino_impresion;
  Reservado<3> reservado_748;
};
static_assert(sizeof(SolicitudImpresion) == 751);
static_assert(offsetof(SolicitudImpresion, cod_impresora) == 510);
static_assert(offsetof(SolicitudImpresion, tipo_letra_impresion) == 666);

}  // namespace zun
