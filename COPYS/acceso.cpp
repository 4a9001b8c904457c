#include "COPYS/acceso.h"

#include <utility>

#include "COPYS/creacion.h"

namespace zun {

void MotorAcceso::iniciar(const LlamadaAcceso& llamada) {
  bitacora_.iniciar(llamada.area, llamada.parm.operacion());
}

void MotorAcceso::terminar(const LlamadaAcceso& llamada) {
  if (perfil_.generacion == Generacion::kNueva && llamada.parm.modo() == Modo::kLectura) {
    char* registro = llamada.registro.data();
    const bool es_cierre = llamada.parm.operacion() == Operacion::kCerrar;
    btrv(llamada.area)
        .operar(Operacion::kDesbloquear, bloque_posicion_, registro, llamada.registro.size(),
                registro, es_cierre ? 0 : llamada.parm.llave());
  }
  bitacora_.terminar(llamada.area, llamada.parm);
}

Estado MotorAcceso::operar(const LlamadaAcceso& llamada) {
  if (const Estado estado = asegurar_apertura(llamada); !correcto(estado)) return estado;
  const Operacion operacion = llamada.parm.operacion();
  const bool insiste = perfil_.generacion == Generacion::kNueva;
  for (;;) {
    const bool estaba_abierto = abierto_;
    if (llamada.preparar) llamada.preparar();
    const Estado estado = intentar(llamada);
    if (es_habitual(estado) || (estado == Estado::kBloqueado && !insiste)) return estado;
    if (estado == Estado::kBloqueado) continue;
    if (insiste && estado == Estado::kArchivoPerdido && estaba_abierto) {
      if (const Estado apertura = asegurar_apertura(llamada); !correcto(apertura)) return apertura;
    } else if (insiste && estado == Estado::kConflicto && operacion == Operacion::kActualizar &&
               llamada.parm.llave() == 0) {
      releer(llamada);
    } else {
      return mostrar(llamada, operacion, estado);
    }
  }
}

Estado MotorAcceso::intentar(const LlamadaAcceso& llamada) {
  const Operacion operacion = llamada.parm.operacion();
  const std::span<char> llave = llave_de(llamada);
  // An open or a create reads a path from the key buffer up to a blank or NUL, which the caller's
  // area need not hold: a terminated copy keeps the reading inside it.
  std::string ruta;
  const bool lleva_ruta = operacion == Operacion::kAbrir || operacion == Operacion::kCrear;
  if (lleva_ruta) ruta.assign(llave.begin(), llave.end());
  const Estado estado =
      btrv(llamada.area)
          .operar(operacion, bloque_posicion_, llamada.registro.data(), llamada.registro.size(),
                  lleva_ruta ? ruta.data() : llave.data(), llamada.parm.llave());
  if (estado == Estado::kArchivoPerdido && perfil_.generacion == Generacion::kNueva) {
    perdido_ = std::exchange(abierto_, false);
  }
  return estado;
}

/// Makes the record current again as it now stands, so that the caller's update replaces it. Only
/// key 0 is sure to lie at the start of the record, where the re-read takes it from.
void MotorAcceso::releer(const LlamadaAcceso& llamada) {
  Texto<4096> area_auxiliar;
  btrv(llamada.area)
      .operar(Operacion::kLeerIgual, bloque_posicion_, &area_auxiliar, llamada.registro.size(),
              llamada.registro.data(), 0);
}

void MotorAcceso::cerrar(const LlamadaAcceso& llamada) {
  perdido_ = false;
  const bool quita = perfil_.admite_baja && llamada.parm.llave() == kLlaveDeBaja;
  if (std::exchange(abierto_, false)) {
    const Estado estado = operar_en_ruta(llamada, Operacion::kCerrar, 0);
    // A file that goes keeps nothing: the failure to store its last writes, which a full disk
    // that a report has met already gives again here, matters to nobody.
    if (!quita) mostrar(llamada, Operacion::kCerrar, estado);
  }
  if (quita) quitar_archivo_de_trabajo(ruta());
}

Estado MotorAcceso::asegurar_apertura(const LlamadaAcceso& llamada) {
  if (abierto_) return Estado::kCorrecto;
  const bool de_trabajo = perfil_.creacion == Creacion::kDeTrabajo;
  // A lost work file is neither made anew nor looked for under another name: its report would go on
  // without the records written so far.
  if (de_trabajo && perdido_) return abrir(llamada, SiFalta::kFalla);

  Estado estado = resolver_ruta(llamada);
  if (!correcto(estado)) return mostrar(llamada, Operacion::kAbrir, estado);
  const bool crea = llamada.parm.modo() == (de_trabajo ? Modo::kAcelerado : Modo::kNormal);
  if (crea) estado = crear(llamada);
  if (!correcto(estado)) return estado;
  return abrir(llamada, crea && de_trabajo ? SiFalta::kFalla : SiFalta::kSeLeeVacio);
}

Estado MotorAcceso::resolver_ruta(const LlamadaAcceso& llamada) {
  if (perfil_.ruta == Consulta::kUnaVez && !ruta().en_blanco()) return Estado::kCorrecto;
  const auto resuelta = resolver_ruta_archivo(llamada.area, llamada.parm, perfil_.catalogo);
  if (!resuelta) return Estado::kRutaInvalida;
  if (!resuelta->es_de_longitud(llamada.registro.size())) return Estado::kLongitudErronea;
  resuelta_ = *resuelta;
  if (perfil_.ruta_propia != nullptr) resuelta_.ruta = perfil_.ruta_propia(llamada.area);
  return ruta().en_blanco() ? Estado::kRutaInvalida : Estado::kCorrecto;
}

Estado MotorAcceso::crear(const LlamadaAcceso& llamada) {
  const auto creador = [&] { return llamar_al_creador(llamada.area); };
  Estado estado = Estado::kCorrecto;
  do {
    estado = perfil_.creacion == Creacion::kDeTrabajo
                 ? creador()
                 : crear_si_falta(btrv(llamada.area), ruta(), creador);
  } while (estado == Estado::kBloqueado && perfil_.generacion == Generacion::kNueva);
  if (correcto(estado) || estado == Estado::kBloqueado) return estado;
  // The welfare creator shows its own refusal.
  const bool rechazo = estado == Estado::kCreacionInvalida || estado == Estado::kDiscoLleno;
  if (perfil_.familia == Familia::kPrevision && rechazo) return estado;
  return mostrar(llamada, Operacion::kCrear,
                 estado == Estado::kDiscoLleno ? estado : Estado::kCreacionInvalida);
}

Estado MotorAcceso::llamar_al_creador(AreaComun& area) const {
  // The creators would cut a longer path, and replace whatever file has the shorter one.
  if (ruta().recortado().size() > sizeof(RutaDeCreacion)) return Estado::kRutaInvalida;
  const std::string_view creador = perfil_.familia == Familia::kPrevision ? "OPRER01" : "OZUNR01";
  RutaResuelta pedida = resuelta_;
  Resultado resultado{" "};
  llamar(creador, area, Texto<8>{perfil_.nombre}, Texto<8>{perfil_.catalogo}, pedida.ruta,
         pedida.longitud_registro, pedida.tamano_pagina, resultado);
  if (resultado == kCreacionOcupada) return Estado::kBloqueado;
  if (resultado == kCreacionSinEspacio) return Estado::kDiscoLleno;
  if (!resultado.es_cero()) return Estado::kCreacionInvalida;
  cancelar(creador);
  return Estado::kCorrecto;
}

Estado MotorAcceso::abrir(const LlamadaAcceso& llamada, SiFalta si_falta) {
  const Estado estado = operar_en_ruta(llamada, Operacion::kAbrir, numero_de(llamada.parm.modo()));
  abierto_ = correcto(estado);
  const bool tolerado = estado == Estado::kArchivoInexistente && si_falta == SiFalta::kSeLeeVacio;
  return tolerado ? Estado::kCorrecto : mostrar(llamada, Operacion::kAbrir, estado);
}

Estado MotorAcceso::mostrar(const LlamadaAcceso& llamada, Operacion operacion,
                            Estado estado) const {
  correcto_o_mostrado(llamada.area, perfil_.nombre, operacion, estado);
  return estado;
}

Btrv MotorAcceso::btrv(AreaComun& area) const {
  return perfil_.generacion == Generacion::kNueva ? area.btrv() : Btrv{};
}

std::span<char> MotorAcceso::llave_de(const LlamadaAcceso& llamada) const {
  const auto llave = static_cast<std::size_t>(llamada.parm.llave());
  if (llave >= 1 && llave <= llamada.areas_llave.size()) return llamada.areas_llave[llave - 1];
  if (llave == 1 && perfil_.lugar_de_llave_1 != 0) {
    return llamada.registro.subspan(perfil_.lugar_de_llave_1);
  }
  return llamada.registro;
}

Estado MotorAcceso::operar_en_ruta(const LlamadaAcceso& llamada, Operacion operacion,
                                   int num_llave) {
  void* datos = llamada.registro.data();
  if (perfil_.familia == Familia::kZundaliveras) datos = &llamada.area.propietario_btrieve;
  return btrv(llamada.area)
      .operar_en_ruta(operacion, bloque_posicion_, datos, llamada.registro.size(), ruta(),
                      num_llave);
}

}  // namespace zun
