/*
 * Runs OPRER08 on record files and checks the accounts, movements, journal and messages it leaves.
 * The fixture holds the call areas; abonar() passes them to the program, which writes results back
 * into them, so each call starts from what the one before left. extornar() is abonar() with a
 * reversal's code and numbers filled in. Failures and interruptions are placed on a named program
 * with fallar, espiar or sustituir, and sustituir with nullptr takes them away again.
 */
#include "COPYS/ahorros.h"
#include "COPYS/contabilidad.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using namespace std::string_literals;

constexpr LlaveCuentaPrevision kLlave{"0001", "00001234", 2026, "000"};
constexpr ClaveCuentaAhorro kAhorro{"0001", {"101", "202", "000", "0000055", "7"}};

class Oprer08 : public Ventanilla {
 protected:
  Oprer08() {
    activar_diario();
    tipo_.cod_modulo = "010";
    cliente_.fecha_ingreso_cliente = "20200115";
    moneda_.tipo_operacion_prevision = 9900501;
  }

  bool abonar() {
    llamar("OPRER08", area_, operacion_, tipo_, cliente_, fondo_, prevision_, moneda_);
    return !area_.cancelado();
  }
  // The code and both numbers stay set after the call, so a later abonar() would reverse again; a
  // test that wants another payment has to put code and number back first.
  bool extornar(int numero, int original) {
    tipo_.cod_operacion = "02";
    operacion_.num_operacion = numero;
    operacion_.num_operacion_extorno = original;
    return abonar();
  }
  void abrir_via_de_ahorros() {
    fondo_.ind_debito_ahorro_fondo = "S";
    cargar("OAHOA02", RegCuentaAhorro{kAhorro});
    cargar("OAHOA01", RegParametroAhorro{"0001", "202", "000"});
    cargar("OAHOA50", RegProductoAhorro{"0001", "202"});
  }
  static Importe saldo() { return todos<RegCuentaPrevision>("OPREA02").at(0).saldo_cuenta.valor(); }
  /// As "number type active".
  static std::vector<std::string> movimientos() {
    std::vector<std::string> resumen;
    for (const auto& m : todos<RegMovimientoPrevision>("OPREA03")) {
      resumen.push_back(
          unir(m.num_operacion_caja, " ", m.tipo_movimiento, " ", m.ind_activo_movimiento));
    }
    return resumen;
  }

  RegParametroPrevision fondo_{.agencia_fondo = "0001",
                               .moneda_fondo = "000",
                               .referencia_fondo = {"2601", "03", "FONDO"},
                               .dias_carencia_fondo = 30,
                               .cuenta_ahorro_fondo = kAhorro.cuenta};
  RegCuentaPrevision prevision_{kLlave};
};

TEST_F(Oprer08, OpensTheAccountFromItsKeyAloneWithTheCurrencysOperationType) {
  TipoOperacion guardado = tipo_;
  guardado.cod_tipo_operacion = "00501";
  guardado.nombre_tipo_operacion = "PAGO DE PREVISION";
  cargar("OPERA01", guardado);
  // Apart from the key the record is junk, so the bytes compared below also show that a new
  // account takes nothing else from the caller.
  prevision_ = relleno_de<RegCuentaPrevision>('9');
  prevision_.llave = kLlave;
  area_.marcar_cancelacion();
  ASSERT_TRUE(abonar());

  // A payment lowers the balance: 30.00 paid gives -30.00. Cover starts 30 days after the process
  // date 20260305, on 20260404, but ends a year after the process date itself. The stamp carries
  // the clock's date, 6 March, while the movement date is the process date, 5 March.
  const RegCuentaPrevision esperada{.llave = kLlave,
                                    .fecha_ultimo_movimiento = "20260305",
                                    .saldo_cuenta = empacar(-30'00),
                                    .fecha_inicio_cobertura = "20260404",
                                    .fecha_vto_cobertura = "20270305",
                                    .sello = {42, 7, 9'05'07'25, "1", 2026'03'06}};
  EXPECT_THAT(leer_ruta(ruta_de("OPREA02")), ElementsAre(bytes_de(esperada)));
  EXPECT_EQ(bytes_de(prevision_), bytes_de(esperada));
  EXPECT_THAT(leer_ruta(ruta_de("OPREA03")),
              ElementsAre(unir("0001000012342026000", "2026030509050725", "000777", "01", "000501",
                               "0011", "PAGO DE PREVISION        ", "005ROSA                ",
                               "0000000009", "\0\0\0\0\0\x03\0\x0C"s, "00000000", "3",
                               "\0\0\0\x04\x2F\0\0\0\0\x7F"s, "1", "\x02\x02\x60\x30\x6F")));
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OPREA02 00 OPRER08", "OPREA03 00 OPRER08"));
  EXPECT_THAT(
      leer_ruta(ruta_de("FCONA0V")),
      ElementsAre(testing::StartsWith(
          "000100000100201002320260305I000777260103FONDO                   0000200001234")));
}

TEST_F(Oprer08, StartsCoverageAtOnceOnlyForAnEarlierMemberWhoPaysOnTime) {
  prevision_.fecha_vencimiento_cuota = "20280229";
  cargar("OPREA02", prevision_);
  // Paying on the due date, 20280229, is still on time; a day later cover waits 30 days, until
  // 20280331. Joining on 31 January gives cover at once, joining on 1 February, in the month of
  // the payment, does not. A year from 29 February ends on 28 February. Code 05 leaves both dates
  // at zero, although the payments before it had set them.
  const struct {
    const char *ingreso, *hoy, *codigo, *cobertura;
  } casos[] = {{"20280131", "20280229", "01", "20280229 20290228"},
               {"20280201", "20280229", "01", "20280330 20290228"},
               {"20200115", "20280301", "01", "20280331 20290301"},
               {"20200115", "20280229", "05", "00000000 00000000"}};
  for (const auto& caso : casos) {
    cliente_.fecha_ingreso_cliente = caso.ingreso;
    area_.fecha_proceso = caso.hoy;
    tipo_.cod_operacion = caso.codigo;
    ASSERT_TRUE(abonar());
    EXPECT_EQ(unir(prevision_.fecha_inicio_cobertura, " ", prevision_.fecha_vto_cobertura),
              caso.cobertura);
  }
}

TEST_F(Oprer08, ReversesAnOperationOnlyOnceEvenInTheCallersTransaction) {
  // This outer transaction stays open through the refusal, so the refused call has to leave the
  // payment and the first reversal in place instead of rolling everything back.
  const TransaccionDirecta del_llamador{Btrv{}};
  ASSERT_TRUE(abonar());
  ASSERT_TRUE(extornar(778, 777));
  EXPECT_FALSE(extornar(779, 777));
  EXPECT_THAT(mensajes_, ElementsAre(114565));
  EXPECT_EQ(saldo(), centimos(0));
  EXPECT_THAT(movimientos(), ElementsAre("000777 01 0", "000778 02 1"));
  EXPECT_THAT(resumen_del_diario(), testing::Contains("OPREA03 01 OPRER08"));
}

TEST_F(Oprer08, ReversesAnOperationOnlyOnceForAMemberOfAnyAgency) {
  for (const char* agencia : {"0001", "0002"}) {
    SCOPED_TRACE(agencia);
    // The type keeps agency 0001 while the account moves to 0002. Both accounts get the same
    // operation numbers, so a search without the member's agency would, in the second round, meet
    // the first account's payment, which is already reversed.
    const LlaveCuentaPrevision llave{agencia, kLlave.cod_cliente_cuenta, kLlave.anio_cuenta,
                                     kLlave.cod_moneda_cuenta};
    prevision_ = RegCuentaPrevision{llave};
    tipo_.cod_operacion = "01";
    operacion_.num_operacion = 777;
    mensajes_.clear();
    ASSERT_TRUE(abonar());
    ASSERT_TRUE(extornar(778, 777));
    EXPECT_FALSE(extornar(779, 777));
    EXPECT_THAT(mensajes_, ElementsAre(114565));

    std::vector<std::string> movimientos;
    for (const auto& m : todos<RegMovimientoPrevision>("OPREA03")) {
      if (m.cuenta == llave) {
        movimientos.push_back(
            unir(m.num_operacion_caja, " ", m.tipo_movimiento, " ", m.ind_activo_movimiento));
      }
    }
    EXPECT_THAT(movimientos, ElementsAre("000777 01 0", "000778 02 1"));
    EXPECT_EQ(prevision_.llave, llave);
    EXPECT_EQ(prevision_.saldo_cuenta.valor(), centimos(0));
  }
  EXPECT_THAT(todos<RegMovimientoPrevision>("OPREA03"), SizeIs(4));
}

TEST_F(Oprer08, DoesNotTakeAReversalForTheOperationWhoseNumberItCarries) {
  ASSERT_TRUE(abonar());
  // The mark moves the payment behind its reversal.
  int centesima = 10'00'00'00;
  espiar("OPREA03", [&](Argumentos) { fijar_reloj(Instante{"20260306", ++centesima}); });
  ASSERT_TRUE(extornar(777, 777));
  // Two movements now bear the number 777, and the reversal, still active, comes first in the
  // file. Taking the first active one would reverse the reversal; the payment has to be the one
  // examined, and it is already inactive.
  EXPECT_FALSE(extornar(777, 777));
  EXPECT_FALSE(extornar(778, 777));
  EXPECT_THAT(movimientos(), ElementsAre("000777 02 1", "000777 01 0"));
}

TEST_F(Oprer08, ReversesAReversalWhoseNumberNoOtherMovementHas) {
  ASSERT_TRUE(abonar() && extornar(778, 777) && extornar(779, 778));
  EXPECT_THAT(movimientos(), ElementsAre("000777 01 0", "000778 02 0", "000779 02 1"));
}

TEST_F(Oprer08, LetsTheReversalOfAnEarlierDayStand) {
  ASSERT_TRUE(abonar());
  // The payment now lies on an earlier process date, so it is not marked inactive. The reversal is
  // booked all the same and a message reports it; this is not a refusal.
  area_.fecha_proceso = "20260306";
  EXPECT_TRUE(extornar(778, 777));
  EXPECT_THAT(mensajes_, ElementsAre(114564));
  EXPECT_THAT(movimientos(), ElementsAre("000777 01 1", "000778 02 1"));
}

TEST_F(Oprer08, KeepsNothingWhenAStepFails) {
  // This one also undoes the creation of the files.
  fallar("TRANSAC", Operacion::kTerminarTransaccion, Estado::kDiscoLleno, 0, 1);
  EXPECT_FALSE(abonar());
  ASSERT_TRUE(abonar());
  // The last number is how many calls of that kind succeed before the failure: OPREA03 with 1 lets
  // the first search pass and stops the second.
  const std::tuple<const char*, Operacion, int> pasos[] = {
      {"OPREA02", Operacion::kLeerIgual, 0},       {"OPREA03", Operacion::kLeerMayorOIgual, 0},
      {"OPREA02", Operacion::kActualizar, 0},      {"OPREA03", Operacion::kInsertar, 0},
      {"OPREA03", Operacion::kLeerMayorOIgual, 1}, {"OPREA03", Operacion::kActualizar, 0},
      {"FCONA0V", Operacion::kInsertar, 0},        {"OPERA01", Operacion::kLeerIgual, 0},
      {"OPERA01", Operacion::kLeerIgual, 1}};
  for (const auto& [programa, operacion, tras] : pasos) {
    SCOPED_TRACE(
        unir(programa, " ", std::to_string(numero_de(operacion)), " ", std::to_string(tras)));
    fallar(programa, operacion, Estado::kBloqueado, tras);
    EXPECT_FALSE(extornar(778, 777));
    sustituir(programa, nullptr);
    EXPECT_EQ(saldo(), centimos(-30'00));
    EXPECT_EQ(prevision_.saldo_cuenta.valor(), saldo());
    EXPECT_THAT(movimientos(), ElementsAre("000777 01 1"));
    EXPECT_THAT(diario(), SizeIs(2));
  }
}

TEST_F(Oprer08, WritesNothingForAZeroDamagedOrOverflowingAmountOrWithoutACoverageDate) {
  const TransaccionDirecta del_llamador{Btrv{}};
  // Less than ten units below the limit of the field's 15 digits, so another 30.00 does not fit:
  // 999999999999000 + 3000 hundredths needs 16 digits.
  prevision_.saldo_cuenta = empacar(-9'999'999'999'990'00);
  cargar("OPREA02", prevision_);
  EXPECT_FALSE(abonar());
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  EXPECT_FALSE(abonar());
  operacion_.importe_operacion = {};
  EXPECT_TRUE(abonar());
  // One hundredth still fits the balance, so the call gets as far as the waiting days, which are
  // not a number. With a zero amount it would pass without needing them.
  operacion_.importe_operacion = empacar(1);
  fondo_.dias_carencia_fondo = "???";
  EXPECT_FALSE(abonar());
  EXPECT_THAT(diario(), IsEmpty());
}

TEST_F(Oprer08, LosesNoAmountBetweenTwoStations) {
  const auto pagar_muchas = [this] {
    // ASSERT leaves just this lambda, but a missing payment still shows in the total: 2 x 25 x
    // 30.00 = 1500.00. No account is loaded first, so the stations also compete to open it.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(abonar());
  };
  OtraEstacion otra{*this, [&](const Enlace&) { pagar_muchas(); }};
  pagar_muchas();
  EXPECT_TRUE(otra.terminar());
  EXPECT_EQ(saldo(), centimos(-1'500'00));
}

TEST_F(Oprer08, StaysPostedWhereverTheSavingsRoadStopsWithAMessage) {
  sustituir("SCONR53", [this](Argumentos) {
    mensajes_.push_back(static_cast<int>(*area_.num_mensaje.valor()));
    // A transaction opened here is its own only if none is open around it, so the message has to
    // come after the posting has ended, when other stations can write.
    EXPECT_TRUE(TransaccionDirecta{Btrv{}}.es_propia()) << "the operator holds the write turn";
    return 0;
  });
  fondo_.ind_debito_ahorro_fondo = "S";
  EXPECT_TRUE(abonar());
  // With this origin the account comes from OAHOA110, as OAHOA02 is still empty, and its mark
  // gives the second message. The later calls each clear one more obstacle: account, currency,
  // parameters.
  cargar("OAHOA110", RegCuentaAhorro{.clave = kAhorro, .marca_de_bloqueo = "99999999"});
  area_.programa_origen = "FCoNT131";
  EXPECT_TRUE(abonar());
  area_.programa_origen = " ";
  cargar("OAHOA02", RegCuentaAhorro{kAhorro});
  fondo_.moneda_fondo = "001";
  EXPECT_TRUE(abonar());
  fondo_.moneda_fondo = "000";
  EXPECT_TRUE(abonar());
  cargar("OAHOA01", RegParametroAhorro{"0001", "202", "000"});
  EXPECT_TRUE(abonar());

  EXPECT_THAT(mensajes_, ElementsAre(111911, 111912, 111913, 111914, 111915));
  EXPECT_EQ(saldo(), centimos(-150'00));
  EXPECT_THAT(leer_ruta(ruta_de("FCONA0V")), IsEmpty());
}

TEST_F(Oprer08, KeepsNothingAndGivesTheOperationBackWhenTheSavingsRoadFails) {
  abrir_via_de_ahorros();
  // A completed transfer clears the amount and the session in this area. A refused one has to
  // restore them, or a repeat would be a payment of zero, which passes and writes nothing.
  const OperacionCaja recibida = operacion_;
  const std::pair<const char*, Operacion> pasos[] = {
      {"OAHOA02", Operacion::kLeerIgual}, {"OAHOA50", Operacion::kLeerIgual},
      {"OAHOA99", Operacion::kInsertar},  {"OAHOA99", Operacion::kLeerMayorOIgual},
      {"OAHOA03", Operacion::kInsertar},  {"FCONA0V", Operacion::kInsertar},
      {"OAHOA99", Operacion::kBorrar},    {"TRANSAC", Operacion::kTerminarTransaccion}};
  for (const auto& [programa, operacion] : pasos) {
    SCOPED_TRACE(unir(programa, " ", std::to_string(numero_de(operacion))));
    fallar(programa, operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(abonar());
    sustituir(programa, nullptr);
    for (const char* archivo : {"OPREA02", "OPREA03", "OAHOA99", "OAHOA03", "FCONA0V"}) {
      EXPECT_THAT(leer_ruta(ruta_de(archivo)), IsEmpty()) << archivo;
    }
    EXPECT_EQ(bytes_de(operacion_), bytes_de(recibida));
    EXPECT_EQ(bytes_de(prevision_), bytes_de(RegCuentaPrevision{kLlave}));
  }
  EXPECT_TRUE(abonar());
}

TEST_F(Oprer08, LeavesThePendingSavingsRecordOfAnotherStationAlone) {
  abrir_via_de_ahorros();
  // It sorts first, and another office may give the same number.
  const RegAhorroPendiente ajeno{.clave = kAhorro,
                                 .fecha = area_.fecha_proceso,
                                 .num_operacion = operacion_.num_operacion,
                                 .importe = empacar(99'00),
                                 .terminal = 8};
  cargar("OAHOA99", ajeno);
  ASSERT_TRUE(abonar());
  EXPECT_THAT(leer_ruta(ruta_de("OAHOA99")), ElementsAre(bytes_de(ajeno)));
  EXPECT_EQ(todos<RegAhorroPendiente>("OAHOA03").at(0).importe.valor(), centimos(30'00));
}

TEST_F(Oprer08, HandsAPaymentToTheFundsSavingsAccount) {
  abrir_via_de_ahorros();
  const RegAhorroPendiente de_otra_estacion{.clave = kAhorro, .fecha = "20260305"};
  cargar("OAHOA99", de_otra_estacion);
  area_.programa_invocador = "MENU";
  area_.nombre_proceso = "CIERRE AUTOMATICO";
  const TipoOperacion recibido = tipo_;
  std::vector<std::string> visto;
  // The spies read the fixture's areas in mid-call. While the savings program runs, the member's
  // code stands in for the invoking program and the type's accounting code is 0000; the checks at
  // the end require both to be put back.
  espiar("OAHOR04", [&](Argumentos) {
    visto.push_back(unir(area_.programa_invocador.recortado(), " ", tipo_.cod_contable_tipo));
  });
  for (const char* programa : {"FCONR04", "FCONR96"}) {
    espiar(programa, [&](Argumentos a) {
      visto.push_back(unir(area_.nombre_programa_actual.recortado(), " ", argumento<Texto<4>>(a, 6),
                           " ", argumento<Texto<1>>(a, 11), " ", operacion_.codigo_canal));
    });
  }
  ASSERT_TRUE(abonar());

  EXPECT_THAT(visto, ElementsAre("00001234 0000", "Ocrer288 OCOP 1 V", "OPRER08 OCOP 3 Z"));
  EXPECT_THAT(
      leer_ruta(ruta_de("OAHOA03")),
      ElementsAre(unir("000110120200000000557", "20260305", "01100", "000777",
                       "005ROSA                0000000009", "\0\0\0\0\0\x03\0\x0C"s, "00000000",
                       Texto<25>{}, "\0\0\0\x04\x2F\0\0\0\0\x7F"s, "\x02\x02\x60\x30\x5F")));
  EXPECT_THAT(leer_ruta(ruta_de("OAHOA99")), ElementsAre(bytes_de(de_otra_estacion)));
  EXPECT_EQ(todos<RegAsientoContable>("FCONA0V").at(0).referencia.cuenta_contable,
            CuentaContable{});
  EXPECT_TRUE(operacion_.importe_operacion.es_cero());
  EXPECT_TRUE(operacion_.num_sesion_caja.en_blanco());
  EXPECT_EQ(bytes_de(tipo_), bytes_de(recibido));
  EXPECT_EQ(area_.programa_invocador, "MENU");
}

}  // namespace
}  // namespace zun
