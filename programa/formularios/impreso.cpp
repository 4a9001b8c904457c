/*
 * Prints a document line by line and logs each line that was not cancelled. `empezar` must come
 * first, as it fills the part of the log record that stays the same for the whole document.
 * `imprimir_linea` then sends a line and, through `registrar_linea_impresa`, completes that record
 * and inserts it. The record is kept between lines, and its sequence number ties them together.
 */
#include "programa/formularios/impreso.h"

#include <tuple>
#include <utility>

#include "plataforma/reloj.h"

namespace zun {

std::optional<Texto<60>> leer_mensaje(ArchivoMensajes& mensajes, const Texto<4>& agencia) {
  const Texto<60> texto = mensajes.consultar({agencia}).texto;
  return texto.en_blanco() ? std::nullopt : std::optional(texto);
}

Impreso::Impreso(Marco& marco, std::string_view programa, ClaseDeImpreso clase)
    : marco_(marco), programa_(programa), clase_(std::move(clase)) {}

void Impreso::empezar(const OperacionImpresa& datos) {
  const auto& [operacion, tipo, cliente, moneda] = datos;
  // Assigning the whole record also resets the fields not named here, among them the sequence, so
  // nothing of the previous document carries over.
  registro_ = {.agencia_impresa = marco_.area().cod_agencia,
               .fecha_impresa = marco_.area().fecha_proceso,
               .oficina_impresa = unir("000", operacion.cod_oficina_operacion),
               .canal_impresa = operacion.codigo_canal,
               .modulo_impresa = unir("0", tipo.cod_modulo),
               .tipo_operacion_impresa = unir("0", tipo.cod_tipo_operacion),
               .operacion_impresa = unir("00", tipo.cod_operacion),
               .num_operacion_impresa = unir("00", operacion.num_operacion),
               .descripcion_impresa = tipo.nombre_tipo_operacion,
               .clase_documento_impresa = clase_.codigo,
               .programa_impresa = programa_,
               .nombre_socio_impresa = cliente.nombre_socio,
               .moneda_impresa = unir("0", moneda.cod_moneda),
               .importe_impresa = operacion.importe_operacion};
}

bool Impreso::imprimir_linea(const FormatoImpresion& formato, const Linea& linea) {
  trabajo_.enviar(formato, impresora_.codigo(), linea);
  // Cancellation is known only after sending. The job is ended here, so a caller that gets false
  // just stops, as `Boleta` does.
  if (marco_.area().cancelado()) {
    trabajo_.terminar();
    return false;
  }
  registrar_linea_impresa(linea);
  return true;
}

void Impreso::registrar_linea_impresa(Linea linea) {
  const SolicitudImpresion& solicitud = trabajo_.solicitud();
  // These fields are taken from the request once, at the first line, and repeated in the later
  // records. The line has been sent by then.
  if (registro_.secuencia_impresa.es_cero()) {
    registro_.datos_solicitud_impresa = unir(solicitud.ceros_506, solicitud.cod_impresora);
    registro_.letra_impresa = solicitud.tipo_letra_impresion;
    registro_.destino_impresa = solicitud.destino_impresion;
  }
  // `linea` is a copy, so the mark reaches the log alone. The deposit form marks sequence 0, its
  // first line, at columns 50 and 115.
  if (registro_.secuencia_impresa.valor() == clase_.secuencia_marcada) {
    for (const std::size_t columna : clase_.columnas_marcadas) linea.en(columna, "COPIA");
  }
  const Instante instante = ahora();
  registro_.ancho_impresa = solicitud.ancho_impresion;
  registro_.texto_impreso = linea.texto();
  registro_.usuario_impresa = marco_.area().cod_usuario;
  registro_.terminal_impresa = marco_.area().num_terminal;
  registro_.hora_impresa = instante.hora;
  registro_.fecha_grabacion_impresa = instante.fecha;
  // The member gets the document also when the log fails; "Opera87" shows that failure.
  std::ignore = lineas_.insertar(registro_);
  // The number advances even after a failed insert, so a lost line leaves a gap and its number is
  // not used again.
  registro_.secuencia_impresa.incrementar();
}

}  // namespace zun
