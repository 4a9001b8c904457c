/*
 * Finds the printer by trying one key after another, so the order of the reads is the order of
 * preference. A successful read leaves its record in registro_, and codigo() gives out the code
 * held there.
 */
#include "programa/formularios/impresora.h"

namespace zun {

bool Impresora::preparar_para_recibos() {
  // Defaults for a user without a printer record: they stand when the read finds nothing, which
  // therefore counts as success below.
  registro_.datos.descripcion_impresora = "Courier 17cpi";
  registro_.datos.codigo_impresora = "10";
  registro_.datos.ajustes_impresora = "0013";
  ArchivoImpresoras impresoras{marco_, "SCONA54", Modo::kLectura};
  const Estado estado = leer(impresoras, marco_.area().cod_usuario);
  return correcto(estado) || no_hallado(estado);
}

void Impresora::seleccionar_impresora() {
  const AreaComun& area = marco_.area();
  // What the money-laundering control prints has printer files of its own.
  const bool de_lavado = area.programa_invocador == "OLAVR02";
  ArchivoImpresoras impresoras{marco_, de_lavado ? "Scona148" : "SCONA54", Modo::kLectura};
  ArchivoImpresorasUsuario por_clave{marco_, de_lavado ? "Scona149" : "SCONA118", Modo::kLectura};

  // The chain stops at the first hit, because a further read could replace the record just found.
  const bool hallada = correcto(leer(impresoras, area.cod_oficina)) ||
                       correcto(leer_por_clave(por_clave)) ||
                       correcto(leer(impresoras, area.cod_usuario));
  // Without a general printer either, the document goes to the one held so far.
  if (!hallada) leer(impresoras, "00000000");
  cerrar(impresoras, por_clave);
}

Estado Impresora::leer(ArchivoImpresoras& impresoras, const Texto<8>& llave) {
  registro_.llave_impresora = llave;
  return impresoras.leer(registro_);
}

Estado Impresora::leer_por_clave(ArchivoImpresorasUsuario& impresoras) {
  RegImpresoraUsuario propia{marco_.area().cod_usuario, marco_.area().clave_impresion};
  const Estado estado = impresoras.leer(propia);
  // The two record layouts differ, so the fields are carried over one by one, and only after a
  // hit.
  if (correcto(estado)) registro_ = {propia.cod_usuario, propia.datos};
  return estado;
}

}  // namespace zun
