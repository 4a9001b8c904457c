// The call table, through the C interface.
#include <array>
#include <stdexcept>

#include "plataforma/ajustes.h"
#include "tests/apoyo/instalacion.h"
#include "zundaliveras.h"

namespace zun {
namespace {

using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// Answers how many times it was called since it was loaded.
class Contador {
 public:
  int ejecutar(const Texto<1>& orden) {
    // Cancelling itself does not cut the call short. The object lives until the method has
    // returned, so this call still counts and it is the next one that starts again from 1.
    if (orden == "C") cancelar("Contador");
    if (orden == "X") throw std::runtime_error("on purpose");
    return ++llamadas_;
  }

 private:
  int llamadas_ = 0;
};

struct Puente {
  // Returns nothing itself, so the code its caller sees is the one `Contador` left. The cancel
  // follows the call, which therefore still finds the earlier count.
  void ejecutar() { llamar_y_cancelar("Contador", Texto<1>{}); }
};

const Alta<Contador> kContador{"Contador"};
const Alta<Puente> kPuente{"Puente"};

// `orden` travels by address as the single argument, the one character that `Texto<1>` reads.
int contar(const char* nombre = "Contador", char orden = ' ') {
  void* argumento = &orden;
  return zun_llamar(nombre, 1, &argumento);
}

using Llamadas = Instalacion;

TEST_F(Llamadas, WorkingStorageLastsUntilACancelInAnyLetterCase) {
  EXPECT_EQ(contar("CONTADOR"), 1);
  EXPECT_EQ(contar("contador  "), 2);
  zun_cancelar("cONTADOR");
  // Cancelling a name that no program has must be harmless.
  zun_cancelar("NADIE");
  EXPECT_EQ(contar(), 1);
  EXPECT_EQ(contar("Contador", 'C'), 2);
  EXPECT_EQ(contar(), 1);
}

TEST_F(Llamadas, AProgramLeavesTheReturnCodeOfTheLastOneItCalled) {
  contar();
  EXPECT_EQ(zun_llamar("Puente", 0, nullptr), 2);
}

TEST_F(Llamadas, ACallThatCannotBeMadeSaysWhy) {
  void* nulo = nullptr;
  // Each refusal gives -1 and a reason on stderr. An exception thrown by a program ends the same
  // way, with its own text, and does not cross the C interface.
  const std::vector<std::pair<std::function<int()>, const char*>> casos{
      {[] { return contar("NADIE"); }, "\"NADIE\" failed: no program"},
      {[] { return contar("Puente"); }, "takes 0 arguments, not 1"},
      {[] { return contar("_BTRV"); }, "takes 7 arguments, not 1"},
      {[] { return contar("Contador", 'X'); }, "on purpose"},
      {[&] { return zun_llamar("Contador", 1, &nulo); }, "argument 1 is NULL"},
      {[] { return zun_llamar("Contador", 1, nullptr); }, "needs a name and its arguments"},
      {[] { return contar(nullptr); }, "needs a name and its arguments"}};
  for (const auto& [llamada, motivo] : casos) {
    CaptureStderr();
    EXPECT_EQ(llamada(), -1) << motivo;
    EXPECT_THAT(GetCapturedStderr(), HasSubstr(motivo));
  }
}

TEST_F(Llamadas, AReplacementReachesTheBuiltInProgramByItsOwnName) {
  int suma = 100;
  const zun_programa sumar = [](void* contexto, int cuantos, void** argumentos) {
    // Inside a replacement, the name it replaces leads to the built-in program; otherwise this
    // call would recurse for ever.
    return *static_cast<int*>(contexto) + zun_llamar("contador", cuantos, argumentos);
  };
  zun_sustituir("CONTADOR", sumar, &suma);
  EXPECT_EQ(contar(), 101);
  EXPECT_EQ(contar(), 102);
  zun_sustituir("Contador", nullptr, nullptr);
  // The built-in program stayed loaded behind the replacement: two calls gave 100 + 1 and 100 + 2,
  // so the third gives 3.
  EXPECT_EQ(contar(), 3);
}

TEST_F(Llamadas, AnExportedFunctionReachesAReplacementWhichMayRemoveItself) {
  const zun_programa una_vez = [](void*, int cuantos, void** argumentos) {
    zun_sustituir("OPRER15", nullptr, nullptr);
    return cuantos * 10 + *static_cast<int*>(argumentos[1]);
  };
  zun_sustituir("oprer15", una_vez, nullptr);
  int segundo = 3;
  // The function goes on after removing itself: two arguments make 2 * 10, plus the 3 in the
  // second.
  EXPECT_EQ(OPRER15(&area_, &segundo), 23);
}

TEST_F(Llamadas, TheLibrariesServeTheirNamesFromTheFirstCall) {
  ajustar("ZUNDALIVERAS_LIBRERIAS", "/no/existe.so::" LIBRERIA_DE_PRUEBA);
  char origen = 'X';
  char destino = ' ';
  std::array<void*, 2> argumentos{&origen, &destino};
  CaptureStderr();
  EXPECT_EQ(zun_llamar("Ajeno01", 2, argumentos.data()), 7);
  EXPECT_EQ(zun_llamar("AJENO01", 2, argumentos.data()), 7);
  // The pattern allows a single line for both calls: the library that cannot be loaded is reported
  // once, and the empty entry between the colons not at all.
  EXPECT_THAT(GetCapturedStderr(), testing::MatchesRegex("[^\n]*/no/existe.so[^\n]*\n"));
  EXPECT_EQ(destino, 'X');
  EXPECT_TRUE(hay_programa("Ajeno01"));
}

TEST_F(Llamadas, AWaitThatIsNoNumberFallsBackToTheUsualOne) {
  CaptureStderr();
  ajustar("ZUNDALIVERAS_ESPERA_MS", "-5");
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("ZUNDALIVERAS_ESPERA_MS"));
  EXPECT_EQ(ajustes().espera.count(), 60'000);
}

}  // namespace
}  // namespace zun
