#include "programa/procesos/transaccion_planilla.h"

#include "COPYS/servicios.h"
#include "COPYS/transaccion.h"

namespace zun {

TransaccionPlanilla::~TransaccionPlanilla() {
  if (situacion_ != Situacion::kAbierta) return;
  llamar_transac(marco_, Operacion::kAbortarTransaccion);
  reporte_.volver_a(avance_al_inicio_);
  reporte_.escribir_en_copia("******* ABONOS ANULADOS *******");
}

bool TransaccionPlanilla::iniciar_transaccion() {
  if (marco_.area().ind_transaccion == "2") return true;
  constexpr Operacion kInicio = Operacion::kIniciarTransaccionConcurrente;
  avance_al_inicio_ = reporte_.avance();
  const Estado estado = llamar_transac(marco_, kInicio);
  if (estado != Estado::kTransaccionAbierta) {
    situacion_ = correcto(estado) ? Situacion::kAbierta : Situacion::kRechazada;
  }
  return comprobar(marco_.area(), "TRANSAC", kInicio, estado);
}

void TransaccionPlanilla::terminar_transaccion() {
  constexpr Operacion kFin = Operacion::kTerminarTransaccion;
  AreaComun& area = marco_.area();
  // "TRANSAC" gets an end for a begin that it refused, too. With nothing open, its answer is moot.
  if (situacion_ == Situacion::kRechazada) llamar_transac(marco_, kFin);
  if (situacion_ != Situacion::kAbierta || area.cancelado()) return;
  if (comprobar(area, "TRANSAC", kFin, llamar_transac(marco_, kFin))) {
    situacion_ = Situacion::kNinguna;
  } else {
    area.marcar_cancelacion();
  }
}

}  // namespace zun
