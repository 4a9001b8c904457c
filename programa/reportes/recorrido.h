// How a report goes through a file, and the work file in which it sorts its lines.
#pragma once

#include <cstddef>
#include <utility>

#include "COPYS/archivo.h"

namespace zun {

/// What it means to a scan that its file, halfway, answers that it is not open.
enum class SiSeCierra { kFalla, kTermina };

/// Hands `visitar` the records from the key in `registro` on, for as long as they are `dentro`.
/// False if a read fails or `visitar` answers false, which ends the scan there. A read that fails
/// is shown, unless the file's program has shown it; `visitar` shows its own failures.
template <Plano Registro, std::size_t... Areas>
[[nodiscard]] bool recorrer_tramo(Archivo<Registro, Areas...>& archivo, Registro registro,
                                  const auto& dentro, const auto& visitar, Acceso acceso = {},
                                  SiSeCierra si_se_cierra = SiSeCierra::kFalla) {
  Estado estado = archivo.leer_desde(registro, acceso);
  if (fin_de_datos(estado)) return true;
  if (!correcto(estado)) {
    archivo.avisar_fallo(Operacion::kLeerMayorOIgual, estado);
    return false;
  }
  for (; correcto(estado); estado = archivo.leer_siguiente(registro, acceso)) {
    if (!dentro(registro)) return true;
    if (!visitar(registro)) return false;
  }
  const bool al_final =
      si_se_cierra == SiSeCierra::kTermina ? fin_de_datos(estado) : estado == Estado::kFinDeArchivo;
  if (!al_final) archivo.avisar_fallo(Operacion::kLeerSiguiente, estado);
  return al_final;
}

/// The same, up to the end of the file.
template <Plano Registro, std::size_t... Areas>
[[nodiscard]] bool recorrer(Archivo<Registro, Areas...>& archivo, const Registro& desde,
                            const auto& visitar, Acceso acceso = {}) {
  return recorrer_tramo(
      archivo, desde, [](const Registro&) { return true; }, visitar, acceso);
}

/// The keys of a work file.
enum class Orden { kPorCodigo = 0, kPorNombre = 1 };

/// A work file, which a run makes anew with its first line. Its path is its station's alone; until
/// that line, whatever lies there was left by a run that could not remove it, such as one of a
/// station that died, and is neither read nor removed.
template <Plano Registro>
class ArchivoDeTrabajo {
 public:
  ArchivoDeTrabajo(Marco& marco, Servidor servidor, Modo modo_de_lectura)
      : archivo_(marco, servidor, modo_de_lectura) {}

  /// False, and shown, if the line could not be stored.
  [[nodiscard]] bool agregar(Registro linea) {
    const Estado estado = archivo_.insertar(linea, {.modo = Modo::kAcelerado});
    // These two mean that the file could not be made or opened: what lies there is not this run's.
    if (estado != Estado::kCreacionInvalida && estado != Estado::kArchivoEnUso) propio_ = true;
    return archivo_.correcto_o_mostrado_si_callado(Operacion::kInsertar, estado);
  }

  /// Hands `visitar` this run's lines, and tells whether it got them all.
  [[nodiscard]] bool releer(Orden orden, const auto& visitar) {
    return !propio_ || recorrer(archivo_, Registro{}, visitar, {.llave = numero_de(orden)});
  }

  /// Closes the file, and removes it if this run made it.
  void cerrar() {
    if (std::exchange(propio_, false)) return archivo_.cerrar_y_quitar();
    archivo_.cerrar();
  }

 private:
  Archivo<Registro> archivo_;
  bool propio_ = false;
};

}  // namespace zun
