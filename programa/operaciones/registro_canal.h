// The one body of the two programs that enter a posted operation in its channel's register.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "COPYS/diario.h"
#include "COPYS/operacion.h"
#include "COPYS/socios.h"

namespace zun {

struct RegOperacionCanal {
  Texto<4> agencia;
  Texto<3> oficina;
  Fecha fecha;
  Digitos<8> usuario;
  Texto<3> moneda;
  Texto<3> cod_modulo;
  Texto<2> cod_operacion;
  Texto<1> sentido;  ///< "1" for a deposit or payment, "2" for anything else.
  Digitos<10> ceros_32;
  Texto<4> cod_tipo_operacion;
  Digitos<4> anio;
  Texto<1> ind_ventanilla;
  Digitos<13> ceros_51;
  Texto<8> socio;
  Digitos<1> cero_72;
  Texto<6> num_operacion;
  Digitos<8> terminal;
  Hora hora;
  Texto<25> nombre_tipo_operacion;
  Texto<3> cod_caja;
  Texto<20> cod_cajero;
  Texto<10> num_sesion_caja;
  ImporteEmpacado importe_153;
  ImporteEmpacado importe;
  std::array<ImporteEmpacado, 12> importes_169;
  ImporteEmpacado saldo;  ///< After the operation.
  Texto<1> ind_grabacion;
  Empacado<8> fecha_grabacion;
};
static_assert(sizeof(RegOperacionCanal) == 279);
static_assert(offsetof(RegOperacionCanal, socio) == 64);
static_assert(offsetof(RegOperacionCanal, importe) == 161);

/// The fields of an entry that each kind of account fills in its own way.
struct DatosDeCuenta {
  Texto<3> moneda;
  Texto<3> cod_modulo;
  Digitos<4> anio;
  ImporteEmpacado saldo;
  Digitos<8> fecha_grabacion;
};

class RegistroCanal {
 public:
  explicit RegistroCanal(std::string_view programa) : marco_(programa), diario_(marco_, programa) {}

 protected:
  /// One whole run. A register that fails shows it; the caller is not told, since the operation
  /// stays posted.
  void registrar_operacion(AreaComun& area, OperacionCaja& operacion, const TipoOperacion& tipo,
                           const RegCliente& cliente, const DatosDeCuenta& cuenta);

 private:
  Marco marco_;
  Diario diario_;
};

}  // namespace zun
