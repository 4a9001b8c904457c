/*
 * Checks the journal of changes: what an entry holds, which session switches cause one or a second
 * copy, and how entries of the same instant are numbered. The fixture turns the journal on, and
 * most tests then write through one Diario and read the stored entries back. The journal's block
 * is shared through the common area, so another program's close affects this one too.
 */
#include "COPYS/diario.h"

#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class DiarioDeCambios : public Instalacion {
 protected:
  DiarioDeCambios() { activar_diario(); }

  void grabar(std::string_view modulo = "OZUNA02", Operacion cambio = Operacion::kInsertar) {
    diario_.grabar_diario(cambio, modulo, "IMAGEN");
  }
  void activar_integra5(const char* switches) {
    area_.activa_integra5 = "SI GRABA INTEGRA5";
    area_.switches_integra5 = switches;
  }

  // Must stay first: the two members below are built from it.
  Marco marco_{"PRUEBA"};
  const Marco::Ejecucion ejecucion_ = marco_.iniciar(area_);
  Diario diario_{marco_, "Ozunr08"};
};

TEST_F(DiarioDeCambios, StoresTheWholeEntry) {
  area_.llave_diario = 7;
  grabar("Ozuna13", Operacion::kActualizar);
  using namespace std::string_literals;
  // Names are stored in capitals and an update has action 01. The entry is 18 + 10 + 8 + 8 + 2 + 5
  // + 10 + 3500 + 5 + 5 = 3571 bytes long.
  EXPECT_THAT(
      leer_ruta(area_.ruta_diario),
      ElementsAre(unir("SESION-0001       ", "OZUNA13   ", "20260306", "09050725", "01", "00000",
                       "OZUNR08   ", Texto<3500>{"IMAGEN"}, "\0\0\0\x04\x2F"s, "\0\0\0\0\x7F"s)));
}

TEST_F(DiarioDeCambios, RunsTheStepsThatTheSessionAsksFor) {
  struct Caso {
    const char* switch_diario;
    const char* activa;
    const char* switches;
    const char* modulo;
    std::vector<std::string> entradas;
  };
  constexpr const char* kSi = "SI GRABA INTEGRA5";
  const std::string primera = "OCREA90   20260306090507250000000OZUNR08   ";
  const std::string copia = "OCREA90   20260306090507250000001OZUNR08   ";
  // With switch "1" OCREA90 gets its entry, and an X in the third place adds a copy under the next
  // sequence number. With "0" or blank, the first place serves OCLIa01 and the second OAHOA02.
  // Those entries keep the spelling of both names and carry the day before. Oclia01 gets none, as
  // its case differs.
  for (const Caso& caso : std::vector<Caso>{
           {"2", kSi, "XXX", "OCREA90", {}},
           {"1", kSi, "  X", "Ocrea90", {primera, copia}},
           {"1", kSi, "XX ", "OCREA90", {primera}},
           {"1", "SI GRABA INTEGRA5 NO", "XXX", "OCREA90", {primera}},
           {"0", kSi, "X  ", "OCLIa01", {"OCLIa01   20260305090507250000000Ozunr08   "}},
           {" ", kSi, " X ", "OAHOA02", {"OAHOA02   20260305090507250000000Ozunr08   "}},
           {"0", kSi, "XXX", "Oclia01", {}},
           {"0", kSi, "XXX", "OZUNA02", {}}}) {
    activar_diario();
    area_.switch_diario = caso.switch_diario;
    area_.activa_integra5 = caso.activa;
    area_.switches_integra5 = caso.switches;
    grabar(caso.modulo);
    diario_.cerrar();
    std::vector<std::string> entradas;
    // Leaves out the 18 characters of the session.
    for (const auto& entrada : diario()) entradas.emplace_back(bytes_de(entrada.llave).substr(18));
    EXPECT_EQ(entradas, caso.entradas) << caso.switch_diario << caso.switches << caso.modulo;
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(DiarioDeCambios, NumbersTheEntriesOfOneInstantWithOneInsertEach) {
  int inserciones = 0;
  espiar("_BTRV", [&](Argumentos argumentos) {
    inserciones += argumento<Binario16>(argumentos, 0).valor() == 2 ? 1 : 0;
  });
  for (int i = 0; i < 100; ++i) {
    grabar("OZUNA02", Operacion::kBorrar);
    grabar("OZUNA03");
  }
  sustituir("_BTRV", {});
  // Equal to the number of entries, so the next number is remembered and not found by running into
  // duplicates.
  EXPECT_EQ(inserciones, 200);

  // A later run knows nothing of those, and a later instant starts again.
  diario_.cerrar();
  grabar("OZUNA03");
  fijar_reloj(Instante{kAhora.fecha, "09050726"});
  grabar("OZUNA03");
  const auto entradas = diario();
  ASSERT_THAT(entradas, SizeIs(202));
  // Entries sort by module first, so index 99 is the last delete of OZUNA02. Index 200 is the
  // insert after the close, which carries on at 00100, and 201 starts from zero at the new
  // instant.
  EXPECT_EQ(unir(entradas[99].llave.accion_diario, entradas[99].llave.secuencia_diario), "9900099");
  EXPECT_EQ(entradas[200].llave.secuencia_diario, "00100");
  EXPECT_EQ(entradas[201].llave.secuencia_diario, "00000");
}

TEST_F(DiarioDeCambios, ReopensQuietlyAfterAnotherProgramClosedTheSharedBlock) {
  grabar();
  Diario del_llamado{marco_, "OZUNR12"};
  // Opens and closes the block that diario_ still takes to be open.
  del_llamado.grabar_diario(Operacion::kInsertar, "OPERA04", "");
  del_llamado.cerrar();
  grabar("OZUNA10");
  diario_.cerrar();
  EXPECT_THAT(resumen_del_diario(),
              ElementsAre("OPERA04 00 OZUNR12", "OZUNA02 00 OZUNR08", "OZUNA10 00 OZUNR08"));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(DiarioDeCambios, ShowsEachFailureUnderItsStepAndCancelsNothing) {
  activar_integra5("X");
  // Each round fails one operation for both the entry and its copy, which gives two messages per
  // round.
  for (const auto operacion : {Operacion::kAbrir, Operacion::kInsertar, Operacion::kCerrar}) {
    fallar_btrv("DIARIO", operacion, Estado::kDiscoLleno);
    grabar("OCLIA01");
    diario_.cerrar();
  }
  EXPECT_THAT(errores_, ElementsAre("INTEGRA1 0 18", "INTEGRA5 0 18", "INTEGRA1 2 18",
                                    "INTEGRA5 2 18", "INTEGRA1 1 18", "INTEGRA5 1 18"));
  EXPECT_FALSE(area_.cancelado());
}

TEST_F(DiarioDeCambios, GivesUpAtTheLastSequenceAndOnALengthBeyondTheEntry) {
  // A sequence has five digits, 00000 to 99999, so these duplicates use up all 100,000 numbers and
  // a single message follows.
  fallar_btrv("DIARIO", Operacion::kInsertar, Estado::kDuplicado, 0, /*veces=*/100'000);
  grabar();
  // One byte more than the 3571 of an entry.
  area_.longitud_diario = 3572;
  grabar();
  EXPECT_THAT(errores_, ElementsAre("INTEGRA1 2 5", "INTEGRA1 2 22"));
  EXPECT_THAT(diario(), IsEmpty());
}

}  // namespace
}  // namespace zun
