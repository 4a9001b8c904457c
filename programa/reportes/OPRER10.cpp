// "SALDOS DE PREVISION SOCIAL": what each welfare account owed on the process date, by agency,
// year, member group and currency.
#include <optional>

#include "COPYS/prevision.h"
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/saldos.h"

namespace zun {
namespace {

Linea rotular(const RegTrabajoSaldosPrevision& cuenta) {
  return Linea{}.en(77, "AÑO :"_ansi).en(83, cuenta.bloque.anio).en(139, cuenta.nombre_moneda);
}

constexpr PerfilSaldos<BloqueSaldosPrevision> kPerfil{.programa = "OPRER10",
                                                      .titulo = "SALDOS DE PREVISION SOCIAL",
                                                      .col_hora = 173,
                                                      .formato_saldo = "-----,---,--9.99",
                                                      .rotular = rotular};

/// The accounts that the caller wants. They are judged by their balance as stored.
struct Seleccion {
  Texto<1> filtro_saldo;  ///< "S" those paid in full, "N" the others, anything else both.
  Digitos<4> anio;        ///< Zeros for every year.

  bool admite(const RegCuentaPrevision& cuenta) const {
    if (filtro_saldo == (cuenta.saldo_cuenta.es_cero() ? "N" : "S")) return false;
    return anio.es_cero() || anio == cuenta.llave.anio_cuenta;
  }
};

class Oprer10 {
 public:
  void ejecutar(AreaComun& area, const Texto<1>& ind_orden_prevision, SinUso,
                const Texto<1>& filtro_saldo, const Digitos<4>& anio_seleccion) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] {
      cerrar(tablas_.socios, cuentas_, movimientos_, tablas_.ubicaciones, tablas_.monedas, trabajo_,
             tablas_.agencias, tablas_.descripciones);
    }};
    ReporteDeSaldos reporte{kPerfil, tablas_, trabajo_};
    const Orden orden = ind_orden_prevision == "X" ? Orden::kPorCodigo : Orden::kPorNombre;
    reporte.listar(orden, seleccionar_cuentas(reporte, {filtro_saldo, anio_seleccion}));
  }

 private:
  bool seleccionar_cuentas(ReporteDeSaldos<BloqueSaldosPrevision>& reporte,
                           const Seleccion& seleccion) {
    const RegCuentaPrevision primera{relleno_de<LlaveCuentaPrevision>('0')};
    return recorrer(cuentas_, primera, [&](const RegCuentaPrevision& cuenta) {
      const auto& [agencia, socio, anio, moneda] = cuenta.llave;
      if (!reporte.pasar_a_agencia(agencia)) return false;
      if (!seleccion.admite(cuenta)) return true;
      const BloqueSaldosPrevision bloque{.agencia = agencia, .anio = anio, .moneda = moneda};
      if (!reporte.pasar_a_cuenta(bloque, socio)) return false;
      const auto cifras = saldo_al(marco_.area().fecha_proceso, cuenta);
      return cifras && reporte.agregar(bloque, socio, *cifras);
    });
  }

  /// None if the account's movements could not be read.
  std::optional<SaldoAFecha> saldo_al(const Fecha& fecha, const RegCuentaPrevision& cuenta) {
    if (cuenta.fecha_ultimo_movimiento > fecha) return reconstruir_saldo(fecha, cuenta);
    return SaldoAFecha{cuenta.fecha_ultimo_movimiento, cuenta.saldo_cuenta};
  }

  /// The yearly charge leaves no movement, so the balance is worked back from the stored one by
  /// undoing the movements after the date.
  std::optional<SaldoAFecha> reconstruir_saldo(const Fecha& fecha,
                                               const RegCuentaPrevision& cuenta) {
    Importe saldo = cuenta.saldo_cuenta.valor();
    std::optional<Fecha> ultimo_anterior;
    bool hay_posteriores = false;
    const bool completo = recorrer_tramo(
        movimientos_, {.cuenta = cuenta.llave},
        [&](const RegMovimientoPrevision& movimiento) { return movimiento.cuenta == cuenta.llave; },
        [&](const RegMovimientoPrevision& movimiento) {
          if (movimiento.fecha_movimiento > fecha) {
            saldo -= efecto_en_el_saldo(movimiento);
            hay_posteriores = true;
          } else {
            ultimo_anterior = movimiento.fecha_movimiento;
          }
          return true;
        });
    if (!completo) return std::nullopt;

    // With no movement up to the date, an account had not been charged yet if it is of a later
    // year, or if its own date can only be that of the charge.
    const bool cargada =
        ultimo_anterior || (hay_posteriores && cuenta.llave.anio_cuenta <= fecha.anio());
    return SaldoAFecha{ultimo_anterior.value_or(cuenta.fecha_ultimo_movimiento),
                       ImporteEmpacado{cargada ? saldo : Importe{}}};
  }

  Marco marco_{"OPRER10"};
  ArchivoCuentasPrevision cuentas_{marco_, "OPREA02", Modo::kLectura};
  ArchivoMovimientosPrevision movimientos_{marco_, "Oprea03", Modo::kLectura};
  ArchivoDeTrabajo<RegTrabajoSaldosPrevision> trabajo_{marco_, "OPREA05", Modo::kLectura};
  TablasDeSaldos tablas_{marco_};
};

const Alta<Oprer10> kAlta{"OPRER10"};

}  // namespace
}  // namespace zun
