// The file catalog's first entries, and the programs that may adjust or supply a path.
#include "COPYS/catalogo.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "COPYS/creacion.h"
#include "COPYS/servicios.h"
#include "plataforma/ajustes.h"
#include "plataforma/cerrojo.h"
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

/// The highest number of a station: one of three digits replaces the extension of the catalog's
/// names without making them longer, and no site runs that many stations at once.
constexpr int kUltimaEstacion = 999;

/// The number of this station: the lowest that no living station holds, taken when it is first
/// needed and kept while the station lives. The operating system lets go of it when the station
/// dies, so that the next station to start takes it up, and with it the paths of the work files
/// that the dead one left: they do not pile up. None if no number can be taken.
std::optional<int> numero_de_estacion() {
  struct Puesto {
    pid_t proceso = 0;
    std::filesystem::path raiz;
    std::optional<int> numero;
    Cerrojo cerrojo;
  };
  static Puesto puesto;
  // A forked process shares its parent's hold, which is not a number of its own.
  if (puesto.numero && puesto.proceso == getpid() && puesto.raiz == ajustes().raiz) {
    return puesto.numero;
  }
  puesto = {.proceso = getpid(), .raiz = ajustes().raiz};
  return puesto.numero = puesto.cerrojo.tomar_el_primero("ESTACION", kUltimaEstacion);
}

/// Whether the catalog flags the entry as a work file. None if it cannot be read.
std::optional<bool> es_de_trabajo(AreaComun& area, const Texto<8>& nombre) {
  CodFuncion funcion;
  CodRetorno retorno;
  NumLlave llave;
  IndAcceso acceso;
  const ParmAcceso parm{funcion, retorno, llave, acceso};
  parm.pedir(Operacion::kLeerIgual, 0, Modo::kLectura);
  RegCatalogoArchivos entrada{.nombre_catalogo = nombre};
  llamar("SCONA02", area, funcion, entrada, retorno, llave, acceso);
  if (parm.estado() == Estado::kNoEncontrado) return false;
  if (!correcto(parm.estado())) return std::nullopt;
  return entrada.ind_exclusion_t == "T";
}

/// The path with the station's number for the extension of its file's name, which it is given if
/// it has none. Blank if there is no number, or if the path would not fit the creators with the
/// longest number: a path fits on every station or on none, never on some of them alone.
Texto<44> de_la_estacion(const Texto<44>& ruta, std::optional<int> numero) {
  // A path ends at its first blank.
  std::string texto(ruta.vista().substr(0, ruta.vista().find(' ')));
  if (texto.empty()) return ruta;
  if (!numero) return {};
  const std::size_t nombre = texto.find_last_of(R"(\/:)") + 1;  // 0 if there is no folder
  const std::size_t punto = texto.rfind('.');
  if (punto != std::string::npos && punto >= nombre) texto.resize(punto);
  texto += '.';
  if (texto.size() + std::to_string(kUltimaEstacion).size() > sizeof(RutaDeCreacion)) return {};
  return Texto<44>{texto + std::to_string(*numero)};
}

/// Gives each station its own path for an entry that the catalog flags as a work file ("T"), so
/// that any number of stations can run the same report at once. It changes no other path; one that
/// it cannot tell about, because the catalog cannot be read, it leaves blank.
struct Sconr995 {
  void ejecutar(AreaComun& area, const Texto<8>& nombre, Texto<44>& ruta, Texto<44>& ruta_alterna) {
    std::optional<int> numero;  // None while the catalog cannot say, as for a work file.
    if (const std::optional<bool> de_trabajo = es_de_trabajo(area, nombre)) {
      if (!*de_trabajo) return;
      numero = numero_de_estacion();
    }
    ruta = de_la_estacion(ruta, numero);
    ruta_alterna = de_la_estacion(ruta_alterna, numero);
  }
};

const Alta<Sconr01> kSconr01{"SCONR01"};
const Alta<Sconr776> kSconr776{"Sconr776"};
const Alta<Sconr995> kSconr995{"Sconr995"};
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
