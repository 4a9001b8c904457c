// Creates a contribution file with the keys of its catalog name.
#include "COPYS/creacion.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"

namespace zun {
namespace {

// Shared by OZUNA02 and OZUNA13. The second key reorders the 15 bytes of the first: 1 to 4, 13 to
// 15, then 5 to 12.
const std::vector<Llave> kLlavesDeCuentas{llave_repetible({{1, 15}}),
                                          llave_repetible({{1, 4}, {13, 3}, {5, 8}})};
// Both keys span bytes 1 to 48, but only the first refuses duplicates.
const std::vector<Llave> kLlavesDeMovimientos{
    llave_unica({{1, 48}}), llave_repetible({{1, 4}, {16, 8}, {5, 11}, {24, 25}})};
const std::string kCentinela{bytes_de(RegMovimientoZundaliver::centinela())};

// Must stay below the three constants that it copies: objects in one source file are initialized
// in the order of their definitions.
const std::vector<DisenoDeArchivo> kDisenos{
    {"OZUNA01", {llave_unica({{1, 7}})}},
    {"OZUNA02", kLlavesDeCuentas},
    {"OZUNA03", kLlavesDeMovimientos, kCentinela},
    {"OZUNA04", {llave_repetible({{1, 16}}), llave_repetible({{17, 43}})}},
    {"OZUNA05", {llave_repetible({{1, 18}}), llave_repetible({{19, 50}})}},
    {"OZUNA06", {llave_unica({{1, 53}})}},
    {"OZUNA07", {llave_unica({{1, 61}})}},
    {"OZUNA08", {llave_unica({{1, 53}})}},
    {"OZUNA09", {llave_unica({{1, 72}})}},
    {"OZUNA10",
     {llave_unica({{1, 52}}), llave_repetible({{1, 4}, {45, 3}, {57, 65}}),
      llave_repetible({{1, 4}, {368, 33}}), llave_repetible({{1, 4}, {353, 15}})}},
    {"OZUNA11", {llave_unica({{1, 15}})}},
    {"OZUNA12", kLlavesDeMovimientos, kCentinela},
    {"OZUNA13", kLlavesDeCuentas},
    {"OZUNA14", {llave_unica({{1, 40}})}},
    {"OZUNA15", {llave_unica({{1, 15}})}},
    {"OZUNA16", {llave_unica({{1, 50}})}},
    {"OZUNA17", {llave_unica({{1, 31}})}},
    {"OZUNA18", {llave_unica({{1, 23}})}},
};

// With the external flag at "S", another program gets the first try, and a zero result from it
// ends the call. Any other result falls through to crear_archivo(), whose own result then replaces
// it.
class Ozunr01 {
 public:
  void ejecutar(AreaComun& area, Texto<8>& nombre, Texto<8>& nombre_catalogo, RutaDeCreacion& ruta,
                Binario16& longitud_registro, Binario16& tamano_pagina, Resultado& resultado) {
    if (area.ind_crear_externo == "S") {
      // Overwrites what the caller's field held, so the test after the call cannot read an older
      // answer.
      resultado = " ";
      llamar("Sconr776", area, nombre, nombre_catalogo, ruta, longitud_registro, tamano_pagina,
             resultado);
      if (resultado.es_cero()) return;
    }
    // The frame starts only for a creation done here, not for one that the external program
    // completed.
    const auto ejecucion = marco_.iniciar(area);
    resultado = crear_archivo(area, {kDisenos, area.btrv(), /*muestra_errores=*/false},
                              {nombre_catalogo, ruta, longitud_registro, tamano_pagina});
  }

 private:
  Marco marco_{"OZUNR01", ""};
};

const Alta<Ozunr01> kAlta{"OZUNR01"};

}  // namespace
}  // namespace zun
