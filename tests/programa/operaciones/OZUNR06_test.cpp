/*
 * Runs whole teller operations through OZUNR06 and checks the account, cash box, ledger, register
 * and detail records they leave. The work falls into two transactions: a failure in the first
 * undoes the posting and refuses the call, while a failure in the second drops the details but
 * leaves the operation posted. The fixture loads the product, the box, a teller with 100.00 and an
 * open session. operar() then runs the program on shared areas, where it also leaves the number it
 * drew.
 */
#include <algorithm>

#include "COPYS/catalogo.h"
#include "COPYS/servicios.h"
#include "programa/operaciones/caja.h"
#include "programa/operaciones/contabilizacion.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;
using namespace std::string_literals;

constexpr LlaveCajero kRosa{"0001", "005", "ROSA"};
const std::string kLlaveDeRosa = "0001005ROSA                ";
// The s suffix keeps the zero bytes; as a plain literal the text would end at the first of them.
const std::string kUsuarioYTerminal = "\0\0\0\x04\x2F\0\0\0\0\x7F"s;
const std::string kHora = "\0\x90\x50\x72\x5F"s;
const std::string kFechaProceso = "\x02\x02\x60\x30\x5F";

std::string blancos(std::size_t cuantos) { return std::string(cuantos, ' '); }
std::string ceros(std::size_t cuantos) { return std::string(cuantos, '0'); }

class Ozunr06 : public Ventanilla {
 protected:
  Ozunr06() {
    activar_diario();
    cargar("OZUNA01", parametro_);
    cargar("FCTTA01", RegCaja{"005"});
    cargar("FCTTA02", RegCajero{.llave = kRosa,
                                .moneda = "000",
                                .importe_acumulado = empacar(100'00),
                                .cuenta_contable = {"1101", "", "CAJA"}});
    // One window operation uses this session up, so a test that posts several there has to load
    // another or reopen this one.
    cargar("FCTTA04", RegCajaDia{kRosa, 9, kSesionAbierta});
  }

  bool operar() {
    llamar("OZUNR06", area_, operacion_, tipo_, cliente_, moneda_, texto_);
    return !area_.cancelado();
  }
  static auto registros(std::string_view programa) { return leer_ruta(ruta_de(programa)); }
  static Importe acumulado() { return todos<RegCajero>("FCTTA02").at(0).importe_acumulado.valor(); }

  // The teller's total and the ledger are checked apart because their changes do not show in the
  // journal. The total must still be the 100.00 of the constructor, so this helper fits only
  // before the first operation that moves the cash box.
  void esperar_rechazo_sin_rastro() {
    operar();
    EXPECT_EQ(area_.ind_cancelacion, "1");
    EXPECT_EQ(acumulado(), centimos(100'00));
    EXPECT_THAT(resumen_del_diario(), IsEmpty());
    EXPECT_THAT(registros("FCONA0V"), IsEmpty());
  }

  /// A line of operation 000001 as this terminal would post it now, known by its ledger account.
  RegAsientoContable linea(const char* moneda, const char* cuenta) const {
    // The program gives the first posted operation the number 000001, so a line made here matches
    // it if no other operation has been posted before. The fixture's clock and terminal go in as
    // they stand at the call.
    auto asiento = asiento_de(area_, operacion_, tipo_, kCuenta.socio(), moneda);
    asiento.referencia.operacion.num_operacion = "000001";
    asiento.referencia.cuenta_contable = {cuenta};
    return asiento;
  }

  /// The lines copied into the details, as "currency account".
  static std::vector<std::string> lineas_copiadas() {
    std::vector<std::string> lineas;
    for (const auto& detalle : todos<RegDetalleOperacion>("OZUNA10")) {
      if (detalle.llave.tipo_detalle != kDetalleDeAsiento) continue;
      // bit_cast reads the body as the ledger layout and compiles only while both types have the
      // same size. The text detail is skipped above because its body is no ledger line.
      const auto copia = std::bit_cast<CuerpoAsiento>(detalle.cuerpo_detalle).referencia;
      lineas.push_back(unir(copia.moneda, " ", copia.cuenta_contable.primera));
    }
    return lineas;
  }

  TextoDetalle texto_{"APORTE DE MARZO"};
};

TEST_F(Ozunr06, LeavesEveryRecordOfAWindowDeposit) {
  area_.marcar_cancelacion();
  ASSERT_TRUE(operar());

  EXPECT_EQ(todos<RegCuentaZundaliver>("OZUNA02").at(0).saldo_cuenta.valor(), centimos(30'00));
  EXPECT_EQ(acumulado(), centimos(130'00));
  EXPECT_THAT(registros("FCTTA04"),
              ElementsAre(unir(kLlaveDeRosa, "0000000009", "3", blancos(160), kUsuarioYTerminal,
                               "1", kHora, kFechaProceso)));
  // This key appears twice, in the cash movement and in the first ledger detail, and ties the two
  // together.
  const std::string linea_de_caja = "00000100201002320260305I0000011101  CAJA" + blancos(20);
  EXPECT_THAT(registros("FCTTA03"),
              ElementsAre(unir(kLlaveDeRosa, "20260305", "1", "0000000009", blancos(20), "1",
                               "\0\0\0\0\0\x03\0\x0C"s, "QUISPE HUAMAN, ANA", blancos(17 + 45),
                               "0000N", linea_de_caja, "00001", ceros(61), blancos(3), ceros(8),
                               kUsuarioYTerminal, kHora, "1", kFechaProceso)));

  // The details share this key and differ in what follows it: type 001 with sequence 00001 is the
  // text, type 002 with 00001 and 00002 are the copied ledger lines.
  const std::string llave = "0001000012340002026030509050725001I 00000001";
  const std::string sello = unir(kUsuarioYTerminal, "1", kFechaProceso);
  const std::string cola = unir(ceros(15), "005ROSA", blancos(16), "0000000009", sello);
  EXPECT_THAT(registros("OZUNA10"),
              ElementsAre(unir(llave, "00100001APORTE DE MARZO", blancos(285), cola),
                          unir(llave, "00200001", "0001", linea_de_caja, "00001", "00001234",
                               blancos(27), "000000000003000", ceros(15), blancos(4), "00000042",
                               "00000007", "09050725", "1", "20260306", blancos(129), cola),
                          StartsWith(llave + "00200002")));
  // The interface record names the file OZUNA10 and repeats the full key of its first detail, by
  // which the rest can be found.
  EXPECT_THAT(
      registros("FCONA165"),
      ElementsAre(unir("00012026030509050725", ceros(15), "00010100201DEPOSITO DE APORTES",
                       blancos(6 + 10), "OZUNA10   ", llave, "00100001", blancos(28), sello)));
  // FCTTA03 appears twice: the cash movement is added with the posting and rewritten later, when
  // the details give it the key of its ledger line.
  EXPECT_THAT(resumen_del_diario(),
              ElementsAre("FCONA165 00 OZUNR06", "FCTTA03 00 OZUNR06", "FCTTA03 01 OZUNR06",
                          "FCTTA04 01 OZUNR06", "OPERA04 00 OZUNR12", "OPERA05 00 OZUNR08",
                          "OZUNA02 00 OZUNR08", "OZUNA03 00 OZUNR08", "OZUNA10 00 OZUNR06",
                          "OZUNA10 00 OZUNR06", "OZUNA10 00 OZUNR06"));
  EXPECT_THAT(errores_, IsEmpty());

  EXPECT_FALSE(operar()) << "the session has been used up";
  EXPECT_THAT(registros("OZUNA03"), SizeIs(1));
}

TEST_F(Ozunr06, RefusesBeforeTheCashBoxMoves) {
  // Because the caller's transaction stays open, a write made before a refusal would not be rolled
  // back and would show in the checks. The refusal therefore has to come before the first write.
  const TransaccionDirecta del_llamador{Btrv{}};
  for (const char* programa : {"OZUNA01", "OZUNA02", "FCTTA01", "FCTTA02", "FCTTA04"}) {
    SCOPED_TRACE(programa);
    fallar(programa, Operacion::kLeerIgual, Estado::kErrorDeDisco);
    esperar_rechazo_sin_rastro();
    sustituir(programa, nullptr);
  }
  // The catalog cannot tell whether the product's file is a work file, so it has no path.
  sustituir("SCONA02", [vistas = 0](Argumentos argumentos) mutable {
    // Only lookups of OZUNA01 are counted, since && stops at other names. The first passes, the
    // second reports a disk error, and the rest go to the real catalog program.
    if (argumento<RegCatalogoArchivos>(argumentos, 2).nombre_catalogo == "OZUNA01" &&
        ++vistas == 2) {
      argumento<CodRetorno>(argumentos, 3) = numero_de(Estado::kErrorDeDisco);
      return 0;
    }
    return llamar_con("SCONA02", argumentos);
  });
  esperar_rechazo_sin_rastro();
  EXPECT_THAT(errores_, Contains("OZUNA01 0 11"));
  sustituir("SCONA02", nullptr);
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  esperar_rechazo_sin_rastro();
  // Too much for the teller's total, and then for the member's balance.
  operacion_.importe_operacion = empacar(9'999'999'999'990'00);
  esperar_rechazo_sin_rastro();
  // Moves the huge amount into the member's balance and puts 30.00 back, so the teller's total
  // fits and the balance does not. The account lies in agency 0002 and is met only if the check
  // looks under the member's agency, not the type's.
  cuenta_.saldo_cuenta = std::exchange(operacion_.importe_operacion, empacar(30'00));
  cuenta_.llave.cod_agencia_cuenta = cliente_.llave.agencia = "0002";
  cargar("OZUNA02", cuenta_);
  esperar_rechazo_sin_rastro();
}

TEST_F(Ozunr06, UndoesEverythingWhenAStepFails) {
  const std::tuple<const char*, Operacion, int> pasos[] = {
      {"FCTTA02", Operacion::kLeerIgual, 1},  {"FCTTA02", Operacion::kActualizar, 0},
      {"FCTTA04", Operacion::kActualizar, 0}, {"FCTTA03", Operacion::kInsertar, 0},
      {"OZUNA03", Operacion::kInsertar, 0},   {"FCONA0V", Operacion::kInsertar, 0},
      {"FCONA0V", Operacion::kInsertar, 1},   {"TRANSAC", Operacion::kTerminarTransaccion, 0}};
  for (const auto& [programa, operacion, tras] : pasos) {
    SCOPED_TRACE(unir(programa, " ", std::to_string(numero_de(operacion))));
    fallar(programa, operacion, Estado::kErrorDeDisco, tras, 1);
    esperar_rechazo_sin_rastro();
    // The number drawn by a refused operation goes back for reuse, so leaving it in the caller's
    // area would make it name somebody else's operation.
    EXPECT_NE(operacion_.num_operacion, "000001") << "another operation will get this number";
    sustituir(programa, nullptr);
  }
  for (const char* programa : {"FCONR04", "FCONR96"}) {
    // The ledger programs can cancel with another mark than 1; the helper expects the caller to
    // get 1 all the same.
    espiar(programa, [this](Argumentos) { area_.ind_cancelacion = "2"; });
    esperar_rechazo_sin_rastro();
    sustituir(programa, nullptr);
  }
  EXPECT_TRUE(operar());
}

// Refused by the posting, or afterwards by the end of the transaction.
TEST_F(Ozunr06, GivesARefusedOperationBackAsItCameDuringTheClosing) {
  // Under this process name the lines go to FCONA0Z, which is why a failure there refuses the
  // call. Neither refusal uses up a number: the operation that follows still gets 000001.
  area_.nombre_proceso = "CIERRE AUTOMATICO";
  const OperacionCaja recibida = operacion_;
  const std::pair<const char*, Operacion> pasos[] = {{"FCONA0Z", Operacion::kInsertar},
                                                     {"TRANSAC", Operacion::kTerminarTransaccion}};
  for (const auto& [programa, operacion] : pasos) {
    SCOPED_TRACE(programa);
    fallar(programa, operacion, Estado::kErrorDeDisco, 0, 1);
    EXPECT_FALSE(operar());
    sustituir(programa, nullptr);
    EXPECT_EQ(bytes_de(operacion_), bytes_de(recibida));
  }
  area_.nombre_proceso = " ";
  ASSERT_TRUE(operar());
  EXPECT_EQ(operacion_.num_operacion, "000001");
  EXPECT_THAT(registros("FCONA0Z"), IsEmpty());
  EXPECT_THAT(registros("OZUNA10"), SizeIs(3));
}

TEST_F(Ozunr06, SkipsOnlyTheCashBoxForATellerThatIsMissing) {
  tipo_.ind_ventanilla = "0";
  operacion_.cod_cajero = "NADIE";
  EXPECT_TRUE(operar());
  EXPECT_THAT(registros("FCTTA03"), IsEmpty());
  EXPECT_THAT(registros("OZUNA10"), SizeIs(3));
}

// Away from the window nothing checks the session beforehand.
TEST_F(Ozunr06, MovesTheCashBoxOfASessionThatIsMissingAndLeavesItSo) {
  tipo_.ind_ventanilla = "0";
  // Session 10 does not exist. The teller's total and the cash movement go ahead without it, while
  // session 9 stays open and no record for 10 is created.
  operacion_.num_sesion_caja.incrementar();
  EXPECT_TRUE(operar());
  EXPECT_EQ(acumulado(), centimos(130'00));
  EXPECT_THAT(registros("FCTTA03"), SizeIs(1));
  const auto sesiones = todos<RegCajaDia>("FCTTA04");
  ASSERT_THAT(sesiones, SizeIs(1));
  EXPECT_EQ(sesiones[0].estado, kSesionAbierta);
}

TEST_F(Ozunr06, StaysPostedWithoutAnyDetailWhenOneOfThemFails) {
  // These failures come after the posting has been closed. TRANSAC with 1 shows it: the first end
  // of a transaction belongs to the posting and passes, the second belongs to the details and
  // fails.
  const std::tuple<const char*, Operacion, int> pasos[] = {
      {"OZUNA10", Operacion::kInsertar, 0},   {"FCONA165", Operacion::kInsertar, 0},
      {"FCTTA03", Operacion::kActualizar, 0}, {"FCONA0V", Operacion::kLeerSiguiente, 0},
      {"OZUNA10", Operacion::kInsertar, 2},   {"TRANSAC", Operacion::kTerminarTransaccion, 1}};
  for (const auto& [programa, operacion, tras] : pasos) {
    SCOPED_TRACE(unir(programa, " ", std::to_string(numero_de(operacion))));
    operacion_.num_sesion_caja.incrementar();
    cargar("FCTTA04", RegCajaDia{kRosa, operacion_.num_sesion_caja, kSesionAbierta});
    fallar(programa, operacion, Estado::kDiscoLleno, tras, 1);
    EXPECT_TRUE(operar());
    sustituir(programa, nullptr);
    EXPECT_THAT(registros("OZUNA10"), IsEmpty());
    EXPECT_THAT(registros("FCONA165"), IsEmpty());
    // The link to the ledger line starts after 160 characters: 60 of key and 5 digits behind it.
    // Unlinked, it holds zeros and blanks, so the cash movement must not keep a key whose detail
    // was undone.
    EXPECT_EQ(registros("FCTTA03").back().substr(160, 65),
              ceros(23) + " 000000" + blancos(30) + "00000");
  }
  EXPECT_THAT(registros("OZUNA03"), SizeIs(std::size(pasos)));
}

TEST_F(Ozunr06, StaysPostedWhenTheRegisterRefusesItsEntry) {
  fallar("OPERA04", Operacion::kInsertar, Estado::kDuplicado);
  EXPECT_TRUE(operar());
  EXPECT_THAT(registros("OZUNA10"), SizeIs(3));
}

TEST_F(Ozunr06, WritesNoDetailsWhenTheMoneyLaunderingControlObjects) {
  espiar("OLAVR03r", [this](Argumentos) {
    EXPECT_TRUE(TransaccionDirecta{Btrv{}}.es_propia()) << "the operator holds the write turn";
    area_.marcar_cancelacion();
  });
  // False does not mean unposted here. The control runs after the posting has ended, so the
  // register entry stays and only the details are left out.
  EXPECT_FALSE(operar());
  EXPECT_THAT(registros("OPERA04"), SizeIs(1));
  EXPECT_THAT(registros("OZUNA10"), IsEmpty());
}

TEST_F(Ozunr06, MovesTheCashBoxAwayFromTheWindowOnlyWithASession) {
  tipo_.ind_ventanilla = "0";
  tipo_.cod_operacion = "02";
  // Away from the window a box that cannot be found does not stop the operation. Code 02 does not
  // turn the amount round either: 100.00 becomes 130.00.
  fallar("FCTTA01", Operacion::kLeerIgual, Estado::kNoEncontrado);
  ASSERT_TRUE(operar());
  EXPECT_EQ(acumulado(), centimos(130'00));

  operacion_.num_sesion_caja = " ";
  ASSERT_TRUE(operar());
  EXPECT_EQ(acumulado(), centimos(130'00));
  EXPECT_EQ(operacion_.num_sesion_caja, "0000000000");
}

TEST_F(Ozunr06, FindsItsOwnLinesInAnotherCurrencyAndForgetsTheLastParameters) {
  operacion_.ind_movimiento_caja = "0";
  ASSERT_TRUE(operar());
  moneda_.cod_moneda = "001";
  ASSERT_TRUE(operar());
  moneda_.cod_moneda = "000";
  ASSERT_TRUE(operar());

  const auto detalles = todos<RegDetalleOperacion>("OZUNA10");
  // Each operation leaves three details, sorted by currency before number. Currency 000 fills 0 to
  // 5 with operations 1 and 3, and currency 001 fills 6 to 8 with operation 2, so 7 is its first
  // ledger line. That line must have an empty account, not one kept from the operation in 000.
  ASSERT_THAT(detalles, SizeIs(9));
  const auto linea = std::bit_cast<CuerpoAsiento>(detalles[7].cuerpo_detalle).referencia;
  EXPECT_EQ(linea.operacion.num_operacion, "000002");
  EXPECT_EQ(linea.cuenta_contable, CuentaContable{});
}

TEST_F(Ozunr06, SeeksItsLinesInEachCurrencyWithoutReadingTheOthers) {
  for (const char* moneda : {"000", "001", "009", "010", "\xFF\xFF\xFF"}) {
    // The suffix makes this a comparison of text instead of pointers. Currency 009 gets no
    // matching line, so the search has to step over it, and the three highest bytes make the last
    // currency one that no other can follow.
    if (moneda != "009"s) cargar("FCONA0V", linea(moneda, "9999"));
    for (int i = 0; i < 40; ++i) {
      auto ajena = linea(moneda, "0000");
      // The other offices sort on both sides of this one, so unwanted lines stand before and after
      // the wanted ones in each currency.
      ajena.referencia.operacion.cod_oficina_operacion = i % 2 == 0 ? "000" : "002";
      cargar("FCONA0V", ajena);
    }
  }
  std::vector<std::string> funciones;
  espiar("FCONA0V", [&](Argumentos a) { funciones.emplace_back(argumento<CodFuncion>(a, 1)); });
  ASSERT_TRUE(operar());
  EXPECT_THAT(lineas_copiadas(), ElementsAre("000 1101", "000 3101", "000 9999", "001 9999",
                                             "010 9999", "\xFF\xFF\xFF 9999"));
  EXPECT_THAT(funciones, testing::Each(testing::AnyOf("00001", "00002", "00006", "00009")));
  // There are 200 lines of other offices; reading through them would take far more calls than
  // this, so the search has to jump from currency to currency.
  EXPECT_LT(funciones.size(), 20U);
}

TEST_F(Ozunr06, PassesOverTheLinesOfAnotherOperationWithItsNumber) {
  auto otra = [&](const char* cuenta, auto cambio) {
    auto asiento = linea("000", cuenta);
    cambio(asiento);
    cargar("FCONA0V", asiento);
  };
  otra("3000", [](auto& asiento) { asiento.agencia = "0002"; });
  otra("4000", [](auto& asiento) { asiento.socio = "00009999"; });
  otra("5000", [](auto& asiento) { asiento.socio = ""; });
  otra("6000", [](auto& asiento) { asiento.socio = "00000000"; });
  otra("7000", [](auto& asiento) { asiento.terminal = 8; });
  otra("8000", [](auto& asiento) { asiento.hora = 9'05'07'24; });
  // Date and time count together: 23:00 is a later hour than the operation's 09:05:07.25 but
  // belongs to the day before. Account 8000 misses by one hundredth. Lines with a blank or zero
  // member, 5000 and 6000, are accepted, while another member's are not.
  otra("9000", [](auto& asiento) { asiento.fecha = 2026'03'05, asiento.hora = 23'00'00'00; });
  const auto copiadas = [&] {
    // Without this the copies of the run before would be listed again.
    quitar_archivo(ruta_de("OZUNA10"));
    EXPECT_TRUE(operar());
    return lineas_copiadas();
  };
  EXPECT_THAT(copiadas(), ElementsAre("000 1101", "000 3101", "000 5000", "000 6000"));

  // Another module's operation keeps the number, and its caller may have posted its lines.
  tipo_.cod_modulo = "004";
  tipo_.ind_ventanilla = "0";
  // The number 000001 is still in the area from the first run. Terminal and time no longer exclude
  // a line, so 7000, 8000 and 9000 join in; agency and member still do, which keeps 3000 and 4000
  // out.
  EXPECT_THAT(copiadas(), ElementsAre("000 1101", "000 3101", "000 5000", "000 6000", "000 7000",
                                      "000 8000", "000 9000"));
  operacion_.importe_operacion = {};
  EXPECT_THAT(copiadas(), IsEmpty());
}

// The account, its movement and its lines are the member's agency's; the details, the interface
// record and the cash box are the type's, as the voucher and the teller are.
TEST_F(Ozunr06, CarriesAMemberOfAnotherAgencyOnATypeOfThisOneAllTheWay) {
  for (const char* agencia : {"0001", "0002"}) {
    SCOPED_TRACE(agencia);
    // Only the member changes agency; type, teller and session stay with 0001. Each round needs
    // its own session because the first one is used up.
    cliente_.llave.agencia = agencia;
    operacion_.num_sesion_caja.incrementar();
    cargar("FCTTA04", RegCajaDia{kRosa, operacion_.num_sesion_caja, kSesionAbierta});
    ASSERT_TRUE(operar());

    const LlaveCuenta cuenta{agencia, kCuenta.cod_cliente_cuenta, kCuenta.cod_moneda_cuenta};
    RegCuentaZundaliver abonada{cuenta};
    ASSERT_EQ(acceder("OZUNA02", Operacion::kLeerIgual, &abonada), Estado::kCorrecto);
    EXPECT_EQ(abonada.saldo_cuenta.valor(), centimos(30'00));
    const auto movimientos = todos<RegMovimientoZundaliver>("OZUNA03");
    EXPECT_EQ(std::ranges::count(movimientos, cuenta, &RegMovimientoZundaliver::cuenta), 1);

    std::vector<std::string> detalles;
    for (const auto& detalle : todos<RegDetalleOperacion>("OZUNA10")) {
      if (detalle.llave.operacion_detalle != unir("00", operacion_.num_operacion)) continue;
      const auto& llave = detalle.llave;
      detalles.push_back(unir(llave.cuenta.cod_agencia_cuenta, " ", llave.tipo_detalle, " ",
                              llave.secuencia_detalle));
    }
    EXPECT_THAT(detalles, ElementsAre("0001 001 00001", "0001 002 00001", "0001 002 00002"));
    EXPECT_EQ(todos<RegMovimientoCaja>("FCTTA03").back().asiento.operacion.num_operacion,
              operacion_.num_operacion);
  }
  EXPECT_THAT(registros("FCONA165"), ElementsAre(StartsWith("0001"), StartsWith("0001")));
}

TEST_F(Ozunr06, LinksItsOwnCashMovementAmongThoseOfTheSession) {
  const auto reabrir_y_operar = [&] {
    RegCajaDia sesion{kRosa, 9};
    // The session is read before it is rewritten, so that nothing but its state changes.
    ASSERT_EQ(acceder("FCTTA04", Operacion::kLeerIgual, &sesion), Estado::kCorrecto);
    sesion.estado = kSesionAbierta;
    ASSERT_EQ(acceder("FCTTA04", Operacion::kActualizar, &sesion), Estado::kCorrecto);
    ASSERT_TRUE(operar());
  };
  reabrir_y_operar();
  reabrir_y_operar();
  // Another station's comes in before this one's details.
  espiar("OLAVR03r", [&](Argumentos) {
    // This movement has the same teller, date and session as the program's own and is the newest
    // when the details are written. It must stay unlinked, so the newest of the session is not a
    // valid choice.
    cargar("FCTTA03", RegMovimientoCaja{kRosa, "20260305", {.num_sesion_caja = 9}});
  });
  reabrir_y_operar();
  sustituir("OLAVR03r", nullptr);
  // This operation makes no cash movement, so there is nothing to link. The list below still ends
  // in 000000: the other station's movement must not receive the number 000004.
  operacion_.ind_movimiento_caja = "0";
  reabrir_y_operar();

  std::vector<std::string> enlaces;
  for (const auto& movimiento : todos<RegMovimientoCaja>("FCTTA03")) {
    enlaces.emplace_back(movimiento.asiento.operacion.num_operacion);
  }
  EXPECT_THAT(enlaces, ElementsAre("000001", "000002", "000003", "000000"));
}

TEST_F(Ozunr06, IsLaunchedInTheNationalCurrencyWithABlankText) {
  // OZUNR05 is given neither currency nor text. The detail must lie under currency 000 and hold
  // 300 blanks, not the fixture's text.
  llamar("OZUNR05", area_, operacion_, tipo_, cliente_);
  EXPECT_FALSE(area_.cancelado());
  const auto texto = todos<RegDetalleOperacion>("OZUNA10").at(0);
  EXPECT_EQ(texto.llave.cuenta, kCuenta);
  EXPECT_EQ(bytes_de(texto.cuerpo_detalle), blancos(300));
}

}  // namespace
}  // namespace zun
