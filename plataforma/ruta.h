// Paths keep their drive-and-backslash form inside the module: X:\A\B lies at <raiz>/X/A/B, and
// the current drive and folder are C:\.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zun {

/// A well-formed path inside the installation's folder.
class Ruta {
 public:
  /// Keeps inner blanks and drops trailing ones. None for a path without a name, with a character
  /// that no name can hold, or that climbs out of its drive.
  static std::optional<Ruta> de(std::string_view texto);

  /// Reads a path argument of unknown width, which ends at its first blank or NUL.
  static std::optional<Ruta> de_argumento(const char* argumento);

  /// The same text for every spelling of this path.
  std::string canonica() const;
  /// This spelling of it, as it was given, without trailing blanks.
  const std::string& texto() const { return texto_; }

  /// Where it lies on disk. Each name that exists there in any letter case is spelled as on disk.
  std::filesystem::path en_disco() const;

  /// Where a new file of this path goes. Its own name stays as given: to look for another spelling
  /// would mean reading the whole folder.
  std::filesystem::path en_disco_para_crear() const;

 private:
  std::filesystem::path carpeta_en_disco() const;

  std::string texto_;
  char unidad_ = 'C';
  std::vector<std::string> nombres_;
};

/// Whether a file's or folder's name can hold this character.
bool cabe_en_un_nombre(char c);

/// A path field as an argument for the record manager or a file utility: terminated, and at least
/// as wide as the path fields that they may declare.
std::string como_argumento(std::string_view ruta);

/// Makes a folder with its parents. True also if it was there.
bool crear_carpeta(std::string_view ruta);

/// The same for a place on disk inside the installation. What it makes, the installation's own
/// folder too, gives others no access, since it will hold members' data.
std::error_code crear_carpeta_en_disco(const std::filesystem::path& carpeta);

}  // namespace zun
