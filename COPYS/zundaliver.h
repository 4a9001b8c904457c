// The records of the contribution account, and the handles of their files.
#pragma once

#include <array>
#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"

namespace zun {

/// The settings of the contribution product: one per agency and currency.
struct RegParametroZundaliver {
  Texto<4> agencia_parametro;
  Texto<3> moneda_parametro;
  Texto<25> descripcion_parametro;
  Texto<16> nombre_corto_parametro;
  Reservado<32> reservado_48;
  CuentaContable cuenta_contable_principal;
  Reservado<104> reservado_110;
  CuentaContable cuenta_contable_alterna;
  Reservado<28> reservado_244;
};
static_assert(sizeof(RegParametroZundaliver) == 272);
static_assert(offsetof(RegParametroZundaliver, cuenta_contable_alterna) == 214);

struct LlaveCuenta {
  Texto<4> cod_agencia_cuenta;
  Texto<8> cod_cliente_cuenta;
  Texto<3> cod_moneda_cuenta;

  LlaveCuentaSocio socio() const { return {cod_agencia_cuenta, cod_cliente_cuenta}; }
  bool operator==(const LlaveCuenta&) const = default;
};

/// A member's contribution account: one per agency, member and currency. The file's key allows
/// duplicates, so a writer reads before it inserts. With only its key given, it is a new account.
struct RegCuentaZundaliver {
  LlaveCuenta llave;
  Fecha fecha_reservada_cuenta;
  ImporteEmpacado importe_reservado_cuenta;
  Fecha fecha_ultimo_movimiento;
  ImporteEmpacado saldo_cuenta;
  ImporteEmpacado retencion_cuenta;
  SelloCuenta sello;
};
static_assert(sizeof(RegCuentaZundaliver) == 76);
static_assert(offsetof(RegCuentaZundaliver, saldo_cuenta) == 39);

using RegMovimientoZundaliver = RegMovimiento<LlaveCuenta>;
static_assert(sizeof(RegMovimientoZundaliver) == 140);
static_assert(offsetof(RegMovimientoZundaliver, importe_movimiento) == 107);

struct LlaveDetalle {
  LlaveCuenta cuenta;
  Fecha fecha_detalle;
  Hora hora_detalle;
  Digitos<3> oficina_detalle;
  Texto<2> clase_detalle;
  Digitos<8> operacion_detalle;
  Digitos<3> tipo_detalle;
  Digitos<5> secuencia_detalle;
};
static_assert(sizeof(LlaveDetalle) == 52);

inline constexpr Digitos<3> kDetalleDeTexto = 1;
inline constexpr Digitos<3> kDetalleDeAsiento = 2;

/// The teller's six lines of text.
using TextoDetalle = std::array<Texto<50>, 6>;

/// What a teller operation left: one text record, and one record per accounting line.
struct RegDetalleOperacion {
  LlaveDetalle llave;
  TextoDetalle cuerpo_detalle;  ///< In a line's record, the bytes of a `CuerpoAsiento`.
  Texto<15> comprobante_detalle;
  Texto<3> caja_detalle;
  Texto<20> cajero_detalle;
  Digitos<10> sesion_detalle;
  SelloGrabacion sello;
};
static_assert(sizeof(RegDetalleOperacion) == 416);
static_assert(offsetof(RegDetalleOperacion, comprobante_detalle) == 352);

using ArchivoParametros = Archivo<RegParametroZundaliver>;         ///< "OZUNA01"
using ArchivoCuentas = Archivo<RegCuentaZundaliver>;               ///< `kServidorDeCuentas`
using ArchivoMovimientos = Archivo<RegMovimientoZundaliver, 48>;   ///< "OZUNA03"
using ArchivoDetalles = Archivo<RegDetalleOperacion, 72, 37, 19>;  ///< "OZUNA10"

inline constexpr Servidor kServidorDeCuentas{"OZUNA02", "OZUNA13"};

/// Inserts a movement. Two like movements of an account within a hundredth of a second would have
/// the same key, so the later one moves on by a hundredth until its key is free.
[[nodiscard]] inline Estado insertar_movimiento(ArchivoMovimientos& movimientos,
                                                RegMovimientoZundaliver& movimiento) {
  for (;;) {
    const Estado estado = movimientos.insertar(movimiento);
    const Hora siguiente = movimiento.hora_movimiento.siguiente();
    if (estado != Estado::kDuplicado || siguiente.es_cero()) return estado;
    movimiento.hora_movimiento = siguiente;
  }
}

}  // namespace zun
