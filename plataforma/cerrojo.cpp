#include "plataforma/cerrojo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

/// Says why a lock file cannot be used: the status alone would read as damage.
void avisar_fallo(const std::filesystem::path& ruta, std::string_view causa) {
  avisar(unir("cannot use ", ruta.native(), ": ", causa));
}

}  // namespace

int Cerrojo::intentar(const std::filesystem::path& ruta, std::string& causa) {
  // Other stations hold it open, so a link in its place is refused, never swapped under them.
  Descriptor archivo(ruta, O_RDWR | O_CREAT, Exigencia::kPropio);
  if (!archivo) {
    causa = archivo.causa();
    return errno;
  }
  if (::flock(archivo.numero(), LOCK_EX | LOCK_NB) != 0) {
    causa = std::strerror(errno);
    return errno;
  }
  archivo_ = std::move(archivo);
  return 0;
}

Estado Cerrojo::tomar(std::string_view nombre) {
  const std::filesystem::path ruta = ruta_de(nombre);
  std::string causa;
  const int error = intentar(ruta, causa);
  if (error == 0) return Estado::kCorrecto;
  if (error == EWOULDBLOCK) return Estado::kArchivoEnUso;
  avisar_fallo(ruta, causa);
  return Estado::kErrorDeDisco;
}

std::optional<int> Cerrojo::tomar_el_primero(std::string_view nombre, int ultimo) {
  for (int numero = 1; numero <= ultimo; ++numero) {
    const std::filesystem::path ruta = ruta_de(unir(nombre, ".", std::to_string(numero)));
    std::string causa;
    const int error = intentar(ruta, causa);
    if (error == 0) return numero;
    if (error != EWOULDBLOCK && !(error == EACCES && es_ajeno(ruta))) {
      avisar_fallo(ruta, causa);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace zun
