// The transaction bracket, through the suite's "TRANSAC".
#pragma once

#include "COPYS/marco.h"
#include "plataforma/al_salir.h"
#include "plataforma/estado.h"

namespace zun {

/// One call of "TRANSAC": a begin, an end or an abort.
Estado llamar_transac(Marco& marco, Operacion operacion);

/// Makes the writes of its scope one step: all are kept, by `confirmar`, or none.
///
/// It ends or aborts only a transaction that it began. Where the caller has one open, the writes
/// join it and undoing them is the caller's matter. It shows a begin or an end that fails.
class Transaccion : NoCopiable {
 public:
  explicit Transaccion(Marco& marco);
  ~Transaccion();

  /// False if the begin was refused: nothing may be written.
  explicit operator bool() const { return admitida_; }

  /// Whether leaving the scope unconfirmed undoes the writes.
  bool es_propia() const { return propia_; }

  /// False if the writes could not be kept.
  [[nodiscard]] bool confirmar();

 private:
  Marco& marco_;
  bool admitida_ = true;
  bool propia_ = false;
};

}  // namespace zun
