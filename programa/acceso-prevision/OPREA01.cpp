// The settings of the welfare fund.
#include "COPYS/acceso.h"
#include "COPYS/prevision.h"

namespace zun {
namespace {

// Only these five texts go to the cleaning; the record's other fields are not passed.
void limpiar_registro(AreaComun& area, RegParametroPrevision& fondo) {
  // A reference, since a copy would keep any change to the three parts of the account out of the
  // record.
  CuentaContable& cuenta = fondo.referencia_fondo;
  limpiar_textos(area, fondo.descripcion_fondo, fondo.nombre_corto_fondo, cuenta.primera,
                 cuenta.segunda, cuenta.tercera);
}

constexpr PerfilAcceso kOprea01{.catalogo = "OPREA01",
                                .en_bitacora = "Oprea01",
                                .familia = Familia::kPrevision,
                                .generacion = Generacion::kAntigua,
                                .ruta = Consulta::kEnCadaApertura};
const AltaAcceso<RegParametroPrevision> kAlta{kOprea01, {.limpiar = limpiar_registro}};

}  // namespace
}  // namespace zun
