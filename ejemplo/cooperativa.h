// An invented cooperative: the records that the suite's other modules would hold for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "COPYS/operacion.h"
#include "COPYS/prevision.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "ejemplo/frente.h"
#include "programa/operaciones/caja.h"

namespace zun::ejemplo {

inline constexpr RegMoneda kMoneda{"0001", "000", "SOLES", "S/."};

inline constexpr RegParametroZundaliver kProducto{
    .agencia_parametro = "0001",
    .moneda_parametro = "000",
    .nombre_corto_parametro = "APORTACIONES",
    .cuenta_contable_principal = {"3101", "01", "APORTES DE SOCIOS"}};

inline constexpr RegCajero kCajero{
    .llave = {"0001", "001", "ROSA"}, .moneda = "000", .cuenta_contable = {"1101", "01", "CAJA"}};

/// Member `numero`, whose identity document is 40,000,000 more than that.
RegCliente socio(std::int64_t numero, std::string_view nombre);

/// A window operation type: `codigo` "01" pays in, "02" pays out or reverses.
TipoOperacion tipo_de_operacion(std::string_view modulo, std::string_view codigo,
                                std::string_view nombre);

/// An operation in a session of the cash box. A session takes one cash movement.
OperacionCaja operacion_de_caja(std::int64_t sesion, std::int64_t centimos);
RegCajaDia sesion_abierta(std::int64_t sesion);

/// Creates the journal, and loads the agency, the product and the cash box with its teller.
void fundar(Frente& frente);

}  // namespace zun::ejemplo
