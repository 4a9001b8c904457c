// What any front end needs around the library: a session, a way to load the files that the suite
// keeps, and the two files that the module expects to find. It takes the record layouts from the
// module's headers, and links nothing but the shared library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "COPYS/area_comun.h"
#include "COPYS/marco.h"
#include "plataforma/importe.h"
#include "zundaliveras.h"

namespace zun::ejemplo {

/// Calls a neighbour, or "_BTRV", with every argument by reference.
template <class... Campos>
int llamar_por_nombre(const char* nombre, Campos&&... campos) {
  std::array<void*, sizeof...(Campos)> argumentos{&campos...};
  return zun_llamar(nombre, static_cast<int>(argumentos.size()), argumentos.data());
}

inline ImporteEmpacado importe(std::int64_t centimos) {
  return ImporteEmpacado{Importe::de_centimos(centimos)};
}

/// Makes a new folder inside `padre`, with a name that starts with `prefijo`.
std::filesystem::path carpeta_nueva(const std::filesystem::path& padre, const std::string& prefijo);

/// The process's one session. A call that fails throws.
class Frente {
 public:
  /// Points the library at an installation, which must be done before its first call.
  explicit Frente(const std::filesystem::path& raiz);

  AreaComun& area() { return area_; }

  /// One call of a file-access program that takes `areas` key areas.
  Estado acceder(const char* programa, std::size_t areas, Operacion operacion, void* registro);

  template <Plano Registro>
  void cargar(const char* programa, std::size_t areas, Registro registro) {
    exigir(correcto(acceder(programa, areas, Operacion::kInsertar, &registro)), programa);
    acceder(programa, areas, Operacion::kCerrar, &registro);
  }

  void transaccion(Operacion operacion);

  /// Creates a file whose one key is the first bytes of its records.
  void crear_archivo(const std::string& ruta, std::size_t longitud, std::size_t longitud_llave);
  void crear_diario();
  std::vector<std::string> leer_archivo(const std::string& ruta, std::size_t longitud);

  /// Throws unless the programs called since the last check did their work: none came back
  /// cancelled, and none showed an error or a message.
  void comprobar(const std::string& paso);
  static void exigir(bool condicion, const std::string& paso);

 private:
  Estado btrv(Operacion operacion, std::string& datos, std::string llave);

  AreaComun& area_;
  BloquePosicion bloque_;
};

}  // namespace zun::ejemplo
