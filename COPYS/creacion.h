// The one body of the two file creators: a table of key layouts, and the steps that make a file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "COPYS/marco.h"
#include "COPYS/servicios.h"
#include "plataforma/estructura.h"

namespace zun {

/// The keys of the files of one catalog name.
struct DisenoDeArchivo {
  std::string_view catalogo;
  std::vector<Llave> llaves;
  std::string centinela;  ///< A record that the new file starts with, if any.
};

/// The part of its path argument that a creator reads.
using RutaDeCreacion = Texto<42>;

/// What a creator is asked to make.
struct ParmCreacion {
  const Texto<8>& nombre_catalogo;
  const RutaDeCreacion& ruta;
  const Binario16& longitud_registro;
  const Binario16& tamano_pagina;
};

struct PerfilCreador {
  std::span<const DisenoDeArchivo> disenos;
  Btrv btrv;
  bool muestra_errores;
};

/// Makes the file, in the place of any of that path. Answers "09" if the record manager refuses,
/// and else "00": also for a name outside the table, which makes nothing.
Resultado crear_archivo(AreaComun& area, const PerfilCreador& perfil, const ParmCreacion& parm);

}  // namespace zun
