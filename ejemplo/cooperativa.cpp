/*
 * Builds the sample records that a cooperative needs before it can trade, and loads the fixed ones
 * through a `Frente`. The records agree by sharing the agency "0001" and the key of `kCajero`,
 * which the cash operations and the sessions also carry, so a change to one of these must be made
 * in all.
 */
#include "ejemplo/cooperativa.h"

namespace zun::ejemplo {

// Member 2 gets document 40000002. The sum has to fit in eight digits, so `numero` can go up to
// 59,999,999.
RegCliente socio(std::int64_t numero, std::string_view nombre) {
  return {.llave = {"0001", Digitos<8>{numero}},
          .agencia_del_nombre = "0001",
          .nombre_socio = nombre,
          .direccion = "JR. LOS ALAMOS 120",
          .fecha_ingreso_cliente = "20190115",
          .fecha_nacimiento = "19800621",
          .grupo = "001",
          .estado = "1",
          .agencia_del_documento = "0001",
          .documento = {"CI", Digitos<8>{40'000'000 + numero}}};
}

// Module "002" with code "01" makes type "00201" on side "2"; any code other than "01" goes to
// side "1".
TipoOperacion tipo_de_operacion(std::string_view modulo, std::string_view codigo,
                                std::string_view nombre) {
  return {.cod_agencia_tipo = "0001",
          .cod_tipo_operacion = unir(modulo, codigo),
          .nombre_tipo_operacion = nombre,
          .cod_modulo = modulo,
          .cod_operacion = codigo,
          .ind_lado_contable = codigo == "01" ? "2" : "1",
          .cod_documento_tipo = "I",
          .clasificacion = "001001",
          .ind_ventanilla = "1"};
}

OperacionCaja operacion_de_caja(std::int64_t sesion, std::int64_t centimos) {
  return {.cod_oficina_operacion = "001",
          .cod_oficina_contable = "001",
          .glosa_operacion = "OFICINA PRINCIPAL",
          .importe_operacion = importe(centimos),
          .ind_movimiento_caja = "1",
          .cod_caja = kCajero.llave.cod_caja,
          .cod_cajero = kCajero.llave.cod_cajero,
          .num_sesion_caja = sesion,
          .codigo_canal = "V"};
}

RegCajaDia sesion_abierta(std::int64_t sesion) { return {kCajero.llave, sesion, "1"}; }

// The number after each program's name is how many key areas that program takes; `acceder` builds
// the argument list from it.
void fundar(Frente& frente) {
  frente.crear_diario();
  frente.cargar("SCONA03", 0, RegAgencia{"0001", frente.area().cabecera_institucion});
  frente.cargar("SCONA05", 1, RegDescripcion{"0001", "001", "SOCIOS DE PLANTA"});
  frente.cargar("OZUNA01", 0, kProducto);
  frente.cargar("FCTTA01", 2, RegCaja{kCajero.llave.cod_caja, "VENTANILLA 1"});
  frente.cargar("FCTTA02", 0, kCajero);
}

}  // namespace zun::ejemplo
