// The records of the accounting module that the teller programs and the voucher handle.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"
#include "COPYS/zundaliver.h"

namespace zun {

/// What the accounting lines of one operation have in common, besides agency and currency.
struct OperacionContable {
  Texto<3> cod_oficina_operacion;
  Texto<3> cod_oficina_contable;
  Texto<6> clasificacion;
  Fecha fecha;
  Texto<1> cod_documento_tipo;
  Texto<6> num_operacion;

  bool operator==(const OperacionContable&) const = default;
};

/// One accounting line within its agency.
struct ReferenciaAsiento {
  Texto<3> moneda;
  OperacionContable operacion;
  CuentaContable cuenta_contable;
  Digitos<4> ceros;
  Digitos<1> lado;  ///< "1" or "2".
};
static_assert(sizeof(ReferenciaAsiento) == 65);

/// One side of an operation in the ledger. Agency and reference are its key.
struct RegAsientoContable {
  Texto<4> agencia;
  ReferenciaAsiento referencia;
  Texto<35> auxiliar;  ///< The member number.
  ImporteEmpacado importe;
  ImporteSinSigno segundo_importe;
  Reservado<4> reservado_120;
  Texto<8> socio;
  Digitos<19> ceros_132;
  Reservado<20> reservado_151;
  Digitos<10> ceros_171;
  Empacado<8> usuario;
  Digitos<17> ceros_186;
  Reservado<23> reservado_203;
  Texto<3> cod_modulo;
  Texto<3> cod_operacion;
  Texto<6> cod_tipo_operacion;
  Texto<25> nombre_tipo_operacion;
  Reservado<125> reservado_263;
  Empacado<8> terminal;
  Empacado<8> hora;
  Texto<1> ind_grabacion;
  Empacado<8> fecha;
};
static_assert(sizeof(RegAsientoContable) == 404);
static_assert(offsetof(RegAsientoContable, importe) == 104);
static_assert(offsetof(RegAsientoContable, usuario) == 181);
static_assert(offsetof(RegAsientoContable, cod_modulo) == 226);

/// An accounting line as the body of an operation detail holds it, with its numbers unpacked.
struct CuerpoAsiento {
  Texto<4> agencia;
  ReferenciaAsiento referencia;
  Texto<35> auxiliar;
  DigitosConSigno<15> importe;  ///< In cents.
  Digitos<15> segundo_importe;
  Reservado<4> reservado_120;
  Digitos<8> usuario;
  Digitos<8> terminal;
  Hora hora;
  Texto<1> ind_grabacion;
  Fecha fecha;
  Reservado<129> relleno;
};
static_assert(sizeof(CuerpoAsiento) == sizeof(TextoDetalle));

/// Tells the accounting module where the details of an operation are.
struct RegInterfazContable {
  Texto<4> agencia;
  Fecha fecha;
  Hora hora;
  Digitos<15> numero;
  Texto<6> cod_tipo_operacion;
  Texto<3> cod_modulo;
  Texto<2> cod_operacion;
  Texto<25> nombre_tipo_operacion;
  Reservado<10> reservado_71;
  Texto<10> archivo_detalle;
  LlaveDetalle llave_detalle;
  Reservado<28> reservado_143;
  SelloGrabacion sello;
};
static_assert(sizeof(RegInterfazContable) == 187);
static_assert(offsetof(RegInterfazContable, llave_detalle) == 91);

/// The program that "SCONR999" names for a channel.
using ArchivoAsientos = Archivo<RegAsientoContable, 66, 69, 66, 66, 57, 65, 74>;
using ArchivoInterfazContable = Archivo<RegInterfazContable>;  ///< "FCONA165"
using ArchivoNumeradorInterfaz = Archivo<Reservado<47>>;       ///< "FCONA166"; only ever closed.

}  // namespace zun
