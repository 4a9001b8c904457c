// The file catalog's first entries, and the programs that may adjust or supply a path.
#include "COPYS/catalogo.h"

#include <array>

#include "COPYS/servicios.h"
#include "suite/archivo_vecino.h"
#include "suite/sin_efecto.h"

namespace zun::suite {
namespace {

struct Entrada {
  std::string_view nombre;
  int longitud;
  char exclusion = ' ';  ///< 'T' a work file, 'P' one that the utilities do not handle.
};

constexpr auto kEntradas = std::to_array<Entrada>({
    {"OZUNA01", 272},      {"OZUNA02", 76},      {"OZUNA03", 140},      {"OZUNA04", 104, 'T'},
    {"OZUNA05", 279, 'T'}, {"OZUNA09", 119},     {"OZUNA10", 416},      {"OZUNA11", 44},
    {"OZUNA12", 140},      {"OZUNA13", 76, 'P'}, {"OZUNA14", 90},       {"OZUNA15", 60},
    {"OZUNA16", 160},      {"OZUNA17", 60, 'P'}, {"OZUNA18", 236},      {"OPREA01", 137},
    {"OPREA02", 104},      {"OPREA03", 144},     {"OPREA05", 287, 'T'}, {"OPREA09", 123},
    {"OPREA10", 25, 'P'},  {"SPOLA01", 208},     {"SPOLA02", 318},      {"SPOLA03", 96},
});

/// Knows no file that the catalog lacks.
struct Sconr01 {
  void ejecutar(SinUso, SinUso, SinUso, SinUso, SinUso, Resultado& resultado) { resultado = "09"; }
};

/// Leaves the creation of a file to its caller.
struct Sconr776 {
  void ejecutar(SinUso, SinUso, SinUso, SinUso, SinUso, SinUso, Resultado& resultado) {
    resultado = "09";
  }
};

const Alta<Sconr01> kSconr01{"SCONR01"};
const Alta<Sconr776> kSconr776{"Sconr776"};
const Alta<SinEfecto<4>> kSconr995{"Sconr995"};
const Alta<SinEfecto<2>> kSconr991{"Sconr991"};

}  // namespace

std::vector<std::string> catalogo_inicial() {
  std::vector<std::string> registros;
  for (const auto& [nombre, longitud, exclusion] : kEntradas) {
    const char* carpeta = nombre.starts_with("SPOLA") ? R"(C:\ZOLM\SPOOL\)" : R"(C:\ZOLM\DATOS\)";
    const std::string ruta = unir(carpeta, nombre, ".DAT");
    registros.emplace_back(
        bytes_de(RegCatalogoArchivos{.nombre_catalogo = nombre,
                                     .ruta_catalogo = ruta,
                                     .ruta_alterna_catalogo = ruta,
                                     .ind_exclusion_p = exclusion == 'P' ? "P" : "",
                                     .ind_exclusion_t = exclusion == 'T' ? "T" : "",
                                     .longitud_catalogo = longitud,
                                     .pagina_catalogo = 4096}));
  }
  return registros;
}

}  // namespace zun::suite
