// One station's use of the store: its open files and its one transaction.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/estado.h"
#include "plataforma/gestor/almacen.h"
#include "plataforma/gestor/cursor.h"
#include "plataforma/gestor/estaciones.h"
#include "plataforma/gestor/lote.h"
#include "plataforma/ruta.h"

namespace zun::gestor {

/// What a position block holds. No two opens get the same one, and a block of another process or
/// with arbitrary bytes holds none that is open.
using Ficha = std::uint64_t;

/// How long to wait for the write turn.
enum class Espera { kHabitual, kNinguna };

struct Apertura {
  Archivo archivo;
  std::string ruta;  ///< As the caller gave it, for messages.
  Modo modo = Modo::kNormal;
  Cursor cursor;
  Lote lote;
  std::uint64_t comprobada = 0;  ///< The epoch in which the file was last seen to exist.
  bool perdida = false;
};

/// Paths given as text are canonical. Any member may throw a `Fallo`, after which `recuperar` must
/// be called.
class Estacion {
 public:
  Estacion(const std::filesystem::path& raiz, std::chrono::milliseconds espera);

  Estado crear(const std::string& ruta, const Estructura& estructura, bool reemplazar);
  bool existe(const std::string& ruta) { return almacen_.buscar_archivo(ruta).has_value(); }
  Estado quitar(const std::string& ruta);
  Estado renombrar(const std::string& ruta, const std::string& nueva);

  /// `ficha` is the block's content before and after; a file open there gives way to the new one.
  Estado abrir(const Ruta& ruta, Modo modo, Ficha& ficha);
  /// Stores what waits in the file's batch first, as `guardar_lote` does, and syncs it.
  Estado cerrar(Ficha ficha);
  Apertura* apertura(Ficha ficha);

  /// The open files whose batches hold writes that are not stored yet.
  std::vector<Ficha> con_lote() const;
  /// Stores what waits in an open file's batch, waiting for the turn as long as it takes. A file
  /// that is gone has nothing left to store.
  Estado guardar_lote(Ficha ficha);
  /// Puts on disk what was committed outside a transaction; inside one, its end does. Throws a
  /// `Fallo` that says the changes are stored if the disk does not confirm them.
  void sincronizar();

  // These require a key number and a record length that the file has.
  Estado leer(Apertura& apertura, Operacion operacion, std::size_t llave, const char* valor);
  Estado insertar(Apertura& apertura, std::size_t llave, std::string_view datos);
  Estado actualizar(Apertura& apertura, std::size_t llave, std::string_view datos);
  Estado borrar(Apertura& apertura);

  /// Ends the snapshot that the reads outside a transaction share.
  void soltar_lectura() noexcept { almacen_.soltar_lectura(); }

  Estado iniciar_transaccion(Espera espera);
  Estado terminar_transaccion();
  Estado abortar_transaccion();

  /// Undoes the write in progress. A transaction that loses its work this way answers `causa` to
  /// every write and to its end, until it is aborted.
  void recuperar(Estado causa) noexcept;

 private:
  using Cambio = std::function<Estado()>;

  Estado escribir(bool durable, const Cambio& cambio);
  Estado escribir_en(Apertura& apertura, const Cambio& cambio);
  /// Takes the write turn, waiting at most `espera` for it, and begins a change.
  bool empezar(bool durable, std::chrono::milliseconds espera);
  void confirmar();
  void deshacer() noexcept;

  Estado retirar(const Archivo& archivo);
  bool sigue_existiendo(Apertura& apertura);
  bool puede_agrupar(const Apertura& apertura) const;
  Estado preparar_lote(Apertura& apertura);
  Estado volcar(Apertura& apertura);
  /// Stores every batch, and stops at the first that cannot be stored.
  Estado volcar_todo();
  Uso uso_de(std::int64_t archivo) const;
  void olvidar(Ficha ficha) noexcept;

  std::chrono::milliseconds espera_;  ///< How long a write waits for the turn.
  Estaciones estaciones_;
  Almacen almacen_;

  std::map<Ficha, Apertura> aperturas_;
  Ficha ultima_ficha_;
  std::set<std::int64_t> sin_sincronizar_;  ///< Files whose close must force a sync.

  bool con_turno_ = false;
  std::set<std::int64_t> recien_creados_;  ///< Files that `deshacer` would take away.
  std::uint64_t epoca_ = 1;                ///< Moves on whenever a file may have gone.

  /// While a transaction is open: `kCorrecto`, or the failure that cost it its work.
  std::optional<Estado> transaccion_;
};

}  // namespace zun::gestor
