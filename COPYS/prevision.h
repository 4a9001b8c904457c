// The records of the welfare account, and the handles of their files.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"

namespace zun {

/// An account of the savings module, without its agency.
struct CuentaAhorro {
  Texto<3> primer_producto;
  Texto<3> segundo_producto;
  Texto<3> moneda;
  Texto<7> numero;
  Texto<1> verificador;
};

/// The settings of the welfare fund: one per agency, year and currency.
struct RegParametroPrevision {
  Texto<4> agencia_fondo;
  Digitos<4> anio_fondo;
  Texto<3> moneda_fondo;
  Texto<25> descripcion_fondo;
  Texto<16> nombre_corto_fondo;
  ImporteSinSigno cuota_anual_fondo;
  CuentaContable referencia_fondo;
  Digitos<3> plazo_vencimiento_fondo;  ///< Days until the charge is due; zero for no due date.
  Digitos<3> dias_carencia_fondo;      ///< Days from a late payment until coverage starts.
  Reservado<3> reservado_96;
  Texto<1> ind_debito_ahorro_fondo;  ///< "S": payments are also posted to the savings account.
  CuentaAhorro cuenta_ahorro_fondo;
  Reservado<20> reservado_117;
};
static_assert(sizeof(RegParametroPrevision) == 137);
static_assert(offsetof(RegParametroPrevision, cuenta_ahorro_fondo) == 100);

struct LlaveCuentaPrevision {
  Texto<4> cod_agencia_cuenta;
  Texto<8> cod_cliente_cuenta;
  Digitos<4> anio_cuenta;
  Texto<3> cod_moneda_cuenta;

  LlaveCuentaSocio socio() const { return {cod_agencia_cuenta, cod_cliente_cuenta}; }
  bool operator==(const LlaveCuentaPrevision&) const = default;
};

/// A member's welfare account of one year and currency. Its balance is what the member still owes.
/// The file's key allows duplicates, so a writer reads before it inserts. With only its key given,
/// it is a new account.
struct RegCuentaPrevision {
  LlaveCuentaPrevision llave;
  Fecha fecha_reservada_cuenta;
  ImporteEmpacado importe_reservado_cuenta;
  Fecha fecha_ultimo_movimiento;
  ImporteEmpacado saldo_cuenta;
  ImporteEmpacado retencion_cuenta;
  Fecha fecha_vencimiento_cuota;
  Fecha fecha_inicio_cobertura;
  Fecha fecha_vto_cobertura;
  SelloCuenta sello;
};
static_assert(sizeof(RegCuentaPrevision) == 104);
static_assert(offsetof(RegCuentaPrevision, saldo_cuenta) == 43);

using RegMovimientoPrevision = RegMovimiento<LlaveCuentaPrevision>;
static_assert(sizeof(RegMovimientoPrevision) == 144);

/// What a movement did to the amount owed: a payment lowered it, and anything else raised it.
inline Importe efecto_en_el_saldo(const RegMovimientoPrevision& movimiento) {
  const Importe importe = movimiento.importe_movimiento.valor();
  return movimiento.tipo_movimiento == kTipoDeposito ? -importe : importe;
}

using ArchivoFondos = Archivo<RegParametroPrevision>;                     ///< "OPREA01"
using ArchivoCuentasPrevision = Archivo<RegCuentaPrevision>;              ///< "OPREA02"
using ArchivoMovimientosPrevision = Archivo<RegMovimientoPrevision, 48>;  ///< "Oprea03"

}  // namespace zun
