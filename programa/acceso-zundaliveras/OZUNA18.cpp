// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna18 = Reservado<236>;

constexpr PerfilAcceso kOzuna18{.catalogo = "OZUNA18", .nombre = "Ozuna18"};
const AltaAcceso<RegOzuna18> kAlta{kOzuna18};

}  // namespace
}  // namespace zun
