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

  ASSERT_THAT(rutas, testing::ElementsAre(R"(E:\zolm\trivesca\temp\0000004210203040.Dat)",
                                          R"(\zolm\trivesca\temp\0000004210203041.Dat)"));
  EXPECT_TRUE(existe_archivo(rutas[0]));
  EXPECT_FALSE(existe_archivo(rutas[1]));
}

}  // namespace
}  // namespace zun
