/*
 * Checks a teller's cash box and session, and records the money that an operation moves through
 * them. actualizar_caja raises the teller's total, uses the session up and inserts a cash
 * movement, which it remembers in por_enlazar_. enlazar_movimiento_caja is then offered the
 * accounting lines one by one and writes the first that matches into that movement. Both have to
 * be called on the same object, in that order, for a link to be made.
 */
#include "programa/operaciones/control_de_caja.h"

#include <algorithm>
#include <string>

#include "plataforma/reloj.h"

namespace zun {
namespace {

LlaveCajero cajero_de(const TipoOperacion& tipo, const OperacionCaja& operacion) {
  return {tipo.cod_agencia_tipo, operacion.cod_caja, operacion.cod_cajero};
}

std::string llave_de_sesion(const RegMovimientoCaja& movimiento) {
  return unir(bytes_de(movimiento.cajero), bytes_de(movimiento.sesion));
}

}  // namespace

Digitos<10> numero_de_sesion(const OperacionCaja& operacion) {
  Digitos<10> numero = operacion.num_sesion_caja;
  // "        12" becomes "0000000012", and ten blanks become ten zeros, which actualizar_caja
  // takes as no session.
  std::ranges::replace(area_de(numero), ' ', '0');
  return numero;
}

bool ControlDeCaja::verificar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo) {
  RegCaja caja{operacion.cod_caja};
  RegCajero cajero{cajero_de(tipo, operacion)};
  RegCajaDia sesion{cajero.llave, operacion.num_sesion_caja};
  // The reads stop at the first failure, and estado is compared last because it holds the file's
  // value only after the session has been read.
  return correcto(cajas_.leer(caja)) && correcto(cajeros_.leer(cajero)) &&
         correcto(sesiones_.leer(sesion)) && sesion.estado == kSesionAbierta;
}

bool ControlDeCaja::actualizar_caja(const OperacionCaja& operacion, const TipoOperacion& tipo,
                                    const RegCliente& cliente) {
  // Forgets the movement of an earlier operation before any return, or the lines of this one could
  // be linked to it.
  por_enlazar_.reset();
  if (operacion.ind_movimiento_caja != "1" || numero_de_sesion(operacion).es_cero()) return true;
  RegCajero cajero{cajero_de(tipo, operacion)};
  // A missing teller counts as success with nothing moved; any other failure of the read is
  // returned as false.
  if (const Estado estado = cajeros_.leer(cajero); !correcto(estado)) return no_hallado(estado);
  // The total is the teller's turnover: a withdrawal raises it too.
  if (!cajero.importe_acumulado.sumar(operacion.importe_operacion.valor())) return false;
  cajero.sello = sello();
  if (!correcto(cajeros_.actualizar(cajero))) return false;
  // The session is sought under the teller's key and the number exactly as the operation carries
  // it, blanks included.
  if (!consumir_sesion({cajero.llave, operacion.num_sesion_caja})) return false;

  RegMovimientoCaja movimiento{.cajero = cajero.llave,
                               .fecha = marco_.area().fecha_proceso,
                               .sesion = {.num_sesion_caja = operacion.num_sesion_caja},
                               .importe = operacion.importe_operacion,
                               .nombre_socio = cliente.nombre_socio,
                               .sello = sello()};
  if (!correcto(diario_.escribir(movimientos_, Operacion::kInsertar, movimiento))) return false;
  // Box "000" or a blank teller still gets its movement stored, but it is never linked to an
  // accounting line.
  if (operacion.cod_caja != "000" && !operacion.cod_cajero.en_blanco()) por_enlazar_ = movimiento;
  return true;
}

bool ControlDeCaja::consumir_sesion(RegCajaDia sesion) {
  // Away from the window nobody has looked for the session: one that is missing stays missing, and
  // the cash box is moved all the same.
  if (const Estado estado = sesiones_.leer(sesion); !correcto(estado)) return no_hallado(estado);
  const AreaComun& area = marco_.area();
  sesion.estado = kSesionConMovimiento;
  sesion.usuario = area.cod_usuario;
  sesion.terminal = area.num_terminal;
  sesion.ind_grabacion = "1";
  sesion.hora = ahora().hora;
  sesion.fecha = area.fecha_proceso;
  return correcto(diario_.escribir(sesiones_, Operacion::kActualizar, sesion));
}

bool ControlDeCaja::enlazar_movimiento_caja(const RegAsientoContable& linea) {
  if (!por_enlazar_) return true;
  // Works on a copy, since por_enlazar_ must keep the stored bytes by which volver_a recognises
  // the record.
  RegMovimientoCaja movimiento = *por_enlazar_;
  RegCajero cajero{movimiento.cajero};
  if (const Estado estado = cajeros_.leer(cajero); !correcto(estado)) return no_hallado(estado);
  // Currency and ledger account must both match. Otherwise the movement stays pending, so that a
  // later line of the same operation can still take it.
  if (cajero.moneda != linea.referencia.moneda ||
      cajero.cuenta_contable != linea.referencia.cuenta_contable) {
    return true;
  }
  // The update applies to the file's current record, so the movement must be found again before it
  // is changed; altering asiento first would make the comparison of bytes fail.
  if (const Estado estado = volver_a(movimiento); !correcto(estado)) return es_habitual(estado);

  por_enlazar_.reset();
  movimiento.asiento = linea.referencia;
  movimiento.ceros_225 = 0;
  movimiento.sello = sello();
  return correcto(diario_.escribir(movimientos_, Operacion::kActualizar, movimiento));
}

/// Makes a movement the file's current record. It is usually the only one of its session, and else
/// among the last.
Estado ControlDeCaja::volver_a(const RegMovimientoCaja& propio) {
  constexpr Acceso kPorSesion{kMovimientoPorSesion};
  const std::string sesion = llave_de_sesion(propio);
  movimientos_.area_llave() = sesion;
  RegMovimientoCaja leido;
  Estado estado = movimientos_.leer(leido, kPorSesion);
  // The first read tries the session's key directly. If that gives another movement, the search
  // goes on with one less-or-equal read and then steps backwards, until all bytes agree or a read
  // fails.
  for (Operacion lectura = Operacion::kLeerMenorOIgual;
       correcto(estado) && bytes_de(leido) != bytes_de(propio);
       lectura = Operacion::kLeerAnterior) {
    // Once the key belongs to another session, going further back cannot find the movement.
    if (llave_de_sesion(leido) != sesion) return Estado::kNoEncontrado;
    estado = movimientos_.operar(lectura, leido, kPorSesion);
  }
  return estado;
}

SelloCuenta ControlDeCaja::sello() const {
  return SelloCuenta::de(marco_.area(), marco_.area().fecha_proceso, ahora().hora);
}

}  // namespace zun
