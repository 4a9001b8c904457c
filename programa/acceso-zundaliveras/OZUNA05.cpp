// The work file of the contribution balance report; a new one at every open.
#include "COPYS/acceso.h"
#include "COPYS/trabajo.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

/// Named after the user and the time of the open. The suite's path program then makes it the
/// station's own, as it does the catalog's path of every work file: one user may have two stations.
std::string ruta_temporal_saldos(AreaComun& area) {
  Texto<44> ruta = area.en_unidad_de_textos(
      unir(R"(\zolm\trivesca\temp\)", area.cod_usuario, ahora().hora, ".Dat"));
  Texto<44> ruta_alterna = ruta;
  llamar_y_cancelar("Sconr995", area, Texto<8>{"OZUNA05"}, ruta, ruta_alterna);
  return std::string(ruta.recortado());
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
