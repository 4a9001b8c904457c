// The details of a posted operation, from which its voucher is printed.
#pragma once

#include "COPYS/contabilidad.h"
#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "programa/operaciones/control_de_caja.h"

namespace zun {

class Detalles {
 public:
  Detalles(Marco& marco, Diario& diario, ControlDeCaja& caja)
      : marco_(marco), diario_(diario), caja_(caja) {}

  /// Stores the teller's text, the interface record and a copy of each accounting line, and links
  /// the cash movement to its line. An operation without accounting lines has no details.
  void crear_detalle_operacion(const OperacionCaja& operacion, const TipoOperacion& tipo,
                               const LlaveCuenta& cuenta, const TextoDetalle& texto);

  ArchivoDetalles& archivo() { return detalles_; }
  void cerrar_interfaz() { cerrar(interfaz_, numerador_); }

 private:
  bool grabar(RegDetalleOperacion& detalle);
  void grabar_interfaz_contable(const TipoOperacion& tipo, const RegDetalleOperacion& texto);

  Marco& marco_;
  Diario& diario_;
  ControlDeCaja& caja_;
  ArchivoDetalles detalles_{marco_, "OZUNA10"};
  ArchivoInterfazContable interfaz_{marco_, "FCONA165"};
  ArchivoNumeradorInterfaz numerador_{marco_, "FCONA166"};
};

}  // namespace zun
