/*
 * Turns an operation's module and code into the sign of its posting, the type of its movement and
 * the decisions to number it and account for it, and puts the caller's operation back when a
 * posting is refused.
 */
#include "programa/operaciones/abono.h"

namespace zun {

Texto<2> asignar_signo(const TipoOperacion& tipo) {
  const Texto<2>& codigo = tipo.cod_operacion;
  if (tipo.cod_modulo != "004") return codigo;
  if (codigo.entre({"07", "08", "09", "10", "12", "20", "21", "22", "23"})) return kTipoDeposito;
  if (codigo.entre({"06", "11", "13"})) return kTipoRetiro;
  return codigo;
}

Texto<2> tipo_de_movimiento(const TipoOperacion& tipo) {
  // The module is not looked at here: "07" stays "07", though asignar_signo makes it a deposit in
  // module 004.
  if (tipo.cod_operacion.entre({"08", "12"})) return kTipoDeposito;
  if (tipo.cod_operacion == "13") return kTipoRetiro;
  return tipo.cod_operacion;
}

Importe efecto_en_zundaliveras(const OperacionCaja& operacion, const TipoOperacion& tipo) {
  const Importe importe = operacion.importe_operacion.valor();
  // Codes "01" and "03" add and every other one subtracts: in module 004, "06" becomes "02", so
  // 100.00 counts as -100.00.
  return asignar_signo(tipo).entre({"01", "03"}) ? importe : -importe;
}

bool se_numera(const TipoOperacion& tipo) { return tipo.cod_modulo == "002"; }

bool se_contabiliza(const TipoOperacion& tipo) {
  return se_numera(tipo) && tipo.ind_contabiliza != "N";
}

void rechazar_abono(AreaComun& area, OperacionCaja& operacion, const OperacionCaja& recibida) {
  // recibida has to be a copy taken before the posting touched operacion; a reference to the same
  // object would restore nothing.
  operacion = recibida;
  area.marcar_cancelacion();
}

}  // namespace zun
