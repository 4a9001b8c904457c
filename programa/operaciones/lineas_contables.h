// Finding the accounting lines of a posted operation.
#pragma once

#include "COPYS/contabilidad.h"
#include "COPYS/operacion.h"
#include "plataforma/reloj.h"

namespace zun {

struct OperacionAbonada {
  const OperacionCaja& operacion;
  const TipoOperacion& tipo;
  LlaveCuenta cuenta;  ///< The account posted, under whose agency the lines are.
  Instante inicio;     ///< When the call that posted it began.
};

/// Reads the lines in key order. The currency comes before the operation in their key and a line
/// may be in any, so it seeks the operation once in each currency of the agency.
class LineasContables {
 public:
  LineasContables(Marco& marco, const OperacionAbonada& abonada);

  /// Goes to the next line; after the last, its answer is a `fin_de_datos`.
  [[nodiscard]] Estado avanzar();
  const RegAsientoContable& actual() const { return linea_; }

 private:
  bool es_propia() const;
  bool saltar();
  void buscar_en(Texto<3> moneda);
  Estado leer();

  Marco& marco_;
  const OperacionAbonada& abonada_;
  OperacionContable buscada_;
  Operacion lectura_ = Operacion::kLeerMayorOIgual;
  RegAsientoContable linea_;
};

}  // namespace zun
