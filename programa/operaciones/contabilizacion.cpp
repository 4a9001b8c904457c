/*
 * Builds the accounting entry of an operation and hands it to an accounting program. The entry
 * takes its reference from operacion_contable, and contabilizar_operacion adds the program that
 * keeps the lines, looked up by the operation's channel. A change of channel by
 * aplicar_cierre_automatico therefore has to come before that lookup.
 */
#include "programa/operaciones/contabilizacion.h"

#include "COPYS/canales.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"

namespace zun {

OperacionContable operacion_contable(const AreaComun& area, const OperacionCaja& operacion,
                                     const TipoOperacion& tipo) {
  return {.cod_oficina_operacion = operacion.cod_oficina_operacion,
          .cod_oficina_contable = operacion.cod_oficina_contable,
          .clasificacion = tipo.clasificacion,
          .fecha = area.fecha_proceso,
          .cod_documento_tipo = tipo.cod_documento_tipo,
          .num_operacion = operacion.num_operacion};
}

RegAsientoContable asiento_de(const AreaComun& area, const OperacionCaja& operacion,
                              const TipoOperacion& tipo, const LlaveCuentaSocio& socio,
                              const Texto<3>& moneda) {
  // One reading of the clock gives both hora and fecha, so they agree even around midnight. The
  // reference is dated on the process day instead, which may be another day.
  const Instante instante = ahora();
  return {.agencia = socio.agencia,
          .referencia = {.moneda = moneda,
                         .operacion = operacion_contable(area, operacion, tipo),
                         .lado = tipo.ind_lado_contable},
          .auxiliar = socio.socio,
          .importe = operacion.importe_operacion,
          .socio = socio.socio,
          .usuario = area.cod_usuario,
          .cod_modulo = tipo.cod_modulo,
          .cod_operacion = unir("0", tipo.cod_operacion),
          .cod_tipo_operacion = unir("0", tipo.cod_tipo_operacion),
          .nombre_tipo_operacion = tipo.nombre_tipo_operacion,
          .terminal = area.num_terminal,
          .hora = instante.hora,
          .ind_grabacion = "1",
          .fecha = instante.fecha};
}

void aplicar_cierre_automatico(const AreaComun& area, OperacionCaja& operacion) {
  // The name must match exactly; for any other process the operation keeps the channel it came
  // with.
  if (area.nombre_proceso == "CIERRE AUTOMATICO") operacion.codigo_canal = kCanalDeCierre;
}

Texto<8> programa_de_asientos(const OperacionCaja& operacion) {
  Texto<8> programa;
  // SCONR999 answers through its last argument, so programa is filled by the call and not by a
  // return value.
  llamar("SCONR999", operacion.codigo_canal, programa);
  return programa;
}

bool contabilizar_operacion(std::string_view programa, AreaComun& area, OperacionCaja& operacion,
                            const TipoOperacion& tipo, Contabilizacion& contabilizacion) {
  Texto<8> asientos = programa_de_asientos(operacion);
  // These are references into contabilizacion, so what the called program changes in asiento or
  // cabecera reaches the caller. The type's code and origen go as temporaries, and changes to
  // those are lost.
  auto& [asiento, origen, ind_movimiento_caja, cabecera] = contabilizacion;
  // The arguments are matched by position, and the code and origin are passed twice; leaving one
  // out would shift all that follow.
  llamar_y_cancelar(programa, area, asiento, Reservado<44>{}, Binario16{}, Binario16{8},
                    Digitos<4>{tipo.cod_contable_tipo}, Texto<4>{origen}, operacion.glosa_operacion,
                    cabecera, operacion.cod_caja, operacion.cod_cajero, ind_movimiento_caja,
                    operacion.num_sesion_caja, Digitos<4>{tipo.cod_contable_tipo}, Texto<4>{origen},
                    asientos);
  // The outcome is read from the cancellation mark in the common area, as the call itself returns
  // nothing that is used here.
  return !area.cancelado();
}

}  // namespace zun
