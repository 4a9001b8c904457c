// The narrow receipt of a contribution operation.
#include "COPYS/zundaliver.h"
#include "programa/formularios/recibo.h"

namespace zun {
namespace {

constexpr PerfilRecibo kPerfil{.programa = "OZUNR31",
                               .nombre = "Ozunr31",
                               .rotulo_hora = "HORA:",
                               .col_cliente = 15,
                               .col_moneda = 12,
                               .rotulo_importe = "IMPORTE      :",
                               .formato_importe = "BB*,***,***,**9.99"};

class Ozunr31 {
 public:
  // `Boleta` passes the parameter record between the client and the account. `SinUso` keeps that
  // place, as nothing of the record is printed here; without it the account and the currency would
  // each move up one argument.
  void ejecutar(AreaComun& area, const OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, SinUso, const RegCuentaZundaliver& cuenta,
                const RegMoneda& moneda) {
    // Only the balance goes along, without the extra line that the welfare receipt adds.
    recibo_.emitir(area, {operacion, tipo, cliente, moneda}, {cuenta.saldo_cuenta.valor()});
  }

 private:
  Recibo recibo_{kPerfil};
};

const Alta<Ozunr31> kAlta{"OZUNR31"};

}  // namespace
}  // namespace zun
