// The one body of the two narrow receipts: 40 columns, in as many copies as the agency asks for.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "programa/formularios/impreso.h"

namespace zun {

/// The operations module's receipt settings of an agency.
struct RegAjustesRecibo {
  Texto<4> agencia;
  Reservado<24> reservado_4;
  Digitos<2> num_copias;
  Reservado<42> reservado_30;
};
static_assert(sizeof(RegAjustesRecibo) == 72);

/// What sets a receipt apart.
struct PerfilRecibo {
  std::string_view programa;  ///< In the log of printed lines.
  std::string_view nombre;    ///< In the run log and the common area.
  std::string_view rotulo_hora;
  std::size_t col_cliente;
  std::size_t col_moneda;
  std::string_view rotulo_importe;
  std::string_view formato_importe;
};

/// What a receipt shows of its account.
struct CuentaDelRecibo {
  Importe saldo;
  std::optional<Linea> producto;  ///< Goes under the member's name.
};

class Recibo {
 public:
  explicit Recibo(const PerfilRecibo& perfil) : perfil_(perfil) {}

  /// One whole run. It leaves the cancellation switch as it finds it, and its files open.
  void emitir(AreaComun& area, const OperacionImpresa& datos, const CuentaDelRecibo& cuenta);

 private:
  std::int64_t leer_num_copias();
  void consultar_impuesto(const TipoOperacion& tipo);
  std::vector<Linea> componer(const OperacionImpresa& datos, const CuentaDelRecibo& cuenta);
  std::vector<Linea> encabezado(const OperacionImpresa& datos) const;
  std::vector<Linea> importes(const OperacionImpresa& datos, Importe saldo) const;
  bool imprimir_copia(const TipoOperacion& tipo, const std::vector<Linea>& lineas);

  const PerfilRecibo& perfil_;
  Marco marco_{perfil_.nombre};
  Impreso impreso_{marco_, perfil_.programa, {"TI", 4, {35}}};
  ArchivoMensajes mensajes_{marco_, "OPERA12", Modo::kLectura};
  Archivo<RegAjustesRecibo> archivo_ajustes_{marco_, "OPERA73", Modo::kLectura};
  RegAjustesRecibo ajustes_;
};

}  // namespace zun
