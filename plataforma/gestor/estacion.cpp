/*
 * Carries out one station's work on the shared store, with its open files kept by the token that
 * their blocks hold. Every change passes through escribir, which joins the open transaction or
 * else takes the write turn, runs the change and commits or undoes it. Inserts and updates in
 * accelerated mode may wait in their open's batch, which volcar stores later as one change. The
 * epoch tells each open when it must ask the store again whether its file exists.
 */
#include "plataforma/gestor/estacion.h"

#include <algorithm>
#include <random>
#include <utility>

#include "plataforma/contrato.h"
#include "plataforma/gestor/fallo.h"

namespace zun::gestor {
namespace {

Almacen conectar(Estaciones& estaciones, const std::filesystem::path& ruta,
                 std::chrono::milliseconds espera) {
  // Connecting and reading only ever wait for a moment's housekeeping, which a short wait for
  // writers must not cut off; a write's own housekeeping waits as the write does.
  const auto de_conexion = std::max<std::chrono::milliseconds>(espera, std::chrono::seconds{10});
  if (!estaciones.empezar_conexion(de_conexion)) throw Fallo("it is busy", Estado::kBloqueado);
  // The returned Almacen is built before this guard is destroyed, so the connecting phase covers
  // its whole construction and also ends if that throws.
  const AlSalir al_conectar{[&] { estaciones.terminar_conexion(); }};
  return {ruta, de_conexion, espera};
}

Uso uso_en(Modo modo) { return modo == Modo::kAcelerado ? Uso::kExclusivo : Uso::kCompartido; }

// True when no key would change its value, which is what lets actualizar leave an update in the
// batch.
bool mismas_llaves(const Archivo& archivo, std::string_view uno, std::string_view otro) {
  return std::ranges::all_of(archivo.estructura.llaves, [&](const Llave& llave) {
    return llave.valor_en(uno) == llave.valor_en(otro);
  });
}

void exigir_llave_y_longitud(const Archivo& archivo, std::size_t llave, std::string_view datos) {
  ZUN_EXIGE(llave < archivo.estructura.llaves.size());
  ZUN_EXIGE(datos.size() == archivo.estructura.longitud_registro);
}

Ficha ficha_al_azar() {
  std::random_device azar;
  return std::uniform_int_distribution<Ficha>{}(azar);
}

}  // namespace

// estaciones_ must stay declared before almacen_, since members are built in that order and
// conectar already uses it. Tokens count up from a random number, so one left in a block by
// another process is unlikely to match an open file here.
Estacion::Estacion(const std::filesystem::path& raiz, std::chrono::milliseconds espera)
    : espera_(espera),
      estaciones_(raiz / "archivos.lck"),
      almacen_(conectar(estaciones_, raiz / "archivos.db", espera)),
      ultima_ficha_(ficha_al_azar()) {}

// The directory.

Estado Estacion::crear(const std::string& ruta, const Estructura& estructura, bool reemplazar) {
  return escribir(true, [&] {
    if (const auto anterior = almacen_.buscar_archivo(ruta)) {
      // The old file is removed in the same change that creates the new one, so if the creation
      // throws, undoing the change brings the old one back.
      const Estado estado = reemplazar ? retirar(*anterior) : Estado::kArchivoExistente;
      if (!correcto(estado)) return estado;
    }
    // Remembered until the change is committed or undone, because deshacer must mark as lost any
    // open of a file whose creation it takes back.
    recien_creados_.insert(almacen_.crear_archivo(ruta, estructura));
    return Estado::kCorrecto;
  });
}

Estado Estacion::quitar(const std::string& ruta) {
  return escribir(true, [&] {
    const auto archivo = almacen_.buscar_archivo(ruta);
    return archivo ? retirar(*archivo) : Estado::kArchivoInexistente;
  });
}

Estado Estacion::renombrar(const std::string& ruta, const std::string& nueva) {
  return escribir(true, [&] {
    const auto archivo = almacen_.buscar_archivo(ruta);
    if (!archivo) return Estado::kArchivoInexistente;
    // This is checked with the turn held, so no other station can take the name before the change
    // is committed. Renaming a file to its own name also answers kArchivoExistente.
    if (existe(nueva)) return Estado::kArchivoExistente;
    if (estaciones_.lo_usa_otra(archivo->id)) return Estado::kArchivoEnUso;
    almacen_.renombrar_archivo(archivo->id, nueva);
    return Estado::kCorrecto;
  });
}

Estado Estacion::retirar(const Archivo& archivo) {
  if (estaciones_.lo_usa_otra(archivo.id)) return Estado::kArchivoEnUso;
  almacen_.quitar_archivo(archivo);
  // Only use by other stations prevents a removal, so this station may still have the file open.
  // Inside a transaction empezar does not run again, and without this step those opens would trust
  // their last check.
  ++epoca_;
  return Estado::kCorrecto;
}

// Open files.

Estado Estacion::abrir(const Ruta& ruta, Modo modo, Ficha& ficha) {
  auto archivo = almacen_.buscar_archivo(ruta.canonica());
  if (!archivo) {
    // A caller that reopens after losing its file must find the block closed, not lost again.
    if (Apertura* anterior = apertura(ficha); anterior != nullptr && anterior->perdida) {
      olvidar(ficha);
    }
    return Estado::kArchivoInexistente;
  }
  const std::int64_t id = archivo->id;
  for (auto& [otra_ficha, otra] : aperturas_) {
    // Two kinds of open are stored first: those of the same file, since a file with two opens may
    // not batch, and the one that this block is about to give up.
    if (otra.archivo.id != id && otra_ficha != ficha) continue;
    if (const Estado estado = volcar(otra); !correcto(estado) && !otra.perdida) return estado;
  }
  // The use declared covers the opens that the station already has: a normal open beside an
  // accelerated one keeps kExclusivo. This needs the values of Uso to be ordered from kNinguno up
  // to kExclusivo.
  if (!estaciones_.declarar(id, std::max(uso_de(id), uso_en(modo)))) return Estado::kArchivoEnUso;
  const Ficha nueva = ++ultima_ficha_;
  aperturas_.emplace(nueva,
                     Apertura{.archivo = std::move(*archivo), .ruta = ruta.texto(), .modo = modo});
  // The old open goes last. Any earlier failure leaves the block as it was, and if both opens are
  // of the same file, uso_de already counts the new one, so the declared use does not drop to none
  // in between.
  olvidar(std::exchange(ficha, nueva));
  return Estado::kCorrecto;
}

Estado Estacion::cerrar(Ficha ficha) {
  Apertura* abierta = apertura(ficha);
  if (abierta == nullptr) return Estado::kNoAbierto;
  // The open is dropped on every way out, even if storing or syncing fails or throws, and only
  // after the last use of abierta below.
  const AlSalir al_cerrar{[&] { olvidar(ficha); }};
  // Noted now, because storing the batch empties it.
  const bool habia_lote = !abierta->lote.vacio();
  const Estado estado = guardar_lote(ficha);
  // What the batch stored is on disk too, as what normal mode wrote; a transaction's end syncs
  // what was stored inside it.
  if (sin_sincronizar_.contains(abierta->archivo.id) ||
      (habia_lote && correcto(estado) && !transaccion_)) {
    sincronizar();
  }
  return estado;
}

void Estacion::sincronizar() {
  if (transaccion_) return;
  almacen_.sincronizar();
  // One sync serves all the files, so the whole set is cleared. If it throws, the set is kept and
  // a later close tries again.
  sin_sincronizar_.clear();
}

Apertura* Estacion::apertura(Ficha ficha) {
  const auto hallada = aperturas_.find(ficha);
  return hallada == aperturas_.end() ? nullptr : &hallada->second;
}

std::vector<Ficha> Estacion::con_lote() const {
  std::vector<Ficha> fichas;
  for (const auto& [ficha, abierta] : aperturas_) {
    if (!abierta.lote.vacio()) fichas.push_back(ficha);
  }
  return fichas;
}

Estado Estacion::guardar_lote(Ficha ficha) {
  Apertura* abierta = apertura(ficha);
  ZUN_EXIGE(abierta != nullptr);
  // What accelerated mode has answered is stored before the file is let go, however long the
  // other stations keep the turn.
  Estado estado = volcar(*abierta);
  while (estado == Estado::kBloqueado) estado = volcar(*abierta);
  return abierta->perdida ? Estado::kCorrecto : estado;
}

void Estacion::olvidar(Ficha ficha) noexcept {
  // Taken out before uso_de runs, so that it no longer counts. Closing the accelerated one of two
  // opens lowers the use from kExclusivo to kCompartido, and closing the last lowers it to
  // kNinguno. A token that is not open is ignored.
  const auto cerrada = aperturas_.extract(ficha);
  if (!cerrada) return;
  const std::int64_t archivo = cerrada.mapped().archivo.id;
  estaciones_.rebajar(archivo, uso_de(archivo));
}

Uso Estacion::uso_de(std::int64_t archivo) const {
  Uso uso = Uso::kNinguno;
  for (const auto& [ficha, abierta] : aperturas_) {
    // A lost open holds no claim: after an undone creation its file number may already belong to
    // another file.
    if (abierta.archivo.id != archivo || abierta.perdida) continue;
    uso = std::max(uso, uso_en(abierta.modo));
  }
  return uso;
}

bool Estacion::sigue_existiendo(Apertura& apertura) {
  // The store is asked at most once in each epoch. comprobada starts at 0 and epoca_ at 1, so the
  // first call always asks. An open found lost stays lost.
  if (!apertura.perdida && apertura.comprobada != epoca_) {
    apertura.perdida = !almacen_.existe_archivo(apertura.archivo.id);
    apertura.comprobada = epoca_;
  }
  return !apertura.perdida;
}

// Records.

Estado Estacion::leer(Apertura& apertura, Operacion operacion, std::size_t llave,
                      const char* valor) {
  const Archivo& archivo = apertura.archivo;
  ZUN_EXIGE(llave < archivo.estructura.llaves.size());
  // Only an equal get on a key without duplicates may leave writes waiting in the batch. Every
  // other get stores them first.
  const bool de_un_valor =
      operacion == Operacion::kLeerIgual && !archivo.estructura.llaves[llave].duplicados;
  Estado estado =
      de_un_valor && !apertura.lote.vacio() ? preparar_lote(apertura) : volcar(apertura);
  if (!correcto(estado)) return estado;
  estado = apertura.cursor.leer(almacen_, apertura.lote, archivo, operacion, llave, valor);
  if (correcto(estado)) return estado;
  // Another station may have been removing the file at the very moment this one opened it.
  if (!con_turno_) ++epoca_;
  return sigue_existiendo(apertura) ? estado : Estado::kArchivoPerdido;
}

Estado Estacion::insertar(Apertura& apertura, std::size_t llave, std::string_view datos) {
  Registro registro{.datos = std::string(datos)};
  const Archivo& archivo = apertura.archivo;
  exigir_llave_y_longitud(archivo, llave, datos);
  const bool agrupado = puede_agrupar(apertura);
  Estado estado = agrupado ? preparar_lote(apertura) : Estado::kCorrecto;
  if (!correcto(estado)) return estado;
  estado = agrupado ? apertura.lote.insertar(almacen_, archivo, registro)
                    : escribir_en(apertura, [&] { return almacen_.insertar(archivo, registro); });
  if (correcto(estado)) apertura.cursor.situar(llave, std::move(registro));
  return estado;
}

Estado Estacion::actualizar(Apertura& apertura, std::size_t llave, std::string_view datos) {
  const Archivo& archivo = apertura.archivo;
  exigir_llave_y_longitud(archivo, llave, datos);
  const Registro* leido = apertura.cursor.actual();
  if (leido == nullptr) return Estado::kSinRegistroActual;
  // leido points into the cursor, so when volcar renumbers the cursor's record the new number is
  // seen through it.
  const bool agrupado = puede_agrupar(apertura) && mismas_llaves(archivo, leido->datos, datos);
  Estado estado = agrupado ? preparar_lote(apertura) : volcar(apertura);
  if (!correcto(estado)) return estado;
  // Only now is the number settled: storing the batch may have changed it.
  Registro nuevo{leido->id, std::string(datos)};
  estado = agrupado
               ? apertura.lote.actualizar(almacen_, archivo, *leido, nuevo)
               : escribir_en(apertura, [&] { return almacen_.actualizar(archivo, *leido, nuevo); });
  if (correcto(estado)) apertura.cursor.situar(llave, std::move(nuevo));
  return estado;
}

Estado Estacion::borrar(Apertura& apertura) {
  // Deletions are never batched. Storing the batch first gives the record its final number and may
  // find that the file is gone.
  if (const Estado estado = volcar(apertura); !correcto(estado)) return estado;
  const Registro* leido = apertura.cursor.actual();
  if (leido == nullptr) return Estado::kSinRegistroActual;
  const Estado estado =
      escribir_en(apertura, [&] { return almacen_.borrar(apertura.archivo, *leido); });
  // Only the current record is let go. The place stays, so a next get goes on from the entry just
  // deleted.
  if (correcto(estado)) apertura.cursor.soltar();
  return estado;
}

bool Estacion::puede_agrupar(const Apertura& apertura) const {
  const auto es_otra_del_mismo = [&](const auto& otra) {
    return &otra.second != &apertura && otra.second.archivo.id == apertura.archivo.id;
  };
  // Where this is false the batch is already empty, unless the file is lost: abrir stores the
  // batches of a file before adding another open of it, and iniciar_transaccion stores them all.
  return apertura.modo == Modo::kAcelerado && !transaccion_ &&
         std::ranges::none_of(aperturas_, es_otra_del_mismo);
}

/// Sees that the batch still has a file, and room for one more write.
Estado Estacion::preparar_lote(Apertura& apertura) {
  if (!sigue_existiendo(apertura)) return Estado::kArchivoPerdido;
  return apertura.lote.lleno(apertura.archivo) ? volcar(apertura) : Estado::kCorrecto;
}

/// Stores the writes that wait in a batch.
Estado Estacion::volcar(Apertura& apertura) {
  Lote& lote = apertura.lote;
  if (apertura.perdida) return Estado::kArchivoPerdido;
  if (lote.vacio()) return Estado::kCorrecto;
  const Estado estado =
      escribir_en(apertura, [&] { return lote.guardar(almacen_, apertura.archivo); });
  if (correcto(estado)) {
    // The final number comes from the batch, so the cursor must ask for it before the batch is
    // emptied. After a failure the batch is kept whole, which lets guardar_lote try again.
    apertura.cursor.numerar(lote);
    lote.vaciar();
  }
  return estado;
}

Estado Estacion::volcar_todo() {
  for (auto& [ficha, abierta] : aperturas_) {
    // An open whose file is gone does not keep the others from being stored.
    if (const Estado estado = volcar(abierta); !correcto(estado) && !abierta.perdida) return estado;
  }
  return Estado::kCorrecto;
}

// Transactions and the write turn.

Estado Estacion::iniciar_transaccion(Espera espera) {
  if (transaccion_) return Estado::kTransaccionAbierta;
  // What was inserted before the transaction must outlive its abort.
  if (const Estado estado = volcar_todo(); !correcto(estado)) return estado;
  // The batches are stored before this because each takes and releases the turn by itself.
  // kNinguna shortens only this wait; storing the batches still waits up to espera_.
  if (!empezar(true, espera == Espera::kNinguna ? std::chrono::milliseconds{} : espera_)) {
    return Estado::kBloqueado;
  }
  transaccion_ = Estado::kCorrecto;
  return Estado::kCorrecto;
}

Estado Estacion::terminar_transaccion() {
  if (!transaccion_) return Estado::kSinTransaccion;
  if (!correcto(*transaccion_)) return *transaccion_;
  // If this throws, transaccion_ is still set, so recuperar can record the cause in it and the
  // caller must abort.
  confirmar();
  transaccion_.reset();
  return Estado::kCorrecto;
}

Estado Estacion::abortar_transaccion() {
  if (!transaccion_) return Estado::kSinTransaccion;
  // Does nothing if recuperar has already undone the work, since the turn is then no longer held.
  deshacer();
  transaccion_.reset();
  return Estado::kCorrecto;
}

void Estacion::recuperar(Estado causa) noexcept {
  deshacer();
  // 84 would be retried for ever against a transaction that can only be aborted.
  if (transaccion_) transaccion_ = causa == Estado::kBloqueado ? Estado::kErrorDeDisco : causa;
}

/// Makes a change as part of the transaction, or else by itself.
Estado Estacion::escribir(bool durable, const Cambio& cambio) {
  // Nothing is committed or undone here inside a transaction; its end, its abort or recuperar does
  // that. durable has no effect then, as the transaction itself began as durable.
  if (transaccion_) return correcto(*transaccion_) ? cambio() : *transaccion_;
  if (!empezar(durable, espera_)) return Estado::kBloqueado;
  // If the change throws, the turn stays held until recuperar undoes the write.
  const Estado estado = cambio();
  if (correcto(estado)) {
    confirmar();
  } else {
    deshacer();
  }
  return estado;
}

Estado Estacion::escribir_en(Apertura& apertura, const Cambio& cambio) {
  const Estado estado = escribir(
      false, [&] { return sigue_existiendo(apertura) ? cambio() : Estado::kArchivoPerdido; });
  // Writes from accelerated mode are left out because cerrar syncs after storing a batch, and
  // those in a transaction because its commit covers them.
  if (correcto(estado) && !transaccion_ && apertura.modo == Modo::kNormal) {
    sin_sincronizar_.insert(apertura.archivo.id);
  }
  return estado;
}

bool Estacion::empezar(bool durable, std::chrono::milliseconds espera) {
  con_turno_ = estaciones_.tomar_turno(espera);
  if (!con_turno_) return false;
  // Other stations may have removed files while this one was without the turn. con_turno_ is
  // already set, so if the store throws below, deshacer still gives the turn back.
  ++epoca_;
  almacen_.empezar(durable);
  return true;
}

void Estacion::confirmar() {
  if (almacen_.confirmar()) sin_sincronizar_.clear();
  recien_creados_.clear();
  // Cleared only once the store has committed; if that throws, deshacer still finds the turn held
  // and rolls back.
  con_turno_ = false;
  estaciones_.soltar_turno();
}

void Estacion::deshacer() noexcept {
  // Makes a second call harmless, as when a transaction is aborted after recuperar.
  if (!std::exchange(con_turno_, false)) return;
  almacen_.deshacer();
  // The numbers of these files will be given again, so they are let go before the turn is.
  for (auto& [ficha, abierta] : aperturas_) {
    if (!recien_creados_.contains(abierta.archivo.id)) continue;
    abierta.perdida = true;
    // Every open of this file is being marked as lost, so its use can go straight to none without
    // asking uso_de.
    estaciones_.rebajar(abierta.archivo.id, Uso::kNinguno);
  }
  recien_creados_.clear();
  estaciones_.soltar_turno();
}

}  // namespace zun::gestor
