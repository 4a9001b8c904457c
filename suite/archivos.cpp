// The neighbours that are plain keyed files. Each is kept at C:\SUITE\<name>.DAT.
#include <vector>

#include "COPYS/canales.h"
#include "suite/archivo_vecino.h"

namespace zun::suite {
namespace {

using Llaves = std::map<int, Llave>;

// The usual file has one key, made of the record's first bytes.
Llaves unica(std::size_t longitud) { return {{0, llave_unica({{1, longitud}})}}; }
Llaves repetible(std::size_t longitud) { return {{0, llave_repetible({{1, longitud}})}}; }

const Llaves kLlavesDeSocios{{0, llave_unica({{1, 12}})},
                             {1, llave_repetible({{13, 39}})},
                             {4, llave_repetible({{393, 24}})},
                             {5, llave_repetible({{393, 4}, {421, 20}})}};
const Llaves kLlavesDeCodigos{{0, llave_unica({{1, 32}})}, {2, llave_unica({{1, 4}, {13, 20}})}};
const Llaves kLlavesDeMovimientosDeCaja{{0, llave_repetible({{1, 66}})},
                                        {1, llave_repetible({{1, 27}, {36, 31}})}};
const Llaves kLlavesDeTrabajo{{0, llave_unica({{1, 60}})},
                              {1, llave_repetible({{61, 57}})},
                              {2, llave_repetible({{118, 44}})},
                              {3, llave_repetible({{162, 92}})}};

// Name, record length, keys, key areas, the key that is read from its area.
const std::vector<DescripcionDeArchivo> kArchivos{
    // Common services: the catalog, agencies, descriptions, cashiers and printers.
    {.nombre = "SCONA02",
     .longitud = 174,
     .llaves = unica(8),
     .contenido_inicial = catalogo_inicial},
    {"SCONA03", 158, unica(4)},
    {"SCONA05", 504, unica(7), 1},
    {"SCONA06", 393, unica(8)},
    {"SCONA54", 151, unica(8), 1},
    {"SCONA118", 155, unica(12), 1},
    {"SCONA148", 151, unica(8), 1},
    {"SCONA149", 155, unica(12), 1},
    // Members: the master, place names and payroll codes.
    {"OCLIA01", 894, kLlavesDeSocios, 12},
    {"OCLIA18", 130, unica(24), 4},
    {"OCLIA61", 382, kLlavesDeCodigos, 3, 2},
    // Cash and teller: boxes, tellers, cash movements and sessions.
    {"FCTTA01", 102, unica(3), 2},
    {"FCTTA02", 257, unica(27)},
    {"FCTTA03", 318, kLlavesDeMovimientosDeCaja, 11, 1},
    {"FCTTA04", 219, unica(37), 1},
    // Operations: types, counter, message line, receipt settings and printed lines.
    {"OPERA01", 121, unica(9), 2},
    {"OPERA05", 37, unica(11)},
    {"OPERA12", 264, unica(4)},
    {"OPERA73", 72, unica(4)},
    {"OPERA87", 562, repetible(66)},
    // Accounting: counter, currencies, exchange rates and the interface with its counter.
    {"FCONA06", 73, unica(12), 1},
    {"FCONA15", 56, unica(7), 1},
    {"FCONA16", 41, unica(15)},
    {"FCONA165", 187, repetible(35)},
    {"FCONA166", 47, unica(4)},
    // Savings: parameters, accounts (two files), movements, products and pending movements.
    {"OAHOA01", 2155, unica(10), 1},
    {"OAHOA02", 434, unica(21), 6},
    {"OAHOA110", 434, unica(21), 6},
    {"OAHOA03", 129, repetible(40)},
    {"OAHOA50", 96, unica(7), 1},
    {"OAHOA99", 129, repetible(40)},
    // Credits: the work file of the movement report.
    {.nombre = "OCREA153", .longitud = 444, .llaves = kLlavesDeTrabajo, .privado = true},
};

/// Enters every file in the call table. Each channel also has an operations register and a file of
/// accounting lines.
struct Altas {
  Altas() {
    for (const DescripcionDeArchivo& archivo : kArchivos) dar(archivo);
    for (const Canal& canal : kCanales) {
      dar({std::string(canal.registro), 279, repetible(95), 8});
      dar({archivo_de_asientos(canal.codigo), 404, repetible(69), 7});
    }
    dar({archivo_de_asientos(kCanalDeCierre), 404, repetible(69), 7});
  }

  static void dar(const DescripcionDeArchivo& archivo) {
    const Alta<ArchivoVecino> alta{archivo.nombre, archivo};
  }
};

const Altas kAltas;

}  // namespace
}  // namespace zun::suite
