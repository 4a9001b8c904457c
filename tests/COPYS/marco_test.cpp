/*
 * Checks the log that a program's run or a file access hands to the session services, and the
 * state that it leaves in the common area. Spies keep the last log and the order of the calls. The
 * clock moves forward inside the run, so that the start and end times in the log differ.
 */
#include "COPYS/marco.h"

#include <stdexcept>

#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;

/// Takes one second to run, or fails if the option's title says so.
class Enmarcado {
 public:
  void ejecutar(AreaComun& area) {
    // Ends the run when it leaves scope, on the throw below as well, so a failed run still sends
    // its log and reaches Smena04.
    const auto ejecucion = marco_.iniciar(area);
    if (area.titulo_opcion == "Falla") throw std::runtime_error("on purpose");
    fijar_reloj(Instante{"20260306", "09050825"});
  }

 private:
  Marco marco_{"Enmarcado"};
};

const Alta<Enmarcado> kAlta{"Enmarcado"};

class MarcoDePrograma : public Instalacion {
 protected:
  MarcoDePrograma() {
    espiar("Sconr974", [this](Argumentos argumentos) {
      bitacora_ = argumento<Texto<325>>(argumentos, 1).vista();
      llamadas_.emplace_back("Sconr974");
    });
    sustituir("Smena04", [this](Argumentos argumentos) {
      llamadas_.push_back(unir("Smena04 ", argumento<Texto<5>>(argumentos, 1), " ",
                               argumento<Texto<4>>(argumentos, 5), " ",
                               argumento<Texto<3>>(argumentos, 6)));
      // The test expects this 5 back from the call of the program itself.
      return 5;
    });
  }

  // Three counters of seven digits start at offset 303; after an update they read 0000000 0000001
  // 0000000.
  std::string contadores() const { return bitacora_.substr(303, 21); }

  std::string bitacora_;
  std::vector<std::string> llamadas_;
};

TEST_F(MarcoDePrograma, HandsItsRunLogToTheSessionServices) {
  EXPECT_EQ(llamar("Enmarcado", area_), 5);
  EXPECT_THAT(llamadas_, ElementsAre("Sconr974", "Smena04 00002 0000 000"));
  EXPECT_EQ(bitacora_, unir("SESION-0001       00000042", "2026030609050725", "2026030609050825",
                            Texto<200>{"Prueba"}, "0001", Texto<20>{"Enmarcado"}, "00000007",
                            "000000000    ", std::string(21, '0'), "1"));
  EXPECT_EQ(area_.nombre_programa_actual, "Enmarcado");
}

TEST_F(MarcoDePrograma, ALaterRunCountsTheFunctionThatTheLastOneLeft) {
  llamar("Enmarcado", area_);
  // The run before has left its function in the common area, so this one counts 1. The run after
  // the cancellation counts none.
  llamar_y_cancelar("Enmarcado", area_);
  EXPECT_EQ(contadores(), "000000100000000000000");
  llamar("Enmarcado", area_);
  EXPECT_EQ(contadores(), "000000000000000000000");
}

TEST_F(MarcoDePrograma, ARunCutShortEndsItsLogAndReadsAsCancelled) {
  area_.titulo_opcion = "Falla";
  EXPECT_EQ(llamar("Enmarcado", area_), kLlamadaFallida);
  EXPECT_TRUE(area_.cancelado());
  EXPECT_EQ(llamadas_.size(), 2U);
}

TEST_F(MarcoDePrograma, AFileAccessLogsItsCallersFunction) {
  Texto<76> cuenta;
  acceder("OZUNA02", Operacion::kInsertar, &cuenta);
  acceder("OZUNA02", Operacion::kActualizar, &cuenta);
  // The counters cover one access: nothing of the insertion before shows in the update's log.
  EXPECT_EQ(contadores(), "000000000000010000000");
  acceder("OZUNA02", Operacion::kBorrar, &cuenta);
  EXPECT_EQ(contadores(), "000000000000000000001");
  EXPECT_EQ(bitacora_.substr(262, 8), "OZUNA02 ");
  EXPECT_EQ(acceder("OZUNA02", Operacion::kLeerSiguiente, &cuenta), Estado::kFinDeArchivo);
  EXPECT_EQ(bitacora_.substr(262, 20), std::string(20, ' '));
  EXPECT_TRUE(area_.nombre_programa_actual.en_blanco());
}

}  // namespace
}  // namespace zun
