/*
 * Drives OZUNR08 with one operation at a time and checks what it leaves behind: the balance in
 * OZUNA02, the movement in OZUNA03, the journal and the accounting entries. The fixture's records
 * are the call's arguments, so a case sets their fields, calls abonar() and reads the files back.
 * The program also writes to those records, so their state carries over from one call to the next.
 * Failures are planted with fallar() or espiar() and lifted with sustituir(programa, nullptr). The
 * last cases settle who owns the transaction and how two stations share it.
 */
#include "COPYS/contabilidad.h"
#include "COPYS/servicios.h"
#include "programa/operaciones/caja.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::string_literals;

class Ozunr08 : public Ventanilla {
 protected:
  Ozunr08() { activar_diario(); }

  bool abonar() {
    llamar_y_cancelar("OZUNR08", area_, operacion_, tipo_, cliente_, parametro_, cuenta_, moneda_);
    return !area_.cancelado();
  }
  // Reads the stored account and not cuenta_, so a sum that was worked out but not written does
  // not pass.
  static Importe saldo() {
    return todos<RegCuentaZundaliver>("OZUNA02").at(0).saldo_cuenta.valor();
  }
  static auto movimientos() { return todos<RegMovimientoZundaliver>("OZUNA03"); }
};

TEST_F(Ozunr08, NumbersPostsJournalsAndAccountsForAFirstDeposit) {
  cargar("FCTTA02",
         RegCajero{.llave = {"0001", "005", "ROSA"}, .cuenta_contable = {"1101", "", "CAJA"}});
  // The flag is up before the call and must be down after it: a cancellation left by an earlier
  // operation does not refuse this one.
  area_.marcar_cancelacion();
  ASSERT_TRUE(abonar());

  EXPECT_EQ(operacion_.num_operacion, "000001");
  // The s suffix keeps the full length; a plain literal would end at its first zero byte. Amounts
  // are packed with the sign last: 30.00 is 3000 hundredths, which gives 03 00 0C.
  EXPECT_THAT(leer_ruta(ruta_de("OZUNA02")), ElementsAre("000100001234000"
                                                         "00000000"
                                                         "\0\0\0\0\0\0\0\x0C"
                                                         "20260305"
                                                         "\0\0\0\0\0\x03\0\x0C"
                                                         "\0\0\0\0\0\0\0\x0C"
                                                         "\0\0\0\x04\x2F"
                                                         "\0\0\0\0\x7F"
                                                         "\0\x90\x50\x72\x5F"
                                                         "1"
                                                         "\x02\x02\x60\x30\x6F"s));
  EXPECT_THAT(leer_ruta(ruta_de("OZUNA03")), ElementsAre("000100001234000"
                                                         "20260305"
                                                         "09050725"
                                                         "000001"
                                                         "01"
                                                         "000101"
                                                         "001"
                                                         "1"
                                                         "DEPOSITO DE APORTES      "
                                                         "005"
                                                         "ROSA                "
                                                         "0000000009"
                                                         "\0\0\0\0\0\x03\0\x0C"
                                                         "00000000"
                                                         "1"
                                                         "\0\0\0\x04\x2F"
                                                         "\0\0\0\0\x7F"
                                                         "1"
                                                         "\x02\x02\x60\x30\x6F"s));
  EXPECT_THAT(resumen_del_diario(),
              ElementsAre("OPERA05 00 OZUNR08", "OZUNA02 00 OZUNR08", "OZUNA03 00 OZUNR08"));
  std::vector<std::string> asientos;
  for (const auto& asiento : leer_ruta(ruta_de("FCONA0V")))
    asientos.push_back(asiento.substr(0, 77));
  EXPECT_THAT(
      asientos,
      ElementsAre("000100000100201002320260305I0000011101  CAJA                    0000100001234",
                  "000100000100201002320260305I000001310101PRINCIPAL               0000200001234"));
  EXPECT_THAT(errores_, IsEmpty());
}

// The running balance goes -30, 0, -30, 0, 30, 0, -30, so it may fall below zero. The movement
// type does not give the sign: 01 goes with +30.00 for 004 12 and with -30.00 for 001 08.
TEST_F(Ozunr08, TakesSignAndMovementTypeFromTheOperationCode) {
  const struct {
    const char *modulo, *codigo, *tipo_movimiento;
    int efecto;
  } casos[] = {{"004", "06", "06", -30'00}, {"004", "12", "01", 30'00}, {"004", "13", "02", -30'00},
               {"004", "23", "23", 30'00},  {"001", "03", "03", 30'00}, {"001", "05", "05", -30'00},
               {"001", "08", "01", -30'00}};
  Importe esperado;
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.modulo, " ", caso.codigo));
    tipo_.cod_modulo = caso.modulo;
    tipo_.cod_operacion = caso.codigo;
    operacion_.num_operacion.incrementar();
    ASSERT_TRUE(abonar());
    EXPECT_EQ(saldo(), esperado += centimos(caso.efecto));
    EXPECT_EQ(movimientos().back().tipo_movimiento, caso.tipo_movimiento);
  }
  EXPECT_THAT(leer_ruta(ruta_de("FCONA0V")), IsEmpty());
}

TEST_F(Ozunr08, UsesTheAccountingCounterAndTheClosingChannelAwayFromTheWindow) {
  operacion_.codigo_canal = " ";
  area_.nombre_proceso = "CIERRE AUTOMATICO";
  tipo_.cod_operacion = "03";
  std::vector<std::string> origenes;
  // The spied program still runs, as the two entries below show; the spy just notes the seventh
  // argument of its calls.
  espiar("FCONR04", [&](Argumentos a) { origenes.emplace_back(argumento<Texto<4>>(a, 6)); });
  ASSERT_TRUE(abonar());

  EXPECT_THAT(leer_ruta(ruta_de("FCONA06")).at(0),
              testing::StartsWith("00010010005ITRAMITACION CREDITOS     TRAMITACIONS\0\0\0\x1C"s));
  EXPECT_EQ(operacion_.codigo_canal, "Z");
  EXPECT_THAT(origenes, ElementsAre("XXXX", "OCOP"));
  const auto asientos = todos<RegAsientoContable>("FCONA0Z");
  ASSERT_EQ(asientos.size(), 2U);
  EXPECT_EQ(asientos[1].referencia.cuenta_contable, parametro_.cuenta_contable_alterna);
}

// The program sets the number and the channel in the caller's record while it works, so a refusal
// has to put both back. Comparing the raw bytes covers the other fields too.
TEST_F(Ozunr08, GivesARefusedOperationBackAsItCameDuringTheClosing) {
  area_.nombre_proceso = "CIERRE AUTOMATICO";
  const OperacionCaja recibida = operacion_;
  const std::pair<const char*, Operacion> pasos[] = {{"FCONA0Z", Operacion::kInsertar},
                                                     {"TRANSAC", Operacion::kTerminarTransaccion}};
  for (const auto& [programa, operacion] : pasos) {
    SCOPED_TRACE(programa);
    fallar(programa, operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(abonar());
    // Lifted before the next failure is planted, or the TRANSAC case would still stop at FCONA0Z.
    sustituir(programa, nullptr);
    EXPECT_EQ(bytes_de(operacion_), bytes_de(recibida));
  }
  for (const char* programa : {"FCONR04", "FCONR96"}) {
    SCOPED_TRACE(programa);
    espiar(programa, [this](Argumentos) { area_.marcar_cancelacion(); });
    EXPECT_FALSE(abonar());
    sustituir(programa, nullptr);
    EXPECT_EQ(bytes_de(operacion_), bytes_de(recibida));
  }

  // Entered again after the closing, it is what it was before it.
  area_.nombre_proceso = " ";
  ASSERT_TRUE(abonar());
  // The four refused attempts have used up no number, so the first accepted one is still 000001.
  EXPECT_EQ(operacion_.num_operacion, "000001");
  EXPECT_THAT(leer_ruta(ruta_de("FCONA0V")), testing::SizeIs(2));
  EXPECT_THAT(leer_ruta(ruta_de("FCONA0Z")), IsEmpty());
  EXPECT_THAT(leer_ruta(ruta_de("FCONA06")), IsEmpty());
}

// The member's agency makes the key, not the type's: type 0001 with member 0002 files under 0002.
TEST_F(Ozunr08, FilesTheMovementUnderTheAccountWhicheverAgencyTheTypeIsOf) {
  const struct {
    const char *tipo, *socio;
  } casos[] = {{"0001", "0001"}, {"0001", "0002"}, {"0002", "0001"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.tipo, " ", caso.socio));
    quitar_archivo(ruta_de("OZUNA03"));
    tipo_.cod_agencia_tipo = caso.tipo;
    cliente_.llave.agencia = caso.socio;
    ASSERT_TRUE(abonar());
    const LlaveCuenta llave{caso.socio, kCuenta.cod_cliente_cuenta, kCuenta.cod_moneda_cuenta};
    EXPECT_EQ(cuenta_.llave, llave);
    // The this-> is needed, because inside its own initializer the bare name already means the
    // local variable.
    const auto movimientos = this->movimientos();
    ASSERT_EQ(movimientos.size(), 1U);
    EXPECT_EQ(movimientos[0].cuenta, llave);
  }
}

// The second call at 09:59:59.99 moves on by one hundredth and carries through to 10:00:00.00;
// adding 1 to the bare digits would give 09596000.
TEST_F(Ozunr08, MovesALikeMovementOnByAHundredth) {
  tipo_.cod_modulo = "001";
  fijar_reloj(Instante{"20260306", "09595999"});
  ASSERT_TRUE(abonar() && abonar());
  EXPECT_EQ(movimientos().at(1).hora_movimiento, "10000000");
}

// The first deposit sets the state that the eight failures must leave alone: a balance of 30.00,
// one movement, three journal lines and two entries.
TEST_F(Ozunr08, KeepsNothingWhenAStepFails) {
  ASSERT_TRUE(abonar());
  const std::pair<const char*, Operacion> pasos[] = {
      {"TRANSAC", Operacion::kIniciarTransaccionConcurrente},
      {"OZUNA02", Operacion::kLeerIgual},
      {"OPERA05", Operacion::kActualizar},
      {"OZUNA02", Operacion::kActualizar},
      {"OZUNA03", Operacion::kInsertar},
      {"FCONA0V", Operacion::kInsertar},
      {"FCTTA02", Operacion::kLeerIgual},
      {"TRANSAC", Operacion::kTerminarTransaccion}};
  for (const auto& [programa, operacion] : pasos) {
    SCOPED_TRACE(unir(programa, " ", std::to_string(numero_de(operacion))));
    fallar(programa, operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(abonar());
    sustituir(programa, nullptr);
    EXPECT_EQ(saldo(), centimos(30'00));
    // The caller's record has to go back together with the file, or the next call would start from
    // a sum that was not stored.
    EXPECT_EQ(cuenta_.saldo_cuenta.valor(), saldo());
    EXPECT_EQ(movimientos().size(), 1U);
    EXPECT_EQ(diario().size(), 3U);
    EXPECT_EQ(leer_ruta(ruta_de("FCONA0V")).size(), 2U);
  }
  ASSERT_TRUE(abonar());
  // The number follows 000001 directly, so the counter goes back too when a step after its update
  // fails.
  EXPECT_EQ(operacion_.num_operacion, "000002");
}

TEST_F(Ozunr08, WritesNothingForAZeroDamagedOrOverflowingAmountInTheCallersTransaction) {
  // With the transaction in the caller's hands the program cannot abort it to take writes back, so
  // the empty files below mean that nothing was written at all.
  const TransaccionDirecta del_llamador{Btrv{}};
  // 9,999,999,999,990.00 takes up the fifteen digits of the field; 30.00 more would need a
  // sixteenth.
  cuenta_.saldo_cuenta = empacar(9'999'999'999'990'00);
  cargar("OZUNA02", cuenta_);
  EXPECT_FALSE(abonar());
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  EXPECT_FALSE(abonar());
  operacion_.importe_operacion = {};
  EXPECT_TRUE(abonar());
  EXPECT_THAT(diario(), IsEmpty());
  EXPECT_THAT(movimientos(), IsEmpty());
}

// The abort is answered with kCorrecto because the transaction is still open, so the program has
// not ended it. The second deposit then starts from nothing and gives 30.00, not 60.00.
TEST_F(Ozunr08, LeavesTheCallersTransactionToTheCaller) {
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
  EXPECT_TRUE(abonar());
  EXPECT_EQ(Btrv{}.transaccion(Operacion::kAbortarTransaccion), Estado::kCorrecto);
  EXPECT_THAT(movimientos(), IsEmpty());
  EXPECT_TRUE(abonar());
  EXPECT_EQ(saldo(), centimos(30'00));
}

// Two stations with fifty deposits of 30.00 make 3,000.00 and number 000100; a balance or counter
// that one read and the other overwrote would leave less.
TEST_F(Ozunr08, LosesNoAmountBetweenTwoStations) {
  const auto abonar_muchas = [this] {
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(abonar());
  };
  OtraEstacion otra{*this, [&](const Enlace&) { abonar_muchas(); }};
  abonar_muchas();
  EXPECT_TRUE(otra.terminar());
  EXPECT_EQ(saldo(), centimos(3'000'00));
  EXPECT_EQ(movimientos().back().num_operacion_caja, "000100");
}

}  // namespace
}  // namespace zun
