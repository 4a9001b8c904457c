// A contribution file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOzuna14 = Reservado<90>;

constexpr PerfilAcceso kOzuna14{
    .catalogo = "OZUNA14", .nombre = "Ozuna14", .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegOzuna14> kAlta{kOzuna14};

}  // namespace
}  // namespace zun
