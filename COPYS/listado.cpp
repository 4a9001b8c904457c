#include "COPYS/listado.h"

#include <utility>

#include "plataforma/reloj.h"

namespace zun {

Listado::Listado(Marco& marco, const Membrete& membrete, int alto_cabecera,
                 std::function<std::vector<Renglon>()> titulos)
    : marco_(marco),
      reporte_(marco),
      membrete_(membrete),
      alto_cabecera_(alto_cabecera),
      titulos_(std::move(titulos)) {}

bool Listado::abrir(const DatosReporte& datos, int pagina_anterior) {
  institucion_ = marco_.area().cabecera_institucion;
  hora_ = ahora().hora;
  pagina_ = pagina_anterior;
  toca_cabecera_ = true;
  return reporte_.abrir_reporte(datos);
}

bool Listado::escribir(Control control, const Linea& linea, int alto) {
  if (!escribir_cabecera_si_toca() || !reporte_.escribir_linea_reporte(control, linea)) {
    return false;
  }
  // The count has two digits, so a page length of 99 or more means continuous paper.
  contador_lineas_ = (contador_lineas_ + alto) % 100;
  if (Digitos<4>{contador_lineas_} > marco_.area().lineas_por_pagina) pedir_pagina_nueva();
  return true;
}

bool Listado::escribir_cabecera_si_toca() {
  if (!std::exchange(toca_cabecera_, false)) return true;
  ++pagina_;
  if (!escribir_membrete()) return false;
  for (const auto& [control, linea] : titulos_()) {
    if (!reporte_.escribir_linea_reporte(control, linea)) return false;
  }
  contador_lineas_ = alto_cabecera_;
  return true;
}

bool Listado::escribir_membrete() {
  const AreaComun& area = marco_.area();
  Linea primera;
  primera.en(0, institucion_.primera)
      .en(membrete_.col_programa, membrete_.programa)
      .en(membrete_.col_rotulo_pagina, "PAGINA.-")
      .en(membrete_.col_pagina, editar(membrete_.formato_pagina, pagina_));
  Linea segunda;
  segunda.en(0, institucion_.segunda)
      .en(membrete_.col_rotulos, "FECHA.-")
      .en(membrete_.col_fecha, editar_fecha(area.fecha_proceso));
  if (area.en_practicas() && membrete_.col_practicas) {
    segunda.en(*membrete_.col_practicas, "PRACTICAS");
  }
  Linea tercera;
  tercera.en(membrete_.col_rotulos, membrete_.rotulo_hora)
      .en(membrete_.col_hora, editar_hora(hora_, membrete_.formato_hora));

  return reporte_.escribir_linea_reporte(Control::kPaginaNueva, primera) &&
         reporte_.escribir_linea_reporte(Control::kSimple, segunda) &&
         reporte_.escribir_linea_reporte(membrete_.control_hora, tercera);
}

}  // namespace zun
