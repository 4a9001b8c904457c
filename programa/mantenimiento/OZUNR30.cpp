// Deletes a member's contribution records.
#include "programa/mantenimiento/utilidad.h"

namespace zun {
namespace {

const PerfilUtilidad kOzunr30{
    .programa = "OZUNR30", .modulo = kModuloZundaliveras, .reintenta_en = "OZUNA03"};
const Alta<Eliminacion> kAlta{"OZUNR30", &kOzunr30};

}  // namespace
}  // namespace zun
