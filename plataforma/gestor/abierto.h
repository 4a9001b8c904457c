// Our side of a file that SQLite opens through the VFS of the sums, and the calls of SQLite's
// default VFS under it. Each call that fails notes what the disk answered, so that the failure can
// be told with the file's name and the system's error.
#pragma once

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plataforma/gestor/log.h"
#include "plataforma/gestor/marcas.h"
#include "plataforma/gestor/sumas.h"

namespace zun::gestor {

enum class Tipo { kBase, kLog, kOtro };

/// What a call that failed asked of a file.
enum class Accion { kLeer, kEscribir, kSincronizar, kMedir, kAbrir, kTomar };

/// The last failure of the disk that a file met: SQLite's code for it, what was asked, of which
/// file, and the system's error.
struct FalloDeDisco {
  int codigo = SQLITE_OK;
  Accion accion = Accion::kLeer;
  std::string archivo;
  int error = 0;
  /// When it was met: a connection's files each keep their last one, and the newest is the one
  /// that a failure of the connection tells.
  std::chrono::steady_clock::time_point cuando;
};

/// The frame whose header SQLite has just given, until the write of its page, which writes the
/// header with it.
struct MarcoEnCurso {
  std::int64_t lugar = 0;
  std::array<unsigned char, kCabeceraDelMarco> cabecera{};
};

/// The frame that the connection wrote last, header and page at once, in the log whose header is
/// `log`, as the transaction's first frame read it: its checksum as written, and the one that
/// SQLite gave its header.
struct MarcoEscrito {
  Log log;
  Marco numero = 0;
  SumaDelLog suma;
  SumaDelLog de_sqlite;
  bool confirma = false;
};

/// Our side of an open file; SQLite's default one follows it in the same allocation. A connection
/// knows here only what it wrote itself: for a log, the last commit that it wrote, until its own
/// next sync of the log; the transaction that it writes; the frame whose header SQLite has just
/// given; and the frame that it wrote last.
struct Abierto {
  sqlite3_file base;  // First, so that SQLite's pointer is ours.
  Tipo tipo;
  Lectura lectura;
  sqlite3_filename nombre;  ///< As SQLite gave it, which keeps it while the file is open.
  /// How long the connection waits for others, as the open gave it.
  std::chrono::milliseconds espera;
  /// What is left of that wait for the write under way, which all of its waits on the file of marks
  /// share, the mark at its commit's sync too: it is filled where a write begins, at the log's
  /// header or at a transaction's first frame after frame 1, which follows the header.
  std::chrono::steady_clock::duration por_esperar = espera;
  std::optional<FalloDeDisco> fallo;
  /// For a log, its file of marks.
  std::optional<ArchivoDeMarcas> marcas;
  /// For a log, the last commit that it wrote there, until its own next sync of the log.
  PorMarcar por_marcar;
  /// The transaction that it writes, or wrote last, since it began in the log as it stands.
  std::optional<Empezada> empezada;
  /// The last testigo that it drew, from a random start: no other connection draws the same.
  std::uint64_t testigos = 0;
  std::optional<MarcoEnCurso> en_curso;
  /// Forgotten at any other write of the log, its truncation or its sync.
  std::optional<MarcoEscrito> escrito;
  /// Where the frame that the last call on the log read whole starts.
  std::optional<std::int64_t> marco_leido;

  sqlite3_file* real();

  /// The default VFS's calls. A failure other than a read past the end is noted.
  int leer(void* destino, std::int64_t cuantos, std::int64_t lugar);
  int escribir(const void* origen, std::int64_t cuantos, std::int64_t lugar);
  int sincronizar(int opciones);
  int medir(std::int64_t& tamano);

  /// Notes a failure of a call of ours on `archivo`, with errno as it stands, and answers `codigo`.
  int fallar(int codigo, Accion accion, std::string archivo);

  /// The name of the file, without its folder.
  std::string nombre_corto() const;

  /// The header of the log as it stands on disk, or nothing where SQLite would take the log for
  /// empty. A read that fails answers its code.
  int cabecera_del_log(std::optional<Log>& log);

  /// The header of frame `marco` of a log of pages of `pagina` bytes, or nothing past the file's
  /// end. A read that fails answers its code.
  int cabecera_del_marco(std::int64_t pagina, Marco marco,
                         std::optional<CabeceraDeMarco>& cabecera);
};

inline constexpr std::size_t kLugarDelReal = (sizeof(Abierto) + alignof(std::max_align_t) - 1) /
                                             alignof(std::max_align_t) * alignof(std::max_align_t);

inline sqlite3_file* Abierto::real() {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kLugarDelReal);
}

/// The sentence that tells a failure of the disk.
std::string describir(const FalloDeDisco& fallo);

/// The file of `base` that `pregunta` (SQLITE_FCNTL_FILE_POINTER or SQLITE_FCNTL_JOURNAL_POINTER)
/// names, where the VFS of the sums opened it; nothing otherwise.
Abierto* propio(sqlite3* base, int pregunta);

/// The length of the log that the default VFS measured as `medido`: it answers 0 for a file of 1
/// byte, which the file system then holds.
std::int64_t largo_del_log(const Abierto& log, std::int64_t medido);

/// The frames of a log along SQLite's chain, from the one after `desde`, whose checksum is `suma`:
/// each carries the log's salt and a checksum that goes on from that of the frame before. They are
/// read a batch at a time.
class Cadena {
 public:
  Cadena(Abierto& log, const Log& cabecera, Marco desde, SumaDelLog suma);

  /// Moves on to the next frame; false where the chain ends: at the end of the file, at a frame
  /// that breaks it, or at a read that fails, whose code `codigo()` then holds.
  bool avanzar();

  /// The number of the last frame moved to, and its checksum.
  Marco numero() const { return numero_; }
  SumaDelLog suma() const { return suma_; }
  /// The last frame moved to, its header and page; or, once the chain ends at a frame that breaks
  /// it, that frame, the one after `numero()`.
  Bytes marco() const { return marco_; }
  bool rota() const { return rota_; }
  int codigo() const { return codigo_; }

 private:
  static constexpr std::int64_t kPorLectura = 16;

  std::int64_t largo_del_marco() const { return kCabeceraDelMarco + log_.pagina; }
  std::int64_t largo_leido() const { return static_cast<std::int64_t>(leidos_.size()); }

  Abierto& abierto_;
  const Log log_;
  std::int64_t tamano_ = 0;
  Marco numero_;
  SumaDelLog suma_;
  std::vector<unsigned char> leidos_;
  std::int64_t leidos_desde_ = 0;
  std::int64_t por_lectura_ = 0;
  Bytes marco_;
  bool rota_ = false;
  int codigo_ = SQLITE_OK;
};

}  // namespace zun::gestor
