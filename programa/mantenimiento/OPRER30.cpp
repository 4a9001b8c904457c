// Deletes a member's welfare records, of every year and currency.
#include "programa/mantenimiento/utilidad.h"

namespace zun {
namespace {

const PerfilUtilidad kOprer30{
    .programa = "OPRER30", .modulo = kModuloPrevision, .omitidos = {"OPREA011", "OPREA10"}};
const Alta<Eliminacion> kAlta{"OPRER30", &kOprer30};

}  // namespace
}  // namespace zun
