// A listing that is cut short tells its caller, since not every status is shown to the operator.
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

TEST_F(Cancelacion, AListingCutShortSetsItWithoutAMessageOfItsOwn) {
  cargar_cuentas();
  const struct {
    const char* programa;
    const char* archivo;
    Operacion operacion;
    Estado estado;
  } casos[] = {{"OZUNR10", "OZUNA02", Operacion::kLeerSiguiente, Estado::kNoAbierto},
               {"OZUNR10", "OZUNA05", Operacion::kLeerMayorOIgual, Estado::kNoAbierto},
               {"OPRER10", "OPREA02", Operacion::kLeerMayorOIgual, Estado::kBloqueado},
               {"OPRER10", "OPREA03", Operacion::kLeerMayorOIgual, Estado::kBloqueado},
               {"OPRER10", "OPREA05", Operacion::kInsertar, Estado::kBloqueado},
               {"OPRER10", "OPREA05", Operacion::kLeerSiguiente, Estado::kBloqueado},
               {"OZUNT03A", "OZUNA04", Operacion::kInsertar, Estado::kDiscoLleno},
               {"OZUNT03A", "SCONA03", Operacion::kLeerIgual, Estado::kNoEncontrado},
               {"OPRER25", "OCLIA01", Operacion::kLeerSiguiente, Estado::kNoAbierto},
               {"OPRER25", "OPREA02", Operacion::kLeerIgual, Estado::kBloqueado}};
  for (const auto& caso : casos) {
    reiniciar();
    fallar(caso.archivo, caso.operacion, caso.estado);
    EXPECT_EQ(listar(caso.programa), "1") << caso.programa << " " << caso.archivo;
    EXPECT_THAT(errores_, testing::IsEmpty()) << caso.programa << " " << caso.archivo;
  }
}

}  // namespace
}  // namespace zun
