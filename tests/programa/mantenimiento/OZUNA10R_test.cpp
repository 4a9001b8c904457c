/*
 * Checks that OZUNA10R rebuilds the file of OZUNA10 with its current keys and loses no record on
 * the way. The program copies the records into a work file named 00000007, then removes the old
 * file and renames the copy to its path. Every test starts from a file in the old form, runs
 * reconstruir() and compares records, messages and leftovers. Failures are placed at one step
 * after another, including a station that dies and one that writes in the middle of the exchange.
 */
#include "COPYS/servicios.h"
#include "plataforma/estructura.h"
#include "tests/programa/mantenimiento/mantenimiento.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string detalle(char relleno) { return std::string(416, relleno); }

class Ozuna10r : public Mantenimiento {
 protected:
  // The file is created through a helper because the ASSERT macros return without a value, which a
  // constructor does not allow.
  Ozuna10r() { crear_antiguo(detalles_); }

  /// The file with nothing but a key 0 that allows duplicates.
  static void crear_antiguo(const Registros& contenido) {
    // Key 0 covers the first 52 bytes. As it allows duplicates, the old file can hold records that
    // the new one refuses.
    const Estructura estructura{416, {llave_repetible({{1, 52}})}};
    ASSERT_EQ(Btrv{}.crear(ruta_de("OZUNA10"), estructura.codificar()), Estado::kCorrecto);
    llenar("OZUNA10", contenido);
  }

  bool reconstruir() {
    errores_.clear();
    llamar("OZUNA10R", area_);
    // The outcome is read from the cancellation flag of the shared area, not from a returned
    // value.
    return !area_.cancelado();
  }

  static bool tiene_llaves_nuevas() {
    std::string registro = detalle(' ');
    ArchivoDirecto archivo;
    EXPECT_EQ(archivo.abrir(Btrv::de_indexados(), ruta_de("OZUNA10"), Modo::kLectura, registro),
              Estado::kCorrecto);
    // Only the status for a key that does not exist counts as old. An empty file with the current
    // keys gives another status and still counts as new.
    return archivo.operar(Operacion::kLeerPrimero, 3) != Estado::kLlaveInexistente;
  }

  void comprobar_que_nada_se_pierde() const {
    EXPECT_EQ(registros("OZUNA10"), detalles_);
    // The work file must be gone as well, whether the rebuild succeeded or was undone.
    EXPECT_FALSE(existe_archivo("00000007"));
  }

  static void fallar_utilidad(const char* programa) {
    sustituir(programa, [](Argumentos argumentos) {
      // The result is the last argument of the utility. The replacement reports a failure and does
      // no work.
      argumento<Resultado>(argumentos, argumentos.size() - 1) = "02";
      return 0;
    });
  }

  // In ascending order of their bytes, the order in which the file is expected to give them back.
  // The extreme fillers would reveal a copy that starts or ends one record off.
  Registros detalles_{detalle('\0'), detalle(' '), detalle('1'), detalle('\xFF')};
};

TEST_F(Ozuna10r, CopiesEveryRecordIntoAFileWithTheCurrentKeys) {
  // A cancellation left by earlier work must not be taken for a failure of this run.
  area_.marcar_cancelacion();
  EXPECT_TRUE(reconstruir());
  comprobar_que_nada_se_pierde();
  EXPECT_TRUE(tiene_llaves_nuevas());
  EXPECT_EQ(area_.nombre_programa_actual, "OZUNA10R");
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozuna10r, QuietlyLeavesAnEmptyMissingOrUncataloguedFile) {
  crear_antiguo({});
  EXPECT_TRUE(reconstruir());
  // An empty file is not rebuilt and keeps its old key, yet the run counts as a success.
  EXPECT_FALSE(tiene_llaves_nuevas());
  quitar_archivo(ruta_de("OZUNA10"));
  EXPECT_TRUE(reconstruir());
  EXPECT_FALSE(existe_archivo(ruta_de("OZUNA10")) || existe_archivo("00000007"));
  descatalogar("OZUNA10");
  // A missing file is accepted, but a missing catalogue entry ends cancelled.
  EXPECT_FALSE(reconstruir());
}

TEST_F(Ozuna10r, EndsCancelledWithoutAMessageWhenTheFileCannotBeSearched) {
  catalogar({.nombre_catalogo = "OZUNA10", .longitud_catalogo = 416});
  // These two statuses on the first search cancel in silence, whereas a disk error at the same
  // step is reported, as the table of failing steps below shows.
  for (const Estado estado : {Estado::kNoAbierto, Estado::kLlaveInexistente}) {
    fallar_btrv("OZUNA10", Operacion::kLeerMayorOIgual, estado);
    EXPECT_FALSE(reconstruir());
    EXPECT_THAT(errores_, IsEmpty());
    comprobar_que_nada_se_pierde();
  }
}

TEST_F(Ozuna10r, RefusesADuplicateKeyAndAWrongRecordLength) {
  // Differs from its neighbour only in the last byte, far beyond the 52 of the key: two different
  // records with equal keys.
  detalles_.push_back(detalle('\xFF').replace(415, 1, "2"));
  crear_antiguo(detalles_);
  EXPECT_FALSE(reconstruir());
  EXPECT_THAT(errores_, ElementsAre("OZUNA10 2 5"));
  catalogar({.nombre_catalogo = "OZUNA10", .longitud_catalogo = 400});
  EXPECT_FALSE(reconstruir());
  // The records are 416 bytes long and the catalogue says 400, so the file is refused when it is
  // opened.
  EXPECT_THAT(errores_, ElementsAre("OZUNA10 0 22"));
  comprobar_que_nada_se_pierde();
}

TEST_F(Ozuna10r, KeepsTheOldFileWhenAStepFails) {
  const struct {
    const char* ruta;
    Operacion operacion;
    // The message names OZUNA10 even when the work file fails, followed by the operation and the
    // status. An empty path stands for the transaction calls, which belong to no file.
    const char* error;
  } casos[] = {{"", Operacion::kIniciarTransaccion, "OZUNA10 19 2"},
               {"OZUNA10", Operacion::kAbrir, "OZUNA10 0 2"},
               {"00000007", Operacion::kCrear, "OZUNA10 14 25"},
               {"00000007", Operacion::kAbrir, "OZUNA10 0 2"},
               {"OZUNA10", Operacion::kLeerMayorOIgual, "OZUNA10 9 2"},
               {"OZUNA10", Operacion::kLeerSiguiente, "OZUNA10 6 2"},
               {"00000007", Operacion::kInsertar, "OZUNA10 2 2"},
               {"00000007", Operacion::kCerrar, "OZUNA10 1 2"},
               {"", Operacion::kTerminarTransaccion, "OZUNA10 20 2"}};
  catalogar({.nombre_catalogo = "OZUNA10", .longitud_catalogo = 416});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.error);
    fallar_btrv(caso.ruta, caso.operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(reconstruir());
    EXPECT_THAT(errores_, ElementsAre(caso.error));
    comprobar_que_nada_se_pierde();
    // The old key shows that the original file is still in place, not a copy of it.
    EXPECT_FALSE(tiene_llaves_nuevas());
  }
}

TEST_F(Ozuna10r, KeepsEveryRecordAtTheCatalogPathWhenTheRenameFails) {
  fallar_utilidad("RENAME");
  for (const std::string_view transaccion : {"own", "none", "caller's"}) {
    SCOPED_TRACE(transaccion);
    // The value 2 makes the program work without a transaction of its own.
    area_.ind_transaccion = transaccion == "none" ? "2" : "";
    if (transaccion == "caller's") Btrv{}.transaccion(Operacion::kIniciarTransaccion);
    EXPECT_FALSE(reconstruir());
    // Ending a transaction succeeds only if one is open. So the caller's must survive the failed
    // run, and the program's own must not be left behind.
    EXPECT_EQ(correcto(Btrv{}.transaccion(Operacion::kTerminarTransaccion)),
              transaccion == "caller's");
    EXPECT_THAT(errores_, ElementsAre("OZUNA10 3 2"));
    comprobar_que_nada_se_pierde();
  }
}

TEST_F(Ozuna10r, KeepsTheCopyWhenItCannotBePutBackEither) {
  fallar_utilidad("RENAME");
  // After the failed rename the records are inserted again at the old path; this makes that fail
  // too.
  fallar_btrv("OZUNA10", Operacion::kInsertar, Estado::kDiscoLleno);
  Btrv{}.transaccion(Operacion::kIniciarTransaccion);
  EXPECT_FALSE(reconstruir());
  EXPECT_THAT(errores_, ElementsAre("OZUNA10 3 2", "OZUNA10 2 18"));
  // The copy is now the one complete set of records, so it must not be deleted.
  EXPECT_EQ(leer_ruta("00000007"), detalles_);
  // Undoing the caller's transaction brings the old file back and takes the work file away.
  Btrv{}.transaccion(Operacion::kAbortarTransaccion);
  comprobar_que_nada_se_pierde();
}

TEST_F(Ozuna10r, LosesNothingWhenTheStationDiesBetweenTheRemovalAndTheRename) {
  for (const char* ind_transaccion : {" ", "2"}) {
    area_.ind_transaccion = ind_transaccion;
    OtraEstacion otra{*this, [&](const Enlace& enlace) {
                        // Halts the other station when it asks for the rename, with the old file
                        // already removed.
                        espiar("RENAME", [&](Argumentos) { hacer_alto(enlace); });
                        reconstruir();
                      }};
    ASSERT_TRUE(otra.esperar());
    // Checked while the other station is halted, and again after its death: the records must be
    // there for this one at both moments.
    comprobar_que_nada_se_pierde();
    otra.matar();
    comprobar_que_nada_se_pierde();
  }
  EXPECT_TRUE(reconstruir());
}

// A station that opens the file before its removal keeps it from being replaced; one that opens it
// later finds it gone, and writes to the new one.
TEST_F(Ozuna10r, LosesNoDetailThatAnotherStationWritesMeanwhile) {
  area_.ind_transaccion = "2";
  for (const std::string_view antes_de : {"REMOVE", "RENAME"}) {
    SCOPED_TRACE(antes_de);
    crear_antiguo(detalles_);
    catalogar({.nombre_catalogo = "OZUNA10", .longitud_catalogo = 416});
    OtraEstacion cajero{*this, [&](const Enlace& enlace) {
                          enlace.esperar();
                          espiar("_BTRV", [&](Argumentos a) {
                            // Signals as the insertion is requested, when the cashier's station
                            // already has the file open; the rebuild goes on from there.
                            if (pide(a, Operacion::kInsertar)) enlace.avisar();
                          });
                          cargar("OZUNA10", relleno_de<Texto<416>>('0'));
                        }};
    espiar(std::string(antes_de), [&, primera = true](Argumentos) mutable {
      // Hands over to the cashier only at the first call of the utility; exchange() clears the
      // flag as it reads it.
      if (std::exchange(primera, false)) hacer_alto(cajero);
    });
    const bool reemplazable = antes_de == "RENAME";
    EXPECT_EQ(reconstruir(), reemplazable);
    // If the cashier opened the old file before its removal, the removal is refused with status 85
    // and the old file stays.
    EXPECT_EQ(errores_, reemplazable ? Registros{} : Registros{"OZUNA10 4 85"});
    EXPECT_TRUE(cajero.terminar());
    EXPECT_EQ(tiene_llaves_nuevas(), reemplazable);
    // In both cases the cashier's record takes its place between the blanks and the ones,
    // whichever file received it.
    EXPECT_THAT(registros("OZUNA10"), ElementsAre(detalle('\0'), detalle(' '), detalle('0'),
                                                  detalle('1'), detalle('\xFF')));
  }
}

}  // namespace
}  // namespace zun
