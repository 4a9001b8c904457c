/*
 * Tables that tell the member utilities which files to change and how to search them. The catalog
 * walk looks up each name here, compares the record length and starts reading at the member's key
 * followed by the given zeros.
 */
#include "programa/mantenimiento/modulos.h"

#include "COPYS/prevision.h"
#include "COPYS/zundaliver.h"

namespace zun {
namespace {

// Character zeros, not null bytes: ceros(3) is "000".
std::string ceros(std::size_t cuantos) { return std::string(cuantos, '0'); }

}  // namespace

const Modulo kModuloZundaliveras{
    .prefijo = "OZUNA",
    .archivos = {{"OZUNA02", sizeof(RegCuentaZundaliver), ceros(3)},
                 {"OZUNA03", sizeof(RegMovimientoZundaliver), ceros(36)},
                 {"OZUNA09", 119, ceros(60)},
                 {"OZUNA10", sizeof(RegDetalleOperacion), ceros(40)},
                 {"OZUNA11", 44, ceros(3)},
                 {"OZUNA12", sizeof(RegMovimientoZundaliver), ceros(36)},
                 {"OZUNA14", 90, ceros(28)},
                 {"OZUNA15", 60, ceros(3)},
                 {"OZUNA16", 160, ceros(19) + "  " + ceros(17)}},
    .cuentas = "OZUNA02",
    .omitidos = {"OZUNA01", "OZUNA04", "OZUNA05", "OZUNA06", "OZUNA07", "OZUNA08", "OZUNA18"}};

// The name in cuentas must match one in archivos exactly, or a move would skip its check for
// colliding accounts.
const Modulo kModuloPrevision{
    .prefijo = "OPREA",
    .archivos = {{"OPREA02", sizeof(RegCuentaPrevision), ceros(7)},
                 {"OPREA03", sizeof(RegMovimientoPrevision), ceros(40)},
                 {"OPREA09", 123, ceros(64)}},
    .cuentas = "OPREA02",
    .omitidos = {"OPREA01", "OPREA04", "OPREA05", "OPREA06", "OPREA07", "OPREA08"}};

}  // namespace zun
