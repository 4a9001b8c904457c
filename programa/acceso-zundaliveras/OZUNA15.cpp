// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna15 = Reservado<60>;

constexpr PerfilAcceso kOzuna15{.catalogo = "OZUNA15", .nombre = "Ozuna15"};
const AltaAcceso<RegOzuna15> kAlta{kOzuna15};

}  // namespace
}  // namespace zun
