#pragma once

#include "COPYS/marco.h"
#include "COPYS/proceso800.h"
#include "plataforma/al_salir.h"

namespace zun {

/// The transaction that holds all the credits of a payroll. Unlike a posting's `Transaccion`, it
/// neither repeats a refused begin nor joins a transaction that it finds open.
///
/// A run that fails leaves a transaction of the caller's as it is. One of its own is aborted on
/// destruction, which the report is made to show: so the report is closed afterwards.
class TransaccionPlanilla : NoCopiable {
 public:
  TransaccionPlanilla(Marco& marco, Reporte& reporte) : marco_(marco), reporte_(reporte) {}
  ~TransaccionPlanilla();

  /// False if nothing may be credited. With `ind_transaccion` "2" it begins nothing and agrees.
  [[nodiscard]] bool iniciar_transaccion();

  /// Commits, unless the run is cancelled. A commit that fails cancels the run. "TRANSAC" gets the
  /// end also when this run began nothing: a caller that began in its place relies on that.
  void terminar_transaccion();

 private:
  enum class Situacion { kNinguna, kRechazada, kAbierta };

  Marco& marco_;
  Reporte& reporte_;
  Reporte::Avance avance_al_inicio_;
  Situacion situacion_ = Situacion::kNinguna;
};

}  // namespace zun
