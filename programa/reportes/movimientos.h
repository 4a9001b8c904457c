// What the two halves of the movement report share: OZUNR23 selects the movements into a work
// file, and OZUNR24 prints it.
#pragma once

#include <array>
#include <cstddef>

#include "COPYS/archivo.h"
#include "plataforma/fecha.h"
#include "plataforma/importe.h"
#include "plataforma/llamadas.h"

namespace zun {

/// The ten parameters that both programs take.
struct ParmMovimientos {
  AreaComun& area;
  Fecha fecha_desde;
  Fecha fecha_hasta;
  Texto<1> ind_detalle_por_fecha;  ///< "N" makes one group of the period; "S" titles each date.
  bool por_oficina;
  Digitos<2> tipo_movimiento_filtro;  ///< "99" for every type.
  bool total_por_socio;
  bool resumen;
  bool orden_oficina;

  /// Refuses the call unless it has them all. The seventh is never read.
  static ParmMovimientos de(Argumentos argumentos) {
    constexpr std::size_t kCuantos = 10;
    if (argumentos.size() != kCuantos) rechazar_argumentos(kCuantos, argumentos.size());
    const auto indicador = [&](std::size_t i) { return argumento<Texto<1>>(argumentos, i); };
    return {.area = argumento<AreaComun>(argumentos, 0),
            .fecha_desde = argumento<Fecha>(argumentos, 1),
            .fecha_hasta = argumento<Fecha>(argumentos, 2),
            .ind_detalle_por_fecha = indicador(3),
            .por_oficina = indicador(4) == "S",
            .tipo_movimiento_filtro = argumento<Digitos<2>>(argumentos, 5),
            .total_por_socio = indicador(7) != "N",
            .resumen = indicador(8) == "S",
            .orden_oficina = indicador(9) == "S"};
  }
};

// The keys of the work file. Their layout is the credit module's, whose own fields stay blank or
// zero. A key that has only its agency is the one to read that agency from.

/// Key 0, which is unique: movements that share it are one group.
struct LlaveOficinaFecha {
  Texto<4> agencia;
  Digitos<3> moneda;
  Digitos<3> oficina;
  Fecha fecha;
  Texto<10> codigo;
  Digitos<2> tipo;
  Digitos<6> ceros_30;
  Digitos<8> socio;
  Digitos<10> ceros_44;
  Digitos<6> num_documento;
};

struct LlaveMonedaFecha {
  Texto<4> agencia;
  Digitos<3> moneda;
  Fecha fecha;  ///< Only in a summary.
  Texto<10> codigo;
  Digitos<2> tipo;
  Digitos<6> ceros_27;
  Digitos<8> socio;
  Digitos<10> ceros_41;
  Digitos<6> num_documento;
};

struct LlaveSocio {
  Texto<4> agencia;
  Texto<10> codigo;
  Digitos<8> socio;
  Digitos<16> ceros_22;
  Digitos<6> num_documento;
};

struct LlaveOficinaTipo {
  Texto<4> agencia;
  Digitos<3> moneda;
  Texto<10> codigo;
  Digitos<3> oficina;
  Reservado<30> reservado_20;
  Fecha fecha;  ///< Only in a summary.
  Digitos<2> tipo;
  Digitos<6> ceros_60;
  Digitos<8> socio;
  Digitos<12> ceros_74;
  Digitos<6> num_documento;
};

inline constexpr int kPorOficinaFecha = 0;
inline constexpr int kPorMonedaFecha = 1;
inline constexpr int kPorOficinaTipo = 3;

/// A group of movements. All but its amount is that of the first of them.
struct RegTrabajoMovimientos {
  LlaveOficinaFecha llave_oficina_fecha;
  LlaveMonedaFecha llave_moneda_fecha;
  LlaveSocio llave_socio;
  LlaveOficinaTipo llave_oficina_tipo;
  Reservado<87> reservado_253;
  ImporteEmpacado importe_acumulado;  ///< As posted; its direction is in the type.
  std::array<ImporteEmpacado, 4> importes_sin_uso;
  Digitos<6> num_documento;
  Texto<35> nombre_socio;  ///< Not in a summary.
  Reservado<5> reservado_421;
  Fecha fecha_movimiento;
  Reservado<10> reservado_434;
};
static_assert(sizeof(RegTrabajoMovimientos) == 444);
static_assert(offsetof(RegTrabajoMovimientos, llave_moneda_fecha) == 60);
static_assert(offsetof(RegTrabajoMovimientos, llave_socio) == 117);
static_assert(offsetof(RegTrabajoMovimientos, llave_oficina_tipo) == 161);
static_assert(offsetof(RegTrabajoMovimientos, importe_acumulado) == 340);
static_assert(offsetof(RegTrabajoMovimientos, fecha_movimiento) == 426);

using ArchivoTrabajoMovimientos = Archivo<RegTrabajoMovimientos>;  ///< "OCREA153"

}  // namespace zun
