/*
 * Writes one member's account balances, and the movements if asked, as numbered lines of text in a
 * work file. A run opens that file first and marks the statement incomplete, then scans the
 * accounts; for each one it writes the balance lines, if it has a label, and then scans the
 * movements. Every line goes through the one record held by the work file object, which remembers
 * whether a store failed. The mark turns to complete at the end, when both the reads and the
 * writes have succeeded.
 */
#include "programa/reportes/estado.h"

#include <utility>

#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "plataforma/caracteres.h"
#include "programa/reportes/recorrido.h"

namespace zun {
namespace {

constexpr std::size_t kAnchoCabecera = 81;

template <class LlaveDeCuenta>
Linea linea_de(const RegMovimiento<LlaveDeCuenta>& movimiento, const Texto<4>& simbolo) {
  Texto<6> comprobante = movimiento.num_operacion_caja;
  // Blanks one leading zero at most: "012345" prints as " 12345", but "001234" as " 01234".
  if (comprobante[0] == '0') comprobante[0] = ' ';
  return Linea{}
      .en(8, editar_fecha(movimiento.fecha_movimiento, "ZZ/ZZ/ZZZZ"))
      .en(20, movimiento.descripcion_movimiento)
      .en(46, comprobante)
      .en(54, simbolo)
      .en(58, editar("----,---,---.--",
                     importe_listado(movimiento.tipo_movimiento, movimiento.importe_movimiento)));
}

}  // namespace

// The work file.

bool TrabajoEstado::abrir(const Digitos<5>& num_estado, bool con_propietario) {
  AreaComun& area = marco_.area();
  // The key keeps the last three of the five digits, so 12345 gives the prefix 345. Replacing the
  // whole record also puts the line number back to its initial value.
  registro_ = {.llave = {.prefijo_estado = num_estado.ultimos(3)}};
  completo_ = true;
  return correcto_o_mostrado(
      marco_.area(), "TRABAJO", Operacion::kAbrir,
      archivo_.abrir({}, nombre_trabajo_estado(area), Modo::kNormal, area_de(registro_),
                     con_propietario ? &area.propietario_btrieve : nullptr));
}

void TrabajoEstado::escribir(const Linea& linea) {
  // The number goes up before the insert and stays up if that fails, so a line that is not stored
  // leaves a gap in the numbering.
  registro_.llave.num_linea_estado.incrementar();
  registro_ = {.llave = registro_.llave, .texto_linea_estado = linea.texto()};
  // A failure does not stop the statement: later lines are still tried, and the flag stays false
  // until the next open.
  if (!correcto_o_mostrado(marco_.area(), "TRABAJO", Operacion::kInsertar,
                           archivo_.operar(Operacion::kInsertar))) {
    completo_ = false;
  }
}

void TrabajoEstado::cerrar() {
  correcto_o_mostrado(marco_.area(), "TRABAJO", Operacion::kCerrar, archivo_.cerrar());
}

// The statement.

template <class Cuenta>
void EstadoDeCuenta<Cuenta>::ejecutar(AreaComun& area, const LlaveCuentaSocio& socio,
                                      RegOpcionesEstado& opciones) {
  const auto ejecucion = marco_.iniciar(area);
  // Declared after the run's guard, so the files are closed before that guard ends, also when the
  // open below fails.
  const AlSalir terminar{[this] {
    cerrar_parametros();
    cerrar(cuentas_, movimientos_, monedas_, trabajo_);
  }};
  if (!trabajo_.abrir(opciones.num_estado, perfil_.abre_con_propietario)) return;
  // Set only once the work file is open; if the open fails, the caller's mark stays as it was.
  opciones.marca_proceso_estado = kEstadoIncompleto;
  if (listar_cuentas(socio, opciones.ind_detalle_movimientos == "S") && trabajo_.completo()) {
    opciones.marca_proceso_estado = kEstadoCompleto;
  }
}

/// False if something could not be read. An account ends the list; movements end only their own.
template <class Cuenta>
bool EstadoDeCuenta<Cuenta>::listar_cuentas(const LlaveCuentaSocio& socio, bool con_movimientos) {
  // With zeros in the rest of the key, the scan starts at the member's lowest account.
  Cuenta primera{relleno_de<LlaveDeCuenta>('0')};
  primera.llave.cod_agencia_cuenta = socio.agencia;
  primera.llave.cod_cliente_cuenta = socio.socio;
  bool faltan_movimientos = false;
  const auto es_del_socio = [&](const Cuenta& cuenta) { return cuenta.llave.socio() == socio; };
  const auto listar = [&](const Cuenta& cuenta) {
    const std::optional<Linea> rotulo = rotular(cuenta);
    if (!rotulo && !con_movimientos) return true;
    const Texto<4> simbolo = simbolo_de(cuenta.llave);
    if (rotulo) escribir_saldos(cuenta, *rotulo, simbolo);
    // Remembered rather than returned, so that the member's other accounts are still listed.
    if (con_movimientos && !listar_movimientos(cuenta.llave, simbolo)) faltan_movimientos = true;
    return true;
  };
  // The flag is set during the scan, so it must be tested after it.
  return recorrer_tramo(cuentas_, primera, es_del_socio, listar, {}, SiSeCierra::kTermina) &&
         !faltan_movimientos;
}

/// The national symbol has a fourth character, which the currency table has no room for.
template <class Cuenta>
Texto<4> EstadoDeCuenta<Cuenta>::simbolo_de(const LlaveDeCuenta& cuenta) {
  const AreaComun& area = marco_.area();
  if (cuenta.cod_moneda_cuenta == kMonedaNacional) return area.cod_moneda_nacional;
  return consultar_moneda(monedas_, area, cuenta.cod_agencia_cuenta, cuenta.cod_moneda_cuenta)
      .simbolo_moneda;
}

template <class Cuenta>
void EstadoDeCuenta<Cuenta>::escribir_saldos(const Cuenta& cuenta, Linea rotulo,
                                             const Texto<4>& simbolo) {
  // The label line is this method's own copy and is reused, each amount overwriting the last. A
  // balance of 1,000.00 with 200.00 withheld gives three lines: 1,000.00, 200.00 and 800.00. With
  // nothing withheld there is just the first.
  const auto escribir = [&](Importe importe) {
    trabajo_.escribir(rotulo.en(53, simbolo).en(58, editar("Z,ZZZ,ZZZ,ZZZ,ZZZ.ZZCR", importe)));
  };
  const Importe saldo = cuenta.saldo_cuenta.valor();
  const Importe retencion = cuenta.retencion_cuenta.valor();
  escribir(saldo);
  if (retencion.es_cero()) return;
  rotulo.en(0, NombreEnEstado{"RETENCION"});
  escribir(retencion);
  rotulo.en(0, NombreEnEstado{"DISPONIBLE"});
  escribir(saldo - retencion);
}

/// False if a read failed. An account without movements gets no heading.
template <class Cuenta>
bool EstadoDeCuenta<Cuenta>::listar_movimientos(const LlaveDeCuenta& cuenta,
                                                const Texto<4>& simbolo) {
  bool toca_cabecera = true;
  return recorrer_tramo(
      movimientos_, {.cuenta = cuenta},
      [&](const Movimiento& movimiento) { return movimiento.cuenta == cuenta; },
      [&](const Movimiento& movimiento) {
        // The exchange clears the flag as it reads it, so the heading comes once, just before the
        // first movement.
        if (std::exchange(toca_cabecera, false)) escribir_cabecera();
        trabajo_.escribir(linea_de(movimiento, simbolo));
        return true;
      },
      {}, SiSeCierra::kTermina);
}

template <class Cuenta>
void EstadoDeCuenta<Cuenta>::escribir_cabecera() {
  const Linea raya = Linea{}.raya(0, kAnchoCabecera);
  trabajo_.escribir(Linea{}.en(perfil_.col_titulo, perfil_.titulo));
  trabajo_.escribir(raya);
  trabajo_.escribir(
      Linea{}.en(10, "FECHA   ║       DESCRIPCION       ║ COMP. ║       IMPORTE      ║"_oem));
  trabajo_.escribir(raya);
}

// The member functions are defined in this source file, so an account type needs a line here
// before a program can link with it.
template class EstadoDeCuenta<RegCuentaZundaliver>;
template class EstadoDeCuenta<RegCuentaPrevision>;

}  // namespace zun
