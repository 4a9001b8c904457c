// A welfare file whose records belong to the suite's other programs.
#include "COPYS/acceso.h"

namespace zun {
namespace {

using RegOprea10 = Reservado<25>;

constexpr PerfilAcceso kOprea10{.catalogo = "OPREA10",
                                .en_bitacora = "Oprea10",
                                .familia = Familia::kPrevision,
                                .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegOprea10> kAlta{kOprea10};

}  // namespace
}  // namespace zun
