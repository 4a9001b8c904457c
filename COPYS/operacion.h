// A teller operation as the front end hands it over, and the cash box that it is made at.
#pragma once

#include <array>
#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/cuentas.h"

namespace zun {

struct OperacionCaja {
  Reservado<11> reservado_0;
  Digitos<6> num_operacion;
  Digitos<6> num_operacion_extorno;  ///< The earlier operation that a reversal cancels.
  Texto<3> cod_oficina_operacion;
  Texto<3> cod_oficina_contable;
  Texto<25> glosa_operacion;
  Reservado<6> reservado_54;
  Digitos<24> datos_60;
  ImporteEmpacado importe_operacion;
  std::array<ImporteEmpacado, 2> importes_92;
  ImporteEmpacado importe_operacion_2;
  std::array<ImporteEmpacado, 13> importes_116;
  Digitos<1> ind_movimiento_caja;  ///< "1": the operation moves the teller's cash box.
  Digitos<8> referencia_operacion;
  Digitos<8> datos_229;
  Texto<3> cod_caja;
  Reservado<35> reservado_240;
  Texto<20> cod_cajero;
  Digitos<10> num_sesion_caja;
  Texto<3> datos_305;
  Digitos<8> datos_308;
  std::array<ImporteEmpacado, 21> importes_316;
  Texto<1> codigo_canal;
  Reservado<1> reservado_485;
};
static_assert(sizeof(OperacionCaja) == 486);
static_assert(offsetof(OperacionCaja, importe_operacion) == 84);
static_assert(offsetof(OperacionCaja, importe_operacion_2) == 108);
static_assert(offsetof(OperacionCaja, cod_caja) == 237);
static_assert(offsetof(OperacionCaja, num_sesion_caja) == 295);

struct TipoOperacion {
  Texto<4> cod_agencia_tipo;
  Texto<5> cod_tipo_operacion;
  Texto<25> nombre_tipo_operacion;
  Texto<3> cod_modulo;
  Texto<2> cod_operacion;
  Texto<1> ind_lado_contable;
  Texto<1> ind_contabiliza;  ///< "N": no accounting posting.
  Digitos<4> cod_contable_tipo;
  Reservado<5> reservado_45;
  Texto<1> ind_boleta;  ///< "N" or "n": no form or receipt.
  Reservado<8> reservado_51;
  Texto<1> cod_documento_tipo;
  Texto<6> clasificacion;  ///< Two codes of three characters that the accounting lines carry.
  Texto<1> ind_ventanilla;
  Reservado<54> reservado_67;

  bool es_de_ventanilla() const { return ind_ventanilla == "1"; }
  /// The digit that a welfare operation gives its movement as a class.
  Digitos<1> clase_de_prevision() const { return clasificacion.ultimos(1); }
};
static_assert(sizeof(TipoOperacion) == 121);
static_assert(offsetof(TipoOperacion, ind_boleta) == 50);
static_assert(offsetof(TipoOperacion, ind_ventanilla) == 66);

struct RegCaja {
  Texto<3> cod_caja;
  Texto<30> texto_caja;
  Reservado<69> reservado_33;
};
static_assert(sizeof(RegCaja) == 102);

using ArchivoCajas = Archivo<RegCaja, 33, 20>;  ///< "FCTTA01"

}  // namespace zun
