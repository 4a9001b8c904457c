// Runs a teller operation in the national currency, with no text, and unloads its program.
#include "COPYS/operacion.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"

namespace zun {
namespace {

class Ozunr05 {
 public:
  void ejecutar(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente) {
    const auto ejecucion = marco_.iniciar(area);
    const RegMoneda nacional{tipo.cod_agencia_tipo, kMonedaNacional,
                             area.descripcion_moneda_nacional, area.cod_moneda_nacional};
    llamar_y_cancelar("OZUNR06", area, operacion, tipo, cliente, nacional, TextoDetalle{});
  }

 private:
  Marco marco_{"OZUNR05"};
};

const Alta<Ozunr05> kAlta{"OZUNR05"};

}  // namespace
}  // namespace zun
