#include "plataforma/cerrojo.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

#include "plataforma/ajustes.h"

namespace zun {

Estado Cerrojo::tomar(std::string_view nombre) {
  Descriptor archivo(ajustes().raiz / "cerrojos" / nombre, O_RDWR | O_CREAT);
  if (!archivo) return Estado::kErrorDeDisco;
  if (::flock(archivo.numero(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? Estado::kArchivoEnUso : Estado::kErrorDeDisco;
  }
  archivo_ = std::move(archivo);
  return Estado::kCorrecto;
}

}  // namespace zun
