// The records of the cash-and-teller module that an operation reads and moves.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"

namespace zun {

struct LlaveCajero {
  Texto<4> agencia;
  Texto<3> cod_caja;
  Texto<20> cod_cajero;
};

/// A teller at a cash box.
struct RegCajero {
  LlaveCajero llave;
  Texto<3> moneda;
  Reservado<32> reservado_30;
  ImporteEmpacado importe_acumulado;
  CuentaContable cuenta_contable;
  Reservado<136> reservado_100;
  SelloCuenta sello;
};
static_assert(sizeof(RegCajero) == 257);
static_assert(offsetof(RegCajero, cuenta_contable) == 70);

using ArchivoCajeros = Archivo<RegCajero>;  ///< "FCTTA02"

}  // namespace zun
