// Posts a teller operation to a welfare account, and hands it to savings and accounting.
#include <vector>

#include "COPYS/diario.h"
#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/transaccion.h"
#include "plataforma/llamadas.h"
#include "programa/operaciones/abono.h"
#include "programa/operaciones/cobertura.h"
#include "programa/operaciones/contabilizacion.h"
#include "programa/operaciones/debito_ahorro.h"

namespace zun {
namespace {

/// The module whose operations go on to savings and accounting.
constexpr std::string_view kModuloPropio = "010";

constexpr int kMensajeSinOriginal = 114564;
constexpr int kMensajeYaExtornada = 114565;

struct Solicitud {
  OperacionCaja& operacion;
  TipoOperacion& tipo;
  const RegCliente& cliente;
  const RegParametroPrevision& fondo;
  const RegMoneda& moneda;
  LlaveCuentaPrevision llave;
  // As they were when the call came.
  TipoOperacion tipo_recibido;
  CabeceraInstitucion cabecera;

  bool es_pago() const { return tipo.cod_operacion == kTipoDeposito; }
  bool es_extorno() const { return tipo.cod_operacion == kTipoRetiro; }
};

enum class Extornos { kExcluidos, kIncluidos };

class Oprer08 {
 public:
  void ejecutar(AreaComun& area, OperacionCaja& operacion, TipoOperacion& tipo,
                const RegCliente& cliente, const RegParametroPrevision& fondo,
                RegCuentaPrevision& cuenta, const RegMoneda& moneda) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    bool abonada = false;
    const AlSalir terminar{[&] {
      // The closes follow an abort, which may have undone the creation of these files.
      cerrar(cuentas_, movimientos_);
      if (!abonada) diario_.cerrar();
    }};
    if (operacion.importe_operacion.es_cero()) return;

    const Solicitud solicitud{operacion, tipo,         cliente, fondo,
                              moneda,    cuenta.llave, tipo,    area.cabecera_institucion};
    // Of the caller's area only the key counts, and it never shows a balance that was not kept.
    RegCuentaPrevision en_curso{solicitud.llave};
    const OperacionCaja recibida = operacion;
    mensajes_.clear();
    abonada = leer_tipo(solicitud) && abonar(solicitud, en_curso);
    for (const int mensaje : mensajes_) mostrar_mensaje(area, mensaje);
    if (abonada) {
      cuenta = en_curso;
    } else {
      // The savings road clears the amounts: entered again like that, it would post nothing.
      rechazar_abono(area, operacion, recibida);
    }
  }

 private:
  /// The currency names the operation's type. Without that record, the caller's stands in for it;
  /// false if it could not be read.
  bool leer_tipo(const Solicitud& solicitud) {
    TipoOperacion& tipo = solicitud.tipo;
    tipo.cod_agencia_tipo = marco_.area().cod_agencia;
    tipo.cod_tipo_operacion =
        Digitos<5>{solicitud.moneda.tipo_operacion_prevision.valor().value_or(0)};
    const auto leido = tipos_.buscar(tipo);
    if (leido) tipo = *leido;
    return leido.has_value();
  }

  /// Balance, movement, reversal mark, savings and accounting are kept together or not at all.
  /// Every refusal comes before the first write, so it leaves nothing in a caller's transaction.
  bool abonar(const Solicitud& solicitud, RegCuentaPrevision& cuenta) {
    // The balance is what the member owes, so a payment lowers it.
    const Importe importe = solicitud.operacion.importe_operacion.valor();
    const Importe efecto = asignar_signo(solicitud.tipo) == kTipoDeposito ? -importe : importe;

    Transaccion transaccion{marco_};
    if (!transaccion) return false;
    const Estado lectura = cuentas_.leer(cuenta);
    if (!correcto(lectura) && !no_hallado(lectura)) return false;
    if (!leer_tipo(solicitud)) return false;
    const Operacion escritura = correcto(lectura) ? Operacion::kActualizar : Operacion::kInsertar;
    return cuenta.saldo_cuenta.sumar(efecto) && fijar_cobertura(solicitud, cuenta) &&
           admitir_extorno(solicitud) &&
           grabar_cuenta(marco_.area(), diario_, cuentas_, escritura, cuenta) &&
           grabar_movimiento(solicitud) && extornar_movimiento(solicitud) && entregar(solicitud) &&
           transaccion.confirmar();
  }

  bool fijar_cobertura(const Solicitud& solicitud, RegCuentaPrevision& cuenta) {
    cuenta.fecha_inicio_cobertura = cuenta.fecha_vto_cobertura = Fecha{};
    return !solicitud.es_pago() ||
           calcular_cobertura(marco_.area(), solicitud.cliente, solicitud.fondo, cuenta);
  }

  /// Under the key of the account that it changes, where a reversal looks for it.
  bool grabar_movimiento(const Solicitud& solicitud) {
    auto movimiento =
        movimiento_de(marco_.area(), solicitud.llave, solicitud.operacion, solicitud.tipo);
    movimiento.clase_movimiento = solicitud.tipo.clase_de_prevision();
    return correcto(diario_.escribir(movimientos_, Operacion::kInsertar, movimiento));
  }

  /// An operation is reversed only once. A reversal that finds nothing to reverse stands.
  bool admitir_extorno(const Solicitud& solicitud) {
    if (!solicitud.es_extorno()) return true;
    RegMovimientoPrevision original;
    const Estado estado = buscar_original(solicitud, original);
    if (!correcto(estado)) return estado == Estado::kNoEncontrado;
    if (original.ind_activo_movimiento != "0") return true;
    mensajes_.push_back(kMensajeYaExtornada);
    return false;
  }

  /// Searches again, since the reversal's own movement has taken the file's position.
  bool extornar_movimiento(const Solicitud& solicitud) {
    if (!solicitud.es_extorno()) return true;
    RegMovimientoPrevision original;
    const Estado estado = buscar_original(solicitud, original);
    if (estado == Estado::kNoEncontrado) mensajes_.push_back(kMensajeSinOriginal);
    if (!correcto(estado)) return estado == Estado::kNoEncontrado;
    original.ind_activo_movimiento = "0";
    original.sello = SelloGrabacion::de(marco_.area(), ahora().fecha);
    return correcto(diario_.escribir(movimientos_, Operacion::kActualizar, original));
  }

  /// A reversal may carry the number of the operation that it cancels, so it is taken for the
  /// original only where no movement that is not a reversal has that number, and never under this
  /// reversal's own.
  Estado buscar_original(const Solicitud& solicitud, RegMovimientoPrevision& movimiento) {
    const OperacionCaja& extorno = solicitud.operacion;
    const Estado estado = buscar_movimiento(solicitud, Extornos::kExcluidos, movimiento);
    if (estado != Estado::kNoEncontrado || extorno.num_operacion == extorno.num_operacion_extorno) {
      return estado;
    }
    return buscar_movimiento(solicitud, Extornos::kIncluidos, movimiento);
  }

  /// Looks for the number that a reversal names among the account's movements of the process date.
  Estado buscar_movimiento(const Solicitud& solicitud, Extornos extornos,
                           RegMovimientoPrevision& movimiento) {
    const Fecha& hoy = marco_.area().fecha_proceso;
    movimiento = {.cuenta = solicitud.llave, .fecha_movimiento = hoy};
    Estado estado = movimientos_.leer_desde(movimiento);
    for (; correcto(estado); estado = movimientos_.leer_siguiente(movimiento)) {
      if (movimiento.cuenta != solicitud.llave || movimiento.fecha_movimiento != hoy) {
        return Estado::kNoEncontrado;
      }
      if (extornos == Extornos::kExcluidos && movimiento.tipo_movimiento == kTipoRetiro) continue;
      if (movimiento.num_operacion_caja == solicitud.operacion.num_operacion_extorno) return estado;
    }
    return fin_de_datos(estado) ? Estado::kNoEncontrado : estado;
  }

  /// Hands the operation to accounting, through the fund's savings account if it has one.
  bool entregar(const Solicitud& solicitud) {
    const TipoOperacion& tipo = solicitud.tipo;
    if (tipo.cod_modulo != kModuloPropio || tipo.ind_contabiliza == "N") return true;
    if (solicitud.fondo.ind_debito_ahorro_fondo == "S") return aplicar_cuenta_ahorros(solicitud);
    return contabilizar(solicitud, solicitud.fondo.referencia_fondo);
  }

  /// A road that stops with a message leaves the operation posted, and without its accounting.
  bool aplicar_cuenta_ahorros(const Solicitud& solicitud) {
    DebitoAhorro debito{marco_, solicitud.fondo};
    if (!debito.verificar_cuenta()) {
      // Without a message of its own, the check failed, and the payment is undone.
      const auto objecion = debito.objecion();
      if (!objecion) return false;
      mensajes_.push_back(*objecion);
      return true;
    }
    if (!debito.dejar_pendiente(solicitud.operacion, solicitud.tipo_recibido)) return false;
    const bool aplicado = debito.aplicar(solicitud.operacion, solicitud.tipo,
                                         solicitud.cliente.llave.socio, solicitud.moneda);
    solicitud.tipo = solicitud.tipo_recibido;
    if (!aplicado) return false;
    // The accounting posting may tell the savings road by this name.
    marco_.area().nombre_programa_actual = "Ocrer288";
    return contabilizar(solicitud, CuentaContable{}) && debito.retirar_pendiente();
  }

  bool contabilizar(const Solicitud& solicitud, const CuentaContable& cuenta_contable) {
    AreaComun& area = marco_.area();
    OperacionCaja& operacion = solicitud.operacion;
    const TipoOperacion& tipo = solicitud.tipo;
    Contabilizacion datos{asiento_de(area, operacion, tipo, solicitud.llave.socio(),
                                     solicitud.llave.cod_moneda_cuenta),
                          kCuentaDelTipo, tipo.ind_ventanilla, solicitud.cabecera};
    datos.asiento.auxiliar = solicitud.cliente.llave.socio;
    datos.asiento.referencia.cuenta_contable = cuenta_contable;
    const bool asentada = contabilizar_operacion("FCONR04", area, operacion, tipo, datos);
    area.nombre_programa_actual = "OPRER08";
    if (!asentada) return false;

    aplicar_cierre_automatico(area, operacion);
    datos.ind_movimiento_caja = operacion.ind_movimiento_caja;
    datos.cabecera = area.cabecera_institucion;
    return contabilizar_operacion("FCONR96", area, operacion, tipo, datos);
  }

  Marco marco_{"OPRER08"};
  Diario diario_{marco_, "OPRER08"};
  Archivo<TipoOperacion, 29, 29> tipos_{marco_, "OPERA01", Modo::kLectura};
  ArchivoCuentasPrevision cuentas_{marco_, "OPREA02"};
  ArchivoMovimientosPrevision movimientos_{marco_, "Oprea03"};
  /// Shown once the transaction is over, so that no station waits while the operator reads them.
  std::vector<int> mensajes_;
};

const Alta<Oprer08> kAlta{"OPRER08"};

}  // namespace
}  // namespace zun
