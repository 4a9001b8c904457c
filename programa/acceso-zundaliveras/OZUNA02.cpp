// The contribution accounts.
#include "COPYS/acceso.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOzuna02{.catalogo = "OZUNA02"};
const AltaAcceso<RegCuentaZundaliver> kAlta{kOzuna02};

}  // namespace
}  // namespace zun
