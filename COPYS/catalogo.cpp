/*
 * Turns a file's catalog name into its path, record length and page size. The name is put in upper
 * case and looked up through "SCONA02"; a found entry is adjusted by further programs, while an
 * absent one sends the question to "SCONR01". Any other failed read stops the run. The look-up
 * borrows the caller's own access fields, so they are put back on the way out.
 */
#include "COPYS/catalogo.h"

#include "COPYS/servicios.h"
#include "plataforma/al_salir.h"
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"

namespace zun {
namespace {

void convertir_a_mayusculas(AreaComun& area, std::span<char> texto) {
  area.longitud_mayusculas = texto.size();
  poner_en_mayusculas(texto);
  area.resultado_mayusculas = 0;
}

Estado leer_catalogo(AreaComun& area, const ParmAcceso& parm, RegCatalogoArchivos& entrada) {
  do {
    // Must precede `pedir`, which overwrites the function code. Code 00012 is kept as 000012, and
    // its last five digits give 00012 back after the call, ready for another pass if the entry is
    // locked.
    area.funcion_guardada = unir("0", parm.cod_funcion);
    parm.pedir(Operacion::kLeerIgual, 0, Modo::kLectura);
    llamar("SCONA02", area, parm.cod_funcion, entrada, parm.cod_retorno, parm.num_llave,
           parm.ind_acceso);
    parm.cod_funcion = area.funcion_guardada.ultimos(5);
  } while (parm.estado() == Estado::kBloqueado);
  return parm.estado();
}

[[noreturn]] void detener_sin_catalogo(AreaComun& area, Estado estado) {
  area.ind_error_catalogo = "S";
  const int codigo = mostrar_error_sin_cancelar(area, "SCONA02", Operacion::kLeerIgual, estado);
  area.ind_error_catalogo = "N";
  detener_ejecucion(codigo);
}

RutaResuelta pedir_ruta_alternativa(AreaComun& area, Texto<8> nombre) {
  RutaResuelta resuelta;
  Resultado resultado{" "};
  area.programa_ruta = area.nombre_programa_actual;
  llamar("SCONR01", area, nombre, resuelta.ruta, resuelta.longitud_registro, resuelta.tamano_pagina,
         resultado);
  area.programa_ruta = {};
  return resultado.es_cero() ? resuelta : RutaResuelta{};
}

RutaResuelta ajustar_entrada(AreaComun& area, Texto<8> nombre, RegCatalogoArchivos& entrada) {
  convertir_a_mayusculas(area, area_de(entrada.ruta_catalogo).first(42));
  llamar_y_cancelar("Sconr995", area, nombre, entrada.ruta_catalogo, entrada.ruta_alterna_catalogo);
  // The whole entry is passed, so the result is built only after this call.
  if (nombre.vista().starts_with("FCON")) llamar_y_cancelar("Sconr991", area, entrada);
  return {.ruta = entrada.ruta_catalogo,
          .longitud_registro = entrada.longitud_catalogo.valor().value_or(0),
          .tamano_pagina = entrada.pagina_catalogo.valor().value_or(0)};
}

}  // namespace

std::optional<RutaResuelta> resolver_ruta_archivo(AreaComun& area, const ParmAcceso& parm,
                                                  std::string_view nombre_archivo) {
  // The reference is const, yet its fields are the caller's own, and the look-up changes them.
  area.funcion_salvada = parm.cod_funcion;
  area.llave_salvada = parm.num_llave;
  area.acceso_salvado = parm.ind_acceso;
  // Given back from copies: a neighbour's own look-up may overwrite the area's save fields.
  const AlSalir devolver{
      [&, funcion = parm.cod_funcion, llave = parm.num_llave, acceso = parm.ind_acceso] {
        parm.cod_funcion = funcion;
        parm.num_llave = llave;
        parm.ind_acceso = acceso;
      }};

  Texto<8> nombre = nombre_archivo;
  // Both the catalog key and the "FCON" test need capitals: "fcona1" becomes "FCONA1".
  convertir_a_mayusculas(area, area_de(nombre));
  RegCatalogoArchivos entrada{.nombre_catalogo = nombre};
  const Estado estado = leer_catalogo(area, parm, entrada);
  if (!correcto(estado) && estado != Estado::kNoEncontrado) detener_sin_catalogo(area, estado);

  // Only success or `kNoEncontrado` gets here.
  const RutaResuelta resuelta = correcto(estado) ? ajustar_entrada(area, nombre, entrada)
                                                 : pedir_ruta_alternativa(area, nombre);
  // Covers a refusal by "SCONR01" too, which comes back as an empty `RutaResuelta`.
  if (resuelta.ruta.en_blanco()) return std::nullopt;
  return resuelta;
}

}  // namespace zun
