/*
 * Checks that records written inside a transaction stay if it is confirmed and vanish if it leaves
 * scope without that. The fixture keeps a run open for the transactions to work in, and each case
 * reads the file afterwards to see what was kept. Nesting, refused operations and a second station
 * that holds a transaction open are covered too.
 */
#include "COPYS/transaccion.h"

#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class TransaccionDePrograma : public Instalacion {
 protected:
  void escribir(const char* llave) { cargar("OZUNA11", Texto<44>{llave}); }

  /// Writes one record inside a transaction of its own scope; true if it was confirmed.
  bool intentar(const char* llave, bool confirmar) {
    Transaccion transaccion{marco_};
    // A transaction that could not begin is false, and nothing may be written then, as nothing
    // would undo it.
    if (transaccion) escribir(llave);
    // With confirmar false the call is skipped, and the transaction is undone on leaving this
    // scope.
    return confirmar && transaccion.confirmar();
  }
  static std::vector<Texto<44>> guardados() { return todos<Texto<44>>("OZUNA11"); }

  Marco marco_{"PRUEBA"};
  const Marco::Ejecucion ejecucion_ = marco_.iniciar(area_);
};

TEST_F(TransaccionDePrograma, KeepsOnlyWhatIsConfirmedWhateverTheCancelFlagSays) {
  std::vector<std::string> funciones;
  espiar("TRANSAC", [&](Argumentos argumentos) {
    funciones.emplace_back(argumento<CodFuncion>(argumentos, 1));
  });
  intentar("A", false);
  area_.marcar_cancelacion();
  EXPECT_TRUE(intentar("B", true));
  EXPECT_THAT(guardados(), ElementsAre("B"));
  // 1419 begins, 21 undoes and 20 ends a transaction.
  EXPECT_THAT(funciones, ElementsAre("01419", "00021", "01419", "00020"));
}

TEST_F(TransaccionDePrograma, LeavesTheCallersTransactionToTheCaller) {
  {
    Transaccion del_llamador{marco_};
    EXPECT_TRUE(intentar("A", true));
    intentar("B", false);
    // The inner transactions neither end nor undo anything: B is still there, and both records go
    // with the outer one.
    EXPECT_THAT(guardados(), ElementsAre("A", "B"));
  }
  EXPECT_THAT(guardados(), IsEmpty());
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(TransaccionDePrograma, IsNotSwitchedOffWithThePayrollsTransaction) {
  area_.ind_transaccion = "2";
  EXPECT_TRUE(intentar("A", true));
  intentar("B", false);
  EXPECT_THAT(guardados(), ElementsAre("A"));
}

TEST_F(TransaccionDePrograma, ShowsARefusedBeginOrEndAndKeepsNothing) {
  for (const auto operacion :
       {Operacion::kIniciarTransaccionConcurrente, Operacion::kTerminarTransaccion}) {
    fallar("TRANSAC", operacion, Estado::kDiscoLleno);
    EXPECT_FALSE(intentar("A", true));
  }
  EXPECT_THAT(guardados(), IsEmpty());
  EXPECT_THAT(errores_, ElementsAre("TRANSAC 1419 18", "TRANSAC 20 18"));
}

TEST_F(TransaccionDePrograma, OutwaitsAStationAndKeepsNothingOfOneThatDies) {
  // Comes first because it resets the programs, which would drop the spy set below.
  ajustar("ZUNDALIVERAS_ESPERA_MS", "10");
  OtraEstacion otra(*this, [&](const Enlace& enlace) {
    const Transaccion transaccion{marco_};
    escribir("A");
    enlace.avisar();
    enlace.esperar();
  });
  ASSERT_TRUE(otra.esperar());
  // Two attempts meet the other station's transaction; the third is made after its death, without
  // its A.
  espiar("TRANSAC", [&, intentos = 0](Argumentos) mutable {
    if (++intentos == 3) otra.matar();
  });
  EXPECT_TRUE(intentar("B", true));
  EXPECT_THAT(guardados(), ElementsAre("B"));
  EXPECT_THAT(errores_, IsEmpty());
}

}  // namespace
}  // namespace zun
