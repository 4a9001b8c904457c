// Enters a welfare operation in its channel's register.
#include "COPYS/prevision.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"
#include "programa/operaciones/registro_canal.h"

namespace zun {
namespace {

struct Oprer12 : RegistroCanal {
  Oprer12() : RegistroCanal("OPRER12") {}

  void ejecutar(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, SinUso, const RegCuentaPrevision& cuenta, SinUso) {
    // Welfare entries carry the system date, without its century.
    registrar_operacion(area, operacion, tipo, cliente,
                        {.moneda = cuenta.llave.cod_moneda_cuenta,
                         .cod_modulo = tipo.cod_modulo,
                         .anio = cuenta.llave.anio_cuenta,
                         .saldo = cuenta.saldo_cuenta,
                         .fecha_grabacion = unir("00", ahora().fecha.ultimos(6))});
  }
};

const Alta<Oprer12> kAlta{"OPRER12"};

}  // namespace
}  // namespace zun
