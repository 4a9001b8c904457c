/*
 * Runs the report OZUNR10 over a few members and accounts and checks the spool job it leaves, the
 * text copy, the errors shown and the work file. cuenta loads accounts, then listar runs the
 * report, which selects them into the work file OZUNA05 and prints from there. The checks read the
 * newest job, so they have to come before the next run. Failures are set up after the loading, so
 * that they strike the report and not the preparation.
 */
#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/disco_pequeno.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

class Ozunr10 : public Padron {
 protected:
  // saldo is in hundredths, with digit separators where the print has its comma and point:
  // 1'250'00 comes out as 1,250.00 and -30'50 as -30.50.
  void cuenta(int socio, std::int64_t saldo, const char* moneda = "000",
              const char* agencia = "0001", const char* archivo = "OZUNA02") {
    cargar(archivo, RegCuentaZundaliver{.llave = {agencia, Digitos<8>{socio}, moneda},
                                        .fecha_ultimo_movimiento = "20260207",
                                        .saldo_cuenta = empacar(saldo)});
  }
  void listar(Texto<1> por_codigo = "X", Texto<1> por_nombre = " ") {
    llamar("OZUNR10", area_, por_codigo, por_nombre);
  }

  /// Of this station, the only one.
  static constexpr std::string_view kTrabajo = R"(C:\zolm\trivesca\temp\0000004209050725.1)";
};

// The total is 1,250.00 - 30.50 + 0.00 = 1,219.50. Member 9 is not registered but counts among the
// two VIGENTES; member 3 is the one RETIRADO, and that balance still enters the total.
TEST_F(Ozunr10, PrintsEachAccountWithItsOwnMembersData) {
  cuenta(1, 1'250'00);
  cuenta(3, -30'50);
  cuenta(9, 0);
  area_.modo_practica = "2";
  // The heading has the time at which the run started, however long the selection takes.
  espiar("OZUNA02", [](Argumentos) { fijar_reloj(Instante{"20260306", "10300000"}); });
  listar();

  const std::string raya(179, '-');
  const std::string_view sin_fechas = " 0/00/0000  0/00/0000";
  EXPECT_THAT(
      listado(),
      ElementsAre(
          "99|" +
              en_columnas({{0, "AGENCIA CENTRAL"}, {99, "OZUNR10"}, {161, "PAGINA.-"}, {177, "1"}}),
          "01|" +
              en_columnas({{0, "JR. LIMA 100"}, {99, "PRACTICAS"}, {161, "FECHA.-  5/03/2026"}}),
          "02|" + en_columnas({{161, "HORA.-"}, {174, " 9:05"}}),
          "02|" + en_columnas({{78, "SALDOS DE ZUNDALIVERAS"}}),
          "01|" + en_columnas({{0, "DOCENTES"}, {159, "SOLES"}}), "01|" + raya,
          "01|" + en_columnas(
                      {{0, "CODIGO"}, {67, " FECHA U."}, {142, "  FECHA  "}, {153, "  FECHA  "}}),
          "01|" + en_columnas({{0, "CLIENTE"},
                               {9, "      DOCUMENTO      "},
                               {31, "        APELLIDOS Y NOMBRES        "},
                               {67, "  MOVTO. "},
                               {78, "           D O M I C I L I O"},
                               {120, "UBICACION GEOGRAFICA"},
                               {142, " INGRESO  "},
                               {153, "NACIMIENTO"},
                               {164, "   S A L D O   "}}),
          "01|" + raya,
          "01|" + en_columnas({{0, "00000001 01 123456789012345678"},
                               {31, "ZAPATA VILLAVICENCIO, MARIA EUGENIA"},
                               {67, " 7/02/2026 AV. LOS PINOS 12"},
                               {119, "SAN JUAN DE LURIGANCH 1/04/2010 20/11/1975"},
                               {169, "1,250.00"}}),
          "01|" + en_columnas({{0, "00000003    RETIRADO"},
                               {31, "CASTRO"},
                               {67, " 7/02/2026"},
                               {140, sin_fechas},
                               {171, "-30.50"}}),
          "01|" + en_columnas({{0, "00000009"},
                               {31, "****   CLIENTE NO REGISTRADO    ***"},
                               {67, " 7/02/2026"},
                               {140, sin_fechas},
                               {173, "0.00"}}),
          "02|" + en_columnas({{0, "SOCIOS VIGENTES :"},
                               {28, "2"},
                               {31, " RETIRADOS :"},
                               {50, "1"},
                               {147, "   TOTAL "},
                               {170, "1,219.50"}})));
  const RegCabeceraSpool trabajo = trabajos().back();
  EXPECT_EQ(unir(trabajo.id_reporte, trabajo.tipo_letra_reporte, trabajo.ancho_reporte),
            "OZUNR10 15178");
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozunr10, StartsAPageForEachAgencyGroupAndCurrency) {
  cuenta(1, 1'00);
  cuenta(1, 2'00, "001");
  cuenta(2, 3'00);
  cuenta(3, 0);
  cuenta(4, 4'00, "007");
  cuenta(5, 5'00, "001", "0002");
  listar(" ", " ");

  EXPECT_EQ(esquema(), "/12T/1T/4T/5T");
  const auto lineas = listado();
  EXPECT_THAT(lineas.at(11), EndsWith(" 4.00"));
  EXPECT_EQ(lineas.at(16), "01|" + en_columnas({{0, "DOCENTES"}, {159, "DOLARES"}}));
  // What the tables lack goes by its code.
  EXPECT_EQ(lineas.at(27), "01|" + en_columnas({{0, "002"}, {159, "007"}}));
  EXPECT_THAT(lineas.at(34), StartsWith("99|0002  "));
  // The same currency 001 reads DOLARES on the page of agency 0001.
  EXPECT_EQ(lineas.at(38), "01|" + en_columnas({{0, "001"}, {159, "001"}}));
  EXPECT_FALSE(existe_archivo(kTrabajo));

  listar("X", "X");
  EXPECT_EQ(esquema(), "/21T/1T/4T/5T");
  EXPECT_THAT(listado().front(), EndsWith(" 1"));
}

TEST_F(Ozunr10, TotalsThatStartAPageGoUnderTheirOwnBlocksHeading) {
  cuenta(1, 1'00);
  cuenta(2, 1'00);
  cuenta(4, 1'00);
  area_.lineas_ancho = 10;
  listar();
  EXPECT_EQ(esquema(), "/12/T/4T");
  EXPECT_THAT(listado().at(15), HasSubstr("DOCENTES"));
}

// 5.00 and -5.00 cancel, so the page of member 3 ends without totals. Member 4, who is not
// retired, gets them even with a balance of zero.
TEST_F(Ozunr10, RetiredMembersWhoAddUpToZeroHaveNoTotals) {
  cuenta(3, 5'00);
  cuenta(3, -5'00);
  cuenta(4, 0);
  listar();
  EXPECT_EQ(esquema(), "/33/4T");
  // The blanks cover the column of the retired count: the two lines of member 3 must not carry
  // over into the next block.
  EXPECT_THAT(cuerpo().back(), HasSubstr("RETIRADOS :" + std::string(20, ' ')));
}

// 9,999,999,999,999.99 needs 20 characters and its column has 15; the total,
// 10,000,000,000,001.00, overflows its 16 too. The blank before the marks checks that they fill
// the column exactly.
TEST_F(Ozunr10, AnAmountThatDoesNotFitIsNeverPrintedAsAnother) {
  cuenta(1, 9'999'999'999'999'99);
  cuenta(2, 1'01);
  listar();
  EXPECT_THAT(cuerpo(), ElementsAre("99", EndsWith(" " + std::string(15, '#')), EndsWith(" 1.01"),
                                    EndsWith(" " + std::string(16, '#'))));
}

// The account is in OZUNA13 alone, so the run with the default origin finds nothing. FCoNT131
// makes the report read that file instead of OZUNA02.
TEST_F(Ozunr10, ListsTheAccountFileOfItsOrigin) {
  cuenta(2, 1'00, "000", "0001", "OZUNA13");
  listar();
  EXPECT_THAT(listado(), IsEmpty());
  area_.programa_origen = "FCoNT131";
  listar();
  EXPECT_EQ(esquema(), "/2T");
}

TEST_F(Ozunr10, AFailureLeavesNoListingThatLooksComplete) {
  cuenta(1, 1'00);
  cuenta(2, 1'00);
  // Both failures come during the selection, before anything is printed, so no job, text copy or
  // work file may remain.
  for (const auto& [archivo, operacion] : {std::pair{"OZUNA02", Operacion::kLeerSiguiente},
                                           std::pair{"OZUNA05", Operacion::kInsertar}}) {
    fallar(archivo, operacion, Estado::kErrorDeDisco, /*tras=*/1);
    listar();
    EXPECT_THAT(trabajos(), IsEmpty()) << archivo;
    EXPECT_FALSE(std::filesystem::exists(raiz_ / "C/ZOLM/TEXTOS")) << archivo;
    EXPECT_FALSE(existe_archivo(kTrabajo)) << archivo;
    reiniciar();
  }
  // Here the selection is whole and the printing fails, so the job keeps what it had: nine heading
  // lines and one account make the 10 in its header.
  fallar("OZUNA05", Operacion::kLeerSiguiente, Estado::kErrorDeDisco);
  listar();
  EXPECT_EQ(esquema(), "/1");
  EXPECT_EQ(trabajos().back().lineas.valor(), 10);
  EXPECT_THAT(copia_de_texto(), EndsWith(unir(" 1.00\r\n", kListadoInterrumpido, "\r\n")));
}

TEST_F(Ozunr10, CountsItsJobInTheHeaderOnceAnotherStationLetsGoOrElseSaysItWasCutShort) {
  cuenta(1, 1'00);
  // The header is refused twice as locked and the report tries again, so no error is shown and the
  // count is right.
  fallar_btrv("SPOLA01", Operacion::kActualizar, Estado::kBloqueado, /*tras=*/1, /*veces=*/2);
  listar();
  EXPECT_EQ(trabajos().back().lineas.valor(), std::ssize(listado()));
  EXPECT_THAT(copia_de_texto(), Not(HasSubstr(kListadoInterrumpido)));
  EXPECT_THAT(errores_, IsEmpty());

  fallar_btrv("SPOLA01", Operacion::kActualizar, Estado::kDiscoLleno, /*tras=*/1);
  listar();
  EXPECT_THAT(errores_, ElementsAre("SPOLA01 3 18"));
  // The lines go with the counts that the header could not take.
  EXPECT_EQ(trabajos().back().lineas.valor(), 0);
  EXPECT_THAT(listado(), IsEmpty());
  EXPECT_THAT(copia_de_texto(), EndsWith(unir(" 1.00\r\n", kListadoInterrumpido, "\r\n")));
}

TEST_F(Ozunr10, OnAFullDiskShowsItsFirstFailureAloneAndKeepsNoCopyThatPassesForAListing) {
  DiscoPequeno disco;
  if (const std::string motivo = instalar_en(disco); !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  cargar_padron();
  cuenta(1, 1'00);
  cuenta(2, 1'00);
  disco.llenar();
  listar();
  EXPECT_THAT(errores_, ElementsAre(EndsWith(" 18")));
  // A copy that could be written says that the listing was cut short.
  const std::filesystem::path copias = raiz_ / "disco/C/ZOLM/TEXTOS/00000042";
  // With no directory there is no copy that could pass for a whole listing.
  if (!std::filesystem::exists(copias)) return;
  for (const auto& copia : std::filesystem::directory_iterator(copias)) {
    EXPECT_THAT(leer_texto(unir(R"(C:\ZOLM\TEXTOS\00000042\)", copia.path().filename().native())),
                EndsWith(unir(kListadoInterrumpido, "\r\n")));
  }
}

}  // namespace
}  // namespace zun
