// Line-sequential files: single-byte text on disk, one record to a line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "plataforma/al_salir.h"
#include "plataforma/descriptor.h"
#include "plataforma/estado.h"

namespace zun {

/// Reads lines that end in LF, CR LF or CR alone; the last may have no end, and a final Ctrl-Z is
/// no data.
class LectorDeTexto {
 public:
  [[nodiscard]] Estado abrir(std::string_view ruta);

  /// Fills the record with the next line, padded with spaces. What does not fit is passed over
  /// without being held in memory: blanks there are no matter, anything else answers
  /// `kLongitudErronea`, with the record filled as far as it goes. Answers `kFinDeArchivo` after
  /// the last line.
  [[nodiscard]] Estado leer(std::span<char> registro);

 private:
  std::optional<char> mirar();

  Descriptor archivo_;
  std::string bloque_;
  std::size_t leidos_ = 0;
  bool fallo_ = false;
};

/// Writes lines without their trailing blanks, each ended by CR LF.
class EscritorDeTexto : NoCopiable {
 public:
  ~EscritorDeTexto() { cerrar(); }

  /// Creates the file. It never writes over one: that answers `kArchivoExistente`.
  Estado abrir(std::string_view ruta);

  /// Lines are written in blocks, so a failure may show only on a later line or the close.
  /// Once it has shown, nothing more is written and every answer repeats it.
  Estado escribir(std::string_view linea);
  Estado cerrar();

 private:
  Estado volcar();

  Descriptor archivo_;
  std::string bloque_;
  Estado estado_ = Estado::kCorrecto;
};

/// Removes a line-sequential file by its whole name, inner blanks and all, which a path handed to
/// a file utility would lose. `kArchivoInexistente` if it is not there.
[[nodiscard]] Estado quitar_texto(std::string_view ruta);

}  // namespace zun
