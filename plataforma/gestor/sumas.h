// Checksums of the pages of the database and of its log, kept by a VFS of our own over SQLite's
// default one. Each page reserves its last `kBytesDeSuma` bytes for an XXH3 sum of the rest, seeded
// with the page's number. It is written with the page and checked whenever the page is read from
// disk, so a damaged page, or one written in another's place, is never taken for data: its read
// fails with SQLITE_IOERR_DATA.
//
// The VFS shares no state in memory: a connection knows only what it wrote itself. A frame of the
// log also carries SQLite's own checksum, which covers the page and chains from the frame before;
// stamping a page changes it, so the page's write works that checksum out anew from the frame
// before, as the connection wrote it within its transaction or as it stands on disk, and writes the
// frame's header with its page.
//
// Only what was synced is promised: marcas.h says how the recovery of the log tells damage from
// the torn end that a power cut or a kill leaves. A connection whose open names the URI parameter
// `espera` waits so many milliseconds at most for the lock of the file of marks, and then answers
// SQLITE_BUSY.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zun::gestor {

inline constexpr int kBytesDeSuma = 8;

/// What the application id of a database (bytes 68 to 71 of its header) says when its pages carry
/// the sums of this VFS. Any other sum is a conversion away.
inline constexpr std::uint32_t kIdDeLasSumas = 0x5A554E02;

/// How a VFS of this layer reads. Every one stamps what it writes.
enum class Lectura {
  kComprobada,  ///< Refuses a page that fails its sum; the installation's one.
  /// Also takes a page that carries the sum of the version before, whose pages the application
  /// id does not name: for converting such a database, so that its damage is not carried over.
  kComprobadaOAntigua,
  kSinComprobar,  ///< For converting a database whose pages carry no sum at all.
};

/// The name under which the VFS that reads so is registered, on first use. None is the default.
const char* vfs_con_sumas(Lectura lectura = Lectura::kComprobada);

/// The file of marks of the database at `base`.
std::string ruta_de_marcas(const std::string& base);

/// Gives a page the checksum with which it would be written as page `numero` (from 1).
void sellar_pagina(std::span<unsigned char> pagina, std::uint32_t numero);

}  // namespace zun::gestor
