/*
 * Checks how the program stamps the clock into a record before it is written, and what it answers
 * when its file cannot be made because another station holds the write lock.
 */
#include "COPYS/prevision.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using Oprea02 = Instalacion;

TEST_F(Oprea02, StampsDateAndTimeOnAWriteEvenIfItFails) {
  std::string cuenta(104, '1');
  acceder("OPREA02", Operacion::kLeerIgual, cuenta.data());
  acceder("OPREA02", Operacion::kCerrar, cuenta.data());
  EXPECT_EQ(cuenta, std::string(104, '1'));

  fallar_btrv("OPREA02", Operacion::kAbrir, Estado::kErrorDeDisco);
  EXPECT_EQ(acceder("OPREA02", Operacion::kActualizar, cuenta.data()), Estado::kErrorDeDisco);
  using namespace std::string_literals;
  // The 104 bytes are 93 + 5 + 1 + 5, with only the two stamps changed. The `s` suffix keeps the
  // leading zero byte, at which a plain literal would end.
  EXPECT_EQ(cuenta,
            unir(std::string(93, '1'), "\x00\x90\x50\x72\x5F"s, "1", "\x02\x02\x60\x30\x6F"));
}

TEST_F(Oprea02, DoesNotInsistOnMakingItsFileWhileAnotherStationWrites) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  RegCuentaPrevision cuenta;
  // The catalog is made first, while nobody is writing.
  acceder("OPREA02", Operacion::kLeerIgual, &cuenta, 0, Modo::kLectura);
  OtraEstacion otra(*this, [](const Enlace& enlace) {
    const TransaccionDirecta transaccion{Btrv{}};
    enlace.avisar();
    enlace.esperar();
  });
  ASSERT_TRUE(otra.esperar());
  EXPECT_EQ(acceder("OPREA02", Operacion::kInsertar, &cuenta), Estado::kBloqueado);
  otra.avisar();
  // Waiting for the other process to end ensures that its transaction is gone before the insert is
  // tried again.
  EXPECT_TRUE(otra.terminar());
  EXPECT_EQ(acceder("OPREA02", Operacion::kInsertar, &cuenta), Estado::kCorrecto);
  EXPECT_THAT(errores_, testing::IsEmpty());
}

}  // namespace
}  // namespace zun
