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

/// What a creator answers: the file is there now (also for a name outside its table, which makes
/// nothing), the record manager stayed busy and the caller may try again, the disk is full, or it
/// refused.
inline constexpr std::string_view kCreado = "00";
inline constexpr std::string_view kCreacionOcupada = "84";
inline constexpr std::string_view kCreacionSinEspacio = "18";
inline constexpr std::string_view kCreacionRechazada = "09";

/// Makes the file, in the place of any of that path. A busy record manager is not shown: like any
/// other lock, it is the caller's to wait out or to show.
Resultado crear_archivo(AreaComun& area, const PerfilCreador& perfil, const ParmCreacion& parm);

}  // namespace zun
