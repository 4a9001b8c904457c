/*
 * Checks how OZUNR12 and OPRER12 enter an operation in the register of its channel. registrar()
 * passes the shared records with whichever type of account the program takes. The program may fill
 * in the channel in operacion_, and the channel picks the register, so a case that depends on it
 * sets it before the call.
 */
#include "COPYS/prevision.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::string_literals;

class RegistroDelCanal : public Ventanilla {
 protected:
  RegistroDelCanal() { activar_diario(); }

  void registrar(std::string_view programa, const auto& cuenta) {
    llamar(programa, area_, operacion_, tipo_, cliente_, parametro_, cuenta, moneda_);
  }
};

TEST_F(RegistroDelCanal, EntersEachKindOfAccountInItsOwnWay) {
  tipo_.cod_modulo = "010";
  cuenta_.saldo_cuenta = empacar(125'50);
  registrar("OZUNR12", cuenta_);
  tipo_.cod_operacion = "02";
  registrar("OPRER12", RegCuentaPrevision{.llave = {"0001", "00001234", 2025, "001"},
                                          .saldo_cuenta = empacar(-7'00)});

  // Amounts are packed, with the sign in the last half byte: 125.50 becomes 12 55 0C and -7.00
  // becomes 70 0D.
  const std::string cero = "\0\0\0\0\0\0\0\x0C"s;
  std::string comun = unir("1", "0000000000000", "00001234", "0", "000777", "00000007", "09050725",
                           "DEPOSITO DE APORTES      ", "005", "ROSA                ", "0000000009",
                           cero, "\0\0\0\0\0\x03\0\x0C"s);
  for (int i = 0; i < 12; ++i) comun += cero;
  EXPECT_THAT(leer_ruta(ruta_de("OPERA04")),
              ElementsAre(unir("00010012026030500000042", "000002011", "00000000000101", "0000",
                               comun, "\0\0\0\0\0\x12\x55\x0C"s, "1", "\x02\x02\x60\x30\x5F"),
                          unir("00010012026030500000042", "001010022", "00000000000101", "2025",
                               comun, "\0\0\0\0\0\0\x70\x0D"s, "1", "\0\x02\x60\x30\x6F"s)));
  // OPRER12 comes first though it was called second, so the summary is not in the order of the
  // calls.
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OPERA04 00 OPRER12", "OPERA04 00 OZUNR12"));
}

TEST_F(RegistroDelCanal, ChoosesTheRegisterByTheChannel) {
  const struct {
    const char *canal, *despues, *registro;
  } casos[] = {{" ", "V", "OPERA04"}, {"N", "N", "OCREA216"}, {"Z", "Z", "OPERA04"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.canal);
    // OPERA04 serves two of the cases, so the check is on its growth by one and not on its size.
    const std::size_t antes = leer_ruta(ruta_de(caso.registro)).size();
    operacion_.codigo_canal = caso.canal;
    registrar("OZUNR12", cuenta_);
    EXPECT_EQ(operacion_.codigo_canal, caso.despues);
    EXPECT_EQ(leer_ruta(ruta_de(caso.registro)).size(), antes + 1);
  }
  // The entry for channel N in OCREA216 leaves no journal line, or it would show up here under
  // that name.
  EXPECT_THAT(resumen_del_diario(), testing::Each("OPERA04 00 OZUNR12"s));
}

TEST_F(RegistroDelCanal, JournalsNothingAndCancelsNothingWhenTheRegisterRefuses) {
  fallar("OPERA04", Operacion::kInsertar, Estado::kDuplicado);
  registrar("OZUNR12", cuenta_);
  EXPECT_THAT(diario(), IsEmpty());
  EXPECT_FALSE(area_.cancelado());
}

}  // namespace
}  // namespace zun
