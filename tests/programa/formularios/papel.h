#pragma once

#include "COPYS/impresion.h"
#include "COPYS/prevision.h"
#include "programa/formularios/impreso.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {

/// A teller operation, with a print service that keeps its requests.
class Papel : public Ventanilla {
 protected:
  static constexpr LlaveCuentaPrevision kCuentaPrevision{"0001", "00001234", 2026, "000"};

  Papel() { conectar_impresora(); }

  void conectar_impresora() {
    sustituir("Impresoras", [this](Argumentos argumentos) {
      solicitudes_.push_back(argumento<SolicitudImpresion>(argumentos, 1));
      if (solicitudes_.size() == cancelar_en_) area_.marcar_cancelacion();
      return 0;
    });
  }

  /// Runs a form or receipt on the records of its kind. Gives what it sent: each line without its
  /// trailing blanks, and "(98)" for an end of job.
  std::vector<std::string> imprimir(std::string_view programa) {
    solicitudes_.clear();
    if (programa.starts_with("OZUN")) {
      llamar(programa, area_, operacion_, tipo_, cliente_, parametro_, cuenta_, moneda_);
    } else {
      llamar(programa, area_, operacion_, tipo_, cliente_, fondo_, prevision_, moneda_);
    }
    return enviado();
  }

  std::vector<std::string> enviado() const {
    std::vector<std::string> lineas;
    for (const SolicitudImpresion& solicitud : solicitudes_) {
      const auto& comando = solicitud.comando_impresion;
      lineas.push_back(comando == "01" ? std::string(solicitud.linea_impresion.recortado())
                                       : unir("(", comando, ")"));
    }
    return lineas;
  }

  static auto registradas() { return todos<RegLineaImpresa>("OPERA87"); }

  RegParametroPrevision fondo_{.anio_fondo = 2026,
                               .descripcion_fondo = "FONDO DE PREVISION SOCIAL",
                               .nombre_corto_fondo = "PREVISION SOCIAL"};
  RegCuentaPrevision prevision_{.llave = kCuentaPrevision};
  std::vector<SolicitudImpresion> solicitudes_;
  std::size_t cancelar_en_ = 0;  ///< The request, counted from 1, at which the user cancels.
};

}  // namespace zun
