#pragma once

#include <string_view>

#include "plataforma/descriptor.h"
#include "plataforma/estado.h"

namespace zun {

/// A named lock among the stations of the installation. The operating system keeps it, so it
/// needs no write turn and dies with its station.
class Cerrojo {
 public:
  /// Takes the lock, without waiting, until this object is destroyed. Answers `kArchivoEnUso` if
  /// somebody holds it. The name must be fit for a file.
  [[nodiscard]] Estado tomar(std::string_view nombre);

 private:
  Descriptor archivo_;
};

}  // namespace zun
