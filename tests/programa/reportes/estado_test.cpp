// The two account statements, OZUNR11 and OPRER11.
#include "COPYS/estado_de_cuenta.h"
#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/tablas.h"
#include "COPYS/zundaliver.h"
#include "plataforma/estructura.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;

// Both programs are handed this one path, so a test that wants the lines of an earlier request
// reads them before the next one.
constexpr std::string_view kTrabajo = R"(C:\00000042.T42)";
const std::string kRaya(81, '-');
// The number beside each text is its column, counted from 0, and the single-byte mark at 18, 44,
// 52 and 73 divides the four titles.
const std::string kRotulos = en_columnas({{10, "FECHA"},
                                          {18, "\xBA"},
                                          {26, "DESCRIPCION"},
                                          {44, "\xBA"},
                                          {46, "COMP."},
                                          {52, "\xBA"},
                                          {60, "IMPORTE"},
                                          {73, "\xBA"}});

// Shared by the tests of both programs. Currency "000" prints the national symbol set here, "001"
// prints US$ from the table, and a code with no entry, such as "007", prints as itself.
class Estados : public Instalacion {
 protected:
  Estados() {
    area_.cod_moneda_nacional = "S/.*";
    cargar("FCONA15", RegMoneda{"0001", "001", "DOLARES", "US$"});
  }

  // Takes the account's key as a template parameter because OPRER11's key carries a year and
  // OZUNR11's does not. Amounts are in cents, so 150'00 is 150.00.
  template <class LlaveDeCuenta>
  void movimiento(const char* archivo, const LlaveDeCuenta& cuenta, const Fecha& fecha, int tipo,
                  std::int64_t importe, int comprobante = 123) {
    cargar(archivo,
           RegMovimiento<LlaveDeCuenta>{.cuenta = cuenta,
                                        .fecha_movimiento = fecha,
                                        .num_operacion_caja = comprobante,
                                        .tipo_movimiento = tipo,
                                        .descripcion_movimiento = "OPERACION EN VENTANILLA 1",
                                        .importe_movimiento = empacar(importe)});
  }

  /// As a front end does: a new work file, the call, and the texts that it left.
  std::vector<std::string> pedir(const char* programa, const char* detalle,
                                 const char* socio = "00000001") {
    // Records are 127 bytes with a unique key in the first nine: three digits of the statement
    // number and six of the line number.
    const Estructura estructura{127, {llave_unica({{1, 9}})}};
    // Creating the file again empties it, so a second request in the same test sees its own lines
    // only.
    EXPECT_EQ(Btrv{}.crear(kTrabajo, estructura.codificar()), Estado::kCorrecto);
    opciones_.ind_detalle_movimientos = detalle;
    llamar(programa, area_, LlaveCuentaSocio{"0001", socio}, opciones_);
    std::vector<std::string> textos;
    for (const auto& linea : como<RegLineaEstado>(leer_ruta(kTrabajo))) {
      // Keeps the printed text and drops the key before it; tests that check the numbering read
      // the file itself.
      textos.emplace_back(linea.texto_linea_estado.recortado());
    }
    return textos;
  }

  // The mark starts as "ANTES", which neither outcome writes, so a program that returns without
  // setting it can be told from one that ends with "00000" or "99999".
  RegOpcionesEstado opciones_{.marca_proceso_estado = "ANTES", .num_estado = 12345};
};

// Its account helper answers the key it stored, so that a movement can be loaded for the account
// in the same statement.
class Ozunr11 : public Estados {
 protected:
  LlaveCuenta cuenta(const char* moneda, std::int64_t saldo, std::int64_t retencion = 0,
                     const char* socio = "00000001", const char* archivo = "OZUNA02") {
    const LlaveCuenta llave{"0001", socio, moneda};
    cargar(archivo, RegCuentaZundaliver{.llave = llave,
                                        .saldo_cuenta = empacar(saldo),
                                        .retencion_cuenta = empacar(retencion)});
    return llave;
  }
};

TEST_F(Ozunr11, ShowsEachBalanceWithWhatIsRetainedAndAvailable) {
  cargar("OZUNA01", RegParametroZundaliver{"0001", "000", "", "APORTES DE SOCIO"});
  movimiento("OZUNA03", cuenta("000", 1'000'00, 250'00), "20260105", 1, 1'00);
  cuenta("001", 200'00, 300'00);
  cuenta("002", 0, 5'00);
  cuenta("007", 9'999'999'999'999'99);
  cuenta("000", 1'00, 0, "00000002");

  EXPECT_THAT(pedir("OZUNR11", "s"),
              ElementsAre(en_columnas({{0, "APORTES DE SOCIO"}, {53, "S/.*"}, {70, "1,000.00"}}),
                          en_columnas({{0, "RETENCION"}, {53, "S/.*"}, {72, "250.00"}}),
                          en_columnas({{0, "DISPONIBLE"}, {53, "S/.*"}, {72, "750.00"}}),
                          en_columnas({{0, "0001001"}, {53, "US$"}, {72, "200.00"}}),
                          en_columnas({{0, "RETENCION"}, {53, "US$"}, {72, "300.00"}}),
                          en_columnas({{0, "DISPONIBLE"}, {53, "US$"}, {72, "100.00CR"}}),
                          en_columnas({{0, "0001007"}, {53, "007  9,999,999,999,999.99"}})));
  // Statement 12345 keeps its last three digits, 345, and the last of the seven lines is numbered
  // 000007.
  EXPECT_THAT(leer_ruta(kTrabajo).back(), StartsWith("34500000701"));
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");

  // A short number is padded to 007, and the line count starts again at 000001 for the new
  // request.
  opciones_.num_estado = 7;
  pedir("OZUNR11", "N", "00000002");
  EXPECT_THAT(leer_ruta(kTrabajo), ElementsAre(StartsWith("00700000101APORTES")));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozunr11, ListsTheMovementsUnderTheirOwnAccount) {
  cuenta("000", 5);
  const LlaveCuenta dolares = cuenta("001", 0);
  movimiento("OZUNA03", dolares, "20260105", 1, 999'999'999'99);
  movimiento("OZUNA03", dolares, "20260215", 2, 150'00, 654321);
  movimiento("OZUNA03", dolares, "20260216", 9, 1'000'000'000'00);
  movimiento("OZUNA03", cuenta("000", 1'00, 0, "00000002"), "20260105", 1, 1'00);

  EXPECT_THAT(
      pedir("OZUNR11", "S"),
      ElementsAre(en_columnas({{0, "0001000"}, {53, "S/.*"}, {75, ".05"}}),
                  en_columnas({{21, "ESTADO CUENTA CORRIENTE ZUNDALIVERAS"}}), kRaya, kRotulos,
                  kRaya,
                  "         5/01/2026  OPERACION EN VENTANILLA 1  00123  US$  999,999,999.99",
                  "        15/02/2026  OPERACION EN VENTANILLA 1 654321  US$         -150.00",
                  "        16/02/2026  OPERACION EN VENTANILLA 1  00123  US$ ###############"));
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");
}

// The account is only in OZUNA13, so the usual origin gives an empty statement that still counts
// as complete; the other origin finds it.
TEST_F(Ozunr11, ReadsTheAccountFileOfItsOrigin) {
  cuenta("000", 1'00, 0, "00000001", "OZUNA13");
  EXPECT_THAT(pedir("OZUNR11", "S"), IsEmpty());
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");
  area_.programa_origen = "FCoNT131";
  EXPECT_THAT(pedir("OZUNR11", "S"), SizeIs(1));
}

// A full statement has eight lines: a balance, four of heading and two movements for the first
// account, then the second balance. A failed read of movements ends only that account's list, so
// the second balance still comes: 1 + 1 = 2 lines, or 1 + 4 + 1 + 1 = 7. A failed read of accounts
// ends the statement. A file that is not open counts as its end and leaves "00000".
TEST_F(Ozunr11, AFailedReadLeavesTheStatementMarkedIncomplete) {
  const LlaveCuenta soles = cuenta("000", 1'00);
  movimiento("OZUNA03", soles, "20260105", 1, 1'00);
  movimiento("OZUNA03", soles, "20260106", 1, 1'00);
  cuenta("001", 2'00);
  const struct {
    const char* archivo;
    Operacion operacion;
    Estado estado;
    std::size_t lineas;
    const char* marca;
  } casos[] = {{"OZUNA02", Operacion::kLeerMayorOIgual, Estado::kErrorDeDisco, 0, "99999"},
               {"OZUNA02", Operacion::kLeerSiguiente, Estado::kErrorDeDisco, 7, "99999"},
               {"OZUNA02", Operacion::kLeerSiguiente, Estado::kNoAbierto, 7, "00000"},
               {"OZUNA03", Operacion::kLeerMayorOIgual, Estado::kErrorDeDisco, 2, "99999"},
               {"OZUNA03", Operacion::kLeerSiguiente, Estado::kErrorDeDisco, 7, "99999"},
               {"OZUNA03", Operacion::kLeerSiguiente, Estado::kNoAbierto, 7, "00000"}};
  for (const auto& caso : casos) {
    reiniciar();
    // Failing just once lets the reads for the second account succeed.
    fallar(caso.archivo, caso.operacion, caso.estado, /*tras=*/0, /*veces=*/1);
    EXPECT_THAT(pedir("OZUNR11", "S"), SizeIs(caso.lineas)) << &caso - casos;
    EXPECT_EQ(opciones_.marca_proceso_estado, caso.marca) << &caso - casos;
  }
}

TEST_F(Ozunr11, ShowsEachFailureOfTheWorkFile) {
  cuenta("000", 3'00, 1'00);
  // Called without the work file, the program shows the failed open, leaves the mark alone and
  // does not create the file.
  llamar("OZUNR11", area_, LlaveCuentaSocio{"0001", "00000001"}, opciones_);
  EXPECT_EQ(opciones_.marca_proceso_estado, "ANTES");
  EXPECT_FALSE(existe_archivo(kTrabajo));

  // The first insertion succeeds, the second fails and the third succeeds. The lost line uses up
  // its number, so 000001 is followed by 000003.
  fallar_btrv(".T42", Operacion::kInsertar, Estado::kDiscoLleno, /*tras=*/1, /*veces=*/1);
  pedir("OZUNR11", "N");
  EXPECT_THAT(leer_ruta(kTrabajo),
              ElementsAre(StartsWith("345000001"), StartsWith("34500000301DISPONIBLE")));
  EXPECT_EQ(opciones_.marca_proceso_estado, "99999");

  // By the time of closing, all three lines are written, so this failure is shown but the mark
  // stays "00000".
  fallar_btrv(".T42", Operacion::kCerrar, Estado::kErrorDeDisco);
  EXPECT_THAT(pedir("OZUNR11", "N"), SizeIs(3));
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");
  // The errors pile up over the three calls; each gives the file, the operation and the status.
  EXPECT_THAT(errores_, ElementsAre("TRABAJO 0 12", "TRABAJO 2 18", "TRABAJO 1 2"));
}

// Here an account is also told apart by its year, so one member can have several in the same
// currency.
class Oprer11 : public Estados {
 protected:
  LlaveCuentaPrevision cuenta(int anio, const char* moneda, std::int64_t saldo,
                              std::int64_t retencion = 0, const char* socio = "00000001") {
    const LlaveCuentaPrevision llave{"0001", socio, anio, moneda};
    cargar("OPREA02", RegCuentaPrevision{.llave = llave,
                                         .saldo_cuenta = empacar(saldo),
                                         .retencion_cuenta = empacar(retencion)});
    return llave;
  }
};

// Unlike in OZUNR11, an account with a zero balance keeps its line, with the amount left blank, as
// does the available line when 500.00 is wholly retained. Only 2021 has a fund name on file; the
// others print PREVISION SOCIAL without an error.
TEST_F(Oprer11, ShowsEveryYearWithItsOwnMovements) {
  cargar("OPREA01", RegParametroPrevision{"0001", 2021, "000", "", "FONDO MORTUORIO"});
  movimiento("OPREA03", cuenta(2021, "000", 0), "20220310", 2, 30'00);
  cuenta(2022, "001", 500'00, 500'00);
  cuenta(2022, "007", -1'00);
  cuenta(2019, "000", 7'00, 0, "00000002");

  EXPECT_THAT(
      pedir("OPRER11", "S"),
      ElementsAre(
          en_columnas({{0, "FONDO MORTUORIO"}, {26, "A\xA5O : 2021"}, {53, "S/.*"}}),
          en_columnas({{19, "ESTADO CUENTA CORRIENTE PREVISION SOCIAL"}}), kRaya, kRotulos, kRaya,
          "        10/03/2022  OPERACION EN VENTANILLA 1  00123  S/.*         -30.00",
          en_columnas(
              {{0, "PREVISION SOCIAL"}, {26, "A\xA5O : 2022"}, {53, "US$"}, {72, "500.00"}}),
          en_columnas({{0, "RETENCION"}, {26, "A\xA5O : 2022"}, {53, "US$"}, {72, "500.00"}}),
          en_columnas({{0, "DISPONIBLE"}, {26, "A\xA5O : 2022"}, {53, "US$"}}),
          en_columnas(
              {{0, "PREVISION SOCIAL"}, {26, "A\xA5O : 2022"}, {53, "007"}, {74, "1.00CR"}})));
  // The account of 2019 belongs to member 2 and appears only when that member is asked for.
  EXPECT_THAT(pedir("OPRER11", "S", "00000002"), ElementsAre(EndsWith(" 7.00")));
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");
  EXPECT_THAT(errores_, IsEmpty());
}

// The fund gives only the name to print, so when its read fails the error is shown, the general
// name is used and the statement still counts as complete.
TEST_F(Oprer11, GoesOnWithoutAFundThatCannotBeRead) {
  cuenta(2026, "000", 1'00);
  fallar("OPREA01", Operacion::kLeerIgual, Estado::kBloqueado);
  EXPECT_THAT(pedir("OPRER11", "N"), ElementsAre(StartsWith("PREVISION SOCIAL")));
  EXPECT_THAT(errores_, ElementsAre("OPREA01 5 84"));
  EXPECT_EQ(opciones_.marca_proceso_estado, "00000");
}

}  // namespace
}  // namespace zun
