/*
 * Runs the yearly charge OPRET09A, which opens OPREA02 accounts for the members due one and lists
 * them, and checks who is charged, how much, and what is left after a failure. fondo(), socio()
 * and cuenta() fill in settings, members and accounts; ejecutar() runs the program and gives its
 * flag, and cuentas() shrinks the accounts to one short line apiece. The charges pass through a
 * work file that must be gone after the run. Where a failure is planted in a loop, reiniciar()
 * lifts it before the next case.
 */
#include <bit>

#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/socios.h"
#include "tests/apoyo/instalacion.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Made of terminal 7, the clock's 09050725 and OPRET09. With another terminal or time the name
// changes, and the checks that this file is gone would no longer look at the right one.
constexpr std::string_view kTrabajo = "0000000709050725OPRET09";

class Opret09 : public Instalacion {
 protected:
  // Amounts in these helpers are in hundredths: 120'00 is 120.00 and a bare 10 is 0.10.
  void fondo(const char* agencia, int anio, const char* moneda, int cuota, int plazo = 0) {
    cargar("OPREA01", RegParametroPrevision{.agencia_fondo = agencia,
                                            .anio_fondo = anio,
                                            .moneda_fondo = moneda,
                                            .cuota_anual_fondo = ImporteSinSigno{centimos(cuota)},
                                            .plazo_vencimiento_fondo = plazo});
  }
  void socio(const char* agencia, int numero, const char* ingreso = "20100101",
             const char* estado = "1") {
    cargar("OCLIA01", RegCliente{.llave = {agencia, Digitos<8>{numero}},
                                 .nombre_socio = "ARCE, LUZ",
                                 .fecha_ingreso_cliente = ingreso,
                                 .grupo = "007",
                                 .estado = estado});
  }
  void cuenta(int numero, int anio, const char* moneda, int saldo) {
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", Digitos<8>{numero}, anio, moneda},
                                         .saldo_cuenta = empacar(saldo)});
  }

  /// Gives the cancellation flag.
  std::string ejecutar(const char* programa = "OPRET09A") {
    // X is neither answer, so a run that does not set the flag shows up as X.
    area_.ind_cancelacion = "X";
    EXPECT_NE(llamar(programa, area_), kLlamadaFallida);
    return std::string(area_.ind_cancelacion);
  }

  /// Each as "member year currency cents".
  static std::vector<std::string> cuentas() {
    std::vector<std::string> resumen;
    for (const auto& cuenta : todos<RegCuentaPrevision>("OPREA02")) {
      // Members are told apart by their last digit, so the cases keep to numbers below ten.
      const LlaveCuentaPrevision& llave = cuenta.llave;
      resumen.push_back(unir(llave.cod_cliente_cuenta.ultimos(1), " ", llave.anio_cuenta, " ",
                             llave.cod_moneda_cuenta, " ",
                             std::to_string(*cuenta.saldo_cuenta.valor().centimos())));
    }
    return resumen;
  }
};

TEST_F(Opret09, OpensTheAccountOfTheYearOnceAndListsIt) {
  activar_diario();
  // The 310 days run from 5 March 2026 to 9 January 2027: day 64 plus 310 is 374, nine past the
  // year's 365. The member joined on a 5 March, so the day of the anniversary already counts.
  fondo("0001", 2026, "000", 120'00, 310);
  socio("0001", 1, "20100305");
  EXPECT_EQ(ejecutar(), "0");

  // OPREA02 stamps the account with the system's date.
  const Empacado<8> usuario = 42, terminal = 7, hora = 9'05'07'25, fecha = 2026'03'06;
  const std::string esperada =
      unir("0001000000012026000", "00000000", bytes_de(empacar(0)), "20260305",
           bytes_de(empacar(120'00)), bytes_de(empacar(0)), "20270109", "00000000", "00000000",
           bytes_de(usuario), bytes_de(terminal), bytes_de(hora), "1", bytes_de(fecha));
  EXPECT_EQ(diario().at(0).imagen_registro, esperada);
  EXPECT_EQ(listado().at(4), "02|" + en_columnas({{0, "007"}, {60, "SOLES"}}));
  EXPECT_EQ(listado().at(8),
            "01|" + en_columnas({{0, "00000001   ARCE, LUZ"}, {50, "5/03/2010"}, {74, "120.00"}}));
  EXPECT_FALSE(existe_archivo(kTrabajo));

  // The account is there by now, so a second run on the same day opens, journals and lists
  // nothing.
  EXPECT_EQ(ejecutar("OPRET09"), "0");
  EXPECT_THAT(leer_ruta(ruta_de("OPREA02")), ElementsAre(esperada));
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OPREA02 00 OPRET09"));
  EXPECT_THAT(listado(), IsEmpty());
  EXPECT_THAT(errores_, IsEmpty());
}

// Member 3 is charged, since 29 February counts as past on 5 March, and in currency 001 although
// 002 was loaded first; so is member 6, whose joining date is zero. Left out are member 1 of
// agency 0000, member 2, one day short of the anniversary, member 4 with status 2, and member 7,
// whose agency has settings for 2027 alone.
TEST_F(Opret09, ChargesActiveMembersPastTheirAnniversaryByTheirOwnAgency) {
  fondo("0000", 2026, "000", 1);
  fondo("0001", 2026, "002", 20);
  fondo("0001", 2026, "001", 10);
  fondo("0003", 2026, "000", 30);
  fondo("0004", 2027, "000", 40);
  socio("0000", 1);
  socio("0001", 2, "20100306");
  socio("0001", 3, "20120229", " ");
  socio("0001", 4, "20100101", "2");
  socio("0002", 5);  // Its look-up finds the next agency's settings.
  socio("0003", 6, "00000000");
  socio("0004", 7);
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_THAT(cuentas(), ElementsAre("3 2026 001 10", "6 2026 000 30"));
  // A term of zero days leaves the due date at zero.
  EXPECT_TRUE(todos<RegCuentaPrevision>("OPREA02").at(0).fecha_vencimiento_cuota.es_cero());
}

TEST_F(Opret09, ChargesAPositiveAmountWhateverSignTheSettingsHold) {
  // Puts the bytes of a negative packed amount into the unsigned type as they are; bit_cast
  // requires both types to have the same size.
  const auto con_signo_d = std::bit_cast<ImporteSinSigno>(empacar(-120'00));
  cargar("OPREA01", RegParametroPrevision{.agencia_fondo = "0001",
                                          .anio_fondo = 2026,
                                          .moneda_fondo = "000",
                                          .cuota_anual_fondo = con_signo_d});
  socio("0001", 1);
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_THAT(cuentas(), ElementsAre("1 2026 000 12000"));
}

// The first run finds no settings and charges nobody; had the program kept that answer, the second
// run would charge nobody either.
TEST_F(Opret09, LooksTheSettingsUpAgainInEachRun) {
  socio("0001", 1);
  EXPECT_EQ(ejecutar(), "0");
  fondo("0001", 2026, "000", 10);
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_THAT(cuentas(), ElementsAre("1 2026 000 10"));
}

// The members joined on a 31 December, so on this date the anniversary holds nobody back. Member 1
// keeps the 2024 debt and gets a 2026 account. Member 2 has paid 2025 and gets none. Member 3's
// owed 000 account gives way to the new one, while 001 stays. Member 4 has paid 000 and gets no
// new account, but the owed 001 goes. The two 99 lines match the two accounts removed.
TEST_F(Opret09, OnTheFirstOfJanuaryReplacesWhatIsOwedAndPassesOverWhoPaid) {
  activar_diario();
  area_.fecha_proceso = "20260101";
  fondo("0001", 2026, "000", 10);
  for (int numero = 1; numero <= 4; ++numero) socio("0001", numero, "20101231");
  cuenta(1, 2024, "000", 5);
  cuenta(2, 2025, "000", 0);
  cuenta(3, 2025, "000", 5);
  cuenta(3, 2025, "001", 6);
  cuenta(4, 2025, "000", 0);
  cuenta(4, 2025, "001", 5);
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_THAT(cuentas(), ElementsAre("1 2024 000 5", "1 2026 000 10", "2 2025 000 0",
                                     "3 2025 001 6", "3 2026 000 10", "4 2025 000 0"));
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OPREA02 00 OPRET09", "OPREA02 00 OPRET09",
                                                "OPREA02 99 OPRET09", "OPREA02 99 OPRET09"));
}

TEST_F(Opret09, AFailureEndsTheRunUnlistedAndCostsNobodyLastYearsAccount) {
  area_.fecha_proceso = "20260101";
  fondo("0001", 2026, "000", 10);
  socio("0001", 1);
  socio("0001", 2);
  // Member 1 already has this year's account, so the failures with tras=1 fall on the work for
  // member 2.
  cuenta(1, 2026, "000", 10);
  cuenta(2, 2025, "000", 5);
  activar_diario();
  constexpr Estado kFallo = Estado::kErrorDeDisco;
  const std::vector<std::function<void()>> averias{
      [] { fallar_btrv("OPRET09", Operacion::kCrear, kFallo); },
      [] { fallar("OCLIA01", Operacion::kLeerMayorOIgual, kFallo); },
      [] { fallar("OCLIA01", Operacion::kLeerSiguiente, kFallo); },
      [] { fallar("TRANSAC", Operacion::kIniciarTransaccionConcurrente, kFallo); },
      [] { fallar("OPREA02", Operacion::kLeerSiguiente, kFallo); },
      [] { fallar("OPREA02", Operacion::kBorrar, kFallo); },
      [] { fallar("OPREA02", Operacion::kLeerIgual, kFallo, /*tras=*/1); },
      [] { fallar("OPREA02", Operacion::kInsertar, Estado::kBloqueado); },
      [] { fallar("TRANSAC", Operacion::kTerminarTransaccion, kFallo, /*tras=*/1); }};
  for (std::size_t i = 0; i < averias.size(); ++i) {
    SCOPED_TRACE(i);
    averias[i]();
    EXPECT_EQ(ejecutar(), "1");
    reiniciar();
    // Removing last year's account and opening the new one stand or fall together, so member 2
    // still owes the 5 of 2025 whichever step fails.
    EXPECT_THAT(cuentas(), ElementsAre("1 2026 000 10", "2 2025 000 5"));
    EXPECT_THAT(diario(), IsEmpty());
    EXPECT_THAT(trabajos(), IsEmpty());
    EXPECT_FALSE(existe_archivo(kTrabajo));
  }
}

// Inside a transaction of its caller's, which the run does not end, a new year's account that
// cannot be opened leaves last year's owed one where it was, whatever the caller then does.
TEST_F(Opret09, OnTheFirstOfJanuaryInTheCallersTransactionLosesNoAccount) {
  area_.fecha_proceso = "20260101";
  fondo("0001", 2026, "000", 10);
  socio("0001", 2);
  cuenta(2, 2025, "000", 5);
  fallar("OPREA02", Operacion::kInsertar, Estado::kDiscoLleno);
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
  EXPECT_EQ(ejecutar(), "1");
  // kCorrecto shows that the run left the transaction open. It is committed here because an abort
  // would bring the old account back whatever the run had done.
  EXPECT_EQ(Btrv{}.transaccion(Operacion::kTerminarTransaccion), Estado::kCorrecto);
  EXPECT_THAT(cuentas(), ElementsAre("2 2025 000 5"));
}

TEST_F(Opret09, AWorkFileThatCannotBeMadeOrKeptIsShownOnceAndNotListed) {
  fondo("0001", 2026, "000", 10);
  socio("0001", 1);
  // The shown error is name, operation and status: 14 is creating the file, 1 is closing it and 18
  // is the full disk.
  for (const auto& [operacion, error] : {std::pair{Operacion::kCrear, "TRABAJO 14 18"},
                                         std::pair{Operacion::kCerrar, "TRABAJO 1 18"}}) {
    SCOPED_TRACE(error);
    errores_.clear();
    fallar_btrv("OPRET09", operacion, Estado::kDiscoLleno);
    EXPECT_EQ(ejecutar(), "1");
    EXPECT_THAT(errores_, ElementsAre(error));
    EXPECT_THAT(trabajos(), IsEmpty());
    EXPECT_FALSE(existe_archivo(kTrabajo));
    reiniciar();
  }
}

TEST_F(Opret09, PassesOverAnAgencyWhoseSettingsCannotBeReadAndSaysSo) {
  fondo("0001", 2026, "000", 10);
  fondo("0002", 2026, "000", 20);
  socio("0001", 1);
  socio("0002", 2);
  // Fails once, at the first look-up, which is for agency 0001. The run goes on to agency 0002 but
  // still reports 1.
  fallar("OPREA01", Operacion::kLeerMayorOIgual, Estado::kBloqueado, /*tras=*/0, /*veces=*/1);
  EXPECT_EQ(ejecutar(), "1");
  EXPECT_THAT(cuentas(), ElementsAre("2 2026 000 20"));
}

TEST_F(Opret09, HavingNoMemberIsNoFailureButADamagedChargeIs) {
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_THAT(trabajos(), IsEmpty());

  socio("0001", 1);
  cargar("OPREA01",
         RegParametroPrevision{"0001", 2026, "000", {}, {}, relleno_de<ImporteSinSigno>(' ')});
  EXPECT_EQ(ejecutar(), "1");
  EXPECT_THAT(cuentas(), IsEmpty());
}

// The two runs are made to meet where both could open the same account. This one starts the other
// from its settings look-up and waits until the other stands just before its insert, then lets it
// go on while asking for its own transaction. A single 2026 account must come out of it.
TEST_F(Opret09, TwoRunsAtOnceChargeAMemberOnce) {
  fondo("0001", 2026, "000", 10);
  socio("0001", 1);
  cuenta(9, 2020, "000", 0);
  OtraEstacion otra(*this, [this](const Enlace& enlace) {
    // A terminal of its own gives the other run a work file of another name.
    area_.num_terminal = 8;
    // Stops between finding the account missing and inserting it.
    espiar("OPREA02", [&](Argumentos argumentos) {
      if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(Operacion::kInsertar)) return;
      enlace.avisar();
      enlace.esperar();
    });
    enlace.esperar();
    EXPECT_EQ(ejecutar(), "0");
  });
  // The other run gets that far while this one reads the member, and goes on once this one has
  // asked for its transaction.
  espiar("OPREA01", [&](Argumentos argumentos) {
    if (argumento<CodFuncion>(argumentos, 1).valor() == numero_de(Operacion::kCerrar)) return;
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
  });
  espiar("TRANSAC", [&](Argumentos argumentos) {
    if (argumento<CodFuncion>(argumentos, 1).valor() == 1419) otra.avisar();
  });
  EXPECT_EQ(ejecutar(), "0");
  EXPECT_TRUE(otra.terminar());
  EXPECT_THAT(cuentas(), ElementsAre("1 2026 000 10", "9 2020 000 0"));
}

}  // namespace
}  // namespace zun
