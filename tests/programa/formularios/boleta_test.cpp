/*
 * Runs the contribution form OZUNR09 and the welfare form OPRER09 on loaded movements and compares
 * the printed lines by position. Movements carry no balance of their own: the expected ones follow
 * from the account's current balance, counted back from the newest movement, so each test sets
 * that balance to fit its movements. The left part of a line holds the slip and the columns from
 * 60 on the list of movements. Other tests cover the receipt that may come before the form,
 * cancellation, and the lines logged in OPERA87.
 */
#include "tests/programa/formularios/papel.h"

namespace zun {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::SizeIs;

class Boletas : public Papel {
 protected:
  /// The day of March 2026 is also the number of the operation.
  template <class Llave>
  void mover(const Llave& cuenta, int dia, const char* tipo, std::int64_t importe) {
    // The type of the key chooses the file, so a contribution and a welfare movement are loaded by
    // the same call.
    cargar(std::is_same_v<Llave, LlaveCuenta> ? "OZUNA03" : "OPREA03",
           RegMovimiento<Llave>{.cuenta = cuenta,
                                .fecha_movimiento = 2026'03'00 + dia,
                                .num_operacion_caja = dia,
                                .tipo_movimiento = tipo,
                                .importe_movimiento = empacar(importe)});
  }
  void pedir_recibo(const char* formato) {
    // The format follows the operator's eight digits and one blank.
    cargar("SCONA06", Texto<393>{unir("00000042 ", formato)});
  }

  const std::string firma_ = en_columnas({{10, std::string(35, '-')}});
};

TEST_F(Boletas, PrintsTheContributionForm) {
  // Fifteen digits, of which the form prints the first eleven, 20123456789.
  area_.num_ruc = "201234567890123";
  area_.modo_practica = "2";
  operacion_.num_operacion = "012345";
  // Counting back from 1,020.00: without the 30.00 of day 5, 990.00 remain after day 2; without
  // the 1,000.00 of day 2, -10.00 remain after day 1, printed as 10.00CR.
  cuenta_.saldo_cuenta = empacar(1'020'00);
  // A movement of the account just before this one, which must stay out of the list.
  mover(LlaveCuenta{"0001", "00001233", "000"}, 1, "01", 9'00);
  mover(kCuenta, 1, "02", 10'00);
  mover(kCuenta, 2, "13", 1'000'00);
  mover(kCuenta, 5, "01", 30'00);
  cargar("OPERA12", RegMensajeAgencia{"0001", "GRACIAS"});

  const std::string raya(64, '-');
  const std::string nombre = "QUISPE HUAMAN, ANA";
  EXPECT_THAT(
      imprimir("OZUNR09"),
      ElementsAre(
          "",
          en_columnas({{0, "CAJERO : 000042 PRACTICASAGENCIA CENTR RUC: 20123456789"},
                       {60, "CAJERO : 000042   AGENCIA CENTRAL"},
                       {98, "RUC : 20123456789PRACTICAS"}}),
          en_columnas({{0, "FECHA  :  5/03/2026  HORA :  9:05"},
                       {38, "TRANSAC.:  12,345"},
                       {60, "FECHA  :  5/03/2026"},
                       {85, "HORA :   9:05"},
                       {107, "TRANSAC.:   12,345"}}),
          en_columnas(
              {{0, "CUENTA : 00001234"}, {19, nombre}, {60, "CUENTA : 00001234"}, {78, nombre}}),
          en_columnas({{0, std::string(54, '-')}, {60, raya}}),
          en_columnas({{0, "DEPOSITO DE APORTES"},
                       {34, "NUEVOS SOLES"},
                       {61, "FECHA   TRANS TM  APORTACIONES"},
                       {103, "NUEVOS SOLES"}}),
          en_columnas({{81, "CAPITAL"}, {94, "INTERES"}, {105, "MORA"}, {114, "SALDO"}}),
          en_columnas({{0, "APORTACIONES : S/."}, {36, "30.00"}, {60, raya}}),
          en_columnas({{60, "01/03/2026      1 RE"}, {88, "10.00"}, {117, "10.00CR"}}),
          en_columnas({{60, "02/03/2026      2 DE"}, {85, "1,000.00"}, {116, "990.00"}}),
          en_columnas({{60, "05/03/2026      5 DE"}, {88, "30.00"}, {114, "1,020.00"}}), "", "", "",
          "", "", firma_, en_columnas({{10, nombre}}), en_columnas({{60, "GRACIAS"}}), "(98)",
          "(98)"));
  EXPECT_EQ(bytes_de(solicitudes_[0]), unir(Texto<500>{"Boleta de Zundaliveras"},
                                            Texto<162>{"0101300000"}, Texto<89>{"00 N08"}));
  const auto lineas = registradas();
  // The nineteen lines of the form; the two ends of job are not logged.
  ASSERT_THAT(lineas, SizeIs(19));
  // The printer receives this first line blank; only its logged version carries the mark, once for
  // each half of the page.
  EXPECT_EQ(lineas[0].texto_impreso, en_columnas({{50, "COPIA"}, {115, "COPIA"}}));
  EXPECT_EQ(lineas[0].clase_documento_impresa, "NT");
  EXPECT_EQ(area_.formato_boleta, "4");
  EXPECT_EQ(area_.clave_impresion, "0001");
}

TEST_F(Boletas, ListsTheTenLatestMovementsAlsoPastTheProcessDate) {
  cuenta_.saldo_cuenta = empacar(12'00);
  // The process date is 5 March, so the movements of days 6 to 12 lie after it.
  for (int dia = 1; dia <= 12; ++dia) mover(kCuenta, dia, "01", 1'00);
  // Same account number with another last part of the key, directly after the movements wanted.
  mover(LlaveCuenta{"0001", "00001234", "001"}, 1, "01", 9'00);
  const auto lineas = imprimir("OZUNR09");
  // Ten of twelve movements fit, so the list opens with day 3, whose balance is 12.00 less the
  // nine later deposits.
  EXPECT_EQ(lineas.at(8), en_columnas({{60, "03/03/2026      3 DE"}, {89, "1.00"}, {118, "3.00"}}));
  // The tenth movement shares its line with the member's name under the signature rule.
  EXPECT_EQ(lineas.at(17), en_columnas({{10, "QUISPE HUAMAN, ANA"},
                                        {60, "12/03/2026     12 DE"},
                                        {89, "1.00"},
                                        {117, "12.00"}}));

  // The second read backwards fails, so the list holds just the newest movement, whose balance is
  // the account's own and therefore still right.
  fallar("OZUNA03", Operacion::kLeerAnterior, Estado::kErrorDeDisco, /*tras=*/1);
  EXPECT_THAT(imprimir("OZUNR09").at(8), EndsWith("12.00"));
  // Without the newest movements, no balance would be right.
  fallar("OZUNA03", Operacion::kLeerSiguiente, Estado::kErrorDeDisco, /*tras=*/2);
  EXPECT_EQ(imprimir("OZUNR09").at(8), "");
}

TEST_F(Boletas, AmountsTooLargeForTheirColumnsNeverPrintAsOthers) {
  cuenta_.saldo_cuenta = empacar(10'000'005'00);
  mover(kCuenta, 1, "01", 5'00);
  // 10,000,000.00 takes thirteen characters and its column has twelve. The balance column has
  // thirteen, but the last two are kept for CR.
  mover(kCuenta, 2, "01", 10'000'000'00);
  const auto lineas = imprimir("OZUNR09");
  EXPECT_THAT(lineas.at(8), EndsWith(" 5.00"));
  EXPECT_EQ(lineas.at(9),
            en_columnas({{60, "02/03/2026      2 DE ############"}, {111, "#############"}}));
}

// Here a payment lowers the balance. Back from 50.00, the 20.00 of day 4 gives 70.00 after day 3,
// the reversal of 5.00 gives 65.00 after day 2, and the 5.00 of day 2 gives 70.00 after day 1.
TEST_F(Boletas, TheWelfareFormShowsWhatWasOwedAfterEachMovement) {
  prevision_.saldo_cuenta = empacar(50'00);
  prevision_.fecha_vto_cobertura = "20261231";
  // The same member in the fund of 2025, which must not be listed with that of 2026.
  mover(LlaveCuentaPrevision{"0001", "00001234", 2025, "000"}, 1, "01", 9'00);
  mover(kCuentaPrevision, 1, "01", 30'00);
  mover(kCuentaPrevision, 2, "01", 5'00);
  mover(kCuentaPrevision, 3, "02", 5'00);
  mover(kCuentaPrevision, 4, "01", 20'00);
  cargar("OPERA12", RegMensajeAgencia{"0001", "GRACIAS"});

  const auto lineas = imprimir("OPRER09");
  // Stops the test on a wrong count, because the indexes below are not checked.
  ASSERT_THAT(lineas, SizeIs(20 + 1));
  EXPECT_THAT(
      std::vector(&lineas[7], &lineas[13]),
      ElementsAre(
          en_columnas({{0, "PREVISION SOC: S/."}, {36, "30.00"}, {60, std::string(64, '-')}}),
          en_columnas({{60, "01/03/2026      1 PA"}, {88, "30.00"}, {117, "70.00"}}),
          en_columnas({{60, "02/03/2026      2 PA"}, {89, "5.00"}, {117, "65.00"}}),
          en_columnas({{60, "03/03/2026      3 EX"}, {89, "5.00"}, {117, "70.00"}}),
          en_columnas({{60, "04/03/2026      4 PA"}, {88, "20.00"}, {117, "50.00"}}), ""));
  // The start of cover was never set and prints as a date of zeros.
  EXPECT_EQ(lineas[18],
            en_columnas({{62, "INICIO COBERTURA :  0/00/0000  VTO. COBERTURA : 31/12/2026"}}));
  EXPECT_EQ(lineas[19], en_columnas({{60, "GRACIAS"}}));
  EXPECT_EQ(solicitudes_[0].titulo_impresion, "Boleta Prevision Social");
}

TEST_F(Boletas, OnlyTheWelfareFormReadsBackAfterFindingItsFileNotOpen) {
  for (const auto& [programa, movimientos, esperadas] :
       {std::tuple{"OZUNR09", "OZUNA03", std::vector<std::int64_t>{9, 1}},
        {"OPRER09", "Oprea03", std::vector<std::int64_t>{9, 7, 1}}}) {
    SCOPED_TRACE(programa);
    std::vector<std::int64_t> funciones;
    espiar(movimientos, [&](Argumentos argumentos) {
      // Records the operation codes in the order asked for: 9 searches, 7 reads backwards and 1
      // closes.
      funciones.push_back(*argumento<CodFuncion>(argumentos, 1).valor());
    });
    imprimir(programa);  // With no movement, the file is missing.
    EXPECT_EQ(funciones, esperadas);
  }
}

TEST_F(Boletas, OnlyTheContributionFormStartsLowerForTheSetTaxNumber) {
  ajustar("ZUNDALIVERAS_RUC_LINEAS_EN_BLANCO", "20123456789");
  conectar_impresora();
  EXPECT_EQ(imprimir("OZUNR09").at(16), firma_);
  area_.num_ruc = "20123456789";
  EXPECT_EQ(imprimir("OZUNR09").at(20), firma_);
  EXPECT_EQ(imprimir("OPRER09").at(16), firma_);
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Boletas, TheCashiersFormatPutsTheReceiptFirst) {
  pedir_recibo("7");
  // Receipt of 24 lines and its end of job, then the form, one line shorter than usual for want of
  // an office message, and its two ends of job.
  EXPECT_THAT(imprimir("OZUNR09"), SizeIs(24 + 1 + 18 + 2));
  EXPECT_THAT(imprimir("OPRER09"), SizeIs(25 + 1 + 19 + 1));
  EXPECT_EQ(area_.nombre_programa_actual, "OPRER09");
  // The lower-case letter also switches the form off, and the receipt goes with it.
  tipo_.ind_boleta = "n";
  EXPECT_THAT(imprimir("OZUNR09"), IsEmpty());
}

TEST_F(Boletas, OnlyTheContributionFormOutlivesACancelledReceipt) {
  pedir_recibo("5");
  cancelar_en_ = 1;
  // The receipt stops after its first line. The welfare form then sends one blank line, meets the
  // cancellation still set, and ends its job.
  EXPECT_THAT(imprimir("OPRER09"), ElementsAre("COOPERATIVA LA COLMENA", "(98)", "", "(98)"));
  EXPECT_THAT(registradas(), IsEmpty());
  area_.limpiar_cancelacion();
  EXPECT_THAT(imprimir("OZUNR09"), Contains(firma_));
  // The contribution form was printed in full after the cancelled receipt, and leaves no
  // cancellation to its caller.
  EXPECT_FALSE(area_.cancelado());
}

}  // namespace
}  // namespace zun
