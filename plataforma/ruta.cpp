/*
 * Turns drive-and-backslash text into a drive letter and a list of names, and maps these onto
 * folders under the installation's root. Ruta::de() does the checking, so the mapping can count on
 * a letter from A to Z and at least one name. The walk goes down from the root one name at a time,
 * and each step needs the folder found by the step before. Folder creation starts from the mapped
 * place.
 */
#include "plataforma/ruta.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "plataforma/ajustes.h"
#include "plataforma/campos.h"
#include "plataforma/caracteres.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongitudMaxima = 255;

// The exact spelling is tried first, so a folder is listed only on a miss. With no match, or a
// folder that cannot be read, the name comes back as given.
fs::path entrar_en(const fs::path& carpeta, const std::string& nombre) {
  std::error_code error;
  if (!fs::exists(carpeta / nombre, error)) {
    const std::string buscado = en_mayusculas(nombre);
    for (fs::directory_iterator i(carpeta, error); i != fs::directory_iterator{};
         i.increment(error)) {
      if (en_mayusculas(i->path().filename().native()) == buscado) return i->path();
    }
  }
  return carpeta / nombre;
}

/// Makes what is missing of a path, each folder closed to others from its first moment.
bool crear_carpeta_privada(const fs::path& carpeta) {
  const auto crear = [&] { return ::mkdir(carpeta.c_str(), 0770) == 0 || errno == EEXIST; };
  if (crear()) return true;
  // With only /a there, /a/b/c fails with ENOENT, /a/b is made, and /a/b/c is tried again. The
  // climb ends at the root or at an empty path.
  return errno == ENOENT && carpeta.has_relative_path() &&
         crear_carpeta_privada(carpeta.parent_path()) && crear();
}

}  // namespace

std::optional<Ruta> Ruta::de(std::string_view texto) {
  texto = sin_blancos_finales(texto);
  if (texto.size() > kLongitudMaxima) return std::nullopt;
  Ruta ruta;
  ruta.texto_ = texto;
  if (texto.size() >= 2 && texto[1] == ':') {
    ruta.unidad_ = mayuscula(texto[0]);
    if (ruta.unidad_ < 'A' || ruta.unidad_ > 'Z') return std::nullopt;
    // What follows the colon may lack a separator: "C:A" and "C:\A" give the same names, since
    // empty ones are skipped.
    texto.remove_prefix(2);
  }
  while (!texto.empty()) {
    const std::string_view nombre = texto.substr(0, texto.find_first_of("\\/"));
    texto.remove_prefix(std::min(nombre.size() + 1, texto.size()));
    if (!std::ranges::all_of(nombre, cabe_en_un_nombre)) return std::nullopt;
    // "C:\A\..\B" leaves only B, while "C:\..\A" is refused.
    if (nombre == "..") {
      if (ruta.nombres_.empty()) return std::nullopt;
      ruta.nombres_.pop_back();
    } else if (!nombre.empty() && nombre != ".") {
      ruta.nombres_.emplace_back(nombre);
    }
  }
  // en_disco() and en_disco_para_crear() take the last name without a check, so "C:\" must end
  // here.
  if (ruta.nombres_.empty()) return std::nullopt;
  return ruta;
}

std::optional<Ruta> Ruta::de_argumento(const char* argumento) {
  if (argumento == nullptr) return std::nullopt;
  std::size_t longitud = 0;
  // Stops at 256 characters, one over the limit, so that de() refuses an overlong argument instead
  // of taking its beginning for a path.
  while (longitud <= kLongitudMaxima && argumento[longitud] != ' ' && argumento[longitud] != '\0') {
    ++longitud;
  }
  return de({argumento, longitud});
}

std::string Ruta::canonica() const {
  std::string texto{unidad_, ':'};
  for (const std::string& nombre : nombres_) texto.append("\\").append(nombre);
  poner_en_mayusculas(texto);
  return a_utf8(texto);
}

fs::path Ruta::en_disco() const { return entrar_en(carpeta_en_disco(), a_utf8(nombres_.back())); }

fs::path Ruta::en_disco_para_crear() const { return carpeta_en_disco() / a_utf8(nombres_.back()); }

fs::path Ruta::carpeta_en_disco() const {
  fs::path lugar = entrar_en(ajustes().raiz, {unidad_});
  for (std::size_t i = 0; i + 1 < nombres_.size(); ++i) {
    lugar = entrar_en(lugar, a_utf8(nombres_[i]));
  }
  return lugar;
}

bool cabe_en_un_nombre(char c) {
  return !es_de_control(c) && std::string_view(R"(\/:*?"<>|)").find(c) == std::string_view::npos;
}

std::string como_argumento(std::string_view ruta) {
  constexpr std::size_t kAnchoDeCampo = 44;
  std::string argumento(ruta);
  argumento.resize(std::max(ruta.size(), kAnchoDeCampo), ' ');
  return argumento;
}

bool crear_carpeta(std::string_view ruta) {
  const auto carpeta = Ruta::de(ruta);
  // An error code converts to true on failure, hence the negation.
  return carpeta && !crear_carpeta_en_disco(carpeta->en_disco());
}

std::error_code crear_carpeta_en_disco(const fs::path& carpeta) {
  if (!crear_carpeta_privada(ajustes().raiz) || !crear_carpeta_privada(carpeta)) {
    return {errno, std::generic_category()};
  }
  // Something else may stand in a folder's place, such as a broken link.
  std::error_code error;
  return fs::is_directory(carpeta, error) ? std::error_code{}
                                          : std::make_error_code(std::errc::file_exists);
}

}  // namespace zun
