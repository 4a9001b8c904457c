// A second file of contribution movements, stored as they are passed.
#include "COPYS/acceso.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOzuna12{.catalogo = "OZUNA12", .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegMovimientoZundaliver, 48> kAlta{kOzuna12};

}  // namespace
}  // namespace zun
