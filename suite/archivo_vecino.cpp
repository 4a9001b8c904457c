#include "suite/archivo_vecino.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "COPYS/servicios.h"

namespace zun::suite {
namespace {

// The common area, the function and the record come before the key areas; three fields follow them.
constexpr std::size_t kRegistro = 2;
constexpr std::size_t kArgumentosFijos = 6;

/// The highest number of a private file: three digits, as in a file name's extension.
constexpr int kUltimoPuesto = 999;

}  // namespace

int ArchivoVecino::ejecutar(Argumentos argumentos) {
  const std::size_t esperados = kArgumentosFijos + descripcion_.areas;
  if (argumentos.size() != esperados) rechazar_argumentos(esperados, argumentos.size());
  auto& area = argumento<AreaComun>(argumentos, 0);
  const ParmAcceso parm{argumento<CodFuncion>(argumentos, 1),
                        argumento<CodRetorno>(argumentos, esperados - 3),
                        argumento<NumLlave>(argumentos, esperados - 2),
                        argumento<IndAcceso>(argumentos, esperados - 1)};
  if (parm.operacion() == Operacion::kCerrar) {
    cerrar(area, descripcion_.privado && parm.llave() == kLlaveDeBaja);
  } else {
    const Estado estado = atender(parm.operacion(), parm.llave(), argumentos);
    if (!es_habitual(estado)) mostrar_error(area, descripcion_.nombre, parm.operacion(), estado);
    parm.responder(estado);
  }
  parm.reponer();
  return 0;
}

Estado ArchivoVecino::atender(Operacion operacion, int num_llave, Argumentos argumentos) {
  for (;;) {
    Estado estado = archivo_.abierto() ? Estado::kCorrecto : abrir();
    if (correcto(estado)) estado = operar(operacion, num_llave, argumentos);
    if (estado == Estado::kArchivoPerdido) {
      archivo_.cerrar();
    } else if (estado != Estado::kBloqueado) {
      return estado;
    }
  }
}

Estado ArchivoVecino::operar(Operacion operacion, int num_llave, Argumentos argumentos) {
  if (operacion == Operacion::kAbrir) return Estado::kCorrecto;
  const auto llave = descripcion_.llaves.find(num_llave);
  if (llave == descripcion_.llaves.end()) return Estado::kLlaveInexistente;

  char* registro = &argumento<char>(argumentos, kRegistro);
  std::copy_n(registro, registro_.size(), registro_.begin());
  std::string valor = llave->second.valor_en(registro_);
  void* bufer = valor.data();
  if (num_llave != 0 && num_llave == descripcion_.llave_en_area) {
    bufer = argumento_presente(argumentos, kRegistro + static_cast<std::size_t>(num_llave));
  }
  const auto orden = static_cast<int>(std::distance(descripcion_.llaves.begin(), llave));
  const Estado estado = archivo_.operar(operacion, orden, bufer);
  std::ranges::copy(registro_, registro);
  return estado;
}

Estado ArchivoVecino::abrir() {
  Estado estado = ruta_.empty() ? elegir_ruta() : Estado::kCorrecto;
  if (!correcto(estado)) return estado;
  if (descripcion_.privado) {
    // Made once a run: if it is lost halfway, the run must fail and not go on with an empty one.
    if (!estrenado_) estado = crear();
    estrenado_ = correcto(estado);
    return estrenado_ ? archivo_.abrir({}, ruta_, Modo::kAcelerado, registro_) : estado;
  }
  estado = archivo_.abrir({}, ruta_, Modo::kNormal, registro_);
  if (estado != Estado::kArchivoInexistente) return estado;
  estado = crear_si_falta({}, ruta_, [this] { return crear(); });
  return correcto(estado) ? archivo_.abrir({}, ruta_, Modo::kNormal, registro_) : estado;
}

/// A private file takes the first number that no living station holds, so that those of stations
/// that died are used again and do not pile up.
Estado ArchivoVecino::elegir_ruta() {
  std::string nombre = unir(descripcion_.nombre, ".DAT");
  if (descripcion_.privado) {
    const std::optional<int> numero = puesto_.tomar_el_primero(descripcion_.nombre, kUltimoPuesto);
    if (!numero) return Estado::kErrorDeDisco;
    nombre = unir(descripcion_.nombre, ".", std::to_string(*numero));
  }
  ruta_ = unir(R"(C:\SUITE\)", nombre);
  return Estado::kCorrecto;
}

Estado ArchivoVecino::crear() {
  Estructura estructura{.longitud_registro = descripcion_.longitud};
  for (const auto& [numero, llave] : descripcion_.llaves) estructura.llaves.push_back(llave);
  Estado estado = Btrv{}.crear(ruta_, estructura.codificar());
  if (!correcto(estado) || descripcion_.contenido_inicial == nullptr) return estado;

  ArchivoDirecto nuevo;
  estado = nuevo.abrir({}, ruta_, Modo::kNormal, registro_);
  for (const std::string& registro : descripcion_.contenido_inicial()) {
    std::ranges::copy(registro, registro_.begin());
    if (correcto(estado)) estado = nuevo.operar(Operacion::kInsertar);
  }
  return estado;
}

void ArchivoVecino::cerrar(AreaComun& area, bool quitar) {
  const Estado estado = archivo_.cerrar();
  // A file that goes keeps nothing, and the failure to store its last inserts matters to nobody.
  // A private file whose last inserts could not be stored is no good to its reader.
  if (quitar) {
    quitar_archivo_de_trabajo(ruta_);
    estrenado_ = false;
  } else if (!correcto_o_mostrado(area, descripcion_.nombre, Operacion::kCerrar, estado) &&
             descripcion_.privado) {
    quitar_archivo(ruta_);
  }
}

}  // namespace zun::suite
