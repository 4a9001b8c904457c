// The welfare accounts.
#include "COPYS/acceso.h"
#include "COPYS/prevision.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

void sellar_registro(RegCuentaPrevision& cuenta) {
  // Read once for both fields: two readings around midnight could pair one day's date with the
  // other day's time.
  const Instante instante = ahora();
  cuenta.sello.fecha_cambio_cuenta = instante.fecha;
  cuenta.sello.hora_cuenta = instante.hora;
}

constexpr PerfilAcceso kOprea02{.catalogo = "OPREA02",
                                .en_bitacora = "Oprea02",
                                .familia = Familia::kPrevision,
                                .generacion = Generacion::kAntigua,
                                .ruta = Consulta::kEnCadaApertura};
// No cleaning hook is given here, unlike for the settings and the movements.
const AltaAcceso<RegCuentaPrevision> kAlta{kOprea02, {.sellar = sellar_registro}};

}  // namespace
}  // namespace zun
