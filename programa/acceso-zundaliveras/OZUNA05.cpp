// The work file of the contribution balance report; a new one at every open.
#include "COPYS/acceso.h"
#include "COPYS/trabajo.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

std::string ruta_temporal_saldos(const AreaComun& area) {
  return area.en_unidad_de_textos(
      unir(R"(\zolm\trivesca\temp\)", area.cod_usuario, ahora().hora, ".Dat"));
}

void limpiar_registro(AreaComun& area, RegTrabajoSaldosZundaliver& saldo) {
  limpiar_textos(area, saldo.nombre_moneda, saldo.cabecera_agencia, saldo.documento.tipo,
                 saldo.documento.numero, saldo.direccion);
}

constexpr PerfilAcceso kOzuna05{
    .catalogo = "OZUNA05",
    .ruta = Consulta::kEnCadaApertura,
    .creacion = Creacion::kDeTrabajo,
    .admite_baja = true,
    .ruta_propia = ruta_temporal_saldos,
    .lugar_de_llave_1 = offsetof(RegTrabajoSaldosZundaliver, bloque_por_nombre)};
const AltaAcceso<RegTrabajoSaldosZundaliver> kAlta{kOzuna05, {.limpiar = limpiar_registro}};

}  // namespace
}  // namespace zun
