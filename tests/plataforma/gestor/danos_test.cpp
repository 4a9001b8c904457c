// Damage on disk: a page that was changed behind the record manager's back is never taken for data.
// Plain SQLite stands in here for another version of the module and for the sqlite3 shell.
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/apoyo/otra_estacion.h"
#include "tests/plataforma/gestor/bloque.h"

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
/// that reserve nothing.
void quitar_sumas(const fs::path& ruta) {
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
  ejecutar("PRAGMA journal_mode = WAL");
  sqlite3_close(base);
  fs::rename(vieja, ruta);
}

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
                  testing::MatchesRegex("[^\n]*archivos.db: [^\n]*(damaged|malformed)[^\n]*\n"));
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
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("archivos.db: a stored page is damaged"));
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
  EXPECT_FALSE(fs::exists(raiz_ / "archivos.db-con-sumas"));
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

}  // namespace
}  // namespace zun
