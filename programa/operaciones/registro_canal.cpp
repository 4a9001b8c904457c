/*
 * Enters a posted operation in the register of its channel. Each run resolves the channel, opens
 * that channel's register, builds one entry from the operation, its type, the member and the
 * account data, and inserts it. The run is counted and journalled only after the insert has
 * succeeded, so the journal holds no entry that the register refused.
 */
#include "programa/operaciones/registro_canal.h"

#include "COPYS/canales.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

using ArchivoRegistro = Archivo<RegOperacionCanal, 53, 79, 55, 54, 55, 64, 26, 15>;

// Fields not named here, such as the `ceros_` ones and `importes_169`, keep their default values.
// The designated ones must stay in the order in which the record declares them.
RegOperacionCanal entrada_de(const AreaComun& area, const OperacionCaja& operacion,
                             const TipoOperacion& tipo, const RegCliente& cliente,
                             const DatosDeCuenta& cuenta) {
  return {.agencia = tipo.cod_agencia_tipo,
          .oficina = operacion.cod_oficina_operacion,
          .fecha = area.fecha_proceso,
          .usuario = area.cod_usuario,
          .moneda = cuenta.moneda,
          .cod_modulo = cuenta.cod_modulo,
          .cod_operacion = tipo.cod_operacion,
          .sentido = tipo.cod_operacion == kTipoDeposito ? "1" : "2",
          .cod_tipo_operacion = tipo.cod_tipo_operacion.ultimos(4),
          .anio = cuenta.anio,
          .ind_ventanilla = tipo.ind_ventanilla,
          .socio = cliente.llave.socio,
          .num_operacion = operacion.num_operacion,
          .terminal = area.num_terminal,
          .hora = ahora().hora,
          .nombre_tipo_operacion = tipo.nombre_tipo_operacion,
          .cod_caja = operacion.cod_caja,
          .cod_cajero = operacion.cod_cajero,
          .num_sesion_caja = operacion.num_sesion_caja,
          .importe = operacion.importe_operacion,
          .saldo = cuenta.saldo,
          .ind_grabacion = "1",
          .fecha_grabacion = cuenta.fecha_grabacion};
}

}  // namespace

void RegistroCanal::registrar_operacion(AreaComun& area, OperacionCaja& operacion,
                                        const TipoOperacion& tipo, const RegCliente& cliente,
                                        const DatosDeCuenta& cuenta) {
  const auto ejecucion = marco_.iniciar(area);
  const Canal& canal = canal_de(operacion.codigo_canal);
  // Written back to the caller's record, so a blank channel leaves this run filled in.
  if (operacion.codigo_canal.en_blanco()) operacion.codigo_canal = canal.codigo;
  ArchivoRegistro registro{marco_, canal.registro};
  // Declared after the register, so it runs while that still exists, on the early return too.
  const AlSalir terminar{[&] { cerrar(registro, diario_); }};

  auto entrada = entrada_de(area, operacion, tipo, cliente, cuenta);
  if (!correcto(registro.insertar(entrada))) return;
  marco_.contar(Operacion::kInsertar);
  // The journal knows every register by the name of the window's.
  diario_.grabar_diario(Operacion::kInsertar, "OPERA04", bytes_de(entrada));
}

}  // namespace zun
