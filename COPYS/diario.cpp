#include "COPYS/diario.h"

#include <algorithm>
#include <array>

#include "COPYS/servicios.h"
#include "plataforma/caracteres.h"
#include "plataforma/reloj.h"

namespace zun {
namespace {

std::string_view accion_de(Operacion cambio) {
  if (cambio == Operacion::kInsertar) return "00";
  return cambio == Operacion::kActualizar ? "01" : "99";
}

}  // namespace

void Diario::grabar_diario(Operacion cambio, std::string_view modulo, std::string_view imagen) {
  const AreaComun& area = marco_.area();
  if (area.switch_diario == "2") return;
  const Instante instante = ahora();
  LlaveDiario& llave = registro_.llave;
  llave = {.id_sesion = area.id_sesion,
           .modulo_diario = modulo,
           .fecha_registro_diario = area.fecha_proceso,
           .hora_registro_diario = instante.hora,
           .accion_diario = accion_de(cambio),
           .programa_diario = programa_};
  registro_.imagen_registro = imagen;
  registro_.usuario_diario = area.cod_usuario;
  registro_.terminal_diario = area.num_terminal;

  if (area.switch_diario == "1") {
    poner_en_mayusculas(area_de(llave.modulo_diario));
    poner_en_mayusculas(area_de(llave.programa_diario));
    llave.fecha_registro_diario = instante.fecha;
    grabar_paso(integra1_);
  }
  if (toca_integra5()) grabar_paso(integra5_);
}

void Diario::cerrar() {
  cerrar_paso(integra1_);
  cerrar_paso(integra5_);
  ultimas_.clear();
}

/// The second step is for the files of the members, savings and credit modules, each by its switch.
bool Diario::toca_integra5() const {
  constexpr std::array<std::string_view, 3> kModulos{"OCLI", "OAHO", "OCRE"};
  const AreaComun& area = marco_.area();
  for (std::size_t i = 0; i < kModulos.size(); ++i) {
    if (registro_.llave.modulo_diario.vista().starts_with(kModulos[i])) {
      return area.activa_integra5 == "SI GRABA INTEGRA5" && area.switches_integra5[i] != ' ';
    }
  }
  return false;
}

void Diario::grabar_paso(Paso& paso) {
  if (!paso.abierto && !abrir(paso)) return;
  Estado estado = insertar();
  if (estado == Estado::kNoAbierto) {
    // A program that this one called has closed the block that they share.
    if (!abrir(paso)) return;
    estado = insertar();
  }
  correcto_o_mostrado(marco_.area(), paso.nombre, Operacion::kInsertar, estado);
}

bool Diario::abrir(Paso& paso) {
  marco_.area().llave_diario = 0;
  paso.abierto =
      correcto_o_mostrado(marco_.area(), paso.nombre, Operacion::kAbrir, operar(Operacion::kAbrir));
  return paso.abierto;
}

/// Inserts under the first free sequence. Hundreds of entries can share a hundredth of a second, so
/// the search starts after the last sequence that this program used for the same key.
Estado Diario::insertar() {
  constexpr std::int64_t kSecuenciaMaxima = 99'999;
  LlaveDiario& llave = registro_.llave;
  LlaveDiario& ultima = ultima_parecida();
  llave.secuencia_diario = ultima.secuencia_diario;
  const bool repetida = bytes_de(llave) == bytes_de(ultima);
  Estado estado = Estado::kDuplicado;
  for (std::int64_t secuencia = repetida ? *ultima.secuencia_diario.valor() + 1 : 0;
       estado == Estado::kDuplicado && secuencia <= kSecuenciaMaxima; ++secuencia) {
    llave.secuencia_diario = secuencia;
    estado = operar(Operacion::kInsertar);
  }
  if (correcto(estado)) ultima = llave;
  return estado;
}

LlaveDiario& Diario::ultima_parecida() {
  const LlaveDiario& llave = registro_.llave;
  const auto hallada = std::ranges::find_if(ultimas_, [&](const LlaveDiario& otra) {
    return otra.modulo_diario == llave.modulo_diario && otra.accion_diario == llave.accion_diario;
  });
  if (hallada != ultimas_.end()) return *hallada;
  return ultimas_.emplace_back(
      LlaveDiario{.modulo_diario = llave.modulo_diario, .accion_diario = llave.accion_diario});
}

Estado Diario::operar(Operacion operacion) {
  AreaComun& area = marco_.area();
  const auto longitud = static_cast<std::size_t>(area.longitud_diario.valor());
  const int llave = area.llave_diario.valor();
  if (operacion != Operacion::kInsertar) {
    return area.btrv().operar_en_ruta(operacion, area.posicion_diario, &registro_, longitud,
                                      area.ruta_diario, llave);
  }
  if (longitud > sizeof(registro_)) return Estado::kLongitudErronea;
  return area.btrv().operar(operacion, area.posicion_diario, &registro_, longitud, &registro_,
                            llave);
}

void Diario::cerrar_paso(Paso& paso) {
  if (paso.abierto && marco_.area().switch_diario == "1") {
    const Estado estado = operar(Operacion::kCerrar);
    if (estado != Estado::kNoAbierto) {
      correcto_o_mostrado(marco_.area(), paso.nombre, Operacion::kCerrar, estado);
    }
  }
  paso.abierto = false;
}

}  // namespace zun
