// A mark of how far the log was synced never stands over a frame that a station may write again:
// plain SQLite connections on the checksum VFS, in processes of their own, are killed at chosen
// writes while others sync, and the next connection must recover the log without a word.
#include <sqlite3.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "plataforma/gestor/sumas.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/escrituras.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

class Marcas : public Instalacion {
 protected:
  Marcas() {
    sqlite3* plana = abrir();
    int reservados = gestor::kBytesDeSuma;
    EXPECT_EQ(sqlite3_file_control(plana, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados),
              SQLITE_OK);
    ejecutar(plana, "PRAGMA journal_mode = WAL");
    ejecutar(plana, "CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)");
    ejecutar(plana,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
             "INSERT INTO t SELECT i, zeroblob(1000) FROM n");
    sqlite3_close(plana);
  }

  fs::path base() const { return raiz_ / "prueba.db"; }

  /// A connection that syncs each commit and leaves checkpoints to the test.
  sqlite3* abrir() const {
    sqlite3* plana = nullptr;
    EXPECT_EQ(sqlite3_open_v2(base().c_str(), &plana, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              gestor::vfs_con_sumas()),
              SQLITE_OK);
    sqlite3_extended_result_codes(plana, 1);
    sqlite3_busy_timeout(plana, 5000);
    ejecutar(plana, "PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 0");
    return plana;
  }

  /// What a new connection says as it recovers the log and reads: "ok", or its failure.
  std::string recuperar() const {
    sqlite3* plana = abrir();
    std::string dicho = "ok";
    if (const int codigo = sqlite3_exec(plana, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        codigo != SQLITE_OK) {
      dicho = sqlite3_errmsg(plana);
      if (codigo == SQLITE_IOERR_DATA) dicho = gestor::describir_dano(plana);
    }
    sqlite3_close(plana);
    return dicho;
  }
};

/// The frame that a file of marks says the log was synced through.
std::uint32_t marcado(const std::string& marcas) {
  std::array<char, 20> bytes{};
  std::ifstream(marcas, std::ios::binary).read(bytes.data(), bytes.size());
  std::uint32_t marco = 0;
  for (std::size_t i = 16; i < 20; ++i) marco = marco << 8 | static_cast<unsigned char>(bytes[i]);
  return marco;
}

/// The transaction that both stations of the first test enter, the second with another last change.
std::string transaccion(int ultimo) {
  return unir("BEGIN; UPDATE t SET v = zeroblob(500) WHERE id = 1; UPDATE t SET v = zeroblob(",
              std::to_string(ultimo), ") WHERE id = 150; COMMIT");
}

// A station killed at the sync of its commit leaves it past the end of the log. The next one enters
// the same first change, which writes its first frame again as it was, and another connection's
// checkpoint syncs the log before its second frame: that sync may not walk through the first
// frame into the dead commit, over which the station then writes and is killed.
TEST_F(Marcas, AnotherSyncMarksNoneOfTheFramesThatAStationIsWriting) {
  OtraEstacion primera{*this, [&](const Enlace& enlace) {
                         sqlite3* plana = abrir();
                         ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200");
                         enlace.avisar();
                         enlace.esperar();
                       }};
  ASSERT_TRUE(primera.esperar());
  OtraEstacion muerta{*this, [&](const Enlace&) {
                        sqlite3* plana = abrir();
                        falla_el_disco = [] {
                          raise(SIGKILL);
                          return false;
                        };
                        sqlite3_exec(plana, transaccion(600).c_str(), nullptr, nullptr, nullptr);
                        ADD_FAILURE() << "it was not killed";
                      }};
  EXPECT_FALSE(muerta.terminar());
  OtraEstacion otra{*this, [&](const Enlace& enlace) {
                      sqlite3* plana = abrir();
                      int cabeceras = 0;
                      antes_de_escribir = [&](const std::string& ruta, std::size_t cuantos,
                                              std::uint64_t) {
                        if (cuantos == 24 && ruta.ends_with("-wal") && ++cabeceras == 2) {
                          enlace.avisar();
                          enlace.esperar();
                          matar_tras_cabecera(1);
                        }
                      };
                      sqlite3_exec(plana, transaccion(700).c_str(), nullptr, nullptr, nullptr);
                      ADD_FAILURE() << "it was not killed";
                    }};
  ASSERT_TRUE(otra.esperar());
  sqlite3* plana = abrir();
  ejecutar(plana, "PRAGMA wal_checkpoint");
  sqlite3_close(plana);
  otra.avisar();
  EXPECT_FALSE(otra.terminar());
  primera.matar();
  EXPECT_EQ(recuperar(), "ok");
}

// A station whose commit was synced and marked is killed before the others learn of it. Another,
// to which the log looks empty, starts it over with the same salt, and is killed after the log's
// header: the frames and their mark from before are no commit of the log that it started.
TEST_F(Marcas, ALogStartedOverWithItsSaltClearsTheMarkOfWhatWasNeverPublished) {
  OtraEstacion vieja{*this, [&](const Enlace& enlace) {
                       sqlite3* plana = abrir();
                       // Starting the log over three times leaves its count of checkpoints apart
                       // from the other station's.
                       for (int vez = 0; vez < 3; ++vez) {
                         ejecutar(plana, unir("UPDATE t SET v = zeroblob(",
                                              std::to_string(990 + vez), ") WHERE id = 200"));
                         ejecutar(plana, "PRAGMA wal_checkpoint");
                       }
                       enlace.avisar();
                       enlace.esperar();
                       tras_escribir = [](const std::string& ruta, std::size_t cuantos,
                                          std::uint64_t lugar) {
                         if (cuantos == 32 && lugar == 0 && ruta.ends_with("-wal")) raise(SIGKILL);
                       };
                       ejecutar(plana, "UPDATE t SET v = zeroblob(998) WHERE id = 199");
                       ADD_FAILURE() << "it was not killed";
                     }};
  ASSERT_TRUE(vieja.esperar());
  OtraEstacion marcada{*this, [&](const Enlace&) {
                         sqlite3* plana = abrir();
                         // Killed once its commit is marked.
                         tras_escribir = [&](const std::string& ruta, std::size_t, std::uint64_t) {
                           if (ruta.ends_with("-marca") && marcado(ruta) > 0) raise(SIGKILL);
                         };
                         ejecutar(plana, "UPDATE t SET v = zeroblob(500) WHERE id = 1");
                         ADD_FAILURE() << "it was not killed";
                       }};
  EXPECT_FALSE(marcada.terminar());
  vieja.avisar();
  EXPECT_FALSE(vieja.terminar());
  EXPECT_EQ(recuperar(), "ok");
}

}  // namespace
}  // namespace zun
