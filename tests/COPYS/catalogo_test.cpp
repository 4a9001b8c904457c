/*
 * Checks how a program name is turned into the path, record length and page size of its file. The
 * fixture writes entries through SCONA02 and resolves names with a borrowed set of call fields,
 * which must come back unchanged. Around this, the tests plant locks and disk errors on SCONA02 or
 * replace the suite programs that may alter an entry, supply a path or end the process.
 */
#include "COPYS/catalogo.h"

#include <cstdlib>

#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

class Catalogo : public Instalacion {
 protected:
  /// Also checks that the borrowed fields come back.
  std::optional<RutaResuelta> resolver(std::string_view nombre) {
    // Operation 9 and key 3 come back as 00009 and 0003, followed by the three bytes of the access
    // mode. A lookup that left its own request in these fields would change the text.
    const ParmAcceso parm = marco_.parm();
    parm.pedir(Operacion::kLeerMayorOIgual, 3, Modo::kAcelerado);
    const auto resuelta = resolver_ruta_archivo(area_, parm, nombre);
    EXPECT_EQ(unir(parm.cod_funcion, parm.num_llave, bytes_de(parm.ind_acceso)), "00009000300q");
    return resuelta;
  }

  void catalogar(const char* nombre, std::string_view ruta) {
    // 76 is also the length that OZUNA02 has in the catalog, and the tests rely on these two
    // numbers.
    cargar("SCONA02", RegCatalogoArchivos{.nombre_catalogo = nombre,
                                          .ruta_catalogo = ruta,
                                          .longitud_catalogo = 76,
                                          .pagina_catalogo = 512});
  }

  Marco marco_{"Prueba"};
};

TEST_F(Catalogo, GivesTheEntryInCapitalsAfterWaitingOutALock) {
  catalogar("PROPIO", std::string(44, 'a'));
  fallar("SCONA02", Operacion::kLeerIgual, Estado::kBloqueado, 0, 3);
  const RutaResuelta resuelta = resolver("Propio").value();
  // Of the 44 letters the first 42 become capitals and the last two stay as they were.
  EXPECT_EQ(resuelta.ruta, std::string(42, 'A') + "aa");
  EXPECT_EQ(resuelta.longitud_registro.valor(), 76);
  EXPECT_EQ(resuelta.tamano_pagina.valor(), 512);
  EXPECT_EQ(area_.funcion_guardada, "000009");
  EXPECT_EQ(area_.longitud_mayusculas.valor(), 42);
}

TEST_F(Catalogo, TheSuiteMayRewriteAPathAndForAccountingFilesTheWholeEntry) {
  catalogar("FCONA99", "UNO");
  sustituir("Sconr995", [](Argumentos argumentos) {
    argumento<Texto<44>>(argumentos, 2)[0] = 'P';
    return 0;
  });
  // Replaces the length for FCONA99, while OZUNA02 below keeps its 76 even though the substitute
  // is still in place.
  sustituir("Sconr991", [](Argumentos argumentos) {
    argumento<RegCatalogoArchivos>(argumentos, 1).longitud_catalogo = 10;
    return 0;
  });
  EXPECT_EQ(resolver("FCONA99").value().ruta, "PNO");
  EXPECT_TRUE(resolver("FCONA99").value().es_de_longitud(10));
  EXPECT_TRUE(resolver("OZUNA02").value().es_de_longitud(76));
}

TEST_F(Catalogo, NeverSucceedsWithoutAPath) {
  catalogar("VACIO", "");
  EXPECT_FALSE(resolver("VACIO"));
  EXPECT_FALSE(resolver("NADIE"));

  area_.nombre_programa_actual = "OZUNR10";
  // An answer counts just when it is "00" and brings a path: one without the other gives no
  // result.
  for (const auto& caso :
       {std::tuple{"00", "OTRA.DAT", true}, {"00", "", false}, {"09", "OTRA.DAT", false}}) {
    sustituir("SCONR01", [&](Argumentos argumentos) {
      EXPECT_EQ(area_.programa_ruta, "OZUNR10");
      EXPECT_EQ(argumento<Texto<8>>(argumentos, 1), "NADIE");
      argumento<Texto<44>>(argumentos, 2) = std::get<1>(caso);
      argumento<Texto<2>>(argumentos, 5) = std::get<0>(caso);
      return 0;
    });
    EXPECT_EQ(resolver("nadie").has_value(), std::get<bool>(caso));
    // The program name is lent for the duration of the call and is blank again afterwards,
    // whatever the answer.
    EXPECT_TRUE(area_.programa_ruta.en_blanco());
  }
}

TEST_F(Catalogo, OneThatCannotBeReadStopsTheProcessAfterItsMessage) {
  fallar("SCONA02", Operacion::kLeerIgual, Estado::kErrorDeDisco);
  // Runs the real program for its message, then returns 42 if the catalog error was flagged, which
  // becomes the exit code.
  sustituir("SCONR31", [this](Argumentos argumentos) {
    llamar_con("SCONR31", argumentos);
    return area_.ind_error_catalogo == "S" ? 42 : 0;
  });
  // Reaching this program would end the process by a signal instead of with code 42, and the check
  // would fail.
  espiar("Sconr974", [](Argumentos) { std::abort(); });
  Texto<76> cuenta;
  EXPECT_EXIT(acceder("OZUNA02", Operacion::kLeerIgual, &cuenta), testing::ExitedWithCode(42),
              "file SCONA02: operation 5 .* status 2 ");
}

}  // namespace
}  // namespace zun
