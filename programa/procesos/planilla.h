// What a payroll run works with: its description, and the file in which it stages its credits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "COPYS/marco.h"
#include "COPYS/servicios.h"
#include "plataforma/archivo_indexado.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"

namespace zun {

/// The names and texts that set a payroll run apart, in Windows-1252.
struct PerfilPlanilla {
  std::string_view programa;
  std::string_view ruta;
  std::string titulo;
  std::string_view no_registrado;
};

/// How a payroll names a member: by the employer's code, or by identity document.
using CodigoPlanilla = Texto<10>;

/// A payroll amount in cents: digits after any number of blanks. Anything else, or more than
/// `cifras` significant digits, gives an invalid amount.
inline Importe leer_importe(std::string_view campo, std::size_t cifras) {
  campo.remove_prefix(std::min(campo.find_first_not_of(' '), campo.size()));
  campo.remove_prefix(std::min(campo.find_first_not_of('0'), campo.size()));
  if (campo.empty()) return {};
  return Importe::de_centimos(campo.size() <= cifras ? leer_digitos(campo) : std::nullopt);
}

struct LlaveAbono {
  CodigoPlanilla codigo;
  Digitos<9> secuencia_abono;  ///< Numbers the lines of one code, from zero.
};

/// A credit whose member has been found.
template <std::size_t Cifras>
struct RegAbono {
  LlaveAbono llave;
  Digitos<8> socio;
  Texto<35> nombre;
  Digitos<Cifras> centimos;
  Fecha fecha;
};

/// The staging file has one name for every run, so it belongs to whoever holds this lock.
inline constexpr std::string_view kCerrojoDeAbonos = "ABONOS";

/// Sorts a payroll's credits by code, on disk. It shows its own errors.
template <class Abono>
class ArchivoAbonos {
 public:
  explicit ArchivoAbonos(Marco& marco) : marco_(marco) {}

  /// Makes the file empty and opens it.
  [[nodiscard]] bool crear() {
    return correcto_o_mostrado(marco_.area(), "ABONOS", Operacion::kCrear,
                               Indexado::crear(kRutaDeDatos)) &&
           correcto_o_mostrado(marco_.area(), "ABONOS", Operacion::kAbrir,
                               archivo_.abrir(kRutaDeDatos, Modo::kAcelerado));
  }

  /// Stores a credit under the first free sequence of its code.
  [[nodiscard]] bool agregar(Abono abono) {
    const auto repetido = repetidos_.find(abono.llave.codigo);
    std::int64_t secuencia = repetido == repetidos_.end() ? 0 : repetido->second;
    Estado estado = Estado::kDuplicado;
    while (estado == Estado::kDuplicado && secuencia <= kSecuenciaMaxima) {
      abono.llave.secuencia_abono = secuencia++;
      estado = archivo_.escribir(abono);
    }
    if (repetidos_.size() == kMaximoDeRepetidos) repetidos_.clear();
    if (secuencia > 1) repetidos_[abono.llave.codigo] = secuencia;
    return correcto_o_mostrado(marco_.area(), "ABONOS", Operacion::kInsertar, estado);
  }

  [[nodiscard]] Estado leer_primero(Abono& abono) {
    return leido(Operacion::kLeerPrimero, archivo_.leer_primero(abono));
  }
  [[nodiscard]] Estado leer_siguiente(Abono& abono) {
    return leido(Operacion::kLeerSiguiente, archivo_.leer_siguiente(abono));
  }

  /// No status matters here: a file that stays behind is emptied by the next run.
  void cerrar_y_quitar() {
    archivo_.cerrar();
    quitar_archivo_de_trabajo(kRutaDeDatos);
    quitar_archivo_de_trabajo(kRutaDelIndice);
    repetidos_.clear();
  }

 private:
  using Indexado = ArchivoIndexado<Abono, sizeof(LlaveAbono)>;
  static constexpr std::string_view kRutaDeDatos = R"(\ABONOS.DAT)";
  static constexpr std::string_view kRutaDelIndice = R"(\ABONOS.IDX)";
  static constexpr std::int64_t kSecuenciaMaxima = 999'999'999;
  static constexpr std::size_t kMaximoDeRepetidos = 16'384;

  Estado leido(Operacion operacion, Estado estado) {
    if (estado != Estado::kFinDeArchivo) {
      correcto_o_mostrado(marco_.area(), "ABONOS", operacion, estado);
    }
    return estado;
  }

  Marco& marco_;
  Indexado archivo_;
  /// The next sequence of codes that came more than once. It only shortens the search for a free
  /// one, so it can be forgotten whenever it grows large.
  std::map<CodigoPlanilla, std::int64_t> repetidos_;
};

}  // namespace zun
