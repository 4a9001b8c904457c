// Reading the contribution files by their further keys.
#include "COPYS/zundaliver.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

class LlavesAlternas : public Instalacion {
 protected:
  Marco marco_{"PRUEBA"};
  // Declared after marco_, because members are built in the order of their declaration and this
  // one comes from marco_.iniciar().
  const Marco::Ejecucion ejecucion_ = marco_.iniciar(area_);
};

TEST_F(LlavesAlternas, AnAccountIsFoundByTheStartOfItsRecordAreaAndComesBackIntact) {
  const RegCuentaZundaliver guardada{.llave = {"0001", "00001234", "002"},
                                     .saldo_cuenta = empacar(5'00)};
  cargar("OZUNA02", guardada);
  RegCuentaZundaliver cuenta;
  // The search value overwrites the start of the record in the order of key 1, 0001 002 00001234,
  // whereas the stored record holds 0001 00001234 002. The read must put the record's own order
  // back, which the comparison of all bytes proves.
  unir("0001", "002", "00001234").copy(area_de(cuenta).data(), sizeof(LlaveCuenta));
  ASSERT_EQ(acceder("OZUNA02", Operacion::kLeerIgual, &cuenta, 1), Estado::kCorrecto);
  EXPECT_EQ(bytes_de(cuenta), bytes_de(guardada));
}

TEST_F(LlavesAlternas, MovementsComeByDateThroughTheKeyAreaAndEndInTheSentinel) {
  for (const char* programa : {"OZUNA03", "OZUNA12"}) {
    // Account numbers rise while the dates fall, so reading by account instead of by date would
    // give the opposite order. The start value 0001 20260302 also leaves out the movement of
    // 20260301.
    cargar(programa, RegMovimientoZundaliver{{"0001", "00000001", "000"}, "20260303"});
    cargar(programa, RegMovimientoZundaliver{{"0001", "00000002", "000"}, "20260302"});
    cargar(programa, RegMovimientoZundaliver{{"0001", "00000003", "000"}, "20260301"});
    ArchivoMovimientos movimientos{marco_, programa, Modo::kLectura};
    movimientos.area_llave() = "000120260302";
    std::vector<std::string> llaves;
    RegMovimientoZundaliver movimiento;
    for (Estado estado = movimientos.leer_desde(movimiento, {1}); correcto(estado);
         estado = movimientos.leer_siguiente(movimiento, {1})) {
      // Twenty characters cover 0001, the date and the account number. The end of the file still
      // comes as one correct read, with twenty nines in the key area; only the read after it ends
      // the loop.
      llaves.emplace_back(movimientos.area_llave().primeros(20));
    }
    EXPECT_THAT(llaves, testing::ElementsAre("00012026030200000002", "00012026030300000001",
                                             std::string(20, '9')));
  }
}

TEST_F(LlavesAlternas, EachKeyOfTheDetailsHasItsOwnArea) {
  RegDetalleOperacion detalle{.llave = {.cuenta = {"0001"}, .tipo_detalle = 2},
                              .cuerpo_detalle = {"....CUERPO"},
                              .comprobante_detalle = "COMPROBANTE",
                              .caja_detalle = "005",
                              .cajero_detalle = "ROSA"};
  cargar("OZUNA10", detalle);
  ArchivoDetalles detalles{marco_, "OZUNA10"};
  const auto leer_por = [&](int llave) {
    // All three areas restart from the same value, so whatever differs afterwards was written by
    // this one read.
    detalles.area_llave<0>() = detalles.area_llave<1>() = detalles.area_llave<2>() = "0001";
    EXPECT_EQ(detalles.leer_desde(detalle, {llave}), Estado::kCorrecto);
    return unir(detalles.area_llave<0>().recortado(), "|", detalles.area_llave<1>().recortado(),
                "|", detalles.area_llave<2>().recortado());
  };
  EXPECT_EQ(leer_por(0), "0001|0001|0001");
  // Key 1 is rebuilt from the record found: 0001, the type 2 as 002, and the body from its fifth
  // character on.
  EXPECT_EQ(leer_por(1), "0001002CUERPO|0001|0001");
  EXPECT_EQ(leer_por(2), "0001|0001005ROSA                0000000000|0001");
  EXPECT_EQ(leer_por(3), "0001|0001|0001COMPROBANTE");
}

TEST_F(LlavesAlternas, AConflictingUpdateThroughAKeyAreaIsShownAndNotRepeated) {
  // The conflict is raised only once, so a hidden second attempt would succeed and turn the
  // expected kConflicto into kCorrecto.
  fallar_btrv("OZUNA03", Operacion::kActualizar, Estado::kConflicto, 0, /*veces=*/1);
  RegMovimientoZundaliver movimiento;
  ASSERT_EQ(acceder("OZUNA03", Operacion::kInsertar, &movimiento), Estado::kCorrecto);
  EXPECT_EQ(acceder("OZUNA03", Operacion::kActualizar, &movimiento, 1), Estado::kConflicto);
  EXPECT_THAT(errores_, testing::ElementsAre("OZUNA03 3 80"));
}

TEST_F(LlavesAlternas, AConflictingUpdateByKeyOneOfAnAccountIsShownAndNotRepeated) {
  // Taken as a key-1 value, the record area of member 1 names member 1000.
  const RegCuentaZundaliver uno{.llave = {"0001", "00000001", "000"}};
  // The record area of uno reads 0001 00000001 000; cut as key 1 it becomes 0001 000 00001000,
  // which is the key of this record.
  const RegCuentaZundaliver mil{.llave = {"0001", "00001000", "000"}};
  for (const char* programa : {"OZUNA02", "OZUNA13"}) {
    cargar(programa, uno);
    cargar(programa, mil);
    fallar_btrv(programa, Operacion::kActualizar, Estado::kConflicto, 0, /*veces=*/1);
    RegCuentaZundaliver cuenta = uno;
    ASSERT_EQ(acceder(programa, Operacion::kLeerIgual, &cuenta), Estado::kCorrecto);
    // The new balance exists only in memory. If the update were repeated, by either key, 7.00
    // would appear in one of the two stored records compared below.
    cuenta.saldo_cuenta = empacar(7'00);
    EXPECT_EQ(acceder(programa, Operacion::kActualizar, &cuenta, 1), Estado::kConflicto);
    acceder(programa, Operacion::kCerrar, &cuenta);
    EXPECT_THAT(leer_ruta(ruta_de(programa)), testing::ElementsAre(bytes_de(uno), bytes_de(mil)));
  }
  EXPECT_THAT(errores_, testing::ElementsAre("OZUNA02 3 80", "Ozuna13 3 80"));
}

}  // namespace
}  // namespace zun
