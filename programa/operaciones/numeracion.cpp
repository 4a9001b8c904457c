/*
 * Gives an operation its number by reading a counter, adding one and writing it back through the
 * journal. The operation's channel selects one of two counters, and both go through the same
 * template, which stamps the record with the session's user, terminal and process date. The number
 * reaches the operation only once the counter has been written.
 */
#include "programa/operaciones/numeracion.h"

#include <type_traits>

#include "plataforma/reloj.h"

namespace zun {

/// Raises the counter of this key; one that is missing is created from `numerador`.
template <class ArchivoNumerador, class Numerador>
std::optional<std::int64_t> Numeracion::avanzar(ArchivoNumerador& archivo, Numerador numerador) {
  const auto escritura = escritura_tras(archivo.leer(numerador));
  const auto ultimo = numerador.contador.valor();
  // A counter whose digits give no value stops here, before anything is written.
  if (!escritura || !ultimo) return std::nullopt;

  const AreaComun& area = marco_.area();
  numerador.contador = *ultimo + 1;
  numerador.usuario = area.cod_usuario;
  numerador.terminal = area.num_terminal;
  numerador.fecha = area.fecha_proceso;
  if constexpr (std::is_same_v<Numerador, RegNumeradorOperaciones>) numerador.hora = ahora().hora;
  if (!correcto(diario_.escribir(archivo, *escritura, numerador))) return std::nullopt;
  // A counter read as 41 is stored as 42, and 42 is the number given.
  return *ultimo + 1;
}

bool Numeracion::numerar_operacion(OperacionCaja& operacion, const TipoOperacion& tipo) {
  const Fecha& fecha = marco_.area().fecha_proceso;
  const Texto<4>& agencia = tipo.cod_agencia_tipo;
  const Texto<3>& oficina = operacion.cod_oficina_operacion;
  const auto numero =
      operacion.codigo_canal.entre({"M", "V"})
          ? avanzar(de_operaciones_, RegNumeradorOperaciones{agencia, oficina, fecha.anio()})
          : avanzar(contable_, RegNumeradorContable{agencia, oficina, unir("00", fecha.dia()),
                                                    tipo.cod_documento_tipo, "TRAMITACION CREDITOS",
                                                    "TRAMITACION", "S"});
  // On failure the operation is left with number 0, whatever it held before.
  operacion.num_operacion = numero.value_or(0);
  return numero.has_value();
}

}  // namespace zun
