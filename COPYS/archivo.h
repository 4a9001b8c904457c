// The typed handle through which a program calls a file-access program, ours or a neighbour's.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>

#include "COPYS/marco.h"
#include "COPYS/servicios.h"
#include "plataforma/campos.h"
#include "plataforma/contrato.h"
#include "plataforma/estado.h"
#include "plataforma/llamadas.h"

namespace zun {

/// The program that serves a file. Some files have a second one, with a file of its own, for the
/// options that "FCoNT131" starts.
class Servidor {
 public:
  template <ComoTexto Nombre>
  constexpr Servidor(const Nombre& programa) : habitual_(programa), alterno_(programa) {}
  constexpr Servidor(std::string_view habitual, std::string_view alterno)
      : habitual_(habitual), alterno_(alterno) {}

  std::string_view habitual() const { return habitual_; }
  std::string_view para(const AreaComun& area) const {
    return area.programa_origen == "FCoNT131" ? alterno_ : habitual_;
  }

 private:
  Texto<8> habitual_;
  Texto<8> alterno_;
};

/// What one call does differently from the handle's habit.
struct Acceso {
  int llave = 0;
  std::optional<Modo> modo;
};

/// `Areas` are the widths of the key areas that the program takes after the record. The file and
/// its position belong to that program, not to the handle: it opens on the first call, in that
/// call's mode, and stays open for every caller until one closes it. The program shows its own
/// errors, all but the usual answers (`es_habitual`).
template <Plano Registro, std::size_t... Areas>
class Archivo {
 public:
  Archivo(Marco& marco, Servidor servidor, Modo modo = Modo::kNormal)
      : marco_(marco), servidor_(servidor), modo_(modo) {}

  /// Reads by key. A read that fails leaves the record as it was.
  [[nodiscard]] Estado leer(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kLeerIgual, registro, acceso);
  }
  /// Reads the first record at or after the key.
  [[nodiscard]] Estado leer_desde(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kLeerMayorOIgual, registro, acceso);
  }
  [[nodiscard]] Estado leer_siguiente(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kLeerSiguiente, registro, acceso);
  }
  [[nodiscard]] Estado leer_anterior(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kLeerAnterior, registro, acceso);
  }

  /// A look-up whose outcome does not matter: gives the record found, or else `preparado`, which
  /// holds the key and the values to use in its absence.
  Registro consultar(Registro preparado) {
    Registro registro = preparado;
    return correcto(leer(registro)) ? registro : preparado;
  }

  /// Like `consultar`, but none if the read failed for another reason than the record's absence.
  /// The failure has then been shown.
  std::optional<Registro> buscar(Registro preparado) {
    const Estado estado = leer(preparado);
    if (correcto(estado) || no_hallado(estado)) return preparado;
    avisar_fallo(Operacion::kLeerIgual, estado);
    return std::nullopt;
  }

  /// A write leaves the record as stored: its program may stamp it or clean its texts.
  [[nodiscard]] Estado insertar(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kInsertar, registro, acceso);
  }
  [[nodiscard]] Estado actualizar(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kActualizar, registro, acceso);
  }
  [[nodiscard]] Estado borrar(Registro& registro, Acceso acceso = {}) {
    return operar(Operacion::kBorrar, registro, acceso);
  }

  /// A close has no answer; the program shows one that fails.
  void cerrar() { cerrar_con(0); }
  /// Closes and removes a work file.
  void cerrar_y_quitar() { cerrar_con(kLlaveDeBaja); }

  /// Shows an answer that ends the caller's work, unless the program has: it passes the usual
  /// answers on without a word, and an older one a lock too.
  void avisar_fallo(Operacion operacion, Estado estado) const {
    ZUN_EXIGE(!correcto(estado));
    if (es_habitual(estado) || estado == Estado::kBloqueado) {
      AreaComun& area = marco_.area();
      mostrar_error(area, servidor_.para(area), operacion, estado);
    }
  }

  /// True if the status is `kCorrecto`. Otherwise answers false, once the failure has been shown:
  /// by the program, or here if the program kept quiet about it (a usual answer, or a lock), as
  /// `avisar_fallo` does.
  bool correcto_o_mostrado_si_callado(Operacion operacion, Estado estado) const {
    if (!correcto(estado)) avisar_fallo(operacion, estado);
    return correcto(estado);
  }

  /// The name under which the journal knows the file, whichever program serves it.
  std::string_view nombre() const { return servidor_.habitual(); }

  /// Key area `I`, counted from 0, to fill before a read by its key.
  template <std::size_t I = 0>
  auto& area_llave() {
    return std::get<I>(areas_);
  }

  [[nodiscard]] Estado operar(Operacion operacion, Registro& registro, Acceso acceso = {}) {
    AreaComun& area = marco_.area();
    const ParmAcceso parm = marco_.parm();
    parm.pedir(operacion, acceso.llave, acceso.modo.value_or(modo_));
    std::apply(
        [&](auto&... areas) {
          llamar(servidor_.para(area), area, parm.cod_funcion, registro, areas..., parm.cod_retorno,
                 parm.num_llave, parm.ind_acceso);
        },
        areas_);
    return parm.estado();
  }

 private:
  void cerrar_con(int llave) {
    Registro sin_uso;
    std::ignore = operar(Operacion::kCerrar, sin_uso, {llave, Modo::kNormal});
    marco_.parm().responder(Estado::kCorrecto);
  }

  Marco& marco_;
  Servidor servidor_;
  Modo modo_;
  std::tuple<Texto<Areas>...> areas_;
};

/// How to store a record after reading it by key: an update if it was there, an insert if it was
/// not, and none if the read failed.
constexpr std::optional<Operacion> escritura_tras(Estado lectura) {
  if (correcto(lectura)) return Operacion::kActualizar;
  if (lectura == Estado::kNoEncontrado) return Operacion::kInsertar;
  return std::nullopt;
}

/// Closes the files in the order given.
template <class... Archivos>
void cerrar(Archivos&... archivos) {
  (archivos.cerrar(), ...);
}

}  // namespace zun
