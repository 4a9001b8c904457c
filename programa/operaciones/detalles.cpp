/*
 * Writes the details of a posted operation: the teller's text, an interface record that points to
 * it, and a copy of each accounting line. crear_detalle_operacion first looks for an accounting
 * line and opens a transaction only if there is one. The text's record then serves as the model
 * for those of the lines, which share its key except for type and sequence. Each line is also
 * offered to caja_, which must be the object that stored the cash movement.
 */
#include "programa/operaciones/detalles.h"

#include <bit>
#include <tuple>

#include "COPYS/transaccion.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

/// A damaged amount must not turn into a figure.
template <class Campo>
Campo desempacar(Importe importe) {
  const auto centimos = importe.centimos();
  // An amount of 12.34 becomes 1234, padded to the width of the field; one that cannot be unpacked
  // fills the field with '#'.
  return centimos ? Campo{*centimos} : relleno_de<Campo>('#');
}

TextoDetalle cuerpo_de(const RegAsientoContable& linea) {
  // The cast copies the structure byte for byte and compiles only while both types have the same
  // size, so a field changed in CuerpoAsiento needs a matching change in TextoDetalle. Unreadable
  // stamp fields become 0, unlike amounts.
  return std::bit_cast<TextoDetalle>(
      CuerpoAsiento{.agencia = linea.agencia,
                    .referencia = linea.referencia,
                    .auxiliar = linea.auxiliar,
                    .importe = desempacar<DigitosConSigno<15>>(linea.importe.valor()),
                    .segundo_importe = desempacar<Digitos<15>>(linea.segundo_importe.valor()),
                    .reservado_120 = linea.reservado_120,
                    .usuario = linea.usuario.valor().value_or(0),
                    .terminal = linea.terminal.valor().value_or(0),
                    .hora = linea.hora.valor().value_or(0),
                    .ind_grabacion = linea.ind_grabacion,
                    .fecha = linea.fecha.valor().value_or(0)});
}

RegDetalleOperacion detalle_de_texto(const AreaComun& area, const OperacionAbonada& abonada,
                                     const TextoDetalle& texto) {
  const auto& [operacion, tipo, cuenta, inicio] = abonada;
  // The voucher seeks the details under the agency of the operation's type.
  return {.llave = {.cuenta = {tipo.cod_agencia_tipo, cuenta.cod_cliente_cuenta,
                               cuenta.cod_moneda_cuenta},
                    .fecha_detalle = area.fecha_proceso,
                    .hora_detalle = ahora().hora,
                    .oficina_detalle = operacion.cod_oficina_operacion,
                    .clase_detalle = tipo.cod_documento_tipo,
                    .operacion_detalle = unir("00", operacion.num_operacion),
                    .tipo_detalle = kDetalleDeTexto,
                    .secuencia_detalle = 1},
          .cuerpo_detalle = texto,
          .comprobante_detalle = Digitos<15>{},
          .caja_detalle = operacion.cod_caja,
          .cajero_detalle = operacion.cod_cajero,
          .sesion_detalle = operacion.num_sesion_caja,
          .sello = SelloGrabacion::de(area, area.fecha_proceso)};
}

}  // namespace

void Detalles::crear_detalle_operacion(const OperacionAbonada& abonada, const TextoDetalle& texto) {
  if (abonada.operacion.importe_operacion.es_cero()) return;
  LineasContables lineas{marco_, abonada};
  // This reads the first line, which grabar_lineas then finds as the current one. Finding none, or
  // a failed read, ends the work before anything is written.
  if (!correcto(lineas.avanzar())) return;
  Transaccion transaccion{marco_};
  auto detalle = detalle_de_texto(marco_.area(), abonada, texto);
  // A failure has been shown, and the operation stays posted without its details.
  std::ignore = transaccion && grabar(detalle) && grabar_interfaz_contable(abonada.tipo, detalle) &&
                grabar_lineas(lineas, detalle) && transaccion.confirmar();
}

// The detail comes by value, so changing its type, sequence and body leaves the caller's text
// record as it was.
bool Detalles::grabar_lineas(LineasContables& lineas, RegDetalleOperacion detalle) {
  detalle.llave.tipo_detalle = kDetalleDeAsiento;
  detalle.llave.secuencia_detalle = 0;
  Estado estado = Estado::kCorrecto;
  // Starts as correct because the first line has already been read; advancing before the first
  // pass would skip it.
  for (; correcto(estado); estado = lineas.avanzar()) {
    // Counting from 0, the lines get 1, 2, 3 and so on. The first has the same sequence as the
    // text, and only tipo_detalle keeps their keys apart.
    detalle.llave.secuencia_detalle.incrementar();
    detalle.cuerpo_detalle = cuerpo_de(lineas.actual());
    if (!caja_.enlazar_movimiento_caja(lineas.actual()) || !grabar(detalle)) return false;
  }
  // Only the end of the lines counts as success; a read that fails midway gives false, and the
  // transaction is not confirmed.
  return fin_de_datos(estado);
}

bool Detalles::grabar(RegDetalleOperacion& detalle) {
  return correcto(diario_.escribir(detalles_, Operacion::kInsertar, detalle));
}

bool Detalles::grabar_interfaz_contable(const TipoOperacion& tipo,
                                        const RegDetalleOperacion& texto) {
  // Date, time, key and stamp are copied from the text's record and not taken anew, so
  // llave_detalle leads to exactly that record in OZUNA10.
  RegInterfazContable interfaz{.agencia = tipo.cod_agencia_tipo,
                               .fecha = texto.llave.fecha_detalle,
                               .hora = texto.llave.hora_detalle,
                               .cod_tipo_operacion = unir("0", tipo.cod_tipo_operacion),
                               .cod_modulo = tipo.cod_modulo,
                               .cod_operacion = tipo.cod_operacion,
                               .nombre_tipo_operacion = tipo.nombre_tipo_operacion,
                               .archivo_detalle = "OZUNA10",
                               .llave_detalle = texto.llave,
                               .sello = texto.sello};
  return correcto(diario_.escribir(interfaz_, Operacion::kInsertar, interfaz));
}

}  // namespace zun
