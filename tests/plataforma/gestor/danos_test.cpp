// Damage on disk: a page that was changed behind the record manager's back is never taken for data.
// Plain SQLite stands in here for another version of the module and for the sqlite3 shell.
#include <sqlite3.h>
#include <sys/stat.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/apoyo/disco_lleno.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

using enum Estado;
using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
namespace fs = std::filesystem;

constexpr int kRegistros = 3000;
constexpr std::size_t kLongitud = 64;

std::string registro(int numero) {
  std::array<char, 9> llave{};
  std::snprintf(llave.data(), llave.size(), "%08d", numero);
  std::string datos(llave.data(), 8);
  for (std::size_t i = datos.size(); i < kLongitud; ++i) {
    datos += static_cast<char>('A' + (numero * 7 + static_cast<int>(i)) % 26);
  }
  return datos;
}

std::string contenido(const fs::path& ruta) {
  return (std::ostringstream{} << std::ifstream(ruta, std::ios::binary).rdbuf()).str();
}

void escribir(const fs::path& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary | std::ios::trunc) << bytes;
}

/// Makes the database again as a version without checksums did: the same tables and rows, on pages
/// that reserve nothing, in that journal mode.
void quitar_sumas(const fs::path& ruta, const char* modo = "WAL") {
  const fs::path vieja = unir(ruta.native(), "-vieja");
  sqlite3* base = nullptr;
  ASSERT_EQ(sqlite3_open(vieja.c_str(), &base), SQLITE_OK);
  const auto ejecutar = [&](const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(base, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(base) << " in " << sql;
  };
  ejecutar(unir("ATTACH '", ruta.native(), "' AS actual"));
  std::vector<std::pair<std::string, std::string>> tablas;
  sqlite3_exec(
      base, "SELECT name, sql FROM actual.sqlite_schema WHERE type = 'table'",
      [](void* lista, int, char** columnas, char**) {
        static_cast<decltype(tablas)*>(lista)->emplace_back(columnas[0], columnas[1]);
        return 0;
      },
      &tablas, nullptr);
  ASSERT_FALSE(tablas.empty());
  for (const auto& [nombre, sql] : tablas) {
    if (nombre != "sqlite_sequence") ejecutar(sql);
  }
  for (const auto& [nombre, sql] : tablas) {
    ejecutar(unir("INSERT INTO main.", nombre, " SELECT * FROM actual.", nombre));
  }
  ejecutar("DETACH actual");
  ejecutar("PRAGMA user_version = 1");
  ejecutar(unir("PRAGMA journal_mode = ", modo));
  sqlite3_close(base);
  fs::rename(vieja, ruta);
}

/// Runs a command of the shell; its exit status.
int en_el_shell(const std::string& orden) {
  const int estado = std::system(orden.c_str());
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

/// The files of a database, its own and those beside it that SQLite and the checksums make.
std::vector<std::string> archivos_de(const fs::path& base) {
  std::vector<std::string> nombres;
  for (const char* sufijo : {"", "-wal", "-shm", "-journal", "-marca"}) {
    if (fs::exists(unir(base.native(), sufijo))) nombres.push_back(unir(base.native(), sufijo));
  }
  return nombres;
}

/// Runs SQL on a database through plain SQLite in a process of its own, which then dies without
/// closing it, as a station that dies: its commits stay in the log, for the next start to recover.
[[nodiscard]] bool morir_tras(Instalacion& instalacion, const fs::path& base,
                              const std::string& sql) {
  OtraEstacion muerta{instalacion, [&](const Enlace&) {
                        sqlite3* plana = nullptr;
                        ASSERT_EQ(sqlite3_open(base.c_str(), &plana), SQLITE_OK);
                        ejecutar(plana, "PRAGMA wal_autocheckpoint = 0");
                        ejecutar(plana, sql);
                        _exit(0);
                      }};
  return muerta.terminar();
}

constexpr std::size_t kMarco = 24 + 4096;

/// The files of an installation whose station died before its log was copied.
struct Choque {
  std::string base;
  std::string log;
  std::vector<std::size_t> confirmaciones;  ///< The frames, from 0, that end a commit.
};

class Danos : public Instalacion {
 protected:
  Danos() {
    EXPECT_EQ(Btrv{}.crear(kRuta, Estructura{kLongitud, {llave_unica({{1, 8}})}}.codificar()),
              kCorrecto);
    Bloque archivo;
    archivo.datos = std::string(kLongitud, ' ');
    EXPECT_EQ(archivo.abrir(Modo::kAcelerado), kCorrecto);
    for (int i = 0; i < kRegistros; ++i) EXPECT_EQ(archivo.insertar(registro(i)), kCorrecto);
    EXPECT_EQ(archivo.cerrar(), kCorrecto);
    reiniciar();
  }

  fs::path base() const { return raiz_ / "archivos.db"; }

  /// What a station that dies leaves on disk after `hechas` synced transactions of the log test,
  /// its log not yet copied into the database.
  Choque chocar_tras(int hechas);
  /// Puts a database and its log in place, for the next start to recover.
  void restaurar(const std::string& base_danada, const std::string& log);
  /// Puts these bytes in the place of the database, with none of the files beside it, for a new
  /// process to find.
  void poner_base(const std::string& bytes) {
    reiniciar();
    for (const std::string& archivo : archivos_de(base())) fs::remove(archivo);
    escribir(base(), bytes);
  }

  /// What a user's reads give: right, a clear error, or wrong without a word.
  enum class Respuesta { kCorrecta, kError, kErronea };

  Respuesta leer_todo() {
    Bloque archivo;
    archivo.datos = std::string(kLongitud, ' ');
    archivo.llave = std::string(8, ' ');
    CaptureStderr();
    const Respuesta respuesta = [&] {
      if (const Estado estado = archivo.abrir(Modo::kLectura); estado != kCorrecto) {
        return estado == kErrorDeDisco ? Respuesta::kError : Respuesta::kErronea;
      }
      int leidos = 0;
      Estado estado = archivo.operar(Operacion::kLeerPrimero);
      for (; estado == kCorrecto; estado = archivo.operar(Operacion::kLeerSiguiente)) {
        if (archivo.datos != registro(leidos++)) return Respuesta::kErronea;
      }
      if (estado != kFinDeArchivo) {
        return estado == kErrorDeDisco ? Respuesta::kError : Respuesta::kErronea;
      }
      for (const int numero : {0, kRegistros / 2, kRegistros - 1}) {
        estado = archivo.leer(registro(numero).substr(0, 8));
        if (estado == kErrorDeDisco) return Respuesta::kError;
        if (estado != kCorrecto || archivo.datos != registro(numero)) return Respuesta::kErronea;
      }
      return leidos == kRegistros ? Respuesta::kCorrecta : Respuesta::kErronea;
    }();
    archivo.cerrar();
    const std::string avisos = GetCapturedStderr();
    if (respuesta == Respuesta::kError) {
      EXPECT_THAT(avisos,
                  testing::MatchesRegex(
                      "[^\n]*archivos.db: [^\n]*(damaged|malformed|not a database)[^\n]*\n"));
    }
    return respuesta;
  }
};

TEST_F(Danos, APageWithAByteChangedAnswersRightOrWithAClearErrorAndIsNotWrittenOver) {
  const std::string sana = contenido(base());
  const std::size_t paginas = sana.size() / 4096;
  ASSERT_GT(paginas, 50U);
  int errores = 0;
  for (std::size_t pagina = 0; pagina < paginas; ++pagina) {
    for (const std::size_t lugar : {(pagina * 2654435761U) % 4096, std::size_t{4095}}) {
      std::string danada = sana;
      danada[pagina * 4096 + lugar] ^= static_cast<char>(1 + pagina % 255);
      reiniciar();
      escribir(base(), danada);
      const Respuesta respuesta = leer_todo();
      EXPECT_NE(respuesta, Respuesta::kErronea) << "page " << pagina << ", byte " << lugar;
      errores += respuesta == Respuesta::kError ? 1 : 0;
      reiniciar();
      EXPECT_EQ(contenido(base()), danada) << "page " << pagina;
    }
  }
  EXPECT_GT(errores, static_cast<int>(paginas));
}

TEST_F(Danos, ADamagedPageOfTheLogIsNotTakenForData) {
  Bloque archivo;
  archivo.datos = std::string(kLongitud, ' ');
  archivo.llave = std::string(8, ' ');
  OtraEstacion escritora{
      *this, [&](const Enlace& enlace) {
        ASSERT_TRUE(enlace.esperar());
        ASSERT_EQ(archivo.abrir(), kCorrecto);
        ASSERT_EQ(archivo.leer(registro(5).substr(0, 8)), kCorrecto);
        ASSERT_EQ(archivo.actualizar(std::string(registro(5)).replace(8, 4, "XXXX")), kCorrecto);
        ASSERT_EQ(archivo.cerrar(), kCorrecto);
      }};
  // This station stays connected, so that the other one's end leaves its log as it is.
  ASSERT_EQ(archivo.abrir(Modo::kLectura), kCorrecto);
  escritora.avisar();
  ASSERT_TRUE(escritora.terminar());
  const fs::path log = raiz_ / "archivos.db-wal";
  std::string bytes = contenido(log);
  ASSERT_GE(bytes.size(), 32U + 24 + 4096);
  const std::size_t cambiado = bytes.find("XXXX");
  ASSERT_NE(cambiado, std::string::npos);
  bytes[cambiado] = 'Y';
  std::fstream(log, std::ios::binary | std::ios::in | std::ios::out) << bytes;
  CaptureStderr();
  EXPECT_EQ(archivo.leer(registro(5).substr(0, 8)), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(),
              testing::ContainsRegex("archivos.db: page [0-9]+ in frame [0-9]+ of archivos.db-wal "
                                     "is damaged: its checksum does not match\n"));
}

// A transaction larger than the cache writes some pages to the log twice, and SQLite then works the
// frames' checksums out anew at the commit; a station that recovers the log must find all of it.
TEST_F(Danos, ALogRecoveredAfterACrashKeepsEveryCommit) {
  constexpr std::size_t kGrande = 30'000;
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_unica({{1, 8}})}}.codificar()),
            kCorrecto);
  const auto grande = [](int numero, char relleno) {
    return registro(numero).substr(0, 8) + std::string(kGrande - 8, relleno);
  };
  // A reader's snapshot keeps the log from being copied into the database at the commit.
  OtraEstacion lectora{*this, [&](const Enlace& enlace) {
                         sustituir("LECTORA", [&](Argumentos) {
                           Bloque archivo;
                           archivo.datos = std::string(kLongitud, ' ');
                           archivo.llave = std::string(8, ' ');
                           EXPECT_EQ(archivo.abrir(Modo::kLectura), kCorrecto);
                           EXPECT_EQ(archivo.leer(registro(1).substr(0, 8)), kCorrecto);
                           enlace.avisar();
                           enlace.esperar();
                           return 0;
                         });
                         llamar("LECTORA");
                       }};
  ASSERT_TRUE(lectora.esperar());
  OtraEstacion escritora{*this, [&](const Enlace&) {
                           Bloque otro;
                           otro.datos = std::string(kGrande, ' ');
                           otro.llave = std::string(8, ' ');
                           ASSERT_EQ(otro.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
                           ASSERT_EQ(iniciar(), kCorrecto);
                           for (int i = 0; i < 800; ++i) {
                             ASSERT_EQ(otro.insertar(grande(i, 'a')), kCorrecto);
                           }
                           for (int i = 0; i < 800; i += 7) {
                             ASSERT_EQ(otro.leer(registro(i).substr(0, 8)), kCorrecto);
                             ASSERT_EQ(otro.actualizar(grande(i, 'b')), kCorrecto);
                           }
                           ASSERT_EQ(terminar(), kCorrecto);
                           // Ends without closing anything, as a station that dies.
                         }};
  ASSERT_TRUE(escritora.terminar());
  lectora.matar();
  ASSERT_GT(fs::file_size(raiz_ / "archivos.db-wal"), 20U << 20);
  Bloque otro;
  otro.datos = std::string(kGrande, ' ');
  otro.llave = std::string(8, ' ');
  ASSERT_EQ(otro.abrir(Modo::kLectura, kOtraRuta), kCorrecto);
  int leidos = 0;
  for (Estado estado = otro.operar(Operacion::kLeerPrimero); estado != kFinDeArchivo;
       estado = otro.operar(Operacion::kLeerSiguiente), ++leidos) {
    ASSERT_EQ(estado, kCorrecto) << leidos;
    EXPECT_EQ(otro.datos, grande(leidos, leidos % 7 == 0 ? 'b' : 'a')) << leidos;
  }
  EXPECT_EQ(leidos, 800);
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
}

TEST_F(Danos, ADatabaseWithoutChecksumsIsGivenThemAtItsFirstOpen) {
  quitar_sumas(base());
  ASSERT_EQ(contenido(base())[20], 0);
  // The copy that takes its place keeps the database's access, whatever the umask.
  fs::permissions(base(), fs::perms{0660});
  const mode_t mascara = umask(022);
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
  umask(mascara);
  for (const char* archivo : {"archivos.db", "archivos.db-wal", "archivos.db-shm"}) {
    EXPECT_EQ(fs::status(raiz_ / archivo).permissions() & fs::perms::all, fs::perms{0660})
        << archivo;
  }
  reiniciar();
  std::string convertida = contenido(base());
  EXPECT_EQ(convertida[20], 8);
  EXPECT_EQ(convertida.substr(68, 4), "ZUN\x02");
  convertida[convertida.size() / 2] ^= 1;
  escribir(base(), convertida);
  EXPECT_EQ(leer_todo(), Respuesta::kError);
}

// The sqlite3 shell's ".backup" copies the pages as they are, checksums and all.
TEST_F(Danos, ABackupOfThePagesAsTheyAreRestoresWhole) {
  // The first page, which the database's growth changes, is then taken from the log.
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kLongitud, {llave_unica({{1, 8}})}}.codificar()),
            kCorrecto);
  Bloque otro;
  otro.datos = std::string(kLongitud, ' ');
  ASSERT_EQ(otro.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(otro.insertar(registro(i)), kCorrecto);
  const fs::path respaldo = raiz_ / "respaldo.db";
  sqlite3* origen = nullptr;
  sqlite3* destino = nullptr;
  ASSERT_EQ(sqlite3_open(base().c_str(), &origen), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(respaldo.c_str(), &destino), SQLITE_OK);
  sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origen, "main");
  ASSERT_NE(copia, nullptr);
  EXPECT_EQ(sqlite3_backup_step(copia, -1), SQLITE_DONE);
  EXPECT_EQ(sqlite3_backup_finish(copia), SQLITE_OK);
  sqlite3_close(destino);
  sqlite3_close(origen);

  reiniciar();
  fs::remove_all(raiz_ / "C");
  fs::rename(respaldo, base());
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
}

// A page is damaged in other ways than a byte: in pairs of bits that a weak sum would miss, all
// zeros, or as a copy of another page written in its place.
TEST_F(Danos, APageChangedInAnyWayIsNeverTakenForData) {
  const std::string sana = contenido(base());
  const std::size_t paginas = sana.size() / 4096;
  const std::vector<std::pair<const char*, std::function<void(std::string&, std::size_t)>>> danos{
      {"two top bits",
       [](std::string& pagina, std::size_t) {
         pagina[1007] ^= '\x80';
         pagina[1015] ^= '\x80';
       }},
      {"zeros", [](std::string& pagina, std::size_t) { pagina.assign(4096, '\0'); }},
      {"another page",
       [&](std::string& pagina, std::size_t numero) {
         pagina = sana.substr((numero + 1) % paginas * 4096, 4096);
       }},
  };
  for (const auto& [dano, hacer] : danos) {
    int errores = 0;
    for (std::size_t pagina = 0; pagina < paginas; ++pagina) {
      std::string danada = sana;
      std::string parte = danada.substr(pagina * 4096, 4096);
      hacer(parte, pagina);
      danada.replace(pagina * 4096, 4096, parte);
      reiniciar();
      escribir(base(), danada);
      const Respuesta respuesta = leer_todo();
      EXPECT_NE(respuesta, Respuesta::kErronea) << dano << ", page " << pagina + 1;
      errores += respuesta == Respuesta::kError ? 1 : 0;
    }
    // A page that no read reaches may answer right.
    EXPECT_GT(errores, static_cast<int>(paginas * 9 / 10)) << dano;
  }
}

TEST_F(Danos, TheMessageNamesTheDamagedPageAndItsFile) {
  std::string danada = contenido(base());
  danada[9 * 4096 + 100] ^= 1;
  reiniciar();
  escribir(base(), danada);
  CaptureStderr();
  Bloque archivo;
  archivo.datos = std::string(kLongitud, ' ');
  archivo.llave = std::string(8, ' ');
  EXPECT_EQ(archivo.abrir(Modo::kLectura), kCorrecto);
  for (Estado estado = archivo.operar(Operacion::kLeerPrimero); estado == kCorrecto;
       estado = archivo.operar(Operacion::kLeerSiguiente)) {
  }
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("archivos.db: page 10 of archivos.db is damaged: its checksum does not "
                        "match\n"));
}

// A database file cut inside its last page reads that page short: the zeros that fill it are no
// data.
TEST_F(Danos, APageReadShortIsDamage) {
  const std::string entera = contenido(base());
  ASSERT_EQ(entera.size() % 4096, 0U);
  reiniciar();
  escribir(base(), entera.substr(0, entera.size() - 1000));
  CaptureStderr();
  Bloque archivo;
  archivo.datos = std::string(kLongitud, ' ');
  archivo.llave = std::string(8, ' ');
  EXPECT_EQ(archivo.abrir(Modo::kLectura), kCorrecto);
  Estado estado = archivo.operar(Operacion::kLeerPrimero);
  while (estado == kCorrecto) estado = archivo.operar(Operacion::kLeerSiguiente);
  EXPECT_EQ(estado, kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr(unir("page ", std::to_string(entera.size() / 4096),
                                                  " of archivos.db is damaged")));
}

/// The records as the log test writes them: `hechas` of its transactions, each of which inserts a
/// record and changes one of those before.
std::vector<std::string> tras(int hechas) {
  std::vector<std::string> registros;
  for (int i = 0; i < kRegistros + hechas; ++i) {
    registros.push_back(i < hechas ? std::string(registro(i)).replace(8, 1, "#") : registro(i));
  }
  return registros;
}

Choque Danos::chocar_tras(int hechas) {
  {
    const auto lectora = lectora_plana(*this, base());
    OtraEstacion escritora{*this, [&](const Enlace& enlace) {
                             Bloque archivo;
                             archivo.datos = std::string(kLongitud, ' ');
                             archivo.llave = std::string(8, ' ');
                             ASSERT_EQ(archivo.abrir(), kCorrecto);
                             for (const std::string& nuevo : tras(hechas)) {
                               if (nuevo.find('#') == std::string::npos) continue;
                               const int numero = std::stoi(nuevo.substr(0, 8));
                               ASSERT_EQ(iniciar(), kCorrecto);
                               ASSERT_EQ(archivo.insertar(registro(kRegistros + numero)),
                                         kCorrecto);
                               ASSERT_EQ(archivo.leer(nuevo.substr(0, 8)), kCorrecto);
                               ASSERT_EQ(archivo.actualizar(nuevo), kCorrecto);
                               ASSERT_EQ(terminar(), kCorrecto);
                             }
                             enlace.avisar();
                             enlace.esperar();
                           }};
    EXPECT_TRUE(escritora.esperar());
  }
  Choque choque{contenido(base()), contenido(raiz_ / "archivos.db-wal"), {}};
  for (std::size_t marco = 0; 32 + (marco + 1) * kMarco <= choque.log.size(); ++marco) {
    if (choque.log.substr(32 + marco * kMarco + 4, 4) != std::string(4, '\0')) {
      choque.confirmaciones.push_back(marco);
    }
  }
  EXPECT_EQ(choque.confirmaciones.size(), static_cast<std::size_t>(hechas));
  return choque;
}

void Danos::restaurar(const std::string& base_danada, const std::string& log) {
  reiniciar();
  fs::remove(raiz_ / "archivos.db-shm");
  escribir(base(), base_danada);
  escribir(raiz_ / "archivos.db-wal", log);
}

// A station that dies leaves the log to the next start, which must recover every commit in it or
// say that the log is damaged. Only its last transaction may go without a word.
TEST_F(Danos, AByteDamagedInTheLogOfACrashLosesNoCommitButTheLast) {
  constexpr int kTransacciones = 12;
  const Choque choque = chocar_tras(kTransacciones);
  const std::string& log_sano = choque.log;
  const std::size_t marcos = (log_sano.size() - 32) / kMarco;
  // The frames of the last transaction: after the commit before its own.
  ASSERT_EQ(choque.confirmaciones.size(), static_cast<std::size_t>(kTransacciones));
  const std::size_t ultima = 32 + (choque.confirmaciones[kTransacciones - 2] + 1) * kMarco;

  // Bytes changed one at a time, in the log's header and in each frame's header and page, and
  // blocks of the disk's size that read as zeros.
  std::vector<std::pair<std::size_t, std::size_t>> danos;
  for (const std::size_t lugar : {0, 3, 9, 13, 17, 27}) danos.emplace_back(lugar, 1);
  for (std::size_t marco = 0; marco < marcos; ++marco) {
    for (const std::size_t dentro : {marco * 7 % 24, 24 + marco * 2654435761U % 4096}) {
      danos.emplace_back(32 + marco * kMarco + dentro, 1);
    }
  }
  for (std::size_t bloque = 0; bloque + 4096 <= log_sano.size(); bloque += 4096) {
    danos.emplace_back(bloque, 4096);
  }
  int errores = 0;
  for (const auto& [lugar, largo] : danos) {
    std::string log = log_sano;
    if (largo == 1) {
      log[lugar] = static_cast<char>(log[lugar] ^ 0x24);
    } else {
      log.replace(lugar, largo, largo, '\0');
    }
    restaurar(choque.base, log);
    CaptureStderr();
    const std::vector<std::string> leidos = leer_ruta(kRuta);
    const std::string avisos = GetCapturedStderr();
    if (!avisos.empty()) {
      EXPECT_THAT(avisos, testing::MatchesRegex("[^\n]*archivos.db: [^\n]*damaged[^\n]*\n"))
          << largo << " bytes at " << lugar;
      ++errores;
      continue;
    }
    // Only damage in the last transaction ends the log in silence.
    const bool en_la_ultima = lugar + largo > ultima;
    EXPECT_TRUE(leidos == tras(kTransacciones) ||
                (en_la_ultima && leidos == tras(kTransacciones - 1)))
        << largo << " bytes at " << lugar << " left " << leidos.size() << " records";
  }
  EXPECT_GT(errores, static_cast<int>(danos.size()) * 9 / 10);
}

// Every frame up to the last commit was synced: however one of them was damaged since, with a byte
// changed, as zeros, or as a copy of another frame of the log, the next start says which.
TEST_F(Danos, ASyncedFrameDamagedInAnyWayIsNamedAtTheNextStart) {
  const Choque choque = chocar_tras(12);
  ASSERT_FALSE(choque.confirmaciones.empty());
  const std::size_t marcos = choque.confirmaciones.back() + 1;
  int no_dichos = 0;
  for (std::size_t marco = 0; marco < marcos; ++marco) {
    const std::size_t inicio = 32 + marco * kMarco;
    for (const std::string_view dano : {"a byte changed", "zeros", "a copy of another frame"}) {
      std::string log = choque.log;
      if (dano == "zeros") {
        log.replace(inicio, kMarco, kMarco, '\0');
      } else if (dano == "a byte changed") {
        log[inicio + 24 + marco * 2654435761U % 4096] ^= 0x24;
      } else {
        const std::size_t otro = (marco + marcos / 2) % marcos;
        log.replace(inicio, kMarco, choque.log, 32 + otro * kMarco, kMarco);
      }
      restaurar(choque.base, log);
      Bloque archivo;
      archivo.datos = std::string(kLongitud, ' ');
      archivo.llave = std::string(8, ' ');
      CaptureStderr();
      Estado estado = archivo.abrir(Modo::kLectura);
      if (estado == kCorrecto) estado = archivo.operar(Operacion::kLeerPrimero);
      while (estado == kCorrecto) estado = archivo.operar(Operacion::kLeerSiguiente);
      archivo.cerrar();
      const std::string avisos = GetCapturedStderr();
      const std::string esperado =
          unir("frame ", std::to_string(marco + 1),
               " of archivos.db-wal is damaged: its checksum does not match");
      if (estado != kErrorDeDisco || avisos.find(esperado) == std::string::npos) {
        ++no_dichos;
        ADD_FAILURE() << dano << " in frame " << marco + 1 << " of " << marcos << ": " << estado
                      << ", " << avisos;
      }
    }
  }
  std::cout << no_dichos << " of " << 3 * marcos << " damaged frames not named\n";
}

/// The checksum that pages carried before the application id named one, as that version wrote it.
void sellar_como_antes(std::span<unsigned char> pagina, bool primera) {
  constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15;
  std::array<unsigned char, 104> cabecera{};
  const std::size_t palabras = (pagina.size() - 8) / 8;
  std::array<std::uint64_t, 4> carriles{1, 2, 3, 4};
  const auto sumar = [&](const unsigned char* desde, std::size_t primera_palabra,
                         std::size_t hasta) {
    for (std::size_t i = primera_palabra; i < hasta; ++i) {
      std::uint64_t palabra = 0;
      std::memcpy(&palabra, desde + 8 * (i - primera_palabra), 8);
      carriles[i % 4] = (carriles[i % 4] ^ palabra) * kFactor;
    }
  };
  std::size_t inicio = 0;
  if (primera) {
    std::copy_n(pagina.begin(), cabecera.size(), cabecera.begin());
    for (const auto& [desde, hasta] : {std::pair{24, 32}, {40, 44}, {92, 100}}) {
      std::fill(cabecera.begin() + desde, cabecera.begin() + hasta, 0);
    }
    inicio = cabecera.size() / 8;
    sumar(cabecera.data(), 0, inicio);
  }
  sumar(pagina.data() + 8 * inicio, inicio, palabras);
  std::uint64_t suma = carriles[0];
  for (std::size_t i = 1; i < carriles.size(); ++i) suma = (suma ^ carriles[i]) * kFactor;
  for (std::size_t i = pagina.size() - 8; i < pagina.size(); ++i, suma >>= 8) {
    pagina[i] = static_cast<unsigned char>(suma);
  }
}

/// The bytes of a database that reserves the room of a sum, as the version before summed them.
std::string con_la_suma_de_antes(std::string bytes) {
  bytes.replace(68, 4, std::string(4, '\0'));
  for (std::size_t pagina = 0; pagina < bytes.size() / 4096; ++pagina) {
    sellar_como_antes(std::span(reinterpret_cast<unsigned char*>(&bytes[pagina * 4096]), 4096),
                      pagina == 0);
  }
  return bytes;
}

// The version before summed pages in a way of its own, which its header did not name. Its database
// is converted, and a page that fails that sum is damage, not carried over as data.
TEST_F(Danos, ADatabaseOfTheEarlierSumIsConvertedWithoutCarryingItsDamageOver) {
  const std::string antes = con_la_suma_de_antes(contenido(base()));
  std::string danada = antes;
  danada[danada.size() / 2] ^= 1;
  for (const auto& [version, bytes, respuesta] :
       {std::tuple{"whole", antes, Respuesta::kCorrecta}, {"damaged", danada, Respuesta::kError}}) {
    reiniciar();
    escribir(base(), bytes);
    EXPECT_EQ(leer_todo(), respuesta) << version;
    reiniciar();
    EXPECT_EQ(contenido(base()).substr(68, 4) == "ZUN\x02", respuesta == Respuesta::kCorrecta)
        << version;
  }
}

TEST_F(Danos, ADatabaseThatReservesOtherBytesIsRefusedAsAnotherVersions) {
  sqlite3* plana = nullptr;
  ASSERT_EQ(sqlite3_open(base().c_str(), &plana), SQLITE_OK);
  int reservados = 12;
  ASSERT_EQ(sqlite3_file_control(plana, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados),
            SQLITE_OK);
  ejecutar(plana, "PRAGMA journal_mode = DELETE; VACUUM");
  sqlite3_close(plana);
  const std::string otra = contenido(base());
  ASSERT_EQ(otra[20], 12);
  CaptureStderr();
  Bloque archivo;
  EXPECT_EQ(archivo.abrir(Modo::kLectura), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("archivos.db: it is not a database of this version of the module\n"));
  reiniciar();
  EXPECT_EQ(contenido(base()), otra);
}

// The database of a version without checksums had all its rows in its log when its last station
// died; another program holds it open when this version first starts, then lets it go.
TEST_F(Danos, AConversionKeepsWhatTheOldLogHeldAndWaitsForTheDatabaseAlone) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "100");
  quitar_sumas(base());
  const std::string vieja = contenido(base());
  ASSERT_TRUE(
      morir_tras(*this, base(), "UPDATE registros SET datos = datos; CREATE TABLE agregada (n)"));
  ASSERT_GT(fs::file_size(raiz_ / "archivos.db-wal"), 32U);
  const auto lectora = lectora_plana(*this, base());
  CaptureStderr();
  Bloque archivo;
  EXPECT_EQ(archivo.abrir(Modo::kLectura), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("another connection has it open"));
  EXPECT_EQ(contenido(base()), vieja);
  lectora->matar();
  reiniciar();
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
  reiniciar();
  sqlite3* plana = conectar_con_sumas(base());
  ejecutar(plana, "SELECT n FROM agregada");
  sqlite3_close(plana);
}

// Two stations start at once on a database without checksums, in either journal mode, and one is
// killed at some point of the conversion: the installation stays usable and whole.
TEST_F(Danos, AConversionKilledAtAnyPointOrRaceWithAnotherLeavesTheDatabaseWhole) {
  for (const char* modo : {"WAL", "DELETE"}) {
    reiniciar();
    quitar_sumas(base(), modo);
    const std::string vieja = contenido(base());
    for (const int milisegundos : {0, 1, 2, 4, 8, 16, 32, 64}) {
      poner_base(vieja);
      const auto leer = [&](const Enlace&) { EXPECT_EQ(leer_todo(), Respuesta::kCorrecta); };
      OtraEstacion matada{*this, leer};
      OtraEstacion otra{*this, leer};
      std::this_thread::sleep_for(std::chrono::milliseconds{milisegundos});
      matada.matar();
      EXPECT_TRUE(otra.terminar()) << modo << ", " << milisegundos;
      EXPECT_EQ(leer_todo(), Respuesta::kCorrecta) << modo << ", " << milisegundos;
    }
  }
}

// A restore through the sqlite3 shell, of a database of the version without checksums, gives one in
// the rollback journal's mode: its first open converts it, for every station and every start.
TEST_F(Danos, ARestoreInTheRollbackJournalsModeIsConvertedForEveryStation) {
  quitar_sumas(base());
  const std::string vieja = contenido(base());
  const fs::path copia = raiz_.parent_path() / unir(raiz_.filename().native(), "-copia.db");
  // A dump leaves out the schema's version, which a restore of it must set.
  for (const auto& [como, orden] : {
           std::pair{"dump", unir("sqlite3 '", base().native(), "' .dump | { cat; echo 'PRAGMA ",
                                  "user_version = 1;'; } | sqlite3 -bail '", copia.native(), "'")},
           {"VACUUM INTO",
            unir("sqlite3 -bail '", base().native(), "' \"VACUUM INTO '", copia.native(), "'\"")},
       }) {
    poner_base(vieja);
    fs::remove(copia);
    ASSERT_EQ(en_el_shell(orden), 0) << como;
    const std::string restaurada = contenido(copia);
    fs::remove(copia);
    ASSERT_EQ(restaurada.substr(18, 3), std::string("\1\1\0", 3)) << como;
    poner_base(restaurada);

    EXPECT_EQ(leer_todo(), Respuesta::kCorrecta) << como;
    OtraEstacion otra{*this, [&](const Enlace&) { EXPECT_EQ(leer_todo(), Respuesta::kCorrecta); }};
    EXPECT_TRUE(otra.terminar()) << como;
    reiniciar();
    EXPECT_EQ(leer_todo(), Respuesta::kCorrecta) << como;
    EXPECT_EQ(contenido(base()).substr(68, 4), "ZUN\x02") << como;
  }
}

/// A database of a stranger's, which a plain connection makes, reserving so many bytes a page.
std::string de_un_extrano(const fs::path& ruta, int reservados) {
  sqlite3* plana = nullptr;
  EXPECT_EQ(sqlite3_open(ruta.c_str(), &plana), SQLITE_OK);
  ejecutar(plana, "CREATE TABLE clientes (nombre); INSERT INTO clientes VALUES ('uno'), ('dos')");
  EXPECT_EQ(sqlite3_file_control(plana, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados),
            SQLITE_OK);
  ejecutar(plana, "VACUUM");
  sqlite3_close(plana);
  std::string bytes = contenido(ruta);
  fs::remove(ruta);
  return bytes;
}

// What is not a database of this version of the module is refused, whatever its pages carry, and
// left as it was: the conversion must not be what rewrites it.
TEST_F(Danos, ADatabaseOfAnotherKindIsRefusedAsItIsAndNotConverted) {
  std::string otra_version = contenido(base());
  otra_version[63] = 2;  // The schema's version.
  quitar_sumas(base());
  const std::string sin_sumas = contenido(base());
  // The version's change, and rows, only in the log that a station that died left.
  ASSERT_TRUE(
      morir_tras(*this, base(), "PRAGMA user_version = 2; UPDATE registros SET datos = datos"));
  const std::string log_viejo = contenido(raiz_ / "archivos.db-wal");
  ASSERT_EQ(contenido(base()), sin_sumas);
  ASSERT_GT(log_viejo.size(), 32U);
  const fs::path ajena = raiz_ / "ajena.db";
  struct Otra {
    const char* cual;
    std::string bytes;
    std::string log;  ///< None if empty.
  };
  const std::vector<Otra> otras{
      {"another schema version without sums", sin_sumas, log_viejo},
      {"another schema version with the earlier sum", con_la_suma_de_antes(otra_version), ""},
      {"a stranger's without sums", de_un_extrano(ajena, 0), ""},
      {"a stranger's with the earlier sum", con_la_suma_de_antes(de_un_extrano(ajena, 8)), ""},
  };
  for (const auto& [cual, bytes, log] : otras) {
    poner_base(bytes);
    std::vector<std::string> habia{base().native()};
    if (!log.empty()) {
      escribir(raiz_ / "archivos.db-wal", log);
      habia.push_back(unir(base().native(), "-wal"));
    }
    CaptureStderr();
    Bloque archivo;
    EXPECT_EQ(archivo.abrir(Modo::kLectura), kErrorDeDisco) << cual;
    EXPECT_THAT(GetCapturedStderr(),
                HasSubstr("archivos.db: it is not a database of this version of the module\n"))
        << cual;
    reiniciar();
    EXPECT_TRUE(contenido(base()) == bytes) << cual;
    EXPECT_EQ(archivos_de(base()), habia) << cual;
    if (!log.empty()) {
      EXPECT_TRUE(contenido(raiz_ / "archivos.db-wal") == log) << cual;
    }
  }
}

// A conversion that died after its VACUUM had committed, and been synced, leaves that in the log,
// which the next start recovers before it converts again. Damage in it is said, with the database
// and the log left as they were, not taken as the log's torn end.
TEST_F(Danos, AConversionWhoseOldLogIsDamagedIsRefusedAsItIs) {
  quitar_sumas(base());
  OtraEstacion muerta{
      *this, [&](const Enlace&) {
        sqlite3* vieja = nullptr;
        ASSERT_EQ(sqlite3_open_v2(base().c_str(), &vieja, SQLITE_OPEN_READWRITE,
                                  gestor::vfs_con_sumas(gestor::Lectura::kSinComprobar)),
                  SQLITE_OK);
        ejecutar(vieja, "PRAGMA locking_mode = EXCLUSIVE");
        ejecutar(vieja, "PRAGMA wal_autocheckpoint = 0");
        int reservados = gestor::kBytesDeSuma;
        ASSERT_EQ(sqlite3_file_control(vieja, "main", SQLITE_FCNTL_RESERVE_BYTES, &reservados),
                  SQLITE_OK);
        ejecutar(vieja, "VACUUM");
        _exit(0);
      }};
  ASSERT_TRUE(muerta.terminar());
  const std::string vieja = contenido(base());
  ASSERT_EQ(vieja[20], 0);
  const fs::path marca = raiz_ / "archivos.db-marca";
  ASSERT_TRUE(fs::exists(marca));
  const std::string marcada = contenido(marca);
  std::string log = contenido(raiz_ / "archivos.db-wal");
  ASSERT_GT(log.size(), 32U + 3 * (24 + 4096));
  log[32 + 24 + 1000] ^= 1;
  escribir(raiz_ / "archivos.db-wal", log);
  const std::vector<std::string> habia = archivos_de(base());
  CaptureStderr();
  Bloque archivo;
  EXPECT_EQ(archivo.abrir(Modo::kLectura), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(),
              HasSubstr("archivos.db: frame 1 of archivos.db-wal is damaged: its checksum does not "
                        "match\n"));
  reiniciar();
  EXPECT_TRUE(contenido(base()) == vieja);
  EXPECT_TRUE(contenido(raiz_ / "archivos.db-wal") == log);
  EXPECT_TRUE(contenido(marca) == marcada);
  EXPECT_EQ(archivos_de(base()), habia);
}

/// Rows of a table of its own, which a plain connection adds to a database, and reads back.
constexpr const char* kAgregarFilas =
    "CREATE TABLE agregada (n); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
    "WHERE i < 3000) INSERT INTO agregada SELECT printf('%08d-fila', i) FROM c";

std::string filas_agregadas(const fs::path& base) {
  sqlite3* plana = nullptr;
  EXPECT_EQ(sqlite3_open(base.c_str(), &plana), SQLITE_OK);
  std::string filas;
  sqlite3_exec(
      plana, "PRAGMA integrity_check; SELECT group_concat(n) FROM agregada",
      [](void* todas, int, char** columnas, char**) {
        static_cast<std::string*>(todas)->append(columnas[0] ? columnas[0] : "NULL").append(";");
        return 0;
      },
      &filas, nullptr);
  sqlite3_close(plana);
  return filas;
}

// A conversion that runs out of disk, with rows of the version without checksums in its old log,
// leaves every row as it was; with room, it converts them all.
TEST_F(Danos, AConversionThatFailsLeavesEveryRowAsItWas) {
  quitar_sumas(base());
  const std::string vieja = contenido(base());
  std::string antes = "ok;";
  for (int fila = 1; fila <= 3000; ++fila) {
    antes += unir(Digitos<8>{fila}, "-fila", fila < 3000 ? "," : ";");
  }
  // The disk fills at points from the database's own size to past what converting it takes.
  for (std::size_t sitio = vieja.size(); sitio < 3 * vieja.size(); sitio += vieja.size() / 8) {
    poner_base(vieja);
    ASSERT_TRUE(morir_tras(*this, base(), kAgregarFilas));
    OtraEstacion sin_sitio{*this, [&](const Enlace&) {
                             const DiscoLleno disco{static_cast<rlim_t>(sitio)};
                             CaptureStderr();
                             Bloque archivo;
                             archivo.abrir(Modo::kLectura);
                             GetCapturedStderr();
                           }};
    ASSERT_TRUE(sin_sitio.terminar());
    EXPECT_EQ(filas_agregadas(base()), antes) << sitio;
  }
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
}

// The checksum VFS, as the sqlite3 shell's default one, meets databases that reserve no room for
// a sum: it writes nothing into their pages' data, and reads them as damaged.
TEST_F(Danos, ADatabaseThatReservesNoRoomIsNeitherWrittenNorTakenForData) {
  const fs::path otra = raiz_ / "otra.db";
  sqlite3* nueva = nullptr;
  ASSERT_EQ(sqlite3_open_v2(otra.c_str(), &nueva, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            gestor::vfs_con_sumas()),
            SQLITE_OK);
  EXPECT_NE(sqlite3_exec(nueva, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(nueva);
  EXPECT_EQ(fs::file_size(otra), 0U);

  sqlite3* plana = nullptr;
  ASSERT_EQ(sqlite3_open(otra.c_str(), &plana), SQLITE_OK);
  ejecutar(plana, "CREATE TABLE t (x); INSERT INTO t VALUES ('una fila')");
  sqlite3_close(plana);
  const std::string sana = contenido(otra);
  sqlite3* vieja = conectar_con_sumas(otra);
  EXPECT_EQ(sqlite3_exec(vieja, "INSERT INTO t VALUES ('otra')", nullptr, nullptr, nullptr),
            SQLITE_IOERR);
  sqlite3_close(vieja);
  EXPECT_EQ(contenido(otra), sana);
}

/// The backup that the README gives, of the database at `base`, through the sqlite3 shell with the
/// library's checksums loaded.
std::string respaldar(std::string_view base) {
  constexpr std::string_view kOrden = R"sh(umask 007
base=BASE
if [ ! -r "$base" ]; then echo "$base: missing, or not readable" >&2; false
else
  copia=$(mktemp -d respaldo.XXXXXX) &&
    sqlite3 -bail -cmd ".load SUMAS" -cmd ".open --readonly $base" \
      -cmd ".timeout 600000" :memory: "BEGIN" "SELECT 1 FROM sqlite_schema LIMIT 0" \
      ".backup $copia/archivos.db" "COMMIT" &&
    sqlite3 -bail -cmd ".load SUMAS" -cmd ".open $copia/archivos.db" :memory: \
      "PRAGMA journal_mode = DELETE" >/dev/null &&
    [ "$(sqlite3 -bail -cmd ".load SUMAS" \
      -cmd ".open --readonly $copia/archivos.db" :memory: "PRAGMA quick_check")" = ok ] &&
    mv "$copia/archivos.db" respaldo.db
  estado=$?; rm -rf "$copia"; [ $estado = 0 ]
fi)sh";
  std::string orden(kOrden);
  for (const auto& [marca, valor] : {std::pair<std::string_view, std::string_view>{"BASE", base},
                                     {"SUMAS", EXTENSION_DE_SUMAS}}) {
    for (std::size_t lugar; (lugar = orden.find(marca)) != std::string::npos;) {
      orden.replace(lugar, marca.size(), valor);
    }
  }
  return orden;
}

// The copy is kept only if every page of it checks, and nothing else of it is left behind.
TEST_F(Danos, TheBackupKeepsACopyOnlyIfEveryPageOfItChecks) {
  const fs::path carpeta = raiz_ / "respaldos";
  fs::create_directory(carpeta);
  const fs::path respaldo = carpeta / "respaldo.db";
  const auto en_respaldos = [&](std::string_view base) {
    return en_el_shell(unir("cd '", carpeta.native(), "' && { ", respaldar(base), "\n} 2>errores"));
  };
  const auto quedan = [&] {
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta)) {
      nombres.push_back(entrada.path().filename());
    }
    std::ranges::sort(nombres);
    return nombres;
  };
  std::string danada = contenido(base());
  danada[20 * 4096 + 300] ^= 1;
  reiniciar();
  const std::string sana = contenido(base());
  escribir(base(), danada);
  EXPECT_NE(en_respaldos(base().native()), 0);
  EXPECT_THAT(quedan(), testing::ElementsAre("errores"));

  // A mistyped folder is no damage.
  EXPECT_NE(en_respaldos((raiz_ / "otra/archivos.db").native()), 0);
  EXPECT_EQ(contenido(carpeta / "errores"),
            unir((raiz_ / "otra/archivos.db").native(), ": missing, or not readable\n"));
  EXPECT_THAT(quedan(), testing::ElementsAre("errores"));

  escribir(base(), sana);
  ASSERT_EQ(en_respaldos(base().native()), 0);
  // Nor does a check of the copy.
  EXPECT_EQ(en_el_shell(unir("cd '", carpeta.native(), "' && sqlite3 -bail -cmd '.load ",
                             EXTENSION_DE_SUMAS, "' -cmd '.open --readonly respaldo.db' :memory: ",
                             "'PRAGMA quick_check' >/dev/null")),
            0);
  EXPECT_THAT(quedan(), testing::ElementsAre("errores", "respaldo.db"));
  EXPECT_EQ(fs::status(respaldo).permissions() & fs::perms::others_all, fs::perms::none);
  fs::remove(base());
  fs::rename(respaldo, base());
  EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
}

// Loaded into a shell that has already opened the database, as its main one or attached, the
// checksums would come too late for it: it refuses, says the order and the file, and leaves the
// database as it was.
TEST_F(Danos, TheChecksumsRefuseToLoadAfterTheDatabaseIsOpen) {
  const std::string sana = contenido(base());
  const std::string salida = (raiz_ / "salida").native();
  for (const std::string& al_reves :
       {unir("-cmd '.load ", EXTENSION_DE_SUMAS, "' archivos.db VACUUM"),
        unir(":memory: \"ATTACH 'archivos.db' AS a\" '.load ", EXTENSION_DE_SUMAS,
             "' 'UPDATE a.numeracion SET ultimo = ultimo + 1'")}) {
    SCOPED_TRACE(al_reves);
    EXPECT_NE(en_el_shell(unir("cd '", raiz_.native(), "' && sqlite3 -bail ", al_reves, " >",
                               salida, " 2>&1")),
              0);
    EXPECT_THAT(contenido(salida), HasSubstr("before the database is opened (.load, then .open)"));
    EXPECT_THAT(contenido(salida), HasSubstr(base().native()));
    EXPECT_TRUE(contenido(base()) == sana);
    EXPECT_EQ(leer_todo(), Respuesta::kCorrecta);
  }
}

}  // namespace
}  // namespace zun
