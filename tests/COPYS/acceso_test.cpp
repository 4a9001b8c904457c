// What the file-access programs have in common, tried on each of the nineteen.
#include <sys/mman.h>
#include <unistd.h>

#include "COPYS/catalogo.h"
#include "COPYS/servicios.h"
#include "plataforma/caracteres.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::SizeIs;

// Bits that are added up in Caso::rasgos, so each value must stay a separate power of two. es()
// masks out one at a time.
enum Rasgo {
  // Calls the record manager with seven arguments instead of nine, and returns a lock, a lost file
  // or a conflicting update where the other programs try again.
  kAntiguo = 1,
  kRutaFija = 2,  ///< Asks the catalog only once.
  // Has one file per station, made in mode kAcelerado. The other files are made in kNormal.
  kDeTrabajo = 4,
  // A close with key 9999 deletes the file.
  kAdmiteBaja = 8,
  kRepetible = 16,  ///< Key 0 allows duplicates.
};

// What one program is expected to do. The log and the error messages can spell its name
// differently, as in Oprea01 and OPREA01, so both spellings are kept. Calls use the first one in
// capitals.
struct Caso {
  std::string en_bitacora;
  std::string en_errores;
  std::size_t longitud;
  int rasgos;
  std::vector<std::pair<std::size_t, std::size_t>> limpiados;  ///< Offset and length, in order.
};

// googletest finds this function by its name and builds the test suffix from its output, which
// must therefore be unique per case and hold just letters, digits or underscores.
void PrintTo(const Caso& caso, std::ostream* salida) { *salida << en_mayusculas(caso.en_bitacora); }

// 4 + 8 + 16 = 28. OPREA05 adds kAntiguo and gets 29.
constexpr int kTrabajo = kDeTrabajo | kAdmiteBaja | kRepetible;

// clang-format off
const std::vector<Caso> kCasos{
    {"OZUNA01", "OZUNA01", 272, kAdmiteBaja, {{7, 25}, {32, 16}, {80, 4}, {84, 2}, {86, 24}}},
    {"OZUNA02", "OZUNA02", 76, kRutaFija | kRepetible},
    {"OZUNA03", "OZUNA03", 140, 0, {{49, 25}, {77, 20}, {97, 10}}},
    {"OZUNA04", "OZUNA04", 104, kRutaFija | kTrabajo},
    {"OZUNA05", "OZUNA05", 279, kTrabajo, {{84, 20}, {104, 88}, {193, 2}, {195, 18}, {213, 40}}},
    {"ozuna10", "OZUNA10", 416, 0, {{52, 300}, {370, 20}, {0, 52}, {0, 52}, {121, 35}, {223, 129},
                                    {52, 50}, {102, 50}, {152, 50}, {202, 50}, {252, 50}}},
    {"OZUNA11", "OZUNA11", 44, kRutaFija},
    {"OZUNA12", "OZUNA12", 140, 0},
    {"Ozuna13", "Ozuna13", 76, kRutaFija | kAdmiteBaja | kRepetible},
    {"Ozuna14", "Ozuna14", 90, 0},
    {"Ozuna15", "Ozuna15", 60, kRutaFija},
    {"Ozuna16", "Ozuna16", 160, kRutaFija},
    {"Ozuna17", "Ozuna17", 60, kRutaFija},
    {"Ozuna18", "Ozuna18", 236, kRutaFija},
    {"Oprea01", "OPREA01", 137, kAntiguo, {{11, 25}, {36, 16}, {60, 4}, {64, 2}, {66, 24}}},
    {"Oprea02", "OPREA02", 104, kAntiguo | kRepetible},
    {"Oprea03", "OPREA03", 144, kAntiguo | kRepetible, {{53, 25}, {81, 20}, {101, 10}}},
    {"Oprea05", "OPREA05", 287, kAntiguo | kTrabajo},
    {"Oprea10", "OPREA10", 25, 0},
};
// clang-format on

class AccesoAArchivo : public Instalacion, public testing::WithParamInterface<Caso> {
 protected:
  static bool es(Rasgo rasgo) { return (GetParam().rasgos & rasgo) != 0; }

  /// A call in the mode that makes the file.
  Estado pedir(Operacion operacion, int llave = 0) {
    // registro_ goes in as the key or the record and comes back holding what was read, so a write
    // after a read sends that record on.
    return acceder(programa_, operacion, registro_.data(), llave,
                   es(kDeTrabajo) ? Modo::kAcelerado : Modo::kNormal);
  }
  // Fills the whole record, keys included. Two records with the same filler therefore clash on key
  // 0 unless it allows duplicates, and '1' sorts before '2'.
  Estado insertar(char relleno = '1') {
    std::ranges::fill(registro_, relleno);
    return pedir(Operacion::kInsertar);
  }
  // Looks up the key that registro_ holds at that moment. Mode kLectura does not make a missing
  // file but answers kNoAbierto.
  Estado consultar() {
    return acceder(programa_, Operacion::kLeerIgual, registro_.data(), 0, Modo::kLectura);
  }
  // The answer is dropped, since a close that fails shows up in errores_. A second close in a row
  // does not reach the record manager.
  void cerrar(int llave = 0) { pedir(Operacion::kCerrar, llave); }

  // Builds a message as errores_ holds it: a failed create on a full disk is operation 14 with
  // status 18, so OPREA01 gives "OPREA01 14 18".
  std::string error(int operacion, int estado) const {
    return unir(GetParam().en_errores, " ", std::to_string(operacion), " ", std::to_string(estado));
  }

  // A failed ASSERT leaves just this function, and the calling test goes on. The entry is looked
  // up under programa_, so a change that renames it has to be the last one in a test.
  void cambiar_catalogo(const std::function<void(RegCatalogoArchivos&)>& cambio) {
    RegCatalogoArchivos entrada{.nombre_catalogo = programa_};
    ASSERT_EQ(acceder("SCONA02", Operacion::kLeerIgual, &entrada), Estado::kCorrecto);
    cambio(entrada);
    ASSERT_EQ(acceder("SCONA02", Operacion::kActualizar, &entrada), Estado::kCorrecto);
  }

  // Members are initialised in the order written. ruta_ needs ruta_catalogo_, which needs
  // ruta_propia_ and programa_, so these four must keep their order.
  const std::string programa_ = en_mayusculas(GetParam().en_bitacora);
  // OZUNA05 works under a path of its own, so a new path in the catalog does not move its file.
  const bool ruta_propia_ = programa_ == "OZUNA05";
  const std::string ruta_catalogo_ =
      ruta_propia_ ? R"(C:\ZOLM\TRIVESCA\TEMP\0000004209050725.DAT)" : ruta_de(programa_);
  /// A work file's is this station's, the only one unless a test starts another.
  const std::string ruta_ = es(kDeTrabajo) ? en_estacion(ruta_catalogo_) : ruta_catalogo_;
  std::string registro_ = std::string(GetParam().longitud, '1');
};

TEST_P(AccesoAArchivo, MakesItsFileAndKeepsItsRecords) {
  ASSERT_EQ(insertar('2'), Estado::kCorrecto);
  const std::string segundo = registro_;
  // The lower key goes in second, so the list expected below proves order by key and not by
  // arrival.
  ASSERT_EQ(insertar('1'), Estado::kCorrecto);
  EXPECT_THAT(leer_ruta(ruta_), ElementsAre(registro_, segundo));

  EXPECT_EQ(pedir(Operacion::kLeerIgual), Estado::kCorrecto);
  EXPECT_EQ(pedir(Operacion::kBorrar), Estado::kCorrecto);
  // registro_ still holds the deleted key of '1's. An equal read finds nothing, while the read for
  // greater or equal moves on to the record of '2's, which has nothing before it.
  EXPECT_EQ(pedir(Operacion::kLeerIgual), Estado::kNoEncontrado);
  EXPECT_EQ(pedir(Operacion::kLeerMayorOIgual), Estado::kCorrecto);
  EXPECT_EQ(registro_, segundo);
  EXPECT_EQ(pedir(Operacion::kLeerAnterior), Estado::kFinDeArchivo);
  EXPECT_EQ(insertar('2'), es(kRepetible) ? Estado::kCorrecto : Estado::kDuplicado);
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_P(AccesoAArchivo, ReadsAMissingFileAsEmptyUntilItIsThere) {
  EXPECT_EQ(consultar(), Estado::kNoAbierto);
  // Uses the opposite of the mode in pedir(), to show that an insert alone is not enough to make
  // the file.
  EXPECT_EQ(acceder(programa_, Operacion::kInsertar, registro_.data(), 0,
                    es(kDeTrabajo) ? Modo::kNormal : Modo::kAcelerado),
            Estado::kNoAbierto);
  EXPECT_FALSE(existe_archivo(ruta_));
  EXPECT_EQ(insertar(), Estado::kCorrecto);
  // The earlier kNoAbierto is not remembered: the same read succeeds once the file exists.
  EXPECT_EQ(consultar(), Estado::kCorrecto);
  EXPECT_THAT(errores_, IsEmpty());
}

// The spy goes in after the insert, so the three entries it collects belong to the read, the
// update and the close.
TEST_P(AccesoAArchivo, LogsEachCallAndHandsItsFieldsBackReset) {
  insertar();
  std::vector<std::string> finales;
  espiar("Smena04", [&](Argumentos argumentos) {
    const std::string_view bitacora = argumento<Texto<325>>(argumentos, 2);
    // The name takes eight places from offset 262, so a seven-letter name brings its own blank.
    // The 21 digits at offset 303 follow it directly.
    finales.push_back(unir(bitacora.substr(262, 8), bitacora.substr(303, 21), " ",
                           argumento<Texto<5>>(argumentos, 1), argumento<Texto<4>>(argumentos, 5),
                           argumento<Texto<3>>(argumentos, 6), " ",
                           argumento<Texto<7>>(argumentos, 4)));
  });
  consultar();
  pedir(Operacion::kActualizar);
  pedir(Operacion::kCerrar, 1);

  const std::string& nombre = GetParam().en_bitacora;
  // The update differs from the read by a 1 in the fourteenth digit. The close, asked for with key
  // 1, differs by 9999999 in the last field.
  EXPECT_THAT(finales, ElementsAre(nombre + " 000000000000000000000 000020000000 0000000",
                                   nombre + " 000000000000010000000 000020000000 0000000",
                                   nombre + " 000000000000000000000 000020000000 9999999"));
}

// The file is made and closed beforehand, so that the calls collected start with a plain open and
// include no create.
TEST_P(AccesoAArchivo, CallsTheRecordManagerInTheFormOfItsGeneration) {
  insertar();
  cerrar();
  std::vector<std::string> llamadas;
  void* bloque = nullptr;
  espiar("_BTRV", [&](Argumentos argumentos) {
    const int operacion = argumento<Binario16>(argumentos, 0).valor();
    // Catalog reads pass through the same entry point. The open whose path matches gives away the
    // position block of the file under test, and calls on other blocks are then ignored.
    if (operacion == 0 && en_mayusculas(argumento<Texto<44>>(argumentos, 5)).starts_with(ruta_)) {
      bloque = argumentos[2];
      EXPECT_EQ(argumento<Binario16>(argumentos, 6).valor(), -2);
      EXPECT_EQ(argumentos[3] == &area_.propietario_btrieve, programa_.starts_with("OZUN"));
    }
    if (argumentos[2] != bloque) return;
    EXPECT_THAT(argumentos, SizeIs(es(kAntiguo) ? 7 : 9));
    llamadas.push_back(std::to_string(operacion));
  });
  consultar();
  pedir(Operacion::kLeerIgual);
  cerrar();
  cerrar();
  if (es(kAntiguo)) {
    // Two closes were asked for, yet a single operation 1 arrives. The newer programs also send
    // operation 27 after the first read, which was made in mode kLectura.
    EXPECT_THAT(llamadas, ElementsAre("0", "5", "5", "1"));
  } else {
    EXPECT_THAT(llamadas, ElementsAre("0", "5", "27", "5", "1"));
  }
  // The spy holds references to llamadas and bloque, so it is removed before they go out of scope.
  sustituir("_BTRV", {});
}

TEST_P(AccesoAArchivo, CleansItsTextsBeforeAWriteOnly) {
  // Neighbouring bytes differ and the pattern repeats after 23 letters, A to W, so a text taken
  // from a shifted offset or with a wrong length does not match.
  for (std::size_t i = 0; i < registro_.size(); ++i) registro_[i] = static_cast<char>('A' + i % 23);
  std::vector<Texto<4096>> esperados;
  std::string limpio = registro_;
  // Ranges can repeat or overlap, so each expected text includes the changes made by those before
  // it. OZUNA10 cleans bytes 0 to 51 twice: byte 51 is 'F' the first time (51 % 23 = 5) and 'G'
  // the second.
  for (const auto& [inicio, largo] : GetParam().limpiados) {
    esperados.emplace_back(limpio.substr(inicio, largo));
    ++limpio[inicio + largo - 1];
  }
  std::vector<Texto<4096>> recibidos;
  // Stands in for the clean-up with a visible change, one added to the last byte of the text. This
  // shows both the order of the calls and that the changed text is what gets stored.
  sustituir("QUITA", [&](Argumentos argumentos) {
    auto& texto = argumento<Texto<4096>>(argumentos, 1);
    recibidos.push_back(texto);
    ++texto[static_cast<std::size_t>(argumento<Binario32>(argumentos, 2).valor() - 1)];
    return 0;
  });
  ASSERT_EQ(pedir(Operacion::kInsertar), Estado::kCorrecto);
  // A clean-up during this read would add to recibidos and break the comparison below.
  ASSERT_EQ(pedir(Operacion::kLeerIgual), Estado::kCorrecto);
  EXPECT_EQ(recibidos, esperados);
  // These two stamp the record themselves, so it cannot equal the merely cleaned one.
  const bool sellado = programa_ == "OPREA02" || programa_ == "OPREA03";
  EXPECT_TRUE(sellado || registro_ == limpio) << registro_;

  ASSERT_EQ(pedir(Operacion::kActualizar), Estado::kCorrecto);
  ASSERT_EQ(pedir(Operacion::kBorrar), Estado::kCorrecto);
  // The insert and the update clean once each and the delete not at all: OZUNA01, with five texts,
  // reaches ten.
  EXPECT_THAT(recibidos, SizeIs(2 * esperados.size()));
}

// The texts are cleaned between the open and each attempt of the write; the stamps come first.
TEST_P(AccesoAArchivo, CleansItsTextsOnlyOnceItsFileIsOpenAndBeforeEachAttempt) {
  // Makes the file first, so that the next insert has to open it and meets the failure planted
  // there.
  ASSERT_EQ(insertar(), Estado::kCorrecto);
  cerrar();
  int limpiezas = 0;
  espiar("QUITA", [&](Argumentos) { ++limpiezas; });
  const int por_escritura = static_cast<int>(GetParam().limpiados.size());
  fallar_btrv(ruta_, Operacion::kAbrir, Estado::kErrorDeDisco, 0, /*veces=*/1);
  EXPECT_EQ(insertar('2'), Estado::kErrorDeDisco);
  EXPECT_EQ(limpiezas, 0);
  if (programa_ == "OPREA02" || programa_ == "OPREA03") {
    EXPECT_NE(registro_, std::string(registro_.size(), '2')) << "the stamps come before the open";
  }

  // The newer programs clean for the refused attempt and again for the repeat, so OZUNA03 with
  // three texts counts six. OPREA03 returns the lock after one attempt and counts three.
  fallar_btrv(ruta_, Operacion::kInsertar, Estado::kBloqueado, 0, /*veces=*/1);
  insertar('2');
  EXPECT_EQ(limpiezas, (es(kAntiguo) ? 1 : 2) * por_escritura);
}

TEST_P(AccesoAArchivo, ReadsNothingPastTheRecordOfAnOpenOrACreate) {
  insertar();
  // The record ends where readable memory ends, so that reading past it stops the test.
  const auto pagina = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* const memoria =
      mmap(nullptr, 2 * pagina, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memoria, MAP_FAILED);
  // Unmaps the pages on every way out, including a failed ASSERT below.
  const AlSalir liberar{[&] { munmap(memoria, 2 * pagina); }};
  char* const fin = static_cast<char*>(memoria) + pagina;
  ASSERT_EQ(mprotect(fin, pagina, PROT_NONE), 0);
  // The last byte of the record is the last readable one. With pages of 4096 bytes, a record of 44
  // starts at 4052.
  char* const registro = fin - registro_.size();
  for (const auto operacion : {Operacion::kAbrir, Operacion::kCrear}) {
    std::fill(registro, fin, '1');
    EXPECT_FALSE(correcto(acceder(programa_, operacion, registro)));
  }
  // The refused create must not have replaced the file, so the record from the insert is still
  // there.
  EXPECT_THAT(leer_ruta(ruta_), SizeIs(1));
}

// No file exists at the new path, so a program that asks the catalog again at the reopen answers
// kNoAbierto.
TEST_P(AccesoAArchivo, FollowsTheCatalogAtAReopenUnlessItsPathIsFixed) {
  insertar();
  cerrar();
  cambiar_catalogo([](auto& entrada) { entrada.ruta_catalogo = R"(d:\otra\ruta.dat)"; });
  EXPECT_EQ(consultar(), es(kRutaFija) || ruta_propia_ ? Estado::kCorrecto : Estado::kNoAbierto);
}

TEST_P(AccesoAArchivo, RemovesItsFileOnRequestOnlyIfItIsOneThatMay) {
  insertar();
  cerrar();
  EXPECT_TRUE(existe_archivo(ruta_));
  // The file is already closed here. The request to delete it is honoured all the same, and the
  // insert after it succeeds with or without the old file.
  cerrar(9999);
  EXPECT_NE(existe_archivo(ruta_), es(kAdmiteBaja));
  EXPECT_EQ(insertar('2'), Estado::kCorrecto);
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_P(AccesoAArchivo, WaitsOutALockOrReturnsItQuietly) {
  insertar('2');
  cerrar();
  // The newer programs keep trying through all fifty locks, while the older ones hand back the
  // first.
  fallar_btrv(ruta_, Operacion::kInsertar, Estado::kBloqueado, 0, /*veces=*/50);
  EXPECT_EQ(insertar(), es(kAntiguo) ? Estado::kBloqueado : Estado::kCorrecto);
  EXPECT_THAT(errores_, IsEmpty());
}

// The record manager itself stores a batch before it answers a close; any 84 is another's.
TEST_P(AccesoAArchivo, ShowsALockThatACloseMeetsInEveryMode) {
  insertar();
  cerrar();
  // Each round opens the file by a read in its own mode and then closes it. Even the programs that
  // wait out a lock on a write show this one.
  for (const Modo modo : {Modo::kAcelerado, Modo::kLectura, Modo::kNormal}) {
    fallar_btrv(ruta_, Operacion::kCerrar, Estado::kBloqueado, 0, /*veces=*/1);
    acceder(programa_, Operacion::kLeerIgual, registro_.data(), 0, modo);
    cerrar();
  }
  EXPECT_THAT(errores_, ElementsAre(error(1, 84), error(1, 84), error(1, 84)));
}

TEST_P(AccesoAArchivo, ReopensALostFileWithItsRecordsOrShowsTheLoss) {
  pedir(Operacion::kLeerIgual);
  cerrar();
  // Lets one insert through and loses the file at the second, so there is already a record that
  // the reopened file must still hold.
  fallar_btrv(ruta_, Operacion::kInsertar, Estado::kArchivoPerdido, /*tras=*/1, /*veces=*/1);
  insertar('1');
  // Moves the clock on before the loss. Both records are still expected at ruta_, so the reopen
  // must not end up at another path.
  fijar_reloj(Instante{kAhora.fecha, "10000000"});
  EXPECT_EQ(insertar('2'), es(kAntiguo) ? Estado::kArchivoPerdido : Estado::kCorrecto);
  EXPECT_THAT(leer_ruta(ruta_), SizeIs(es(kAntiguo) ? 1 : 2));
  // A vector of length zero stands for no message at all, which is what the newer programs must
  // show.
  EXPECT_THAT(errores_, ElementsAreArray(std::vector(es(kAntiguo) ? 1 : 0, error(2, 3006))));
}

TEST_P(AccesoAArchivo, RepeatsAConflictingUpdateOrShowsIt) {
  insertar();
  ASSERT_EQ(pedir(Operacion::kLeerIgual), Estado::kCorrecto);
  std::string ajeno = registro_;
  ArchivoDirecto archivo;
  ASSERT_EQ(archivo.abrir(Btrv{}, ruta_, Modo::kNormal, ajeno), Estado::kCorrecto);
  // Changes the record through a second handle after the program has read it, which is what makes
  // the program's next write conflict. Only the last byte changes, so the key stays the same and
  // the next round finds the record again.
  const auto interferir = [&](char ultimo) {
    ASSERT_EQ(archivo.operar(Operacion::kLeerIgual), Estado::kCorrecto);
    ajeno.back() = ultimo;
    ASSERT_EQ(archivo.operar(Operacion::kActualizar), Estado::kCorrecto);
  };
  interferir('A');
  registro_.back() = 'P';
  EXPECT_EQ(pedir(Operacion::kActualizar), es(kAntiguo) ? Estado::kConflicto : Estado::kCorrecto);
  EXPECT_EQ(leer_ruta(ruta_).at(0).back(), es(kAntiguo) ? 'A' : 'P');
  EXPECT_THAT(errores_, ElementsAreArray(std::vector(es(kAntiguo) ? 1 : 0, error(3, 80))));

  interferir('B');
  // A delete is not repeated by either generation, so the conflict is returned and shown. Contains
  // is used because the older programs already have a message from the update.
  EXPECT_EQ(pedir(Operacion::kBorrar), Estado::kConflicto);
  EXPECT_THAT(errores_, testing::Contains(error(4, 80)));
}

TEST_P(AccesoAArchivo, AnswersAndShowsEachFailureOfStorage) {
  fallar_btrv(ruta_, Operacion::kCrear, Estado::kDiscoLleno);
  EXPECT_EQ(insertar(), Estado::kDiscoLleno);
  EXPECT_THAT(errores_, testing::Contains(error(14, 18)).Times(1));
  // Status 25 is kCreacionInvalida. It must not appear in place of, or next to, the real cause.
  EXPECT_THAT(errores_, Each(testing::Not(error(14, 25))));

  // Takes away the planted failure, so that the file can be made for the second half.
  sustituir("_BTRV", {});
  insertar();
  cerrar();
  errores_.clear();
  for (const auto operacion : {Operacion::kAbrir, Operacion::kLeerIgual, Operacion::kCerrar}) {
    fallar_btrv(ruta_, operacion, Estado::kErrorDeDisco);
    // A failure planted on the close leaves the read itself correct. It then shows in the cerrar()
    // that follows.
    EXPECT_EQ(correcto(consultar()), operacion == Operacion::kCerrar);
    cerrar();
  }
  EXPECT_THAT(errores_, ElementsAre(error(0, 2), error(5, 2), error(1, 2)));
}

TEST_P(AccesoAArchivo, RefusesACatalogEntryThatItCannotUse) {
  cambiar_catalogo([](auto& entrada) { entrada.longitud_catalogo.incrementar(); });
  EXPECT_EQ(insertar(), Estado::kLongitudErronea);
  EXPECT_EQ(consultar(), Estado::kLongitudErronea);
  // The length in the entry is still one too large, so kRutaInvalida also shows that an empty path
  // is judged before the length.
  cambiar_catalogo([](auto& entrada) { entrada.ruta_catalogo = ""; });
  EXPECT_EQ(insertar(), Estado::kRutaInvalida);
  cambiar_catalogo([](auto& entrada) { entrada.nombre_catalogo = "OTRO"; });
  EXPECT_EQ(consultar(), Estado::kRutaInvalida);
  EXPECT_THAT(errores_, ElementsAre(error(0, 22), error(0, 22), error(0, 11), error(0, 11)));
  EXPECT_FALSE(existe_archivo(ruta_));
}

std::vector<Caso> casos_con(const std::vector<std::string>& nombres) {
  std::vector<Caso> casos;
  for (const auto& nombre : nombres) {
    // The result of the search is dereferenced directly, so each name must be in kCasos exactly as
    // en_errores spells it: Ozuna13, not OZUNA13.
    casos.push_back(*std::ranges::find(kCasos, nombre, &Caso::en_errores));
  }
  return casos;
}

INSTANTIATE_TEST_SUITE_P(, AccesoAArchivo, testing::ValuesIn(kCasos),
                         testing::PrintToStringParamName());

// For files that all stations share under one path. The tests of the base class are not run again
// for it, as googletest ties them to that class's own list.
class ArchivoDeDatos : public AccesoAArchivo {};

TEST_P(ArchivoDeDatos, IsMadeOnceWhenTwoStationsMissItTogether) {
  // The other station finds the file missing, and goes on only when this one has written to it.
  OtraEstacion otra(*this, [&](const Enlace& enlace) {
    // Holds the other station between learning that the file is missing and acting on it. The real
    // EXIST runs first, so the answer is out of date by the time the station goes on. The flag is
    // cleared at the first call for this path, and later calls pass without waiting.
    sustituir("EXIST", [&, primera = true](Argumentos argumentos) mutable {
      llamar_con("EXIST", argumentos);
      if (argumento<Texto<44>>(argumentos, 0) == ruta_ && std::exchange(primera, false)) {
        enlace.avisar();
        EXPECT_TRUE(enlace.esperar());
      }
      return 0;
    });
    EXPECT_EQ(insertar('2'), Estado::kCorrecto);
  });
  ASSERT_TRUE(otra.esperar());
  EXPECT_EQ(insertar('1'), Estado::kCorrecto);
  cerrar();
  otra.avisar();
  EXPECT_TRUE(otra.terminar());
  // One record from each station: the second to arrive must not make the file afresh over the
  // first record.
  EXPECT_THAT(leer_ruta(ruta_), SizeIs(2));
}

TEST_P(ArchivoDeDatos, IsNotLeftHalfMadeByAStationThatDies) {
  OtraEstacion otra(*this, [&](const Enlace& enlace) {
    // Stops the other station at the first call that finds the file on disk, while its insert is
    // still under way, and it is killed there.
    espiar("_BTRV", [&](Argumentos) {
      if (!existe_archivo(ruta_)) return;
      enlace.avisar();
      enlace.esperar();
    });
    insertar();
  });
  ASSERT_TRUE(otra.esperar());
  otra.matar();
  EXPECT_FALSE(existe_archivo(ruta_));
  EXPECT_EQ(insertar(), Estado::kCorrecto);
}

TEST_P(ArchivoDeDatos, IsMadeInsideTheCallersTransaction) {
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
  EXPECT_EQ(insertar('1'), Estado::kCorrecto);
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kAbortarTransaccion), Estado::kCorrecto);
  EXPECT_FALSE(existe_archivo(ruta_));
  // The older programs need a close before they can make the file again. The others notice the
  // loss by themselves.
  if (es(kAntiguo)) cerrar();
  EXPECT_EQ(insertar('2'), Estado::kCorrecto);
  EXPECT_THAT(leer_ruta(ruta_), ElementsAre(registro_));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_P(ArchivoDeDatos, IsNeverMadeUnderACutPath) {
  // 3 + 39 = 42 characters, and the catalog gets one more, 43. A file under the first 42 would be
  // at the wrong place, so the create has to be refused.
  const std::string cortada = R"(C:\)" + std::string(39, 'X');
  cambiar_catalogo([&](auto& entrada) { entrada.ruta_catalogo = cortada + "Y"; });
  EXPECT_EQ(insertar(), Estado::kCreacionInvalida);
  EXPECT_THAT(errores_, ElementsAre(error(14, 25)));
  EXPECT_FALSE(existe_archivo(cortada));
}

INSTANTIATE_TEST_SUITE_P(, ArchivoDeDatos,
                         testing::ValuesIn(casos_con({"OZUNA02", "OZUNA03", "OPREA03"})),
                         testing::PrintToStringParamName());

// For files that belong to one station, start empty at each open and are deleted on request.
class ArchivoDeTrabajo : public AccesoAArchivo {};

TEST_P(ArchivoDeTrabajo, StartsEmptyAndIsReadByTheKeyInsideItsRecord) {
  // Offset of the first byte of key 1, counted from 0.
  const std::size_t lugar = programa_ == "OZUNA04" ? 16 : programa_ == "OZUNA05" ? 18 : 22;
  insertar('7');
  cerrar();
  for (const char* llaves : {"1C", "2A", "3B"}) {
    registro_[0] = llaves[0];
    registro_[lugar] = llaves[1];
    ASSERT_EQ(pedir(Operacion::kInsertar), Estado::kCorrecto);
  }
  // Three and not four: the record of '7's is gone, because the file was emptied when it was
  // opened again.
  EXPECT_THAT(leer_ruta(ruta_), SizeIs(3));

  std::string orden;
  // registro_ still holds the last insert, with 'B' in key 1. The read starts at "3B" and goes on
  // to "1C", past neither "2A" nor the order of key 0, hence "31".
  for (Estado estado = pedir(Operacion::kLeerMayorOIgual, 1); correcto(estado);
       estado = pedir(Operacion::kLeerSiguiente, 1)) {
    orden += registro_[0];
  }
  EXPECT_EQ(orden, "31");
}

TEST_P(ArchivoDeTrabajo, FailsUntilItIsClosedOnceItIsGone) {
  insertar();
  ASSERT_EQ(consultar(), Estado::kCorrecto);
  ASSERT_EQ(quitar_archivo(ruta_), Estado::kCorrecto);
  const Estado fallo = es(kAntiguo) ? Estado::kArchivoPerdido : Estado::kArchivoInexistente;
  // Asks twice, to show that the first failure does not quietly lead to a new file. The records
  // are lost, and just a close lets the program start again.
  EXPECT_EQ(insertar(), fallo);
  EXPECT_EQ(insertar(), fallo);
  EXPECT_EQ(consultar(), fallo);
  EXPECT_THAT(errores_, SizeIs(3));
  EXPECT_FALSE(existe_archivo(ruta_));
  cerrar(9999);
  EXPECT_EQ(insertar(), Estado::kCorrecto);
}

// Also for one user on two stations, at the same hundredth of a second.
TEST_P(ArchivoDeTrabajo, IsEachStationsOwnAndLeavesNothingBehind) {
  // The other station makes its file first, so it holds the first number.
  OtraEstacion otra(*this, [&](const Enlace& enlace) {
    EXPECT_EQ(insertar('1'), Estado::kCorrecto);
    enlace.avisar();
    // Meanwhile this station makes, reads and deletes its own file. The single record here must
    // survive that.
    EXPECT_TRUE(enlace.esperar());
    EXPECT_EQ(consultar(), Estado::kCorrecto);
    EXPECT_EQ(pedir(Operacion::kLeerSiguiente), Estado::kFinDeArchivo);
    cerrar(9999);
    EXPECT_THAT(errores_, IsEmpty());
  });
  ASSERT_TRUE(otra.esperar());
  // This station comes second, so its file carries number 2.
  const std::string propia = en_estacion(ruta_, 2);
  EXPECT_EQ(insertar('2'), Estado::kCorrecto);
  cerrar();
  EXPECT_THAT(leer_ruta(propia), ElementsAre(std::string(registro_.size(), '2')));
  cerrar(9999);
  otra.avisar();
  EXPECT_TRUE(otra.terminar());
  EXPECT_FALSE(existe_archivo(ruta_));
  EXPECT_FALSE(existe_archivo(propia));
  EXPECT_THAT(errores_, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(, ArchivoDeTrabajo,
                         testing::ValuesIn(casos_con({"OZUNA04", "OZUNA05", "OPREA05"})),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace zun
