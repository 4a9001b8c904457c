// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna17 = Reservado<60>;

constexpr PerfilAcceso kOzuna17{.catalogo = "OZUNA17", .nombre = "Ozuna17"};
const AltaAcceso<RegOzuna17> kAlta{kOzuna17};

}  // namespace
}  // namespace zun
