// What a connection's failure met, told in one sentence: the damage that its files hold, found anew
// on disk, or the failure of the disk that it met.
#pragma once

#include <string>

struct sqlite3;

namespace zun::gestor {

/// After a read failed with SQLITE_IOERR_DATA: what is damaged, as a sentence that names the file
/// and the page, found anew on disk through the connection's own files.
std::string describir_dano(sqlite3* base);

/// What a call that failed with `codigo` met, as a sentence: the damage, found anew on disk, or the
/// file that the disk failed and the system's error, or SQLite's own words.
std::string describir_fallo(sqlite3* base, int codigo);

}  // namespace zun::gestor
