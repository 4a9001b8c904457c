// The yearly welfare charge: opens the year's account of every active member whose anniversary has
// come. A member who has that account is left alone, so it can be run any number of times.

#include <optional>

#include "COPYS/calendario.h"
#include "COPYS/diario.h"
#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/socios.h"
#include "COPYS/transaccion.h"
#include "plataforma/estructura.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"
#include "programa/procesos/cargo_anual.h"

namespace zun {
namespace {

/// How the run, or a step with one member, came out.
enum class Desenlace { kHecho, kOmitido, kFallido };

class Opret09 {
 public:
  void ejecutar(AreaComun& area) {
    const auto ejecucion = marco_.iniciar(area);
    area.limpiar_cancelacion();
    const NombreTrabajo nombre = unir(area.num_terminal, ahora().hora, "OPRET09");
    const AlSalir quitar_trabajo{[&] { quitar_archivo_de_trabajo(nombre); }};
    const Desenlace desenlace = cargar_socios(nombre);
    if (desenlace == Desenlace::kHecho) llamar_y_cancelar("OPRER15", area, nombre);
    if (desenlace == Desenlace::kFallido) area.marcar_cancelacion();
  }

 private:
  /// From the session's agency to the end of the member master. Omitted if there is nobody.
  Desenlace cargar_socios(const NombreTrabajo& nombre) {
    const AlSalir terminar{[this] {
      cerrar(socios_, fondos_, cuentas_);
      diario_.cerrar();
    }};
    return cerrar_trabajo(recorrer_socios(nombre));
  }

  /// The charges are stored once the work file is closed, so that a run is done only then. The
  /// file of a run that is not listed goes, and what it could not store is not shown again.
  Desenlace cerrar_trabajo(Desenlace desenlace) {
    const Estado estado = trabajo_.cerrar();
    if (desenlace != Desenlace::kHecho) return desenlace;
    return correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kCerrar, estado)
               ? desenlace
               : Desenlace::kFallido;
  }

  Desenlace recorrer_socios(const NombreTrabajo& nombre) {
    if (!crear_trabajo(nombre)) return Desenlace::kFallido;
    fondo_ = {};
    RegCliente socio{.llave = {marco_.area().cod_agencia, "00000000"}};
    Estado estado = socios_.leer_desde(socio);
    if (fin_de_datos(estado) || no_hallado(estado)) return Desenlace::kOmitido;
    for (; correcto(estado); estado = socios_.leer_siguiente(socio)) {
      if (seleccionar_socio(socio) && !cargar_socio(socio)) return Desenlace::kFallido;
    }
    return estado == Estado::kFinDeArchivo ? Desenlace::kHecho : Desenlace::kFallido;
  }

  bool crear_trabajo(const NombreTrabajo& nombre) {
    const Estructura estructura{.longitud_registro = sizeof(RegCargoAnual),
                                .llaves = {llave_unica({{1, sizeof(LlaveCargoAnual)}})},
                                .tamano_pagina = 512};
    return correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kCrear,
                               Btrv{}.crear(nombre, estructura.codificar())) &&
           correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kAbrir,
                               trabajo_.abrir({}, nombre, Modo::kAcelerado, area_de(cargo_)));
  }

  bool seleccionar_socio(const RegCliente& socio) {
    if (!socio.activo()) return false;
    if (socio.llave.agencia != fondo_.agencia_fondo) leer_parametros_prevision(socio.llave.agencia);
    if (fondo_.cuota_anual_fondo.es_cero()) return false;
    return es_primero_de_enero() || socio.fecha_ingreso_cliente.mes_dia() <= hoy().mes_dia();
  }

  /// The agency's settings of the year, in its lowest currency; without any, the charge is zero.
  /// Those of a later agency are not kept: they would pass for that agency's, without their charge.
  void leer_parametros_prevision(const Texto<4>& agencia) {
    fondo_ = {agencia, hoy().anio(), kMonedaNacional};
    RegParametroPrevision leido = fondo_;
    const Estado estado = fondos_.leer_desde(leido);
    if (correcto(estado) && leido.agencia_fondo == agencia &&
        leido.anio_fondo == fondo_.anio_fondo) {
      fondo_ = leido;
    }
    // The run goes on with the other agencies, but its caller must know that it has to be repeated.
    if (!es_habitual(estado)) marco_.area().marcar_cancelacion();
  }

  /// One transaction, so that two runs cannot both find the account missing, and last year's is not
  /// lost without the new one. False if the run cannot go on.
  bool cargar_socio(const RegCliente& socio) {
    if (!fondo_.cuota_anual_fondo.es_valido()) return false;
    Transaccion transaccion{marco_};
    if (!transaccion) return false;
    std::optional<RegCuentaPrevision> debida;
    Desenlace desenlace =
        es_primero_de_enero() ? revisar_anio_anterior(socio.llave, debida) : Desenlace::kHecho;
    if (desenlace == Desenlace::kHecho) desenlace = abrir_cuenta_anual(socio.llave);
    // Last year's account leaves only once the new one stands: inside a transaction of the
    // caller's, which a failure does not undo, the member keeps one of them.
    if (desenlace != Desenlace::kFallido && debida && !quitar(*debida)) {
      desenlace = Desenlace::kFallido;
    }
    // Also for an omitted member: an account may have been deleted, or the file just made.
    if (desenlace == Desenlace::kFallido || !transaccion.confirmar()) return false;
    return desenlace == Desenlace::kOmitido || anotar_cargo(socio);
  }

  /// The rule of 1 January. The first of last year's accounts that is still owed, `debida`, is to
  /// be replaced by the new one; a member with one paid up before it waits for the anniversary.
  Desenlace revisar_anio_anterior(const LlaveCuentaSocio& socio,
                                  std::optional<RegCuentaPrevision>& debida) {
    const Digitos<4> anio_anterior = hoy().anio().valor().value_or(0) - 1;
    Desenlace desenlace = Desenlace::kHecho;
    RegCuentaPrevision cuenta{{socio.agencia, socio.socio, 0, kMonedaNacional}};
    Estado estado = cuentas_.leer_desde(cuenta);
    if (fin_de_datos(estado)) return desenlace;
    for (; correcto(estado) && cuenta.llave.socio() == socio;
         estado = cuentas_.leer_siguiente(cuenta)) {
      if (cuenta.llave.anio_cuenta != anio_anterior) continue;
      if (!cuenta.saldo_cuenta.es_cero()) {
        debida = cuenta;
        return desenlace;
      }
      desenlace = Desenlace::kOmitido;
    }
    return correcto(estado) || estado == Estado::kFinDeArchivo ? desenlace : Desenlace::kFallido;
  }

  /// Deletes `cuenta`, read again by its key: the delete takes the record last read.
  bool quitar(RegCuentaPrevision cuenta) {
    return correcto(cuentas_.leer(cuenta)) &&
           correcto(diario_.escribir(cuentas_, Operacion::kBorrar, cuenta));
  }

  Desenlace abrir_cuenta_anual(const LlaveCuentaSocio& socio) {
    RegCuentaPrevision cuenta{{socio.agencia, socio.socio, fondo_.anio_fondo, fondo_.moneda_fondo}};
    Estado estado = cuentas_.leer(cuenta);
    if (correcto(estado)) return Desenlace::kOmitido;
    if (estado != Estado::kNoEncontrado) return Desenlace::kFallido;

    cuenta.fecha_ultimo_movimiento = hoy();
    cuenta.saldo_cuenta = ImporteEmpacado{fondo_.cuota_anual_fondo.valor().absoluto()};
    cuenta.fecha_vencimiento_cuota = fecha_vencimiento_cuota();
    cuenta.sello = SelloCuenta::de(marco_.area(), hoy(), ahora().hora);
    estado = diario_.escribir(cuentas_, Operacion::kInsertar, cuenta);
    if (estado == Estado::kDuplicado) return Desenlace::kOmitido;
    return correcto(estado) ? Desenlace::kHecho : Desenlace::kFallido;
  }

  Fecha fecha_vencimiento_cuota() const {
    const Digitos<3>& plazo = fondo_.plazo_vencimiento_fondo;
    return plazo.es_cero() ? Fecha{} : sumar_dias(marco_.area(), hoy(), plazo).value_or(Fecha{});
  }

  bool anotar_cargo(const RegCliente& socio) {
    cargo_ = {.llave = {socio.llave.agencia, socio.grupo, fondo_.moneda_fondo, socio.llave.socio},
              .nombre = socio.nombre_socio,
              .fecha_ingreso = socio.fecha_ingreso_cliente,
              .importe = ImporteSinSigno{fondo_.cuota_anual_fondo.valor()}};
    return correcto_o_mostrado(marco_.area(), kTrabajoCargoAnual, Operacion::kInsertar,
                               trabajo_.operar(Operacion::kInsertar));
  }

  const Fecha& hoy() const { return marco_.area().fecha_proceso; }
  bool es_primero_de_enero() const { return hoy().mes_dia() == "0101"; }

  Marco marco_{"OPRET09"};
  Diario diario_{marco_, "OPRET09"};
  ArchivoSocios socios_{marco_, "OCLIA01", Modo::kLectura};
  ArchivoFondos fondos_{marco_, "OPREA01", Modo::kLectura};
  ArchivoCuentasPrevision cuentas_{marco_, "OPREA02"};
  RegParametroPrevision fondo_;  ///< Of the agency whose members are being read.
  RegCargoAnual cargo_;
  ArchivoDirecto trabajo_;
};

const Alta<Opret09> kAlta{"OPRET09A"};
const SegundoNombre kSegundoNombre{"OPRET09A", "OPRET09"};

}  // namespace
}  // namespace zun
