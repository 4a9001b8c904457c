// The work file of the active and inactive accounts report; one for all stations.
#include "COPYS/acceso.h"
#include "COPYS/trabajo.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOzuna04{
    .catalogo = "OZUNA04",
    .creacion = Creacion::kDeTrabajo,
    .admite_baja = true,
    .lugar_de_llave_1 = offsetof(RegTrabajoInactivas, grupo_por_nombre)};
const AltaAcceso<RegTrabajoInactivas> kAlta{kOzuna04};

}  // namespace
}  // namespace zun
