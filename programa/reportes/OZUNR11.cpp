// The statement of a member's contribution accounts.
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/estado.h"

namespace zun {
namespace {

// Sets up the shared account statement for contribution accounts: the profile names its files and
// heading, and the class supplies the label of an account and closes the one extra file that the
// label needs.
constexpr PerfilEstado kPerfil{.programa = "OZUNR11",
                               .cuentas = kServidorDeCuentas,
                               .movimientos = "OZUNA03",
                               .titulo = "ESTADO CUENTA CORRIENTE ZUNDALIVERAS",
                               .col_titulo = 21,
                               .abre_con_propietario = true};

class Ozunr11 final : public EstadoDeCuenta<RegCuentaZundaliver> {
 public:
  Ozunr11() : EstadoDeCuenta(kPerfil) {}

 private:
  /// An account without a balance shows only its movements.
  std::optional<Linea> rotular(const RegCuentaZundaliver& cuenta) override {
    // Leaves before the parameter file is consulted, so a zero balance costs no read.
    if (cuenta.saldo_cuenta.es_cero()) return std::nullopt;
    const auto& [agencia, socio, moneda] = cuenta.llave;
    const RegParametroZundaliver parametro =
        parametros_.consultar({.agencia_parametro = agencia,
                               .moneda_parametro = moneda,
                               .nombre_corto_parametro = unir(agencia, moneda)});
    return Linea{}.en(0, parametro.nombre_corto_parametro);
  }

  void cerrar_parametros() override { parametros_.cerrar(); }

  // The base class is constructed before this member, which is why marco() can be used here.
  ArchivoParametros parametros_{marco(), "OZUNA01", Modo::kLectura};
};

const Alta<Ozunr11> kAlta{"OZUNR11"};

}  // namespace
}  // namespace zun
