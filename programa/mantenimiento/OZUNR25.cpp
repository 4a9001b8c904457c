// Moves a member's contribution records to a new member number.
#include "programa/mantenimiento/utilidad.h"

namespace zun {
namespace {

const PerfilUtilidad kOzunr25{.programa = "OZUNR25", .modulo = kModuloZundaliveras};
const Alta<Traslado> kAlta{"OZUNR25", &kOzunr25};

}  // namespace
}  // namespace zun
