// The suite's common services, as the programs call them.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "COPYS/area_comun.h"
#include "plataforma/btrv.h"
#include "plataforma/campos.h"
#include "plataforma/estado.h"

namespace zun {

/// The answer of a file utility or creator: "00", or why not.
using Resultado = Digitos<2>;

/// Shows a failed operation on a file through "SCONR31", and unloads that program.
void mostrar_error(AreaComun& area, std::string_view archivo, Operacion operacion, Estado estado);

/// The same, leaving "SCONR31" loaded. Gives its return code.
int mostrar_error_sin_cancelar(AreaComun& area, std::string_view archivo, Operacion operacion,
                               Estado estado);

/// What becomes of "SCONR31" once it has shown a failure.
enum class TrasMostrar { kCancelar, kDejarCargado };

/// True if the status is `kCorrecto`. Otherwise shows the failure, whatever it is, through
/// "SCONR31", once, under the name `archivo`, and answers false; `tras` says what becomes of
/// "SCONR31" then. The run goes on as it was: its cancellation is the caller's to mark.
bool correcto_o_mostrado(AreaComun& area, std::string_view archivo, Operacion operacion,
                         Estado estado, TrasMostrar tras = TrasMostrar::kCancelar);

/// Shows a numbered message through "SCONR53", which stays loaded. The text to insert is whatever
/// `argumento_mensaje` holds.
void mostrar_mensaje(AreaComun& area, int numero);

/// `kCorrecto`, `kArchivoInexistente`, or the failure of storage that kept "EXIST" from telling.
[[nodiscard]] Estado buscar_archivo(std::string_view ruta);
bool existe_archivo(std::string_view ruta);
Estado quitar_archivo(std::string_view ruta);
/// Removes a work file that nothing needs any more. One that cannot be removed costs nothing, and
/// stderr says so after the record manager's own line on what failed.
void quitar_archivo_de_trabajo(std::string_view ruta);
[[nodiscard]] Estado renombrar_archivo(std::string_view ruta, std::string_view nueva);

/// Runs `crear` if the file is missing. The test is repeated, and the file made, inside one
/// transaction: of two stations that miss it at once only one makes it, and nobody sees it half
/// filled. Answers the status of `crear` or of the transaction, which `inicio` begins.
[[nodiscard]] Estado crear_si_falta(Btrv btrv, std::string_view ruta,
                                    const std::function<Estado()>& crear,
                                    Operacion inicio = Operacion::kIniciarTransaccion);

/// Cleans a text in place through "QUITA".
void limpiar_texto(AreaComun& area, std::span<char> texto);

}  // namespace zun
