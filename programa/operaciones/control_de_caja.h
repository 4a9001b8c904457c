// What a teller operation checks and changes in the cash-and-teller module.
#pragma once

#include <optional>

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

  /// Adds the amount to the teller's total, uses the session up and stores the cash movement. It
  /// does nothing for an operation that moves no cash box, or whose teller is missing, and leaves
  /// alone a session that is missing. False if a file fails, or, with nothing written, if the total
  /// could not hold the amount.
  [[nodiscard]] bool actualizar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo,
                                     const RegCliente& cliente);

  /// Points that cash movement to the first line that is on the teller's ledger account, and passes
  /// over any other. False if a file fails.
  [[nodiscard]] bool enlazar_movimiento_caja(const RegAsientoContable& linea);

  void cerrar() { zun::cerrar(cajas_, cajeros_, movimientos_, sesiones_); }

 private:
  bool consumir_sesion(RegCajaDia sesion);
  Estado volver_a(const RegMovimientoCaja& propio);
  SelloCuenta sello() const;

  Marco& marco_;
  Diario& diario_;
  ArchivoCajas cajas_{marco_, "FCTTA01"};
  ArchivoCajeros cajeros_{marco_, "FCTTA02"};
  ArchivoMovimientosCaja movimientos_{marco_, "FCTTA03"};
  ArchivoSesiones sesiones_{marco_, "FCTTA04"};
  std::optional<RegMovimientoCaja> por_enlazar_;  ///< This operation's cash movement, as stored.
};

}  // namespace zun
