/*
 * Posts movements through OZUNR02 and checks the account, the movement and the caller's areas. The
 * constructor loads the product record, without which a posting is refused. abonar() builds the
 * account key for the wanted currency and runs the program on areas that keep their contents from
 * one call to the next.
 */
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::IsEmpty;
using testing::SizeIs;

class Ozunr02 : public Ventanilla {
 protected:
  Ozunr02() { cargar("OZUNA01", parametro_); }

  bool abonar(std::string_view moneda = "000") {
    const Texto<33> llave = en_columnas({{0, "000100001234"}, {30, moneda}});
    // Three parameters go in as null; these postings do without them.
    void* const sin_uso = nullptr;
    llamar("OZUNR02", area_, operacion_, tipo_, sin_uso, sin_uso, llave, sin_uso);
    return !area_.cancelado();
  }
  static auto cuentas() { return todos<RegCuentaZundaliver>("OZUNA02"); }
  static auto movimientos() { return todos<RegMovimientoZundaliver>("OZUNA03"); }
};

TEST_F(Ozunr02, OpensTheAccountAndStampsWithTheProcessDate) {
  activar_diario();
  area_.marcar_cancelacion();
  operacion_.referencia_operacion = 4321;
  RegBitacoraEjecucion bitacora;
  espiar("Sconr974", [&](Argumentos a) { bitacora = argumento<RegBitacoraEjecucion>(a, 1); });
  ASSERT_TRUE(abonar());

  EXPECT_EQ(unir(bitacora.contador_altas, " ", bitacora.contador_cambios), "0000002 0000001");
  const RegCuentaZundaliver esperada{.llave = kCuenta,
                                     .fecha_ultimo_movimiento = "20260305",
                                     .saldo_cuenta = empacar(30'00),
                                     .sello = {42, 7, 9'05'07'25, "1", 2026'03'05}};
  EXPECT_EQ(bytes_de(cuentas().at(0)), bytes_de(esperada));
  const auto movimiento = movimientos().at(0);
  EXPECT_EQ(movimiento.num_operacion_caja, "000777");
  EXPECT_EQ(movimiento.referencia_movimiento, "00004321");
  // The process date again, although the clock already stands at 6 March.
  EXPECT_EQ(movimiento.sello.fecha_grabacion.valor(), 2026'03'05);
  EXPECT_THAT(diario(), IsEmpty());
}

TEST_F(Ozunr02, MovesTheBalanceOnlyForADepositOrAWithdrawal) {
  const struct {
    const char *modulo, *codigo, *despues;
    int efecto;
  } casos[] = {{"004", "07", "01", 30'00},
               {"004", "12", "01", 30'00},
               {"004", "06", "02", -30'00},
               {"001", "03", "03", 0},
               {"001", "08", "08", 0}};
  Importe esperado;
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.modulo, " ", caso.codigo));
    // The program rewrites the code in the caller's area, so each round sets it anew. The balance
    // runs 30.00, 60.00, 30.00 and then stays, because 03 and 08 record a movement without
    // touching it.
    tipo_.cod_modulo = caso.modulo;
    tipo_.cod_operacion = caso.codigo;
    operacion_.num_operacion.incrementar();
    ASSERT_TRUE(abonar());
    EXPECT_EQ(tipo_.cod_operacion, caso.despues);
    EXPECT_EQ(cuentas().at(0).saldo_cuenta.valor(), esperado += centimos(caso.efecto));
    EXPECT_EQ(movimientos().back().tipo_movimiento, caso.despues);
  }
  // Number, type and clock are those of the last round, so the time gives way by a hundredth, from
  // 09050725 to 09050726.
  ASSERT_TRUE(abonar());
  EXPECT_EQ(movimientos().back().hora_movimiento, "09050726") << "a like movement moves on";
}

TEST_F(Ozunr02, PostsAZeroAmountOnlyWithASecondOne) {
  operacion_.importe_operacion = {};
  EXPECT_TRUE(abonar());
  EXPECT_THAT(cuentas(), IsEmpty());
  operacion_.importe_operacion_2 = empacar(1);
  EXPECT_TRUE(abonar());
  EXPECT_TRUE(movimientos().at(0).importe_movimiento.es_cero());
}

TEST_F(Ozunr02, RefusesWithNothingWritten) {
  EXPECT_FALSE(abonar("001")) << "no such product";
  fallar("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, 0, 1);
  EXPECT_FALSE(abonar());
  EXPECT_THAT(cuentas(), IsEmpty());

  // The maximum fits an empty balance once; the second call overflows it. With this transaction
  // open, the refusals must leave the first movement standing.
  const TransaccionDirecta del_llamador{Btrv{}};
  operacion_.importe_operacion = ImporteEmpacado{ImporteEmpacado::maximo()};
  EXPECT_TRUE(abonar());
  EXPECT_FALSE(abonar());
  tipo_.cod_operacion = "03";
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  EXPECT_FALSE(abonar());
  EXPECT_THAT(movimientos(), SizeIs(1));
}

}  // namespace
}  // namespace zun
