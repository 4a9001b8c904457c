// Creates a welfare file with the keys of its catalog name.
#include "COPYS/creacion.h"
#include "COPYS/prevision.h"
#include "plataforma/llamadas.h"

namespace zun {
namespace {

// Each pair is a segment's first byte, counted from 1, and its length, so a change in a record's
// layout must be carried over here. The second key of OPREA02 covers the same 19 bytes as its
// first in another order: 1 to 4, 13 to 19, then 5 to 12.
const std::vector<DisenoDeArchivo> kDisenos{
    {"OPREA01", {llave_unica({{1, 11}})}},
    {"OPREA02", {llave_repetible({{1, 19}}), llave_repetible({{1, 4}, {13, 7}, {5, 8}})}},
    {"OPREA03",
     {llave_repetible({{1, 52}}), llave_repetible({{1, 4}, {20, 8}, {5, 15}, {28, 21}})},
     std::string{bytes_de(RegMovimientoPrevision::centinela())}},
    {"OPREA04", {llave_repetible({{1, 22}}), llave_repetible({{21, 54}})}},
    {"OPREA05", {llave_repetible({{1, 22}}), llave_repetible({{23, 54}})}},
    {"OPREA06", {llave_unica({{1, 53}})}},
    {"OPREA07", {llave_unica({{1, 61}})}},
    {"OPREA08", {llave_unica({{1, 53}})}},
    {"OPREA09", {llave_unica({{1, 72}})}},
    {"OPREA10", {llave_unica({{1, 4}})}},
};

class Oprer01 {
 public:
  void ejecutar(AreaComun& area, SinUso, const Texto<8>& nombre_catalogo,
                const RutaDeCreacion& ruta, const Binario16& longitud_registro,
                const Binario16& tamano_pagina, Resultado& resultado) {
    // Kept in a named local so that it lives until crear_archivo() has returned; a discarded value
    // would end on this line.
    const auto ejecucion = marco_.iniciar(area);
    resultado = crear_archivo(area, {kDisenos, Btrv{}, /*muestra_errores=*/true},
                              {nombre_catalogo, ruta, longitud_registro, tamano_pagina});
  }

 private:
  Marco marco_{"Oprer01", ""};
};

const Alta<Oprer01> kAlta{"OPRER01"};

}  // namespace
}  // namespace zun
