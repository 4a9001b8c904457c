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
  if (area.cancelado() && situacion_ != Situacion::kRechazada) return;
  const Estado estado = llamar_transac(marco_, kFin);
  if (situacion_ == Situacion::kRechazada) return;
  if (situacion_ == Situacion::kNinguna && estado == Estado::kSinTransaccion) return;
  if (comprobar(area, "TRANSAC", kFin, estado)) {
    situacion_ = Situacion::kNinguna;
  } else {
    area.marcar_cancelacion();
  }
}

}  // namespace zun
