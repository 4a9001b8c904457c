/*
 * Runs the payroll credits OZUNT10A and OZUNT11A on a payroll text and checks balances, movements,
 * listing, text copy and shown errors. The Planilla fixture loads two members and a payroll of
 * three lines; a case changes these, plants a failure and calls abonar(). A run reads the payroll
 * into the work file ABONOS, listing refused records as it goes, and then credits in the order of
 * the codes inside one transaction. PlanillaSinInicio covers the mode in which the run sends no
 * begin and each credit stands by itself.
 */
#include <filesystem>

#include "COPYS/proceso800.h"
#include "COPYS/servicios.h"
#include "COPYS/socios.h"
#include "COPYS/zundaliver.h"
#include "plataforma/ruta.h"
#include "tests/apoyo/instalacion.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr std::string_view kPlanilla = R"(\ZUNDALIQX.TXT)";
constexpr std::string_view kAbonos = R"(\ABONOS.DAT)";
/// The end of the text copy of a run that stopped.
const std::string kCorte = unir(kListadoInterrumpido, "\r\n");
// Number of heading lines on a page; cuerpo() cuts them off, so it has to follow any change to the
// heading.
constexpr std::size_t kCabecera = 7;

// Lays out a record of 31 characters: ten of prefix, ten of code, two dashes and nine for the
// amount in hundredths, so a right-aligned 2050 is 20.50. The caller pads the amount, which lets a
// case pass a wrong one.
std::string registro(const Texto<10>& codigo, std::string_view importe) {
  return unir("EMPLEADOR ", codigo, "--", importe);
}
std::string linea(const Texto<10>& codigo, std::string_view importe) {
  return registro(codigo, importe) + "\n";
}

/// Ana (code A) has 100.00; Beto (code B) has no account yet.
class Planilla : public Instalacion {
 protected:
  Planilla() {
    socio("A", "00000001", "QUISPE HUAMAN DE LA TORRE, ANA MARIA");
    socio("B", "00000002", "ROJAS, BETO");
    cargar("OZUNA02", RegCuentaZundaliver{.llave = {"0001", "00000001", "000"},
                                          .saldo_cuenta = empacar(100'00),
                                          .retencion_cuenta = empacar(7'00)});
    // B stands before A with an unknown code between them, so a listing in the order of the codes
    // differs from the order of the file.
    escribir_texto(kPlanilla,
                   linea("B", "     2050") + linea("NADIE", "      300") + linea("A", "000001000"));
  }
  void socio(const char* codigo, const char* numero, const char* nombre) {
    cargar("OCLIA61", RegCodigoSocio{{"0001", numero}, codigo});
    cargar("OCLIA01", RegCliente{.llave = {"0001", numero}, .nombre_socio = nombre});
  }

  /// Gives the cancellation flag.
  std::string abonar(const char* programa = "OZUNT10A") {
    // X is neither answer, so the flag that comes back was set by the run. Errors are cleared as
    // well, so a case sees just those of its last call.
    area_.ind_cancelacion = "X";
    errores_.clear();
    EXPECT_NE(llamar(programa, area_), kLlamadaFallida);
    return std::string(area_.ind_cancelacion);
  }

  /// Notes the calls of "TRANSAC", and refuses one of them.
  void vigilar_transac(int rechazada = 0, int estado = 0) {
    transac_.clear();
    // Captures by copy, since the substitute is called after this function has returned. Of the
    // functions noted, 1419 begins, 20 ends and 21 aborts. A refused one is noted but not passed
    // on, so the real transaction stays as it was.
    sustituir("TRANSAC", [=, this](Argumentos argumentos) {
      transac_.push_back(*argumento<CodFuncion>(argumentos, 1).valor());
      if (transac_.back() != rechazada) return llamar_con("TRANSAC", argumentos);
      argumento<CodRetorno>(argumentos, 2) = estado;
      return 0;
    });
  }

  static void fallar_abonos(Operacion operacion) {
    // The chosen operation gets kDiscoLleno in its second argument without reaching the real
    // service; the other operations go through.
    sustituir("_INDEXADOS", [=](Argumentos argumentos) {
      if (argumento<Binario16>(argumentos, 0).valor() != numero_de(operacion)) {
        return llamar_con("_INDEXADOS", argumentos);
      }
      argumento<Binario16>(argumentos, 1) = numero_de(Estado::kDiscoLleno);
      return 0;
    });
  }

  static std::vector<std::int64_t> saldos(const char* archivo = "OZUNA02") {
    std::vector<std::int64_t> saldos;
    for (const auto& cuenta : todos<RegCuentaZundaliver>(archivo)) {
      saldos.push_back(cuenta.saldo_cuenta.valor().centimos().value());
    }
    return saldos;
  }
  static auto movimientos() { return todos<RegMovimientoZundaliver>("OZUNA03"); }
  static std::vector<std::string> cuerpo() {
    const auto lineas = listado();
    // The min keeps the start within the listing when it is empty or shorter than a heading.
    return {lineas.begin() + std::min(std::ssize(lineas), std::ptrdiff_t{kCabecera}), lineas.end()};
  }

  /// Also restarts, so that the next case starts clean.
  void comprobar_que_nadie_cobro() {
    reiniciar();
    EXPECT_THAT(saldos(), ElementsAre(100'00));
    EXPECT_THAT(movimientos(), IsEmpty());
    EXPECT_FALSE(existe_archivo(kAbonos));
    // The job's line count has to agree with the listing once the lines of undone credits have
    // been taken back.
    EXPECT_EQ(trabajos().back().lineas.valor(), std::ssize(listado()));
  }

  std::vector<std::int64_t> transac_;
};

// The 3.00 of NADIE is refused while the payroll is read, so it is listed first and stays out of
// the total. A and B follow by code: 100.00 + 30.50 = 130.50. Seven heading lines, three records
// and the total make the job's eleven lines.
TEST_F(Planilla, CreditsAndListsInTheOrderOfTheCodes) {
  activar_diario();
  vigilar_transac();
  EXPECT_EQ(abonar(), "0");

  const std::string raya(107, '-');
  EXPECT_THAT(
      listado(),
      ElementsAre(
          "99|" +
              en_columnas(
                  {{0, "COOPERATIVA LA COLMENA"}, {67, "OZUNT10"}, {89, "PAGINA.-"}, {106, "1"}}),
          "01|" + en_columnas({{0, "OFICINA PRINCIPAL"}, {89, "FECHA.-  5/03/2026"}}),
          "01|" + en_columnas({{89, "HORA.-"}, {103, "9:05"}}),
          "02|" + en_columnas({{27, "Actualizaci\xF3n Cta.cte.Zundaliveras Caja Tolvena"}}),
          "02|" + raya,
          "01| C.CAJA   CLIENTE          APELLIDOS Y NOMBRE            SALDO ANTERIOR       ABONO"
          "        NUEVO  SALDO",
          "01|" + raya,
          "01|" +
              en_columnas({{0, "NADIE"}, {20, "******* CAJA NO REGISTRADO  ***"}, {83, "3.00"}}),
          "01|" + en_columnas({{0, "A"},
                               {11, "00000001 QUISPE HUAMAN DE LA TORRE, ANA"},
                               {66, "100.00"},
                               {82, "10.00"},
                               {101, "110.00"}}),
          "01|" +
              en_columnas({{0, "B"}, {11, "00000002 ROJAS, BETO"}, {82, "20.50"}, {102, "20.50"}}),
          "01|" + en_columnas({{18, "TOTAL"}, {66, "100.00"}, {82, "30.50"}, {101, "130.50"}})));
  EXPECT_EQ(trabajos().back().titulo, "Actualizaci\xF3n Cuenta Corriente Zundaliveras Abonos");
  EXPECT_EQ(trabajos().back().lineas.valor(), 11);

  const Empacado<8> usuario = 42, terminal = 7, hora = 9'05'07'25, fecha = 2026'03'05;
  // The credit takes the balance from 100.00 to 110.00 and leaves the 7.00 of retention as it was.
  EXPECT_EQ(leer_ruta(ruta_de("OZUNA02")).at(0),
            unir("000100000001000", "00000000", bytes_de(empacar(0)), "20260305",
                 bytes_de(empacar(110'00)), bytes_de(empacar(7'00)), bytes_de(usuario),
                 bytes_de(terminal), bytes_de(hora), "1", bytes_de(fecha)));
  EXPECT_EQ(leer_ruta(ruta_de("OZUNA03")).at(1),
            unir("000100000002000", "20260305", "09050725", "000000", "01", "000000", "001", "1",
                 Texto<25>{"ABONO POR PLANILLA"}, "000", Texto<30>{}, bytes_de(empacar(20'50)),
                 "00000000", "4", bytes_de(usuario), bytes_de(terminal), "1", bytes_de(fecha)));
  EXPECT_THAT(saldos(), ElementsAre(110'00, 20'50));
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OZUNA02 00 OZUNT10", "OZUNA02 01 OZUNT10",
                                                "OZUNA03 00 OZUNT10", "OZUNA03 00 OZUNT10"));
  EXPECT_THAT(transac_, ElementsAre(1419, 20));
  EXPECT_FALSE(existe_archivo(kAbonos));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Planilla, FindsMembersByEitherDocument) {
  cargar("OCLIA01", RegCliente{.llave = {"0001", "00000003"},
                               .agencia_del_documento = "0001",
                               .documento = {"CI", "11111111"}});
  cargar("OCLIA01", RegCliente{.llave = {"0001", "00000004"},
                               .agencia_del_documento = "0001",
                               .segundo_documento = {"CI", "22222222"}});
  const auto de = [](const char* documento, const char* importe) {
    return en_columnas({{18, importe}, {42, documento}}) + "\n";
  };
  // The amount takes twelve columns from 18 on and the document starts at 42. 009999999999 is
  // 99,999,999.99 and is accepted; 10000000000, one hundredth more, is refused, and so is the line
  // with an X after its document.
  escribir_texto(R"(\zundali.txt)",
                 de("11111111", "009999999999") + de("22222222", "         500") +
                     de("11111111", " 10000000000") + de("33333333", "         100") +
                     en_columnas({{18, "         700"}, {42, "22222222"}, {51, "X"}}) + "\r");
  area_.programa_origen = "FCoNT131";
  EXPECT_EQ(abonar("OZUNT11A"), "0");

  EXPECT_THAT(saldos("OZUNA13"), ElementsAre(99'999'999'99, 5'00));
  EXPECT_THAT(listado().at(3), EndsWith("Cuenta Corriente Zundaliveras con Abonos"));
  EXPECT_THAT(cuerpo(),
              ElementsAre("01|11111111            ******* IMPORTE NO VALIDO   ***",
                          StartsWith("01|33333333            *******  CIP NO REGISTRADO  ***"),
                          "01|22222222            ******* IMPORTE NO VALIDO   ***",
                          StartsWith("01|11111111   00000003"),
                          StartsWith("01|22222222   00000004"), HasSubstr("TOTAL")));
  EXPECT_EQ(trabajos().back().id_reporte, "OZUNT11");
}

TEST_F(Planilla, ListsWhatItCannotCreditAndGoesOn) {
  // This code leads to member 00000009, who has no record in OCLIA01, and that counts as not
  // registered.
  cargar("OCLIA61", RegCodigoSocio{{"0001", "00000009"}, "SIN FICHA"});
  socio("CERO", "00000000", "SIN NUMERO");
  // Refused amounts are those with a point, a minus sign, a blank between digits, too few
  // characters, a byte that is no digit, or digits running on past the record. A missing amount
  // counts as zero, so B gets an account with 0.00, and a blank code with a good amount leaves no
  // line. The last record ends in \x1A instead of a line end, and its 5 makes 100.05.
  escribir_texto(kPlanilla, linea("SIN FICHA", "      100") + linea("CERO", "      100") +
                                linea("", "      100") + linea("A", "    12.50") +
                                linea("A", "   -12500") + linea("A", "  0 12500") +
                                linea("A", "125") + linea("\f\x1B", "\xFF") + linea("B", "\r") +
                                linea("A", "      100" + std::string(3'000'000, '9')) +
                                "EMPLEADOR A                   5\x1A");
  EXPECT_EQ(abonar(), "0");

  EXPECT_THAT(saldos(), ElementsAre(100'05, 0));
  const std::string no_valido = "******* IMPORTE NO VALIDO   ***";
  const std::string de_ana = "01|" + en_columnas({{0, "A"}, {20, no_valido}});
  // CERO gets through the reading and is refused in its turn among the credits, which puts its
  // line after B's.
  EXPECT_THAT(cuerpo(), ElementsAre(StartsWith("01|SIN FICHA           ******* CAJA NO"), de_ana,
                                    de_ana, de_ana, de_ana, "01|" + en_columnas({{20, no_valido}}),
                                    de_ana, EndsWith("100.05"), EndsWith("BETO"),
                                    StartsWith("01|CERO                ******* CAJA NO"),
                                    HasSubstr("TOTAL")));
}

/// A payroll of Ana's and Beto's records, and of one whose code nobody has, with some line end or
/// none between them.
struct FinDeLinea {
  const char* nombre;
  std::string planilla;
  std::vector<testing::Matcher<std::string>> cuerpo;
  std::vector<std::int64_t> saldos;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// bytes, so it has to stay in the namespace of the type.
void PrintTo(const FinDeLinea& caso, std::ostream* salida) { *salida << caso.nombre; }

std::vector<FinDeLinea> fines_de_linea() {
  const std::string ana = registro("A", "000001000"), beto = registro("B", "     2050");
  const std::string nadie = registro("NADIE", "      300");
  const auto abono_de = [](const char* codigo) { return StartsWith(unir("01|", codigo, " ")); };
  const auto rechazo_de = [](const Texto<10>& codigo) {
    return "01|" + en_columnas({{0, codigo}, {20, "******* IMPORTE NO VALIDO   ***"}});
  };
  const auto total = HasSubstr("TOTAL");
  const std::vector<testing::Matcher<std::string>> los_dos{abono_de("A"), abono_de("B"), total};
  // A record is good when nothing but blanks follows it up to a line feed, a carriage return, the
  // two together or the end of the text. Otherwise the line is refused once, under its first code,
  // and a second record on it is not credited: A and B on one line leave A at 100.00 and B without
  // an account. The 31 blanks in the last case are one whole empty record. A TOTAL line appears
  // when something was credited.
  return {
      {"Lf", ana + "\n" + beto + "\n", los_dos, {110'00, 20'50}},
      {"CrLf", ana + "\r\n" + beto + "\r\n", los_dos, {110'00, 20'50}},
      {"CrAlone", ana + "\r" + beto + "\r", los_dos, {110'00, 20'50}},
      {"AllThreeInOneFile",
       ana + "\r" + nadie + "\n" + beto + "\r\n",
       {HasSubstr("CAJA NO REGISTRADO"), abono_de("A"), abono_de("B"), total},
       {110'00, 20'50}},
      {"TrailingBlanks", ana + "    \r\n" + beto + " \r", los_dos, {110'00, 20'50}},
      {"ALastLineWithoutAnEnd", ana + "\r\n" + beto, los_dos, {110'00, 20'50}},
      {"TwoRecordsOnOneLine", ana + beto + "\r\n", {rechazo_de("A")}, {100'00}},
      {"TwoRecordsOnALineAfterOneOnItsOwn",
       beto + "\r\n" + ana + nadie + "\r\n",
       {rechazo_de("A"), abono_de("B"), total},
       {100'00, 20'50}},
      {"TwoRecordsOnTheLastLineWithoutAnEnd",
       ana + "\n" + nadie + beto,
       {rechazo_de("NADIE"), abono_de("A"), total},
       {110'00}},
      {"MoreAfterTrailingBlanks",
       ana + "  X\n" + beto + "\n",
       {rechazo_de("A"), abono_de("B"), total},
       {100'00, 20'50}},
      {"TwoRecordsOnOneLineTheFirstBlank",
       std::string(31, ' ') + beto + "\n" + ana,
       {rechazo_de(""), abono_de("A"), total},
       {110'00}},
  };
}

class PlanillaPorFinDeLinea : public Planilla, public testing::WithParamInterface<FinDeLinea> {};

TEST_P(PlanillaPorFinDeLinea, CreditsOrListsEveryRecord) {
  escribir_texto(kPlanilla, GetParam().planilla);
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(cuerpo(), ElementsAreArray(GetParam().cuerpo));
  EXPECT_THAT(saldos(), ElementsAreArray(GetParam().saldos));
  EXPECT_THAT(errores_, IsEmpty());
}

// The case names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Planillas, PlanillaPorFinDeLinea, testing::ValuesIn(fines_de_linea()),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

// A refused line alone gives a listing without a total. OZUNT11A has no payroll of its own here,
// and that is an empty run, not an error.
TEST_F(Planilla, EndsQuietlyWithNothingToCredit) {
  escribir_texto(kPlanilla, linea("NADIE", "      100"));
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(cuerpo(), ElementsAre(HasSubstr("NO REGISTRADO")));
  EXPECT_EQ(abonar("OZUNT11A"), "0");
  EXPECT_THAT(listado(), IsEmpty());
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Planilla, CountsOnlyCreditsTowardAPageAndStartsEachRunAfresh) {
  area_.lineas_angosto = 9;
  abonar();
  abonar();
  const auto lineas = listado();
  // The first page ends after nine lines: seven of heading, the refused record and A. B and the
  // total follow on a second page with its own heading, 18 lines in all. The totals span the pages
  // but not the runs: 110.00 + 20.50 before, 161.00 after.
  ASSERT_EQ(lineas.size(), 2 * (kCabecera + 2));
  EXPECT_THAT(lineas[kCabecera + 2], testing::AllOf(StartsWith("99|"), EndsWith(" 2")));
  EXPECT_EQ(lineas.back(),
            "01|" + en_columnas({{18, "TOTAL"}, {66, "130.50"}, {82, "30.50"}, {101, "161.00"}}));
}

// The credits to A are 1 to 200 hundredths, 201.00 together, and those to B add up to 2.00. The
// limit of 1,600 calls for 400 credits leaves fewer than four for each on average, so a search for
// a free time that starts over with each movement would go past it.
TEST_F(Planilla, CreditsManyLinesOfAMemberInOrderWithoutSearchingOverAndOver) {
  constexpr int kVeces = 200;
  std::string planilla;
  for (int i = 1; i <= kVeces; ++i) planilla += linea("A", Digitos<9>{i}) + linea("B", "        1");
  escribir_texto(kPlanilla, planilla);
  int llamadas = 0;
  for (const char* programa : {"_INDEXADOS", "OZUNA03"}) {
    espiar(programa, [&](Argumentos) { ++llamadas; });
  }
  EXPECT_EQ(abonar(), "0");
  EXPECT_LT(llamadas, 8 * kVeces);

  EXPECT_THAT(saldos(), ElementsAre(100'00 + kVeces * (kVeces + 1) / 2, kVeces));
  const auto hechos = movimientos();
  ASSERT_EQ(hechos.size(), 2U * kVeces);
  // The 200th movement of A carries the 200th amount, so lines with the same code keep the order
  // of the payroll.
  EXPECT_EQ(hechos[kVeces - 1].importe_movimiento.valor(), centimos(kVeces));
  // Movements that would share a time are set one hundredth apart, so the 200th stands 1.99
  // seconds after 09:05:07.25. B starts again from the clock's time, as the times need to differ
  // just within an account.
  EXPECT_EQ(hechos[kVeces - 1].hora_movimiento, "09050924");
  EXPECT_EQ(hechos[kVeces].hora_movimiento, kAhora.hora);
}

TEST_F(Planilla, AFailureWhileCreditingCreditsNobodyAndStillCleansUp) {
  activar_diario();
  const std::vector<std::function<void()>> averias{
      [] { fallar("OZUNA02", Operacion::kLeerIgual, Estado::kNoAbierto, /*tras=*/1); },
      [] { fallar("OZUNA02", Operacion::kInsertar, Estado::kDiscoLleno); },
      [] { fallar("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, /*tras=*/1); },
      [] { fallar_abonos(Operacion::kLeerSiguiente); },
      [this] { espiar("OZUNA03", [this](Argumentos) { area_.marcar_cancelacion(); }); },
      [this] { vigilar_transac(20, 18); }};
  for (std::size_t i = 0; i < averias.size(); ++i) {
    SCOPED_TRACE(i);
    area_.cod_usuario = i;  // A folder of its own for each text copy.
    // Comes before the failure, because the last failure puts its own substitute for TRANSAC in
    // place of this one.
    vigilar_transac();
    averias[i]();
    EXPECT_EQ(abonar(), "1");
    const bool falla_el_fin = i + 1 == averias.size();
    // A refused end leaves the transaction open, so the abort has to follow it.
    EXPECT_THAT(transac_,
                ElementsAreArray(falla_el_fin ? std::vector{1419, 20, 21} : std::vector{1419, 21}));
    comprobar_que_nadie_cobro();
    EXPECT_THAT(diario(), IsEmpty());
    // The lines of the credits are taken off the listing again, while the refusal, which does not
    // depend on the transaction, stays.
    EXPECT_THAT(cuerpo(), ElementsAre(HasSubstr("NO REGISTRADO")));
    // A failure stops the listing; a cancellation or a failed end comes after the whole of it.
    const bool entero = i + 2 >= averias.size();
    EXPECT_THAT(copia_de_texto(),
                EndsWith(unir("\r\n******* ABONOS ANULADOS *******\r\n", entero ? "" : kCorte)));
  }
}

TEST_F(Planilla, ABalanceThatWouldOverflowCancelsTheRunAndTheNextOneWorks) {
  cargar("OZUNA02", RegCuentaZundaliver{.llave = {"0001", "00000002", "000"},
                                        .saldo_cuenta = empacar(9'999'999'999'999'00)});
  // A is credited first and then undone, because 9,999,999,999,999.00 + 1.00 needs a sixteenth
  // digit for B. The 0.99 of the next run just fills the fifteen digits and is accepted.
  escribir_texto(kPlanilla, linea("A", "      100") + linea("B", "      100"));
  EXPECT_EQ(abonar(), "1");
  EXPECT_THAT(saldos(), ElementsAre(100'00, 9'999'999'999'999'00));
  EXPECT_EQ(trabajos().back().paginas.valor(), 0);

  // The movement file was made inside the aborted transaction.
  escribir_texto(kPlanilla, linea("A", "      100") + linea("B", "       99"));
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(saldos(), ElementsAre(101'00, 9'999'999'999'999'99));
}

TEST_F(Planilla, AFailureBeforeTheCreditsIsShownAndStopsTheRun) {
  struct Caso {
    std::function<void()> averia;
    const char* error;
    std::vector<std::int64_t> transac;
  };
  // On Linux /proc/self/mem can be opened but not read from its start, so the payroll is found and
  // opened and then fails at the first read.
  const auto hacer_ilegible = [] {
    const auto lugar = Ruta::de(kPlanilla)->en_disco();
    std::filesystem::remove(lugar);
    std::filesystem::create_symlink("/proc/self/mem", lugar);
  };
  // An error reads as name, operation and status. A case without a list of functions stops before
  // TRANSAC is called at all; a refused begin is still followed by an end.
  const std::vector<Caso> casos{
      // Shown by the members' programs themselves, and passed on by them.
      {[] { fallar_btrv("OCLIA61", Operacion::kLeerIgual, Estado::kErrorDeDisco, 2); },
       "OCLIA61 5 2"},
      {[] { fallar_btrv("OCLIA01", Operacion::kLeerIgual, Estado::kErrorDeDisco, 1); },
       "OCLIA01 5 2"},
      {[] { fallar("OCLIA61", Operacion::kLeerIgual, Estado::kBloqueado, 2); }, "OCLIA61 5 84"},
      {[] { fallar("OCLIA01", Operacion::kLeerIgual, Estado::kBloqueado, 1); }, "OCLIA01 5 84"},
      {[] { fallar_abonos(Operacion::kAbrir); }, "ABONOS 0 18"},
      {[] { fallar_abonos(Operacion::kInsertar); }, "ABONOS 2 18"},
      {[this] { vigilar_transac(1419, 84); }, "TRANSAC 1419 84", {1419, 20}},
      {hacer_ilegible, "PLANILLA 6 2"}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.error);
    vigilar_transac();
    caso.averia();
    EXPECT_EQ(abonar(), "1");
    EXPECT_THAT(errores_, ElementsAre(caso.error));
    EXPECT_EQ(transac_, caso.transac);
    comprobar_que_nadie_cobro();
  }
}

// The begin is refused and then a write to SPOLA01 fails as well, yet the user sees a single
// message and the job's line count still matches its listing.
TEST_F(Planilla, ARunThatAFullDiskStopsShowsOneFailureAndKeepsItsHeaderWithItsJob) {
  vigilar_transac(1419, 18);
  fallar_btrv("SPOLA01", Operacion::kActualizar, Estado::kDiscoLleno, /*tras=*/1);
  EXPECT_EQ(abonar(), "1");
  EXPECT_THAT(errores_, testing::SizeIs(1));
  comprobar_que_nadie_cobro();
}

// The lock that keeps two payrolls apart is a file of the installation's; one that another user
// left, closed to this one, stops the run with the system's own word for why.
TEST_F(Planilla, ALockFileOfAnotherUserStopsTheRunAndSaysWhy) {
  const std::filesystem::path cerrojo = raiz_ / "cerrojos" / "ABONOS";
  entre_archivos_ajenos(*this, raiz_, {cerrojo}, [&] {
    CaptureStderr();
    EXPECT_EQ(abonar(), "1");
    // The shown error carries just the status 2; the path and the system's reason go to standard
    // error.
    EXPECT_THAT(GetCapturedStderr(),
                HasSubstr(unir("cannot use ", cerrojo.native(), ": Permission denied\n")));
    EXPECT_THAT(errores_, ElementsAre("ABONOS 0 2"));
    EXPECT_THAT(saldos(), ElementsAre(100'00));
  });
}

TEST_F(Planilla, APayrollThatCannotBeReachedIsNotAMissingOne) {
  namespace fs = std::filesystem;
  const fs::path unidad = raiz_ / "C";
  // In these cases the name is there but leads nowhere: a link to itself, a link in small letters
  // to a place that does not exist, and a drive that is such a link. An empty run would hide that
  // the payroll was not reached.
  for (const auto& [enlace, destino] : {std::pair{unidad / "ZUNDALIQX.TXT", "ZUNDALIQX.TXT"},
                                        {unidad / "zundaliqx.txt", "sin montar"},
                                        {unidad, "sin montar"}}) {
    SCOPED_TRACE(enlace);
    fs::remove_all(unidad);
    fs::create_directories(enlace.parent_path());
    fs::create_symlink(destino, enlace);
    EXPECT_EQ(abonar(), "1");
    EXPECT_THAT(errores_, ElementsAre("PLANILLA 0 2"));
  }

  // Another "EXIST" may have an answer of its own for a missing file.
  sustituir("EXIST", [](Argumentos argumentos) {
    llamar_con("EXIST", argumentos);
    // A zero answer is left alone and whatever else came back becomes 35, which the run has to
    // take as a missing payroll and end quietly.
    if (auto& resultado = argumento<Resultado>(argumentos, 1); !resultado.es_cero()) resultado = 35;
    return 0;
  });
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Planilla, DoesNotJoinOrAbortATransactionThatItFindsOpen) {
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
  EXPECT_EQ(abonar(), "1");
  EXPECT_THAT(movimientos(), IsEmpty());
  EXPECT_THAT(copia_de_texto(), Not(HasSubstr("ANULADOS")));
  // The abort still finds the transaction open, so the run has neither ended nor aborted it. No
  // credit had been made, so the text copy speaks of none undone.
  EXPECT_EQ(Btrv{}.transaccion(Operacion::kAbortarTransaccion), Estado::kCorrecto);
}

// OZUNT11A finds no payroll and begins nothing, yet it sends the end. A refusal of that end loses
// no credit and must not make the run a failed one.
TEST_F(Planilla, IgnoresTheAnswerToAnEndForWhichNothingWasBegun) {
  vigilar_transac(20, 18);
  EXPECT_EQ(abonar("OZUNT11A"), "0");
  EXPECT_THAT(transac_, ElementsAre(20));
  EXPECT_THAT(errores_, IsEmpty());
}

/// The begin is left to the caller.
class PlanillaSinInicio : public Planilla {
 protected:
  // With 2 the run sends no 1419, so transac_ holds ends and aborts alone in the cases below.
  PlanillaSinInicio() { area_.ind_transaccion = "2"; }
};

TEST_F(PlanillaSinInicio, WaitsItsTurnForEachCreditAndSendsOnlyTheEnd) {
  abonar();  // Makes the files, which takes transactions too.
  vigilar_transac();
  // The first three begins are answered as busy and have to be tried again. After two runs A has
  // 120.00 and B 41.00, so no credit was lost or made twice.
  fallar_btrv("", Operacion::kIniciarTransaccion, Estado::kBloqueado, 0, /*veces=*/3);
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(saldos(), ElementsAre(120'00, 41'00));
  EXPECT_THAT(transac_, ElementsAre(20));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(PlanillaSinInicio, KeepsTellersOutFromTheReadOfTheAccountOn) {
  // Without a waiting time the second station is refused at once. Otherwise it would wait for the
  // run while the run waits for its answer.
  ajustar("ZUNDALIVERAS_ESPERA_MS", "0");
  OtraEstacion ventanilla(*this, [](const Enlace& enlace) {
    ASSERT_TRUE(enlace.esperar());
    EXPECT_EQ(TransaccionDirecta{Btrv{}}.estado(), Estado::kBloqueado);
    enlace.avisar();
  });
  // The other station answers once, so the payroll holds a single credit.
  escribir_texto(kPlanilla, linea("A", "      100"));
  espiar("OZUNA02", [&](Argumentos argumentos) {
    if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(Operacion::kLeerIgual)) return;
    ventanilla.avisar();
    EXPECT_TRUE(ventanilla.esperar());
  });
  EXPECT_EQ(abonar(), "0");
  EXPECT_TRUE(ventanilla.terminar());
}

TEST_F(PlanillaSinInicio, UndoesOnlyTheCreditThatFails) {
  escribir_texto(kPlanilla, linea("A", "      100"));
  abonar();  // Makes the files, which takes transactions too.
  escribir_texto(kPlanilla, linea("A", "      100") + linea("B", "      100"));
  // With tras=1 the insert or the commit for A goes through and the one for B fails.
  const std::vector<std::function<void()>> averias{
      [] { fallar("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, /*tras=*/1); },
      [] { fallar_btrv("", Operacion::kTerminarTransaccion, Estado::kDiscoLleno, /*tras=*/1); }};
  for (int i = 0; i < std::ssize(averias); ++i) {
    SCOPED_TRACE(i);
    area_.cod_usuario = i;  // A folder of its own for each text copy.
    fijar_reloj(Instante{kAhora.fecha, Hora{10'00'00'00 + i}});  // A time still free.
    vigilar_transac();
    averias[static_cast<std::size_t>(i)]();
    EXPECT_EQ(abonar(), "1");
    EXPECT_THAT(transac_, ElementsAre(21));
    reiniciar();
    EXPECT_THAT(saldos(), ElementsAre(102'00 + i * 1'00));
    EXPECT_EQ(std::ssize(movimientos()), 2 + i);
    EXPECT_THAT(cuerpo(), ElementsAre(HasSubstr("ANA")));
    EXPECT_EQ(trabajos().back().lineas.valor(), std::ssize(listado()));
    EXPECT_THAT(copia_de_texto(),
                EndsWith(unir("\nB                   ******* ABONO ANULADO *******\r\n", kCorte)));
  }
}

// The transaction is opened here in the caller's place. That the run aborted it shows in the later
// end, which answers kSinTransaccion, and in the balance, which is back at 100.00.
TEST_F(PlanillaSinInicio, ARunThatFailsAbortsTheCallersTransaction) {
  struct Caso {
    std::function<void()> averia;
    std::vector<std::string> errores;
    std::vector<std::int64_t> transac;
    std::string final;  ///< Of the text copy.
  };
  const std::string anulados = "\r\n******* ABONOS ANULADOS *******\r\n";
  // The end of the copy depends on how far the run got: credits undone and the listing cut, the
  // listing cut before a credit was made, or a whole listing whose credits are undone because the
  // end was refused.
  const std::vector<Caso> casos{
      {[] { fallar("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, 1); },
       {},
       {21},
       unir(anulados, kCorte)},
      {[] { fallar_abonos(Operacion::kInsertar); }, {"ABONOS 2 18"}, {21}, kCorte},
      {[this] { vigilar_transac(20, 18); }, {"TRANSAC 20 18"}, {20, 21}, anulados}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(&caso - casos.data());
    // User and clock name the copy and are the same in each case, so the copy of the case before
    // has to go first.
    std::filesystem::remove_all(raiz_ / "C/ZOLM/TEXTOS");
    ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
    vigilar_transac();
    caso.averia();
    EXPECT_EQ(abonar(), "1");
    EXPECT_EQ(errores_, caso.errores);
    EXPECT_EQ(transac_, caso.transac);
    EXPECT_EQ(Btrv{}.transaccion(Operacion::kTerminarTransaccion), Estado::kSinTransaccion);
    reiniciar();
    EXPECT_THAT(saldos(), ElementsAre(100'00));
    const std::string copia = leer_texto(
        "\\ZOLM\\TEXTOS\\00000042\\Actualizaci\xF3n_Cuenta_Corriente_Zundaliveras Abonos"
        "_06_03_2026_09_05_07_25");
    EXPECT_THAT(copia, EndsWith(caso.final));
  }
}

TEST_F(Planilla, RefusesToRunBesideAnotherRunButNotAfterItsStationDied) {
  OtraEstacion otra(*this, [this](const Enlace& enlace) {
    // Holds the other run at its end, with its credits made but not committed and ABONOS still in
    // use.
    espiar("TRANSAC", [&](Argumentos argumentos) {
      if (argumento<CodFuncion>(argumentos, 1).valor() != 20) return;
      enlace.avisar();
      enlace.esperar();
    });
    abonar();
  });
  ASSERT_TRUE(otra.esperar());
  vigilar_transac();
  for (const char* ind_transaccion : {"2", " "}) {
    area_.ind_transaccion = ind_transaccion;
    EXPECT_EQ(abonar("OZUNT11A"), "1");
    EXPECT_THAT(errores_, ElementsAre("ABONOS 0 85"));
    EXPECT_THAT(transac_, ElementsAre(21));  // Only the first, which was to end the caller's.
  }
  // The one job is the other run's: the refused runs made none and left the work file alone.
  EXPECT_EQ(trabajos().size(), 1U);
  EXPECT_TRUE(existe_archivo(kAbonos));

  otra.matar();
  // The dead station's uncommitted credits are gone and it no longer holds ABONOS, so A gets its
  // 10.00 once and not twice.
  EXPECT_EQ(abonar(), "0");
  EXPECT_THAT(saldos(), ElementsAre(110'00, 20'50));
}

}  // namespace
}  // namespace zun
