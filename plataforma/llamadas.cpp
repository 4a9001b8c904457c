#include "plataforma/llamadas.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "plataforma/ajustes.h"
#include "plataforma/al_salir.h"
#include "plataforma/campos.h"
#include "plataforma/caracteres.h"

namespace zun {
namespace {

struct Entrada {
  std::function<ProgramaCargado()> cargar;
  // Shared with the calls in progress, which therefore outlive a cancel or a new replacement.
  std::shared_ptr<ProgramaCargado> cargado;
  std::shared_ptr<std::function<int(Argumentos)>> sustituto;
  bool en_sustituto = false;
};

struct Tabla {
  std::unordered_map<std::string, std::shared_ptr<Entrada>> entradas;
  std::optional<std::vector<void*>> librerias;
  int ultimo_retorno = 0;
  int en_curso = 0;  ///< Calls that have not returned.
  std::vector<std::function<void()>> al_volver_de_fuera;
};

/// Never destroyed: a front end may still call while the process exits.
Tabla& tabla() {
  static auto* const unica = new Tabla;
  return *unica;
}

std::string normalizar(std::string_view nombre) {
  return en_mayusculas(sin_blancos_finales(nombre));
}

Entrada* buscar(std::string_view nombre) {
  const auto hallada = tabla().entradas.find(normalizar(nombre));
  return hallada == tabla().entradas.end() ? nullptr : hallada->second.get();
}

const std::shared_ptr<Entrada>& buscar_o_crear(std::string_view nombre) {
  auto& entrada = tabla().entradas[normalizar(nombre)];
  if (!entrada) entrada = std::make_shared<Entrada>();
  return entrada;
}

void* buscar_en_librerias(std::string_view nombre) {
  if (!tabla().librerias) return nullptr;
  for (void* libreria : *tabla().librerias) {
    if (void* funcion = dlsym(libreria, normalizar(nombre).c_str())) return funcion;
  }
  return nullptr;
}

/// Calls a C function that takes one pointer per argument.
template <class... Punteros>
int llamar_funcion(void* funcion, Argumentos resto, Punteros... punteros) {
  constexpr std::size_t kMaximoDeArgumentos = 24;
  if (resto.empty()) return reinterpret_cast<int (*)(Punteros...)>(funcion)(punteros...);
  if constexpr (sizeof...(Punteros) < kMaximoDeArgumentos) {
    return llamar_funcion(funcion, resto.subspan(1), punteros..., resto.front());
  } else {
    throw std::invalid_argument("too many arguments");
  }
}

int llamar_al_sustituto(Entrada& entrada, Argumentos argumentos) {
  const auto sustituto = entrada.sustituto;
  entrada.en_sustituto = true;
  const AlSalir al_volver{[&] { entrada.en_sustituto = false; }};
  return (*sustituto)(argumentos);
}

int llamar_al_propio(Entrada& entrada, Argumentos argumentos) {
  if (!entrada.cargado) entrada.cargado = std::make_shared<ProgramaCargado>(entrada.cargar());
  const auto programa = entrada.cargado;
  tabla().ultimo_retorno = 0;
  const std::optional<int> retorno = (*programa)(argumentos);
  return retorno.value_or(tabla().ultimo_retorno);
}

bool toca_al_sustituto(const Entrada* entrada) {
  return entrada != nullptr && entrada->sustituto && !entrada->en_sustituto;
}

bool es_propio(const Entrada* entrada) { return entrada != nullptr && entrada->cargar; }

/// Loads the libraries of `ZUNDALIVERAS_LIBRERIAS`, once. A name that the table lacks is then
/// looked for among their exported functions, in capitals.
void localizar_librerias() {
  if (tabla().librerias) return;
  auto& librerias = tabla().librerias.emplace();
  for (const std::string& nombre : ajustes().librerias) {
    if (void* libreria = dlopen(nombre.c_str(), RTLD_NOW)) {
      librerias.push_back(libreria);
    } else {
      avisar(unir("cannot load a library of ZUNDALIVERAS_LIBRERIAS: ", dlerror()));
    }
  }
}

int despachar(std::string_view nombre, Argumentos argumentos) {
  // A library may put its own programs in the place of any name as it loads, so it is loaded
  // before the first call is served.
  localizar_librerias();
  Entrada* entrada = buscar(nombre);
  if (toca_al_sustituto(entrada)) return llamar_al_sustituto(*entrada, argumentos);
  if (es_propio(entrada)) return llamar_al_propio(*entrada, argumentos);
  if (void* funcion = buscar_en_librerias(nombre)) return llamar_funcion(funcion, argumentos);
  throw std::invalid_argument("no program has this name");
}

}  // namespace

int llamar_con(std::string_view nombre, Argumentos argumentos) noexcept {
  ++tabla().en_curso;
  const AlSalir al_volver{[] {
    if (--tabla().en_curso > 0) return;
    for (const auto& avisar_vuelta : tabla().al_volver_de_fuera) avisar_vuelta();
  }};
  int retorno = kLlamadaFallida;
  try {
    retorno = despachar(nombre, argumentos);
  } catch (const std::exception& error) {
    avisar(unir("call of \"", a_utf8(nombre), "\" failed: ", error.what()));
  } catch (...) {
    avisar(unir("call of \"", a_utf8(nombre), "\" failed"));
  }
  return tabla().ultimo_retorno = retorno;
}

void cancelar(std::string_view nombre) noexcept {
  Entrada* entrada = buscar(nombre);
  if (entrada == nullptr) return;
  // Unloading may close files, and those calls are not the canceller's.
  const int retorno = tabla().ultimo_retorno;
  entrada->cargado.reset();
  tabla().ultimo_retorno = retorno;
}

bool hay_programa(std::string_view nombre) {
  localizar_librerias();
  const Entrada* entrada = buscar(nombre);
  return toca_al_sustituto(entrada) || es_propio(entrada) || buscar_en_librerias(nombre) != nullptr;
}

void sustituir(std::string_view nombre, std::function<int(Argumentos)> programa) {
  buscar_o_crear(nombre)->sustituto =
      programa ? std::make_shared<decltype(programa)>(std::move(programa)) : nullptr;
}

void al_volver_de_fuera(std::function<void()> al_volver) {
  tabla().al_volver_de_fuera.push_back(std::move(al_volver));
}

void detener_ejecucion(int codigo) { std::exit(codigo); }

void reiniciar_programas() {
  for (auto& [nombre, entrada] : tabla().entradas) entrada->sustituto.reset();
  for (auto& [nombre, entrada] : tabla().entradas) entrada->cargado.reset();
  tabla().librerias.reset();
}

void dar_de_alta(std::string_view nombre, std::function<ProgramaCargado()> cargar) {
  buscar_o_crear(nombre)->cargar = std::move(cargar);
}

void dar_segundo_nombre(std::string_view nombre, std::string_view segundo) {
  tabla().entradas.emplace(normalizar(segundo), buscar_o_crear(nombre));
}

void rechazar_argumentos(std::size_t esperados, std::size_t recibidos) {
  throw std::invalid_argument(
      unir("it takes ", std::to_string(esperados), " arguments, not ", std::to_string(recibidos)));
}

void* argumento_presente(Argumentos argumentos, std::size_t i) {
  if (argumentos[i] != nullptr) return argumentos[i];
  throw std::invalid_argument(unir("argument ", std::to_string(i + 1), " is NULL"));
}

}  // namespace zun
