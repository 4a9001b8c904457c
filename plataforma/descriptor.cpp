#include "plataforma/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "plataforma/ruta.h"

namespace zun {

Descriptor::Descriptor(const std::filesystem::path& ruta, int opciones) {
  const auto abrir = [&] { return ::open(ruta.c_str(), opciones | O_CLOEXEC, 0660); };
  numero_ = abrir();
  if (numero_ < 0 && errno == ENOENT && (opciones & O_CREAT) != 0) {
    const std::error_code error = crear_carpeta_en_disco(ruta.parent_path());
    // A broken link in a folder's place must not read as if the file itself existed.
    errno = error == std::errc::file_exists ? ENOTDIR : error.value();
    if (!error) numero_ = abrir();
  }
}

Descriptor::Descriptor(Descriptor&& otro) noexcept : numero_(std::exchange(otro.numero_, -1)) {}

Descriptor& Descriptor::operator=(Descriptor&& otro) noexcept {
  std::swap(numero_, otro.numero_);
  return *this;
}

Descriptor::~Descriptor() {
  if (numero_ >= 0) ::close(numero_);
}

bool Descriptor::escribir(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t escritos = ::write(numero_, bytes.data(), bytes.size());
    if (escritos < 0 && errno == EINTR) continue;
    if (escritos <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(escritos));
  }
  return true;
}

}  // namespace zun
