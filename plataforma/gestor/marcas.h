// What was synced of the log, kept by one rule: the writer marks what it wrote. A connection notes
// the last commit that it wrote in the log and, at its own next sync of the log, marks it in a
// small file beside the database (`archivos.db-marca`): the log's salt, the commit's frame and its
// checksum, if the frame still holds it and no other transaction has begun over it since, which the
// file tells too: the first frame of each transaction writes there where it begins, with a testigo
// that its connection draws. At the recovery of the log, a frame that fails at or before the mark
// is damage, and so are a log that ends before the mark and a header from which the marked frames
// no longer follow; a frame past the mark is the torn end that a power cut or a kill leaves. The
// file is never synced by itself, so a mark that a power cut loses, tears or takes back only makes
// the recovery say less. So that no mark ever stands over a frame that may be written again without
// a sync, the mark is lowered or cleared, onto the disk, before the write of the log that it
// guards: the first frame of a transaction lowers a mark that stands over it, and a new header of
// the log clears a mark of frames, the clearing naming the log that it ends. The file's lock is
// held only around a read and write of its records, never across a sync, and all of a write's waits
// for it share the connection's one wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

/// The transaction begun last in a log of salt `sal`, at frame `marco`: `testigo` is drawn at
/// random by the connection that writes it, which alone knows it.
struct Empezada {
  std::uint64_t sal = 0;
  Marco marco = 0;
  std::uint64_t testigo = 0;
  bool operator==(const Empezada&) const = default;
};

/// A commit that a connection wrote, as it would mark it, and the transaction that it ends.
struct Confirmada {
  Marca marca;
  Empezada empezada;
};

/// The last commit that a connection wrote in its log, from the write of its frame until the
/// connection's own next sync of the log, which marks it. Nothing else notes or forgets it.
class PorMarcar {
 public:
  /// Notes `marca`, a commit whose frame the connection has just written whole, if it also wrote
  /// the beginning of its transaction, `empezada`; one begun by another is not its to mark. The one
  /// noted before is forgotten either way.
  void anotar(const Marca& marca, const std::optional<Empezada>& empezada);
  /// Forgets it, where a write of the log failed or the log starts over.
  void olvidar() { confirmada_.reset(); }
  /// Forgets it where a transaction of salt `sal` begins at frame `marco` over it: SQLite struck it
  /// out, or the log has started over since it was written.
  void olvidar_si_queda_debajo(std::uint64_t sal, Marco marco);
  /// Hands it over to be marked after the sync that is about to be made, and forgets it.
  std::optional<Confirmada> sacar() { return std::exchange(confirmada_, std::nullopt); }

 private:
  std::optional<Confirmada> confirmada_;
};

/// How long a lock of the file of marks is waited for.
enum class Espera {
  kLaDeLaEscritura,  ///< What is left of the connection's wait for the write under way.
  kNinguna,          ///< One try.
};

/// The file of marks of one log, as one connection has it open, from its first use on. Before each
/// use the file at its name is the one used: one removed or replaced since it was opened is let go,
/// and nothing is taken from it. A link, or anything but a regular file of one link, found at the
/// name is never opened through; it is replaced where the file is to be written, and its place is
/// taken by a file made anew, with O_EXCL or as a file of no name, so that it never has two links.
class ArchivoDeMarcas {
 public:
  /// `base` is the database, whose owner and access the file takes when it is made.
  explicit ArchivoDeMarcas(const std::string& base);
  ~ArchivoDeMarcas();
  ArchivoDeMarcas(const ArchivoDeMarcas&) = delete;
  ArchivoDeMarcas& operator=(const ArchivoDeMarcas&) = delete;

  const std::string& nombre() const { return nombre_; }

  /// Opens the file at the name to be read. One that is not there, or that this connection may not
  /// read, is left closed, which only makes the recovery say less: SQLITE_OK all the same.
  int abrir_para_leer(Abierto& log);
  bool abierto() const { return archivo_ >= 0; }

  /// Opens the file at the name to be written, making it if none is there, and takes it alone,
  /// waiting as `espera` says: then SQLITE_BUSY.
  int tomar(Abierto& log, Espera espera);
  void soltar() const;

  /// The mark, and the transaction begun last; nothing where there is none, or it is torn.
  int leer(Abierto& log, std::optional<Marca>& marca) const;
  int leer(Abierto& log, std::optional<Marca>& marca, std::optional<Empezada>& empezada) const;
  int escribir(Abierto& log, const Marca& marca) const;
  int escribir(Abierto& log, const Empezada& empezada) const;
  int sincronizar(Abierto& log) const;

 private:
  int abrir(Abierto& log, bool para_escribir);
  /// Opens the file that the name holds, if it is a regular file of one link: in `plantado`,
  /// whether something else is there.
  int abrir_el_que_hay(Abierto& log, bool para_escribir, bool& plantado);
  /// Puts a new file at the name, unless another station has put one there meanwhile.
  int hacer(Abierto& log);
  int esperar_el_cerrojo(Abierto& log, Espera espera) const;
  bool es_el_de_la_ruta() const;
  void cerrar();

  std::string base_;
  std::string ruta_;
  std::string nombre_;
  int archivo_ = -1;
  bool escribible_ = false;
  dev_t dispositivo_ = 0;
  ino_t nodo_ = 0;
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

/// What the recovery of a log finds damaged within what the file of marks says was synced.
struct Dano {
  enum class En {
    kCabecera,  ///< The header: it is of no use, or the frames synced after it do not follow from
                ///< it.
    kLargo,     ///< The log ends before the last frame that was synced.
    kMarco,     ///< A frame fails, `marco`.
  };
  En en = En::kMarco;
  Marco marco = 0;
};

/// At the recovery of the log whose header is `cabecera`: what fails at or before the mark of the
/// log's salt; in `roto`, the frame that broke the chain there, if one did. A read that fails
/// answers its code.
int juzgar(Abierto& log, Bytes cabecera, std::optional<Dano>& dano,
           std::vector<unsigned char>* roto = nullptr);

/// At the recovery of a log of `tamano` bytes, which SQLite reads only where it is longer than its
/// header and takes for empty otherwise: a log of 0 bytes was emptied, by a checkpoint or the last
/// close, and is never damage; one of 1 to 32 bytes is damage while the mark names synced frames.
int juzgar_el_largo(Abierto& log, std::int64_t tamano, std::optional<Dano>& dano);

}  // namespace zun::gestor
