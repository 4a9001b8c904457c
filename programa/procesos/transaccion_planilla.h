#pragma once

#include <functional>
#include <string_view>

#include "COPYS/marco.h"
#include "COPYS/proceso800.h"
#include "plataforma/al_salir.h"

namespace zun {

/// The transaction that holds all the credits of a payroll. Unlike a posting's `Transaccion`, it
/// neither repeats a refused begin nor joins a transaction that it finds open. With
/// `ind_transaccion` "2" the begin is the caller's matter, and the end or abort still the run's.
///
/// A run that fails is aborted on destruction, which the report is made to show. The report is
/// closed afterwards; but where the begin was the caller's, before the abort, which may undo it.
class TransaccionPlanilla : NoCopiable {
 public:
  TransaccionPlanilla(Marco& marco, Reporte& reporte);
  ~TransaccionPlanilla();

  /// False if nothing may be credited. With `ind_transaccion` "2" it begins nothing and agrees.
  [[nodiscard]] bool iniciar_transaccion();

  /// Runs one credit; false if it failed. Where the caller was to begin and did not, it is a
  /// transaction by itself, unseen by "TRANSAC", and the text copy names its code if it is undone.
  [[nodiscard]] bool abonar_entero(std::string_view codigo, const std::function<bool()>& abonar);

  /// Commits, unless the run is cancelled. A commit that fails cancels the run. "TRANSAC" gets the
  /// end also when this run began nothing: a caller that began in its place relies on that.
  void terminar_transaccion();

 private:
  enum class Situacion { kNinguna, kRechazada, kAbierta, kDelegada };

  bool hecho(Operacion operacion, Estado estado);

  Marco& marco_;
  Reporte& reporte_;
  Reporte::Avance avance_al_inicio_;
  Situacion situacion_;
  bool abono_en_la_ajena_ = false;  ///< A credit went into a transaction of the caller's.
};

}  // namespace zun
