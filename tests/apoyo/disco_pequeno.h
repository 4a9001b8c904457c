#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "plataforma/al_salir.h"

namespace zun {

/// A real disk of a few bytes, a tmpfs of its own, that a test fills to the last byte. Only root
/// may make one.
class DiscoPequeno : NoCopiable {
 public:
  /// Mounts it on `carpeta`, which it makes. Answers why not, or an empty text.
  std::string montar(const std::filesystem::path& carpeta, std::size_t bytes) {
    std::filesystem::create_directories(carpeta);
    const std::string opciones = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", carpeta.c_str(), "tmpfs", 0, opciones.c_str()) != 0) {
      return std::strerror(errno);
    }
    carpeta_ = carpeta;
    return {};
  }

  /// Takes what room is left, whatever writes it, but for `dejar` bytes.
  void llenar(off_t dejar = 0) const {
    const std::string relleno = (carpeta_ / "relleno").native();
    const int archivo = open(relleno.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const std::string bloque(4096, 'X');
    for (std::size_t tramo = bloque.size(); tramo > 0;) {
      if (write(archivo, bloque.data(), tramo) < 0) tramo /= 2;
    }
    const off_t lleno = lseek(archivo, 0, SEEK_END);
    if (ftruncate(archivo, lleno > dejar ? lleno - dejar : 0) != 0) std::abort();
    close(archivo);
  }

  /// Detaches it, so that whoever still holds a file in it lets go in its own time.
  ~DiscoPequeno() {
    if (!carpeta_.empty()) umount2(carpeta_.c_str(), MNT_DETACH);
  }

 private:
  std::filesystem::path carpeta_;
};

}  // namespace zun
