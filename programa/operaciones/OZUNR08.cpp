// Posts a teller operation to a contribution account, and hands it to accounting.
#include "COPYS/diario.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/transaccion.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/operaciones/abono.h"
#include "programa/operaciones/caja.h"
#include "programa/operaciones/contabilizacion.h"
#include "programa/operaciones/numeracion.h"

namespace zun {
namespace {

struct Solicitud {
  OperacionCaja& operacion;
  const TipoOperacion& tipo;
  const RegParametroZundaliver& parametro;
  LlaveCuenta llave;
};

class Ozunr08 {
 public:
  void ejecutar(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, const RegParametroZundaliver& parametro,
                RegCuentaZundaliver& cuenta, const RegMoneda& moneda) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    bool abonada = false;
    const AlSalir terminar{[&] {
      cerrar(numeracion_.de_operaciones(), cuentas_, movimientos_, numeracion_.contable());
      // After a posting the journal stays open, for the programs that carry the operation on.
      if (!abonada) diario_.cerrar();
    }};
    if (operacion.importe_operacion.es_cero()) return;

    const Solicitud solicitud{operacion,
                              tipo,
                              parametro,
                              {cliente.llave.agencia, cliente.llave.socio, moneda.cod_moneda}};
    // The caller's area never shows a balance that was not kept.
    RegCuentaZundaliver en_curso{solicitud.llave};
    const OperacionCaja recibida = operacion;
    abonada = abonar(solicitud, en_curso);
    if (!abonada) return rechazar_abono(area, operacion, recibida);
    cuenta = en_curso;
  }

 private:
  /// Number, balance, movement and accounting lines are kept together or not at all.
  bool abonar(const Solicitud& solicitud, RegCuentaZundaliver& cuenta) {
    Transaccion transaccion{marco_};
    if (!transaccion) return false;
    const auto escritura = escritura_tras(cuentas_.leer(cuenta));
    // The amount is tried on the balance first: a refusal then writes nothing, not even a number,
    // into a transaction of the caller's.
    return escritura &&
           cuenta.saldo_cuenta.sumar(efecto_en_zundaliveras(solicitud.operacion, solicitud.tipo)) &&
           numerar(solicitud) &&
           grabar_cuenta(marco_.area(), diario_, cuentas_, *escritura, cuenta) &&
           grabar_movimiento(solicitud) && contabilizar(solicitud) && transaccion.confirmar();
  }

  bool numerar(const Solicitud& solicitud) {
    return !se_numera(solicitud.tipo) ||
           numeracion_.numerar_operacion(solicitud.operacion, solicitud.tipo);
  }

  /// Under the key of the account that it changes, whatever the agency of the operation's type.
  bool grabar_movimiento(const Solicitud& solicitud) {
    auto movimiento =
        movimiento_de(marco_.area(), solicitud.llave, solicitud.operacion, solicitud.tipo);
    if (!correcto(insertar_movimiento(movimientos_, movimiento))) return false;
    diario_.grabar_diario(Operacion::kInsertar, "OZUNA03", bytes_de(movimiento));
    return true;
  }

  /// One line on the product's ledger account, and one on the other side.
  bool contabilizar(const Solicitud& solicitud) {
    const auto& [operacion, tipo, parametro, llave] = solicitud;
    if (!se_contabiliza(tipo)) return true;
    Contabilizacion producto = preparar_asiento(
        solicitud, asignar_signo(tipo).entre({"03", "04"}) ? parametro.cuenta_contable_alterna
                                                           : parametro.cuenta_contable_principal);
    if (!entregar("FCONR04", solicitud, producto)) return false;

    std::optional<CuentaContable> cuenta_cajero;
    if (!leer_cuenta_cajero(solicitud, cuenta_cajero)) return false;
    Contabilizacion contrapartida = preparar_asiento(solicitud, cuenta_cajero);
    contrapartida.asiento.referencia.lado = tipo.ind_lado_contable == "1" ? "2" : "1";
    return entregar("FCONR04", solicitud, contrapartida) &&
           entregar("FCONR96", solicitud, contrapartida);
  }

  Contabilizacion preparar_asiento(const Solicitud& solicitud,
                                   const std::optional<CuentaContable>& cuenta_contable) const {
    const auto& [operacion, tipo, parametro, llave] = solicitud;
    auto asiento =
        asiento_de(marco_.area(), operacion, tipo, llave.socio(), llave.cod_moneda_cuenta);
    asiento.referencia.cuenta_contable = cuenta_contable.value_or(CuentaContable{});
    return {asiento, cuenta_contable ? kCuentaDelAsiento : kCuentaDelTipo,
            operacion.ind_movimiento_caja, marco_.area().cabecera_institucion};
  }

  bool entregar(std::string_view programa, const Solicitud& solicitud, Contabilizacion& datos) {
    aplicar_cierre_automatico(marco_.area(), solicitud.operacion);
    return contabilizar_operacion(programa, marco_.area(), solicitud.operacion, solicitud.tipo,
                                  datos);
  }

  /// The teller's ledger account, for a window operation; none away from the window or for a
  /// teller that is missing. False if the teller could not be read. The file stays open: OZUNR06
  /// closes it.
  bool leer_cuenta_cajero(const Solicitud& solicitud, std::optional<CuentaContable>& cuenta) {
    const auto& [operacion, tipo, parametro, llave] = solicitud;
    if (!tipo.es_de_ventanilla()) return true;
    RegCajero cajero{{tipo.cod_agencia_tipo, operacion.cod_caja, operacion.cod_cajero}};
    const Estado estado = cajeros_.leer(cajero);
    if (correcto(estado)) cuenta = cajero.cuenta_contable;
    return correcto(estado) || no_hallado(estado);
  }

  Marco marco_{"OZUNR08"};
  Diario diario_{marco_, "OZUNR08"};
  Numeracion numeracion_{marco_, diario_};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas};
  ArchivoMovimientos movimientos_{marco_, "OZUNA03"};
  ArchivoCajeros cajeros_{marco_, "FCTTA02", Modo::kLectura};
};

const Alta<Ozunr08> kAlta{"OZUNR08"};

}  // namespace
}  // namespace zun
