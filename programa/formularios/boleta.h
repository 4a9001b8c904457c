// The one body of the two deposit forms: 130 columns, with the operation on the left half and the
// account's latest movements on the right.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "programa/formularios/impreso.h"

namespace zun {

/// What sets a deposit form apart, besides its records.
struct PerfilBoleta {
  std::string_view programa;
  std::string_view titulo;
  std::string_view recibo;       ///< The program of its narrow receipt.
  std::string_view movimientos;  ///< The program of its movement file.
  Modo modo_mensajes;
  std::string_view clase_abono;
  std::string_view clase_cargo;
  bool limpia_cancelacion = false;  ///< It is printed also after a cancelled receipt.
  bool repite_fin = false;          ///< The print service is sent the end of the job twice.
  /// A movement file that is not open, as when it is missing, still gets the backward read.
  bool lee_atras_sin_archivo = false;
};

struct MovimientoListado {
  Fecha fecha;
  Digitos<6> operacion;
  std::string_view clase;
  Importe importe;
  Importe saldo;  ///< After the movement.
};

inline constexpr std::size_t kMovimientosPorBoleta = 10;

/// Whether a movement of this type is listed as money paid in.
inline bool se_lista_como_abono(const Texto<2>& tipo) { return tipo.entre({kTipoDeposito, "13"}); }

/// Puts the cashier's print format in the common area, and tells whether it has a narrow receipt.
bool elegir_formato_boleta(AreaComun& area);

/// The 18 lines that both forms have. `movimientos` come oldest first.
std::vector<Linea> componer_boleta(const AreaComun& area, const OperacionImpresa& datos,
                                   const Texto<16>& producto,
                                   const std::vector<MovimientoListado>& movimientos);

/// `Producto` gives the types `Parametro`, `Cuenta` and `Movimiento`, the profile `kPerfil`, and:
/// - `nombre_corto(parametro)`;
/// - `efecto(movimiento)`, what the movement added to the balance;
/// - `completar(area, cuenta, lineas)`, which adds the lines that only its form has.
template <class Producto>
class Boleta {
 public:
  using Parametro = typename Producto::Parametro;
  using Cuenta = typename Producto::Cuenta;
  using Movimiento = typename Producto::Movimiento;

  void ejecutar(AreaComun& area, const OperacionCaja& operacion, const TipoOperacion& tipo,
                const RegCliente& cliente, const Parametro& parametro, const Cuenta& cuenta,
                const RegMoneda& moneda) {
    if (elegir_formato_boleta(area)) {
      llamar(kPerfil.recibo, area, operacion, tipo, cliente, parametro, cuenta, moneda);
    }
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] { cerrar(movimientos_, mensajes_); }};
    if (kPerfil.limpia_cancelacion) area.limpiar_cancelacion();
    area.clave_impresion = unir("0", operacion.cod_oficina_operacion);
    const OperacionImpresa datos{operacion, tipo, cliente, moneda};
    if (!datos.lleva_boleta()) return;

    impreso_.empezar(datos);
    impreso_.impresora().seleccionar_impresora();
    std::vector<Linea> lineas = componer_boleta(area, datos, Producto::nombre_corto(parametro),
                                                leer_ultimos_movimientos(cuenta, moneda));
    Producto::completar(area, cuenta, lineas);
    if (const auto mensaje = leer_mensaje(mensajes_, cuenta.llave.cod_agencia_cuenta)) {
      lineas.push_back(Linea{}.en(60, *mensaje));
    }
    imprimir(lineas);
  }

 private:
  static constexpr const PerfilBoleta& kPerfil = Producto::kPerfil;
  static constexpr FormatoImpresion kFormato{
      .titulo = kPerfil.titulo, .ancho = 130, .tipo_letra = 8};

  /// Oldest first, with the balances worked back from the account's. A failed read cuts the list
  /// short at its old end.
  std::vector<MovimientoListado> leer_ultimos_movimientos(const Cuenta& cuenta,
                                                          const RegMoneda& moneda) {
    auto llave = cuenta.llave;
    llave.cod_moneda_cuenta = moneda.cod_moneda;
    Movimiento movimiento{.cuenta = llave, .fecha_movimiento = marco_.area().fecha_proceso};
    Estado estado = movimientos_.leer_desde(movimiento);
    if (estado == Estado::kNoAbierto && kPerfil.lee_atras_sin_archivo) {
      estado = Estado::kFinDeArchivo;
    }
    while (correcto(estado) && movimiento.cuenta == llave) {
      estado = movimientos_.leer_siguiente(movimiento);
    }
    if (!correcto(estado) && estado != Estado::kFinDeArchivo) return {};

    std::vector<MovimientoListado> ultimos;
    Importe saldo = cuenta.saldo_cuenta.valor();
    while (ultimos.size() < kMovimientosPorBoleta &&
           correcto(movimientos_.leer_anterior(movimiento)) && movimiento.cuenta == llave) {
      const bool abono = se_lista_como_abono(movimiento.tipo_movimiento);
      ultimos.push_back({movimiento.fecha_movimiento, movimiento.num_operacion_caja,
                         abono ? kPerfil.clase_abono : kPerfil.clase_cargo,
                         movimiento.importe_movimiento.valor(), saldo});
      saldo -= Producto::efecto(movimiento);
    }
    return {ultimos.rbegin(), ultimos.rend()};
  }

  void imprimir(const std::vector<Linea>& lineas) {
    for (const Linea& linea : lineas) {
      if (!impreso_.imprimir_linea(kFormato, linea)) return;
    }
    impreso_.terminar_trabajo();
    if (kPerfil.repite_fin) impreso_.terminar_trabajo();
  }

  Marco marco_{kPerfil.programa};
  Impreso impreso_{marco_, kPerfil.programa, {"NT", 0, {50, 115}}};
  Archivo<Movimiento, 48> movimientos_{marco_, kPerfil.movimientos, Modo::kLectura};
  ArchivoMensajes mensajes_{marco_, "OPERA12", kPerfil.modo_mensajes};
};

}  // namespace zun
