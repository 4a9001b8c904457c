#pragma once

#include <string_view>

#include "COPYS/impresion.h"
#include "COPYS/marco.h"
#include "plataforma/edicion.h"
#include "plataforma/llamadas.h"

namespace zun {

/// What goes to the print service with each line.
struct FormatoImpresion {
  std::string_view titulo;
  int ancho;
  int tipo_letra;
};

/// One program's jobs on the suite's print service, one at a time. The first line starts a job.
class TrabajoImpresion {
 public:
  explicit TrabajoImpresion(Marco& marco) : marco_(marco) {}

  /// The service answers through the common area's cancellation switch.
  void enviar(const FormatoImpresion& formato, std::string_view cod_impresora, const Linea& linea) {
    solicitud_ = {.titulo_impresion = formato.titulo,
                  .linea_impresion = linea.texto(),
                  .comando_impresion = kImprimirLinea,
                  .ancho_impresion = formato.ancho,
                  .cod_impresora = cod_impresora,
                  .tipo_letra_impresion = formato.tipo_letra};
    llamar("Impresoras", marco_.area(), solicitud_);
  }

  /// The request otherwise still holds the last line.
  void terminar() {
    solicitud_.comando_impresion = kFinDeTrabajo;
    llamar("Impresoras", marco_.area(), solicitud_);
  }

  const SolicitudImpresion& solicitud() const { return solicitud_; }

 private:
  Marco& marco_;
  SolicitudImpresion solicitud_;
};

}  // namespace zun
