// The log keeps what was answered: real stations write, end cleanly or are killed, while a plain
// SQLite connection holds a read, so that the log is left to be recovered by the next start.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <thread>
#include <vector>

#include "plataforma/gestor/log.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/escrituras.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

using enum Estado;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
namespace fs = std::filesystem;

/// Records of a size that makes a batch of them larger than a station's cache.
constexpr std::size_t kGrande = 30'000;
constexpr int kLote = 1'340;

/// A batch writes every seventh record again, so that the store writes some pages twice.
constexpr int kCadaCuantos = 7;

std::string grande(int numero, bool otra_vez = false) {
  std::array<char, 9> llave{};
  std::snprintf(llave.data(), llave.size(), "%08d", numero);
  const char relleno = static_cast<char>((otra_vez ? 'A' : 'a') + numero % 26);
  return std::string(llave.data(), 8) + std::string(kGrande - 8, relleno);
}

// A frame's checksum out of one pass is the one worked out word by word, from any checksum before
// and with any end of its page, in either byte order and for the smallest and largest pages.
TEST(SumaPorPartes, IsTheChecksumOfTheWholeFrame) {
  std::mt19937 azar(7);
  for (const std::size_t pagina : {512U, 4096U, 65536U}) {
    for (const bool alto_primero : {true, false}) {
      std::vector<unsigned char> marco(gestor::kCabeceraDelMarco + pagina);
      for (unsigned char& byte : marco) byte = static_cast<unsigned char>(azar());
      const gestor::SumaPorPartes partes(marco, alto_primero);
      for (int vez = 0; vez < 3; ++vez) {
        const gestor::SumaDelLog previa{static_cast<std::uint32_t>(azar()),
                                        static_cast<std::uint32_t>(azar())};
        for (unsigned char& byte : std::span(marco).last(8))
          byte = static_cast<unsigned char>(azar());
        EXPECT_EQ(partes.desde(previa, &marco[marco.size() - 8]),
                  gestor::suma_del_marco(previa, marco, alto_primero))
            << pagina << (alto_primero ? " big-endian" : " little-endian");
      }
    }
  }
}

class Log : public Instalacion {
 protected:
  Log() {
    EXPECT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_unica({{1, 8}})}}.codificar()),
              kCorrecto);
    EXPECT_EQ(crear(), kCorrecto);
    reiniciar();
  }

  fs::path base() const { return raiz_ / "archivos.db"; }

  /// Inserts one record in normal mode, in a station of its own that then ends cleanly.
  void insertar_aparte(std::string_view registro) {
    OtraEstacion otra{*this, [&](const Enlace&) {
                        Bloque uno;
                        ASSERT_EQ(uno.abrir(), kCorrecto);
                        ASSERT_EQ(uno.insertar(registro), kCorrecto);
                        ASSERT_EQ(uno.cerrar(), kCorrecto);
                        std::exit(0);
                      }};
    EXPECT_TRUE(otra.terminar());
  }

  /// The large records, read back in order: how many there are, each as it was last written, or,
  /// for `cualquiera`, as it was written at any time.
  int grandes(bool escritos_otra_vez, bool cualquiera = false) {
    Bloque otro;
    otro.datos = std::string(kGrande, ' ');
    otro.llave = std::string(8, ' ');
    EXPECT_EQ(otro.abrir(Modo::kLectura, kOtraRuta), kCorrecto);
    int leidos = 0;
    for (Estado estado = otro.operar(Operacion::kLeerPrimero); estado != kFinDeArchivo;
         estado = otro.operar(Operacion::kLeerSiguiente), ++leidos) {
      EXPECT_EQ(estado, kCorrecto) << leidos;
      if (estado != kCorrecto) break;
      const std::string ultimo = grande(leidos, escritos_otra_vez && leidos % kCadaCuantos == 0);
      if (cualquiera && otro.datos != ultimo) {
        EXPECT_EQ(otro.datos, grande(leidos)) << leidos;
      } else {
        EXPECT_EQ(otro.datos, ultimo) << leidos;
      }
    }
    otro.cerrar();
    return leidos;
  }
};

/// How the station that stores the batch ends: normally, killed after its close, killed while its
/// close stores the batch, or killed there just after a frame.
enum class Fin { kNormal, kMatadaTrasCerrar, kMatadaAlGuardar, kMatadaTrasUnMarco };

class LoteGrande : public Log, public testing::WithParamInterface<Fin> {};

// A batch larger than the cache is stored with its frames' checksums worked out anew at the commit.
TEST_P(LoteGrande, ABatchThatSpilledIsKeptWithWhatOthersCommitAfterIt) {
  const auto lectora = lectora_plana(*this, base());
  // The log then holds a commit, so that what follows keeps its salt.
  insertar_aparte("Z1zz");
  OtraEstacion escritora{*this, [&](const Enlace& enlace) {
                           Bloque otro;
                           otro.datos = std::string(kGrande, ' ');
                           ASSERT_EQ(otro.abrir(Modo::kAcelerado, kOtraRuta), kCorrecto);
                           for (int i = 0; i < kLote; ++i) {
                             ASSERT_EQ(otro.insertar(grande(i)), kCorrecto);
                           }
                           for (int i = 0; i < kLote; i += kCadaCuantos) {
                             ASSERT_EQ(otro.leer(grande(i).substr(0, 8)), kCorrecto);
                             ASSERT_EQ(otro.actualizar(grande(i, true)), kCorrecto);
                           }
                           if (GetParam() == Fin::kMatadaTrasUnMarco) {
                             matar_tras_cabecera(20);
                           }
                           enlace.avisar();
                           ASSERT_EQ(otro.cerrar(), kCorrecto);
                           enlace.avisar();
                           if (GetParam() == Fin::kNormal) std::exit(0);
                           enlace.esperar();
                         }};
  ASSERT_TRUE(escritora.esperar());
  const bool al_guardar =
      GetParam() == Fin::kMatadaAlGuardar || GetParam() == Fin::kMatadaTrasUnMarco;
  if (al_guardar) {
    if (GetParam() == Fin::kMatadaAlGuardar) {
      std::this_thread::sleep_for(std::chrono::milliseconds{150});
    } else {
      EXPECT_FALSE(escritora.terminar());  // It kills itself.
    }
    escritora.matar();
  } else {
    ASSERT_TRUE(escritora.esperar());
    if (GetParam() == Fin::kNormal) {
      EXPECT_TRUE(escritora.terminar());
    }
    escritora.matar();
    ASSERT_GT(fs::file_size(raiz_ / "archivos.db-wal"), 20U << 20);
  }
  insertar_aparte("A1aa");
  lectora->matar();

  if (GetParam() == Fin::kMatadaTrasUnMarco) {
    // The batches that filled before the close were stored then: they stay, each record as it
    // was written at some time, and the start reads them without a word.
    EXPECT_LE(grandes(true, /*cualquiera=*/true), kLote);
  } else if (const int guardados = grandes(true); al_guardar) {
    EXPECT_THAT(guardados, testing::AnyOf(0, kLote));
  } else {
    EXPECT_EQ(guardados, kLote);
  }
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa", "Z1zz"));
}

INSTANTIATE_TEST_SUITE_P(, LoteGrande,
                         testing::Values(Fin::kNormal, Fin::kMatadaTrasCerrar,
                                         Fin::kMatadaAlGuardar, Fin::kMatadaTrasUnMarco));

class ConfirmacionReescrita : public Log, public testing::WithParamInterface<bool> {};

// A transaction that writes to the log a page that it had already written there leaves its later
// frames' checksums to be worked out anew at its commit. Under synchronous NORMAL nothing touches
// the log after that commit, and its process then ends, cleanly or killed.
TEST_P(ConfirmacionReescrita, IsKeptWithWhatOthersCommitAfterIt) {
  const bool matada = GetParam();
  const auto lectora = lectora_plana(*this, base());
  insertar_aparte("Z1zz");
  OtraEstacion escritora{
      *this, [&](const Enlace& enlace) {
        sqlite3* plana = conectar_con_sumas(base());
        ejecutar(plana, "PRAGMA cache_size = 8");
        ejecutar(plana, "PRAGMA synchronous = NORMAL");
        ejecutar(plana, "CREATE TABLE prueba (n INTEGER PRIMARY KEY, datos BLOB)");
        ejecutar(plana, "BEGIN");
        ejecutar(plana,
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                 "WHERE i < 1999) INSERT INTO prueba SELECT i, zeroblob(1000) "
                 "FROM n");
        ejecutar(plana, "UPDATE prueba SET datos = randomblob(1000) WHERE n % 50 = 0");
        ejecutar(plana, "COMMIT");
        enlace.avisar();
        if (!matada) std::exit(0);  // Without closing anything.
        enlace.esperar();
      }};
  ASSERT_TRUE(escritora.esperar());
  escritora.matar();
  OtraEstacion otra{*this, [&](const Enlace&) {
                      sqlite3* plana = conectar_con_sumas(base());
                      ejecutar(plana, "INSERT INTO prueba VALUES (2000, zeroblob(1000))");
                      sqlite3_close(plana);
                      std::exit(0);
                    }};
  ASSERT_TRUE(otra.terminar());
  lectora->matar();

  sqlite3* plana = conectar_con_sumas(base());
  sqlite3_stmt* cuenta = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(plana, "SELECT count(*), sum(datos != zeroblob(1000)) FROM prueba",
                               -1, &cuenta, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(plana);
  ASSERT_EQ(sqlite3_step(cuenta), SQLITE_ROW) << sqlite3_errmsg(plana);
  EXPECT_EQ(sqlite3_column_int(cuenta, 0), 2001);
  EXPECT_EQ(sqlite3_column_int(cuenta, 1), 40);
  sqlite3_finalize(cuenta);
  sqlite3_close(plana);
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("Z1zz"));
}

INSTANTIATE_TEST_SUITE_P(, ConfirmacionReescrita, testing::Bool());

/// The number of frames in the log after each commit of a connection.
int anotar_marcos(void* marcos, sqlite3*, const char*, int cuantos) {
  *static_cast<int*>(marcos) = cuantos;
  return SQLITE_OK;
}

/// How a station's transaction larger than its cache ends: aborted, the station killed after it
/// spilled, or killed as it spills, just after a frame.
enum class Derramada { kAbortada, kMatada, kMatadaTrasUnMarco };

class TransaccionDerramada : public Log, public testing::WithParamInterface<Derramada> {};

// A station's transaction larger than its cache has left frames in the log past its end: the
// station aborted it, or was killed in it. Others then commit over those frames: a station that
// aborted lets a connection commit a page at a time until the log ends exactly at its last frame,
// and writes again after them; over a station that was killed, another station commits.
TEST_P(TransaccionDerramada, LeavesTheOthersCommitsWhole) {
  const bool abortada = GetParam() == Derramada::kAbortada;
  const auto lectora = lectora_plana(*this, base());
  // The log then holds a commit, so that what follows keeps its salt.
  insertar_aparte("Z1zz");
  OtraEstacion estacion{*this, [&](const Enlace& enlace) {
                          Bloque otro;
                          otro.datos = std::string(kGrande, ' ');
                          ASSERT_EQ(otro.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
                          ASSERT_EQ(iniciar(), kCorrecto);
                          if (GetParam() == Derramada::kMatadaTrasUnMarco) {
                            matar_tras_cabecera(300);
                          }
                          for (int i = 0; i < 800; ++i) {
                            ASSERT_EQ(otro.insertar(grande(i)), kCorrecto);
                          }
                          if (abortada) {
                            ASSERT_EQ(abortar(), kCorrecto);
                            ASSERT_EQ(otro.cerrar(), kCorrecto);
                          }
                          enlace.avisar();
                          enlace.esperar();
                          // Only a station that aborted gets here.
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(), kCorrecto);
                          ASSERT_EQ(uno.insertar("B1bb"), kCorrecto);
                          ASSERT_EQ(uno.cerrar(), kCorrecto);
                          enlace.avisar();
                          enlace.esperar();
                        }};
  if (GetParam() == Derramada::kMatadaTrasUnMarco) {
    EXPECT_FALSE(estacion.terminar());  // It kills itself.
  } else {
    ASSERT_TRUE(estacion.esperar());
  }
  const int hasta = static_cast<int>((fs::file_size(raiz_ / "archivos.db-wal") - 32) / (24 + 4096));
  // It spilled.
  ASSERT_GT(hasta, GetParam() == Derramada::kMatadaTrasUnMarco ? 299 : 1000);
  if (abortada) {
    // A connection of plain SQLite on the checksum VFS moves on the number that no record will
    // take.
    OtraEstacion otra{
        *this, [&](const Enlace&) {
          sqlite3* plana = nullptr;
          ASSERT_EQ(sqlite3_open_v2(base().c_str(), &plana, SQLITE_OPEN_READWRITE,
                                    gestor::vfs_con_sumas()),
                    SQLITE_OK);
          ASSERT_EQ(sqlite3_exec(plana, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr),
                    SQLITE_OK);
          sqlite3_busy_timeout(plana, 5000);
          int marcos = 0;
          sqlite3_wal_hook(plana, anotar_marcos, &marcos);
          while (marcos < hasta) {
            ASSERT_EQ(sqlite3_exec(plana, "UPDATE numeracion SET ultimo = ultimo + 1", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK)
                << sqlite3_errmsg(plana) << " at " << marcos;
          }
          EXPECT_EQ(marcos, hasta);
          sqlite3_close(plana);
          std::exit(0);
        }};
    ASSERT_TRUE(otra.terminar());
    estacion.avisar();
    ASSERT_TRUE(estacion.esperar());
  }
  estacion.matar();
  if (!abortada) insertar_aparte("B1bb");
  insertar_aparte("C1cc");
  lectora->matar();

  EXPECT_EQ(grandes(false), 0);
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("B1bb", "C1cc", "Z1zz"));
}

INSTANTIATE_TEST_SUITE_P(, TransaccionDerramada,
                         testing::Values(Derramada::kAbortada, Derramada::kMatada,
                                         Derramada::kMatadaTrasUnMarco));

// A plain SQLite connection, as the sqlite3 shell, recovers a log that stations left and copies it
// into the database: the pages keep their checksums as they are.
TEST_F(Log, APlainCheckpointLeavesTheInstallationReadable) {
  {
    const auto lectora = lectora_plana(*this, base());
    OtraEstacion escritora{*this, [&](const Enlace&) {
                             Bloque otro;
                             otro.datos = std::string(kGrande, ' ');
                             ASSERT_EQ(otro.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
                             for (int i = 0; i < 50; ++i) {
                               ASSERT_EQ(otro.insertar(grande(i)), kCorrecto);
                             }
                             std::exit(0);
                           }};
    ASSERT_TRUE(escritora.terminar());
  }
  ASSERT_GT(fs::file_size(raiz_ / "archivos.db-wal"), 1U << 20);
  sqlite3* plana = nullptr;
  ASSERT_EQ(sqlite3_open(base().c_str(), &plana), SQLITE_OK);
  ejecutar(plana, "PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_close(plana);
  // The last connection to close has copied all of the log into the database, and removed it.
  EXPECT_FALSE(fs::exists(raiz_ / "archivos.db-wal"));
  EXPECT_EQ(grandes(false), 50);
}

// A connection that cannot count on a write leaving the rest of its sector alone pads each commit
// out to a whole sector, and SQLite splits the write of the frame at that point, syncs the first
// part, and writes the rest after. The checksum in a frame's header covers its stamped page, which
// is whole only at the last part: the first could not be right. Such a connection is refused, at
// its open or where it turns the setting off, with a line that says why.
TEST_F(Log, AConnectionThatCannotCountOnPowersafeOverwritesIsRefused) {
  sqlite3* plana = nullptr;
  CaptureStderr();
  EXPECT_NE(sqlite3_open_v2(unir("file:", base().native(), "?psow=0").c_str(), &plana,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, gestor::vfs_con_sumas()),
            SQLITE_OK);
  sqlite3_close(plana);
  EXPECT_THAT(GetCapturedStderr(), testing::HasSubstr("archivos.db: psow=0 is refused"));
  plana = conectar_con_sumas(base());
  int apagado = 0;
  CaptureStderr();
  EXPECT_NE(sqlite3_file_control(plana, "main", SQLITE_FCNTL_POWERSAFE_OVERWRITE, &apagado),
            SQLITE_OK);
  EXPECT_THAT(GetCapturedStderr(), testing::HasSubstr("archivos.db: psow=0 is refused"));
  int vigente = -1;
  ASSERT_EQ(sqlite3_file_control(plana, "main", SQLITE_FCNTL_POWERSAFE_OVERWRITE, &vigente),
            SQLITE_OK);
  EXPECT_EQ(vigente, 1);
  sqlite3_close(plana);
}

}  // namespace
}  // namespace zun
