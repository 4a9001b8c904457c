// The records of the cash-and-teller module that an operation reads and moves.
#pragma once

#include <cstddef>
#include <string_view>

#include "COPYS/archivo.h"
#include "COPYS/contabilidad.h"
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

inline constexpr std::string_view kSesionAbierta = "1";
inline constexpr std::string_view kSesionConMovimiento = "3";

/// A teller's session at a cash box. A window operation needs an open one, and its cash movement
/// uses the session up.
struct RegCajaDia {
  LlaveCajero cajero;
  Digitos<10> num_sesion_caja;
  Texto<1> estado;
  Reservado<160> reservado_38;
  Empacado<8> usuario;
  Empacado<8> terminal;
  Texto<1> ind_grabacion;
  Empacado<8> hora;
  Empacado<8> fecha;
};
static_assert(sizeof(RegCajaDia) == 219);
static_assert(offsetof(RegCajaDia, usuario) == 198);

/// The part of a cash movement's keys that names its session.
struct SesionDeMovimiento {
  Texto<1> clase = "1";
  Digitos<10> num_sesion_caja;
  Reservado<20> reservado;
};

/// The money that an operation moved through a cash box.
struct RegMovimientoCaja {
  LlaveCajero cajero;
  Fecha fecha;
  SesionDeMovimiento sesion;
  Texto<1> indicador_66 = "1";
  ImporteEmpacado importe;
  Texto<35> nombre_socio;
  Reservado<45> reservado_110;
  Digitos<4> ceros_155;
  Texto<1> indicador_159 = "N";
  /// The accounting line on the teller's ledger account; none until the operation has been posted.
  ReferenciaAsiento asiento{"000", {"000", "000", "000000", {}, " ", "000000"}};
  Digitos<24> ceros_225;
  Digitos<37> ceros_249;
  Reservado<3> reservado_286;
  Digitos<8> ceros_289;
  SelloCuenta sello;
};
static_assert(sizeof(RegMovimientoCaja) == 318);
static_assert(offsetof(RegMovimientoCaja, importe) == 67);
static_assert(offsetof(RegMovimientoCaja, asiento) == 160);

/// The key of the cash movements that is made of teller and session, in the first key area.
inline constexpr int kMovimientoPorSesion = 1;

using ArchivoCajeros = Archivo<RegCajero>;        ///< "FCTTA02"
using ArchivoSesiones = Archivo<RegCajaDia, 43>;  ///< "FCTTA04"
/// "FCTTA03"
using ArchivoMovimientosCaja =
    Archivo<RegMovimientoCaja, 58, 66, 69, 65, 90, 96, 116, 116, 74, 45, 76>;

}  // namespace zun
