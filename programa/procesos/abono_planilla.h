// The one body of the payroll runs, which credit the members' contribution accounts with what their
// employer deducted. Each line is credited or listed as refused, but for a blank code on a line
// that holds no more than its record, which is passed over. Every member is looked up first; then
// all are credited, or none. Where the caller was to begin the transaction and did not, each credit
// is whole by itself.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "COPYS/diario.h"
#include "COPYS/servicios.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "plataforma/archivo_texto.h"
#include "plataforma/cerrojo.h"
#include "plataforma/reloj.h"
#include "programa/procesos/listado_abonos.h"
#include "programa/procesos/planilla.h"
#include "programa/procesos/transaccion_planilla.h"

namespace zun {

/// Passes on the status of a member look-up in `archivo`, and shows one that will stop the run,
/// unless its program has.
template <Plano Registro, std::size_t... Areas>
Estado revisar_busqueda(const Archivo<Registro, Areas...>& archivo, Estado estado) {
  if (!no_hallado(estado)) archivo.correcto_o_mostrado_si_callado(Operacion::kLeerIgual, estado);
  return estado;
}

/// `Planilla` is one kind of payroll. It gives its `RegAbonoPlanilla`, a line with a `codigo` and
/// an `importe`; the `Abono` that stages it; and `buscar_socio`, which reads the member of a code.
template <class Planilla>
class AbonoPlanilla {
 public:
  explicit AbonoPlanilla(const PerfilPlanilla* perfil) : perfil_(*perfil) {}

  void ejecutar(AreaComun& area) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    Cerrojo cerrojo;
    const bool a_solas = correcto_o_mostrado(area, kCerrojoDeAbonos, Operacion::kAbrir,
                                             cerrojo.tomar(kCerrojoDeAbonos));
    // A run that cannot list credits nobody.
    const bool listado = a_solas && listado_.abrir();
    // These are writes too: they wait until the transaction is over, or its abort would undo them.
    const AlSalir recoger{[&] {
      listado_.cerrar();
      if (a_solas) abonos_.cerrar_y_quitar();
    }};
    TransaccionPlanilla transaccion{marco_, listado_.reporte()};
    if (listado && actualizar_cuentas_abonos(transaccion)) {
      listado_.completar();
    } else {
      area.marcar_cancelacion();
    }
    transaccion.terminar_transaccion();
  }

 private:
  using RegAbonoPlanilla = typename Planilla::RegAbonoPlanilla;
  using Abono = typename Planilla::Abono;

  /// Every credit goes to this agency, whichever the session's or the member's.
  static constexpr std::string_view kAgenciaDeAbono = "0001";

  bool actualizar_cuentas_abonos(TransaccionPlanilla& transaccion) {
    const AlSalir cerrar_archivos{[this] {
      cerrar(monedas_, socios_, cuentas_, movimientos_);
      diario_.cerrar();
    }};
    const Estado estado = buscar_archivo(perfil_.ruta);
    if (estado == Estado::kArchivoInexistente) return true;
    if (!correcto_o_mostrado(marco_.area(), "PLANILLA", Operacion::kAbrir, estado) ||
        !cargar_abonos()) {
      return false;
    }
    marco_.area().limpiar_cancelacion();
    return transaccion.iniciar_transaccion() && abonar_cuentas(transaccion);
  }

  bool cargar_abonos() {
    LectorDeTexto lector;
    if (!correcto_o_mostrado(marco_.area(), "PLANILLA", Operacion::kAbrir,
                             lector.abrir(perfil_.ruta)) ||
        !abonos_.crear()) {
      return false;
    }
    for (RegAbonoPlanilla linea;;) {
      const Estado estado = lector.leer(area_de(linea));
      if (estado == Estado::kFinDeArchivo) return true;
      if (estado == Estado::kLongitudErronea) {
        // Records that lost the line end between them, or one with more after it. Nothing of it is
        // credited, and it is listed with whatever code it has, none included.
        if (!listado_.ilegible(linea.codigo)) return false;
      } else if (!correcto_o_mostrado(marco_.area(), "PLANILLA", Operacion::kLeerSiguiente,
                                      estado) ||
                 (!linea.codigo.en_blanco() && !cargar_abono(linea))) {
        return false;
      }
    }
  }

  /// Stages a line, or lists why it cannot be credited. False if the run cannot go on.
  bool cargar_abono(const RegAbonoPlanilla& linea) {
    const Importe importe = leer_importe(linea.importe, sizeof(Abono::centimos));
    if (!importe.es_valido()) return listado_.ilegible(linea.codigo);
    RegCliente socio;
    const Estado estado = planilla_.buscar_socio(linea.codigo, socio);
    if (no_hallado(estado)) return listado_.no_registrado(linea.codigo, importe);
    return correcto(estado) && abonos_.agregar({.llave = {linea.codigo},
                                                .socio = socio.llave.socio,
                                                .nombre = socio.nombre_socio,
                                                .centimos = *importe.centimos(),
                                                .fecha = marco_.area().fecha_proceso});
  }

  bool abonar_cuentas(TransaccionPlanilla& transaccion) {
    ultimo_movimiento_ = {};
    Abono abono;
    Estado estado = abonos_.leer_primero(abono);
    if (estado == Estado::kFinDeArchivo) return true;
    for (; correcto(estado); estado = abonos_.leer_siguiente(abono)) {
      if (!transaccion.abonar_entero(abono.llave.codigo, [&] { return abonar(abono); }))
        return false;
    }
    return estado == Estado::kFinDeArchivo && listado_.total();
  }

  bool abonar(const Abono& abono) {
    const Importe importe = Importe::de_centimos(abono.centimos.valor());
    if (abono.socio.es_cero()) return listado_.no_registrado(abono.llave.codigo, importe);
    RegCuentaZundaliver cuenta{{kAgenciaDeAbono, abono.socio, kMonedaNacional}};
    const auto escritura = escritura_tras(cuentas_.leer(cuenta));
    if (!escritura) return false;
    // Listed first, so that the last line shows whose credit stopped a run.
    if (!listado_.abono(abono.llave.codigo, abono.socio, abono.nombre, cuenta.saldo_cuenta.valor(),
                        importe)) {
      return false;
    }
    cuenta.fecha_ultimo_movimiento = abono.fecha;
    return cuenta.saldo_cuenta.sumar(importe) && grabar_cuenta(*escritura, cuenta) &&
           grabar_movimiento(cuenta, importe);
  }

  bool grabar_cuenta(Operacion escritura, RegCuentaZundaliver& cuenta) {
    cuenta.sello = SelloCuenta::de(marco_.area(), marco_.area().fecha_proceso, ahora().hora);
    return correcto(diario_.escribir(cuentas_, escritura, cuenta));
  }

  bool grabar_movimiento(const RegCuentaZundaliver& cuenta, Importe importe) {
    RegMovimientoZundaliver movimiento{
        .cuenta = cuenta.llave,
        .fecha_movimiento = cuenta.fecha_ultimo_movimiento,
        .hora_movimiento = hora_del_movimiento(cuenta.llave),
        .tipo_movimiento = kTipoDeposito,
        .oficina_movimiento = "001",
        .ind_activo_movimiento = "1",
        .descripcion_movimiento = "ABONO POR PLANILLA",
        .caja_movimiento = "000",
        .importe_movimiento = ImporteEmpacado{importe},
        .clase_movimiento = "4",
        .sello = SelloGrabacion::de(marco_.area(), marco_.area().fecha_proceso)};
    if (!correcto(insertar_movimiento(movimientos_, movimiento))) return false;
    diario_.grabar_diario(Operacion::kInsertar, "OZUNA03", bytes_de(movimiento));
    ultimo_movimiento_ = movimiento;
    return true;
  }

  /// The movements of a member with many lines run ahead of the clock. Each starts from the time of
  /// the one before, rather than try again every hundredth already taken.
  Hora hora_del_movimiento(const LlaveCuenta& cuenta) const {
    const Hora hora = ahora().hora;
    if (cuenta != ultimo_movimiento_.cuenta) return hora;
    return std::max(hora, ultimo_movimiento_.hora_movimiento.siguiente());
  }

  const PerfilPlanilla& perfil_;
  Marco marco_{perfil_.programa};
  Diario diario_{marco_, perfil_.programa};
  ArchivoMonedas monedas_{marco_, "FCONA15", Modo::kLectura};  ///< Only ever closed.
  ArchivoSocios socios_{marco_, "OCLIA01", Modo::kLectura};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas};
  ArchivoMovimientos movimientos_{marco_, "OZUNA03"};
  Planilla planilla_{marco_, socios_};
  ArchivoAbonos<Abono> abonos_{marco_};
  ListadoAbonos listado_{marco_, perfil_};
  RegMovimientoZundaliver ultimo_movimiento_;
};

}  // namespace zun
