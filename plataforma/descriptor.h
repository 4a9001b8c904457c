#pragma once

#include <filesystem>
#include <string_view>

namespace zun {

/// An open file of the operating system.
class Descriptor {
 public:
  Descriptor() = default;

  /// Opens with the flags of open(2). With O_CREAT, the file's folder is made too, and a new file
  /// gives others no access.
  Descriptor(const std::filesystem::path& ruta, int opciones);

  Descriptor(Descriptor&& otro) noexcept;
  Descriptor& operator=(Descriptor&& otro) noexcept;
  ~Descriptor();

  explicit operator bool() const { return numero_ >= 0; }
  int numero() const { return numero_; }

  /// False unless every byte was written.
  [[nodiscard]] bool escribir(std::string_view bytes) const;

 private:
  int numero_ = -1;
};

}  // namespace zun
