/*
 * Runs the contribution receipt OZUNR31 and the welfare receipt OPRER32 and checks what reaches
 * the printer and what is logged in OPERA87. The settings that steer a run, such as the number of
 * copies and the printer, are loaded as records first and looked up by office, operator or calling
 * program. One run may print several copies, each closed by its own end of job. The remaining
 * tests cover cancellation, amounts too wide for their fields, and files that fail.
 */
#include "programa/formularios/recibo.h"

#include "tests/programa/formularios/papel.h"

namespace zun {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using namespace std::string_literals;

class Recibos : public Papel {
 protected:
  void pedir_copias(const char* agencia, const char* copias) {
    // The settings are looked up by the office in the shared area, so both must name the same one.
    area_.cod_agencia = agencia;
    cargar("OPERA73", RegAjustesRecibo{.agencia = agencia, .num_copias = copias});
  }
  Texto<2> impresora_elegida() {
    imprimir("OZUNR31");
    // The printer is read from the first request of a complete run; at() throws if nothing was
    // printed.
    return solicitudes_.at(0).cod_impresora;
  }
};

TEST_F(Recibos, PrintsTheContributionReceipt) {
  area_.num_ruc = "20123456789";
  cuenta_.saldo_cuenta = empacar(-1'250'00);
  EXPECT_THAT(
      imprimir("OZUNR31"),
      ElementsAre("COOPERATIVA LA COLMENA", "AGENCIA CENTRAL", "RUC: 20123456789",
                  "OPERACION: DEPOSITO DE APORTES", "OPERADOR : 00000042",
                  "FECHA         :  5/03/2026    HORA: 9:05", "CLIENTE      :     1234",
                  "           QUISPE HUAMAN, ANA", "MONEDA     :SOLES", "TRANSACC.:  001-000777",
                  std::string(40, '='), "IMPORTE      :    ***********30.00",
                  en_columnas({{24, "================"}}), "", "",
                  en_columnas({{6, "NUEVO SALDO   :"}, {29, "-1,250.00"}}), "", "", "", "", "",
                  std::string(40, '-'), "QUISPE HUAMAN, ANA", "", "(98)"));
  EXPECT_EQ(bytes_de(solicitudes_[0]),
            unir(Texto<200>{"DEPOSITO DE APORTES"}, Texto<300>{"COOPERATIVA LA COLMENA"},
                 Texto<162>{"010040000010"}, Texto<89>{"00 N07"}));
  EXPECT_EQ(area_.ancho_limite, "0093");
  EXPECT_EQ(area_.nombre_programa_actual, "Ozunr31");
}

TEST_F(Recibos, TheWelfareReceiptNamesItsFundAndCutsTheMessage) {
  cargar("OPERA12", RegMensajeAgencia{"0001", std::string(60, 'M')});
  moneda_ = {"0001", "001", "DOLARES"};
  const auto lineas = imprimir("OPRER32");
  ASSERT_THAT(lineas, SizeIs(26 + 1));
  // The fund's name is cut to 24 characters, losing the last letter of SOCIAL, to leave room for
  // the year.
  EXPECT_THAT(std::vector(&lineas[5], &lineas[13]),
              ElementsAre("FECHA         :  5/03/2026    Hora: 9:05", "CLIENTE      :    1234",
                          "           QUISPE HUAMAN, ANA", "FONDO DE PREVISION SOCIA 2026",
                          "MONEDA     : DOLARES", "TRANSACC.:  001-000777", std::string(40, '='),
                          "IMPORTE       :   ***********30.00"));
  EXPECT_EQ(lineas[16], "      NUEVO SALDO   :");
  // Forty of the sixty characters of the message remain, the width of the receipt.
  EXPECT_EQ(lineas[24], std::string(40, 'M'));
  EXPECT_EQ(registradas().at(0).programa_impresa, "OPRER32");
}

TEST_F(Recibos, AmountsTooLargeForTheirFieldsNeverPrintAsOthers) {
  operacion_.importe_operacion = empacar(10'000'000'000'00);
  cuenta_.saldo_cuenta = empacar(1'000'000'000'00);
  const auto lineas = imprimir("OZUNR31");
  EXPECT_EQ(lineas.at(11), "IMPORTE      :  " + std::string(18, '#'));
  EXPECT_EQ(lineas.at(15), "      NUEVO SALDO   : " + std::string(18, '#'));
  // The amount field of the welfare receipt is one column narrower than that of the contribution
  // receipt.
  EXPECT_EQ(imprimir("OPRER32").at(12), "IMPORTE       :  " + std::string(17, '#'));
}

TEST_F(Recibos, PrintsOneToNineCopies) {
  int agencia = 0;
  // Zero, blanks and anything above nine fall back to a single copy.
  for (const auto& [pedidas, copias] : {std::pair{"00", 1}, {"09", 9}, {"10", 1}, {"  ", 1}}) {
    // A new office for each case, 0001 to 0004, so that no case finds the settings of an earlier
    // one.
    pedir_copias(unir(Digitos<4>{++agencia}).c_str(), pedidas);
    EXPECT_THAT(imprimir("OZUNR31"), Contains("(98)").Times(copias)) << pedidas;
  }
}

TEST_F(Recibos, LogsAllCopiesInOneSequenceAndMarksOnlyTheFirst) {
  pedir_copias("0001", "02");
  // The eleventh log record fails and no other. The printing goes on, and 47 of the 48 lines are
  // logged.
  fallar("Opera87", Operacion::kInsertar, Estado::kErrorDeDisco, /*tras=*/10, /*veces=*/1);
  EXPECT_EQ(imprimir("OZUNR31").at(4), "OPERADOR : 00000042");

  const auto lineas = registradas();
  ASSERT_THAT(lineas, SizeIs(2 * 24 - 1));
  // Compares the complete record. The fifth line has sequence 00000004, since the count starts at
  // zero, and the mark COPIA stands right after the 35 columns of text.
  EXPECT_EQ(
      bytes_de(lineas[4]),
      unir("0001", "20260305", "000001", "V ", "0002", "000101", "0001", "00000777",
           std::string(16, '0'), "00000004", Texto<35>{"DEPOSITO DE APORTES"}, "TI",
           Texto<108>{"00001007"}, "0040", Texto<35>{"OPERADOR : 00000042"}, Texto<185>{"COPIA"},
           Texto<35>{"OZUNR31"}, Texto<60>{"QUISPE HUAMAN, ANA"}, "0000", "\0\0\0\0\0\x03\0\x0C"s,
           "\0\0\0\x04\x2F"s, "\0\0\0\0\x7F"s, "\0\x90\x50\x72\x5F"s, "\x02\x02\x60\x30\x6F"));
  // The lost record leaves a gap, so index 27 holds sequence 28: the fifth line of the second
  // copy, 24 + 4. Its text has no COPIA mark.
  EXPECT_EQ(lineas[27].secuencia_impresa, "00000028");
  EXPECT_EQ(lineas[27].texto_impreso, "OPERADOR : 00000042");
}

TEST_F(Recibos, ACancellationEndsTheJobAndTheCopies) {
  pedir_copias("0001", "03");
  cancelar_en_ = 2;
  EXPECT_THAT(imprimir("OZUNR31"),
              ElementsAre("COOPERATIVA LA COLMENA", "AGENCIA CENTRAL", "(98)"));
  // The end of job still carries the text of the last line, so the command decides what a request
  // means and not its text.
  EXPECT_EQ(solicitudes_[2].linea_impresion, "AGENCIA CENTRAL");
  // The line at which the user cancelled was sent but not logged.
  EXPECT_THAT(registradas(), SizeIs(1));
}

TEST_F(Recibos, ChoosesTheOfficesPrinterBeforeTheUsersAndTheGeneralOne) {
  area_.clave_impresion = "0001";
  // Each record is added to the ones before it, so every step shows the new record winning over
  // all the earlier ones: general, operator, operator with print key, office.
  cargar("SCONA54", RegImpresora{"00000000", {.codigo_impresora = "01"}});
  EXPECT_EQ(impresora_elegida(), "01");
  cargar("SCONA54", RegImpresora{"00000042", {.codigo_impresora = "02"}});
  EXPECT_EQ(impresora_elegida(), "02");
  cargar("SCONA118", RegImpresoraUsuario{"00000042", "0001", {.codigo_impresora = "03"}});
  EXPECT_EQ(impresora_elegida(), "03");
  cargar("SCONA54", RegImpresora{"00000001", {.codigo_impresora = "04"}});
  EXPECT_EQ(impresora_elegida(), "04");

  cargar("SCONA149", RegImpresoraUsuario{"00000042", "0001", {.codigo_impresora = "05"}});
  area_.programa_invocador = "OLAVR02";
  EXPECT_EQ(impresora_elegida(), "05");
  // The name of the caller must match as a whole; one that merely begins with OLAVR02 gets the
  // office's printer again.
  area_.programa_invocador = "OLAVR02X";
  EXPECT_EQ(impresora_elegida(), "04");
}

TEST_F(Recibos, AsksTheTaxModuleOnlyWhereItIsInstalled) {
  testing::internal::CaptureStderr();
  const auto sin_modulo = imprimir("OZUNR31");
  // A missing tax module must not leave even a message on the error stream.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  Texto<4> agencia;
  sustituir("OITFA03", [&](Argumentos argumentos) {
    agencia = argumento<Texto<4>>(argumentos, 2);
    return 0;
  });
  EXPECT_EQ(imprimir("OZUNR31"), sin_modulo);
  // Proves that the replacement was really called, since the printed lines are the same with and
  // without it.
  EXPECT_EQ(agencia, "0001");
}

TEST_F(Recibos, PrintsNothingIfThePrinterFileCannotBeRead) {
  // A printer record that is not found lets the receipt print, as the other tests show; a disk
  // error stops it before its first line.
  fallar("SCONA54", Operacion::kLeerIgual, Estado::kErrorDeDisco);
  EXPECT_THAT(imprimir("OZUNR31"), IsEmpty());
}

}  // namespace
}  // namespace zun
