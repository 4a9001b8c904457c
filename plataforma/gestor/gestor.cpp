#include "plataforma/gestor/gestor.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "plataforma/ajustes.h"
#include "plataforma/caracteres.h"
#include "plataforma/gestor/estacion.h"
#include "plataforma/gestor/fallo.h"
#include "plataforma/llamadas.h"

namespace zun::gestor {
namespace {

namespace fs = std::filesystem;

struct Sesion {
  std::unique_ptr<Estacion> estacion;
  pid_t proceso = 0;  ///< That made the station: a forked child has no station of its own.
  std::string ultimo_aviso;
};

/// Never destroyed: a front end may still call while the process exits.
Sesion& sesion() {
  static auto* const unica = new Sesion;
  return *unica;
}

Estado reportar(Estado estado, std::string_view causa) {
  Sesion& actual = sesion();
  if (actual.estacion) actual.estacion->recuperar(estado);
  if (actual.ultimo_aviso != causa) {
    actual.ultimo_aviso = causa;
    avisar(unir("cannot use ", (ajustes().raiz / "archivos.db").native(), ": ", causa));
  }
  return estado;
}

void terminar_la_estacion() noexcept;

/// This process's station, which connects on first use.
Estacion& conectada() {
  auto& estacion = sesion().estacion;
  if (!estacion) {
    estacion = std::make_unique<Estacion>(ajustes().raiz, ajustes().espera);
    sesion().proceso = getpid();
    // Once for the process, whichever call connects first and however often it connects again.
    [[maybe_unused]] static const int al_salir = std::atexit(terminar_la_estacion);
  }
  return *estacion;
}

/// Runs an operation on this process's station, and turns a failure of storage into its status
/// and one message.
template <class Tarea>
Estado en_la_estacion(const Tarea& tarea) {
  try {
    return tarea(conectada());
  } catch (const Fallo& fallo) {
    return reportar(fallo.estado(), fallo.what());
  } catch (const std::exception& error) {
    return reportar(Estado::kErrorDeDisco, error.what());
  }
}

/// A normal end of the process, closed files or not, stores what accelerated mode has answered:
/// every batch, each as its close would, and then syncs them once. It names each file whose writes
/// it cannot store; a sync that fails says that what was stored is stored.
void terminar_la_estacion() noexcept {
  Sesion& actual = sesion();
  if (!actual.estacion || actual.proceso != getpid()) return;
  bool guardado = false;
  for (const Ficha ficha : actual.estacion->con_lote()) {
    const std::string ruta = a_utf8(actual.estacion->apertura(ficha)->ruta);
    const Estado estado =
        en_la_estacion([&](Estacion& estacion) { return estacion.guardar_lote(ficha); });
    if (correcto(estado)) {
      guardado = true;
      continue;
    }
    avisar(unir("the last writes to ", ruta, " in accelerated mode are lost, with status ",
                std::to_string(numero_de(estado))));
  }
  if (!guardado) return;
  en_la_estacion([](Estacion& estacion) {
    estacion.sincronizar();
    return Estado::kCorrecto;
  });
}

/// A file is missing only if the way to its place is clear. A broken link or a closed folder on
/// that way may hide it, which counts as a disk error.
Estado buscar_en_disco(const Ruta& ruta) {
  std::error_code error;
  const fs::path lugar = ruta.en_disco();
  if (fs::is_regular_file(lugar, error)) return Estado::kCorrecto;
  fs::path hallado = lugar;
  while (hallado.has_parent_path() &&
         fs::symlink_status(hallado, error).type() == fs::file_type::not_found) {
    hallado = hallado.parent_path();
  }
  const bool falta = hallado != lugar && fs::is_directory(hallado, error);
  return falta ? Estado::kArchivoInexistente : Estado::kErrorDeDisco;
}

int sesgo_de(Operacion operacion) {
  return numero_de(operacion) - numero_de(Operacion::kIniciarTransaccion);
}

/// A begin may carry 1000 (concurrent) and 100 to 500 (kinds of record lock), since a transaction
/// has the write turn to itself.
bool es_inicio(Operacion operacion) {
  const int sesgo = sesgo_de(operacion);
  return sesgo >= 0 && sesgo < 2000 && sesgo % 100 == 0 && sesgo % 1000 <= 500;
}

/// Nothing but the write turn is ever locked here, and a transaction holds it from its begin, so a
/// begin's lock bias can only say whether it waits for the turn. Begins wait, as writes do, so that
/// the payroll's 1419 is not refused while another station writes for a moment. 300 and 500, which
/// the programs' transaction brackets never send, mean a begin that takes the turn only if it is
/// free: the parameter cache's own begin is 519, since it may never keep a reader waiting.
Espera espera_de_inicio(Operacion operacion) {
  const int bloqueo = sesgo_de(operacion) % 1000;
  return bloqueo == 300 || bloqueo == 500 ? Espera::kNinguna : Espera::kHabitual;
}

/// One call of "_BTRV". A caller may pass NULL for what its operation does not use.
class Peticion {
 public:
  explicit Peticion(Argumentos argumentos)
      : operacion_(static_cast<Operacion>(argumento<Binario16>(argumentos, 0).valor())),
        bloque_(static_cast<Binario<Ficha>*>(argumentos[2])),
        datos_(static_cast<char*>(argumentos[3])),
        longitud_(static_cast<Binario16*>(argumentos[4])),
        llave_(static_cast<char*>(argumentos[5])),
        num_llave_(argumentos[6] == nullptr ? 0 : argumento<Binario16>(argumentos, 6).valor()) {}

  Estado operator()(Estacion& estacion) const {
    if (es_inicio(operacion_)) return estacion.iniciar_transaccion(espera_de_inicio(operacion_));
    switch (operacion_) {
      case Operacion::kAbrir:
        return abrir(estacion);
      case Operacion::kCerrar:
        return bloque_ == nullptr ? Estado::kNoAbierto : estacion.cerrar(bloque_->valor());
      case Operacion::kCrear:
        return crear(estacion);
      case Operacion::kTerminarTransaccion:
        return estacion.terminar_transaccion();
      case Operacion::kAbortarTransaccion:
        return estacion.abortar_transaccion();
      case Operacion::kInsertar:
      case Operacion::kActualizar:
      case Operacion::kBorrar:
      case Operacion::kDesbloquear:
        return operar(estacion);
      default:
        return es_lectura(operacion_) ? operar(estacion) : Estado::kOperacionDesconocida;
    }
  }

 private:
  std::string_view datos() const {
    if (datos_ == nullptr || longitud_ == nullptr || longitud_->valor() < 0) return {};
    return {datos_, static_cast<std::size_t>(longitud_->valor())};
  }

  Estado abrir(Estacion& estacion) const {
    const auto ruta = Ruta::de_argumento(llave_);
    if (!ruta) return Estado::kRutaInvalida;
    if (bloque_ == nullptr) return Estado::kNoAbierto;
    if (num_llave_ > 0 || num_llave_ < numero_de(Modo::kLectura)) return Estado::kLlaveInexistente;
    Ficha ficha = bloque_->valor();
    const Estado estado = estacion.abrir(*ruta, static_cast<Modo>(num_llave_), ficha);
    *bloque_ = ficha;
    return estado;
  }

  Estado crear(Estacion& estacion) const {
    const auto ruta = Ruta::de_argumento(llave_);
    if (!ruta) return Estado::kRutaInvalida;
    if (num_llave_ != 0 && num_llave_ != -1) return Estado::kLlaveInexistente;
    const auto estructura = Estructura::decodificar(datos());
    if (!estructura) return Estado::kCreacionInvalida;
    return estacion.crear(ruta->canonica(), *estructura, num_llave_ == 0);
  }

  Estado operar(Estacion& estacion) const {
    Apertura* apertura = bloque_ == nullptr ? nullptr : estacion.apertura(bloque_->valor());
    if (apertura == nullptr) return Estado::kNoAbierto;
    if (apertura->perdida) return Estado::kArchivoPerdido;
    // No record is ever locked outside a transaction, so there is nothing to release.
    if (operacion_ == Operacion::kDesbloquear) return Estado::kCorrecto;
    const auto llave = static_cast<std::size_t>(num_llave_);
    if (!es_lectura(operacion_)) return escribir(estacion, *apertura, llave);
    const Estado estado = leer(estacion, *apertura, llave);
    if (!correcto(estado)) apertura->cursor.soltar();
    return estado;
  }

  Estado leer(Estacion& estacion, Apertura& apertura, std::size_t llave) const {
    const Estructura& estructura = apertura.archivo.estructura;
    if (llave >= estructura.llaves.size() || llave_ == nullptr) return Estado::kLlaveInexistente;
    if (datos().size() < estructura.longitud_registro) return Estado::kLongitudErronea;
    const Estado estado = estacion.leer(apertura, operacion_, llave, llave_);
    if (!correcto(estado)) return estado;
    // The record goes last: where the two buffers are one area, it is what the caller gets.
    const std::string& registro = apertura.cursor.actual()->datos;
    std::ranges::copy(estructura.llaves[llave].valor_en(registro), llave_);
    std::ranges::copy(registro, datos_);
    *longitud_ = registro.size();
    return estado;
  }

  Estado escribir(Estacion& estacion, Apertura& apertura, std::size_t llave) const {
    const Estructura& estructura = apertura.archivo.estructura;
    if (apertura.modo == Modo::kLectura) return Estado::kSoloLectura;
    if (llave >= estructura.llaves.size()) return Estado::kLlaveInexistente;
    if (operacion_ == Operacion::kBorrar) return estacion.borrar(apertura);
    if (datos().size() != estructura.longitud_registro) return Estado::kLongitudErronea;
    return operacion_ == Operacion::kInsertar ? estacion.insertar(apertura, llave, datos())
                                              : estacion.actualizar(apertura, llave, datos());
  }

  Operacion operacion_;
  Binario<Ficha>* bloque_;
  char* datos_;
  Binario16* longitud_;
  char* llave_;
  int num_llave_;
};

struct Entrada {
  /// The two client arguments of the long form are ignored: a station is one client.
  int ejecutar(Argumentos argumentos) {
    if (argumentos.size() != 7 && argumentos.size() != 9) rechazar_argumentos(7, argumentos.size());
    auto& respuesta = argumento<Binario16>(argumentos, 1);
    respuesta = numero_de(en_la_estacion(Peticion{argumentos}));
    return 0;
  }
};

/// The reads that one call from the front end makes outside a transaction share one snapshot, which
/// no later call sees.
const bool kSoltarAlVolver = (al_volver_de_fuera([] {
                                if (sesion().estacion) sesion().estacion->soltar_lectura();
                              }),
                              true);

const Alta<Entrada> kAlta{"_BTRV"};
const Alta<Entrada> kAltaDeIndexados{"_INDEXADOS"};

}  // namespace

Estado buscar_archivo(const Ruta& ruta) {
  return en_la_estacion([&](Estacion& estacion) {
    return estacion.existe(ruta.canonica()) ? Estado::kCorrecto : buscar_en_disco(ruta);
  });
}

Estado quitar_archivo(const Ruta& ruta) {
  return en_la_estacion([&](Estacion& estacion) {
    if (estacion.existe(ruta.canonica())) return estacion.quitar(ruta.canonica());
    if (const Estado estado = buscar_en_disco(ruta); !correcto(estado)) return estado;
    std::error_code error;
    return fs::remove(ruta.en_disco(), error) ? Estado::kCorrecto : Estado::kErrorDeDisco;
  });
}

Estado renombrar_archivo(const Ruta& ruta, const Ruta& nueva) {
  return en_la_estacion([&](Estacion& estacion) {
    const Estado ocupante = buscar_en_disco(nueva);
    if (estacion.existe(nueva.canonica()) || correcto(ocupante)) return Estado::kArchivoExistente;
    if (estacion.existe(ruta.canonica())) {
      return estacion.renombrar(ruta.canonica(), nueva.canonica());
    }
    if (const Estado estado = buscar_en_disco(ruta); !correcto(estado)) return estado;
    if (ocupante != Estado::kArchivoInexistente) return ocupante;
    const fs::path destino = nueva.en_disco();
    std::error_code error = crear_carpeta_en_disco(destino.parent_path());
    if (!error) fs::rename(ruta.en_disco(), destino, error);
    return error ? Estado::kErrorDeDisco : Estado::kCorrecto;
  });
}

void desconectar() {
  terminar_la_estacion();
  sesion() = {};
}

}  // namespace zun::gestor
