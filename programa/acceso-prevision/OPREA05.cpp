// The work file of the welfare balance report; one for all stations.
#include "COPYS/acceso.h"
#include "COPYS/trabajo.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOprea05{
    .catalogo = "OPREA05",
    .en_bitacora = "Oprea05",
    .familia = Familia::kPrevision,
    .generacion = Generacion::kAntigua,
    .ruta = Consulta::kEnCadaApertura,
    .creacion = Creacion::kDeTrabajo,
    .admite_baja = true,
    .lugar_de_llave_1 = offsetof(RegTrabajoSaldosPrevision, bloque_por_nombre)};
const AltaAcceso<RegTrabajoSaldosPrevision> kAlta{kOprea05};

}  // namespace
}  // namespace zun
