// The one body of the two account statements. Each program names its accounts; this goes through
// those of one member and writes them, with their movements, into the user's work file.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "COPYS/cuentas.h"
#include "COPYS/estado_de_cuenta.h"
#include "COPYS/tablas.h"
#include "plataforma/btrv.h"
#include "plataforma/edicion.h"

namespace zun {

/// The name with which each of an account's lines starts.
using NombreEnEstado = Texto<16>;

/// What sets a statement apart.
struct PerfilEstado {
  std::string_view programa;
  Servidor cuentas;
  Servidor movimientos;
  std::string_view titulo;  ///< Over each account's movements.
  std::size_t col_titulo;
  bool abre_con_propietario = false;  ///< The work file is opened under the session's owner name.
};

/// The user's work file while a statement is written into it. It shows its own failures.
class TrabajoEstado {
 public:
  explicit TrabajoEstado(Marco& marco) : marco_(marco) {}

  [[nodiscard]] bool abrir(const Digitos<5>& num_estado, bool con_propietario);
  void escribir(const Linea& linea);
  void cerrar();

  /// Whether every line since the open was stored.
  bool completo() const { return completo_; }

 private:
  Marco& marco_;
  RegLineaEstado registro_;
  ArchivoDirecto archivo_;
  bool completo_ = false;
};

template <class Cuenta>
class EstadoDeCuenta : NoCopiable {
 public:
  void ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, RegOpcionesEstado& opciones);

 protected:
  explicit EstadoDeCuenta(const PerfilEstado& perfil) : perfil_(perfil) {}
  ~EstadoDeCuenta() = default;

  Marco& marco() { return marco_; }

 private:
  using LlaveDeCuenta = decltype(Cuenta::llave);
  using Movimiento = RegMovimiento<LlaveDeCuenta>;

  /// The account's balance line, but for its currency and amount; none to leave the balance out.
  virtual std::optional<Linea> rotular(const Cuenta& cuenta) = 0;
  virtual void cerrar_parametros() = 0;

  bool listar_cuentas(const LlaveCuentaSocio& socio, bool con_movimientos);
  Texto<4> simbolo_de(const LlaveDeCuenta& cuenta);
  void escribir_saldos(const Cuenta& cuenta, Linea rotulo, const Texto<4>& simbolo);
  bool listar_movimientos(const LlaveDeCuenta& cuenta, const Texto<4>& simbolo);
  void escribir_cabecera();

  const PerfilEstado& perfil_;
  Marco marco_{perfil_.programa};
  Archivo<Cuenta> cuentas_{marco_, perfil_.cuentas, Modo::kLectura};
  Archivo<Movimiento, 48> movimientos_{marco_, perfil_.movimientos, Modo::kLectura};
  ArchivoMonedas monedas_{marco_, "FCONA15", Modo::kLectura};
  TrabajoEstado trabajo_{marco_};
};

}  // namespace zun
