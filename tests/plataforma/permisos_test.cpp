// Who can reach the installation's folder and its files.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>

#include "COPYS/impresion.h"
#include "COPYS/marco.h"
#include "COPYS/zundaliver.h"
#include "plataforma/archivo_texto.h"
#include "plataforma/btrv.h"
#include "plataforma/cerrojo.h"
#include "plataforma/ruta.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

namespace fs = std::filesystem;

class Permisos : public Instalacion {
 protected:
  ~Permisos() override { umask(mascara_anterior_); }

  static fs::perms de(const fs::path& ruta) {
    return fs::status(ruta).permissions() & fs::perms::all;
  }

  /// Each way in which a station can come to write first.
  const std::map<std::string, std::function<void()>> usos_{
      {"keyed", [this] { cargar("OZUNA02", RegCuentaZundaliver{}); }},
      {"text", [] { EXPECT_EQ(EscritorDeTexto{}.abrir(R"(C:\A\B.TXT)"), Estado::kCorrecto); }},
      {"folder", [] { EXPECT_TRUE(crear_carpeta(R"(D:\A)")); }},
      {"lock", [] { EXPECT_EQ(Cerrojo{}.tomar("A"), Estado::kCorrecto); }},
      {"log",
       [this] { llamar("Sconr974", area_, RegBitacoraEjecucion{.programa_bitacora = "OZUNR10"}); }},
      {"print",
       [this] { llamar("Impresoras", area_, SolicitudImpresion{.comando_impresion = "01"}); }}};

 private:
  mode_t mascara_anterior_ = umask(022);
};

TEST_F(Permisos, ANewFolderIsClosedToOthersWhateverMakesIt) {
  for (const auto& [nombre, usar] : usos_) {
    for (const auto& raiz : {raiz_ / nombre, raiz_ / "nueva" / nombre / "datos/"}) {
      ajustar("ZUNDALIVERAS_RAIZ", raiz);
      usar();
      EXPECT_EQ(de(raiz), fs::perms{0750}) << raiz;
    }
  }
}

TEST_F(Permisos, AFolderThatExistsIsLeftAsItIs) {
  fs::permissions(raiz_, fs::perms{0755});
  for (const auto& [nombre, usar] : usos_) usar();
  EXPECT_EQ(de(raiz_), fs::perms{0755});
}

// Owner and group keep what the umask allows them; others never get anything.
TEST_F(Permisos, NothingThatIsMadeGivesOthersAnyAccess) {
  for (const mode_t mascara : {007, 022, 000}) {
    umask(mascara);
    const fs::path raiz = raiz_ / std::to_string(mascara);
    fs::create_directory(raiz);
    fs::permissions(raiz, fs::perms{0770});
    ajustar("ZUNDALIVERAS_RAIZ", raiz);
    for (const auto& [nombre, usar] : usos_) usar();
    llamar("Impresoras", area_, SolicitudImpresion{.comando_impresion = "01"});
    ASSERT_TRUE(fs::exists(raiz / "archivos.db-wal"));
    ASSERT_TRUE(fs::exists(raiz / "archivos.db-marca"));
    ASSERT_TRUE(fs::exists(raiz / "bitacora.log"));
    const auto permitido = [&](mode_t modo) { return fs::perms(modo & ~mascara); };
    for (const auto& entrada : fs::recursive_directory_iterator(raiz)) {
      EXPECT_EQ(de(entrada), permitido(entrada.is_directory() ? 0770 : 0660)) << entrada;
    }
  }
}

/// What a member of the folder's group can put in the place of a file of the installation's own:
/// a link to somebody's file, a link to where no file is yet, or another name of somebody's file.
enum class Plantado { kEnlace, kEnlaceRoto, kOtroNombre };

/// What the file at `ruta` holds; nothing if there is none.
std::optional<std::string> contenido(const fs::path& ruta) {
  if (!fs::exists(fs::symlink_status(ruta))) return std::nullopt;
  return (std::ostringstream{} << std::ifstream(ruta).rdbuf()).str();
}

// A shared lock file that other stations may hold open cannot be swapped under them, so it is
// refused with a line that names it; the run log, which nothing depends on, is replaced.
TEST_F(Permisos, NoFileOfTheInstallationIsWrittenThroughALinkPlantedInItsPlace) {
  struct Caso {
    const char* nombre;
    std::function<Estado()> usar;
    bool se_reemplaza;
  };
  // The log and its index, which SQLite makes beside the database, are the installation's own too.
  const auto conectar = [] {
    const Estado estado = Btrv{}.transaccion(Operacion::kIniciarTransaccionConcurrente);
    std::ignore = Btrv{}.transaccion(Operacion::kAbortarTransaccion);
    return estado;
  };
  const std::vector<Caso> casos{{"bitacora.log",
                                 [this] {
                                   llamar("Sconr974", area_,
                                          RegBitacoraEjecucion{.programa_bitacora = "OZUNR10"});
                                   return Estado::kCorrecto;
                                 },
                                 true},
                                {"archivos.lck", conectar, false},
                                {"cerrojos/A", [] { return Cerrojo{}.tomar("A"); }, false},
                                {"archivos.db-wal", conectar, false},
                                {"archivos.db-shm", conectar, false}};
  int numero = 0;
  for (const Caso& caso : casos) {
    for (const Plantado plantado :
         {Plantado::kEnlace, Plantado::kEnlaceRoto, Plantado::kOtroNombre}) {
      const fs::path raiz = raiz_ / std::to_string(++numero);
      const fs::path ajeno = raiz_ / ("ajeno" + std::to_string(numero));
      const fs::path ruta = raiz / caso.nombre;
      ajustar("ZUNDALIVERAS_RAIZ", raiz);
      fs::create_directories(ruta.parent_path());
      if (plantado != Plantado::kEnlaceRoto) std::ofstream(ajeno) << "ajeno\n";
      if (plantado == Plantado::kOtroNombre) {
        fs::create_hard_link(ajeno, ruta);
      } else {
        fs::create_symlink(ajeno, ruta);
      }
      testing::internal::CaptureStderr();
      const Estado estado = caso.usar();
      const std::string avisos = testing::internal::GetCapturedStderr();
      const std::string en = unir(caso.nombre, " ", std::to_string(static_cast<int>(plantado)));
      EXPECT_EQ(contenido(ajeno),
                plantado == Plantado::kEnlaceRoto ? std::nullopt : std::optional("ajeno\n"))
          << en;
      if (caso.se_reemplaza) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ruta))) << en;
        EXPECT_EQ(fs::hard_link_count(ruta), 1U) << en;
        EXPECT_THAT(contenido(ruta).value_or(""), testing::HasSubstr("OZUNR10")) << en;
      } else {
        EXPECT_EQ(estado, Estado::kErrorDeDisco) << en;
        EXPECT_THAT(avisos, testing::HasSubstr(ruta.native())) << en;
      }
    }
  }
}

}  // namespace
}  // namespace zun
