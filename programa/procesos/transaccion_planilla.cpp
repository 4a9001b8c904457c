#include "programa/procesos/transaccion_planilla.h"

#include <optional>
#include <string_view>

#include "COPYS/servicios.h"
#include "COPYS/transaccion.h"

namespace zun {

TransaccionPlanilla::TransaccionPlanilla(Marco& marco, Reporte& reporte)
    : marco_(marco),
      reporte_(reporte),
      situacion_(marco.area().ind_transaccion == "2" ? Situacion::kDelegada : Situacion::kNinguna) {
}

TransaccionPlanilla::~TransaccionPlanilla() {
  constexpr std::string_view kAnulados = "******* ABONOS ANULADOS *******";
  if (situacion_ == Situacion::kAbierta) {
    reporte_.volver_a(avance_al_inicio_);
    reporte_.escribir_en_copia(kAnulados);
  } else if (situacion_ == Situacion::kDelegada) {
    if (abono_en_la_ajena_) reporte_.escribir_en_copia(kAnulados);
    // The whole job goes with a transaction of the caller's, and would leave no header to update.
    reporte_.cerrar_reporte();
  } else {
    return;
  }
  llamar_transac(marco_, Operacion::kAbortarTransaccion);
}

bool TransaccionPlanilla::iniciar_transaccion() {
  if (situacion_ == Situacion::kDelegada) return true;
  constexpr Operacion kInicio = Operacion::kIniciarTransaccionConcurrente;
  avance_al_inicio_ = reporte_.avance();
  const Estado estado = llamar_transac(marco_, kInicio);
  if (estado != Estado::kTransaccionAbierta) {
    situacion_ = correcto(estado) ? Situacion::kAbierta : Situacion::kRechazada;
  }
  return hecho(kInicio, estado);
}

bool TransaccionPlanilla::abonar_entero(std::string_view codigo,
                                        const std::function<bool()>& abonar) {
  if (situacion_ != Situacion::kDelegada) return abonar();
  std::optional<TransaccionDirecta> transaccion;
  // It waits out other stations, as its writes would: giving up leaves a payroll half credited.
  do {
    transaccion.emplace(marco_.area().btrv());
  } while (transaccion->estado() == Estado::kBloqueado);
  if (!hecho(Operacion::kIniciarTransaccion, transaccion->estado())) return false;
  abono_en_la_ajena_ = !transaccion->es_propia();
  if (abono_en_la_ajena_) return abonar();

  const Reporte::Avance antes = reporte_.avance();
  if (abonar() && hecho(Operacion::kTerminarTransaccion, transaccion->confirmar())) return true;
  reporte_.volver_a(antes);
  reporte_.escribir_en_copia(Linea{}.en(0, codigo).en(20, "******* ABONO ANULADO *******").texto());
  return false;
}

void TransaccionPlanilla::terminar_transaccion() {
  constexpr Operacion kFin = Operacion::kTerminarTransaccion;
  AreaComun& area = marco_.area();
  if (area.cancelado() && situacion_ != Situacion::kRechazada) return;
  const Estado estado = llamar_transac(marco_, kFin);
  if (situacion_ == Situacion::kNinguna || situacion_ == Situacion::kRechazada) return;
  const bool nadie_inicio = situacion_ == Situacion::kDelegada && estado == Estado::kSinTransaccion;
  if (nadie_inicio || hecho(kFin, estado)) {
    situacion_ = Situacion::kNinguna;
  } else {
    area.marcar_cancelacion();
  }
}

bool TransaccionPlanilla::hecho(Operacion operacion, Estado estado) {
  return comprobar(marco_.area(), "TRANSAC", operacion, estado);
}

}  // namespace zun
