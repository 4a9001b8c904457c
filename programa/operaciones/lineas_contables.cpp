#include "programa/operaciones/lineas_contables.h"

#include <cstddef>
#include <utility>

#include "programa/operaciones/abono.h"
#include "programa/operaciones/contabilizacion.h"

namespace zun {
namespace {

/// Makes a code the next one in the order of bytes. False if it was the last of all.
bool pasar_al_siguiente(Texto<3>& codigo) {
  for (std::size_t i = sizeof(codigo); i-- > 0;) {
    if (++codigo[i] != '\0') return true;
  }
  return false;
}

}  // namespace

LineasContables::LineasContables(Marco& marco, const OperacionAbonada& abonada)
    : marco_(marco),
      abonada_(abonada),
      buscada_(operacion_contable(marco.area(), abonada.operacion, abonada.tipo)) {
  buscar_en(kMonedaNacional);
}

Estado LineasContables::avanzar() {
  for (;;) {
    if (const Estado estado = leer(); !correcto(estado)) return estado;
    if (linea_.agencia != abonada_.cuenta.cod_agencia_cuenta) return Estado::kFinDeArchivo;
    if (linea_.referencia.operacion != buscada_) {
      if (!saltar()) return Estado::kFinDeArchivo;
    } else if (es_propia()) {
      return Estado::kCorrecto;
    }
  }
}

/// The number alone does not tell: two counters give the same ones, and an operation that is not
/// numbered keeps whichever its record held.
bool LineasContables::es_propia() const {
  if (!linea_.socio.entre({"", "00000000", abonada_.cuenta.cod_cliente_cuenta})) return false;
  // Lines that the caller posted beforehand may bear any stamp.
  if (!se_contabiliza(abonada_.tipo)) return true;
  const auto terminal = linea_.terminal.valor();
  const auto fecha = linea_.fecha.valor();
  const auto hora = linea_.hora.valor();
  const bool ajena = terminal && terminal != marco_.area().num_terminal.valor().value_or(0);
  const bool anterior = fecha && hora && Instante{*fecha, *hora} < abonada_.inicio;
  return !ajena && !anterior;
}

/// Goes from another operation's line to the next place where this one's could be, if there is one.
bool LineasContables::saltar() {
  Texto<3> moneda = linea_.referencia.moneda;
  const bool pasada = bytes_de(linea_.referencia.operacion) > bytes_de(buscada_);
  if (pasada && !pasar_al_siguiente(moneda)) return false;
  buscar_en(moneda);
  return true;
}

void LineasContables::buscar_en(Texto<3> moneda) {
  linea_ = {abonada_.cuenta.cod_agencia_cuenta, {moneda, buscada_}};
  lectura_ = Operacion::kLeerMayorOIgual;
}

Estado LineasContables::leer() {
  ArchivoAsientos asientos{marco_, programa_de_asientos(abonada_.operacion), Modo::kLectura};
  return asientos.operar(std::exchange(lectura_, Operacion::kLeerSiguiente), linea_);
}

}  // namespace zun
