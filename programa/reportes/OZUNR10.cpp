// "SALDOS DE ZUNDALIVERAS": every contribution account, by agency, member group and currency.
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/saldos.h"

namespace zun {
namespace {

// Lists contribution account balances in two phases over one work file. The account file is walked
// first, and each record's agency, currency, member, last movement date and balance are handed to
// the shared balance report; that report then prints them in the requested order. The profile
// supplies what is particular to this listing, including a callback that puts the currency name at
// column 159.
Linea rotular(const RegTrabajoSaldosZundaliver& cuenta) {
  return Linea{}.en(159, cuenta.nombre_moneda);
}

constexpr PerfilSaldos<BloqueSaldosZundaliver> kPerfil{.programa = "OZUNR10",
                                                       .titulo = "SALDOS DE ZUNDALIVERAS",
                                                       .col_hora = 174,
                                                       .formato_saldo = "----,---,--9.99",
                                                       .rotular = rotular};

class Ozunr10 {
 public:
  /// The order is by member number unless that by name is asked for.
  void ejecutar(AreaComun& area, SinUso, const Texto<1>& ind_orden_nombre) {
    const auto ejecucion = marco_.iniciar(area);
    // Declared after the run and before the report, so the files are closed once the report is
    // gone but while the run is still active.
    const AlSalir terminar{[this] {
      cerrar(tablas_.socios, tablas_.ubicaciones, cuentas_, movimientos_, tablas_.monedas, trabajo_,
             tablas_.agencias, tablas_.descripciones);
    }};
    ReporteDeSaldos reporte{kPerfil, tablas_, trabajo_};
    const Orden orden = ind_orden_nombre == "X" ? Orden::kPorNombre : Orden::kPorCodigo;
    // The selection is an argument, so it finishes before the listing starts, and its result tells
    // the listing whether it succeeded.
    reporte.listar(orden, seleccionar_cuentas(reporte));
  }

 private:
  bool seleccionar_cuentas(ReporteDeSaldos<BloqueSaldosZundaliver>& reporte) {
    const RegCuentaZundaliver primera{relleno_de<LlaveCuenta>('0')};
    return recorrer(cuentas_, primera, [&](const RegCuentaZundaliver& cuenta) {
      const auto& [agencia, socio, moneda] = cuenta.llave;
      return reporte.agregar({.agencia = agencia, .moneda = moneda}, socio,
                             {cuenta.fecha_ultimo_movimiento, cuenta.saldo_cuenta});
    });
  }

  Marco marco_{"OZUNR10"};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas, Modo::kLectura};
  ArchivoMovimientos movimientos_{marco_, "OZUNA03"};  ///< Only ever closed.
  ArchivoDeTrabajo<RegTrabajoSaldosZundaliver> trabajo_{marco_, "OZUNA05", Modo::kLectura};
  TablasDeSaldos tablas_{marco_};
};

const Alta<Ozunr10> kAlta{"OZUNR10"};

}  // namespace
}  // namespace zun
