// The second file of contribution accounts, for the options that "FCoNT131" starts.
#include "COPYS/acceso.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOzuna13{.catalogo = "OZUNA13", .nombre = "Ozuna13", .admite_baja = true};
const AltaAcceso<RegCuentaZundaliver> kAlta{kOzuna13};

}  // namespace
}  // namespace zun
