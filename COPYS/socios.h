// The records of the members module, as far as this module reads them.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"

namespace zun {

struct Documento {
  Texto<2> tipo;
  Texto<18> numero;
};

/// A member of the institution.
struct RegCliente {
  LlaveCuentaSocio llave;
  Texto<4> agencia_del_nombre;
  Texto<35> nombre_socio;
  Reservado<160> reservado_51;
  Texto<40> direccion;
  Reservado<58> reservado_251;
  Digitos<2> primera_ubicacion;
  Reservado<5> reservado_311;
  Digitos<3> tercera_ubicacion;
  Reservado<1> reservado_319;
  Digitos<3> cuarta_ubicacion;
  Fecha fecha_ingreso_cliente;
  Fecha fecha_nacimiento;
  Reservado<4> reservado_339;
  Digitos<3> grupo;
  Reservado<37> reservado_346;
  Texto<1> estado;
  Fecha fecha_retiro;  ///< Zeros for a current member.
  Texto<4> agencia_del_documento;
  Documento documento;
  Reservado<4> reservado_416;
  Documento segundo_documento;
  Reservado<130> reservado_440;
  Digitos<2> segunda_ubicacion;
  Reservado<322> reservado_572;

  bool activo() const { return estado <= "1"; }
  bool retirado() const { return !fecha_retiro.es_cero(); }
};
static_assert(sizeof(RegCliente) == 894);
static_assert(offsetof(RegCliente, direccion) == 211);
static_assert(offsetof(RegCliente, fecha_ingreso_cliente) == 323);
static_assert(offsetof(RegCliente, estado) == 383);
static_assert(offsetof(RegCliente, segunda_ubicacion) == 570);

/// The further keys of the member master, whose values are taken from the record.
inline constexpr int kSocioPorNombre = 1;
inline constexpr int kSocioPorDocumento = 4;
inline constexpr int kSocioPorSegundoDocumento = 5;

/// The code by which an employer's payroll knows a member. It is read by key 2: agency and code,
/// in the second key area.
struct RegCodigoSocio {
  LlaveCuentaSocio socio;
  Texto<20> codigo;
  Reservado<350> reservado_32;
};
static_assert(sizeof(RegCodigoSocio) == 382);

/// The name of a place.
struct RegUbicacion {
  Texto<24> llave;  ///< The agency, the four codes widened to four digits each, and "0000".
  Texto<30> texto;
  Reservado<76> reservado_54;
};
static_assert(sizeof(RegUbicacion) == 130);

/// "OCLIA01"
using ArchivoSocios = Archivo<RegCliente, 15, 30, 92, 52, 52, 132, 22, 22, 22, 22, 11, 49>;
using ArchivoCodigosSocio = Archivo<RegCodigoSocio, 24, 27, 19>;   ///< "OCLIA61"
using ArchivoUbicaciones = Archivo<RegUbicacion, 34, 54, 54, 54>;  ///< "OCLIA18"

}  // namespace zun
