// The record manager. Programs reach it as "_BTRV" through the call table; this header has what
// the file utilities need besides. They see both its files and the text files on disk.
#pragma once

#include "plataforma/estado.h"
#include "plataforma/ruta.h"

namespace zun::gestor {

/// `kCorrecto` if the file exists, `kArchivoInexistente` if it does not.
Estado buscar_archivo(const Ruta& ruta);
Estado quitar_archivo(const Ruta& ruta);

/// Never takes the place of another file.
Estado renombrar_archivo(const Ruta& ruta, const Ruta& nueva);

/// Lets go of the installation, as a normal end of the process would. For tests.
void desconectar();

}  // namespace zun::gestor
