/*
 * Sends print requests to the "Impresoras" program and compares the job files it leaves under
 * "impresion". Command "01" carries a line and "98" ends the job; the program remembers the open
 * job between calls, so the order of calls decides which file a line lands in.
 */
#include <fstream>
#include <set>
#include <sstream>

#include "COPYS/impresion.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Impresoras : public Instalacion {
 protected:
  void enviar(std::string_view linea) {
    llamar("Impresoras", area_,
           SolicitudImpresion{.linea_impresion = linea, .comando_impresion = "01"});
  }
  void terminar() { llamar("Impresoras", area_, SolicitudImpresion{.comando_impresion = "98"}); }

  /// The contents of the jobs, in the order of their names.
  std::vector<std::string> impresos() const {
    // The directory is listed in no defined order, so the set sorts the paths and lets the tests
    // expect jobs in the order of their names.
    const std::set<std::filesystem::path> rutas(
        std::filesystem::directory_iterator(raiz_ / "impresion"), {});
    std::vector<std::string> textos;
    for (const auto& ruta : rutas) {
      textos.push_back((std::ostringstream{} << std::ifstream(ruta).rdbuf()).str());
    }
    return textos;
  }
};

TEST_F(Impresoras, WritesEachJobOfEveryStationToItsOwnFileInOrder) {
  OtraEstacion otra{*this, [this](const Enlace& enlace) {
                      ASSERT_TRUE(enlace.esperar());
                      enviar("OTRA");
                    }};
  // Ending a job when none is open must leave no file, here and at the repeated call below.
  terminar();
  enviar(" A\xD1O");
  // The other station prints while this one's job is still open, yet its line must go to a second
  // file.
  otra.avisar();
  ASSERT_TRUE(otra.terminar());
  enviar("");
  terminar();
  terminar();
  fijar_reloj(Instante{"20260307", "00000000"});
  enviar("ULTIMO");
  EXPECT_THAT(impresos(), ElementsAre(" A\xD1O\r\n\r\n", "OTRA\r\n", "ULTIMO\r\n"));
  EXPECT_FALSE(area_.cancelado());
}

TEST_F(Impresoras, ALineThatCannotBeWrittenCancelsTheRestOfItsJob) {
  // The link leads nowhere, so no job file can be opened beneath it.
  std::filesystem::create_symlink("sin montar", raiz_ / "impresion");
  testing::internal::CaptureStderr();
  enviar("PERDIDA");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("-0001.txt: Not a directory"));
  EXPECT_TRUE(area_.cancelado());

  std::filesystem::remove(raiz_ / "impresion");
  // The directory could be made now, but this line belongs to the cancelled job and is dropped.
  // Printing resumes once that job is ended and the cancellation cleared.
  enviar("RESTO");
  terminar();
  area_.limpiar_cancelacion();
  enviar("NUEVO");
  EXPECT_THAT(impresos(), ElementsAre("NUEVO\r\n"));
  EXPECT_FALSE(area_.cancelado());
}

}  // namespace
}  // namespace zun
