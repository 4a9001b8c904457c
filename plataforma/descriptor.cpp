#include "plataforma/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "plataforma/ruta.h"

namespace zun {

Descriptor::Descriptor(const std::filesystem::path& ruta, int opciones, Exigencia exigencia) {
  if (exigencia == Exigencia::kCualquiera) {
    abrir(ruta, opciones);
    return;
  }
  // The open of a FIFO would wait for its other end, and its reads for data.
  const int comprobando = O_NONBLOCK | (exigencia == Exigencia::kPropio ? O_NOFOLLOW : 0);
  if (exigencia == Exigencia::kPropio && (opciones & (O_CREAT | O_EXCL)) == O_CREAT) {
    abrir_o_crear_de_nuevo(ruta, opciones | comprobando);
  } else {
    abrir(ruta, opciones | comprobando);
  }
  if (numero_ < 0) {
    if (errno == ELOOP && exigencia == Exigencia::kPropio) rechazar(Rechazo::kEnlace);
    // What a FIFO without a reader, a device without its driver, or a folder answers a write.
    if (errno == ENXIO || errno == EISDIR) rechazar(Rechazo::kNoRegular);
    return;
  }
  struct stat estado {};
  if (fstat(numero_, &estado) != 0) {
    error_ = errno;
    ::close(std::exchange(numero_, -1));
    errno = error_;
  } else if (!S_ISREG(estado.st_mode)) {
    rechazar(Rechazo::kNoRegular);
  } else if (exigencia == Exigencia::kPropio && estado.st_nlink > 1) {
    rechazar(Rechazo::kOtroNombre);
  } else if ((opciones & O_NONBLOCK) == 0) {
    fcntl(numero_, F_SETFL, fcntl(numero_, F_GETFL) & ~O_NONBLOCK);
  }
}

void Descriptor::abrir(const std::filesystem::path& ruta, int opciones) {
  const auto abrir = [&] { return ::open(ruta.c_str(), opciones | O_CLOEXEC, 0660); };
  numero_ = abrir();
  if (numero_ < 0 && errno == ENOENT && (opciones & O_CREAT) != 0) {
    const std::error_code error = crear_carpeta_en_disco(ruta.parent_path());
    // A broken link in a folder's place must not read as if the file itself existed.
    errno = error == std::errc::file_exists ? ENOTDIR : error.value();
    if (!error) numero_ = abrir();
  }
  error_ = numero_ < 0 ? errno : 0;
}

void Descriptor::abrir_o_crear_de_nuevo(const std::filesystem::path& ruta, int opciones) {
  // Each round either finds the file or makes it; only another station that makes or removes it at
  // the same moment sends it round again.
  constexpr int kVueltas = 8;
  for (int vuelta = 0; vuelta < kVueltas; ++vuelta) {
    abrir(ruta, opciones & ~O_CREAT);
    if (numero_ >= 0 || errno != ENOENT) return;
    abrir(ruta, opciones | O_EXCL);
    if (numero_ >= 0 || errno != EEXIST) return;
  }
}

void Descriptor::rechazar(Rechazo rechazo) {
  if (numero_ >= 0) ::close(std::exchange(numero_, -1));
  rechazo_ = rechazo;
  // Whoever reads errno alone learns that the file is there, and not one to use.
  error_ = rechazo == Rechazo::kEnlace ? ELOOP : rechazo == Rechazo::kOtroNombre ? EMLINK : EINVAL;
  errno = error_;
}

std::string Descriptor::causa() const {
  switch (rechazo_) {
    case Rechazo::kEnlace:
      return "it is a symbolic link, and a file of the installation's own is never opened "
             "through one";
    case Rechazo::kOtroNombre:
      return "it has another name too (a hard link), and a file of the installation's own is "
             "never written through one";
    case Rechazo::kNoRegular:
      return "it is not a regular file";
    case Rechazo::kNinguno:
      break;
  }
  return std::strerror(error_);
}

Descriptor::Descriptor(Descriptor&& otro) noexcept
    : numero_(std::exchange(otro.numero_, -1)), error_(otro.error_), rechazo_(otro.rechazo_) {}

Descriptor& Descriptor::operator=(Descriptor&& otro) noexcept {
  std::swap(numero_, otro.numero_);
  std::swap(error_, otro.error_);
  std::swap(rechazo_, otro.rechazo_);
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
