#pragma once

#include <functional>
#include <string_view>

#include "COPYS/marco.h"
#include "COPYS/proceso800.h"
#include "plataforma/al_salir.h"

namespace zun {

/// The bracket of a payroll's credits, through "TRANSAC", and what the report shows of it.
///
/// Where the run begins, one transaction of its own holds every credit. Unlike a posting's
/// `Transaccion`, it does not repeat a refused begin, and a transaction that it finds open stops
/// the run, which neither joins nor ends it. With `ind_transaccion` "2" the begin is the caller's
/// matter: each credit then joins the caller's transaction where there is one, and is a
/// transaction by itself where there is none. The end or abort is the run's either way.
///
/// On destruction, a run that began, or whose begin was the caller's, and did not commit is
/// aborted, and the report shows what that undid. The caller closes the report afterwards, so that
/// the abort does not undo the close; but where the begin was the caller's, the abort may undo the
/// whole job, which is therefore closed before it.
class TransaccionPlanilla : NoCopiable {
 public:
  TransaccionPlanilla(Marco& marco, Reporte& reporte);
  ~TransaccionPlanilla();

  /// False if nothing may be credited. With `ind_transaccion` "2" it begins nothing and agrees.
  [[nodiscard]] bool iniciar_transaccion();

  /// Runs one credit; false if it failed. Where the caller was to begin and did not, it is a
  /// transaction by itself, unseen by "TRANSAC", that holds its lines of the listing too, and the
  /// text copy names its code if it is undone.
  [[nodiscard]] bool abonar_entero(std::string_view codigo, const std::function<bool()>& abonar);

  /// Commits, with the lines of the listing, unless the run is cancelled. A commit that fails, or
  /// lines that cannot be stored, cancel the run. "TRANSAC" gets the
  /// end also when this run began nothing, as a caller that began in its place relies on it; but
  /// not once the run is cancelled, save after a refused begin, whose end's answer is not read.
  void terminar_transaccion();

 private:
  enum class Situacion {
    /// Nothing of the run's is open: before the begin, after one that found a transaction open,
    /// and after the commit. Destruction does nothing.
    kNinguna,
    /// "TRANSAC" refused the begin: nothing is credited, and the end is still sent.
    kRechazada,
    /// The run's own transaction is open, and holds every credit.
    kAbierta,
    /// The begin is the caller's. Each credit brackets itself, or joins the caller's transaction.
    kDelegada,
  };

  Marco& marco_;
  Reporte& reporte_;
  Reporte::Avance avance_al_inicio_;
  Situacion situacion_;
  bool abono_en_la_ajena_ = false;  ///< A credit went into a transaction of the caller's.
};

}  // namespace zun
