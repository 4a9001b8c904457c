// The movements of the welfare accounts.
#include "COPYS/acceso.h"
#include "COPYS/prevision.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

/// The time is part of the key, so an update moves a movement to the end of its day.
void sellar_registro(RegMovimientoPrevision& movimiento) {
  const Instante instante = ahora();
  movimiento.sello.fecha_grabacion = instante.fecha;
  movimiento.hora_movimiento = instante.hora;
}

void limpiar_registro(AreaComun& area, RegMovimientoPrevision& movimiento) {
  limpiar_textos(area, movimiento.descripcion_movimiento, movimiento.cajero_movimiento,
                 movimiento.sesion_movimiento);
}

constexpr PerfilAcceso kOprea03{.catalogo = "OPREA03",
                                .en_bitacora = "Oprea03",
                                .familia = Familia::kPrevision,
                                .generacion = Generacion::kAntigua,
                                .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegMovimientoPrevision, 48> kAlta{
    kOprea03, {.sellar = sellar_registro, .limpiar = limpiar_registro}};

}  // namespace
}  // namespace zun
