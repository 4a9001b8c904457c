// What was synced of the log. Each connection marks, at its own next sync of the log, the last
// commit that it wrote there, in a small file beside the database (`archivos.db-marca`): the log's
// salt, the commit's frame and its checksum. At the recovery of the log, a frame that fails at or
// before the mark is damage, and one past it is the torn end that a power cut or a kill leaves. The
// file is never synced by itself, so a mark that a power cut loses, tears or takes back only makes
// the recovery say less. So that no mark ever stands over a frame that may be written again without
// a sync, the first frame of a transaction lowers a mark that stands over it, and a new header of
// the log clears a mark of frames, each onto the disk before the write that it guards.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/gestor/log.h"

namespace zun::gestor {

struct Abierto;

/// How far a log of pages of `pagina` bytes was synced: through frame `marco`, whose checksum is
/// `suma`; 0 for none of it.
struct Marca {
  std::uint64_t sal = 0;
  std::int64_t pagina = 0;
  Marco marco = 0;
  SumaDelLog suma;
  /// A mark lowered or cleared that may not be on disk yet: until it is, a power cut may leave the
  /// mark before it, over frames written since.
  bool sin_sincronizar = false;
  bool operator==(const Marca&) const = default;
};

/// The transaction begun last in a log of salt `sal`, at frame `marco`: `ficha` is drawn at random
/// by the connection that writes it, which alone knows it.
struct Empezada {
  std::uint64_t sal = 0;
  Marco marco = 0;
  std::uint64_t ficha = 0;
  bool operator==(const Empezada&) const = default;
};

/// A commit that a connection wrote, as it would mark it, and the transaction that it ends.
struct Confirmada {
  Marca marca;
  Empezada empezada;
};

/// The file of marks of one log, as one connection has it open, from its first use on.
class ArchivoDeMarcas {
 public:
  /// `base` is the database, whose owner and access the file takes when it is made.
  explicit ArchivoDeMarcas(const std::string& base);
  ~ArchivoDeMarcas();
  ArchivoDeMarcas(const ArchivoDeMarcas&) = delete;
  ArchivoDeMarcas& operator=(const ArchivoDeMarcas&) = delete;

  const std::string& nombre() const { return nombre_; }

  /// Opens it, making it first if `crear`. A file that is not there, and is not to be made, is
  /// left closed: SQLITE_OK all the same.
  int abrir(Abierto& log, bool crear);
  bool abierto() const { return archivo_ >= 0; }

  /// The mark, and the transaction begun last; nothing where there is none, or it is torn.
  int leer(Abierto& log, std::optional<Marca>& marca) const;
  int leer(Abierto& log, std::optional<Marca>& marca, std::optional<Empezada>& empezada) const;
  int escribir(Abierto& log, const Marca& marca) const;
  int escribir(Abierto& log, const Empezada& empezada) const;
  int sincronizar(Abierto& log) const;

  /// Locks the file alone, waiting no longer than the connection's wait: then SQLITE_BUSY.
  int cerrar(Abierto& log) const;
  void soltar() const;

 private:
  std::string base_;
  std::string ruta_;
  std::string nombre_;
  int archivo_ = -1;
};

/// Before the log's header is written with salt `sal`: clears a mark of frames, onto the disk.
int antes_de_la_cabecera(Abierto& log, std::uint64_t sal, std::int64_t pagina);

/// Before `empezada`'s first frame is written, over whatever a station left past the log's end:
/// lowers a mark that stands over it to the frame before, whose checksum is `previa`, onto the
/// disk, and says that the transaction has begun there. A lowering that may not be on disk yet is
/// synced first.
int antes_del_primer_marco(Abierto& log, const Empezada& empezada, std::int64_t pagina,
                           SumaDelLog previa);

/// After the log's sync: marks `confirmada`, the last commit that the connection wrote, if no other
/// transaction has begun over its frames since, and its frame still holds it, in the log as it
/// stands. SQLite may strike a commit out once it is written, and another station may then write
/// over its frames. A mark that cannot be written only makes the next recovery say less.
void marcar(Abierto& log, const Confirmada& confirmada);

/// At the recovery of the log whose header is `cabecera`: the frame that fails at or before the
/// mark of the log's salt, or 0 for the header, where the frames synced after it no longer follow
/// from it; in `roto`, the frame that broke the chain there, if one did. A read that fails answers
/// its code.
int juzgar(Abierto& log, Bytes cabecera, std::optional<Marco>& danado,
           std::vector<unsigned char>* roto = nullptr);

}  // namespace zun::gestor
