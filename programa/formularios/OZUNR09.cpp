// The deposit form of a contribution operation.
#include "COPYS/zundaliver.h"
#include "plataforma/ajustes.h"
#include "programa/formularios/boleta.h"

namespace zun {
namespace {

// Holds no state: `Boleta` takes its types, profile and static functions through the template
// argument.
struct Ozunr09 {
  using Parametro = RegParametroZundaliver;
  using Cuenta = RegCuentaZundaliver;
  using Movimiento = RegMovimientoZundaliver;

  static constexpr PerfilBoleta kPerfil{.programa = "OZUNR09",
                                        .titulo = "Boleta de Zundaliveras",
                                        .recibo = "Ozunr31",
                                        .movimientos = "OZUNA03",
                                        .modo_mensajes = Modo::kNormal,
                                        .clase_abono = "DE",
                                        .clase_cargo = "RE",
                                        .limpia_cancelacion = true,
                                        .repite_fin = true};

  static Texto<16> nombre_corto(const Parametro& parametro) {
    return parametro.nombre_corto_parametro;
  }

  // `Boleta` subtracts this from the running balance as it goes back in time. From a balance of
  // 500, a latest deposit of 200 gives 300 for the movement before it, and a withdrawal of 200
  // gives 700. The same test picks "DE" or "RE", so sign and label agree.
  static Importe efecto(const Movimiento& movimiento) {
    const Importe importe = movimiento.importe_movimiento.valor();
    return se_lista_como_abono(movimiento.tipo_movimiento) ? importe : -importe;
  }

  /// The forms of the institution that the settings name start four lines further down.
  static void completar(const AreaComun& area, const Cuenta& /*cuenta*/,
                        std::vector<Linea>& lineas) {
    // An unset setting, or another number, leaves the form as composed. Otherwise its 18 lines
    // become 22, and the agency's message, added afterwards, moves down with them.
    const auto& ruc = ajustes().ruc_lineas_en_blanco;
    if (ruc && area.num_ruc == *ruc) lineas.insert(lineas.begin(), 4, Linea{});
  }
};

const Alta<Boleta<Ozunr09>> kAlta{"OZUNR09"};

}  // namespace
}  // namespace zun
