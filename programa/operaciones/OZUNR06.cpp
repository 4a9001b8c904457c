// Carries a teller operation on a contribution account from the cash box to its details.
#include <tuple>

#include "COPYS/diario.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/transaccion.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"
#include "programa/operaciones/abono.h"
#include "programa/operaciones/control_de_caja.h"
#include "programa/operaciones/detalles.h"

namespace zun {
namespace {

class Ozunr06 {
 public:
  void ejecutar(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, const RegMoneda& moneda, const TextoDetalle& texto) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    const AlSalir terminar{[this] {
      cerrar_archivos();
      diario_.cerrar();
    }};
    const std::tuple puesto{operacion.cod_caja, operacion.cod_cajero, numero_de_sesion(operacion)};
    const Instante inicio = ahora();
    const OperacionCaja recibida = operacion;

    if (!abonar(operacion, tipo, cliente, moneda)) return rechazar_abono(area, operacion, recibida);
    // The operation is posted: no failure from here on may make it look refused, or the teller
    // would enter it again. Only the money-laundering control can still raise the flag.
    llamar_y_cancelar("OLAVR03r", area, operacion);
    if (area.cancelado()) return;
    const LlaveCuenta llave{cliente.llave.agencia, cliente.llave.socio, moneda.cod_moneda};
    detalles_.crear_detalle_operacion({operacion, tipo, llave, inicio}, texto);
    std::tie(operacion.cod_caja, operacion.cod_cajero, operacion.num_sesion_caja) = puesto;
  }

 private:
  /// Cash box, posting and register entry are kept together or not at all.
  bool abonar(OperacionCaja& operacion, const TipoOperacion& tipo, const RegCliente& cliente,
              const RegMoneda& moneda) {
    AreaComun& area = marco_.area();
    // A product without parameters posts on a blank ledger account; one that could not be read
    // posts nothing.
    const auto parametro = parametros_.buscar({tipo.cod_agencia_tipo, moneda.cod_moneda});
    if (!parametro) return false;
    RegCuentaZundaliver cuenta{{cliente.llave.agencia, cliente.llave.socio, moneda.cod_moneda}};

    Transaccion transaccion{marco_};
    if (!transaccion || !admitir(operacion, tipo, cuenta)) return false;
    cerrar_archivos();
    if (!caja_.actualizar_caja(operacion, tipo, cliente)) return false;
    llamar_y_cancelar("OZUNR08", area, operacion, tipo, cliente, *parametro, cuenta, moneda);
    if (area.cancelado()) return false;
    llamar_y_cancelar("OZUNR12", area, operacion, tipo, cliente, *parametro, cuenta, moneda);
    return !area.cancelado() && transaccion.confirmar();
  }

  /// The cash box moves before the posting, and in a transaction of the caller's stays moved, so
  /// whatever is sure to refuse the posting is looked for first.
  bool admitir(OperacionCaja& operacion, const TipoOperacion& tipo, RegCuentaZundaliver& cuenta) {
    if (!escritura_tras(cuentas_.leer(cuenta))) return false;
    const Importe saldo = cuenta.saldo_cuenta.valor() + efecto_en_zundaliveras(operacion, tipo);
    if (!ImporteEmpacado::cabe(saldo)) return false;
    if (!tipo.es_de_ventanilla()) return true;
    if (!caja_.verificar_caja(operacion, tipo)) return false;
    operacion.num_sesion_caja = numero_de_sesion(operacion);
    return true;
  }

  void cerrar_archivos() {
    cerrar(cuentas_, parametros_, detalles_.archivo(), caja_);
    detalles_.cerrar_interfaz();
  }

  Marco marco_{"OZUNR06"};
  Diario diario_{marco_, "OZUNR06"};
  ArchivoParametros parametros_{marco_, "OZUNA01", Modo::kLectura};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas};
  ControlDeCaja caja_{marco_, diario_};
  Detalles detalles_{marco_, diario_, caja_};
};

const Alta<Ozunr06> kAlta{"OZUNR06"};

}  // namespace
}  // namespace zun
