#include "programa/acceso-zundaliveras/archivo_auxiliar.h"

#include <tuple>

#include "COPYS/catalogo.h"
#include "COPYS/servicios.h"

namespace zun {

bool ArchivoAuxiliar::abrir(AreaComun& area, const ParmAcceso& parm) {
  if (archivo_.abierto()) return true;
  const auto resuelta = resolver_ruta_archivo(area, parm, "OZUNA01");
  if (!resuelta) return false;
  ruta_parametros_ = resuelta->ruta;
  const std::string nombre = nombre_con(".ACT");
  const auto crear = [&] { return archivo_.crear(nombre); };
  // A missing cache is made only while no other station is writing, since a read never waits.
  return !nombre.empty() &&
         correcto(crear_si_falta(Btrv::de_indexados(), nombre, crear,
                                 Operacion::kIniciarTransaccionSinEspera)) &&
         correcto(archivo_.abrir(nombre));
}

bool ArchivoAuxiliar::leer(RegParametroZundaliver& parametro) {
  const Estado estado = archivo_.leer(parametro);
  if (!es_habitual(estado)) cerrar();
  return correcto(estado);
}

void ArchivoAuxiliar::recargar(const RegParametroZundaliver& parametro,
                               const std::function<bool()>& leer_original) {
  if (!archivo_.abierto()) return;
  TransaccionDirecta transaccion{Btrv::de_indexados(), Operacion::kIniciarTransaccionSinEspera};
  if (!correcto(transaccion.estado())) return;
  // Another station may have stored the same record since this one missed it.
  if (!leer_original() || es_habitual(archivo_.escribir(parametro))) {
    std::ignore = transaccion.confirmar();
  }
}

void ArchivoAuxiliar::vaciar(AreaComun& area, const ParmAcceso& parm) {
  cerrar();
  if (!abrir(area, parm)) return;
  Estado estado = Estado::kBloqueado;
  while (estado == Estado::kBloqueado) estado = borrar_registros();
  correcto_o_mostrado(area, "OZUNA01", Operacion::kBorrar, estado);
  cerrar();
}

Estado ArchivoAuxiliar::borrar_registros() {
  TransaccionDirecta transaccion{Btrv::de_indexados()};
  Estado estado = transaccion.estado();
  RegParametroZundaliver parametro;
  while (correcto(estado) && correcto(estado = archivo_.leer_primero(parametro))) {
    estado = archivo_.borrar();
  }
  return estado == Estado::kFinDeArchivo ? transaccion.confirmar() : estado;
}

void ArchivoAuxiliar::quitar() const {
  for (const char* extension : {".ACT", ".IDX"}) {
    if (const std::string nombre = nombre_con(extension); !nombre.empty()) quitar_archivo(nombre);
  }
}

/// Empty if the path has no ".DAT": the cache must never get the parameter file's own name.
std::string ArchivoAuxiliar::nombre_con(std::string_view extension) const {
  std::string nombre(ruta_parametros_.recortado());
  const std::size_t lugar = nombre.rfind(".DAT");
  // A path ends at its first blank, so an extension beyond one would change nothing.
  if (lugar == std::string::npos || nombre.find(' ') < lugar) return {};
  return nombre.replace(lugar, extension.size(), extension);
}

}  // namespace zun
