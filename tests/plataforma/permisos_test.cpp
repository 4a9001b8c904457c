// Who can reach the installation's folder and its files.
#include <sys/stat.h>

#include <map>

#include "COPYS/impresion.h"
#include "COPYS/marco.h"
#include "COPYS/zundaliver.h"
#include "plataforma/archivo_texto.h"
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

}  // namespace
}  // namespace zun
