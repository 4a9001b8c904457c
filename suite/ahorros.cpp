// The savings posting: it keeps the operation's pending record as a movement, in "OAHOA03".
#include "COPYS/ahorros.h"

#include "COPYS/operacion.h"

namespace zun::suite {
namespace {

/// The amount is in the pending record alone, which the caller removes afterwards.
class Oahor04 {
 public:
  void ejecutar(AreaComun& area, const OperacionCaja& operacion, SinUso, SinUso,
                const RegCuentaAhorro& cuenta, SinUso, SinUso, SinUso) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] { cerrar(pendientes_, movimientos_); }};
    RegAhorroPendiente pendiente{.clave = cuenta.clave, .num_operacion = operacion.num_operacion};
    if (!correcto(leer_pendiente(pendientes_, area, pendiente)) ||
        !correcto(movimientos_.insertar(pendiente))) {
      area.marcar_cancelacion();
    }
  }

 private:
  Marco marco_{"OAHOR04"};
  ArchivoAhorroPendiente pendientes_{marco_, "OAHOA99"};
  ArchivoAhorroPendiente movimientos_{marco_, "OAHOA03"};
};

const Alta<Oahor04> kOahor04{"OAHOR04"};

}  // namespace
}  // namespace zun::suite
