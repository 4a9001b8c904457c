// A listing that is cut short says why, once, and leaves the cancellation flag to the programs
// that refuse an operation.
#include <functional>

#include "COPYS/prevision.h"
#include "COPYS/zundaliver.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

class Cancelacion : public Padron {
 protected:
  void cargar_cuentas() {
    cargar("OZUNA02",
           RegCuentaZundaliver{.llave = {"0001", "00000001", "000"}, .saldo_cuenta = empacar(1)});
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", "00000001", 2026, "000"},
                                         .fecha_ultimo_movimiento = "20261231"});
  }

  /// Gives the cancellation flag that the report leaves.
  Texto<1> listar(std::string_view programa, Texto<1> al_entrar = "0") {
    area_.ind_cancelacion = al_entrar;
    if (programa == "OPRER10") {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{}, Texto<1>{"A"}, Digitos<4>{});
    } else if (programa == "OZUNT03A") {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{}, Texto<8>{});
    } else {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{});
    }
    return area_.ind_cancelacion;
  }
};

TEST_F(Cancelacion, AnEmptyOrCompleteListingLeavesTheFlagAsItWas) {
  for (const bool vacio : {true, false}) {
    area_.cod_agencia = vacio ? "0009" : "0001";
    if (!vacio) cargar_cuentas();
    for (const char* programa : {"OZUNR10", "OPRER10", "OZUNT03A", "OPRER25"}) {
      EXPECT_EQ(listar(programa, "0"), "0") << programa;
      EXPECT_EQ(listar(programa, "7"), "7") << programa;
      EXPECT_EQ(listado().empty(), vacio) << programa;
    }
  }
}

TEST_F(Cancelacion, AListingCutShortIsShownOnceAndLeavesTheFlagAlone) {
  cargar_cuentas();
  const struct {
    const char* programa;
    std::function<void()> averia;
    const char* error;
  } casos[] = {
      // Answers that the file's program passes on without a word.
      {"OZUNR10", [] { fallar("OZUNA02", Operacion::kLeerSiguiente, Estado::kNoAbierto); },
       "OZUNA02 6 3"},
      {"OPRER10", [] { fallar("OPREA02", Operacion::kLeerMayorOIgual, Estado::kBloqueado); },
       "OPREA02 9 84"},
      {"OPRER10", [] { fallar("OPREA03", Operacion::kLeerMayorOIgual, Estado::kBloqueado); },
       "Oprea03 9 84"},
      {"OPRER10", [] { fallar("OPREA05", Operacion::kInsertar, Estado::kBloqueado); },
       "OPREA05 2 84"},
      {"OPRER10", [] { fallar("OPREA05", Operacion::kLeerSiguiente, Estado::kBloqueado); },
       "OPREA05 6 84"},
      {"OZUNT03A", [] { fallar("SCONA03", Operacion::kLeerIgual, Estado::kNoEncontrado); },
       "SCONA03 5 4"},
      {"OPRER25", [] { fallar("OCLIA01", Operacion::kLeerSiguiente, Estado::kNoAbierto); },
       "OCLIA01 6 3"},
      {"OPRER25", [] { fallar("OPREA02", Operacion::kLeerIgual, Estado::kBloqueado); },
       "OPREA02 5 84"},
      // Failures that the file's program shows itself.
      {"OZUNR10", [] { fallar_btrv("OZUNA02", Operacion::kLeerSiguiente, Estado::kErrorDeDisco); },
       "OZUNA02 6 2"},
      {"OZUNT03A", [] { fallar_btrv("OZUNA04", Operacion::kInsertar, Estado::kDiscoLleno); },
       "OZUNA04 2 18"},
      {"OPRER10",
       [] { fallar_btrv("OPREA03", Operacion::kLeerMayorOIgual, Estado::kErrorDeDisco); },
       "OPREA03 9 2"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.error);
    reiniciar();
    errores_.clear();
    caso.averia();
    EXPECT_EQ(listar(caso.programa, "0"), "0");
    EXPECT_THAT(errores_, testing::ElementsAre(caso.error));
  }
}

}  // namespace
}  // namespace zun
