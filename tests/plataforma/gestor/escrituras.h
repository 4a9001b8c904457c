// The system's write and sync calls, as this test executable stands in for them: it counts syncs,
// makes them fail, kills a station at a chosen write, and records what every process of the test
// writes under an installation's folder, so that a test can build what a power cut would leave.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/al_salir.h"

namespace zun {

/// The syncs that this process has made since a test last set it to 0.
extern int sincronizaciones;

/// Says of each sync of this process whether it fails. It may also end the process.
extern std::function<bool()> falla_el_disco;

/// Says of each read of this process, with its file's path and place, whether the disk fails it
/// (EIO), of each write, whether a full disk refuses it (ENOSPC), and of each lock that this
/// process asks of a file with flock(2), whether the system refuses it (ENOLCK).
using Falla = std::function<bool(const std::string& ruta, std::uint64_t lugar)>;
extern Falla falla_la_lectura;
extern Falla falla_la_escritura;
extern Falla falla_el_cerrojo;

/// Whether a write of `cuantos` bytes to the file at `ruta` carries a frame's header: a log's,
/// with its page or, where the checksums of a commit are worked out anew, alone.
bool lleva_cabecera_de_marco(const std::string& ruta, std::size_t cuantos);

/// Kills this process just after its `n`-th write of a frame's header to a log from now on: a
/// station that dies just after a frame. 0 never does.
void matar_tras_cabecera(int n);

/// Called before and after each write of this process, with the file's path, the write's length and
/// its place, so that a test can stop or kill a station at a chosen write.
using AlEscribir =
    std::function<void(const std::string& ruta, std::size_t cuantos, std::uint64_t lugar)>;
extern AlEscribir antes_de_escribir;
extern AlEscribir tras_escribir;

/// One write, sync, truncation, removal, link or rename of a file under the recorded folder, a
/// sync of one of its folders, or a promise.
struct Evento {
  enum class Tipo : std::uint32_t {
    kEscritura,
    kSincronia,
    kTruncado,
    kBorrado,
    kPromesa,
    kEnlace,
    kRenombre,
    kSincroniaDeCarpeta,
  };

  Tipo tipo;
  /// Relative to the folder, which is itself ""; for a promise, the record manager's path.
  std::string archivo;
  std::uint64_t lugar;  ///< Where a write starts, or the length that a truncation leaves.
  /// What was written; for a promise, the record that was promised; for a link or a rename, the
  /// new name.
  std::string bytes;
};

/// While it lives, every process of the test, those forked before it too, appends to one record
/// what it writes, syncs, truncates, removes, links and renames under `carpeta` (but its `-shm`
/// files, which no power cut keeps), in the order that it happens. A link or rename is recorded
/// when both its names lie under the folder.
class Grabacion : NoCopiable {
 public:
  explicit Grabacion(const std::filesystem::path& carpeta);
  ~Grabacion();

  /// Notes that from now on the file of `ruta` holds `registro`, whatever befalls the disk: a call
  /// that made that promise has answered. Any process may call it while a recording lives.
  static void prometer(std::string_view ruta, std::string_view registro);

  /// The folder's files as they were when the recording started.
  const std::map<std::string, std::string>& inicio() const { return inicio_; }
  /// What happened since, in order.
  std::vector<Evento> eventos() const;

 private:
  std::filesystem::path registro_;
  std::map<std::string, std::string> inicio_;
};

}  // namespace zun
