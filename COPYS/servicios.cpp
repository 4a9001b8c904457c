#include "COPYS/servicios.h"

#include <algorithm>

#include "plataforma/llamadas.h"
#include "plataforma/ruta.h"

namespace zun {
namespace {

template <class... Rutas>
Estado llamar_utilidad(std::string_view programa, Rutas... rutas) {
  Resultado resultado = numero_de(Estado::kErrorDeDisco);
  llamar(programa, como_argumento(rutas).data()..., resultado);
  return estado_en(resultado);
}

}  // namespace

void mostrar_error(AreaComun& area, std::string_view archivo, Operacion operacion, Estado estado) {
  mostrar_error_sin_cancelar(area, archivo, operacion, estado);
  cancelar("SCONR31");
}

int mostrar_error_sin_cancelar(AreaComun& area, std::string_view archivo, Operacion operacion,
                               Estado estado) {
  return llamar("SCONR31", area, Texto<8>{archivo}, Binario16{numero_de(operacion)},
                Binario16{numero_de(estado)});
}

bool comprobar(AreaComun& area, std::string_view archivo, Operacion operacion, Estado estado) {
  if (!correcto(estado)) mostrar_error(area, archivo, operacion, estado);
  return correcto(estado);
}

void mostrar_mensaje(AreaComun& area, int numero) {
  area.num_mensaje = numero;
  llamar("SCONR53", area);
}

bool existe_archivo(std::string_view ruta) { return correcto(llamar_utilidad("EXIST", ruta)); }

Estado quitar_archivo(std::string_view ruta) { return llamar_utilidad("REMOVE", ruta); }

Estado renombrar_archivo(std::string_view ruta, std::string_view nueva) {
  return llamar_utilidad("RENAME", ruta, nueva);
}

Estado crear_si_falta(Btrv btrv, std::string_view ruta, const std::function<Estado()>& crear) {
  if (existe_archivo(ruta)) return Estado::kCorrecto;
  TransaccionDirecta transaccion{btrv};
  if (!correcto(transaccion.estado())) return transaccion.estado();
  const Estado estado = existe_archivo(ruta) ? Estado::kCorrecto : crear();
  return correcto(estado) ? transaccion.confirmar() : estado;
}

void limpiar_texto(AreaComun& area, std::span<char> texto) {
  Texto<4096> trabajo = std::string_view{texto.data(), texto.size()};
  llamar("QUITA", area, trabajo, Binario32{texto.size()});
  std::ranges::copy(trabajo.primeros(texto.size()), texto.begin());
}

}  // namespace zun
