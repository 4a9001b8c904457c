// Enters a contribution operation in its channel's register.
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/operaciones/registro_canal.h"

namespace zun {
namespace {

struct Ozunr12 : RegistroCanal {
  Ozunr12() : RegistroCanal("OZUNR12") {}

  void ejecutar(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, SinUso, const RegCuentaZundaliver& cuenta, SinUso) {
    // The module is fixed at "002", the one for which se_numera answers true, and is not taken
    // from the type; currency and balance are those of the account as the caller passes it.
    registrar_operacion(area, operacion, tipo, cliente,
                        {.moneda = cuenta.llave.cod_moneda_cuenta,
                         .cod_modulo = "002",
                         .saldo = cuenta.saldo_cuenta,
                         .fecha_grabacion = area.fecha_proceso});
  }
};

// Ties the class to the name "OZUNR12", which must stay the one given to its constructor.
const Alta<Ozunr12> kAlta{"OZUNR12"};

}  // namespace
}  // namespace zun
