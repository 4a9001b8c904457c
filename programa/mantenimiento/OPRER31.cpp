// Moves a member's welfare records to a new member number.
#include "programa/mantenimiento/utilidad.h"

namespace zun {
namespace {

const PerfilUtilidad kOprer31{.programa = "OPRER31", .modulo = kModuloPrevision};
const Alta<Traslado> kAlta{"OPRER31", &kOprer31};

}  // namespace
}  // namespace zun
