// What forms and receipts share: each line is printed on the operator's printer and then logged,
// so that the operations module can print a copy.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "COPYS/operacion.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "programa/formularios/impresora.h"
#include "programa/formularios/trabajo_impresion.h"

namespace zun {

/// The records of a teller operation that are the same for both kinds of account.
struct OperacionImpresa {
  const OperacionCaja& operacion;
  const TipoOperacion& tipo;
  const RegCliente& cliente;
  const RegMoneda& moneda;

  bool lleva_boleta() const { return !tipo.ind_boleta.entre({"N", "n"}); }
};

/// One line in the operations module's log of printed documents.
struct RegLineaImpresa {
  Texto<4> agencia_impresa;
  Fecha fecha_impresa;
  Texto<6> oficina_impresa;
  Texto<2> canal_impresa;
  Texto<4> modulo_impresa;
  Texto<6> tipo_operacion_impresa;
  Texto<4> operacion_impresa;
  Texto<8> num_operacion_impresa;
  Digitos<16> ceros_42;
  Digitos<8> secuencia_impresa;
  Texto<25> descripcion_impresa;
  Reservado<10> reservado_91;
  Texto<2> clase_documento_impresa;
  Texto<6> datos_solicitud_impresa;
  Texto<2> letra_impresa;
  Texto<80> destino_impresa;
  Reservado<20> reservado_191;
  Digitos<4> ancho_impresa;
  Texto<220> texto_impreso;
  Texto<35> programa_impresa;
  Texto<60> nombre_socio_impresa;
  Texto<4> moneda_impresa;
  ImporteEmpacado importe_impresa;
  Empacado<8> usuario_impresa;
  Empacado<8> terminal_impresa;
  Empacado<8> hora_impresa;
  Empacado<8> fecha_grabacion_impresa;
};
static_assert(sizeof(RegLineaImpresa) == 562);
static_assert(offsetof(RegLineaImpresa, texto_impreso) == 215);

/// The message that an agency puts at the foot of its forms and receipts.
struct RegMensajeAgencia {
  Texto<4> agencia;
  Texto<60> texto;
  Reservado<200> reservado_64;
};
static_assert(sizeof(RegMensajeAgencia) == 264);

using ArchivoMensajes = Archivo<RegMensajeAgencia>;  ///< "OPERA12"

/// None if the agency has no message, or it cannot be read.
std::optional<Texto<60>> leer_mensaje(ArchivoMensajes& mensajes, const Texto<4>& agencia);

/// How a kind of document is logged. One of its lines is marked "COPIA" there, never on paper.
struct ClaseDeImpreso {
  std::string_view codigo;
  int secuencia_marcada;
  std::vector<std::size_t> columnas_marcadas;
};

/// One program's documents, one at a time. A document may take several print jobs.
class Impreso {
 public:
  Impreso(Marco& marco, std::string_view programa, ClaseDeImpreso clase);

  /// Starts a document: its lines are logged from sequence zero.
  void empezar(const OperacionImpresa& datos);

  /// False if the printing was cancelled: the job is then ended, and the line is not logged.
  [[nodiscard]] bool imprimir_linea(const FormatoImpresion& formato, const Linea& linea);

  void terminar_trabajo() { trabajo_.terminar(); }

  Impresora& impresora() { return impresora_; }

 private:
  void registrar_linea_impresa(Linea linea);

  Marco& marco_;
  std::string_view programa_;
  ClaseDeImpreso clase_;
  Impresora impresora_{marco_};
  TrabajoImpresion trabajo_{marco_};
  Archivo<RegLineaImpresa> lineas_{marco_, "Opera87"};
  RegLineaImpresa registro_;
};

}  // namespace zun
