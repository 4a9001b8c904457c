/*
 * Composes the text of a deposit form and looks up the cashier's print format, but prints nothing
 * itself. `Boleta` first asks for the format, which stays in the common area and decides whether
 * the narrow receipt is called. It then has the form composed: eight heading lines, followed by
 * ten rows for movements and signature. Heading lines repeat much of the operation on both halves,
 * the left from column 0 and the right from column 60.
 */
#include "programa/formularios/boleta.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "plataforma/reloj.h"

namespace zun {
namespace {

/// A cashier in the suite's user file.
struct RegFormatoCajero {
  Texto<8> cod_usuario;
  Reservado<1> reservado_8;
  Texto<1> formato_cajero;
  Reservado<383> reservado_10;
};
static_assert(sizeof(RegFormatoCajero) == 393);

// The cuts keep neighbours apart: 13 characters of the gloss from column 25 end at 37, before
// "RUC:" at 39, and 19 from column 78 end at 96, before "RUC :" at 98.
Linea linea_del_cajero(const AreaComun& area, const OperacionCaja& operacion) {
  Linea linea;
  linea.en(0, "CAJERO :").en(9, editar_codigo("999999", area.cod_usuario));
  linea.en(25, operacion.glosa_operacion.primeros(13));
  linea.en(60, "CAJERO :").en(69, area.cod_usuario.ultimos(6));
  linea.en(78, operacion.glosa_operacion.primeros(19));
  if (!area.num_ruc.en_blanco()) {
    const std::string_view ruc = area.num_ruc.primeros(11);
    linea.en(39, "RUC:").en(44, ruc).en(98, "RUC :").en(104, ruc);
  }
  if (area.en_practicas()) linea.en(16, "PRACTICAS").en(115, "PRACTICAS");
  return linea;
}

Linea linea_de_la_fecha(const AreaComun& area, const OperacionCaja& operacion) {
  const std::string fecha = editar_fecha(area.fecha_proceso, "ZZ/ZZ/ZZZZ");
  // The hour is the clock's at composing, while the date is the process date, so the two need not
  // belong to the same day.
  const std::string hora = editar_hora(ahora().hora);
  const std::string numero = editar_codigo("ZZZ,ZZZ", operacion.num_operacion);
  Linea linea;
  linea.en(0, "FECHA  :").en(9, fecha).en(21, "HORA :").en(28, hora);
  linea.en(38, "TRANSAC.:").en(48, numero);
  linea.en(60, "FECHA  :").en(69, fecha).en(85, "HORA :").en(93, hora);
  return linea.en(107, "TRANSAC.:").en(118, numero);
}

std::vector<Linea> encabezado(const AreaComun& area, const OperacionImpresa& datos,
                              const Texto<16>& producto) {
  const auto& [operacion, tipo, cliente, moneda] = datos;
  Linea cuenta;
  cuenta.en(0, "CUENTA :").en(9, cliente.llave.socio).en(19, cliente.nombre_socio);
  cuenta.en(60, "CUENTA :").en(69, cliente.llave.socio).en(78, cliente.nombre_socio);
  Linea concepto;
  concepto.en(0, tipo.nombre_tipo_operacion).en(34, moneda.nombre_moneda);
  concepto.en(61, "FECHA").en(69, "TRANS TM").en(79, producto).en(103, moneda.nombre_moneda);
  Linea importe;
  // Cut to 13 characters, the product's name ends at column 12, just before the colon.
  importe.en(0, producto.primeros(13)).en(13, ":").en(15, moneda.simbolo_moneda);
  importe.en(21, editar("Z,ZZZ,ZZZ,ZZZ,ZZZ.ZZ", operacion.importe_operacion)).raya(60, 64);
  return {Linea{},
          linea_del_cajero(area, operacion),
          linea_de_la_fecha(area, operacion),
          cuenta,
          Linea{}.raya(0, 54).raya(60, 64),
          concepto,
          Linea{}.en(81, "CAPITAL").en(94, "INTERES").en(105, "MORA").en(114, "SALDO"),
          importe};
}

Linea linea_de(const MovimientoListado& movimiento) {
  return Linea{}
      .en(60, editar_fecha(movimiento.fecha, "99/99/9999"))
      .en(71, editar_codigo("ZZZZZZ", movimiento.operacion))
      .en(78, movimiento.clase)
      .en(81, editar("Z,ZZZ,ZZZ.ZZ", movimiento.importe))
      .en(111, editar("ZZZZ,ZZZ.ZZCR", movimiento.saldo));
}

}  // namespace

/// This comes before the form's own run starts, so it has no handle to read through.
bool elegir_formato_boleta(AreaComun& area) {
  // The status is of no use: a cashier who is not found keeps the format of the form alone.
  RegFormatoCajero cajero{.cod_usuario = area.cod_usuario, .formato_cajero = "4"};
  llamar("SCONA06", area, CodFuncion{numero_de(Operacion::kLeerIgual)}, cajero, CodRetorno{},
         NumLlave{}, IndAcceso{numero_de(Modo::kLectura)});
  area.formato_boleta = cajero.formato_cajero;
  return area.formato_boleta.entre({"5", "7"});
}

std::vector<Linea> componer_boleta(const AreaComun& area, const OperacionImpresa& datos,
                                   const Texto<16>& producto,
                                   const std::vector<MovimientoListado>& movimientos) {
  // The array fixes the form's length: three movements fill rows 0 to 2 and the rest stay without
  // one. `movimientos` must not exceed `kMovimientosPorBoleta`, a limit that `Boleta` keeps while
  // reading.
  std::array<Linea, kMovimientosPorBoleta> cuerpo;
  std::ranges::transform(movimientos, cuerpo.begin(), linea_de);
  // The member signs beside the last two movements.
  cuerpo[kMovimientosPorBoleta - 2].raya(10, 35);
  // The signature is added to rows that may already hold a movement; the movement's text starts at
  // column 60, so the rows must be filled first.
  cuerpo[kMovimientosPorBoleta - 1].en(10, datos.cliente.nombre_socio);

  std::vector<Linea> lineas = encabezado(area, datos, producto);
  std::ranges::copy(cuerpo, std::back_inserter(lineas));
  return lineas;
}

}  // namespace zun
