#include "programa/operaciones/caja.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using testing::StartsWith;
using namespace std::string_literals;

constexpr LlaveCajero kRosa{"0001", "005", "ROSA"};
const std::string kLlaveDeRosa = "0001005ROSA                ";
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
    cargar("FCTTA04", RegCajaDia{kRosa, 9, kSesionAbierta});
  }

  bool operar() {
    llamar("OZUNR06", area_, operacion_, tipo_, cliente_, moneda_, texto_);
    return !area_.cancelado();
  }
  static auto registros(std::string_view programa) { return leer_ruta(ruta_de(programa)); }
  static Importe acumulado() { return todos<RegCajero>("FCTTA02").at(0).importe_acumulado.valor(); }

  void esperar_rechazo_sin_rastro() {
    EXPECT_FALSE(operar());
    EXPECT_EQ(acumulado(), centimos(100'00));
    EXPECT_THAT(resumen_del_diario(), IsEmpty());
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
  const std::string linea_de_caja = "00000100201002320260305I0000011101  CAJA" + blancos(20);
  EXPECT_THAT(registros("FCTTA03"),
              ElementsAre(unir(kLlaveDeRosa, "20260305", "1", "0000000009", blancos(20), "1",
                               "\0\0\0\0\0\x03\0\x0C"s, "QUISPE HUAMAN, ANA", blancos(17 + 45),
                               "0000N", linea_de_caja, "00001", ceros(61), blancos(3), ceros(8),
                               kUsuarioYTerminal, kHora, "1", kFechaProceso)));

  const std::string llave = "0001000012340002026030509050725001I 00000001";
  const std::string sello = unir(kUsuarioYTerminal, "1", kFechaProceso);
  const std::string cola = unir(ceros(15), "005ROSA", blancos(16), "0000000009", sello);
  EXPECT_THAT(registros("OZUNA10"),
              ElementsAre(unir(llave, "00100001APORTE DE MARZO", blancos(285), cola),
                          unir(llave, "00200001", "0001", linea_de_caja, "00001", "00001234",
                               blancos(27), "000000000003000", ceros(15), blancos(4), "00000042",
                               "00000007", "09050725", "1", "20260306", blancos(129), cola),
                          StartsWith(llave + "00200002")));
  EXPECT_THAT(
      registros("FCONA165"),
      ElementsAre(unir("00012026030509050725", ceros(15), "00010100201DEPOSITO DE APORTES",
                       blancos(6 + 10), "OZUNA10   ", llave, "00100001", blancos(28), sello)));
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
  for (const char* programa : {"OZUNA02", "FCTTA01", "FCTTA02", "FCTTA04"}) {
    SCOPED_TRACE(programa);
    fallar(programa, Operacion::kLeerIgual, Estado::kErrorDeDisco);
    esperar_rechazo_sin_rastro();
    sustituir(programa, nullptr);
  }
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  esperar_rechazo_sin_rastro();
  // Too much for the teller's total, and then for the member's balance.
  operacion_.importe_operacion = empacar(9'999'999'999'990'00);
  esperar_rechazo_sin_rastro();
  cuenta_.saldo_cuenta = std::exchange(operacion_.importe_operacion, empacar(30'00));
  cargar("OZUNA02", cuenta_);
  esperar_rechazo_sin_rastro();
}

TEST_F(Ozunr06, DoesNotRegisterAnOperationThatWasNotPosted) {
  fallar("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno);
  EXPECT_FALSE(operar());
  EXPECT_THAT(resumen_del_diario(), ElementsAre("FCTTA03 00 OZUNR06", "FCTTA04 01 OZUNR06"));
  EXPECT_EQ(registros("FCTTA03").at(0).substr(160, 65),
            ceros(23) + " 000000" + blancos(30) + "00000");
}

TEST_F(Ozunr06, StaysPostedWhenTheLaterStepsFail) {
  for (const char* programa : {"OPERA04", "OZUNA10", "FCONA165"}) {
    fallar(programa, Operacion::kInsertar, Estado::kDiscoLleno);
  }
  EXPECT_TRUE(operar());
  EXPECT_THAT(resumen_del_diario(),
              ElementsAre("FCTTA03 00 OZUNR06", "FCTTA03 01 OZUNR06", "FCTTA04 01 OZUNR06",
                          "OPERA05 00 OZUNR08", "OZUNA02 00 OZUNR08", "OZUNA03 00 OZUNR08"));
}

TEST_F(Ozunr06, WritesNoDetailsWhenTheMoneyLaunderingControlObjects) {
  espiar("OLAVR03r", [this](Argumentos) { area_.marcar_cancelacion(); });
  EXPECT_FALSE(operar());
  EXPECT_THAT(registros("OPERA04"), SizeIs(1));
  EXPECT_THAT(registros("OZUNA10"), IsEmpty());
}

TEST_F(Ozunr06, MovesTheCashBoxAwayFromTheWindowOnlyWithASession) {
  tipo_.ind_ventanilla = "0";
  tipo_.cod_operacion = "02";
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
  ASSERT_THAT(detalles, SizeIs(9));
  const auto linea = std::bit_cast<CuerpoAsiento>(detalles[7].cuerpo_detalle).referencia;
  EXPECT_EQ(linea.operacion.num_operacion, "000002");
  EXPECT_EQ(linea.cuenta_contable, CuentaContable{});
}

TEST_F(Ozunr06, IsLaunchedInTheNationalCurrencyWithABlankText) {
  llamar("OZUNR05", area_, operacion_, tipo_, cliente_);
  EXPECT_FALSE(area_.cancelado());
  const auto texto = todos<RegDetalleOperacion>("OZUNA10").at(0);
  EXPECT_EQ(texto.llave.cuenta, kCuenta);
  EXPECT_EQ(bytes_de(texto.cuerpo_detalle), blancos(300));
}

}  // namespace
}  // namespace zun
