/*
 * Carries a welfare operation over to the savings account of its fund. verificar_cuenta loads the
 * account, parameters and product that aplicar later passes to OAHOR04. dejar_pendiente stores the
 * amount in a pending record before aplicar clears it from the operation, and retirar_pendiente
 * takes that record away afterwards. The steps share these records as members, so one object
 * serves one operation.
 */
#include "programa/operaciones/debito_ahorro.h"

#include <utility>

#include "plataforma/llamadas.h"

namespace zun {
namespace {

constexpr int kMensajeSinCuenta = 111911;
constexpr int kMensajeCuentaNoDisponible = 111912;
constexpr int kMensajeOtraMoneda = 111913;
constexpr int kMensajeSinParametros = 111914;
constexpr int kMensajeSinProducto = 111915;

/// The savings posting takes its amount from the pending record, and none from the operation.
void vaciar(OperacionCaja& operacion) {
  operacion.datos_60 = 0;
  operacion.importe_operacion = {};
  operacion.importes_92 = {};
  operacion.importe_operacion_2 = {};
  operacion.importes_116 = {};
  operacion.referencia_operacion = 0;
  operacion.datos_229 = 0;
  operacion.num_sesion_caja = " ";
  operacion.datos_305 = " ";
  operacion.datos_308 = 0;
  operacion.importes_316 = {};
}

}  // namespace

// clave_ is set here, and cuenta_, parametro_ and producto_ build their keys from it in their own
// initialisers. It must stay declared before them, because members are initialised in the order of
// declaration.
DebitoAhorro::DebitoAhorro(Marco& marco, const RegParametroPrevision& fondo)
    : marco_(marco),
      moneda_fondo_(fondo.moneda_fondo),
      clave_{fondo.agencia_fondo, fondo.cuenta_ahorro_fondo} {}

bool DebitoAhorro::verificar_cuenta() {
  ArchivoCuentasAhorro cuentas{marco_, {"OAHOA02", "OAHOA110"}};
  ArchivoParametrosAhorro parametros{marco_, "OAHOA01", Modo::kLectura};
  ArchivoProductosAhorro productos{marco_, "OAHOA50", Modo::kLectura};
  // The checks stop at the first that fails, so objecion_ names that one only. The account is read
  // first because disponible() needs its contents.
  return hallado(cuentas.leer(cuenta_), kMensajeSinCuenta) &&
         exigir(cuenta_.disponible(), kMensajeCuentaNoDisponible) &&
         exigir(clave_.cuenta.moneda == moneda_fondo_, kMensajeOtraMoneda) &&
         hallado(parametros.leer(parametro_), kMensajeSinParametros) &&
         hallado(productos.leer(producto_), kMensajeSinProducto);
}

bool DebitoAhorro::dejar_pendiente(const OperacionCaja& operacion, const TipoOperacion& tipo) {
  const AreaComun& area = marco_.area();
  pendiente_ = {.clave = clave_,
                .fecha = area.fecha_proceso,
                .ind_ventanilla = tipo.ind_ventanilla,
                .num_operacion = operacion.num_operacion,
                .cod_caja = operacion.cod_caja,
                .cod_cajero = operacion.cod_cajero,
                .num_sesion_caja = operacion.num_sesion_caja,
                .importe = operacion.importe_operacion,
                .usuario = area.cod_usuario,
                .terminal = area.num_terminal,
                .fecha_grabacion = area.fecha_proceso};
  // For any code other than these two, cod_operacion keeps the default of the pending record.
  if (tipo.cod_operacion.entre({kTipoDeposito, kTipoRetiro})) {
    pendiente_.cod_operacion = tipo.cod_operacion;
  }
  if (!correcto(pendientes_.insertar(pendiente_))) return false;
  // The file is closed before control passes on to the savings posting, which looks for the record
  // there.
  pendientes_.cerrar();
  return true;
}

bool DebitoAhorro::aplicar(OperacionCaja& operacion, TipoOperacion& tipo, const Texto<8>& socio,
                           const RegMoneda& moneda) {
  AreaComun& area = marco_.area();
  // From here on the amounts exist only in the pending record, so dejar_pendiente must have run
  // before; nothing puts them back afterwards.
  vaciar(operacion);
  operacion.ind_movimiento_caja = tipo.clase_de_prevision();
  tipo.cod_contable_tipo = 0;
  // The called program sees socio as its caller. The former name is kept and put back below,
  // whether or not the posting cancels.
  const auto invocador = std::exchange(area.programa_invocador, socio);
  llamar_y_cancelar("OAHOR04", area, operacion, tipo, parametro_, cuenta_, producto_, moneda,
                    Reservado<174>{});
  area.programa_invocador = invocador;
  return !area.cancelado();
}

bool DebitoAhorro::retirar_pendiente() {
  // The record is read first so that the deletion applies to it; finding none is a success too.
  const Estado estado = leer_pendiente(pendientes_, marco_.area(), pendiente_);
  // The savings posting may have taken it away itself.
  return correcto(estado) ? correcto(pendientes_.borrar(pendiente_)) : no_hallado(estado);
}

/// A record that is missing gets the message; any other failure has been shown by its file.
bool DebitoAhorro::hallado(Estado lectura, int mensaje) {
  // A missing record sets the message through exigir. Another failure passes exigir and is stopped
  // by correcto, which leaves objecion_ empty.
  return exigir(!no_hallado(lectura), mensaje) && correcto(lectura);
}

bool DebitoAhorro::exigir(bool condicion, int mensaje) {
  if (!condicion) objecion_ = mensaje;
  return condicion;
}

}  // namespace zun
