// The suite's path program "Sconr995", which gives each station its own path for a work file.
#include "COPYS/catalogo.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;

class Sconr995 : public Instalacion {
 protected:
  /// The two paths as the program leaves them, as "first|second".
  std::string ajustar(const char* nombre, std::string_view ruta,
                      std::string_view alterna = R"(C:\SIN.DAT)") {
    Texto<44> primera = ruta;
    Texto<44> segunda = alterna;
    llamar_y_cancelar("Sconr995", area_, Texto<8>{nombre}, primera, segunda);
    return unir(primera.recortado(), "|", segunda.recortado());
  }

  /// Runs `trabajo` as a station of a user who may not open the lock files of the first `ajenos`
  /// numbers in a new installation in `raiz`: another user left them.
  void entre_cerrojos_ajenos(const fs::path& raiz, int ajenos,
                             const std::function<void()>& trabajo) {
    Instalacion::ajustar("ZUNDALIVERAS_RAIZ", raiz);
    std::vector<fs::path> cerrojos;
    for (int numero = 1; numero <= ajenos; ++numero) {
      cerrojos.push_back(raiz / "cerrojos" / unir("ESTACION.", std::to_string(numero)));
    }
    entre_archivos_ajenos(*this, raiz_, cerrojos, trabajo);
  }
};

TEST_F(Sconr995, GivesAWorkFileTheStationsNumberForTheExtensionOfItsName) {
  EXPECT_EQ(ajustar("OZUNA04", R"(C:\ZOLM\DATOS\OZUNA04.DAT)", R"(D:\OTRA.X\SIN)"),
            R"(C:\ZOLM\DATOS\OZUNA04.1|D:\OTRA.X\SIN.1)");
  EXPECT_EQ(ajustar("OPREA05", "C:TRABAJO", ""), "C:TRABAJO.1|");
  EXPECT_EQ(ajustar("OZUNA05", R"(\zolm\trivesca\temp\0000004209050725.Dat)"),
            R"(\zolm\trivesca\temp\0000004209050725.1|C:\SIN.1)");
  // A path ends at its first blank.
  EXPECT_EQ(ajustar("OZUNA04", "A.DAT B.DAT"), R"(A.1|C:\SIN.1)");
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Sconr995, ChangesNoOtherPath) {
  // A data file; one that the utilities pass over, but is no work file; one not in the catalog.
  for (const char* nombre : {"OZUNA02", "OZUNA13", "NADIE"}) {
    EXPECT_EQ(ajustar(nombre, R"(C:\ZOLM\DATOS\X.DAT)"), R"(C:\ZOLM\DATOS\X.DAT|C:\SIN.DAT)");
  }
  EXPECT_THAT(errores_, IsEmpty());
}

// The creators take 42 characters. A path fits on every station, whose numbers have up to three
// digits, or on none: never on some stations and not on those with longer numbers.
TEST_F(Sconr995, GivesAPathThatFitsOnEveryStationOrOnNone) {
  const std::string nombre = R"(C:\)" + std::string(35, 'X');  // room for ".999" in 42
  const std::string largo = nombre + 'X';
  const struct {
    std::string ruta;
    std::string esperada;
  } casos[] = {
      {nombre, nombre + ".1"},        {nombre + ".DAT", nombre + ".1"},
      {nombre + ".D", nombre + ".1"}, {largo, ""},
      {largo + ".DAT", ""},           {largo + "XXXXX", ""},
  };
  for (const auto& [ruta, esperada] : casos) {
    EXPECT_EQ(ajustar("OZUNA04", ruta, ""), unir(esperada, "|")) << ruta;
  }
}

// A station that may not open a lock file of the installation's takes the next number, up to the
// last one that fits the paths.
TEST_F(Sconr995, PassesOverTheLockFilesOfAnotherUser) {
  const std::string saldos = R"(C:\zolm\trivesca\temp\0000004209050725.Dat)";
  const struct {
    int ajenos;
    std::string_view ruta;
    std::string_view esperada;
  } casos[] = {
      {1, R"(C:\ZOLM\DATOS\OZUNA04.DAT)", R"(C:\ZOLM\DATOS\OZUNA04.2)"},
      {998, saldos, R"(C:\zolm\trivesca\temp\0000004209050725.999)"},
      {999, saldos, ""},
  };
  for (const auto& [ajenos, ruta, esperada] : casos) {
    entre_cerrojos_ajenos(raiz_ / std::to_string(ajenos), ajenos, [&] {
      EXPECT_EQ(ajustar("OZUNA05", ruta, ""), unir(esperada, "|")) << ajenos;
    });
  }
}

TEST_F(Sconr995, GivesNoPathThatItCannotTellAbout) {
  fallar("SCONA02", Operacion::kLeerIgual, Estado::kErrorDeDisco);
  EXPECT_EQ(ajustar("OZUNA02", R"(C:\ZOLM\DATOS\OZUNA02.DAT)"), "|");
}

TEST_F(Sconr995, KeepsAStationsNumberWhileItLivesAndThenGivesItToTheNext) {
  const auto numero = [this] {
    const std::string ruta = ajustar("OZUNA04", R"(C:\OZUNA04.DAT)", "");
    return ruta.substr(ruta.find('.') + 1, ruta.find('|') - ruta.find('.') - 1);
  };
  EXPECT_EQ(numero(), "1");
  /// Takes the number, tells, and makes sure at a second signal that it has kept it.
  const auto estacion = [&](const char* esperado) {
    return [&, esperado](const Enlace& enlace) {
      EXPECT_EQ(numero(), esperado);
      enlace.avisar();
      ASSERT_TRUE(enlace.esperar());
      EXPECT_EQ(numero(), esperado);
      enlace.avisar();
    };
  };
  OtraEstacion segunda{*this, estacion("2")};
  ASSERT_TRUE(segunda.esperar());
  OtraEstacion tercera{*this, estacion("3")};
  ASSERT_TRUE(tercera.esperar());
  segunda.matar();
  OtraEstacion cuarta{*this, estacion("2")};
  ASSERT_TRUE(cuarta.esperar());
  for (OtraEstacion* otra : {&tercera, &cuarta}) {
    otra->avisar();
    EXPECT_TRUE(otra->esperar());
    EXPECT_TRUE(otra->terminar());
  }
  EXPECT_EQ(numero(), "1");
}

}  // namespace
}  // namespace zun
