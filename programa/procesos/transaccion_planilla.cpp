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
  switch (situacion_) {
    case Situacion::kNinguna:
    case Situacion::kRechazada:
      return;
    case Situacion::kAbierta:
      // The abort takes the credits' lines out of the spool, but not out of the text copy.
      reporte_.volver_a(avance_al_inicio_);
      reporte_.escribir_en_copia(kAnulados);
      break;
    case Situacion::kDelegada:
      if (abono_en_la_ajena_) reporte_.escribir_en_copia(kAnulados);
      // The whole job goes with a transaction of the caller's, and would leave no header to update.
      reporte_.cerrar_reporte();
      break;
  }
  llamar_transac(marco_, Operacion::kAbortarTransaccion);
}

bool TransaccionPlanilla::iniciar_transaccion() {
  if (situacion_ == Situacion::kDelegada) return true;
  constexpr Operacion kInicio = Operacion::kIniciarTransaccionConcurrente;
  // The lines listed so far must outlive an abort.
  if (!reporte_.guardar_lineas()) return false;
  avance_al_inicio_ = reporte_.avance();
  const Estado estado = llamar_transac(marco_, kInicio);
  // A transaction found open is another's, which the run must neither join nor end.
  if (estado != Estado::kTransaccionAbierta) {
    situacion_ = correcto(estado) ? Situacion::kAbierta : Situacion::kRechazada;
  }
  return correcto_o_mostrado(marco_.area(), "TRANSAC", kInicio, estado);
}

bool TransaccionPlanilla::abonar_entero(std::string_view codigo,
                                        const std::function<bool()>& abonar) {
  if (situacion_ != Situacion::kDelegada) return abonar();
  if (!reporte_.guardar_lineas()) return false;
  std::optional<TransaccionDirecta> transaccion;
  // It waits out other stations, as its writes would: giving up leaves a payroll half credited.
  do {
    transaccion.emplace(marco_.area().btrv());
  } while (transaccion->estado() == Estado::kBloqueado);
  if (!correcto_o_mostrado(marco_.area(), "TRANSAC", Operacion::kIniciarTransaccion,
                           transaccion->estado())) {
    return false;
  }
  abono_en_la_ajena_ = !transaccion->es_propia();
  if (abono_en_la_ajena_) return abonar();

  const Reporte::Avance antes = reporte_.avance();
  // The credit's lines stand or fall with it.
  if (abonar() && reporte_.guardar_lineas() &&
      correcto_o_mostrado(marco_.area(), "TRANSAC", Operacion::kTerminarTransaccion,
                          transaccion->confirmar())) {
    return true;
  }
  reporte_.volver_a(antes);
  reporte_.escribir_en_copia(Linea{}.en(0, codigo).en(20, "******* ABONO ANULADO *******").texto());
  return false;
}

void TransaccionPlanilla::terminar_transaccion() {
  constexpr Operacion kFin = Operacion::kTerminarTransaccion;
  AreaComun& area = marco_.area();
  switch (situacion_) {
    case Situacion::kNinguna:
      if (!area.cancelado()) llamar_transac(marco_, kFin);
      return;
    case Situacion::kRechazada:
      llamar_transac(marco_, kFin);
      return;
    case Situacion::kAbierta:
    case Situacion::kDelegada:
      if (area.cancelado()) return;  // Left to the abort on destruction.
      break;
  }
  // The listing of the credits is kept with them, or they are not kept.
  if (!reporte_.guardar_lineas()) {
    area.marcar_cancelacion();
    return;
  }
  const Estado estado = llamar_transac(marco_, kFin);
  const bool nadie_inicio = situacion_ == Situacion::kDelegada && estado == Estado::kSinTransaccion;
  if (nadie_inicio || correcto_o_mostrado(marco_.area(), "TRANSAC", kFin, estado)) {
    situacion_ = Situacion::kNinguna;
  } else {
    area.marcar_cancelacion();
  }
}

}  // namespace zun
