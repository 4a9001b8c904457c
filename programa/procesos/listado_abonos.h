// The listing of a payroll run: its credits, the lines that it turned down, and the totals.
#pragma once

#include <string_view>

#include "COPYS/listado.h"
#include "programa/procesos/planilla.h"

namespace zun {

class ListadoAbonos {
 public:
  ListadoAbonos(Marco& marco, const PerfilPlanilla& perfil);

  /// Opens the job, on page one and with zero totals. It sets the option's title.
  [[nodiscard]] bool abrir();
  /// A listing closed before it is completed was cut short (see `Reporte`).
  void completar() { listado_.completar(); }
  void cerrar() { listado_.cerrar(); }

  // Each line answers false if the job failed, which has been shown: the run ends there.

  [[nodiscard]] bool abono(const CodigoPlanilla& codigo, const Digitos<8>& socio,
                           const Texto<35>& nombre, Importe saldo_anterior, Importe importe);
  [[nodiscard]] bool no_registrado(const CodigoPlanilla& codigo, Importe importe);
  /// A line that cannot be read as its record: its amount is none, or the line holds more than the
  /// record. Both show as an amount not valid, the listing's one text for a line it cannot read.
  [[nodiscard]] bool ilegible(const CodigoPlanilla& codigo);
  [[nodiscard]] bool total();

  Reporte& reporte() { return listado_.reporte(); }

 private:
  bool rechazo(CodigoPlanilla codigo, std::string_view motivo, Importe importe);

  Marco& marco_;
  const PerfilPlanilla& perfil_;
  Listado listado_;
  Importe total_saldo_anterior_;
  Importe total_abonos_;
};

}  // namespace zun
