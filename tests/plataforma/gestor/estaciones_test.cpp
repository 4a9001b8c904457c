// Several stations, each a real process.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <list>
#include <thread>

#include "COPYS/servicios.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/bloque.h"

namespace zun {
namespace {

using namespace std::chrono_literals;
using enum Estado;
using enum Operacion;
using testing::ElementsAre;

// Starts each test with a file that holds one record, A100. The functions given to a station use
// the same uno_ as the test, but a station is another process and works on its own copy, so a
// block opened or a record read on one side does not move the other's.
class VariasEstaciones : public Instalacion {
 protected:
  VariasEstaciones() {
    EXPECT_EQ(crear(), kCorrecto);
    EXPECT_EQ(uno_.abrir(), kCorrecto);
    EXPECT_EQ(uno_.insertar("A100"), kCorrecto);
  }

  /// A station that signals from inside a transaction with two changes, and ends it when told to.
  OtraEstacion en_transaccion() {
    // Between its signal and the answer the station holds the write turn, with A199 and B100 not
    // yet visible to others. The read of A1 comes first because the update applies to the record
    // last read.
    return {*this, [this](const Enlace& enlace) {
              ASSERT_EQ(uno_.abrir(), kCorrecto);
              ASSERT_EQ(iniciar(), kCorrecto);
              ASSERT_EQ(uno_.leer("A1"), kCorrecto);
              ASSERT_EQ(uno_.actualizar("A199"), kCorrecto);
              ASSERT_EQ(uno_.insertar("B100"), kCorrecto);
              enlace.avisar();
              ASSERT_TRUE(enlace.esperar());
              EXPECT_EQ(terminar(), kCorrecto);
            }};
  }

  /// A station that signals with the file open, and stays until it is killed.
  OtraEstacion con_el_archivo_abierto(Modo modo) {
    return {*this, [this, modo](const Enlace& enlace) {
              ASSERT_EQ(uno_.abrir(modo), kCorrecto);
              enlace.avisar();
              // The answer is not checked, as the test that uses this never signals back.
              enlace.esperar();
            }};
  }

  Bloque uno_;
};

// Neither of two stations that start at once on an empty folder puts its database in the place of
// the other's.
TEST_F(VariasEstaciones, TwoStationsThatStartAtOnceOnAnEmptyFolderShareOneDatabase) {
  // The fixture has already created a file under its own root, so the race needs another one where
  // nothing has been made yet.
  const std::filesystem::path raiz = raiz_ / "nueva";
  ajustar("ZUNDALIVERAS_RAIZ", raiz);
  std::list<OtraEstacion> estaciones;
  for (const std::string_view ruta : {kRuta, kOtraRuta}) {
    estaciones.emplace_back(*this, [ruta](const Enlace& enlace) {
      // Both stations are running and waiting here before either is told to go, so that their
      // first calls to crear overlap as far as possible.
      ASSERT_TRUE(enlace.esperar());
      ASSERT_EQ(crear(ruta), kCorrecto);
      Bloque bloque;
      ASSERT_EQ(bloque.abrir(Modo::kNormal, ruta), kCorrecto);
      ASSERT_EQ(bloque.insertar("B100"), kCorrecto);
      ASSERT_EQ(bloque.cerrar(), kCorrecto);
    });
  }
  for (const OtraEstacion& estacion : estaciones) estacion.avisar();
  for (OtraEstacion& estacion : estaciones) EXPECT_TRUE(estacion.terminar());
  // If one station's database had replaced the other's, one of the two files would be missing.
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("B100"));
  EXPECT_THAT(leer_ruta(kOtraRuta), ElementsAre("B100"));
  for (const auto& entrada : std::filesystem::directory_iterator(raiz)) {
    // Only the last part of each path is compared, so the root's own name, "nueva", does not
    // count.
    EXPECT_THAT(entrada.path().filename().native(), testing::Not(testing::HasSubstr("nueva")));
  }
}

// A call from the front end reads one snapshot until it writes; the next call sees what is new.
TEST_F(VariasEstaciones, TheReadsOfOneCallShareASnapshotUntilItWrites) {
  OtraEstacion otra{*this, [this](const Enlace& enlace) {
                      ASSERT_EQ(uno_.abrir(), kCorrecto);
                      for (const char* nuevo : {"A101", "A102"}) {
                        ASSERT_TRUE(enlace.esperar());
                        ASSERT_EQ(uno_.leer("A1"), kCorrecto);
                        ASSERT_EQ(uno_.actualizar(nuevo), kCorrecto);
                        enlace.avisar();
                      }
                    }};
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  Bloque dos;
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kArchivoInexistente);
  // The write that ends the snapshot goes to a second file, so A1 changes only by the other
  // station's hand.
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  std::vector<std::string> leidos;
  // The whole body counts as one call from the front end. The first read gives A100; the station
  // then stores A101, but the second read still gives A100. The insert through `dos` ends the
  // snapshot, so the third gives A101. A102 is stored before the call returns, and the read
  // outside it sees that.
  sustituir("LECTOR", [&](Argumentos) {
    const auto leer = [&] {
      EXPECT_EQ(uno_.leer("A1"), kCorrecto);
      leidos.push_back(uno_.datos);
    };
    leer();
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
    leer();
    EXPECT_EQ(dos.insertar("X1xx"), kCorrecto);
    leer();
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
    return 0;
  });
  EXPECT_EQ(llamar("LECTOR"), 0);
  EXPECT_EQ(uno_.leer("A1"), kCorrecto);
  leidos.push_back(uno_.datos);
  EXPECT_THAT(leidos, ElementsAre("A100", "A100", "A101", "A102"));
  EXPECT_TRUE(otra.terminar());
}

TEST_F(VariasEstaciones, AReaderDoesNotWaitAndItsStaleChangeIsRefused) {
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  EXPECT_EQ(uno_.leer("B1"), kNoEncontrado);
  // Read last, so that A1 is the record the update and the delete below apply to. The copy is from
  // before the other station's commit, which must be complete before they are tried.
  ASSERT_EQ(uno_.leer("A1"), kCorrecto);
  EXPECT_EQ(uno_.datos, "A100");
  otra.avisar();
  ASSERT_TRUE(otra.terminar());

  // The record read was A100 and the stored one is now A199, so accepting either operation would
  // overwrite or remove a change this station never saw.
  EXPECT_EQ(uno_.actualizar("A101"), kConflicto);
  EXPECT_EQ(uno_.operar(kBorrar), kConflicto);
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A199", "B100"));
}

TEST_F(VariasEstaciones, AWriterSleepsUntilItsWaitRunsOut) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "300");
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  const auto inicio = std::chrono::steady_clock::now();
  const std::clock_t procesador = std::clock();
  EXPECT_EQ(uno_.insertar("C100"), kBloqueado);
  EXPECT_EQ(iniciar(), kBloqueado);
  // The insert and the begin each wait the full 300 ms, which makes 600 together. The next check
  // allows a tenth of a second of processor time over both, which a loop that kept polling would
  // exceed.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 600ms);
  EXPECT_LT(std::clock() - procesador, CLOCKS_PER_SEC / 10);
  // A begin that was refused must leave no transaction open.
  EXPECT_EQ(abortar(), kSinTransaccion);

  otra.avisar();
  ASSERT_TRUE(otra.terminar());
  EXPECT_EQ(uno_.insertar("C100"), kCorrecto);
}

TEST_F(VariasEstaciones, ABeginThatMustNotWaitTakesTheTurnOnlyIfItIsFree) {
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(Btrv{}.transaccion(kIniciarTransaccionSinEspera), kBloqueado);
  // The time is measured because kBloqueado alone would also be the answer of a wait that ran out.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 30s);

  otra.avisar();
  ASSERT_TRUE(otra.terminar());
  EXPECT_EQ(Btrv{}.transaccion(kIniciarTransaccionSinEspera), kCorrecto);
  // Ending the transaction with kCorrecto shows that the begin really opened one.
  EXPECT_EQ(terminar(), kCorrecto);
}

TEST_F(VariasEstaciones, AKilledStationLeavesNothingAndBlocksNobody) {
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  // The delay gives the insert below time to be already waiting when the holder of the turn dies.
  // The thread is declared after `otra`, so it is joined before the station it uses is destroyed.
  const std::jthread verdugo{[&] {
    std::this_thread::sleep_for(100ms);
    otra.matar();
  }};
  EXPECT_EQ(uno_.insertar("C100"), kCorrecto);
  // The dead station's A199 and B100 were never committed, so A100 is as it was, and C100 got the
  // turn without an end of transaction.
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A100", "C100"));
}

TEST_F(VariasEstaciones, AFileInUseIsNotReplacedRemovedOrRenamed) {
  // Each round has its own station, which is gone before the next round starts. Any open mode
  // blocks a replacement, a removal and a rename.
  for (const Modo modo : {Modo::kNormal, Modo::kLectura, Modo::kAcelerado}) {
    OtraEstacion otra = con_el_archivo_abierto(modo);
    ASSERT_TRUE(otra.esperar());
    EXPECT_EQ(crear(), kArchivoEnUso);
    EXPECT_EQ(quitar_archivo(kRuta), kArchivoEnUso);
    EXPECT_EQ(renombrar_archivo(kRuta, kOtraRuta), kArchivoEnUso);
    EXPECT_EQ(uno_.abrir(Modo::kAcelerado), kArchivoEnUso);
    // An accelerated open admits no other in either direction: it is refused while the station has
    // the file open in any mode, and it makes a normal open fail. Normal and read-only stations
    // let a normal open through.
    EXPECT_EQ(uno_.abrir(), modo == Modo::kAcelerado ? kArchivoEnUso : kCorrecto);
  }
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A100"));
  EXPECT_EQ(quitar_archivo(kRuta), kCorrecto);
}

TEST_F(VariasEstaciones, AFileIsInUseUntilItsLastBlockIsClosed) {
  OtraEstacion otra{*this, [](const Enlace& enlace) {
                      // The first attempt falls after uno_ is closed but while `otro` still holds
                      // the file; the second falls after both are closed.
                      for (const Estado esperado : {kArchivoEnUso, kCorrecto}) {
                        ASSERT_TRUE(enlace.esperar());
                        EXPECT_EQ(crear(), esperado);
                        enlace.avisar();
                      }
                    }};
  Bloque otro;
  // uno_ is opened twice but closed once below: opening a block again does not add a second hold
  // on the file.
  for (Bloque* bloque : {&uno_, &uno_, &otro}) ASSERT_EQ(bloque->abrir(), kCorrecto);
  for (Bloque* bloque : {&uno_, &otro}) {
    ASSERT_EQ(bloque->cerrar(), kCorrecto);
    otra.avisar();
    ASSERT_TRUE(otra.esperar());
  }
  EXPECT_TRUE(otra.terminar());
}

TEST_F(VariasEstaciones, ACloseThatCannotGetItsTurnLosesNoAnsweredInsert) {
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  // The station keeps the turn for about 200 ms, ten times the wait set here, so the close meets a
  // turn that it cannot get within one wait. It must still store T1tt, whose insert was already
  // answered with kCorrecto.
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  std::string registro = "T1tt";
  ArchivoDirecto trabajo;
  ASSERT_EQ(trabajo.abrir({}, kOtraRuta, Modo::kAcelerado, registro), kCorrecto);
  ASSERT_EQ(trabajo.operar(kInsertar), kCorrecto);
  std::thread soltar{[&] {
    std::this_thread::sleep_for(200ms);
    otra.avisar();
  }};
  // Checked with EXPECT, since an ASSERT would leave the function with the thread still joinable,
  // and destroying it then ends the program.
  EXPECT_EQ(trabajo.cerrar(), kCorrecto);
  soltar.join();
  EXPECT_THAT(leer_ruta(kOtraRuta), ElementsAre("T1tt"));
}

// A file with nothing waiting to be stored needs no turn to be closed.
TEST_F(VariasEstaciones, OnlyACloseWithWritesWaitingWaitsForTheTurn) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  int llamadas = 0;
  espiar("_BTRV", [&](Argumentos) { ++llamadas; });
  // The accelerated mode is left out because its inserts may still be waiting to be stored at the
  // close.
  for (const Modo modo : {Modo::kNormal, Modo::kLectura}) {
    std::string registro = "....";
    ArchivoDirecto archivo;
    ASSERT_EQ(archivo.abrir({}, kRuta, modo, registro), kCorrecto);
    // Reset after the open, so that the count covers the close alone. One call means that it was
    // not tried again, although another station holds the turn all along.
    llamadas = 0;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(archivo.cerrar(), kCorrecto);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s);
    EXPECT_EQ(llamadas, 1);
    EXPECT_FALSE(archivo.abierto());
  }
  otra.avisar();
  EXPECT_TRUE(otra.terminar());
}

TEST_F(VariasEstaciones, AWorkFileAccumulatesByKeyWithoutTheWriteTurn) {
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  ASSERT_EQ(uno_.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  // Stored before the other station takes the turn, so that the work file starts with one group
  // already present.
  ASSERT_EQ(uno_.insertar("S100"), kCorrecto);
  // With no wait at all, an operation in the loop that needed the turn would be refused at once.
  ajustar("ZUNDALIVERAS_ESPERA_MS", "0");
  OtraEstacion otra = en_transaccion();
  ASSERT_TRUE(otra.esperar());
  ASSERT_EQ(uno_.abrir(Modo::kAcelerado, kOtraRuta), kCorrecto);
  for (const char* grupo : {"T1", "S1", "U1", "T1", "S1", "T1"}) {
    // A new group is inserted with count 00 and a known one is read and raised by one. T1 goes in
    // as T100 and comes back twice, to end as T102; S1 is a duplicate from the start and ends as
    // S102; U1 stays at U100.
    if (uno_.insertar(unir(grupo, "00")) != kDuplicado) continue;
    ASSERT_EQ(uno_.leer(grupo), kCorrecto);
    // Raises the last character, which counts correctly up to '9'; no group here goes past 2.
    ++uno_.datos.back();
    ASSERT_EQ(uno_.operar(kActualizar), kCorrecto);
  }
  otra.avisar();
  ASSERT_TRUE(otra.terminar());
  EXPECT_EQ(uno_.cerrar(), kCorrecto);
  EXPECT_THAT(leer_ruta(kOtraRuta), ElementsAre("S102", "T102", "U100"));
}

TEST_F(VariasEstaciones, NoIncrementIsLostAmongStations) {
  const auto sumar = [this](const Enlace& enlace) {
    ASSERT_EQ(uno_.abrir(), kCorrecto);
    ASSERT_TRUE(enlace.esperar());
    // The counter moves only on success. After a conflict the loop reads the record again, so the
    // next attempt starts from the value that won: with "A107" read, it tries to store 08.
    for (int hechos = 0; hechos < 24;) {
      ASSERT_EQ(uno_.leer("A1"), kCorrecto);
      const Estado estado =
          uno_.actualizar(unir("A1", Digitos<2>{std::stoi(uno_.datos.substr(2)) + 1}));
      ASSERT_THAT(estado, testing::AnyOf(kCorrecto, kConflicto));
      if (correcto(estado)) ++hechos;
    }
  };
  std::list<OtraEstacion> estaciones;
  for (int i = 0; i < 4; ++i) estaciones.emplace_back(*this, sumar);
  // The stations have opened the file and are waiting, so their loops start close together and
  // compete for the same record.
  for (const OtraEstacion& estacion : estaciones) estacion.avisar();
  for (OtraEstacion& estacion : estaciones) EXPECT_TRUE(estacion.terminar());
  // Four stations with 24 increments each add 96 to A100. A lower number would mean that an update
  // had overwritten another's. The total still fits the two digits.
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A196"));
}

}  // namespace
}  // namespace zun
