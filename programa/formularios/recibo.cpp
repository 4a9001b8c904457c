/*
 * Composes a receipt once as a list of lines and prints that same list for each copy, so all
 * copies show the same time. The run goes from the copy count through the printer's preparation to
 * composing and printing, and ends early if there is nothing to print, the printer file fails or a
 * copy is cancelled. The profile supplies the labels, columns and amount format, while the common
 * area supplies the company, user and date.
 */
#include "programa/formularios/recibo.h"

#include <algorithm>
#include <iterator>
#include <tuple>

#include "plataforma/reloj.h"

namespace zun {
namespace {

constexpr int kAncho = 40;
constexpr int kTipoLetra = 7;
constexpr int kAnchoLimite = 93;
constexpr std::int64_t kMaximoDeCopias = 9;

/// An agency's settings in the financial-transaction-tax module.
struct RegImpuesto {
  Texto<4> agencia;
  Reservado<133> reservado_4;
};
// 4 bytes of key and 133 reserved ones make up the 137 of the record.
static_assert(sizeof(RegImpuesto) == 137);

}  // namespace

void Recibo::emitir(AreaComun& area, const OperacionImpresa& datos, const CuentaDelRecibo& cuenta) {
  // Held by name until the method returns; an unnamed result would be destroyed at the end of this
  // statement.
  const auto ejecucion = marco_.iniciar(area);
  if (!datos.lleva_boleta()) return;
  impreso_.empezar(datos);
  const std::int64_t copias = leer_num_copias();
  consultar_impuesto(datos.tipo);
  if (!impreso_.impresora().preparar_para_recibos()) return;

  const std::vector<Linea> lineas = componer(datos, cuenta);
  for (std::int64_t copia = 0; copia < copias; ++copia) {
    // A cancelled copy also drops the copies still to come.
    if (!imprimir_copia(datos.tipo, lineas)) return;
  }
}

std::int64_t Recibo::leer_num_copias() {
  ajustes_.agencia = marco_.area().cod_agencia;
  // An agency without settings goes by the last ones read, if any.
  std::ignore = archivo_ajustes_.leer(ajustes_);
  // A count without a numeric value becomes 0, and whatever lies outside 1 to 9 prints one copy: 3
  // gives 3, while 0 and 12 give 1.
  const std::int64_t copias = ajustes_.num_copias.valor().value_or(0);
  return copias >= 1 && copias <= kMaximoDeCopias ? copias : 1;
}

/// The tax module is optional, and its answer changes nothing on the receipt.
void Recibo::consultar_impuesto(const TipoOperacion& tipo) {
  constexpr std::string_view kPrograma = "OITFA03";
  if (!hay_programa(kPrograma)) return;
  Archivo<RegImpuesto>{marco_, kPrograma, Modo::kLectura}.consultar({tipo.cod_agencia_tipo});
}

std::vector<Linea> Recibo::componer(const OperacionImpresa& datos, const CuentaDelRecibo& cuenta) {
  constexpr std::size_t kSitioParaFirmar = 5;
  std::vector<Linea> lineas = encabezado(datos);
  if (cuenta.producto) lineas.push_back(*cuenta.producto);
  std::ranges::copy(importes(datos, cuenta.saldo), std::back_inserter(lineas));
  // Appends five empty lines, which leave room for a signature above the rule and the member's
  // name.
  lineas.resize(lineas.size() + kSitioParaFirmar);
  lineas.push_back(Linea{}.raya(0, kAncho));
  lineas.push_back(Linea{}.en(0, datos.cliente.nombre_socio));
  if (const auto mensaje = leer_mensaje(mensajes_, datos.tipo.cod_agencia_tipo)) {
    // The message is cut to the 40 columns of the receipt.
    lineas.push_back(Linea{}.en(0, mensaje->primeros(kAncho)));
  }
  lineas.emplace_back();
  return lineas;
}

std::vector<Linea> Recibo::encabezado(const OperacionImpresa& datos) const {
  const AreaComun& area = marco_.area();
  // The names bind by position, so they must follow the order of the members of OperacionImpresa.
  const auto& [operacion, tipo, cliente, moneda] = datos;
  return {
      Linea{}.en(0, area.nombre_empresa),
      Linea{}.en(0, operacion.glosa_operacion),
      Linea{}.en(0, "RUC:").en(5, area.num_ruc),
      Linea{}.en(0, "OPERACION:").en(11, tipo.nombre_tipo_operacion),
      Linea{}.en(0, "OPERADOR :").en(11, area.cod_usuario),
      Linea{}
          .en(0, "FECHA         :")
          .en(16, editar_fecha(area.fecha_proceso))
          .en(30, perfil_.rotulo_hora)
          .en(35, editar_hora(ahora().hora)),
      Linea{}
          .en(0, "CLIENTE      :")
          .en(perfil_.col_cliente, editar_codigo("ZZZZZZZZ", cliente.llave.socio)),
      Linea{}.en(11, cliente.nombre_socio.primeros(29)),
  };
}

std::vector<Linea> Recibo::importes(const OperacionImpresa& datos, Importe saldo) const {
  // The column just after the amount's last character. An amount edited to 12 characters starts at
  // 34 - 12 = 22 and fills columns 22 to 33. The edited text must not exceed 34 characters, since
  // the unsigned subtraction would wrap around.
  constexpr std::size_t kFinDelImporte = 34;
  const auto& [operacion, tipo, cliente, moneda] = datos;
  const Texto<20>& nombre_moneda = moneda.cod_moneda == kMonedaNacional
                                       ? marco_.area().descripcion_moneda_nacional
                                       : moneda.nombre_moneda;
  const std::string importe = editar(perfil_.formato_importe, operacion.importe_operacion);
  return {
      Linea{}.en(0, "MONEDA     :").en(perfil_.col_moneda, nombre_moneda),
      Linea{}
          .en(0, "TRANSACC.:")
          .en(12, unir(operacion.cod_oficina_operacion, "-", operacion.num_operacion)),
      Linea{}.raya(0, kAncho, '='),
      Linea{}.en(0, perfil_.rotulo_importe).en(kFinDelImporte - importe.size(), importe),
      Linea{}.raya(24, 16, '='),
      Linea{},
      Linea{},
      Linea{}.en(6, "NUEVO SALDO   :").en(22, editar("-,---,---,---.--BB", saldo)),
  };
}

/// False if the printing was cancelled.
bool Recibo::imprimir_copia(const TipoOperacion& tipo, const std::vector<Linea>& lineas) {
  // The limit stays in the common area: later reports choose their page format by it.
  Digitos<4>& ancho_limite = marco_.area().ancho_limite;
  ancho_limite = kAnchoLimite;
  // Chosen again for each copy. If no read finds a printer, the one from preparar_para_recibos
  // stays in use.
  impreso_.impresora().seleccionar_impresora();
  const FormatoImpresion formato{tipo.nombre_tipo_operacion, kAncho, kTipoLetra};
  for (const Linea& linea : lineas) {
    // Set again so that every line is sent with 93, whatever the call before it left in the common
    // area.
    ancho_limite = kAnchoLimite;
    if (!impreso_.imprimir_linea(formato, linea)) return false;
  }
  // Reached only once every line has been accepted, and done per copy, so the next copy does not
  // continue this job.
  impreso_.terminar_trabajo();
  return true;
}

}  // namespace zun
