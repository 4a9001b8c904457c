// The suite's utilities, displays and run log.
#include "COPYS/servicios.h"

#include <fstream>

#include "COPYS/calendario.h"
#include "plataforma/estructura.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using enum Estado;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

using Servicios = Instalacion;

TEST_F(Servicios, FileUtilitiesSeeKeyedAndTextFilesAndOverwriteNeither) {
  ASSERT_EQ(Btrv{}.crear("UNO.DAT", Estructura{4, {llave_unica({{1, 2}})}}.codificar()), kCorrecto);
  // Written as "Uno.txt" but found below as "UNO.TXT" and "uno.txt", so names must match whatever
  // their case.
  escribir_texto("Uno.txt", "text");
  EXPECT_EQ(renombrar_archivo("UNO.DAT", "UNO.TXT"), kArchivoExistente);
  EXPECT_EQ(renombrar_archivo("UNO.TXT", "UNO.DAT"), kArchivoExistente);
  for (const char* ruta : {R"(c:\uno.dat)", R"(c:\uno.txt)"}) {
    // A path that climbs out of the root is refused before the file moves, which the next rename
    // proves by still finding it.
    EXPECT_EQ(renombrar_archivo(ruta, R"(..\FUERA)"), kRutaInvalida);
    EXPECT_EQ(renombrar_archivo(ruta, R"(D:\OTRA\DOS)"), kCorrecto);
    EXPECT_FALSE(existe_archivo(ruta));
    EXPECT_TRUE(existe_archivo(R"(d:\otra\dos)"));
    // The target must be removed in each pass, or the second file's rename would stop at an
    // existing one.
    EXPECT_EQ(quitar_archivo(R"(D:\OTRA\DOS)"), kCorrecto);
    EXPECT_EQ(quitar_archivo(R"(D:\OTRA\DOS)"), kArchivoInexistente);
  }
}

TEST_F(Servicios, FileUtilitiesDoNotTakeAFileOutOfReachForAMissingOne) {
  escribir_texto("UNO.TXT", "text");
  // The link points to itself, so looking it up fails with an error that is not absence. Reporting
  // it as missing could lead a caller to create a file over it.
  std::filesystem::create_symlink("BUCLE", raiz_ / "C/BUCLE");
  EXPECT_EQ(quitar_archivo("BUCLE"), kErrorDeDisco);
  EXPECT_EQ(renombrar_archivo("BUCLE", "DOS.TXT"), kErrorDeDisco);
  EXPECT_EQ(renombrar_archivo("UNO.TXT", "BUCLE"), kErrorDeDisco);
}

TEST_F(Servicios, AFileIsNotMadeAnewBecauseTheSearchForItFailed) {
  sustituir("EXIST", [](Argumentos argumentos) {
    argumento<Resultado>(argumentos, 1) = numero_de(kErrorDeDisco);
    return 0;
  });
  int creaciones = 0;
  const auto crear = [&] {
    ++creaciones;
    return Btrv{}.crear("UNO.DAT", Estructura{4, {llave_unica({{1, 2}})}}.codificar());
  };
  // The first pass makes the file. The second must succeed without calling `crear` again, although
  // the search still fails, since making it anew could wipe its records.
  for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(crear_si_falta({}, "UNO.DAT", crear), kCorrecto);
  EXPECT_EQ(creaciones, 1);
}

TEST_F(Servicios, DisplaysWriteOneLineThatAPersonUnderstands) {
  sustituir("SCONR31", nullptr);
  sustituir("SCONR53", nullptr);
  // Byte D1 must come out as Ñ, and the line feed as a question mark, so that the message stays on
  // one line.
  area_.argumento_mensaje = "A\xD1O\n1";
  CaptureStderr();
  mostrar_error(area_, "OZUNA02", Operacion::kActualizar, kDiscoLleno);
  // Operation 99 has no name to show, so the line gives its number alone.
  llamar("SCONR31", area_, Texto<8>{"OZUNA03"}, Binario16{99}, CodRetorno{12});
  mostrar_mensaje(area_, 114565);
  EXPECT_EQ(
      GetCapturedStderr(),
      "zundaliveras: file OZUNA02: operation 3 (update) failed with status 18 (the disk is full)\n"
      "zundaliveras: file OZUNA03: operation 99 failed with status 12 (file not found)\n"
      "zundaliveras: message 114565 (the operation has already been reversed): AÑO?1\n");
}

TEST_F(Servicios, TheRunLogKeepsApplicationProgramsOnly) {
  for (const char* programa : {"OZUNA02", "Ozuna13", "", "Oprer01", "OZUNA10R"}) {
    Marco marco{programa};
    const auto ejecucion = marco.iniciar(area_);
  }
  // Of the five names only OZUNA10R leaves a line. Its start and end are equal because the clock
  // stands still.
  EXPECT_EQ((std::ostringstream{} << std::ifstream(raiz_ / "bitacora.log").rdbuf()).str(),
            "2026/03/06 09:05:07.25 - 2026/03/06 09:05:07.25 OZUNA10R agency 0001 user 00000042 "
            "terminal 00000007 Prueba\n");
}

TEST_F(Servicios, CleanUpBlanksControlCharactersOnly) {
  // The length is given because the text holds a zero byte, where a plain literal would end. Zero,
  // tab and 7F each become one blank, so the length stays at six, and D1 is kept as a letter.
  std::string texto{"A\0\xD1\t\x7F~", 6};
  limpiar_texto(area_, texto);
  EXPECT_EQ(texto, "A \xD1  ~");
}

TEST_F(Servicios, DaysAreAddedOnlyToARealDate) {
  // 16 days reach the end of December, 31 and 28 more the end of February, and the remaining 15
  // give March 15.
  EXPECT_EQ(sumar_dias(area_, "20251215", 90), Fecha{"20260315"});
  EXPECT_FALSE(sumar_dias(area_, "20250230", 1));
  // A blank count is not taken as zero: the result is empty, as it is for February 30.
  EXPECT_FALSE(sumar_dias(area_, "20251215", "   "));
}

}  // namespace
}  // namespace zun
