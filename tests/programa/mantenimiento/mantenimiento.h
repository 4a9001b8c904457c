#pragma once

#include "COPYS/catalogo.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {

/// An installation whose files are filled with plain bytes, and whose catalog can be changed.
class Mantenimiento : public Instalacion {
 protected:
  using Registros = std::vector<std::string>;

  static Registros registros(std::string_view archivo) { return leer_ruta(ruta_de(archivo)); }

  /// Makes a data file with the keys of its name, and fills it.
  void crear(const Texto<8>& archivo, const Registros& contenido) {
    Texto<2> resultado;
    llamar(archivo.primeros(4) == "OZUN" ? "OZUNR01" : "OPRER01", area_, archivo, archivo,
           Texto<44>{ruta_de(archivo)}, Binario16{contenido.at(0).size()}, Binario16{4096},
           resultado);
    llenar(archivo, contenido);
  }

  static void llenar(std::string_view archivo, Registros contenido) {
    for (std::string& registro : contenido) {
      ArchivoDirecto directo;
      ASSERT_EQ(directo.abrir({}, ruta_de(archivo), Modo::kNormal, registro), Estado::kCorrecto);
      ASSERT_EQ(directo.operar(Operacion::kInsertar), Estado::kCorrecto);
    }
  }

  /// Puts an entry in the catalog, in the place of any of its name.
  void catalogar(RegCatalogoArchivos entrada) {
    descatalogar(entrada.nombre_catalogo);
    entrada.ruta_catalogo = ruta_de(entrada.nombre_catalogo);
    cargar("SCONA02", entrada);
  }

  void descatalogar(std::string_view nombre) {
    RegCatalogoArchivos entrada{.nombre_catalogo = nombre};
    if (correcto(acceder("SCONA02", Operacion::kLeerIgual, &entrada))) {
      acceder("SCONA02", Operacion::kBorrar, &entrada);
    }
  }

  /// Tells the other end that this station has got here, and waits for its signal.
  static void hacer_alto(const Enlace& enlace) {
    enlace.avisar();
    enlace.esperar();
  }

  static bool pide(Argumentos de_btrv, Operacion operacion) {
    return argumento<Binario16>(de_btrv, 0).valor() == numero_de(operacion);
  }
};

}  // namespace zun
