// Posts an amount to a contribution account, with its movement and nothing else.
#include <cstddef>

#include "COPYS/transaccion.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/operaciones/abono.h"

namespace zun {
namespace {

// Takes an agency, member and currency key with a teller operation, and changes that account's
// balance and adds a movement in one transaction, creating the account if it is missing. The
// amount and the product's parameters are checked before the transaction opens. The caller learns
// of a refusal through the cancellation flag in the common area, and the three files are closed on
// every way out.
struct RegLlaveCuenta {
  Texto<4> agencia;
  Texto<8> socio;
  Reservado<18> reservado_12;
  Texto<3> moneda;
};
// The currency follows 4 + 8 + 18 bytes, so a change to any earlier field stops the build here.
static_assert(offsetof(RegLlaveCuenta, moneda) == 30);

/// Any code but these two leaves a movement and the balance as it was.
Importe efecto_directo(const OperacionCaja& operacion, const TipoOperacion& tipo) {
  return tipo.cod_operacion.entre({kTipoDeposito, kTipoRetiro})
             ? efecto_en_zundaliveras(operacion, tipo)
             : Importe{};
}

class Ozunr02 {
 public:
  void ejecutar(AreaComun& area, const OperacionCaja& operacion, TipoOperacion& tipo, SinUso,
                SinUso, const RegLlaveCuenta& pedida, SinUso) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    // Declared after `ejecucion`, so the files close before the run itself ends.
    const AlSalir terminar{[this] { cerrar(parametros_, cuentas_, movimientos_); }};
    // Only two zero amounts end the run here, with nothing written and no cancellation. With 0 and
    // 50 it goes on.
    if (operacion.importe_operacion.es_cero() && operacion.importe_operacion_2.es_cero()) return;

    // This changes the caller's own record, and it must come first: both the balance effect and
    // the movement's type are taken from this code.
    tipo.cod_operacion = asignar_signo(tipo);
    const LlaveCuenta llave{pedida.agencia, pedida.socio, pedida.moneda};
    const bool abonada = operacion.importe_operacion.es_valido() && existe_producto(llave) &&
                         abonar(operacion, tipo, llave);
    if (!abonada) area.marcar_cancelacion();
  }

 private:
  bool existe_producto(const LlaveCuenta& llave) {
    RegParametroZundaliver parametro{llave.cod_agencia_cuenta, llave.cod_moneda_cuenta};
    return correcto(parametros_.leer(parametro));
  }

  /// Account and movement are kept together or not at all.
  bool abonar(const OperacionCaja& operacion, const TipoOperacion& tipo, const LlaveCuenta& llave) {
    Transaccion transaccion{marco_};
    RegCuentaZundaliver cuenta{llave};
    // The chain stops at the first step that fails, so `confirmar` is reached only after both
    // writes have succeeded.
    return transaccion && obtener_cuenta(cuenta) &&
           cuenta.saldo_cuenta.sumar(efecto_directo(operacion, tipo)) && grabar_cuenta(cuenta) &&
           grabar_movimiento(operacion, tipo, llave) && transaccion.confirmar();
  }

  bool obtener_cuenta(RegCuentaZundaliver& cuenta) {
    const Estado estado = cuentas_.leer(cuenta);
    // Only a missing account is created; any other read failure refuses the posting.
    if (estado != Estado::kNoEncontrado) return correcto(estado);
    // Reading the new record back fills `cuenta` with what was stored, ready for the update.
    return crear_cuenta_directa(cuenta.llave) && correcto(cuentas_.leer(cuenta));
  }

  bool crear_cuenta_directa(const LlaveCuenta& llave) {
    RegCuentaZundaliver vacia{
        .llave = llave,
        .sello = {.ind_estado_cuenta = "0", .fecha_cambio_cuenta = marco_.area().fecha_proceso}};
    return contar(Operacion::kInsertar, cuentas_.insertar(vacia));
  }

  bool grabar_cuenta(RegCuentaZundaliver& cuenta) {
    const AreaComun& area = marco_.area();
    cuenta.fecha_ultimo_movimiento = area.fecha_proceso;
    // The seal pairs the process date with the clock's time.
    cuenta.sello = SelloCuenta::de(area, area.fecha_proceso, ahora().hora);
    return contar(Operacion::kActualizar, cuentas_.actualizar(cuenta));
  }

  bool grabar_movimiento(const OperacionCaja& operacion, const TipoOperacion& tipo,
                         const LlaveCuenta& llave) {
    auto movimiento = movimiento_de(marco_.area(), llave, operacion, tipo);
    movimiento.tipo_movimiento = tipo.cod_operacion;
    movimiento.referencia_movimiento = operacion.referencia_operacion;
    movimiento.sello.fecha_grabacion = marco_.area().fecha_proceso;
    return contar(Operacion::kInsertar, insertar_movimiento(movimientos_, movimiento));
  }

  /// Counts a write in the run log if it succeeded, and tells whether it did.
  bool contar(Operacion escritura, Estado estado) {
    // A posting to an existing account counts one update and one insert; a new account adds a
    // second insert.
    if (correcto(estado)) marco_.contar(escritura);
    return correcto(estado);
  }

  Marco marco_{"OZUNR02"};
  ArchivoParametros parametros_{marco_, "OZUNA01", Modo::kLectura};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas};
  ArchivoMovimientos movimientos_{marco_, "OZUNA03"};
};

const Alta<Ozunr02> kAlta{"OZUNR02"};

}  // namespace
}  // namespace zun
