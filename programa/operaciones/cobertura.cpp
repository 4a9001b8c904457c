/*
 * Sets the first and last day of a welfare account's coverage from the process date, putting off
 * the first by the fund's waiting days for a new or late member.
 */
#include "programa/operaciones/cobertura.h"

#include "COPYS/calendario.h"

namespace zun {
namespace {

Fecha un_anio_despues(const Fecha& fecha) {
  Digitos<4> anio = fecha.anio();
  anio.incrementar();
  // 29 February has no counterpart in the next year, so 20240229 gives 20250228, while 20240510
  // gives 20250510.
  return unir(anio, fecha.mes_dia() == "0229" ? Digitos<4>{"0228"} : fecha.mes_dia());
}

}  // namespace

bool calcular_cobertura(AreaComun& area, const RegCliente& cliente,
                        const RegParametroPrevision& fondo, RegCuentaPrevision& cuenta) {
  const Fecha hoy = area.fecha_proceso;
  const Fecha primero_de_mes = unir(hoy.anio(), hoy.mes(), "01");
  std::optional<Fecha> inicio = hoy;
  // A member who joined this month, or who pays late, has to wait.
  if (cliente.fecha_ingreso_cliente >= primero_de_mes || hoy > cuenta.fecha_vencimiento_cuota) {
    inicio = sumar_dias(area, hoy, fondo.dias_carencia_fondo);
    cancelar("SCONR38");
  }
  if (!inicio) return false;
  cuenta.fecha_inicio_cobertura = *inicio;
  // The end counts from the payment, not from the start of coverage, so a waiting period does not
  // move it.
  cuenta.fecha_vto_cobertura = un_anio_despues(hoy);
  return true;
}

}  // namespace zun
