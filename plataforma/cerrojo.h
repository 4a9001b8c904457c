#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "plataforma/descriptor.h"
#include "plataforma/estado.h"

namespace zun {

/// A named lock among the stations of the installation. The operating system keeps it, so it
/// needs no write turn and dies with its station.
class Cerrojo {
 public:
  /// Takes the lock, without waiting, until this object is destroyed. Answers `kArchivoEnUso` if
  /// somebody holds it, and `kErrorDeDisco` with a line that names the file and the system's cause
  /// if its file cannot be used. The name must be fit for a file.
  [[nodiscard]] Estado tomar(std::string_view nombre);

  /// Takes the first of the locks `nombre`.1 to `nombre`.`ultimo` that nobody holds, and answers
  /// its number. A lock whose file this user may not open is another user's, held for all that
  /// this one can tell: it is passed over. None if there is no such lock, or, with a line as from
  /// `tomar`, if one cannot be made.
  [[nodiscard]] std::optional<int> tomar_el_primero(std::string_view nombre, int ultimo);

 private:
  /// One attempt at the lock: 0 if it is taken, else the system's error (EWOULDBLOCK if somebody
  /// holds it), and in `causa` why in words.
  int intentar(const std::filesystem::path& ruta, std::string& causa);

  Descriptor archivo_;
};

}  // namespace zun
