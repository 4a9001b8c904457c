/*
 * Wraps the default VFS's calls on an open file, so that a failure leaves behind the code, the
 * action, the file's name and the system's error, which `describir` turns into a sentence. The
 * header readers and `Cadena` build on `leer` and take a read past the end as the end of the log,
 * not as a failure. `Cadena` measures the log once, then checks frame after frame against a
 * running checksum, and serves them from a buffer that it refills in growing batches.
 */
#include "plataforma/gestor/abierto.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zun::gestor {

int Abierto::fallar(int codigo, Accion accion, std::string archivo) {
  // SQLite answers a full disk as full only at a write of its own pages, where a write cut short
  // leaves errno as it was; met elsewhere, such as where the log's index grows, it answers an I/O
  // error.
  const int error = codigo == SQLITE_FULL ? ENOSPC : errno;
  // Code and error now agree: an I/O error met with ENOSPC goes back as SQLITE_FULL too.
  if (error == ENOSPC) codigo = SQLITE_FULL;
  fallo = FalloDeDisco{.codigo = codigo,
                       .accion = accion,
                       .archivo = std::move(archivo),
                       .error = error,
                       .cuando = std::chrono::steady_clock::now()};
  return codigo;
}

std::string Abierto::nombre_corto() const {
  const std::string completo = nombre == nullptr ? "" : nombre;
  // Without a slash, npos + 1 wraps to 0 and the whole name stays.
  return completo.substr(completo.rfind('/') + 1);
}

int Abierto::leer(void* destino, std::int64_t cuantos, std::int64_t lugar) {
  sqlite3_file* archivo = real();
  const int codigo = archivo->pMethods->xRead(archivo, destino, static_cast<int>(cuantos), lugar);
  // A short read is passed on without a note, since callers use it to find the end of the file.
  if (codigo == SQLITE_OK || codigo == SQLITE_IOERR_SHORT_READ) return codigo;
  // SQLite would answer the device's own errors, EIO among them, as a malformed database: they are
  // a failure of the disk, not damage that a backup mends.
  return fallar(codigo == SQLITE_IOERR_CORRUPTFS ? SQLITE_IOERR_READ : codigo, Accion::kLeer,
                nombre_corto());
}

int Abierto::escribir(const void* origen, std::int64_t cuantos, std::int64_t lugar) {
  sqlite3_file* archivo = real();
  const int codigo = archivo->pMethods->xWrite(archivo, origen, static_cast<int>(cuantos), lugar);
  return codigo == SQLITE_OK ? codigo : fallar(codigo, Accion::kEscribir, nombre_corto());
}

int Abierto::sincronizar(int opciones) {
  sqlite3_file* archivo = real();
  const int codigo = archivo->pMethods->xSync(archivo, opciones);
  return codigo == SQLITE_OK ? codigo : fallar(codigo, Accion::kSincronizar, nombre_corto());
}

int Abierto::medir(std::int64_t& tamano) {
  sqlite3_file* archivo = real();
  sqlite3_int64 bytes = 0;
  const int codigo = archivo->pMethods->xFileSize(archivo, &bytes);
  tamano = bytes;
  return codigo == SQLITE_OK ? codigo : fallar(codigo, Accion::kMedir, nombre_corto());
}

int Abierto::cabecera_del_log(std::optional<Log>& log) {
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  // Emptied first, so that neither a short read nor a failure leaves the caller an older header.
  log.reset();
  const int codigo = leer(cabecera.data(), kCabeceraDelLog, 0);
  if (codigo == SQLITE_IOERR_SHORT_READ) return SQLITE_OK;
  if (codigo == SQLITE_OK) log = log_de(cabecera);
  return codigo;
}

int Abierto::cabecera_del_marco(std::int64_t pagina, Marco marco,
                                std::optional<CabeceraDeMarco>& cabecera) {
  std::array<unsigned char, kCabeceraDelMarco> bytes{};
  cabecera.reset();
  // Reads the header alone; the frame's salt and checksum are not checked here.
  const int codigo = leer(bytes.data(), kCabeceraDelMarco, lugar_del_marco(pagina, marco));
  if (codigo == SQLITE_IOERR_SHORT_READ) return SQLITE_OK;
  if (codigo == SQLITE_OK) cabecera = cabecera_de_marco(bytes.data());
  return codigo;
}

std::int64_t largo_del_log(const Abierto& log, std::int64_t medido) {
  struct stat del_log {};
  // If stat fails, the measured 0 stands.
  if (medido == 0 && stat(log.nombre, &del_log) == 0) return del_log.st_size;
  return medido;
}

std::string describir(const FalloDeDisco& fallo) {
  const char* que = "";
  switch (fallo.accion) {
    case Accion::kLeer:
      que = " could not be read: ";
      break;
    case Accion::kEscribir:
      que = " could not be written: ";
      break;
    case Accion::kSincronizar:
      que = " could not be synced: ";
      break;
    case Accion::kMedir:
      que = "'s size could not be read: ";
      break;
    case Accion::kAbrir:
      que = " could not be opened: ";
      break;
    case Accion::kTomar:
      que = " could not be locked: ";
      break;
  }
  return fallo.archivo + que + std::strerror(fallo.error);
}

Cadena::Cadena(Abierto& log, const Log& cabecera, Marco desde, SumaDelLog suma)
    : abierto_(log), log_(cabecera), numero_(desde), suma_(suma) {
  // A failure here makes the first `avanzar` answer false, with the code kept. Frames appended
  // after this measurement are not walked.
  codigo_ = abierto_.medir(tamano_);
}

bool Cadena::avanzar() {
  if (codigo_ != SQLITE_OK) return false;
  const std::int64_t lugar = lugar_del_marco(log_.pagina, numero_ + 1);
  const std::int64_t largo = largo_del_marco();
  // A frame that is only partly in the file ends the chain without marking it broken.
  if (lugar + largo > tamano_) return false;
  if (lugar < leidos_desde_ || lugar + largo > leidos_desde_ + largo_leido()) {
    // A walk often ends within a frame or two: the batch grows as it goes on.
    por_lectura_ = std::clamp<std::int64_t>(por_lectura_ * 2, 1, kPorLectura);
    // Batches run 1, 2, 4, 8, then 16 frames, cut to the whole frames left; the check above
    // ensures at least one.
    const std::int64_t cuantos = std::min<std::int64_t>(por_lectura_, (tamano_ - lugar) / largo);
    // `marco_` points into `leidos_`, whose bytes the resize may move.
    marco_ = {};
    leidos_.resize(static_cast<std::size_t>(cuantos * largo));
    codigo_ = abierto_.leer(leidos_.data(), largo_leido(), lugar);
    if (codigo_ != SQLITE_OK) {
      // A file cut meanwhile ends there.
      if (codigo_ == SQLITE_IOERR_SHORT_READ) codigo_ = SQLITE_OK;
      // With the buffer empty, a later call must read again instead of using bytes that never
      // arrived.
      leidos_.clear();
      return false;
    }
    leidos_desde_ = lugar;
  }
  const Bytes marco = Bytes{leidos_}.subspan(static_cast<std::size_t>(lugar - leidos_desde_),
                                             static_cast<std::size_t>(largo));
  // Set before the check, so that `marco()` can show the frame that breaks the chain.
  marco_ = marco;
  const SumaDelLog debida = suma_del_marco(suma_, marco, log_.alto_primero);
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  // A frame must match both the log's salt and the checksum carried on from its predecessor, so
  // one accepted frame also vouches for the order of those before it.
  if (cabecera.sal != log_.sal || cabecera.suma != debida) {
    rota_ = true;
    return false;
  }
  // Number and checksum move only once the frame is accepted; after a break both still describe
  // the last good frame.
  suma_ = debida;
  ++numero_;
  return true;
}

}  // namespace zun::gestor
