// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna16 = Reservado<160>;

constexpr PerfilAcceso kOzuna16{.catalogo = "OZUNA16", .nombre = "Ozuna16"};
const AltaAcceso<RegOzuna16> kAlta{kOzuna16};

}  // namespace
}  // namespace zun
