// Checksums of the pages of the database and of its log, kept by a VFS of our own over SQLite's
// default one. Each page reserves its last `kBytesDeSuma` bytes for the checksum of the rest. It is
// written with the page and checked whenever the page is read from disk, so a damaged page is never
// taken for data: its read fails with SQLITE_IOERR_DATA.
//
// A frame of the log also carries SQLite's own checksum, which covers the page and chains from the
// frame before. Stamping a page changes it, so that checksum is worked out again here as the frame
// is written.
#pragma once

#include <span>

namespace zun::gestor {

inline constexpr int kBytesDeSuma = 8;

/// The name under which the VFS is registered, on first use. It is never the default one.
const char* vfs_con_sumas();

/// Gives a page the checksum with which it would be written. The first page of a database leaves
/// out of it what SQLite may change by itself.
void sellar_pagina(std::span<unsigned char> pagina, bool primera);

}  // namespace zun::gestor
