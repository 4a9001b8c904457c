// What is on disk when. The tests count the process's syncs by standing in for the system's call.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tests/plataforma/gestor/bloque.h"

namespace {

int sincronizaciones = 0;
bool falla_el_disco = false;

}  // namespace

extern "C" __attribute__((visibility("default"))) int fdatasync(int archivo) {
  ++sincronizaciones;
  errno = EIO;
  return falla_el_disco ? -1 : static_cast<int>(syscall(SYS_fdatasync, archivo));
}

extern "C" __attribute__((visibility("default"))) int fsync(int archivo) {
  return fdatasync(archivo);
}

namespace zun {
namespace {

using enum Estado;

class Durabilidad : public Instalacion {
 protected:
  Durabilidad() {
    EXPECT_EQ(crear(), kCorrecto);
    EXPECT_EQ(uno_.abrir(), kCorrecto);
    sincronizaciones = 0;
  }
  ~Durabilidad() override { falla_el_disco = false; }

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
  falla_el_disco = true;
  EXPECT_EQ(terminar(), kErrorDeDisco);
  EXPECT_EQ(abortar(), kCorrecto);
  EXPECT_EQ(uno_.cerrar(), kErrorDeDisco);
  EXPECT_THAT(leer_ruta(kRuta), testing::ElementsAre("A1aa"));
}

}  // namespace
}  // namespace zun
