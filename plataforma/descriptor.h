#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zun {

/// What a file must be for an open to take it. A FIFO, a device or a folder is never waited on.
enum class Exigencia {
  kCualquiera,  ///< Whatever the path names, through any link.
  kRegular,     ///< A regular file, through any link: one that an administrator may link.
  /// One of the installation's own, in the folder that its whole group may write to, where any
  /// member could put a link, or another name of somebody's file, in its place: a regular file of
  /// one name, never opened through a link.
  kPropio,
};

/// An open file of the operating system.
class Descriptor {
 public:
  Descriptor() = default;

  /// Opens with the flags of open(2). With O_CREAT, the file's folder is made too, and a new file
  /// gives others no access. A file that is not what `exigencia` asks for is closed again, and
  /// `causa()` says what it is.
  Descriptor(const std::filesystem::path& ruta, int opciones,
             Exigencia exigencia = Exigencia::kCualquiera);

  Descriptor(Descriptor&& otro) noexcept;
  Descriptor& operator=(Descriptor&& otro) noexcept;
  ~Descriptor();

  explicit operator bool() const { return numero_ >= 0; }
  int numero() const { return numero_; }

  /// False unless every byte was written.
  [[nodiscard]] bool escribir(std::string_view bytes) const;

  /// Whether the open failed because the file is not what it asked for.
  bool rechazado() const { return rechazo_ != Rechazo::kNinguno; }
  /// Why the open failed, in words: what the file is that it may not be, or the system's error.
  std::string causa() const;

 private:
  enum class Rechazo { kNinguno, kEnlace, kOtroNombre, kNoRegular };

  void abrir(const std::filesystem::path& ruta, int opciones);
  /// Opens the file that is there, or makes one anew with O_EXCL, so that a file is never made
  /// through a name that is not its own.
  void abrir_o_crear_de_nuevo(const std::filesystem::path& ruta, int opciones);
  void rechazar(Rechazo rechazo);

  int numero_ = -1;
  int error_ = 0;
  Rechazo rechazo_ = Rechazo::kNinguno;
};

}  // namespace zun
