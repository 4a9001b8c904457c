// The settings of the contribution product, with a cache for reads by key.
#include <functional>
#include <optional>
#include <utility>

#include "COPYS/acceso.h"
#include "COPYS/zundaliver.h"
#include "programa/acceso-zundaliveras/archivo_auxiliar.h"

namespace zun {
namespace {

constexpr PerfilAcceso kOzuna01{.catalogo = "OZUNA01", .ruta = Consulta::kEnCadaApertura};

void limpiar_registro(AreaComun& area, RegParametroZundaliver& parametro) {
  CuentaContable& cuenta = parametro.cuenta_contable_principal;
  limpiar_textos(area, parametro.descripcion_parametro, parametro.nombre_corto_parametro,
                 cuenta.primera, cuenta.segunda, cuenta.tercera);
}

/// An operation that acts on, or goes on from, the record that the caller read last.
constexpr bool parte_del_registro_actual(Operacion operacion) {
  return operacion == Operacion::kActualizar || operacion == Operacion::kBorrar ||
         operacion == Operacion::kLeerSiguiente || operacion == Operacion::kLeerAnterior;
}

class Ozuna01 {
 public:
  void ejecutar(AreaComun& area, CodFuncion& cod_funcion, RegParametroZundaliver& parametro,
                CodRetorno& cod_retorno, NumLlave& num_llave, IndAcceso& ind_acceso) {
    const ParmAcceso parm{cod_funcion, cod_retorno, num_llave, ind_acceso};
    if (area.orden_auxiliares == "BORRADO AUXILIARES") return auxiliar_.vaciar(area, parm);

    std::function<void()> limpiar;
    if (graba(parm.operacion())) limpiar = [&] { limpiar_registro(area, parametro); };
    const LlamadaAcceso llamada{area, parm, area_de(parametro), {}, std::move(limpiar)};
    motor_.iniciar(llamada);
    const AlSalir terminar{[&] { motor_.terminar(llamada); }};
    if (parm.operacion() == Operacion::kCerrar) return cerrar(llamada);
    const bool por_auxiliar = parm.operacion() == Operacion::kLeerIgual && parm.llave() == 0 &&
                              area.ind_lectura_auxiliar == "|" && auxiliar_.abrir(area, parm);
    parm.responder(por_auxiliar ? leer_auxiliar(llamada, parametro) : operar(llamada));
  }

 private:
  Estado operar(const LlamadaAcceso& llamada) {
    const Operacion operacion = llamada.parm.operacion();
    Estado estado = situar(llamada);
    if (correcto(estado)) estado = motor_.operar(llamada);
    if (graba(operacion) || operacion == Operacion::kBorrar) {
      auxiliar_.vaciar(llamada.area, llamada.parm);
    }
    return estado;
  }

  /// The record manager stands on the record that it read last, not on one that the cache
  /// answered after it, so an operation that goes on from the caller's record reads that again.
  Estado situar(const LlamadaAcceso& llamada) {
    std::optional<RegParametroZundaliver> leido = std::exchange(leido_del_auxiliar_, std::nullopt);
    if (!leido || !parte_del_registro_actual(llamada.parm.operacion())) return Estado::kCorrecto;
    CodFuncion cod_funcion;
    CodRetorno cod_retorno;
    NumLlave num_llave;
    IndAcceso ind_acceso;
    const ParmAcceso parm{cod_funcion, cod_retorno, num_llave, ind_acceso};
    parm.pedir(Operacion::kLeerIgual, 0, llamada.parm.modo());
    return motor_.operar({llamada.area, parm, area_de(*leido)});
  }

  Estado leer_auxiliar(const LlamadaAcceso& llamada, RegParametroZundaliver& parametro) {
    if (auxiliar_.leer(parametro)) {
      leido_del_auxiliar_ = parametro;
      return Estado::kCorrecto;
    }
    leido_del_auxiliar_.reset();
    if (const Estado estado = motor_.asegurar_apertura(llamada); !correcto(estado)) return estado;
    std::optional<Estado> leido;
    auxiliar_.recargar(parametro, [&] {
      leido = motor_.intentar(llamada);
      return correcto(*leido);
    });
    // Another station is writing, or the read met a lock or lost its file: the record manager
    // answers, with its own repeats, and the cache is left as it is.
    if (!leido || *leido == Estado::kBloqueado || *leido == Estado::kArchivoPerdido) {
      return motor_.operar(llamada);
    }
    // A missing parameter file reads as empty.
    if (no_hallado(*leido)) return Estado::kNoEncontrado;
    if (!es_habitual(*leido)) mostrar_error(llamada.area, "Ozuna01", Operacion::kLeerIgual, *leido);
    return *leido;
  }

  void cerrar(const LlamadaAcceso& llamada) {
    leido_del_auxiliar_.reset();
    motor_.cerrar(llamada);
    auxiliar_.cerrar();
    if (llamada.parm.llave() != kLlaveDeBaja || llamada.area.cod_proceso_especial == "REIM") return;
    quitar_archivo(motor_.ruta());
    auxiliar_.vaciar(llamada.area, llamada.parm);
    auxiliar_.quitar();
  }

  MotorAcceso motor_{kOzuna01};
  ArchivoAuxiliar auxiliar_;
  /// The record that the cache answered last, until the next call that reaches the record manager.
  std::optional<RegParametroZundaliver> leido_del_auxiliar_;
};

const Alta<Ozuna01> kAlta{"OZUNA01"};

}  // namespace
}  // namespace zun
