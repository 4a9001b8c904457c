/*
 * Sends each bracket operation to "TRANSAC" and keeps the outcome in two flags: `admitida_` says
 * whether writes may go on, `propia_` whether this scope still has a transaction to end or abort.
 */
#include "COPYS/transaccion.h"

#include "COPYS/servicios.h"
#include "plataforma/llamadas.h"

namespace zun {

Estado llamar_transac(Marco& marco, Operacion operacion) {
  const ParmAcceso parm = marco.parm();
  parm.pedir(operacion, 0, Modo::kNormal);
  llamar_y_cancelar("TRANSAC", marco.area(), parm.cod_funcion, parm.cod_retorno, parm.num_llave,
                    parm.ind_acceso);
  return parm.estado();
}

Transaccion::Transaccion(Marco& marco) : marco_(marco) {
  constexpr Operacion kInicio = Operacion::kIniciarTransaccionConcurrente;
  Estado estado = Estado::kBloqueado;
  while (estado == Estado::kBloqueado) estado = llamar_transac(marco, kInicio);
  // The caller's transaction is open: `admitida_` stays true and `propia_` false, so neither
  // `confirmar` nor the destructor touches it.
  if (estado == Estado::kTransaccionAbierta) return;
  admitida_ = propia_ = correcto_o_mostrado(marco.area(), "TRANSAC", kInicio, estado);
}

Transaccion::~Transaccion() {
  if (propia_) llamar_transac(marco_, Operacion::kAbortarTransaccion);
}

bool Transaccion::confirmar() {
  if (!propia_) return admitida_;
  constexpr Operacion kFin = Operacion::kTerminarTransaccion;
  if (!correcto_o_mostrado(marco_.area(), "TRANSAC", kFin, llamar_transac(marco_, kFin)))
    return false;
  // Cleared only once the end has succeeded; otherwise the destructor still aborts.
  propia_ = false;
  return true;
}

}  // namespace zun
