// Handing a welfare operation to the savings account of its fund.
#pragma once

#include <optional>

#include "COPYS/ahorros.h"
#include "COPYS/operacion.h"
#include "COPYS/tablas.h"

namespace zun {

/// The savings road of one operation. Its steps are called in the order of their declaration, and
/// each tells whether the road goes on.
class DebitoAhorro {
 public:
  DebitoAhorro(Marco& marco, const RegParametroPrevision& fondo);

  /// Reads the savings account with its parameters and product.
  [[nodiscard]] bool verificar_cuenta();

  /// The message that says why the account cannot be used; none if it was a file that failed.
  std::optional<int> objecion() const { return objecion_; }

  /// Leaves the amount where the savings posting looks for it.
  [[nodiscard]] bool dejar_pendiente(const OperacionCaja& operacion, const TipoOperacion& tipo);

  /// Calls the savings posting. That clears the operation's amounts and session, for good, and the
  /// type's accounting code.
  [[nodiscard]] bool aplicar(OperacionCaja& operacion, TipoOperacion& tipo, const Texto<8>& socio,
                             const RegMoneda& moneda);

  [[nodiscard]] bool retirar_pendiente();

 private:
  bool hallado(Estado lectura, int mensaje);
  bool exigir(bool condicion, int mensaje);

  Marco& marco_;
  Texto<3> moneda_fondo_;
  ClaveCuentaAhorro clave_;
  RegCuentaAhorro cuenta_{clave_};
  RegParametroAhorro parametro_{clave_.agencia, clave_.cuenta.segundo_producto,
                                clave_.cuenta.moneda};
  RegProductoAhorro producto_{clave_.agencia, clave_.cuenta.segundo_producto};
  RegAhorroPendiente pendiente_;
  ArchivoAhorroPendiente pendientes_{marco_, "OAHOA99"};
  std::optional<int> objecion_;
};

}  // namespace zun
