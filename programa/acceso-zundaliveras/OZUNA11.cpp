// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna11 = Reservado<44>;

constexpr PerfilAcceso kOzuna11{.catalogo = "OZUNA11"};
const AltaAcceso<RegOzuna11> kAlta{kOzuna11};

}  // namespace
}  // namespace zun
