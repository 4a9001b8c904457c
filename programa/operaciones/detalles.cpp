#include "programa/operaciones/detalles.h"

#include <bit>
#include <utility>

#include "plataforma/reloj.h"
#include "programa/operaciones/contabilizacion.h"

namespace zun {
namespace {

/// Reads the accounting lines of one operation. The currency comes before the operation in their
/// key and a line may be in any, so the search runs from the lowest to the end of the file.
class LineasContables {
 public:
  LineasContables(Marco& marco, const OperacionCaja& operacion, const TipoOperacion& tipo)
      : marco_(marco),
        operacion_(operacion),
        agencia_(tipo.cod_agencia_tipo),
        buscada_(operacion_contable(marco.area(), operacion, tipo)) {}

  /// False when there are no more, or the file fails.
  bool avanzar() {
    while (correcto(leer())) {
      if (linea_.agencia == agencia_ && linea_.referencia.operacion == buscada_) return true;
    }
    return false;
  }

  const RegAsientoContable& actual() const { return linea_; }

 private:
  Estado leer() {
    ArchivoAsientos asientos{marco_, programa_de_asientos(operacion_), Modo::kLectura};
    return asientos.operar(std::exchange(lectura_, Operacion::kLeerSiguiente), linea_);
  }

  Marco& marco_;
  const OperacionCaja& operacion_;
  Texto<4> agencia_;
  OperacionContable buscada_;
  Operacion lectura_ = Operacion::kLeerMayorOIgual;
  RegAsientoContable linea_{agencia_, {kMonedaNacional, buscada_}};
};

/// A damaged amount must not turn into a figure.
template <class Campo>
Campo desempacar(Importe importe) {
  const auto centimos = importe.centimos();
  return centimos ? Campo{*centimos} : relleno_de<Campo>('#');
}

TextoDetalle cuerpo_de(const RegAsientoContable& linea) {
  return std::bit_cast<TextoDetalle>(
      CuerpoAsiento{.agencia = linea.agencia,
                    .referencia = linea.referencia,
                    .auxiliar = linea.auxiliar,
                    .importe = desempacar<DigitosConSigno<15>>(linea.importe.valor()),
                    .segundo_importe = desempacar<Digitos<15>>(linea.segundo_importe.valor()),
                    .reservado_120 = linea.reservado_120,
                    .usuario = linea.usuario.valor().value_or(0),
                    .terminal = linea.terminal.valor().value_or(0),
                    .hora = linea.hora.valor().value_or(0),
                    .ind_grabacion = linea.ind_grabacion,
                    .fecha = linea.fecha.valor().value_or(0)});
}

RegDetalleOperacion detalle_de_texto(const AreaComun& area, const OperacionCaja& operacion,
                                     const TipoOperacion& tipo, const LlaveCuenta& cuenta,
                                     const TextoDetalle& texto) {
  return {.llave = {.cuenta = cuenta,
                    .fecha_detalle = area.fecha_proceso,
                    .hora_detalle = ahora().hora,
                    .oficina_detalle = operacion.cod_oficina_operacion,
                    .clase_detalle = tipo.cod_documento_tipo,
                    .operacion_detalle = unir("00", operacion.num_operacion),
                    .tipo_detalle = kDetalleDeTexto,
                    .secuencia_detalle = 1},
          .cuerpo_detalle = texto,
          .comprobante_detalle = Digitos<15>{},
          .caja_detalle = operacion.cod_caja,
          .cajero_detalle = operacion.cod_cajero,
          .sesion_detalle = operacion.num_sesion_caja,
          .sello = SelloGrabacion::de(area, area.fecha_proceso)};
}

}  // namespace

void Detalles::crear_detalle_operacion(const OperacionCaja& operacion, const TipoOperacion& tipo,
                                       const LlaveCuenta& cuenta, const TextoDetalle& texto) {
  LineasContables lineas{marco_, operacion, tipo};
  if (!lineas.avanzar()) return;
  auto detalle = detalle_de_texto(marco_.area(), operacion, tipo, cuenta, texto);
  grabar(detalle);  // The lines are worth keeping without their text.
  grabar_interfaz_contable(tipo, detalle);

  detalle.llave.tipo_detalle = kDetalleDeAsiento;
  detalle.llave.secuencia_detalle = 0;
  bool enlazado = false;
  do {
    enlazado = enlazado || caja_.enlazar_movimiento_caja(operacion, lineas.actual());
    detalle.llave.secuencia_detalle.incrementar();
    detalle.cuerpo_detalle = cuerpo_de(lineas.actual());
  } while (grabar(detalle) && lineas.avanzar());
}

bool Detalles::grabar(RegDetalleOperacion& detalle) {
  return correcto(diario_.escribir(detalles_, Operacion::kInsertar, detalle));
}

void Detalles::grabar_interfaz_contable(const TipoOperacion& tipo,
                                        const RegDetalleOperacion& texto) {
  RegInterfazContable interfaz{.agencia = tipo.cod_agencia_tipo,
                               .fecha = texto.llave.fecha_detalle,
                               .hora = texto.llave.hora_detalle,
                               .cod_tipo_operacion = unir("0", tipo.cod_tipo_operacion),
                               .cod_modulo = tipo.cod_modulo,
                               .cod_operacion = tipo.cod_operacion,
                               .nombre_tipo_operacion = tipo.nombre_tipo_operacion,
                               .archivo_detalle = "OZUNA10",
                               .llave_detalle = texto.llave,
                               .sello = texto.sello};
  diario_.escribir(interfaz_, Operacion::kInsertar, interfaz);
}

}  // namespace zun
