// The records of the savings module that a welfare payment passes through.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"
#include "COPYS/prevision.h"

namespace zun {

struct ClaveCuentaAhorro {
  Texto<4> agencia;
  CuentaAhorro cuenta;
};

struct RegCuentaAhorro {
  ClaveCuentaAhorro clave;
  Reservado<260> reservado_21;
  Texto<8> marca_de_bloqueo;
  Reservado<145> reservado_289;

  bool disponible() const { return marca_de_bloqueo != "99999999"; }
};
static_assert(sizeof(RegCuentaAhorro) == 434);
static_assert(offsetof(RegCuentaAhorro, marca_de_bloqueo) == 281);

struct RegParametroAhorro {
  Texto<4> agencia;
  Texto<3> producto;
  Texto<3> moneda;
  Reservado<2145> reservado_10;
};
static_assert(sizeof(RegParametroAhorro) == 2155);

struct RegProductoAhorro {
  Texto<4> agencia;
  Texto<3> producto;
  Reservado<89> reservado_7;
};
static_assert(sizeof(RegProductoAhorro) == 96);

/// An amount that waits for the savings posting to take it.
struct RegAhorroPendiente {
  ClaveCuentaAhorro clave;
  Fecha fecha;
  Digitos<2> cod_operacion;
  Digitos<1> ind_ventanilla;
  Digitos<2> ceros_32;
  Digitos<6> num_operacion;
  Texto<3> cod_caja;
  Texto<20> cod_cajero;
  Texto<10> num_sesion_caja;
  ImporteEmpacado importe;
  Digitos<8> ceros_81;
  Reservado<25> reservado_89;
  Empacado<8> usuario;
  Empacado<8> terminal;
  Empacado<8> fecha_grabacion;
};
static_assert(sizeof(RegAhorroPendiente) == 129);
static_assert(offsetof(RegAhorroPendiente, importe) == 73);

/// "OAHOA02" or "OAHOA110"
using ArchivoCuentasAhorro = Archivo<RegCuentaAhorro, 29, 12, 44, 24, 22, 21>;
using ArchivoParametrosAhorro = Archivo<RegParametroAhorro, 10>;  ///< "OAHOA01"
using ArchivoProductosAhorro = Archivo<RegProductoAhorro, 34>;    ///< "OAHOA50"
using ArchivoAhorroPendiente = Archivo<RegAhorroPendiente>;       ///< "OAHOA99"

/// Reads the pending record that this station left for the account and operation number that
/// `pendiente` holds, on the process date. Every station pays into the fund's one account, so those
/// of others may be waiting beside it.
[[nodiscard]] inline Estado leer_pendiente(ArchivoAhorroPendiente& pendientes,
                                           const AreaComun& area, RegAhorroPendiente& pendiente) {
  const Empacado<8> terminal = area.num_terminal;
  auto leido = relleno_de<RegAhorroPendiente>('0');
  leido.clave = pendiente.clave;
  Estado estado = pendientes.leer_desde(leido);
  for (; correcto(estado) && bytes_de(leido.clave) == bytes_de(pendiente.clave);
       estado = pendientes.leer_siguiente(leido)) {
    if (leido.fecha == area.fecha_proceso && leido.num_operacion == pendiente.num_operacion &&
        leido.terminal.valor() == terminal.valor()) {
      pendiente = leido;
      return estado;
    }
  }
  return es_habitual(estado) ? Estado::kNoEncontrado : estado;
}

}  // namespace zun
