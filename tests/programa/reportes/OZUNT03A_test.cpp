/*
 * Runs OZUNT03A, and once OZUNT03, over a few accounts and checks the listing of balances, which a
 * cut-off date splits into active and inactive. cuenta loads accounts into OZUNA02, and listar
 * runs the report, which fills the work file OZUNA04 and then prints from it. The checks read the
 * newest job, so they have to come before the next run.
 */
#include "COPYS/zundaliver.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

class Ozunt03a : public Padron {
 protected:
  void cuenta(int socio, std::int64_t saldo, const Fecha& ultimo = "20260101",
              const char* moneda = "000", const char* agencia = "0001") {
    cargar("OZUNA02", RegCuentaZundaliver{.llave = {agencia, Digitos<8>{socio}, moneda},
                                          .fecha_ultimo_movimiento = ultimo,
                                          .saldo_cuenta = empacar(saldo)});
  }
  // corte is day, month and year, unlike the dates in the records: 02012025 is 2 January 2025. An
  // account last moved on that day is active, and one last moved the day before is not.
  void listar(Texto<1> por_nombre = " ", Texto<8> corte = "02012025") {
    llamar("OZUNT03A", area_, Texto<1>{"X"}, por_nombre, corte);
  }
};

// 1,250.00 - 0.01 + 30.00 + 5.00 gives 1,284.99. Member 3, who is retired, enters that sum but not
// the count of 3; member 9, who has no data to print, enters both.
TEST_F(Ozunt03a, PrintsEachAccountWithItsOwnMembersData) {
  cuenta(1, 1'250'00, "20250102");
  cuenta(2, -1);
  cuenta(3, 30'00);
  cuenta(9, 5'00);
  area_.modo_practica = "2";
  llamar("OZUNT03", area_, Texto<1>{}, Texto<1>{}, Texto<8>{"02012025"});

  const std::string raya(80, '-');
  EXPECT_THAT(
      listado(),
      ElementsAre(
          "99|" +
              en_columnas(
                  {{0, "COOPERATIVA LA COLMENA"}, {50, "OZUNT03"}, {63, "PAGINA.-"}, {79, "1"}}),
          "01|" + en_columnas(
                      {{0, "OFICINA PRINCIPAL"}, {48, "PRACTICAS"}, {62, "FECHA.-  5/03/2026"}}),
          "01|" + en_columnas({{62, "HORA .-"}, {74, " 9: 5"}}),
          "02|" + en_columnas({{32, "CUENTAS  ACTIVAS"}}),
          "02|" + en_columnas({{60, "MONEDA NACIONAL"}}), "01|" + raya,
          "01|" + en_columnas({{0, "CODIGO"}, {56, "FECHA U."}}),
          "01|" +
              en_columnas(
                  {{0, "CLIENTE"}, {29, "APELLIDOS Y NOMBRES"}, {57, "MOVTO."}, {69, "S A L D O"}}),
          "01|" + raya,
          "01|00000001 01 1234567890 ZAPATA VILLAVICENCIO, MARIA EU  2/01/2025        1,250.00",
          "01|00000002 04 X-77       BRAVO                           1/01/2026           -0.01",
          "01|00000003    RETIRADO   CASTRO                          1/01/2026           30.00",
          "01|00000009                                               1/01/2026            5.00",
          "02|" +
              en_columnas(
                  {{10, "CLIENTES ACTIVOS :"}, {42, "3"}, {55, "   TOTAL "}, {72, "1,284.99"}})));
  const RegCabeceraSpool trabajo = trabajos().back();
  EXPECT_EQ(unir(trabajo.id_reporte, trabajo.tipo_letra_reporte, trabajo.ancho_reporte),
            "OZUNT03 10080");
}

TEST_F(Ozunt03a, GroupsTheFirstAgencysBalancesByActivityAndCurrency) {
  cuenta(7, 1'00, "20260101", "000", "0000");
  cuenta(1, 1'00, "20250101");
  cuenta(1, 1'00, "20260101", "001");
  cuenta(2, 1'00, "00000000");
  cuenta(3, 1'00, "20250101", "007");
  cuenta(4, 0);
  cuenta(8, 1'00, "20260101", "000", "0002");
  listar();

  ASSERT_EQ(esquema(), "/1T/12T/3T");
  const auto lineas = listado();
  EXPECT_EQ(lineas[4], "02|" + en_columnas({{60, "DOLARES"}}));
  EXPECT_EQ(lineas[14], "02|" + en_columnas({{31, "CUENTAS  INACTIVAS"}}));
  EXPECT_EQ(lineas[21], "01|" + en_columnas({{0, "00000002 04 X-77       BRAVO"}, {76, "1.00"}}));
  EXPECT_EQ(lineas[27], "02|" + en_columnas({{60, "007"}}));
  EXPECT_EQ(lineas.back(),
            "02|" + en_columnas({{10, "CLIENTES INACTIVOS :"}, {58, "TOTAL"}, {76, "1.00"}}));

  // By name, the pages follow the currencies 000, 001 and 007 and no longer start with the active
  // accounts. The lower limit sends the first block's total to a page of its own.
  area_.lineas_angosto = 12;
  listar("X", " ");
  EXPECT_EQ(esquema(), "/21/T/1T/3T");
  EXPECT_THAT(listado().front(), EndsWith(" 1"));
}

// 1,000,000,000.00 takes 16 characters, one more than its column. The total goes without its first
// comma and so still shows the whole amount.
TEST_F(Ozunt03a, AnAmountThatDoesNotFitIsNeverPrintedAsAnother) {
  cuenta(1, 1'000'000'000'00);
  listar();
  EXPECT_THAT(cuerpo(), ElementsAre("99", EndsWith(" " + std::string(15, '#')),
                                    EndsWith(" 1000,000,000.00")));
}

TEST_F(Ozunt03a, AFailureLeavesNoListingThatLooksComplete) {
  cuenta(1, 1'00);
  cuenta(2, 1'00);
  // The last case alone fails with printing under way, so it leaves one account and no total.
  const struct {
    const char* archivo;
    Operacion operacion;
    Estado estado;
    const char* esquema;
  } casos[] = {{"OZUNA02", Operacion::kLeerSiguiente, Estado::kErrorDeDisco, ""},
               {"OZUNA04", Operacion::kInsertar, Estado::kDiscoLleno, ""},
               {"SCONA03", Operacion::kLeerIgual, Estado::kNoEncontrado, ""},
               {"OZUNA04", Operacion::kLeerSiguiente, Estado::kErrorDeDisco, "/1"}};
  for (const auto& caso : casos) {
    reiniciar();
    fallar(caso.archivo, caso.operacion, caso.estado);
    listar();
    EXPECT_EQ(esquema(), caso.esquema) << caso.archivo;
    // Whatever the failure, no record may stay in this station's work file.
    EXPECT_THAT(leer_ruta(en_estacion(ruta_de("OZUNA04"))), IsEmpty()) << caso.archivo;
  }
  // What the run that was cut short had added up is gone.
  sustituir("OZUNA04", nullptr);
  listar();
  EXPECT_THAT(listado().back(), EndsWith(" 2.00"));
}

}  // namespace
}  // namespace zun
