// The voucher of a contribution operation: it stamps the operation's details with its reference,
// and goes both to the spool and onto the pre-printed form.
#include <array>
#include <bit>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "COPYS/contabilidad.h"
#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "COPYS/proceso800.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "programa/formularios/trabajo_impresion.h"

namespace zun {
namespace {

constexpr int kAncho = 132;
constexpr DatosReporte kReporte{"OZUNR28", 15, kAncho};
constexpr std::string_view kTitulo = "Voucher de Zundaliveras";
constexpr FormatoImpresion kLetraGrande{kTitulo, kAncho, 10};
constexpr FormatoImpresion kLetraMenuda{kTitulo, kAncho, 8};
constexpr std::string_view kSinImpresora = "00";

/// The lines above the accounting entries, counted from 0.
using Formulario = std::array<Linea, 31>;
constexpr std::size_t kPrimeraMenuda = 19;

/// The accounting module's exchange rate of a currency on a day.
struct RegTipoCambio {
  static constexpr std::size_t kDecimales = 6;
  static constexpr std::int64_t kALaPar = 1'000'000;

  Texto<4> agencia;
  Texto<3> moneda;
  Fecha fecha;
  Empacado<11> tipo_cambio;
  Reservado<20> reservado_21;
};
static_assert(sizeof(RegTipoCambio) == 41);

/// The four areas that "FCONR120" takes after the accounting account. The voucher never fills them,
/// and keeps what that program leaves there from one call to the next.
struct AreasCuentaContable {
  Reservado<100> primera;
  Reservado<3> segunda;
  Reservado<4> tercera;
  Reservado<40> cuarta;
};

struct Comprobante {
  const OperacionCaja& operacion;
  const TipoOperacion& tipo;
  const RegCliente& cliente;
  const LlaveCuenta& cuenta;
  const RegMoneda& moneda;
};

/// What the voucher shows besides its caller's records.
struct Contenido {
  Texto<30> texto_caja;
  std::string tipo_cambio;
  RegDetalleOperacion texto;
};

/// How a scan of details ended.
enum class FinDelRecorrido {
  kRecorrido,    ///< On another account, or at the end of the file after a record.
  kSinComienzo,  ///< Where it was to start, the file had no more.
  kFallido,      ///< On a failure, or where its caller stopped it.
};

/// A scan of the details of one operation, which passes over the others of its account.
class DetallesDeOperacion {
 public:
  DetallesDeOperacion(ArchivoDetalles& archivo, const Comprobante& comprobante,
                      const Texto<8>& socio, const Fecha& fecha)
      : archivo_(archivo),
        buscada_{.cuenta = {comprobante.tipo.cod_agencia_tipo, socio,
                            comprobante.cuenta.cod_moneda_cuenta},
                 .fecha_detalle = fecha,
                 .clase_detalle = comprobante.tipo.cod_documento_tipo,
                 .operacion_detalle = unir("00", comprobante.operacion.num_operacion)} {}

  /// Each of these is false once the scan has ended.
  bool primero() {
    return desde({.cuenta = buscada_.cuenta, .fecha_detalle = buscada_.fecha_detalle});
  }
  bool desde(const LlaveDetalle& llave) {
    detalle_.llave = llave;
    const Estado estado = archivo_.leer_desde(detalle_);
    if (correcto(estado)) return buscar(estado);
    fin_ = fin_de_datos(estado) ? FinDelRecorrido::kSinComienzo : FinDelRecorrido::kFallido;
    return false;
  }
  bool siguiente() { return buscar(archivo_.leer_siguiente(detalle_)); }

  RegDetalleOperacion& detalle() { return detalle_; }

  FinDelRecorrido fin() const { return fin_; }

 private:
  bool buscar(Estado estado) {
    const LlaveDetalle& llave = detalle_.llave;
    for (; correcto(estado) && llave.cuenta == buscada_.cuenta;
         estado = archivo_.leer_siguiente(detalle_)) {
      if (llave.fecha_detalle == buscada_.fecha_detalle &&
          llave.clase_detalle == buscada_.clase_detalle &&
          llave.operacion_detalle == buscada_.operacion_detalle) {
        return true;
      }
    }
    const bool recorrido = correcto(estado) || estado == Estado::kFinDeArchivo;
    fin_ = recorrido ? FinDelRecorrido::kRecorrido : FinDelRecorrido::kFallido;
    return false;
  }

  ArchivoDetalles& archivo_;
  LlaveDetalle buscada_;
  RegDetalleOperacion detalle_;
  FinDelRecorrido fin_ = FinDelRecorrido::kFallido;
};

class Ozunr28 {
 public:
  void ejecutar(AreaComun& area, const OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, SinUso, const RegCuentaZundaliver& cuenta,
                const RegMoneda& moneda, const Texto<15>& num_comprobante) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] {
      cerrar(cambios_, detalles_, cajas_, interfaz_, numerador_interfaz_);
      diario_.cerrar();
    }};
    area.limpiar_cancelacion();
    area.clave_impresion = unir("0", operacion.cod_oficina_operacion);
    const Comprobante comprobante{operacion, tipo, cliente, cuenta.llave, moneda};

    marcar_detalles(comprobante, num_comprobante);
    const auto contenido = reunir_contenido(comprobante);
    if (!contenido) return trabajo_.terminar();
    const LlaveDetalle& llave_texto = contenido->texto.llave;
    poner_en_letras(operacion.importe_operacion.valor(), llave_texto.cuenta.cod_moneda_cuenta);
    const Formulario formulario = rellenar(comprobante, *contenido);
    copiar_comprobante_spool(comprobante, formulario, llave_texto);
    imprimir_comprobante(comprobante, formulario, llave_texto);
  }

 private:
  DetallesDeOperacion detalles_de(const Comprobante& comprobante, const Texto<8>& socio) {
    return {detalles_, comprobante, socio, marco_.area().fecha_proceso};
  }

  /// A failed update, which OZUNA10 shows, ends the stamping but not the voucher.
  void marcar_detalles(const Comprobante& comprobante, const Texto<15>& num_comprobante) {
    auto recorrido = detalles_de(comprobante, comprobante.cliente.llave.socio);
    for (bool hay = recorrido.primero(); hay; hay = recorrido.siguiente()) {
      RegDetalleOperacion& detalle = recorrido.detalle();
      detalle.comprobante_detalle = num_comprobante;
      if (!correcto(diario_.escribir(detalles_, Operacion::kActualizar, detalle))) return;
    }
  }

  /// None for an operation without details. Its text record sorts ahead of its entries.
  std::optional<Contenido> reunir_contenido(const Comprobante& comprobante) {
    Contenido contenido{leer_texto_caja(comprobante), leer_tipo_cambio(comprobante)};
    auto recorrido = detalles_de(comprobante, comprobante.cliente.llave.socio);
    if (!recorrido.primero()) return std::nullopt;
    contenido.texto = recorrido.detalle();
    return contenido;
  }

  /// As the read leaves it, whatever it answers. One that leaves it as it was gives the code.
  Texto<30> leer_texto_caja(const Comprobante& comprobante) {
    if (!comprobante.tipo.es_de_ventanilla()) return {};
    const Texto<3>& caja = comprobante.operacion.cod_caja;
    caja_.cod_caja = caja;
    caja_.texto_caja = caja;
    std::ignore = cajas_.leer(caja_);
    return caja_.texto_caja;
  }

  /// As it is printed: zero for the national currency, and else as the read leaves it, whatever
  /// it answers. One that leaves it as it was gives one.
  std::string leer_tipo_cambio(const Comprobante& comprobante) {
    const Texto<3>& moneda = comprobante.moneda.cod_moneda;
    if (moneda == kMonedaNacional) {
      cambio_.tipo_cambio = 0;
    } else {
      cambio_.agencia = comprobante.tipo.cod_agencia_tipo;
      cambio_.moneda = moneda;
      cambio_.fecha = marco_.area().fecha_proceso;
      cambio_.tipo_cambio = RegTipoCambio::kALaPar;
      std::ignore = cambios_.leer(cambio_);
    }
    return editar_decimal("**.****", cambio_.tipo_cambio.valor(), RegTipoCambio::kDecimales);
  }

  void poner_en_letras(Importe importe, const Texto<3>& moneda) {
    AreaComun& area = marco_.area();
    if (const auto centimos = importe.absoluto().centimos()) {
      llamar_y_cancelar("SCONR17", area, Digitos<15>{*centimos}, importe_en_letras_, Texto<2>{"99"},
                        Digitos<3>{moneda});
    } else {
      importe_en_letras_ = relleno_de<Texto<100>>('#');
    }
    // The catalog look-ups of the report job, and the caller, see this name from here on.
    area.nombre_programa_actual = "OPERA14";
  }

  Formulario rellenar(const Comprobante& comprobante, const Contenido& contenido) const {
    const AreaComun& area = marco_.area();
    const Fecha& fecha = area.fecha_proceso;
    const auto& [operacion, tipo, cliente, cuenta, moneda] = comprobante;
    Formulario lineas;
    lineas[11].en(28, cliente.nombre_socio);
    lineas[12].en(28, editar("*,***,***,***.**", operacion.importe_operacion));
    lineas[12].en(76,
                  unir(tipo.cod_documento_tipo, "-", fecha.anio(), "-", operacion.num_operacion));
    lineas[12].en(103, fecha.dia()).en(111, fecha.mes()).en(121, fecha.anio());
    lineas[14].en(12, "Son :").en(18, importe_en_letras_.primeros(50));
    lineas[15].en(16, "Moneda :").en(25, moneda.nombre_moneda);
    lineas[15].en(47, "T.Cambio :").en(58, area.cod_moneda_nacional).en(62, contenido.tipo_cambio);
    lineas[17].en(28, contenido.texto_caja).en(103, operacion.num_sesion_caja);
    std::size_t renglon = kPrimeraMenuda;
    for (const Texto<50>& texto : contenido.texto.cuerpo_detalle) lineas[++renglon].en(10, texto);
    return lineas;
  }

  void copiar_comprobante_spool(const Comprobante& comprobante, const Formulario& formulario,
                                const LlaveDetalle& llave_texto) {
    // The job is named after the operation. The option gets back only the start of its title.
    Texto<100>& titulo = marco_.area().titulo_opcion;
    const Texto<42> guardado = titulo;
    titulo = unir("ZUND", comprobante.cuenta.cod_cliente_cuenta, "-",
                  comprobante.cuenta.cod_moneda_cuenta, "-", comprobante.operacion.num_operacion);
    const bool abierto = reporte_.abrir_reporte(kReporte);
    const AlSalir terminar{[this] { reporte_.cerrar_reporte(); }};
    titulo = guardado;

    // The job ends at its first failure, which has been shown.
    if (!abierto || !reporte_.escribir_linea_reporte(Control::kPaginaNueva, formulario.front()))
      return;
    for (std::size_t i = 1; i < formulario.size(); ++i) {
      const Control control = i == kPrimeraMenuda ? Control::kCambioDeLetra : Control::kSimple;
      if (!reporte_.escribir_linea_reporte(control, formulario[i])) return;
    }
    const FinDelRecorrido fin =
        listar_asientos(comprobante, llave_texto, [this](const Linea& linea) {
          return reporte_.escribir_linea_reporte(Control::kSimple, linea);
        });
    if (fin != FinDelRecorrido::kFallido) reporte_.completar();
  }

  /// Every line is sent, whatever the print service answers.
  void imprimir_comprobante(const Comprobante& comprobante, const Formulario& formulario,
                            const LlaveDetalle& llave_texto) {
    for (std::size_t i = 0; i < formulario.size(); ++i) {
      trabajo_.enviar(i < kPrimeraMenuda ? kLetraGrande : kLetraMenuda, kSinImpresora,
                      formulario[i]);
    }
    const FinDelRecorrido fin =
        listar_asientos(comprobante, llave_texto, [this](const Linea& linea) {
          trabajo_.enviar(kLetraMenuda, kSinImpresora, linea);
          return true;
        });
    trabajo_.terminar();
    // The print service gets a second end after a scan that read on past a record.
    if (fin == FinDelRecorrido::kRecorrido) trabajo_.terminar();
  }

  /// Hands over the entries in the account's currency, under a heading if there are any. Tells how
  /// the scan ended; it ends where `escribir` answers false.
  FinDelRecorrido listar_asientos(const Comprobante& comprobante, LlaveDetalle desde,
                                  const std::function<bool(const Linea&)>& escribir) {
    desde.tipo_detalle = kDetalleDeAsiento;
    desde.secuencia_detalle = 0;
    const Texto<3>& moneda = comprobante.cuenta.cod_moneda_cuenta;
    const std::string_view rotulo = moneda == kMonedaNacional
                                        ? "EQUIVALENTE EN MONEDA NACIONAL"
                                        : comprobante.moneda.nombre_moneda.vista();
    bool toca_rotulo = true;
    auto recorrido = detalles_de(comprobante, comprobante.cuenta.cod_cliente_cuenta);
    for (bool hay = recorrido.desde(desde); hay; hay = recorrido.siguiente()) {
      if (recorrido.detalle().llave.tipo_detalle != kDetalleDeAsiento) continue;
      const auto asiento = std::bit_cast<CuerpoAsiento>(recorrido.detalle().cuerpo_detalle);
      if (asiento.referencia.moneda != moneda) continue;
      const Linea linea = linea_de(asiento);
      if ((std::exchange(toca_rotulo, false) && !escribir(Linea{}.en(8, rotulo))) ||
          !escribir(linea)) {
        return FinDelRecorrido::kFallido;
      }
    }
    return recorrido.fin();
  }

  Linea linea_de(const CuerpoAsiento& asiento) {
    Texto<35> cuenta = bytes_de(asiento.referencia.cuenta_contable);
    Texto<35> texto = cuenta;
    llamar("FCONR120", marco_.area(), cuenta, texto, areas_contables_.primera,
           areas_contables_.segunda, areas_contables_.tercera, areas_contables_.cuarta,
           Texto<2>{"01"}, Texto<2>{"00"});
    const std::string importe =
        editar("Z,ZZZ,ZZZ.ZZ", Importe::de_centimos(asiento.importe.valor()));
    return Linea{}.en(8, texto.primeros(30)).en(asiento.referencia.lado == "1" ? 39 : 59, importe);
  }

  Marco marco_{"OZUNR28"};
  Diario diario_{marco_, "OZUNR28"};
  Reporte reporte_{marco_};
  TrabajoImpresion trabajo_{marco_};
  ArchivoDetalles detalles_{marco_, "OZUNA10"};
  ArchivoCajas cajas_{marco_, "FCTTA01", Modo::kLectura};
  Archivo<RegTipoCambio> cambios_{marco_, "FCONA16", Modo::kLectura};
  ArchivoInterfazContable interfaz_{marco_, "FCONA165"};
  ArchivoNumeradorInterfaz numerador_interfaz_{marco_, "FCONA166"};
  RegCaja caja_;
  RegTipoCambio cambio_;
  AreasCuentaContable areas_contables_;
  Texto<100> importe_en_letras_;
};

const Alta<Ozunr28> kAlta{"OZUNR28"};

}  // namespace
}  // namespace zun
