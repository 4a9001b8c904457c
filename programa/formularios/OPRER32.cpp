// The narrow receipt of a welfare operation, which also names the fund and its year.
#include "COPYS/prevision.h"
#include "programa/formularios/recibo.h"

namespace zun {
namespace {

constexpr PerfilRecibo kPerfil{.programa = "OPRER32",
                               .nombre = "Oprer32",
                               .rotulo_hora = "Hora:",
                               .col_cliente = 14,
                               .col_moneda = 13,
                               .rotulo_importe = "IMPORTE       :",
                               .formato_importe = "B*,***,***,**9.99"};

class Oprer32 {
 public:
  // `Recibo` does the work, and this class only picks the records it gets. `fondo` comes fifth,
  // where the contribution receipt takes its unused argument, so both receipts are called with the
  // same order of arguments.
  void ejecutar(AreaComun& area, const OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, const RegParametroPrevision& fondo,
                const RegCuentaPrevision& cuenta, const RegMoneda& moneda) {
    // The description is cut to 24 characters, so it ends at column 23 and column 24 stays blank
    // before the year at 25.
    recibo_.emitir(area, {operacion, tipo, cliente, moneda},
                   {cuenta.saldo_cuenta.valor(),
                    Linea{}.en(0, fondo.descripcion_fondo.primeros(24)).en(25, fondo.anio_fondo)});
  }

 private:
  Recibo recibo_{kPerfil};
};

const Alta<Oprer32> kAlta{"OPRER32"};

}  // namespace
}  // namespace zun
