/*
 * Calls the suite's utility programs by name and turns their answers into status values or
 * booleans. File lookups, removals and renames share one helper, and failures go to the operator
 * through the error program. Creating a missing file combines these lookups with a transaction, so
 * that stations starting together do not overwrite one another's file.
 */
#include "COPYS/servicios.h"

#include <algorithm>
#include <string>

#include "plataforma/ajustes.h"
#include "plataforma/llamadas.h"
#include "plataforma/ruta.h"

namespace zun {
namespace {

template <class... Rutas>
Estado llamar_utilidad(std::string_view programa, Rutas... rutas) {
  // Starts as a disk error, so a utility that returns without setting it counts as failed, not as
  // successful.
  Resultado resultado = numero_de(Estado::kErrorDeDisco);
  llamar(programa, como_argumento(rutas).data()..., resultado);
  return estado_en(resultado);
}

/// A creation replaces what it finds, so where "EXIST" cannot tell, an open decides.
Estado buscar_con_certeza(Btrv btrv, std::string_view ruta) {
  const Estado estado = buscar_archivo(ruta);
  if (correcto(estado) || estado == Estado::kArchivoInexistente) return estado;
  Texto<8> sin_uso;
  return ArchivoDirecto{}.abrir(btrv, ruta, Modo::kLectura, area_de(sin_uso));
}

}  // namespace

void mostrar_error(AreaComun& area, std::string_view archivo, Operacion operacion, Estado estado) {
  mostrar_error_sin_cancelar(area, archivo, operacion, estado);
  cancelar("SCONR31");
}

int mostrar_error_sin_cancelar(AreaComun& area, std::string_view archivo, Operacion operacion,
                               Estado estado) {
  // The file name travels in a field of eight characters, and both codes as 16-bit binaries.
  return llamar("SCONR31", area, Texto<8>{archivo}, Binario16{numero_de(operacion)},
                Binario16{numero_de(estado)});
}

bool correcto_o_mostrado(AreaComun& area, std::string_view archivo, Operacion operacion,
                         Estado estado, TrasMostrar tras) {
  if (correcto(estado)) return true;
  if (tras == TrasMostrar::kCancelar) {
    mostrar_error(area, archivo, operacion, estado);
  } else {
    mostrar_error_sin_cancelar(area, archivo, operacion, estado);
  }
  return false;
}

void mostrar_mensaje(AreaComun& area, int numero) {
  // The number reaches the program through the common area, and replaces the one held there.
  area.num_mensaje = numero;
  llamar("SCONR53", area);
}

// Disk error, full disk and lock pass through unchanged; any other failure, such as an invalid
// path, comes back as a missing file.
Estado buscar_archivo(std::string_view ruta) {
  const Estado estado = llamar_utilidad("EXIST", ruta);
  const bool averia = estado == Estado::kErrorDeDisco || estado == Estado::kDiscoLleno ||
                      estado == Estado::kBloqueado;
  // Another "EXIST" may have an answer of its own for a missing file.
  return correcto(estado) || averia ? estado : Estado::kArchivoInexistente;
}

bool existe_archivo(std::string_view ruta) { return correcto(buscar_archivo(ruta)); }

Estado quitar_archivo(std::string_view ruta) { return llamar_utilidad("REMOVE", ruta); }

void quitar_archivo_de_trabajo(std::string_view ruta) {
  const Estado estado = quitar_archivo(ruta);
  if (correcto(estado) || estado == Estado::kArchivoInexistente) return;
  avisar(unir("the work file ", sin_blancos_finales(ruta), " stays, with status ",
              std::to_string(numero_de(estado)),
              ": it holds nothing that is needed, and nothing was lost"));
}

Estado renombrar_archivo(std::string_view ruta, std::string_view nueva) {
  return llamar_utilidad("RENAME", ruta, nueva);
}

Estado crear_si_falta(Btrv btrv, std::string_view ruta, const std::function<Estado()>& crear,
                      Operacion inicio) {
  // A doubtful answer counts as missing here, and is settled inside the transaction.
  if (existe_archivo(ruta)) return Estado::kCorrecto;
  TransaccionDirecta transaccion{btrv, inicio};
  if (!correcto(transaccion.estado())) return transaccion.estado();
  // Another station may have created the file between the first look and the begin, so it is
  // looked for again.
  Estado estado = buscar_con_certeza(btrv, ruta);
  if (estado == Estado::kArchivoInexistente) estado = crear();
  // A lock, for instance, skips the creation and is returned with the transaction unconfirmed.
  return correcto(estado) ? transaccion.confirmar() : estado;
}

void limpiar_texto(AreaComun& area, std::span<char> texto) {
  // The program works on a copy of 4096 characters and is told the real length; only that many are
  // copied back.
  Texto<4096> trabajo = std::string_view{texto.data(), texto.size()};
  llamar("QUITA", area, trabajo, Binario32{texto.size()});
  std::ranges::copy(trabajo.primeros(texto.size()), texto.begin());
}

}  // namespace zun
