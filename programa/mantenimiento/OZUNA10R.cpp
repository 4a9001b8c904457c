// Rebuilds the operation-detail file: copies it into a new file with the current keys, named after
// the terminal, which then takes its place.
#include "COPYS/catalogo.h"
#include "COPYS/creacion.h"
#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "plataforma/btrv.h"
#include "plataforma/llamadas.h"

namespace zun {
namespace {

constexpr Texto<8> kArchivo = "OZUNA10";

// The file utilities have no operation numbers, so their failures are shown under the nearest ones.
constexpr Operacion kQuitar = Operacion::kBorrar;
constexpr Operacion kRenombrar = Operacion::kActualizar;

enum class Copia { kCompleta, kSinRegistros, kFallida };

class Ozuna10r {
 public:
  void ejecutar(AreaComun& area) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    const auto lugar = resolver_ruta_archivo(area, marco_.parm(), kArchivo);
    if (!lugar) return area.marcar_cancelacion();
    lugar_ = *lugar;
    ruta_archivo_nuevo_ = area.num_terminal;
    if (!reorganizar_archivo()) area.marcar_cancelacion();
  }

 private:
  /// One transaction spans the copy and the swap: other writers wait, and a crash leaves the old
  /// file.
  bool reorganizar_archivo() {
    if (!lugar_.es_de_longitud(sizeof(detalle_))) {
      return correcto_o_mostrado(Operacion::kAbrir, Estado::kLongitudErronea);
    }
    TransaccionDirecta transaccion{marco_.area().btrv()};
    if (!correcto_o_mostrado(Operacion::kIniciarTransaccion, transaccion.estado())) return false;

    ArchivoDirecto viejo;
    const Estado apertura = abrir(viejo, lugar_.ruta, Modo::kLectura);
    if (apertura == Estado::kArchivoInexistente) return true;
    if (!correcto_o_mostrado(Operacion::kAbrir, apertura)) return false;

    const Copia copia = copiar(viejo, ruta_archivo_nuevo_);
    if (copia != Copia::kCompleta || !correcto_o_mostrado(kQuitar, quitar_archivo(lugar_.ruta))) {
      descartar_nuevo();
      return copia == Copia::kSinRegistros;
    }
    if (!correcto_o_mostrado(kRenombrar, renombrar_archivo(ruta_archivo_nuevo_, lugar_.ruta))) {
      if (!transaccion.es_propia()) reponer_viejo();
      return false;
    }
    return correcto_o_mostrado(Operacion::kTerminarTransaccion, transaccion.confirmar());
  }

  /// Undoes the removal inside a caller's transaction, which is not this program's to abort. The
  /// new file stays unless all its records are back.
  void reponer_viejo() {
    ArchivoDirecto nuevo;
    if (correcto_o_mostrado(Operacion::kAbrir, abrir(nuevo, ruta_archivo_nuevo_, Modo::kLectura)) &&
        copiar(nuevo, lugar_.ruta) == Copia::kCompleta) {
      descartar_nuevo();
    }
  }

  void descartar_nuevo() {
    if (existe_archivo(ruta_archivo_nuevo_)) {
      correcto_o_mostrado(kQuitar, quitar_archivo(ruta_archivo_nuevo_));
    }
  }

  /// Copies an open file into one made at `ruta`, and closes both.
  Copia copiar(ArchivoDirecto& origen, const Texto<44>& ruta) {
    ArchivoDirecto destino;
    const bool listo = crear(ruta) && correcto_o_mostrado(Operacion::kAbrir,
                                                          abrir(destino, ruta, Modo::kAcelerado));
    const Copia copia = listo ? copiar_registros(origen, destino) : Copia::kFallida;
    // The source was only read, but the copy may lack records if its close fails.
    correcto_o_mostrado(Operacion::kCerrar, origen.cerrar());
    return correcto_o_mostrado(Operacion::kCerrar, destino.cerrar()) ? copia : Copia::kFallida;
  }

  Copia copiar_registros(ArchivoDirecto& origen, ArchivoDirecto& destino) {
    detalle_.llave = relleno_de<LlaveDetalle>('\0');
    Operacion lectura = Operacion::kLeerMayorOIgual;
    Estado estado = origen.operar(lectura);
    if (estado == Estado::kFinDeArchivo) return Copia::kSinRegistros;
    // A file that cannot be searched at all is left as it is, and only the caller is told.
    if (estado == Estado::kNoAbierto || estado == Estado::kLlaveInexistente) return Copia::kFallida;
    while (correcto(estado)) {
      if (!correcto_o_mostrado(Operacion::kInsertar, destino.operar(Operacion::kInsertar))) {
        return Copia::kFallida;
      }
      lectura = Operacion::kLeerSiguiente;
      estado = origen.operar(lectura);
    }
    return estado == Estado::kFinDeArchivo || correcto_o_mostrado(lectura, estado)
               ? Copia::kCompleta
               : Copia::kFallida;
  }

  bool crear(Texto<44> ruta) {
    Resultado resultado{" "};
    llamar("OZUNR01", marco_.area(), Texto<8>{}, Texto<8>{kArchivo}, ruta, lugar_.longitud_registro,
           lugar_.tamano_pagina, resultado);
    if (!resultado.es_cero()) {
      const bool ocupado = resultado == kCreacionOcupada;
      return correcto_o_mostrado(Operacion::kCrear,
                                 ocupado ? Estado::kBloqueado : Estado::kCreacionInvalida);
    }
    cancelar("OZUNR01");
    return true;
  }

  Estado abrir(ArchivoDirecto& archivo, std::string_view ruta, Modo modo) {
    return archivo.abrir(marco_.area().btrv(), ruta, modo, area_de(detalle_));
  }

  /// `correcto_o_mostrado` under the file's name, leaving "SCONR31" loaded.
  bool correcto_o_mostrado(Operacion operacion, Estado estado) {
    return zun::correcto_o_mostrado(marco_.area(), kArchivo, operacion, estado,
                                    TrasMostrar::kDejarCargado);
  }

  Marco marco_{"ozuna10r", "OZUNA10R"};
  RutaResuelta lugar_;
  Texto<44> ruta_archivo_nuevo_;
  RegDetalleOperacion detalle_;  ///< The record area of both files.
};

const Alta<Ozuna10r> kAlta{"OZUNA10R"};

}  // namespace
}  // namespace zun
