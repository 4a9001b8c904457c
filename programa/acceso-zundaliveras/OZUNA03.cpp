// The movements of the contribution accounts.
#include "COPYS/acceso.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

void limpiar_registro(AreaComun& area, RegMovimientoZundaliver& movimiento) {
  limpiar_textos(area, movimiento.descripcion_movimiento, movimiento.cajero_movimiento,
                 movimiento.sesion_movimiento);
}

constexpr PerfilAcceso kOzuna03{.catalogo = "OZUNA03", .ruta = Consulta::kEnCadaApertura};
// 48 equals the length of the second key that Ozunr01 gives this file: 4 + 8 + 11 + 25. OZUNA12
// stores the same record type without the cleaning hook.
const AltaAcceso<RegMovimientoZundaliver, 48> kAlta{kOzuna03, {.limpiar = limpiar_registro}};

}  // namespace
}  // namespace zun
