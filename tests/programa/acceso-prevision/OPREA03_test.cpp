/*
 * Checks that writes stamp the clock into the movement, that the stamped time is part of its key,
 * and that a read by date fills the caller's key area.
 */
#include "COPYS/prevision.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using Oprea03 = Instalacion;

TEST_F(Oprea03, StampsEachWriteSoThatAnUpdateChangesTheKey) {
  std::string movimiento(144, '1');
  ASSERT_EQ(acceder("OPREA03", Operacion::kInsertar, movimiento.data()), Estado::kCorrecto);
  std::string insertado = movimiento;
  // The 144 bytes are 27 + 8 + 104 + 5: the time goes in as text, the date in the last five bytes.
  EXPECT_EQ(insertado,
            unir(std::string(27, '1'), "09050725", std::string(104, '1'), "\x02\x02\x60\x30\x6F"));

  fijar_reloj(Instante{"20260307", "18000000"});
  ASSERT_EQ(acceder("OPREA03", Operacion::kActualizar, movimiento.data()), Estado::kCorrecto);
  EXPECT_THAT(leer_ruta(ruta_de("OPREA03")),
              testing::ElementsAre(unir(std::string(27, '1'), "18000000", std::string(104, '1'),
                                        "\x02\x02\x60\x30\x7F")));
  // The old copy still carries 09050725, but the update moved the record to 18000000.
  EXPECT_EQ(acceder("OPREA03", Operacion::kLeerIgual, insertado.data()), Estado::kNoEncontrado);
}

TEST_F(Oprea03, ReadsByDateThroughItsKeyArea) {
  cargar("OPREA03", RegMovimientoPrevision{{"0001", "00000001", 2026, "000"}, "20260301"});
  cargar("OPREA03", RegMovimientoPrevision{{"0001", "00000002", 2026, "000"}, "20260302"});
  RegMovimientoPrevision movimiento;
  Texto<48> llave = "000120260302";
  CodRetorno retorno{" "};
  llamar("Oprea03", area_, CodFuncion{9}, movimiento, llave, retorno, NumLlave{1}, IndAcceso{-2});
  EXPECT_EQ(retorno, "0000000");
  EXPECT_EQ(movimiento.cuenta.cod_cliente_cuenta, "00000002");
  // The short key comes back whole: 4 + 8 + 15 + 8 + 13 = 48 characters, the stamped time
  // included.
  EXPECT_EQ(llave, unir("0001", "20260302", "000000022026000", "09050725", std::string(13, '0')));
}

}  // namespace
}  // namespace zun
