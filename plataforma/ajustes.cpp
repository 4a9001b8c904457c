/*
 * Turns environment variables into one settings object, built on the first call of ajustes() and
 * kept for the life of the process. An empty variable counts as unset. releer_ajustes() overwrites
 * that same object, so references handed out earlier see the new values. avisar() must not consult
 * the settings, because a bad wait time makes it run while they are still being built.
 */
#include "plataforma/ajustes.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "plataforma/campos.h"

namespace zun {
namespace {

std::optional<std::string> variable(const char* nombre) {
  const char* valor = std::getenv(nombre);
  if (valor == nullptr || *valor == '\0') return std::nullopt;
  return valor;
}

std::filesystem::path leer_raiz() {
  const std::filesystem::path raiz = variable("ZUNDALIVERAS_RAIZ").value_or("datos");
  std::error_code error;
  // Resolved against the current folder at the time of reading, so a later chdir does not move the
  // root.
  const auto absoluta = std::filesystem::absolute(raiz, error);
  return error ? raiz : absoluta;
}

std::chrono::milliseconds leer_espera() {
  constexpr std::chrono::milliseconds kHabitual{60'000};
  // Twenty days is 1,728,000,000 ms, which still fits a signed 32-bit count; longer settings are
  // cut to it.
  constexpr std::chrono::milliseconds kMaxima = std::chrono::days{20};
  const auto texto = variable("ZUNDALIVERAS_ESPERA_MS");
  if (!texto) return kHabitual;
  // Only 1 to 18 plain digits pass, so "-5" ends in the warning and 60000.
  if (const auto ms = leer_digitos(*texto))
    return std::min(std::chrono::milliseconds{*ms}, kMaxima);
  avisar("ZUNDALIVERAS_ESPERA_MS is not a number of milliseconds; using 60000");
  return kHabitual;
}

std::vector<std::string> leer_librerias() {
  std::vector<std::string> librerias;
  std::istringstream lista(variable("ZUNDALIVERAS_LIBRERIAS").value_or(""));
  for (std::string libreria; std::getline(lista, libreria, ':');) {
    if (!libreria.empty()) librerias.push_back(libreria);
  }
  return librerias;
}

Ajustes leer_ajustes() {
  return {.raiz = leer_raiz(),
          .espera = leer_espera(),
          .ruc_lineas_en_blanco = variable("ZUNDALIVERAS_RUC_LINEAS_EN_BLANCO"),
          .librerias = leer_librerias()};
}

Ajustes& vigentes() {
  static auto* const unicos = new Ajustes(leer_ajustes());
  return *unicos;
}

}  // namespace

const Ajustes& ajustes() { return vigentes(); }

void releer_ajustes() { vigentes() = leer_ajustes(); }

void avisar(std::string_view mensaje) {
  const std::string linea = unir("zundaliveras: ", mensaje, "\n");
  std::fwrite(linea.data(), 1, linea.size(), stderr);
}

}  // namespace zun
