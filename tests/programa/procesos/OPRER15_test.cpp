/*
 * Prints the annual charges of a prepared work file with OPRER15 and compares the listing line by
 * line. cargos() writes the keyed work file, and listar() runs the program and gives the lines
 * back. Charges with the same group and currency form a block with a page and a total of its own;
 * the agency does not split it.
 */
#include "COPYS/tablas.h"
#include "plataforma/archivo_indexado.h"
#include "programa/procesos/cargo_anual.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr NombreTrabajo kNombre = "CARGOS";

class Oprer15 : public Instalacion {
 protected:
  Oprer15() {
    cargar("SCONA05", RegDescripcion{"0001", "001", "DOCENTES"});
    cargar("FCONA15", RegMoneda{"0001", "001", "DOLARES"});
  }
  static void cargos(std::initializer_list<LlaveCargoAnual> llaves) {
    ArchivoIndexado<RegCargoAnual, sizeof(LlaveCargoAnual)> trabajo;
    ASSERT_EQ(trabajo.crear(kNombre), Estado::kCorrecto);
    ASSERT_EQ(trabajo.abrir(kNombre), Estado::kCorrecto);
    // The charge is 600.50 for each key, so a total tells how many charges it has counted.
    for (const LlaveCargoAnual& llave : llaves) {
      ASSERT_EQ(
          trabajo.escribir({llave, "ARCE, LUZ", "20190704", ImporteSinSigno{centimos(600'50)}}),
          Estado::kCorrecto);
    }
  }
  /// A listing leaves the cancellation flag alone, also when it is cut short.
  std::vector<std::string> listar() {
    area_.ind_cancelacion = "7";
    llamar("OPRER15", area_, kNombre);
    EXPECT_EQ(area_.ind_cancelacion, "7");
    return listado();
  }
};

TEST_F(Oprer15, PrintsABlockWithItsTotalAcrossAgencies) {
  cargos({{"0001", "001", "000", "00000001"}, {"0002", "001", "000", "00000002"}});
  area_.modo_practica = "2";
  // This first listing is thrown away; the second must again start at page 1 and total 1,201.00,
  // so nothing may carry over between calls.
  listar();

  const std::string raya(80, '-');
  const auto detalle = [](const char* socio) {
    return "01|" + en_columnas({{0, socio}, {11, "ARCE, LUZ"}, {50, "4/07/2019"}, {74, "600.50"}});
  };
  EXPECT_THAT(
      listar(),
      ElementsAre(
          "99|" +
              en_columnas(
                  {{0, "COOPERATIVA LA COLMENA"}, {48, "OPRER15"}, {62, "PAGINA.-"}, {79, "1"}}),
          "01|" + en_columnas(
                      {{0, "OFICINA PRINCIPAL"}, {48, "PRACTICAS"}, {62, "FECHA.-  5/03/2026"}}),
          "01|" + en_columnas({{62, "HORA.-"}, {76, "9:05"}}),
          "02|" + en_columnas({{25, "CARGO ANUAL DE PREVISION SOCIAL"}}),
          "02|" + en_columnas({{0, "DOCENTES"}, {60, "SOLES"}}), "01|" + raya,
          "01|" + en_columnas({{0, " SOCIO"},
                               {11, "        APELLIDOS Y NOMBRES"},
                               {49, "F. INGRESO IMPORTE  CARGADO"}}),
          "01|" + raya, detalle("00000001"), detalle("00000002"),
          "02|" + en_columnas({{22, "   TOTAL  GENERAL"}, {72, "1,201.00"}})));
}

// A page here has eight heading lines, one detail and one total, so the group lines stand at 4, 14
// and 24 and three pages make 30. Group 000 prints blank, while 002 and 009, which were not
// loaded, print as codes.
TEST_F(Oprer15, StartsAPageForEachBlockAndNamesAMissingEntryByItsCode) {
  cargos({{"0001", "000", "000", "00000001"},
          {"0001", "001", "001", "00000002"},
          {"0001", "002", "009", "00000003"}});
  const auto lineas = listar();
  ASSERT_EQ(lineas.size(), 30U);
  EXPECT_EQ(lineas[4], "02|");
  EXPECT_EQ(lineas[14], "02|" + en_columnas({{0, "DOCENTES"}, {60, "DOLARES"}}));
  EXPECT_EQ(lineas[24], "02|" + en_columnas({{0, "002"}, {60, "009"}}));
  EXPECT_THAT(lineas[29], EndsWith(" 600.50"));
}

TEST_F(Oprer15, EndsWhereAFileCannotBeRead) {
  EXPECT_THAT(listar(), IsEmpty());
  cargos({{"0001", "001", "000", "00000001"}, {"0001", "001", "001", "00000002"}});

  fallar("FCONA15", Operacion::kLeerIgual, Estado::kErrorDeDisco);
  // Ten lines are the whole first block; the second needs currency 001 from the failing file and
  // is not begun.
  EXPECT_EQ(listar().size(), 10U);
  fallar_btrv("CARGOS", Operacion::kLeerSiguiente, Estado::kErrorDeDisco);
  // The last line is the detail itself, as a block that is cut short gets no total.
  EXPECT_THAT(listar().back(), HasSubstr("00000001"));
  fallar("SCONA05", Operacion::kLeerIgual, Estado::kErrorDeDisco);
  EXPECT_THAT(listar(), IsEmpty());
  fallar_btrv("CARGOS", Operacion::kAbrir, Estado::kArchivoEnUso);
  listar();
  EXPECT_EQ(trabajos().size(), 4U);
  // Just the failures of the work file are shown, as name, operation and status: 6 is the read and
  // 0 the opening.
  EXPECT_THAT(errores_, ElementsAre("TRABAJO 6 2", "TRABAJO 0 85"));
}

}  // namespace
}  // namespace zun
