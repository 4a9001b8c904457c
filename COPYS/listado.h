// Pages and headings, on top of the report frame.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "COPYS/area_comun.h"
#include "COPYS/proceso800.h"
#include "plataforma/edicion.h"

namespace zun {

struct Renglon {
  Control control;
  Linea linea;
};

/// Where a report puts the parts of the three lines that start each of its pages. Columns count
/// from 0.
struct Membrete {
  std::string_view programa;
  std::size_t col_programa;
  std::optional<std::size_t> col_practicas;  ///< None: the practice environment is not marked.
  std::size_t col_rotulos;                   ///< Of "FECHA.-" and the time's label.
  std::size_t col_rotulo_pagina = col_rotulos;
  std::size_t col_pagina;
  std::size_t col_fecha;
  std::size_t col_hora;
  std::string_view formato_pagina = "ZZ,ZZZ";
  std::string_view rotulo_hora = "HORA.-";
  std::string_view formato_hora = "Z9:99";
  Control control_hora = Control::kSimple;
};

/// A report job in pages. Each page starts with the letterhead (institution, program, page, process
/// date and the time at which the job was opened), followed by the report's own titles.
class Listado {
 public:
  /// `titulos` gives the lines under the letterhead, each time a page starts. A whole heading
  /// counts as `alto_cabecera` lines of the page.
  Listado(Marco& marco, const Membrete& membrete, int alto_cabecera,
          std::function<std::vector<Renglon>()> titulos);

  /// Opens the job with a heading due. Pages are numbered on from `pagina_anterior`. False if it
  /// could not, which has been shown: the program is to list nothing (see `Reporte`).
  [[nodiscard]] bool abrir(const DatosReporte& datos, int pagina_anterior = 0);
  /// A listing closed before it is completed was cut short (see `Reporte`).
  void completar() { reporte_.completar(); }
  void cerrar() { reporte_.cerrar_reporte(); }

  /// Writes a line, after the heading if one is due, and counts it as `alto` lines. The heading
  /// falls due once the count has passed the page length. False if the job failed, which has been
  /// shown: the listing ends there.
  [[nodiscard]] bool escribir(Control control, const Linea& linea, int alto = 1);

  void pedir_pagina_nueva() { toca_cabecera_ = true; }
  /// False, as `escribir`, if a line of the heading failed.
  [[nodiscard]] bool escribir_cabecera_si_toca();

  /// Heads the following pages with these lines in the place of the institution's.
  void cambiar_institucion(const CabeceraInstitucion& cabecera) { institucion_ = cabecera; }
  /// Heads them with this time in the place of that at which the job was opened.
  void cambiar_hora(const Hora& hora) { hora_ = hora; }

  int pagina() const { return pagina_; }
  Reporte& reporte() { return reporte_; }

 private:
  bool escribir_membrete();

  Marco& marco_;
  Reporte reporte_;
  Membrete membrete_;
  int alto_cabecera_;
  std::function<std::vector<Renglon>()> titulos_;
  CabeceraInstitucion institucion_;
  Hora hora_;
  int pagina_ = 0;
  int contador_lineas_ = 0;
  bool toca_cabecera_ = true;
};

}  // namespace zun
