/*
 * Lays out a payroll run's listing, 107 columns wide, and keeps its two running totals. Credits
 * are written through `listado_`, which is given the page headings, and add to the totals;
 * rejected lines and the closing total go straight to the underlying report. `abrir` must come
 * first, since it zeroes the totals, and `total` last, since it prints what the credits have added
 * up to.
 */
#include "programa/procesos/listado_abonos.h"

#include <algorithm>
#include <vector>

#include "plataforma/caracteres.h"

namespace zun {
namespace {

constexpr int kAncho = 107;
constexpr int kAltoCabecera = 9;
constexpr std::string_view kFormatoSaldo = "-,---,---,---,---.--";
constexpr std::string_view kFormatoAbono = "ZZZ,ZZZ,ZZZ.ZZ";

Membrete membrete_de(const PerfilPlanilla& perfil) {
  return {.programa = perfil.programa,
          .col_programa = 67,
          .col_rotulos = 89,
          .col_pagina = 100,
          .col_fecha = 97,
          .col_hora = 102,
          .formato_pagina = "ZZZ,ZZZ"};
}

std::vector<Renglon> titulos_de(const PerfilPlanilla& perfil) {
  Linea rotulos;
  rotulos.en(1, "C.CAJA")
      .en(10, "CLIENTE")
      .en(27, "APELLIDOS Y NOMBRE")
      .en(57, "SALDO ANTERIOR")
      .en(78, "ABONO")
      .en(91, "NUEVO  SALDO");
  return {{Control::kDoble, Linea{}.en(27, perfil.titulo)},
          {Control::kDoble, Linea{}.raya(0, kAncho)},
          {Control::kSimple, rotulos},
          {Control::kSimple, Linea{}.raya(0, kAncho)}};
}

// Credit and total lines share these columns, which leave little slack: the credit's 14 characters
// from 73 end where the new balance starts, and its 20 from 87 end at `kAncho`. The new balance is
// computed here, so 1,500.00 and 200.00 give 1,700.00.
Linea con_importes(Importe saldo_anterior, Importe importe) {
  return Linea{}
      .en(52, editar(kFormatoSaldo, saldo_anterior))
      .en(73, editar(kFormatoAbono, importe))
      .en(87, editar(kFormatoSaldo, saldo_anterior + importe));
}

}  // namespace

// The heading callback holds `perfil` by reference, so the profile must outlive this object.
ListadoAbonos::ListadoAbonos(Marco& marco, const PerfilPlanilla& perfil)
    : marco_(marco),
      perfil_(perfil),
      listado_(marco, membrete_de(perfil), kAltoCabecera,
               [&perfil] { return titulos_de(perfil); }) {}

bool ListadoAbonos::abrir() {
  total_saldo_anterior_ = total_abonos_ = {};
  marco_.area().titulo_opcion = "Actualización Cuenta Corriente Zundaliveras Abonos"_ansi;
  return listado_.abrir({perfil_.programa, 10, kAncho});
}

bool ListadoAbonos::abono(const CodigoPlanilla& codigo, const Digitos<8>& socio,
                          const Texto<35>& nombre, Importe saldo_anterior, Importe importe) {
  total_saldo_anterior_ += saldo_anterior;
  total_abonos_ += importe;
  Linea linea = con_importes(saldo_anterior, importe);
  // Cutting the name to 31 characters from column 20 leaves column 51 blank before the old
  // balance.
  return listado_.escribir(Control::kSimple,
                           linea.en(0, codigo).en(11, socio).en(20, nombre.primeros(31)));
}

bool ListadoAbonos::no_registrado(const CodigoPlanilla& codigo, Importe importe) {
  return rechazo(codigo, perfil_.no_registrado, importe);
}

bool ListadoAbonos::ilegible(const CodigoPlanilla& codigo) {
  return rechazo(codigo, "******* IMPORTE NO VALIDO   ***", {});
}

/// The total stays on the page of the last credit, however full.
bool ListadoAbonos::total() {
  return reporte().escribir_linea_reporte(
      Control::kSimple, con_importes(total_saldo_anterior_, total_abonos_).en(18, "TOTAL"));
}

/// These lines do not count toward the length of the page.
bool ListadoAbonos::rechazo(CodigoPlanilla codigo, std::string_view motivo, Importe importe) {
  // The code comes straight from the file, and must not command the printer.
  std::ranges::replace_if(area_de(codigo), es_de_control, ' ');
  // A direct write bypasses the heading check that `listado_` offers, so it is made first; if it
  // fails, no line is written.
  return listado_.escribir_cabecera_si_toca() &&
         reporte().escribir_linea_reporte(
             Control::kSimple,
             Linea{}.en(0, codigo).en(20, motivo).en(73, editar(kFormatoAbono, importe)));
}

}  // namespace zun
