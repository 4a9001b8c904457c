// The one body of the neighbours that are plain keyed files behind the file-access convention.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "COPYS/marco.h"
#include "plataforma/btrv.h"
#include "plataforma/cerrojo.h"
#include "plataforma/estructura.h"
#include "plataforma/llamadas.h"

namespace zun::suite {

struct DescripcionDeArchivo {
  std::string nombre;
  std::size_t longitud;
  std::map<int, Llave> llaves;  ///< By the number that callers give.
  std::size_t areas = 0;        ///< How many key areas follow the record.
  int llave_en_area = 0;        ///< If not 0: this key k is read from area k, not from the record.
  bool privado = false;         ///< A work file of this station alone, which starts empty.
  std::vector<std::string> (*contenido_inicial)() = nullptr;
};

/// Takes every function, ignores the open mode, makes its file on first use and waits out a lock.
class ArchivoVecino {
 public:
  explicit ArchivoVecino(DescripcionDeArchivo descripcion) : descripcion_(std::move(descripcion)) {}

  int ejecutar(Argumentos argumentos);

 private:
  Estado atender(Operacion operacion, int num_llave, Argumentos argumentos);
  Estado operar(Operacion operacion, int num_llave, Argumentos argumentos);
  Estado abrir();
  Estado elegir_ruta();
  Estado crear();
  void cerrar(AreaComun& area, bool quitar);

  DescripcionDeArchivo descripcion_;
  std::string ruta_;
  Cerrojo puesto_;  ///< Keeps a private file's name to this station.
  bool estrenado_ = false;
  std::string registro_ = std::string(descripcion_.longitud, ' ');
  ArchivoDirecto archivo_;
};

/// The entries with which a new file catalog starts.
std::vector<std::string> catalogo_inicial();

/// The program that keeps a channel's accounting lines. A channel that has none uses the window's.
std::string archivo_de_asientos(std::string_view canal);

}  // namespace zun::suite
