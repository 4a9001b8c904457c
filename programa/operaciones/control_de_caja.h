// What a teller operation checks and changes in the cash-and-teller module.
#pragma once

#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "COPYS/socios.h"
#include "programa/operaciones/caja.h"

namespace zun {

/// The operation's session as a number, in which a blank counts as a zero. Zero is "no session".
Digitos<10> numero_de_sesion(const OperacionCaja& operacion);

class ControlDeCaja {
 public:
  ControlDeCaja(Marco& marco, Diario& diario) : marco_(marco), diario_(diario) {}

  /// Whether the cash box and the teller exist, and the session is open.
  [[nodiscard]] bool verificar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo);

  /// Adds the amount to the teller's total, uses the session up and stores the cash movement.
  /// False, with nothing written, if the total could not hold the amount. A file that is missing a
  /// record, or fails, does not stop the operation.
  [[nodiscard]] bool actualizar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo,
                                     const RegCliente& cliente);

  /// Points the session's cash movement to this line, if the line is on the teller's ledger
  /// account. True once that has been tried, so that no other line takes its place.
  [[nodiscard]] bool enlazar_movimiento_caja(const OperacionCaja& operacion,
                                             const RegAsientoContable& linea);

  void cerrar() { zun::cerrar(cajas_, cajeros_, movimientos_, sesiones_); }

 private:
  void consumir_sesion(RegCajaDia sesion);
  SelloCuenta sello() const;

  Marco& marco_;
  Diario& diario_;
  ArchivoCajas cajas_{marco_, "FCTTA01"};
  ArchivoCajeros cajeros_{marco_, "FCTTA02"};
  ArchivoMovimientosCaja movimientos_{marco_, "FCTTA03"};
  ArchivoSesiones sesiones_{marco_, "FCTTA04"};
};

}  // namespace zun
