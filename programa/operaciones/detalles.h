// The details of a posted operation, from which its voucher is printed.
#pragma once

#include "COPYS/contabilidad.h"
#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "programa/operaciones/control_de_caja.h"
#include "programa/operaciones/lineas_contables.h"

namespace zun {

class Detalles {
 public:
  Detalles(Marco& marco, Diario& diario, ControlDeCaja& caja)
      : marco_(marco), diario_(diario), caja_(caja) {}

  /// Stores the teller's text, the interface record and a copy of each accounting line, and links
  /// the cash movement to its line: all of it, or nothing if a file fails. Inside a transaction of
  /// the caller's, what was stored before a failure stays there. An operation without an amount or
  /// without accounting lines has no details.
  void crear_detalle_operacion(const OperacionAbonada& abonada, const TextoDetalle& texto);

  ArchivoDetalles& archivo() { return detalles_; }
  void cerrar_interfaz() { cerrar(interfaz_, numerador_); }

 private:
  bool grabar(RegDetalleOperacion& detalle);
  bool grabar_lineas(LineasContables& lineas, RegDetalleOperacion detalle);
  bool grabar_interfaz_contable(const TipoOperacion& tipo, const RegDetalleOperacion& texto);

  Marco& marco_;
  Diario& diario_;
  ControlDeCaja& caja_;
  ArchivoDetalles detalles_{marco_, "OZUNA10"};
  ArchivoInterfazContable interfaz_{marco_, "FCONA165"};
  ArchivoNumeradorInterfaz numerador_{marco_, "FCONA166"};
};

}  // namespace zun
