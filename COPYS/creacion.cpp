#include "COPYS/creacion.h"

#include <algorithm>

namespace zun {

Resultado crear_archivo(AreaComun& area, const PerfilCreador& perfil, const ParmCreacion& parm) {
  const auto diseno = std::ranges::find_if(
      perfil.disenos, [&](const auto& otro) { return parm.nombre_catalogo == otro.catalogo; });
  if (diseno == perfil.disenos.end()) return kCreado;

  bool ocupado = false;
  bool lleno = false;
  const auto hecho = [&](Operacion operacion, Estado estado) {
    if (estado == Estado::kBloqueado) ocupado = true;
    if (estado == Estado::kDiscoLleno) lleno = true;
    if (!perfil.muestra_errores || estado == Estado::kBloqueado) return correcto(estado);
    return correcto_o_mostrado(area, diseno->catalogo, operacion, estado);
  };
  const auto rechazo = [&] {
    return ocupado ? kCreacionOcupada : lleno ? kCreacionSinEspacio : kCreacionRechazada;
  };
  const Estructura estructura{
      .longitud_registro = static_cast<std::size_t>(parm.longitud_registro.valor()),
      .llaves = diseno->llaves,
      .tamano_pagina = parm.tamano_pagina.valor(),
      .banderas = diseno->llaves.size() > 1 ? Estructura::kIndicesEquilibrados : 0};
  const auto crear = [&] {
    return hecho(Operacion::kCrear, perfil.btrv.crear(parm.ruta, estructura.codificar()));
  };
  if (diseno->centinela.empty()) return crear() ? kCreado : rechazo();

  // A movement file is made with its sentinel or not at all, since its readers rely on finding it.
  // A transaction of its own undoes a failure, also the replacing of a file; inside the caller's,
  // the new file is removed.
  TransaccionDirecta transaccion{perfil.btrv};
  if (!hecho(Operacion::kIniciarTransaccion, transaccion.estado())) return rechazo();
  const bool creado = crear();
  std::string centinela = diseno->centinela;
  ArchivoDirecto archivo;
  bool guardado = false;
  if (hecho(Operacion::kAbrir, archivo.abrir(perfil.btrv, parm.ruta, Modo::kNormal, centinela))) {
    guardado = hecho(Operacion::kInsertar, archivo.operar(Operacion::kInsertar));
    guardado = hecho(Operacion::kCerrar, archivo.cerrar()) && guardado;
  }
  if (creado && guardado && hecho(Operacion::kTerminarTransaccion, transaccion.confirmar())) {
    return kCreado;
  }
  if (creado && !transaccion.es_propia()) quitar_archivo(parm.ruta);
  return rechazo();
}

}  // namespace zun
