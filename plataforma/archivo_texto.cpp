#include "plataforma/archivo_texto.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "plataforma/ruta.h"

namespace zun {
namespace {

constexpr std::size_t kTamanoDeBloque = std::size_t{64} * 1024;
constexpr char kControlZ = '\x1A';

Estado abrir_en_disco(Descriptor& archivo, std::string_view texto, int opciones) {
  const auto ruta = Ruta::de(texto);
  if (!ruta) return Estado::kRutaInvalida;
  const bool nuevo = (opciones & O_CREAT) != 0;
  // A FIFO would hold the read, and a folder has no lines.
  Descriptor abierto(nuevo ? ruta->en_disco_para_crear() : ruta->en_disco(), opciones,
                     Exigencia::kRegular);
  if (!abierto && errno == EEXIST) return Estado::kArchivoExistente;
  if (!abierto) return errno == ENOENT ? Estado::kArchivoInexistente : Estado::kErrorDeDisco;
  archivo = std::move(abierto);
  return Estado::kCorrecto;
}

}  // namespace

Estado LectorDeTexto::abrir(std::string_view ruta) {
  *this = {};
  return abrir_en_disco(archivo_, ruta, O_RDONLY);
}

/// The next byte, not yet consumed; none at the end of the file or after a failure.
std::optional<char> LectorDeTexto::mirar() {
  while (leidos_ == bloque_.size()) {
    bloque_.resize(kTamanoDeBloque);
    const ssize_t recibidos = ::read(archivo_.numero(), bloque_.data(), bloque_.size());
    const bool interrumpido = recibidos < 0 && errno == EINTR;
    bloque_.resize(static_cast<std::size_t>(std::max<ssize_t>(recibidos, 0)));
    leidos_ = 0;
    if (recibidos < 0 && !interrumpido) fallo_ = true;
    if (recibidos <= 0 && !interrumpido) return std::nullopt;
  }
  return bloque_[leidos_];
}

/// A CR alone ends a line as well: it is what a CR LF leaves when its LF is lost, and the line end
/// of some systems. The records read this way are text, in which a CR is no data.
Estado LectorDeTexto::leer(std::span<char> registro) {
  if (!archivo_) return Estado::kNoAbierto;
  std::ranges::fill(registro, ' ');
  std::size_t columna = 0;
  bool terminada = false;
  bool de_mas = false;
  while (const auto c = mirar()) {
    ++leidos_;
    terminada = *c == '\n' || *c == '\r';
    if (terminada) {
      if (*c == '\r' && mirar() == '\n') ++leidos_;
      break;
    }
    if (*c == kControlZ && !mirar()) break;
    if (columna < registro.size()) {
      registro[columna] = *c;
    } else if (*c != ' ') {
      de_mas = true;
    }
    ++columna;
  }
  if (fallo_) return Estado::kErrorDeDisco;
  if (de_mas) return Estado::kLongitudErronea;
  return terminada || columna > 0 ? Estado::kCorrecto : Estado::kFinDeArchivo;
}

Estado EscritorDeTexto::abrir(std::string_view ruta) {
  cerrar();
  estado_ = Estado::kCorrecto;
  return abrir_en_disco(archivo_, ruta, O_WRONLY | O_CREAT | O_EXCL);
}

Estado EscritorDeTexto::escribir(std::string_view linea) {
  if (!archivo_) return Estado::kNoAbierto;
  bloque_.append(sin_blancos_finales(linea)).append("\r\n");
  return bloque_.size() < kTamanoDeBloque ? estado_ : volcar();
}

Estado EscritorDeTexto::cerrar() {
  if (!archivo_) return Estado::kNoAbierto;
  const Estado estado = volcar();
  archivo_ = {};
  return estado;
}

Estado quitar_texto(std::string_view ruta) {
  const auto lugar = Ruta::de(ruta);
  if (!lugar) return Estado::kRutaInvalida;
  if (::unlink(lugar->en_disco().c_str()) == 0) return Estado::kCorrecto;
  return errno == ENOENT ? Estado::kArchivoInexistente : Estado::kErrorDeDisco;
}

Estado EscritorDeTexto::volcar() {
  if (correcto(estado_) && !archivo_.escribir(bloque_)) {
    estado_ = errno == ENOSPC ? Estado::kDiscoLleno : Estado::kErrorDeDisco;
  }
  bloque_.clear();
  return estado_;
}

}  // namespace zun
