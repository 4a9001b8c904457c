// What the records of the contribution and the welfare accounts have in common.
#pragma once

#include <cstddef>
#include <string_view>

#include "COPYS/area_comun.h"
#include "plataforma/campos.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"

namespace zun {

/// A member: the first bytes of each of the member's records.
struct LlaveCuentaSocio {
  Texto<4> agencia;
  Texto<8> socio;

  bool operator==(const LlaveCuentaSocio&) const = default;
};

/// An account of the general ledger, in its three parts.
struct CuentaContable {
  Texto<4> primera;
  Texto<2> segunda;
  Texto<24> tercera;

  bool operator==(const CuentaContable&) const = default;
};

/// Who last changed an account, and when. The neighbours' records end in the same way.
struct SelloCuenta {
  Empacado<8> usuario_cuenta;
  Empacado<8> terminal_cuenta;
  Empacado<8> hora_cuenta;
  Texto<1> ind_estado_cuenta;
  Empacado<8> fecha_cambio_cuenta;

  static SelloCuenta de(const AreaComun& area, const Fecha& fecha, const Hora& hora) {
    return {area.cod_usuario, area.num_terminal, hora, "1", fecha};
  }
};
static_assert(sizeof(SelloCuenta) == 21);

/// Who wrote a movement or a detail, and on which day.
struct SelloGrabacion {
  Empacado<8> usuario_grabacion;
  Empacado<8> terminal_grabacion;
  Texto<1> ind_grabacion;
  Empacado<8> fecha_grabacion;

  static SelloGrabacion de(const AreaComun& area, const Fecha& fecha) {
    return {area.cod_usuario, area.num_terminal, "1", fecha};
  }
};
static_assert(sizeof(SelloGrabacion) == 16);

/// One amount posted to an account. Key 0 runs from the account to the office; the fields in it
/// start as zeros, so a record that has only its account is the key to scan that account from.
template <class LlaveDeCuenta>
struct RegMovimiento {
  LlaveDeCuenta cuenta;
  Fecha fecha_movimiento;
  Hora hora_movimiento;
  Digitos<6> num_operacion_caja;
  Digitos<2> tipo_movimiento;
  Digitos<6> cod_operacion_movimiento;
  Digitos<3> oficina_movimiento;
  Texto<1> ind_activo_movimiento;  ///< "0" once it has been reversed.
  Texto<25> descripcion_movimiento;
  Texto<3> caja_movimiento;
  Texto<20> cajero_movimiento;
  Texto<10> sesion_movimiento;
  ImporteEmpacado importe_movimiento;  ///< As posted; its direction is in the type.
  Digitos<8> referencia_movimiento;
  Digitos<1> clase_movimiento;
  SelloGrabacion sello;

  /// The record that every new movement file gets. It sorts after all others, so that a search
  /// past the last account still finds a place from which to read backwards.
  static RegMovimiento centinela() {
    constexpr Empacado<8> kNueves = 99'999'999;
    auto centinela = relleno_de<RegMovimiento>('9');
    centinela.descripcion_movimiento = relleno_de<Texto<25>>('Z');
    centinela.cajero_movimiento = relleno_de<Texto<20>>('Z');
    centinela.sesion_movimiento = relleno_de<Texto<10>>('Z');
    centinela.importe_movimiento = ImporteEmpacado{ImporteEmpacado::maximo()};
    centinela.sello = {kNueves, kNueves, "9", kNueves};
    return centinela;
  }
};

/// The movement types that have a meaning of their own. On a welfare account, whose balance is
/// what the member owes, the first is a payment and the second a reversal.
inline constexpr std::string_view kTipoDeposito = "01";
inline constexpr std::string_view kTipoRetiro = "02";

/// An amount as statements and movement reports show it: a withdrawal with its sign inverted.
inline Importe importe_listado(const Digitos<2>& tipo_movimiento, const ImporteEmpacado& importe) {
  return tipo_movimiento == kTipoRetiro ? -importe.valor() : importe.valor();
}

}  // namespace zun
