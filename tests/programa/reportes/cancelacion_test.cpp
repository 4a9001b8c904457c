// A listing that is cut short says why, once, and leaves the cancellation flag to the programs
// that refuse an operation.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "COPYS/prevision.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

class Cancelacion : public Padron {
 protected:
  /// In a currency and an office that the listings look up by name.
  void cargar_cuentas() {
    cargar("OZUNA02",
           RegCuentaZundaliver{.llave = {"0001", "00000001", "001"}, .saldo_cuenta = empacar(1)});
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", "00000001", 2026, "001"},
                                         .fecha_ultimo_movimiento = "20261231"});
    cargar("OZUNA03", RegMovimientoZundaliver{.cuenta = {"0001", "00000001", "001"},
                                              .fecha_movimiento = "20260203",
                                              .tipo_movimiento = 1,
                                              .oficina_movimiento = 1,
                                              .importe_movimiento = empacar(1)});
  }

  /// Gives the cancellation flag that the report leaves.
  Texto<1> listar(std::string_view programa, Texto<1> al_entrar = "0") {
    area_.ind_cancelacion = al_entrar;
    if (programa == "OPRER10") {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{}, Texto<1>{"A"}, Digitos<4>{});
    } else if (programa == "OZUNT03A") {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{}, Texto<8>{});
    } else if (programa == "OZUNR23") {
      const Texto<1> no{"N"};
      llamar(programa, area_, Fecha{"20260201"}, Fecha{"20260228"}, no, Texto<1>{"S"},
             Digitos<2>{99}, Texto<1>{}, no, no, no);
    } else {
      llamar(programa, area_, Texto<1>{"X"}, Texto<1>{});
    }
    return area_.ind_cancelacion;
  }

  static std::string corte() { return unir(kListadoInterrumpido, "\r\n"); }
};

constexpr const char* kListados[] = {"OZUNR10", "OPRER10", "OZUNT03A", "OPRER25", "OZUNR23"};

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

TEST_F(Cancelacion, AJobThatCannotTakeItsLinesKeepsNoneAndSaysSoInItsCopy) {
  cargar_cuentas();
  for (const char* programa : kListados) {
    SCOPED_TRACE(programa);
    reiniciar();
    errores_.clear();
    fallar_btrv(R"(SPOOL\0)", Operacion::kInsertar, Estado::kBloqueado, /*tras=*/2);
    EXPECT_EQ(listar(programa, "0"), "0");
    EXPECT_THAT(errores_, testing::ElementsAre("SPOLA02 2 84"));
    EXPECT_EQ(trabajos().back().lineas.valor(), 0);
    EXPECT_THAT(listado(), testing::IsEmpty());
    EXPECT_THAT(copia_de_texto(), testing::EndsWith(unir("\r\n", corte())));
  }
}

TEST_F(Cancelacion, AListingWhoseJobCannotBeOpenedWhileAnotherStationWritesShowsThatOnce) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  listar("OPRER25");      // The spool's files are made while nobody else writes.
  area_.cod_usuario = 7;  // A folder of its own for the copy of a job that is not in the spool.
  OtraEstacion otra(*this, [](const Enlace& enlace) {
    const TransaccionDirecta transaccion{Btrv{}};
    EXPECT_EQ(transaccion.estado(), Estado::kCorrecto);
    enlace.avisar();
    enlace.esperar();
  });
  ASSERT_TRUE(otra.esperar());
  EXPECT_EQ(listar("OPRER25", "0"), "0");
  otra.avisar();
  EXPECT_TRUE(otra.terminar());
  EXPECT_THAT(errores_, testing::ElementsAre("SPOLA01 3 84"));
  const std::filesystem::directory_iterator copias(raiz_ / "C/ZOLM/TEXTOS/00000007");
  ASSERT_NE(copias, std::filesystem::directory_iterator{});
  EXPECT_EQ(leer_texto(unir(R"(C:\ZOLM\TEXTOS\00000007\)", copias->path().filename().string())),
            corte());
}

TEST_F(Cancelacion, AnEntryThatCannotBeReadIsNotAMissingOne) {
  cargar_cuentas();
  // The members, and each table that gives a listing a name to print.
  const struct {
    const char* programa;
    int tras;  ///< Reads that go well first: OZUNR23 reads the member once, OZUNR24 again.
    std::vector<std::string> tablas;
  } listados[] = {{"OZUNR10", 0, {"OCLIA01", "SCONA03", "FCONA15", "SCONA05", "OCLIA18"}},
                  {"OPRER10", 0, {"OCLIA01", "SCONA03", "FCONA15", "SCONA05", "OCLIA18"}},
                  {"OZUNT03A", 0, {"OCLIA01", "FCONA15"}},
                  {"OZUNR23", 0, {"OCLIA01", "FCONA15", "SCONA05"}},
                  {"OZUNR23", 1, {"OCLIA01"}}};
  // Shown by the table's program itself, passed on by it, and two ways of an entry not being
  // there, which are listed with what stands for them.
  const struct {
    bool en_el_disco;
    Estado estado;
    const char* error;
  } casos[] = {{true, Estado::kErrorDeDisco, " 5 2"},
               {false, Estado::kBloqueado, " 5 84"},
               {false, Estado::kNoEncontrado, nullptr},
               {false, Estado::kNoAbierto, nullptr}};
  for (const auto& [programa, tras, tablas] : listados) {
    for (const std::string& tabla : tablas) {
      for (const auto& caso : casos) {
        SCOPED_TRACE(testing::Message()
                     << programa << " " << tabla << " " << tras << " " << caso.estado);
        const std::vector<std::string> errores =
            caso.error ? std::vector<std::string>{tabla + caso.error} : std::vector<std::string>{};
        reiniciar();
        errores_.clear();
        if (caso.en_el_disco) {
          fallar_btrv(tabla, Operacion::kLeerIgual, caso.estado, tras);
        } else {
          fallar(tabla, Operacion::kLeerIgual, caso.estado, tras);
        }
        const std::size_t antes = trabajos().size();
        EXPECT_EQ(listar(programa, "0"), "0");
        const auto lineas = trabajos().size() == antes ? std::vector<std::string>{} : listado();
        EXPECT_THAT(errores_, testing::ElementsAreArray(errores));
        // A listing that is cut short lacks the totals of its last block.
        EXPECT_EQ(testing::Value(lineas, testing::Contains(testing::HasSubstr("TOTAL"))),
                  errores.empty());
      }
    }
  }
}

}  // namespace
}  // namespace zun
