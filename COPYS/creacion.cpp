#include "COPYS/creacion.h"

#include <algorithm>

namespace zun {

Resultado crear_archivo(AreaComun& area, const PerfilCreador& perfil, const ParmCreacion& parm) {
  const auto diseno = std::ranges::find_if(
      perfil.disenos, [&](const auto& otro) { return parm.nombre_catalogo == otro.catalogo; });
  if (diseno == perfil.disenos.end()) return "00";

  const auto hecho = [&](Operacion operacion, Estado estado) {
    if (!perfil.muestra_errores) return correcto(estado);
    return comprobar(area, diseno->catalogo, operacion, estado);
  };
  const Estructura estructura{
      .longitud_registro = static_cast<std::size_t>(parm.longitud_registro.valor()),
      .llaves = diseno->llaves,
      .tamano_pagina = parm.tamano_pagina.valor(),
      .banderas = diseno->llaves.size() > 1 ? Estructura::kIndicesEquilibrados : 0};
  const bool creado =
      hecho(Operacion::kCrear, perfil.btrv.crear(parm.ruta, estructura.codificar()));

  std::string centinela = diseno->centinela;
  ArchivoDirecto archivo;
  if (!centinela.empty() &&
      hecho(Operacion::kAbrir, archivo.abrir(perfil.btrv, parm.ruta, Modo::kNormal, centinela))) {
    hecho(Operacion::kInsertar, archivo.operar(Operacion::kInsertar));
    hecho(Operacion::kCerrar, archivo.cerrar());
  }
  return creado ? "00" : "09";
}

}  // namespace zun
