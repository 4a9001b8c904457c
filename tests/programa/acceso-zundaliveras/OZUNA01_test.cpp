// The read cache of the contribution parameters.
#include <chrono>

#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr const char* kAuxiliar = R"(C:\ZOLM\DATOS\OZUNA01.ACT)";

// Starts with one record, 0001/000 "SOLES", and the cache switched on by the "|" in the area; a
// space there switches it off. The cache is a file of its own, so the tests can look into it apart
// from the parameter file.
class Ozuna01 : public Instalacion {
 protected:
  Ozuna01() {
    cargar("OZUNA01", RegParametroZundaliver{"0001", "000", "SOLES"});
    area_.ind_lectura_auxiliar = "|";
  }

  /// The description of a currency's parameters, or else the status.
  std::string leer(const char* moneda = "000") {
    RegParametroZundaliver parametro{"0001", moneda};
    const Estado estado = acceder("OZUNA01", Operacion::kLeerIgual, &parametro, 0, Modo::kLectura);
    return correcto(estado) ? std::string(parametro.descripcion_parametro.recortado())
                            : testing::PrintToString(estado);
  }

  // An update needs a current record, so the record is read first, with an operation other than
  // the `kLeerIgual` that the cache answers.
  void renombrar(const char* descripcion) {
    RegParametroZundaliver parametro{"0001", "000"};
    cerrar();
    ASSERT_EQ(acceder("OZUNA01", Operacion::kLeerMayorOIgual, &parametro), Estado::kCorrecto);
    parametro.descripcion_parametro = descripcion;
    ASSERT_EQ(acceder("OZUNA01", Operacion::kActualizar, &parametro), Estado::kCorrecto);
  }

  // Key 0 just closes; 9999 also removes the files, unless the special process in the area forbids
  // it.
  void cerrar(int llave = 0) {
    RegParametroZundaliver sin_uso;
    acceder("OZUNA01", Operacion::kCerrar, &sin_uso, llave);
  }
};

TEST_F(Ozuna01, AnswersASecondReadWithoutTheParameterFile) {
  EXPECT_EQ(leer(), "SOLES");
  EXPECT_EQ(leer("001"), "status 4");
  EXPECT_EQ(leer_ruta(kAuxiliar), leer_ruta(ruta_de("OZUNA01")));

  cerrar();
  fallar_btrv("OZUNA01", Operacion::kAbrir, Estado::kErrorDeDisco);
  EXPECT_EQ(leer(), "SOLES");
  // A record missing from the cache is not taken as absent: the parameter file is asked, and its
  // failure to open is what comes back.
  EXPECT_EQ(leer("001"), "status 2");
  area_.ind_lectura_auxiliar = " ";
  EXPECT_EQ(leer(), "status 2");
}

TEST_F(Ozuna01, EmptiesTheCacheAfterEveryWriteWhateverItsOutcome) {
  RegParametroZundaliver parametro{"0001", "000"};
  for (const auto operacion : {Operacion::kInsertar, Operacion::kActualizar, Operacion::kBorrar}) {
    leer();
    ASSERT_THAT(leer_ruta(kAuxiliar), SizeIs(1));
    // Closing loses the current record, so the update and the delete are bound to fail; the insert
    // fails because the key exists. The cache must be emptied all the same.
    cerrar();
    EXPECT_EQ(acceder("OZUNA01", operacion, &parametro),
              operacion == Operacion::kInsertar ? Estado::kDuplicado : Estado::kSinRegistroActual);
    EXPECT_THAT(leer_ruta(kAuxiliar), IsEmpty());
  }
}

TEST_F(Ozuna01, AChangeOrARemovalReachesAStationThatHoldsTheCacheOpen) {
  OtraEstacion otra(*this, [&](const Enlace& enlace) {
    // The expected answers follow the steps of the first station: the record as loaded, then
    // renamed, then gone with its file after the close with 9999.
    for (const char* esperado : {"SOLES", "NUEVOS SOLES", "status 4"}) {
      EXPECT_TRUE(enlace.esperar());
      EXPECT_EQ(leer(), esperado);
      enlace.avisar();
    }
  });
  const auto dejar_leer = [&] {
    // Filled from here, so that the other station never opens the parameter file itself.
    leer();
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
  };
  dejar_leer();
  renombrar("NUEVOS SOLES");
  dejar_leer();
  cerrar(9999);
  dejar_leer();
  EXPECT_TRUE(otra.terminar());
}

TEST_F(Ozuna01, AWriteAfterACachedReadActsOnTheRecordThatWasRead) {
  cargar("OZUNA01", RegParametroZundaliver{"0001", "001", "DOLARES"});
  const auto descripciones = [] {
    std::vector<std::string> textos;
    for (const auto& parametro : todos<RegParametroZundaliver>("OZUNA01")) {
      textos.emplace_back(parametro.descripcion_parametro.recortado());
    }
    return textos;
  };
  // If these acted on the record manager's own last position, 000, the next record would be 001
  // instead of the end of the file, and the update would rename "SOLES".
  const std::vector<std::pair<Operacion, Estado>> casos{
      {Operacion::kLeerSiguiente, Estado::kFinDeArchivo},
      {Operacion::kActualizar, Estado::kCorrecto},
      {Operacion::kBorrar, Estado::kCorrecto}};
  for (const auto& [operacion, esperado] : casos) {
    // The last read is answered by the cache, after the record manager has read another record.
    for (const char* moneda : {"001", "000", "001"}) {
      RegParametroZundaliver parametro{"0001", moneda};
      ASSERT_EQ(acceder("OZUNA01", Operacion::kLeerIgual, &parametro), Estado::kCorrecto);
    }
    RegParametroZundaliver parametro{"0001", "001", "EUROS"};
    EXPECT_EQ(acceder("OZUNA01", operacion, &parametro), esperado) << numero_de(operacion);
    if (operacion == Operacion::kActualizar) {
      EXPECT_THAT(descripciones(), ElementsAre("SOLES", "EUROS"));
    }
  }
  EXPECT_THAT(descripciones(), ElementsAre("SOLES"));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozuna01, TheOrderEmptiesTheCacheAndDoesNothingElse) {
  leer();
  area_.orden_auxiliares = "BORRADO AUXILIARES";
  // Any call to this program during the order fails the test.
  espiar("Smena04", [](Argumentos) { ADD_FAILURE(); });
  RegParametroZundaliver parametro{"0001", "001"};
  Texto<5> funcion = "00003";
  Texto<7> retorno;
  Texto<4> llave = "0001";
  Texto<3> acceso = "00r";
  // Called with its areas in plain sight, so that the test can show that function, key and access
  // come back untouched.
  llamar("OZUNA01", area_, funcion, parametro, retorno, llave, acceso);
  EXPECT_EQ(unir(funcion, retorno, llave, acceso), unir("00003", "0000000", "0001", "00r"));
  EXPECT_THAT(leer_ruta(kAuxiliar), IsEmpty());
}

TEST_F(Ozuna01, RemovesItsFilesUnlessTheSpecialProcessForbidsIt) {
  constexpr const char* kIndice = R"(C:\ZOLM\DATOS\OZUNA01.IDX)";
  escribir_texto(kIndice, "");
  leer();
  // "REIM" has to go first, since the second pass removes the files that the first must find kept.
  for (const std::string_view proceso : {"REIM", ""}) {
    area_.cod_proceso_especial = proceso;
    cerrar(9999);
    for (const std::string& ruta :
         std::vector<std::string>{ruta_de("OZUNA01"), kAuxiliar, kIndice}) {
      EXPECT_EQ(existe_archivo(ruta), proceso == "REIM") << ruta;
    }
  }
  // With the file gone, a read through the cache reports an absent record (4), while a direct one
  // reports the missing file (3).
  EXPECT_EQ(leer(), "status 4");
  area_.ind_lectura_auxiliar = " ";
  EXPECT_EQ(leer(), "status 3");
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozuna01, ARefillThatFailsIsNeverTakenForAnAbsentRecord) {
  for (const auto estado : {Estado::kBloqueado, Estado::kArchivoPerdido, Estado::kErrorDeDisco}) {
    cerrar();
    fallar_btrv("OZUNA01", Operacion::kLeerIgual, estado, 0, /*veces=*/1);
    // The failure strikes once. After a lock or a lost file the record is still read and "SOLES"
    // comes back; a disk error is returned and leaves the one line in `errores_`. The cache stays
    // empty in the three cases, so a later read can fill it.
    EXPECT_EQ(leer(), estado == Estado::kErrorDeDisco ? "status 2" : "SOLES");
    EXPECT_THAT(leer_ruta(kAuxiliar), IsEmpty());
  }
  EXPECT_THAT(errores_, ElementsAre("Ozuna01 5 2"));
  EXPECT_EQ(leer(), "SOLES");
  EXPECT_THAT(leer_ruta(kAuxiliar), SizeIs(1));
}

TEST_F(Ozuna01, AReaderNeverWaitsForAStationThatIsWriting) {
  ASSERT_EQ(quitar_archivo(kAuxiliar), Estado::kCorrecto);
  OtraEstacion otra(*this, [](const Enlace& enlace) {
    // Each round takes two signals, one to begin the transaction and one to abort it, so the read
    // in between is sure to meet a writer.
    for (int vez = 0; vez < 2; ++vez) {
      ASSERT_TRUE(enlace.esperar());
      ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
      enlace.avisar();
      ASSERT_TRUE(enlace.esperar());
      ASSERT_EQ(Btrv{}.transaccion(Operacion::kAbortarTransaccion), Estado::kCorrecto);
      enlace.avisar();
    }
  });
  const auto leer_mientras_escribe = [&] {
    otra.avisar();
    ASSERT_TRUE(otra.esperar());
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(leer(), "SOLES");
    // The usual wait is 60 seconds, so a read that sat it out would go past this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(30));
    otra.avisar();
    ASSERT_TRUE(otra.esperar());
  };
  // First with the cache missing, then with it there and empty.
  leer_mientras_escribe();
  EXPECT_FALSE(existe_archivo(kAuxiliar));
  // With nobody writing, this read makes the cache file, but an absent record adds nothing to it:
  // that is the empty cache the second round needs.
  EXPECT_EQ(leer("001"), "status 4");
  leer_mientras_escribe();
  EXPECT_THAT(leer_ruta(kAuxiliar), IsEmpty());
  EXPECT_TRUE(otra.terminar());
  EXPECT_EQ(leer(), "SOLES");
  EXPECT_THAT(leer_ruta(kAuxiliar), SizeIs(1));
}

TEST_F(Ozuna01, GivesTheRecordManagersAnswerWhenTheCacheFails) {
  for (const auto averiada : {Operacion::kAbrir, Operacion::kLeerIgual, Operacion::kInsertar,
                              Operacion::kIniciarTransaccionSinEspera}) {
    // Closing makes the next read open the cache again, so a failure in opening has its chance to
    // occur.
    cerrar();
    sustituir("_INDEXADOS", [averiada](Argumentos argumentos) {
      if (argumento<Binario16>(argumentos, 0).valor() != numero_de(averiada)) {
        // Other operations go on to the built-in program, which a replacement reaches by the same
        // name.
        return llamar_con("_INDEXADOS", argumentos);
      }
      // The failure travels in the status argument; the return code stays 0.
      argumento<Binario16>(argumentos, 1) = numero_de(Estado::kDiscoLleno);
      return 0;
    });
    EXPECT_EQ(leer(), "SOLES");
    EXPECT_EQ(leer("001"), "status 4");
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozuna01, NamesTheCacheAfterTheLastDatOfItsPathOrHasNone) {
  // Only the final ".DAT" changes, so the folder `A.DAT` keeps its name. A path without that
  // ending gets no cache, and reads still work.
  for (const auto& [ruta, auxiliar] : std::vector<std::pair<std::string, std::string>>{
           {R"(C:\A.DAT\B.DAT)", R"(C:\A.DAT\B.ACT)"}, {R"(C:\PARAM.BIN)", ""}}) {
    sustituir("Sconr995", [nueva = ruta](Argumentos argumentos) {
      argumento<Texto<44>>(argumentos, 2) = nueva;
      return 0;
    });
    // The path is asked for when the file is opened, so the file must be closed for the new one to
    // count.
    cerrar();
    cargar("OZUNA01", RegParametroZundaliver{"0001", "000", "OTRO"});
    EXPECT_EQ(leer(), "OTRO");
    EXPECT_THAT(leer_ruta(ruta), SizeIs(1));
    EXPECT_THAT(leer_ruta(auxiliar), SizeIs(auxiliar.empty() ? 0 : 1));
  }
}

}  // namespace
}  // namespace zun
