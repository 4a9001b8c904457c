// What is on disk when. The tests count the process's syncs, and make them fail.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "COPYS/servicios.h"
#include "tests/apoyo/disco_lleno.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/escrituras.h"
#include "tests/plataforma/gestor/marcas.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

using enum Estado;
using testing::HasSubstr;

class Durabilidad : public Instalacion {
 protected:
  Durabilidad() {
    EXPECT_EQ(crear(), kCorrecto);
    EXPECT_EQ(uno_.abrir(), kCorrecto);
    sincronizaciones = 0;
  }
  ~Durabilidad() override { falla_el_disco = nullptr; }

  static bool sincronizo() { return std::exchange(sincronizaciones, 0) > 0; }

  Bloque uno_;
};

TEST_F(Durabilidad, AWriteIsSyncedByItsCloseOrTheEndOfItsTransaction) {
  EXPECT_EQ(uno_.insertar("A1aa"), kCorrecto);
  EXPECT_EQ(uno_.abrir(), kCorrecto);
  EXPECT_FALSE(sincronizo());
  EXPECT_EQ(uno_.cerrar(), kCorrecto);
  EXPECT_TRUE(sincronizo());

  EXPECT_EQ(iniciar(), kCorrecto);
  EXPECT_EQ(uno_.abrir(), kCorrecto);
  EXPECT_EQ(uno_.insertar("B1aa"), kCorrecto);
  EXPECT_EQ(uno_.cerrar(), kCorrecto);
  EXPECT_FALSE(sincronizo());
  EXPECT_EQ(terminar(), kCorrecto);
  EXPECT_TRUE(sincronizo());
}

TEST_F(Durabilidad, ASyncThatFailsIsAnsweredAndCommitsNothing) {
  EXPECT_EQ(uno_.insertar("A1aa"), kCorrecto);
  EXPECT_EQ(iniciar(), kCorrecto);
  EXPECT_EQ(uno_.insertar("B1aa"), kCorrecto);
  falla_el_disco = [] { return true; };
  EXPECT_EQ(terminar(), kErrorDeDisco);
  EXPECT_EQ(abortar(), kCorrecto);
  EXPECT_EQ(uno_.cerrar(), kErrorDeDisco);
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa"));
}

// A commit whose sync failed lies whole in the log past its end, struck out by the change written
// over its first frame. The next recovery of the log takes neither it nor it for damage.
TEST_F(Durabilidad, ACommitStruckOutIsNeitherRecoveredNorTakenForDamage) {
  reiniciar();
  const auto lectora = lectora_plana(*this, raiz_ / "archivos.db");
  OtraEstacion estacion{
      *this, [&](const Enlace& enlace) {
        ASSERT_EQ(uno_.abrir(), kCorrecto);
        ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
        ASSERT_EQ(iniciar(), kCorrecto);
        // Records enough for a commit of several pages.
        for (int i = 0; i < 26 * 26; ++i) {
          const std::string llave{static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
          ASSERT_EQ(uno_.insertar(llave + "zz"), kCorrecto);
        }
        falla_el_disco = [] { return true; };
        EXPECT_EQ(terminar(), kErrorDeDisco);
        EXPECT_EQ(abortar(), kCorrecto);
        enlace.avisar();
        enlace.esperar();
      }};
  ASSERT_TRUE(estacion.esperar());
  estacion.matar();
  lectora->matar();
  testing::internal::CaptureStderr();
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Durabilidad, ACloseWhoseSyncFailsSaysThatTheChangeIsStored) {
  EXPECT_EQ(uno_.insertar("A1aa"), kCorrecto);
  falla_el_disco = [] { return true; };
  testing::internal::CaptureStderr();
  EXPECT_EQ(uno_.cerrar(), kErrorDeDisco);
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("the changes are stored, but the disk did not confirm them"));
  falla_el_disco = nullptr;
  reiniciar();
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa"));
}

// What accelerated mode answered is stored at a normal end, whether the file was closed or not.
TEST_F(Durabilidad, ANormalEndStoresWhatAcceleratedModeAnswered) {
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
                          ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
                          ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
                          std::exit(0);
                        }};
  EXPECT_TRUE(estacion.terminar());
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa", "B1aa"));
}

// A normal end waits for the turn to store a batch, as a close does, however long it takes.
TEST_F(Durabilidad, ANormalEndWaitsForTheTurnToStoreAcceleratedWrites) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  OtraEstacion otra{*this, [&](const Enlace& enlace) {
                      ASSERT_EQ(iniciar(), kCorrecto);
                      enlace.avisar();
                      std::this_thread::sleep_for(std::chrono::milliseconds{300});
                    }};
  ASSERT_TRUE(otra.esperar());
  ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
  ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
  testing::internal::CaptureStderr();
  reiniciar();
  EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::IsEmpty());
  EXPECT_TRUE(otra.terminar());
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa"));
}

// Every batch is tried, and each that cannot be stored is named, by its path as it was given.
TEST_F(Durabilidad, ANormalEndNamesEachFileWhoseWritesItCannotStore) {
  constexpr std::string_view kComoSeDio = R"(c:\prueba\.\dos.dat)";  // That is kOtraRuta.
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  Bloque dos;
  ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
  ASSERT_EQ(dos.abrir(Modo::kAcelerado, kComoSeDio), kCorrecto);
  ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
  ASSERT_EQ(dos.insertar("B1aa"), kCorrecto);
  testing::internal::CaptureStderr();
  {
    const DiscoLleno sin_escrituras{4096};
    reiniciar();
  }
  const std::string avisos = testing::internal::GetCapturedStderr();
  for (const std::string_view ruta : {kRuta, kComoSeDio}) {
    EXPECT_THAT(avisos, HasSubstr(unir("the last writes to ", ruta,
                                       " in accelerated mode are lost, with status ")));
  }
  EXPECT_THAT(leer_ruta(kRuta), testing::IsEmpty());
  EXPECT_THAT(leer_ruta(kOtraRuta), testing::IsEmpty());
}

// However many ways the station was reached, and however often it connected again, it ends once.
TEST_F(Durabilidad, ANormalEndNamesAFileThatItCannotStoreOnce) {
  const std::filesystem::path avisos = raiz_ / "avisos.txt";
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          ASSERT_TRUE(existe_archivo(kRuta));
                          ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
                          ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
                          ASSERT_NE(std::freopen(avisos.c_str(), "w", stderr), nullptr);
                          const DiscoLleno sin_escrituras{4096};
                          std::exit(0);
                        }};
  ASSERT_TRUE(estacion.terminar());
  std::ifstream archivo{avisos};
  const std::string texto{std::istreambuf_iterator<char>{archivo}, {}};
  EXPECT_THAT(texto, testing::ContainsRegex("the last writes to .* are lost"));
  EXPECT_EQ(texto.find("the last writes to"), texto.rfind("the last writes to")) << texto;
}

// A batch that a normal end stores is synced; if the disk does not confirm it, the writes are said
// to be stored, not lost.
TEST_F(Durabilidad, ANormalEndWhoseSyncFailsSaysThatTheBatchIsStored) {
  const std::filesystem::path avisos = raiz_ / "avisos.txt";
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          // The log is there, so that only the sync after the store is made.
                          ASSERT_EQ(uno_.abrir(), kCorrecto);
                          ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
                          ASSERT_EQ(uno_.cerrar(), kCorrecto);
                          ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
                          ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
                          ASSERT_NE(std::freopen(avisos.c_str(), "w", stderr), nullptr);
                          falla_el_disco = [] { return true; };
                          std::exit(0);
                        }};
  ASSERT_TRUE(estacion.terminar());
  std::ifstream archivo{avisos};
  const std::string texto{std::istreambuf_iterator<char>{archivo}, {}};
  EXPECT_THAT(texto, HasSubstr("the changes are stored, but the disk did not confirm them"));
  EXPECT_THAT(texto, testing::Not(HasSubstr("are lost"))) << texto;
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa", "B1aa"));
}

// A child forked by the station that ends through exit, as one whose exec failed, is no station.
TEST_F(Durabilidad, AForkedChildThatExitsLeavesTheStationsBatchesAlone) {
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
                          ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
                          ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
                          const pid_t hijo = fork();
                          if (hijo == 0) std::exit(127);
                          ASSERT_EQ(waitpid(hijo, nullptr, 0), hijo);
                          ASSERT_EQ(uno_.insertar("C1aa"), kCorrecto);
                          EXPECT_EQ(uno_.cerrar(), kCorrecto);
                        }};
  EXPECT_TRUE(estacion.terminar());
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa", "B1aa", "C1aa"));
}

// A station that ends leaves its log to the next one, which recovers every commit that it finds.
TEST_F(Durabilidad, ACommitThatFailedDoesNotComeBackAtTheNextStart) {
  // A new log clears the file of marks onto the disk, then syncs its header, before its commit: the
  // first of those syncs that fails is the one that the commit answers. One that fails before the
  // log's header is written leaves nothing to undo.
  struct Caso {
    bool registro_nuevo;
    int sincronias_que_pasan;
    const char* dicho;
  };
  for (const Caso& caso :
       {Caso{false, 0, "was undone"}, Caso{true, 0, "archivos.db-marca could not be synced"},
        Caso{true, 1, "was undone"}}) {
    OtraEstacion estacion{
        *this, [&](const Enlace&) {
          ASSERT_EQ(uno_.abrir(), kCorrecto);
          if (!caso.registro_nuevo) {
            ASSERT_EQ(crear(kOtraRuta), kCorrecto);
          }
          ASSERT_EQ(iniciar(), kCorrecto);
          ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
          sincronizaciones = 0;
          falla_el_disco = [&] { return sincronizaciones > caso.sincronias_que_pasan; };
          testing::internal::CaptureStderr();
          EXPECT_EQ(terminar(), kErrorDeDisco);
          EXPECT_THAT(
              testing::internal::GetCapturedStderr(),
              testing::AllOf(HasSubstr(caso.dicho), testing::Not(HasSubstr("not be undone"))));
        }};
    EXPECT_TRUE(estacion.terminar());
    EXPECT_THAT(leer_ruta(kRuta), testing::IsEmpty());
  }
}

TEST_F(Durabilidad, ACommitThatCannotBeStruckOutIsSaidToHaveAnUnknownOutcome) {
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          ASSERT_EQ(uno_.abrir(), kCorrecto);
                          ASSERT_EQ(uno_.insertar("A1aa"), kCorrecto);
                          for (int vez = 0; vez < 2; ++vez) {
                            ASSERT_EQ(iniciar(), kCorrecto);
                            ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
                            std::optional<DiscoLleno> sin_escrituras;
                            falla_el_disco = [&] { return sin_escrituras.emplace(1000), true; };
                            testing::internal::CaptureStderr();
                            EXPECT_EQ(terminar(), kErrorDeDisco);
                            EXPECT_THAT(testing::internal::GetCapturedStderr(),
                                        HasSubstr("could not be undone: its outcome is unknown"));
                            ASSERT_EQ(abortar(), kCorrecto);
                          }
                        }};
  EXPECT_TRUE(estacion.terminar());
}

TEST_F(Durabilidad, TheLogStaysBoundedAmongStationsThatWriteOnceAndEnd) {
  constexpr std::size_t kGrande = 30'000;
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_repetible({{1, 8}})}}.codificar()),
            kCorrecto);
  reiniciar();
  // Twelve writes of 4 MB, and one that is larger than the limit by itself.
  for (int vez = 0; vez <= 12; ++vez) {
    OtraEstacion estacion{*this, [&](const Enlace&) {
                            ASSERT_EQ(uno_.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
                            ASSERT_EQ(iniciar(), kCorrecto);
                            for (int i = 0; i < (vez < 12 ? 130 : 1300); ++i) {
                              ASSERT_EQ(uno_.insertar(std::string(kGrande, 'x')), kCorrecto);
                            }
                            ASSERT_EQ(terminar(), kCorrecto);
                          }};
    ASSERT_TRUE(estacion.terminar());
    ASSERT_LE(std::filesystem::file_size(raiz_ / "archivos.db-wal"), 32U << 20) << vez;
  }
}

// A write that must wait for the file of marks waits no longer than the station's wait, and then
// answers 84, as a write that waits for the turn does: here the log starts over, which clears the
// marks first, while another holds that file locked, as one stopped there would.
TEST_F(Durabilidad, AWriteThatWaitsForTheFileOfMarksPastTheStationsWaitAnswers84) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "200");
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  ASSERT_EQ(uno_.insertar("B1aa"), kCorrecto);
  ASSERT_EQ(uno_.cerrar(), kCorrecto);
  sqlite3* plana = conectar_con_sumas(raiz_ / "archivos.db");
  ejecutar(plana, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(plana);
  const auto cerradora = cerrar_las_marcas(*this, (raiz_ / "archivos.db-marca").native());
  ASSERT_EQ(uno_.abrir(), kCorrecto);
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(uno_.insertar("B2aa"), kBloqueado);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds{2});
  cerradora->matar();
  EXPECT_EQ(uno_.insertar("B2aa"), kCorrecto);
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("B1aa", "B2aa"));
}

// A station whose commit's sync is slow, or that is stopped inside it, holds the write turn: a
// write of another station waits no longer than its own wait and answers 84, and once the first is
// gone the write goes through and nothing answered is lost.
TEST_F(Durabilidad, AWriteBesideASlowOrStoppedSyncAnswers84WithinItsWait) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "200");
  for (const bool parada : {false, true}) {
    SCOPED_TRACE(parada ? "stopped" : "slow");
    OtraEstacion lenta{*this, [&](const Enlace& enlace) {
                         ASSERT_EQ(uno_.abrir(), kCorrecto);
                         falla_el_disco = [&] {
                           falla_el_disco = nullptr;
                           enlace.avisar();
                           if (parada) raise(SIGSTOP);
                           std::this_thread::sleep_for(std::chrono::seconds{4});
                           return false;
                         };
                         ASSERT_EQ(iniciar(), kCorrecto);
                         ASSERT_EQ(uno_.insertar(parada ? "L2aa" : "L1aa"), kCorrecto);
                         EXPECT_EQ(terminar(), kCorrecto);
                       }};
    ASSERT_TRUE(lenta.esperar());
    ASSERT_EQ(uno_.abrir(), kCorrecto);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(uno_.insertar(parada ? "B2aa" : "B1aa"), kBloqueado);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds{2});
    if (parada) {
      lenta.matar();
    } else {
      EXPECT_TRUE(lenta.terminar());
    }
    EXPECT_EQ(uno_.insertar(parada ? "B2aa" : "B1aa"), kCorrecto);
    EXPECT_EQ(uno_.cerrar(), kCorrecto);
  }
  reiniciar();
  EXPECT_THAT(leer_ruta(kRuta), testing::IsSupersetOf({"L1aa", "B1aa", "B2aa"}));
}

// A read of the log that the disk fails as the next station recovers it is answered as an I/O
// error that names the file, never as damage; once the disk answers again, everything is there.
TEST_F(Durabilidad, AnIOErrorAtTheRecoveryIsAnsweredAsOne) {
  OtraEstacion muerta{*this, [&](const Enlace&) {
                        ASSERT_EQ(uno_.abrir(), kCorrecto);
                        for (const char* registro : {"B1aa", "B2aa", "B3aa"}) {
                          ASSERT_EQ(uno_.insertar(registro), kCorrecto);
                        }
                        ASSERT_EQ(uno_.cerrar(), kCorrecto);
                        raise(SIGKILL);
                      }};
  EXPECT_FALSE(muerta.terminar());
  reiniciar();
  falla_la_lectura = [](const std::string& ruta, std::uint64_t lugar) {
    return ruta.ends_with("archivos.db-wal") && lugar > 32;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(uno_.abrir(), kErrorDeDisco);
  const std::string avisos = testing::internal::GetCapturedStderr();
  falla_la_lectura = nullptr;
  EXPECT_THAT(avisos, testing::AllOf(HasSubstr("archivos.db-wal could not be read: "),
                                     testing::Not(HasSubstr("damaged"))));
  reiniciar();
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("B1aa", "B2aa", "B3aa"));
}

}  // namespace
}  // namespace zun
