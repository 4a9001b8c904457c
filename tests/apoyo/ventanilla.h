/*
 * Prepares matching records in memory for tests of one teller operation. The member initialisers
 * run anew for each test, so a test may change any field without affecting the next. They write
 * nothing to storage: a test that needs a record in a file has to load it, for instance with
 * cargar.
 */
#pragma once

#include "COPYS/operacion.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/instalacion.h"

namespace zun {

/// An installation with the records of one teller operation at hand: a window deposit of 30.00.
class Ventanilla : public Instalacion {
 protected:
  // The records below agree with this key: its first part, 0001, and its last, 000, recur as
  // literals in parametro_ and moneda_. Change them together, or those records no longer belong to
  // this account.
  static constexpr LlaveCuenta kCuenta{"0001", "00001234", "000"};

  // The two office codes differ, 001 and 002, so a result shows which of them was used.
  OperacionCaja operacion_{.num_operacion = "000777",
                           .cod_oficina_operacion = "001",
                           .cod_oficina_contable = "002",
                           .glosa_operacion = "AGENCIA CENTRAL",
                           .importe_operacion = empacar(30'00),
                           .ind_movimiento_caja = "1",
                           .cod_caja = "005",
                           .cod_cajero = "ROSA",
                           .num_sesion_caja = "0000000009",
                           .codigo_canal = "V"};
  TipoOperacion tipo_{.cod_agencia_tipo = "0001",
                      .cod_tipo_operacion = "00101",
                      .nombre_tipo_operacion = "DEPOSITO DE APORTES",
                      .cod_modulo = "002",
                      .cod_operacion = "01",
                      .ind_lado_contable = "2",
                      .cod_contable_tipo = "0315",
                      .cod_documento_tipo = "I",
                      .clasificacion = "010023",
                      .ind_ventanilla = "1"};
  RegCliente cliente_{.llave = kCuenta.socio(), .nombre_socio = "QUISPE HUAMAN, ANA"};
  // The principal and alternate accounts differ in all three parts, so taking one for the other
  // shows in any of them.
  RegParametroZundaliver parametro_{.agencia_parametro = "0001",
                                    .moneda_parametro = "000",
                                    .nombre_corto_parametro = "APORTACIONES",
                                    .cuenta_contable_principal = {"3101", "01", "PRINCIPAL"},
                                    .cuenta_contable_alterna = {"3102", "02", "ALTERNA"}};
  // Only the key is given; the other fields keep the defaults of the record type.
  RegCuentaZundaliver cuenta_{.llave = kCuenta};
  RegMoneda moneda_{"0001", "000", "NUEVOS SOLES", "S/."};
};

}  // namespace zun
