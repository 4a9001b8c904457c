#include "plataforma/cerrojo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "plataforma/ajustes.h"
#include "plataforma/campos.h"

namespace zun {
namespace {

std::filesystem::path ruta_de(std::string_view nombre) {
  return ajustes().raiz / "cerrojos" / nombre;
}

/// Whether the file is there, but this user may not open it to lock it.
bool es_ajeno(const std::filesystem::path& ruta) {
  return ::faccessat(AT_FDCWD, ruta.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

}  // namespace

Estado Cerrojo::tomar(std::string_view nombre) {
  Descriptor archivo(ruta_de(nombre), O_RDWR | O_CREAT);
  if (!archivo) return Estado::kErrorDeDisco;
  if (::flock(archivo.numero(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? Estado::kArchivoEnUso : Estado::kErrorDeDisco;
  }
  archivo_ = std::move(archivo);
  return Estado::kCorrecto;
}

std::optional<int> Cerrojo::tomar_el_primero(std::string_view nombre, int ultimo) {
  for (int numero = 1; numero <= ultimo; ++numero) {
    const std::string numerado = unir(nombre, ".", std::to_string(numero));
    const Estado estado = tomar(numerado);
    if (correcto(estado)) return numero;
    if (estado != Estado::kArchivoEnUso && !es_ajeno(ruta_de(numerado))) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace zun
