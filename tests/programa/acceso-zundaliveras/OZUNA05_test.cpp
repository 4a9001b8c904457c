#include "COPYS/servicios.h"
#include "COPYS/trabajo.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using Ozuna05 = Instalacion;

TEST_F(Ozuna05, NamesANewFileAtEachOpenAndRemovesOnlyTheLast) {
  std::vector<std::string> rutas;
  espiar("OZUNR01", [&](Argumentos argumentos) {
    rutas.emplace_back(argumento<Texto<44>>(argumentos, 3).recortado());
  });
  RegTrabajoSaldosZundaliver saldo;
  const auto llenar_y_cerrar = [&](const char* unidad, const char* hora, int llave) {
    area_.unidad_textos = unidad;
    fijar_reloj(Instante{kAhora.fecha, hora});
    EXPECT_EQ(acceder("OZUNA05", Operacion::kInsertar, &saldo, 0, Modo::kAcelerado),
              Estado::kCorrecto);
    acceder("OZUNA05", Operacion::kCerrar, &saldo, llave);
  };
  llenar_y_cerrar("E", "10203040", 0);
  llenar_y_cerrar(" ", "10203041", 9999);

  // The number of the station, which is the only one, in the place of ".Dat".
  ASSERT_THAT(rutas, testing::ElementsAre(R"(E:\zolm\trivesca\temp\0000004210203040.1)",
                                          R"(\zolm\trivesca\temp\0000004210203041.1)"));
  EXPECT_TRUE(existe_archivo(rutas[0]));
  EXPECT_FALSE(existe_archivo(rutas[1]));
}

TEST_F(Ozuna05, MakesNoFileWithoutAPathOfTheStationsOwn) {
  // As the suite's path program answers when this station cannot have a number.
  sustituir("Sconr995", [](Argumentos argumentos) {
    argumento<Texto<44>>(argumentos, 2) = "";
    return 0;
  });
  RegTrabajoSaldosZundaliver saldo;
  EXPECT_EQ(acceder("OZUNA05", Operacion::kInsertar, &saldo, 0, Modo::kAcelerado),
            Estado::kRutaInvalida);
  EXPECT_THAT(errores_, testing::ElementsAre("OZUNA05 0 11"));
}

}  // namespace
}  // namespace zun
