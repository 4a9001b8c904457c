// The records of the reports' work files. Each starts with its two keys: by member number, and by
// name.
#pragma once

#include <cstddef>

#include "COPYS/area_comun.h"
#include "COPYS/socios.h"
#include "plataforma/campos.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"

namespace zun {

/// The four codes that place an address.
struct CodigosUbicacion {
  Digitos<2> primero;
  Digitos<2> segundo;
  Digitos<3> tercero;
  Digitos<3> cuarto;
};

/// A line of a balance report. `Bloque` is what the report groups by.
template <class Bloque>
struct RegTrabajoSaldos {
  Bloque bloque;
  Texto<8> socio;
  Bloque bloque_por_nombre;
  Texto<35> nombre;
  Reservado<5> relleno_del_nombre;
  Fecha fecha_ultimo_movimiento;
  ImporteEmpacado saldo;
  Texto<20> nombre_moneda;
  CabeceraInstitucion cabecera_agencia;
  Texto<1> estado_socio;  ///< "1" current, "2" retired.
  Documento documento;
  Texto<40> direccion;
  CodigosUbicacion ubicacion;
  Fecha fecha_nacimiento;
  Fecha fecha_ingreso;
};

struct BloqueSaldosZundaliver {
  Texto<4> agencia;
  Texto<3> grupo;
  Texto<3> moneda;

  bool operator==(const BloqueSaldosZundaliver&) const = default;
};

struct BloqueSaldosPrevision {
  Texto<4> agencia;
  Digitos<4> anio;
  Texto<3> grupo;
  Texto<3> moneda;

  bool operator==(const BloqueSaldosPrevision&) const = default;
};

using RegTrabajoSaldosZundaliver = RegTrabajoSaldos<BloqueSaldosZundaliver>;
static_assert(sizeof(RegTrabajoSaldosZundaliver) == 279);
static_assert(offsetof(RegTrabajoSaldosZundaliver, documento) == 193);

using RegTrabajoSaldosPrevision = RegTrabajoSaldos<BloqueSaldosPrevision>;
static_assert(sizeof(RegTrabajoSaldosPrevision) == 287);

struct GrupoInactivas {
  Texto<4> agencia;
  Texto<1> ind_actividad;  ///< "1" active, "2" inactive.
  Texto<3> moneda;

  bool operator==(const GrupoInactivas&) const = default;
};

/// A line of the active and inactive accounts report.
struct RegTrabajoInactivas {
  GrupoInactivas grupo;
  Texto<8> socio;
  GrupoInactivas grupo_por_nombre;
  Texto<35> nombre;
  Fecha fecha_ultimo_movimiento;
  ImporteEmpacado saldo;
  Reservado<8> reservado_75;
  Texto<1> estado_socio;  ///< "2" retired.
  Documento documento;
};
static_assert(sizeof(RegTrabajoInactivas) == 104);
static_assert(offsetof(RegTrabajoInactivas, saldo) == 67);

}  // namespace zun
