// A mark of how far the log was synced never stands over a frame that a station may write again:
// plain SQLite connections on the checksum VFS, in processes of their own, are killed at chosen
// writes while others sync, and the next connection must recover the log without a word.
#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/gestor/danos.h"
#include "plataforma/gestor/sumas.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/escrituras.h"
#include "tests/plataforma/gestor/marcas.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

/// The transaction that both stations of the first test enter, the second with another last change.
std::string transaccion(int ultimo) {
  return unir("BEGIN; UPDATE t SET v = zeroblob(500) WHERE id = 1; UPDATE t SET v = zeroblob(",
              std::to_string(ultimo), ") WHERE id = 150; COMMIT");
}

/// Takes the number of frames in the log after each commit of a connection.
int anotar_marcos(void* marcos, sqlite3*, const char*, int cuantos) {
  *static_cast<int*>(marcos) = cuantos;
  return SQLITE_OK;
}

class Marcas : public Instalacion {
 public:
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

  /// A connection that syncs each commit and leaves checkpoints to the test, which waits `espera`
  /// for others.
  sqlite3* abrir(const fs::path& base, int espera = 5000) const {
    sqlite3* plana = nullptr;
    const std::string uri = unir("file:", base.native(), "?espera=", std::to_string(espera));
    EXPECT_EQ(sqlite3_open_v2(uri.c_str(), &plana,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                              gestor::vfs_con_sumas()),
              SQLITE_OK);
    sqlite3_extended_result_codes(plana, 1);
    sqlite3_busy_timeout(plana, espera);
    // A connection that cannot recover the log answers so at its first read.
    sqlite3_exec(plana, "PRAGMA synchronous = FULL; PRAGMA wal_autocheckpoint = 0", nullptr,
                 nullptr, nullptr);
    return plana;
  }
  sqlite3* abrir() const { return abrir(base()); }

  /// What a new connection says as it recovers the log and reads: "ok", or its failure.
  std::string recuperar(const fs::path& base) const {
    sqlite3* plana = abrir(base);
    std::string dicho = "ok";
    if (const int codigo = sqlite3_exec(plana, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
        codigo != SQLITE_OK) {
      dicho = gestor::describir_fallo(plana, codigo);
    }
    sqlite3_close(plana);
    return dicho;
  }
  std::string recuperar() const { return recuperar(base()); }

  /// A station that commits once and then holds its connection, until it is killed: the log then
  /// outlives the others, which find it as they left it.
  std::unique_ptr<OtraEstacion> guardar_el_log() {
    auto estacion = std::make_unique<OtraEstacion>(*this, [&](const Enlace& enlace) {
      sqlite3* plana = abrir();
      ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200");
      enlace.avisar();
      enlace.esperar();
    });
    EXPECT_TRUE(estacion->esperar());
    return estacion;
  }

  /// A station killed at the sync of its commit of the first tests' transaction: its frames stay
  /// past the end of the log that the others know.
  std::function<void(const Enlace&)> morir_al_sincronizar() {
    return [this](const Enlace&) {
      sqlite3* plana = abrir();
      falla_el_disco = [] {
        raise(SIGKILL);
        return false;
      };
      sqlite3_exec(plana, transaccion(600).c_str(), nullptr, nullptr, nullptr);
      ADD_FAILURE() << "it was not killed";
    };
  }

  /// Rows of the table, read by a new connection.
  int filas() const {
    sqlite3* plana = abrir();
    sqlite3_stmt* consulta = nullptr;
    sqlite3_prepare_v2(plana, "SELECT count(*) FROM t", -1, &consulta, nullptr);
    const int cuantas = sqlite3_step(consulta) == SQLITE_ROW ? sqlite3_column_int(consulta, 0) : -1;
    sqlite3_finalize(consulta);
    sqlite3_close(plana);
    return cuantas;
  }
};

std::string contenido(const fs::path& ruta) {
  return (std::ostringstream{} << std::ifstream(ruta, std::ios::binary).rdbuf()).str();
}

void escribir(const fs::path& ruta, std::string_view bytes, std::streamoff lugar = 0) {
  std::fstream archivo(ruta, std::ios::binary | std::ios::in | std::ios::out);
  archivo.seekp(lugar);
  archivo.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Each state in which a power cut may leave a file that the recording saw written but never synced
/// since `desde`: as it was then, and after each write since; then torn, empty and absent.
std::vector<std::optional<std::string>> estados_sin_sincronizar(const Grabacion& grabacion,
                                                                const std::string& nombre) {
  std::string bytes;
  if (const auto inicio = grabacion.inicio().find(nombre); inicio != grabacion.inicio().end()) {
    bytes = inicio->second;
  }
  std::vector<std::optional<std::string>> estados{bytes};
  for (const Evento& evento : grabacion.eventos()) {
    if (evento.archivo != nombre) continue;
    if (evento.tipo == Evento::Tipo::kSincronia) estados.clear();
    if (evento.tipo == Evento::Tipo::kEscritura) {
      if (bytes.size() < evento.lugar + evento.bytes.size()) {
        bytes.resize(evento.lugar + evento.bytes.size());
      }
      bytes.replace(evento.lugar, evento.bytes.size(), evento.bytes);
    }
    if (evento.tipo != Evento::Tipo::kSincronia || estados.empty()) estados.emplace_back(bytes);
  }
  estados.emplace_back(bytes.substr(0, bytes.size() / 2));
  estados.emplace_back(std::string{});
  estados.emplace_back(std::nullopt);
  return estados;
}

// A station killed at the sync of its commit leaves it past the end of the log. The next one enters
// the same first change, which writes its first frame again as it was, and another connection's
// checkpoint syncs the log before its second frame: that sync may not walk through the first
// frame into the dead commit, over which the station then writes and is killed.
TEST_F(Marcas, AnotherSyncMarksNoneOfTheFramesThatAStationIsWriting) {
  const auto primera = guardar_el_log();
  OtraEstacion muerta{*this, morir_al_sincronizar()};
  EXPECT_FALSE(muerta.terminar());
  OtraEstacion otra{*this, [&](const Enlace& enlace) {
                      sqlite3* plana = abrir();
                      int cabeceras = 0;
                      antes_de_escribir = [&](const std::string& ruta, std::size_t cuantos,
                                              std::uint64_t) {
                        if (lleva_cabecera_de_marco(ruta, cuantos) && ++cabeceras == 2) {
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
  primera->matar();
  EXPECT_EQ(recuperar(), "ok");
}

// A station rolls back a transaction that spilled frames past the end of the log, which lets go of
// its write turn with no call on the log. Another commits a page at a time until the log ends at
// the last of those frames, and the first station's next commit, just after them, goes on from that
// commit as it stands: it is there at the next start, and no frame fails.
TEST_F(Marcas, ACommitAfterARollbackGoesOnFromTheCommitWrittenOverWhatWasRolledBack) {
  const auto primera = guardar_el_log();
  const fs::path log = base().native() + "-wal";
  OtraEstacion derramada{*this, [&](const Enlace& enlace) {
                           sqlite3* plana = abrir();
                           ejecutar(plana, "PRAGMA cache_size = 4; BEGIN");
                           ejecutar(plana, "UPDATE t SET v = zeroblob(1001)");
                           ejecutar(plana, "ROLLBACK");
                           enlace.avisar();
                           enlace.esperar();
                           ejecutar(plana, "UPDATE t SET v = zeroblob(1003) WHERE id = 100");
                           enlace.avisar();
                           enlace.esperar();
                         }};
  ASSERT_TRUE(derramada.esperar());
  const auto hasta = static_cast<int>((fs::file_size(log) - 32) / (24 + 4096));
  OtraEstacion otra{*this, [&](const Enlace&) {
                      sqlite3* plana = abrir();
                      int marcos = 0;
                      sqlite3_wal_hook(plana, anotar_marcos, &marcos);
                      ejecutar(plana, "UPDATE t SET v = randomblob(1000) WHERE id = 7");
                      ASSERT_LT(marcos + 10, hasta) << "it did not spill";
                      for (int vez = 0; marcos < hasta && vez < hasta; ++vez) {
                        ejecutar(plana, "UPDATE t SET v = randomblob(1000) WHERE id = 7");
                      }
                      EXPECT_EQ(marcos, hasta);
                      sqlite3_close(plana);
                      std::exit(testing::Test::HasFailure() ? 1 : 0);
                    }};
  ASSERT_TRUE(otra.terminar());
  derramada.avisar();
  ASSERT_TRUE(derramada.esperar());
  derramada.matar();
  primera->matar();
  EXPECT_EQ(recuperar(), "ok");
  sqlite3* plana = abrir();
  sqlite3_stmt* consulta = nullptr;
  sqlite3_prepare_v2(plana, "SELECT length(v) FROM t WHERE id = 100", -1, &consulta, nullptr);
  EXPECT_EQ(sqlite3_step(consulta), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(consulta, 0), 1003);
  sqlite3_finalize(consulta);
  sqlite3_close(plana);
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

// As the first test, but the checkpoint is made by another connection of the writer's own process,
// as a station's own checkpointing connection makes it: neither sync marks the dead commit.
TEST_F(Marcas, TheSyncOfAnotherConnectionOfTheWritersOwnProcessMarksNoneOfItsFrames) {
  const auto primera = guardar_el_log();
  OtraEstacion muerta{*this, morir_al_sincronizar()};
  EXPECT_FALSE(muerta.terminar());
  OtraEstacion otra{
      *this, [&](const Enlace&) {
        sqlite3* plana = abrir();
        sqlite3* vecina = abrir();
        ejecutar(vecina, "SELECT count(*) FROM t");
        int cabeceras = 0;
        antes_de_escribir = [&](const std::string& ruta, std::size_t cuantos, std::uint64_t) {
          if (lleva_cabecera_de_marco(ruta, cuantos) && ++cabeceras == 2) {
            antes_de_escribir = nullptr;
            sqlite3_wal_checkpoint_v2(vecina, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            matar_tras_cabecera(1);
          }
        };
        sqlite3_exec(plana, transaccion(700).c_str(), nullptr, nullptr, nullptr);
        ADD_FAILURE() << "it was not killed";
      }};
  EXPECT_FALSE(otra.terminar());
  primera->matar();
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 200);
}

/// Runs `trabajo` in a pid namespace of its own, as a station in a container runs: as its process
/// 2, since its first one, which waits for it, cannot be killed from inside. Stations run so share
/// their pid. Skips the test where the system does not let this process make a namespace.
std::function<void(const Enlace&)> en_un_espacio_propio(
    std::function<void(const Enlace&)> trabajo) {
  return [trabajo = std::move(trabajo)](const Enlace& enlace) {
    if (unshare(CLONE_NEWPID) != 0) GTEST_SKIP() << "no pid namespace: " << std::strerror(errno);
    const auto esperar_a = [](pid_t hijo) {
      int estado = -1;
      waitpid(hijo, &estado, 0);
      return estado;
    };
    if (const pid_t primero = fork(); primero != 0) {
      const int estado = esperar_a(primero);
      if (estado != 0) _exit(1);
      return;
    }
    if (const pid_t segundo = fork(); segundo != 0) _exit(esperar_a(segundo) == 0 ? 0 : 1);
    EXPECT_EQ(getpid(), 2);
    [&]() noexcept { trabajo(enlace); }();
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  };
}

// The first test again with stations that share a pid, each in a pid namespace of its own: the
// checkpoint's sync marks none of the frames of the station that writes.
TEST_F(Marcas, StationsThatShareAPidMarkNoneOfEachOthersFrames) {
  if (geteuid() != 0) GTEST_SKIP() << "only root makes pid namespaces here";
  const auto primera = guardar_el_log();
  OtraEstacion muerta{*this, en_un_espacio_propio(morir_al_sincronizar())};
  EXPECT_FALSE(muerta.terminar());
  OtraEstacion copiadora{*this, en_un_espacio_propio([&](const Enlace& enlace) {
                           sqlite3* plana = abrir();
                           ejecutar(plana, "SELECT count(*) FROM t");
                           ASSERT_TRUE(enlace.esperar());
                           ejecutar(plana, "PRAGMA wal_checkpoint");
                           enlace.avisar();
                           enlace.esperar();
                         })};
  OtraEstacion otra{*this, en_un_espacio_propio([&](const Enlace& enlace) {
                      sqlite3* plana = abrir();
                      int cabeceras = 0;
                      antes_de_escribir = [&](const std::string& ruta, std::size_t cuantos,
                                              std::uint64_t) {
                        if (lleva_cabecera_de_marco(ruta, cuantos) && ++cabeceras == 2) {
                          enlace.avisar();
                          enlace.esperar();
                          matar_tras_cabecera(1);
                        }
                      };
                      sqlite3_exec(plana, transaccion(700).c_str(), nullptr, nullptr, nullptr);
                      ADD_FAILURE() << "it was not killed";
                    })};
  ASSERT_TRUE(otra.esperar());
  copiadora.avisar();
  ASSERT_TRUE(copiadora.esperar());
  otra.avisar();
  EXPECT_FALSE(otra.terminar());
  copiadora.matar();
  primera->matar();
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 200);
}

// A station lowers the mark over a commit that a killed station left unpublished, and is killed
// before the lowering is synced. The next station writes over that commit: after a power cut, the
// file of marks may be in any state since its last sync, and none makes the installation refused.
TEST_F(Marcas, ALoweringThatWasNeverSyncedIsSyncedByTheNextWriter) {
  const auto lectora = guardar_el_log();
  const Grabacion grabacion{raiz_};
  // Killed once its commit is marked, past the mark that the file held.
  const auto matar_al_marcar = [this] {
    return [antes = marcado(base().native() + "-marca")](const std::string& ruta, std::size_t,
                                                         std::uint64_t) {
      if (ruta.ends_with("-marca") && marcado(ruta) > antes) raise(SIGKILL);
    };
  };
  OtraEstacion marcada{*this, [&](const Enlace&) {
                         sqlite3* plana = abrir();
                         ejecutar(plana, "UPDATE t SET v = zeroblob(998) WHERE id = 199");
                         tras_escribir = matar_al_marcar();
                         ejecutar(plana, transaccion(600));
                         ADD_FAILURE() << "it was not killed";
                       }};
  EXPECT_FALSE(marcada.terminar());
  OtraEstacion bajada{*this, [&](const Enlace&) {
                        sqlite3* plana = abrir();
                        tras_escribir = [](const std::string& ruta, std::size_t, std::uint64_t) {
                          if (ruta.ends_with("-marca")) raise(SIGKILL);
                        };
                        ejecutar(plana, "UPDATE t SET v = zeroblob(700) WHERE id = 2");
                        ADD_FAILURE() << "it was not killed";
                      }};
  EXPECT_FALSE(bajada.terminar());
  OtraEstacion tercera{*this, [&](const Enlace&) {
                         sqlite3* plana = abrir();
                         ejecutar(plana, "UPDATE t SET v = zeroblob(701) WHERE id = 3");
                         sqlite3_close(plana);
                       }};
  EXPECT_TRUE(tercera.terminar());
  lectora->matar();
  const fs::path imagen = raiz_ / "imagen";
  int estados = 0;
  for (const auto& marcas : estados_sin_sincronizar(grabacion, "prueba.db-marca")) {
    SCOPED_TRACE(unir("state ", std::to_string(estados++)));
    fs::remove_all(imagen);
    fs::create_directories(imagen);
    for (const char* nombre : {"prueba.db", "prueba.db-wal"}) {
      fs::copy_file(raiz_ / nombre, imagen / nombre);
    }
    if (marcas) std::ofstream(imagen / "prueba.db-marca", std::ios::binary) << *marcas;
    EXPECT_EQ(recuperar(imagen / "prueba.db"), "ok");
  }
  EXPECT_GT(estados, 3);
}

/// Commits once, then in NORMAL mode more frames than the first part of SQLite's index of the log
/// holds, in one commit that SQLite strikes out once every frame is written, since the index cannot
/// grow, as on a full disk.
void tachar_una_confirmacion(sqlite3* plana) {
  ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200");
  ejecutar(plana, "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -100000");
  falla_la_escritura = [](const std::string& ruta, std::uint64_t) {
    return ruta.ends_with("-shm");
  };
  EXPECT_EQ(sqlite3_exec(plana,
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                         "i < 4200) INSERT INTO t SELECT 1000 + i, zeroblob(3500) FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_IOERR_SHMSIZE);
  falla_la_escritura = nullptr;
}

// A commit whose frames were all written is struck out when SQLite cannot index them, as on a disk
// too full to grow SQLite's index of the log. Another station then commits a shorter transaction
// over its start. The writer's next sync, a checkpoint, may not mark the commit that it no longer
// holds whole, over frames that no longer follow from those before them.
TEST_F(Marcas, ACommitStruckOutAndPartlyWrittenOverIsNotMarked) {
  OtraEstacion tachada{*this, [&](const Enlace& enlace) {
                         sqlite3* plana = abrir();
                         tachar_una_confirmacion(plana);
                         enlace.avisar();
                         ASSERT_TRUE(enlace.esperar());
                         ejecutar(plana, "PRAGMA wal_checkpoint");
                         enlace.avisar();
                         enlace.esperar();
                       }};
  ASSERT_TRUE(tachada.esperar());
  OtraEstacion encima{*this, [&](const Enlace&) {
                        sqlite3* plana = abrir();
                        ejecutar(plana, "UPDATE t SET v = zeroblob(500) WHERE id = 1");
                        sqlite3_close(plana);
                      }};
  EXPECT_TRUE(encima.terminar());
  tachada.avisar();
  ASSERT_TRUE(tachada.esperar());
  tachada.matar();
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 200);
}

// As above, but the others write while the writer's checkpoint has synced the log and waits for the
// file of marks: one commits a longer transaction over the whole of the struck-out one, and another
// begins after it, both without a sync. The commit's frame is judged as the writer holds the file.
TEST_F(Marcas, ACommitStruckOutIsNotMarkedOnceWrittenOverWhileItsWriterWaitsForTheLock) {
  OtraEstacion tachada{*this, [&](const Enlace& enlace) {
                         sqlite3* plana = abrir();
                         tachar_una_confirmacion(plana);
                         // Stopped at the lock of its checkpoint's mark, after the sync.
                         falla_el_cerrojo = [&](const std::string& ruta, std::uint64_t) {
                           if (!ruta.ends_with("-marca")) return false;
                           falla_el_cerrojo = nullptr;
                           enlace.avisar();
                           std::ignore = enlace.esperar();
                           return false;
                         };
                         ejecutar(plana, "PRAGMA wal_checkpoint");
                         enlace.avisar();
                         enlace.esperar();
                       }};
  ASSERT_TRUE(tachada.esperar());
  OtraEstacion encima{*this, [&](const Enlace&) {
                        sqlite3* plana = abrir();
                        ejecutar(plana,
                                 "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -100000; "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 4400) INSERT INTO t SELECT 1000 + i, zeroblob(3400) "
                                 "FROM n");
                        ejecutar(plana, "UPDATE t SET v = zeroblob(500) WHERE id = 1");
                        sqlite3_close(plana);
                      }};
  EXPECT_TRUE(encima.terminar());
  tachada.avisar();
  ASSERT_TRUE(tachada.esperar());
  tachada.matar();
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 4600);
}

/// Leaves a log of commits synced and marked, its last station killed.
void dejar_un_log(Marcas& prueba, int commits) {
  OtraEstacion estacion{prueba, [&](const Enlace&) {
                          sqlite3* plana = prueba.abrir();
                          for (int i = 1; i <= commits; ++i) {
                            ejecutar(plana, unir("UPDATE t SET v = zeroblob(", std::to_string(i),
                                                 ") WHERE id = ", std::to_string(i)));
                          }
                          raise(SIGKILL);
                        }};
  EXPECT_FALSE(estacion.terminar());
}

// A read of the log that the disk fails at its recovery is an I/O error that names the file and
// the system's error, never damage; once the disk answers again, every row is there.
TEST_F(Marcas, AnIOErrorAtTheRecoveryOfTheLogIsAnIOError) {
  dejar_un_log(*this, 5);
  falla_la_lectura = [](const std::string& ruta, std::uint64_t lugar) {
    return ruta.ends_with("prueba.db-wal") && lugar > 32;
  };
  const std::string dicho = recuperar();
  falla_la_lectura = nullptr;
  EXPECT_THAT(dicho, testing::AllOf(testing::HasSubstr("prueba.db-wal"),
                                    testing::HasSubstr(std::strerror(EIO)),
                                    testing::Not(testing::HasSubstr("damaged"))));
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 200);
}

// The header of a log that started over, found again as it was before (a synced write that the disk
// lost), would drop in silence every commit since: it is damage, reported.
TEST_F(Marcas, AHeaderFromBeforeTheLogStartedOverIsDamage) {
  std::string vieja;
  OtraEstacion estacion{*this, [&](const Enlace& enlace) {
                          sqlite3* plana = abrir();
                          ejecutar(plana, "UPDATE t SET v = zeroblob(10) WHERE id = 10");
                          ejecutar(plana, "PRAGMA wal_checkpoint");
                          enlace.avisar();
                          enlace.esperar();
                          for (int i = 1; i <= 5; ++i) {
                            ejecutar(plana, unir("INSERT INTO t VALUES (", std::to_string(300 + i),
                                                 ", zeroblob(10))"));
                          }
                          raise(SIGKILL);
                        }};
  ASSERT_TRUE(estacion.esperar());
  vieja = contenido(raiz_ / "prueba.db-wal").substr(0, 32);
  estacion.avisar();
  EXPECT_FALSE(estacion.terminar());
  ASSERT_NE(contenido(raiz_ / "prueba.db-wal").substr(0, 32), vieja);
  escribir(raiz_ / "prueba.db-wal", vieja);
  EXPECT_THAT(recuperar(), testing::HasSubstr("the header of prueba.db-wal is damaged"));
}

/// A writer beside a checkpoint that is `parada` (stopped) or slowed for 4 s in its sync of the
/// log: it commits within its own wait.
void escribir_junto_a_una_copia_lenta(Marcas& prueba, bool parada) {
  sqlite3* plana = prueba.abrir(prueba.base(), 1000);
  ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200");
  OtraEstacion copiadora{prueba, [&](const Enlace& enlace) {
                           sqlite3* otra = prueba.abrir();
                           falla_el_disco = [&] {
                             falla_el_disco = nullptr;
                             enlace.avisar();
                             if (parada) raise(SIGSTOP);
                             std::this_thread::sleep_for(std::chrono::seconds{4});
                             return false;
                           };
                           ejecutar(otra, "PRAGMA wal_checkpoint");
                         }};
  ASSERT_TRUE(copiadora.esperar());
  const auto inicio = std::chrono::steady_clock::now();
  for (int i = 1; i <= 3; ++i) {
    ejecutar(plana, unir("UPDATE t SET v = zeroblob(", std::to_string(i), ") WHERE id = 7"));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds{1500});
  sqlite3_close(plana);
}

// No lock of the file of marks is held across a sync: a writer beside a checkpoint whose sync of
// the log takes 4 s, or one stopped inside it, commits within its own wait.
TEST_F(Marcas, AWriterBesideASlowCheckpointCommitsWithinItsWait) {
  escribir_junto_a_una_copia_lenta(*this, false);
}

TEST_F(Marcas, AWriterBesideAStoppedCheckpointCommitsWithinItsWait) {
  escribir_junto_a_una_copia_lenta(*this, true);
}

// A write that must wait for the file of marks waits no longer than its connection's wait, and then
// answers busy; one whose lock the system refuses says so, naming the file.
TEST_F(Marcas, AWriteThatCannotLockTheFileOfMarksSaysWhy) {
  sqlite3* plana = abrir(base(), 1000);
  ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200; PRAGMA wal_checkpoint");
  {
    const auto cerradora = cerrar_las_marcas(*this, base().native() + "-marca");
    const auto inicio = std::chrono::steady_clock::now();
    // The log starts over, which clears the file of marks first.
    EXPECT_EQ(sqlite3_exec(plana, "UPDATE t SET v = zeroblob(5) WHERE id = 5", nullptr, nullptr,
                           nullptr) &
                  0xFF,
              SQLITE_BUSY);
    const auto esperado = std::chrono::steady_clock::now() - inicio;
    EXPECT_GE(esperado, std::chrono::milliseconds{900});
    EXPECT_LT(esperado, std::chrono::milliseconds{3000});
    cerradora->matar();
  }
  falla_el_cerrojo = [](const std::string& ruta, std::uint64_t) {
    return ruta.ends_with("-marca");
  };
  const int codigo =
      sqlite3_exec(plana, "UPDATE t SET v = zeroblob(5) WHERE id = 5", nullptr, nullptr, nullptr);
  falla_el_cerrojo = nullptr;
  EXPECT_NE(codigo, SQLITE_OK);
  EXPECT_THAT(gestor::describir_fallo(plana, codigo),
              testing::AllOf(testing::HasSubstr("prueba.db-marca"),
                             testing::HasSubstr(std::strerror(ENOLCK))));
  sqlite3_close(plana);
}

// A transaction larger than the cache that writes a page again leaves its later frames' checksums
// to be worked out anew at its commit: its writer marks the commit all the same, so that damage
// in it is named at the next start.
TEST_F(Marcas, ACommitWhoseChecksumsWereWorkedOutAnewIsMarked) {
  int marcos = 0;
  std::string log;
  OtraEstacion escritora{
      *this, [&](const Enlace& enlace) {
        sqlite3* plana = abrir();
        sqlite3_wal_hook(plana, anotar_marcos, &marcos);
        // Headers written again behind the log's end: the checksums worked out anew.
        int reescritas = 0;
        std::uint64_t fin = 0;
        tras_escribir = [&](const std::string& ruta, std::size_t cuantos, std::uint64_t lugar) {
          if (!ruta.ends_with("-wal")) return;
          if (cuantos == 24 && lugar + 24 < fin) ++reescritas;
          fin = std::max(fin, lugar + cuantos);
        };
        ejecutar(plana, "PRAGMA cache_size = 8; BEGIN");
        ejecutar(plana, "UPDATE t SET v = zeroblob(1001)");
        ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id % 20 = 0");
        ejecutar(plana, "COMMIT");
        EXPECT_EQ(marcado(base().native() + "-marca"), static_cast<std::uint32_t>(marcos));
        EXPECT_GT(marcos, 40);
        EXPECT_GT(reescritas, 0);
        enlace.avisar();
        enlace.esperar();
      }};
  ASSERT_TRUE(escritora.esperar());
  escritora.matar();
  // A byte of a frame within the commit, changed.
  std::string bytes = contenido(raiz_ / "prueba.db-wal");
  bytes[32 + 29 * (24 + 4096) + 24 + 100] ^= 0x10;
  escribir(raiz_ / "prueba.db-wal", bytes);
  EXPECT_THAT(recuperar(), testing::HasSubstr("in frame 30 of prueba.db-wal is damaged"));
}

// A power cut may keep a log's new header, which SQLite syncs, and not the clearing of the file of
// marks before it, which claims nothing and is not synced: the file then names an older log, with
// no frame. The next commits are marked all the same.
TEST_F(Marcas, AMarkOfNoFramesOfAnOlderLogDoesNotKeepTheNextCommitsUnmarked) {
  const std::string marcas = base().native() + "-marca";
  const std::string limpia = marcas + "-limpia";
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          sqlite3* plana = abrir();
                          // The clearing as the log starts over, kept aside.
                          tras_escribir = [&](const std::string& ruta, std::size_t, std::uint64_t) {
                            if (ruta == marcas && marcado(ruta) == 0 && !fs::exists(limpia)) {
                              fs::copy_file(ruta, limpia);
                            }
                          };
                          ejecutar(plana, "UPDATE t SET v = zeroblob(5) WHERE id = 5");
                          tras_escribir = nullptr;
                          ejecutar(plana, "PRAGMA wal_checkpoint");
                          ejecutar(plana, "UPDATE t SET v = zeroblob(6) WHERE id = 6");
                          raise(SIGKILL);
                        }};
  EXPECT_FALSE(estacion.terminar());
  ASSERT_TRUE(fs::exists(limpia));
  ASSERT_GT(marcado(marcas), 0U);
  // As a power cut may leave it: the older log's salt and no frame, beside the newer log.
  std::string vieja = contenido(marcas);
  vieja.replace(0, 36, contenido(limpia), 0, 36);
  escribir(marcas, vieja);
  ASSERT_EQ(marcado(marcas), 0U);
  sqlite3* plana = abrir();
  ejecutar(plana, "UPDATE t SET v = zeroblob(7) WHERE id = 7");
  EXPECT_GT(marcado(marcas), 0U);
  sqlite3_close(plana);
}

/// Syncs the log of `plana`, as the record manager does to store what it wrote in normal mode.
void sincronizar_el_log(sqlite3* plana) {
  sqlite3_file* log = nullptr;
  ASSERT_EQ(sqlite3_file_control(plana, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log), SQLITE_OK);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->pMethods->xSync(log, SQLITE_SYNC_NORMAL), SQLITE_OK);
}

/// A station that commits `commits` times, syncing each commit, and is then killed.
std::function<void(const Enlace&)> confirmar_y_morir(Marcas& prueba, int commits, int desde) {
  return [&prueba, commits, desde](const Enlace&) {
    sqlite3* plana = prueba.abrir();
    for (int i = desde; i < desde + commits; ++i) {
      ejecutar(plana, unir("UPDATE t SET v = zeroblob(", std::to_string(i),
                           ") WHERE id = ", std::to_string(i)));
    }
    raise(SIGKILL);
  };
}

/// A byte of the page of frame `marco` of the log of pages of 4096 bytes, changed.
void danar_el_marco(const fs::path& log, int marco) {
  std::string bytes = contenido(log);
  bytes[32 + (marco - 1) * (24 + 4096) + 24 + 100] ^= 0x10;
  escribir(log, bytes);
}

// A station syncs its log while another starts the log over, between the clearing of the file of
// marks and the log's new header: it marks none of the old log's commits, and the new log's are
// marked from its first, so that a byte changed in one of them is reported as damage.
TEST_F(Marcas, ASyncInsideAnotherStationsRestartOfTheLogMarksNothingOfTheOldLog) {
  OtraEstacion vieja{*this, [&](const Enlace& enlace) {
                       sqlite3* plana = abrir();
                       ejecutar(plana, "PRAGMA synchronous = NORMAL");
                       ejecutar(plana, "UPDATE t SET v = zeroblob(990) WHERE id = 200");
                       enlace.avisar();
                       ASSERT_TRUE(enlace.esperar());
                       sincronizar_el_log(plana);
                       enlace.avisar();
                       enlace.esperar();
                     }};
  ASSERT_TRUE(vieja.esperar());
  OtraEstacion nueva{*this, [&](const Enlace&) {
                       sqlite3* plana = abrir();
                       ejecutar(plana, "PRAGMA wal_checkpoint");
                       // Stopped after the clearing's sync, before the log's new header.
                       antes_de_escribir = [&](const std::string& ruta, std::size_t cuantos,
                                               std::uint64_t lugar) {
                         if (!ruta.ends_with("-wal") || cuantos != 32 || lugar != 0) return;
                         antes_de_escribir = nullptr;
                         vieja.avisar();
                         EXPECT_TRUE(vieja.esperar());
                       };
                       for (int i = 1; i <= 5; ++i) {
                         ejecutar(plana, unir("UPDATE t SET v = zeroblob(", std::to_string(i),
                                              ") WHERE id = ", std::to_string(i)));
                       }
                       raise(SIGKILL);
                     }};
  EXPECT_FALSE(nueva.terminar());
  vieja.matar();
  danar_el_marco(raiz_ / "prueba.db-wal", 2);
  EXPECT_THAT(recuperar(), testing::HasSubstr("in frame 2 of prueba.db-wal is damaged"));
}

// The file of marks is removed while a station runs, which holds it open; stations that start
// after make a new one. The first then starts the log over: the next start takes every row.
TEST_F(Marcas, AFileOfMarksRemovedWhileAStationRunsIsMadeAnew) {
  OtraEstacion vieja{*this, [&](const Enlace& enlace) {
                       sqlite3* plana = abrir();
                       ejecutar(plana, "UPDATE t SET v = zeroblob(990) WHERE id = 200");
                       enlace.avisar();
                       ASSERT_TRUE(enlace.esperar());
                       ejecutar(plana, "PRAGMA wal_checkpoint");
                       ejecutar(plana, "UPDATE t SET v = zeroblob(991) WHERE id = 200");
                       raise(SIGKILL);
                     }};
  ASSERT_TRUE(vieja.esperar());
  fs::remove(base().native() + "-marca");
  OtraEstacion otra{*this, confirmar_y_morir(*this, 5, 1)};
  EXPECT_FALSE(otra.terminar());
  ASSERT_GT(marcado(base().native() + "-marca"), 5U);
  vieja.avisar();
  EXPECT_FALSE(vieja.terminar());
  // The station's marks went into the file at the name: damage in its commit is reported.
  const fs::path copia = raiz_ / "copia";
  fs::create_directories(copia);
  for (const char* nombre : {"prueba.db", "prueba.db-wal", "prueba.db-marca"}) {
    fs::copy_file(raiz_ / nombre, copia / nombre);
  }
  danar_el_marco(copia / "prueba.db-wal", 1);
  EXPECT_THAT(recuperar(copia / "prueba.db"),
              testing::HasSubstr("in frame 1 of prueba.db-wal is damaged"));
  EXPECT_EQ(recuperar(), "ok");
  EXPECT_EQ(filas(), 200);
}

// A log cut short, or whose header is of no use, while the file of marks names synced frames, is
// damage; an emptied log is not.
TEST_F(Marcas, ALogShorterThanWhatWasSyncedIsDamage) {
  dejar_un_log(*this, 5);
  ASSERT_GT(marcado(base().native() + "-marca"), 0U);
  const std::string log = contenido(raiz_ / "prueba.db-wal");
  std::string al_azar(log.size(), '\0');
  for (std::size_t i = 0; i < al_azar.size(); ++i)
    al_azar[i] = static_cast<char>(i * 2654435761U >> 13);
  const std::string corto = "prueba.db-wal is damaged: it is shorter than what was synced";
  const std::vector<std::pair<std::string, std::string>> casos{
      {log.substr(0, 1), corto},
      {log.substr(0, 32), corto},
      {log.substr(0, 33), corto},
      {log.substr(0, 32 + 4120 + 100), corto},
      {al_azar, "the header of prueba.db-wal is damaged"},
      {al_azar.substr(0, 20), corto},
      {std::string{}, "ok"},
  };
  const fs::path imagen = raiz_ / "imagen";
  for (const auto& [bytes, dicho] : casos) {
    SCOPED_TRACE(unir(std::to_string(bytes.size()), " bytes"));
    fs::remove_all(imagen);
    fs::create_directories(imagen);
    for (const char* nombre : {"prueba.db", "prueba.db-marca"}) {
      fs::copy_file(raiz_ / nombre, imagen / nombre);
    }
    std::ofstream(imagen / "prueba.db-wal", std::ios::binary) << bytes;
    EXPECT_THAT(recuperar(imagen / "prueba.db"), testing::HasSubstr(dicho));
  }
}

// Another station takes the file of marks while a write that starts the log over syncs its
// clearing, and holds it: the write answers busy within its one wait, not once for each time that
// it asks for the lock.
TEST_F(Marcas, AllOfAWritesWaitsForTheFileOfMarksStayWithinItsWait) {
  const std::string marcas = base().native() + "-marca";
  sqlite3* plana = abrir(base(), 1000);
  ejecutar(plana, "UPDATE t SET v = zeroblob(999) WHERE id = 200; PRAGMA wal_checkpoint");
  OtraEstacion cerradora{*this, [&](const Enlace& enlace) {
                           ASSERT_TRUE(enlace.esperar());
                           const int archivo = open(marcas.c_str(), O_RDWR | O_CLOEXEC);
                           ASSERT_EQ(flock(archivo, LOCK_EX), 0);
                           enlace.avisar();
                           enlace.esperar();
                         }};
  falla_el_disco = [&] {
    falla_el_disco = nullptr;
    cerradora.avisar();
    EXPECT_TRUE(cerradora.esperar());
    return false;
  };
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(
      sqlite3_exec(plana, "UPDATE t SET v = zeroblob(5) WHERE id = 5", nullptr, nullptr, nullptr) &
          0xFF,
      SQLITE_BUSY);
  const auto esperado = std::chrono::steady_clock::now() - inicio;
  falla_el_disco = nullptr;
  EXPECT_GE(esperado, std::chrono::milliseconds{900});
  EXPECT_LT(esperado, std::chrono::milliseconds{1500});
  cerradora.matar();
  sqlite3_close(plana);
}

// A user who may only read the installation's files reads every row of an installation whose
// writer died, through the checksums, and leaves no file of marks where there was none.
TEST_F(Marcas, AUserWhoMayOnlyReadReadsAnInstallationWhoseWriterDied) {
  const passwd* nadie = getpwnam("nobody");
  if (geteuid() != 0 || nadie == nullptr) GTEST_SKIP() << "only root becomes another user here";
  dejar_un_log(*this, 5);
  const fs::path marcas = base().native() + "-marca";
  const fs::path sin_marcas = raiz_ / "sin-marcas";
  fs::create_directories(sin_marcas);
  for (const char* nombre : {"prueba.db", "prueba.db-wal", "prueba.db-shm"}) {
    fs::copy_file(raiz_ / nombre, sin_marcas / nombre);
  }
  for (const fs::path& carpeta : {raiz_, sin_marcas}) {
    fs::permissions(carpeta,
                    fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    for (const auto& archivo : fs::directory_iterator(carpeta)) {
      if (archivo.is_regular_file()) {
        fs::permissions(archivo,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
      }
    }
  }
  OtraEstacion lectora{
      *this, [&](const Enlace&) {
        ASSERT_EQ(setgroups(0, nullptr), 0);
        ASSERT_EQ(setgid(nadie->pw_gid), 0);
        ASSERT_EQ(setuid(nadie->pw_uid), 0);
        for (const fs::path& carpeta : {raiz_, sin_marcas}) {
          SCOPED_TRACE(carpeta.native());
          sqlite3* plana = nullptr;
          ASSERT_EQ(sqlite3_open_v2((carpeta / "prueba.db").c_str(), &plana, SQLITE_OPEN_READONLY,
                                    gestor::vfs_con_sumas()),
                    SQLITE_OK);
          sqlite3_stmt* consulta = nullptr;
          ASSERT_EQ(sqlite3_prepare_v2(plana, "SELECT count(*) FROM t", -1, &consulta, nullptr),
                    SQLITE_OK)
              << sqlite3_errmsg(plana);
          EXPECT_EQ(sqlite3_step(consulta), SQLITE_ROW) << sqlite3_errmsg(plana);
          EXPECT_EQ(sqlite3_column_int(consulta, 0), 200);
          sqlite3_finalize(consulta);
          sqlite3_close(plana);
        }
      }};
  EXPECT_TRUE(lectora.terminar());
  EXPECT_FALSE(fs::exists(sin_marcas / "prueba.db-marca"));
}

// SQLite leaves blank the headers of frames that a transaction writes after it wrote a page again
// in place, to work them out at its commit from that page on; a savepoint rolled back below that
// page keeps the point, and the frames written between it and the point are never worked out. Each
// frame is written whole here, so the commit is whole after a kill, as every commit synced.
TEST_F(Marcas, ACommitAfterASavepointRolledBackBelowAPageWrittenAgainIsWhole) {
  constexpr const char* kFilas =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 200) ";
  OtraEstacion estacion{
      *this, [&](const Enlace&) {
        sqlite3* plana = abrir();
        ejecutar(plana, "CREATE TABLE u (id INTEGER PRIMARY KEY, v BLOB)");
        ejecutar(plana, "CREATE TABLE w (id INTEGER PRIMARY KEY, v BLOB)");
        ejecutar(plana, unir(kFilas, "INSERT INTO u SELECT i, zeroblob(1000) FROM n"));
        ejecutar(plana, "PRAGMA cache_size = 5");
        ejecutar(plana, "BEGIN");
        ejecutar(plana, "UPDATE t SET v = randomblob(1000)");
        ejecutar(plana, "SAVEPOINT s");
        ejecutar(plana, "UPDATE u SET v = randomblob(1000)");
        ejecutar(plana, "UPDATE u SET v = randomblob(1000) WHERE id > 150");
        ejecutar(plana, "ROLLBACK TO s");
        ejecutar(plana, unir(kFilas, "INSERT INTO w SELECT i, randomblob(1000) FROM n"));
        ejecutar(plana, "RELEASE s");
        ejecutar(plana, "COMMIT");
        raise(SIGKILL);
      }};
  EXPECT_FALSE(estacion.terminar());
  EXPECT_EQ(recuperar(), "ok");
  sqlite3* plana = abrir();
  sqlite3_stmt* consulta = nullptr;
  sqlite3_prepare_v2(plana, "SELECT count(*) FROM w", -1, &consulta, nullptr);
  EXPECT_EQ(sqlite3_step(consulta), SQLITE_ROW) << sqlite3_errmsg(plana);
  EXPECT_EQ(sqlite3_column_int(consulta, 0), 200);
  sqlite3_finalize(consulta);
  sqlite3_close(plana);
}

// A read-only open recovers the log with the file of marks opened only to be read, whoever opens
// it: SQLite opens the log itself read-write all the same.
TEST_F(Marcas, AReadOnlyOpenHoldsTheFileOfMarksOnlyToRead) {
  dejar_un_log(*this, 5);
  sqlite3* plana = nullptr;
  ASSERT_EQ(sqlite3_open_v2(base().c_str(), &plana, SQLITE_OPEN_READONLY, gestor::vfs_con_sumas()),
            SQLITE_OK);
  ejecutar(plana, "SELECT count(*) FROM t");
  int abiertos = 0;
  for (const auto& descriptor : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(descriptor, error).filename() != "prueba.db-marca") continue;
    ++abiertos;
    std::ifstream datos("/proc/self/fdinfo/" + descriptor.path().filename().native());
    std::string campo;
    std::string banderas;
    while (datos >> campo >> banderas && campo != "flags:") {
    }
    EXPECT_EQ(std::stoi(banderas, nullptr, 8) & O_ACCMODE, O_RDONLY);
  }
  sqlite3_close(plana);
  EXPECT_EQ(abiertos, 1);
}

// A member of the installation's group may put a link, or another file, where the file of marks
// or its new copy will be: no file that it leads to is written, and the file of marks is the
// station's own.
TEST_F(Marcas, ALinkPlantedForTheFileOfMarksIsNeverWrittenThrough) {
  const fs::path marcas = base().native() + "-marca";
  const fs::path ajeno = raiz_ / "ajeno";
  const std::vector<std::pair<std::string, std::function<void()>>> casos{
      {"a hard link", [&] { fs::create_hard_link(ajeno, marcas); }},
      {"a symbolic link", [&] { fs::create_symlink(ajeno, marcas); }},
      {"a hard link at its new name",
       [&] { fs::create_hard_link(ajeno, unir(marcas.native(), ".", std::to_string(getpid()))); }},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(marcas.c_str(), 0600), 0); }},
  };
  int largo = 0;
  for (const auto& [caso, plantar] : casos) {
    SCOPED_TRACE(caso);
    fs::remove(marcas);
    std::ofstream(ajeno) << std::string(100, 'a');
    plantar();
    sqlite3* plana = abrir();
    ejecutar(plana, unir("UPDATE t SET v = zeroblob(", std::to_string(++largo), ") WHERE id = 5"));
    EXPECT_EQ(contenido(ajeno), std::string(100, 'a'));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(marcas)));
    EXPECT_EQ(fs::hard_link_count(marcas), 1U);
    EXPECT_GT(marcado(marcas), 0U);
    sqlite3_close(plana);
    fs::remove(ajeno);
    fs::remove(unir(marcas.native(), ".", std::to_string(getpid())));
  }
}

}  // namespace
}  // namespace zun
