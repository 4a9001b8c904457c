/*
 * Produces a balance report in two passes. First, each selected account is completed from the
 * tables and stored in the work file; then the listing reads the lines back in the order asked for
 * and prints them in blocks. A change of block prints the totals of the previous one before it
 * sets the new label and asks for a page. Both passes keep the last row found in each table, to
 * spare repeated lookups. A false answer from a step stops the pass, and the listing is marked
 * complete only after the last totals.
 */
#include "programa/reportes/saldos.h"

#include <utility>

#include "plataforma/reloj.h"

namespace zun {
namespace {

constexpr int kTipoLetra = 15;
constexpr int kAncho = 178;
constexpr int kAltoCabecera = 9;
// Shared by the detail and totals lines. The totals mask has 16 characters, so 162 + 16 ends
// exactly at the width of 178.
constexpr std::size_t kColSaldo = 162;

// Stored with each line when it is taken in, and compared again at printing, to choose the counter
// and what the document column shows.
constexpr std::string_view kVigente = "1";
constexpr std::string_view kRetirado = "2";

/// Its pages keep the institution's own heading.
constexpr std::string_view kSinAgencia = "0000";

Membrete membrete_de(std::string_view programa, std::size_t col_hora) {
  return {.programa = programa,
          .col_programa = 99,
          .col_practicas = 99,
          .col_rotulos = 161,
          .col_pagina = 172,
          .col_fecha = 169,
          .col_hora = col_hora,
          .control_hora = Control::kDoble};
}

// The order matters: the codes are unpacked by position when the location key is built for
// printing.
CodigosUbicacion ubicacion_de(const RegCliente& socio) {
  return {socio.primera_ubicacion, editar_codigo("99", socio.segunda_ubicacion),
          socio.tercera_ubicacion, socio.cuarta_ubicacion};
}

}  // namespace

// The titles are handed over as a callback because the block label in them changes during the run.
// It holds this object's address, so the report must stay where it was built. The time is taken
// here, before the accounts are gathered, and later printed as the listing's hour.
template <class Bloque>
ReporteDeSaldos<Bloque>::ReporteDeSaldos(const PerfilSaldos<Bloque>& perfil, TablasDeSaldos& tablas,
                                         ArchivoDeTrabajo<Registro>& trabajo)
    : perfil_(perfil),
      tablas_(tablas),
      trabajo_(trabajo),
      listado_(tablas.marco, membrete_de(perfil.programa, perfil.col_hora), kAltoCabecera,
               [this] { return titulos(); }),
      hora_de_inicio_(ahora().hora) {}

// The tables. An entry that is not there prints what stands for it; one that cannot be read
// ends the run.

template <class Bloque>
bool ReporteDeSaldos<Bloque>::pasar_a_agencia(const Texto<4>& agencia) {
  // A failed lookup leaves the row empty, so the next call tries the table again instead of taking
  // the old row for an answer.
  if (agencia_ && agencia_->agencia == agencia) return true;
  agencia_ = tablas_.agencias.buscar({.agencia = agencia, .cabecera = {agencia}});
  return agencia_.has_value();
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::pasar_a_socio(const LlaveCuentaSocio& socio) {
  if (socio_ && socio_->llave == socio) return true;
  socio_ = tablas_.socios.buscar(
      {.llave = socio, .nombre_socio = "****   CLIENTE NO REGISTRADO    ***", .grupo = 1});
  return socio_.has_value();
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::pasar_a_moneda(const Bloque& bloque) {
  // The agency is compared too, since the same currency code under another agency is a separate
  // lookup.
  if (moneda_ && moneda_->agencia == bloque.agencia && moneda_->cod_moneda == bloque.moneda) {
    return true;
  }
  moneda_ = leer_moneda(tablas_.monedas, tablas_.marco.area(), bloque.agencia, bloque.moneda);
  return moneda_.has_value();
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::pasar_a_ubicacion(const Registro& cuenta) {
  const auto& [primero, segundo, tercero, cuarto] = cuenta.ubicacion;
  // The key comes from the codes in the work record, not from the member row, which by now belongs
  // to the last account taken in. The agency's 4 characters and the 10 fixed zeros leave 10 of the
  // 24 for the four codes.
  const Texto<24> llave =
      unir(cuenta.bloque.agencia, "00", primero, "00", segundo, "0", tercero, "0", cuarto, "0000");
  if (ubicacion_ && ubicacion_->llave == llave) return true;
  ubicacion_ = tablas_.ubicaciones.buscar({.llave = llave});
  return ubicacion_.has_value();
}

// The work file.

template <class Bloque>
bool ReporteDeSaldos<Bloque>::pasar_a_cuenta(const Bloque& bloque, const Texto<8>& socio) {
  // Stops at the first failure. A true answer means that the agency, member and currency rows are
  // all present, which the code that dereferences them relies on.
  return pasar_a_agencia(bloque.agencia) && pasar_a_socio({bloque.agencia, socio}) &&
         pasar_a_moneda(bloque);
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::agregar(Bloque bloque, const Texto<8>& socio,
                                      const SaldoAFecha& cifras) {
  if (!pasar_a_cuenta(bloque, socio)) return false;
  // Skipping is not a failure, so the run goes on. A retired member with 5.00 is kept, and so is a
  // current one with 0.00.
  if (cifras.saldo.es_cero() && socio_->retirado()) return true;
  // The group must be in place before the block is copied into both keys below, because printing
  // compares blocks to find where one ends.
  bloque.grupo = socio_->grupo;
  // The line carries what printing needs of the member, currency and agency, so those tables are
  // not read again after the sort.
  return trabajo_.agregar({.bloque = bloque,
                           .socio = socio,
                           .bloque_por_nombre = bloque,
                           .nombre = socio_->nombre_socio,
                           .fecha_ultimo_movimiento = cifras.fecha_ultimo_movimiento,
                           .saldo = cifras.saldo,
                           .nombre_moneda = moneda_->nombre_moneda,
                           .cabecera_agencia = agencia_->cabecera,
                           .estado_socio = socio_->retirado() ? kRetirado : kVigente,
                           .documento = socio_->documento,
                           .direccion = socio_->direccion,
                           .ubicacion = ubicacion_de(*socio_),
                           .fecha_nacimiento = socio_->fecha_nacimiento,
                           .fecha_ingreso = socio_->fecha_ingreso_cliente});
}

// The listing.

template <class Bloque>
void ReporteDeSaldos<Bloque>::listar(Orden orden, bool seleccion_entera) {
  // Closes the listing on every way out, including when it was not opened.
  const AlSalir terminar{[this] { listado_.cerrar(); }};
  if (!seleccion_entera || !listado_.abrir({perfil_.programa, kTipoLetra, kAncho})) return;
  listado_.cambiar_hora(hora_de_inicio_);
  // No later record triggers the totals of the last block, so they are written here. If nothing
  // was taken in, the listing is completed without a totals line.
  if (trabajo_.releer(orden, [this](const Registro& cuenta) { return imprimir(cuenta); }) &&
      totales_grupo()) {
    listado_.completar();
  }
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::imprimir(const Registro& cuenta) {
  // The first record also differs, because no block is set yet; its totals are still zero, so
  // nothing is written before its heading. The old totals must come before the new block replaces
  // the label and asks for a page.
  if (bloque_ != cuenta.bloque && (!totales_grupo() || !empezar_bloque(cuenta))) return false;
  if (!pasar_a_ubicacion(cuenta)) return false;
  ++(cuenta.estado_socio == kRetirado ? totales_.retirados : totales_.vigentes);
  totales_.saldo += cuenta.saldo.valor();
  return listado_.escribir(Control::kSimple, detalle(cuenta, *ubicacion_));
}

template <class Bloque>
bool ReporteDeSaldos<Bloque>::empezar_bloque(const Registro& cuenta) {
  const Bloque& bloque = bloque_.emplace(cuenta.bloque);
  // The description is looked up again only if the agency or group changes; blocks that differ in
  // something else, such as currency, share it.
  if (!grupo_ || grupo_->agencia != bloque.agencia || grupo_->codigo != bloque.grupo) {
    grupo_ = tablas_.descripciones.buscar({bloque.agencia, bloque.grupo, bloque.grupo});
    if (!grupo_) return false;
  }
  // The label must be set before the new page is asked for, or the titles could name the previous
  // block.
  rotulo_del_bloque_ = perfil_.rotular(cuenta).en(0, grupo_->descripcion);
  if (bloque.agencia != kSinAgencia) listado_.cambiar_institucion(cuenta.cabecera_agencia);
  listado_.pedir_pagina_nueva();
  return true;
}

/// A block with no current member and nothing to add up has no totals line.
template <class Bloque>
bool ReporteDeSaldos<Bloque>::totales_grupo() {
  // Taking and clearing the totals in one step starts the next block from zero even when no line
  // is written. Retired members alone do not force a line: two with 5.00 and -5.00 add up to zero
  // and print none.
  const Totales totales = std::exchange(totales_, {});
  if (totales.vigentes == 0 && totales.saldo.es_cero()) return true;
  return listado_.escribir(Control::kDoble,
                           Linea{}
                               .en(0, "SOCIOS VIGENTES :")
                               .en(22, editar("ZZZ,ZZZ", totales.vigentes))
                               .en(32, "RETIRADOS :")
                               .en(44, editar("ZZZ,ZZZ", totales.retirados))
                               .en(150, "TOTAL")
                               .en(kColSaldo, editar("-----,---,--9.99", totales.saldo)));
}

template <class Bloque>
Linea ReporteDeSaldos<Bloque>::detalle(const Registro& cuenta,
                                       const RegUbicacion& ubicacion) const {
  // For a retired member the word takes the place of the document number, and the document type
  // keeps its default.
  const Documento documento =
      cuenta.estado_socio == kRetirado ? Documento{.numero = "RETIRADO"} : cuenta.documento;
  // The location is cut to 21 characters, so from column 119 it ends just before the entry date at
  // 140.
  return Linea{}
      .en(0, cuenta.socio)
      .en(9, documento.tipo)
      .en(12, documento.numero)
      .en(31, cuenta.nombre)
      .en(67, editar_fecha(cuenta.fecha_ultimo_movimiento))
      .en(78, cuenta.direccion)
      .en(119, ubicacion.texto.primeros(21))
      .en(140, editar_fecha(cuenta.fecha_ingreso))
      .en(151, editar_fecha(cuenta.fecha_nacimiento))
      .en(kColSaldo, editar(perfil_.formato_saldo, cuenta.saldo));
}

template <class Bloque>
std::vector<Renglon> ReporteDeSaldos<Bloque>::titulos() const {
  // Each call rebuilds the titles, so they carry the label of the block in progress.
  const Linea raya = Linea{}.raya(0, kAncho + 1);
  return {{Control::kDoble, Linea{}.en(78, perfil_.titulo)},
          {Control::kSimple, rotulo_del_bloque_},
          {Control::kSimple, raya},
          {Control::kSimple,
           Linea{}.en(0, "CODIGO").en(68, "FECHA U.").en(144, "FECHA").en(155, "FECHA")},
          {Control::kSimple, Linea{}
                                 .en(0, "CLIENTE")
                                 .en(15, "DOCUMENTO")
                                 .en(39, "APELLIDOS Y NOMBRES")
                                 .en(69, "MOVTO.")
                                 .en(89, "D O M I C I L I O")
                                 .en(120, "UBICACION GEOGRAFICA")
                                 .en(143, "INGRESO")
                                 .en(153, "NACIMIENTO")
                                 .en(167, "S A L D O")},
          {Control::kSimple, raya}};
}

// The template bodies are in this source file, so another kind of block needs its own
// instantiation here.
template class ReporteDeSaldos<BloqueSaldosZundaliver>;
template class ReporteDeSaldos<BloqueSaldosPrevision>;

}  // namespace zun
