// The details of the contribution teller operations.
#include "COPYS/acceso.h"
#include "COPYS/contabilidad.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

/// The body is cleaned whole, and then part by part in both of its readings, since a record of
/// either kind may come.
void limpiar_registro(AreaComun& area, RegDetalleOperacion& detalle) {
  limpiar_textos(area, detalle.cuerpo_detalle, detalle.cajero_detalle, detalle.llave,
                 detalle.llave);
  auto asiento = std::bit_cast<CuerpoAsiento>(detalle.cuerpo_detalle);
  limpiar_textos(area, asiento.auxiliar, asiento.relleno);
  TextoDetalle& lineas = detalle.cuerpo_detalle = std::bit_cast<TextoDetalle>(asiento);
  limpiar_textos(area, lineas[0], lineas[1], lineas[2], lineas[3], lineas[4]);
}

constexpr PerfilAcceso kOzuna10{
    .catalogo = "OZUNA10", .en_bitacora = "ozuna10", .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegDetalleOperacion, 72, 37, 19> kAlta{kOzuna10, {.limpiar = limpiar_registro}};

}  // namespace
}  // namespace zun
