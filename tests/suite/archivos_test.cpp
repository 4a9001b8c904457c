// The neighbours that are keyed files.
#include <list>

#include "COPYS/catalogo.h"
#include "COPYS/socios.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using enum Estado;
using enum Operacion;
using testing::ElementsAre;
using testing::IsEmpty;

using Vecinos = Instalacion;

TEST_F(Vecinos, TakeEveryFunctionWhateverTheModeAndShowOnlyTheUnusual) {
  Texto<37> registro = "00000000001 first";
  // The read-only mode does not limit what can be done: the insert on the next line succeeds with
  // it.
  EXPECT_EQ(acceder("OPERA05", kLeerIgual, &registro, 0, Modo::kLectura), kNoEncontrado);
  EXPECT_EQ(acceder("OPERA05", kInsertar, &registro, 0, Modo::kLectura), kCorrecto);
  EXPECT_EQ(acceder("OPERA05", kInsertar, &registro), kDuplicado);
  // The leading digits stay the same and only the text changes, so this updates the record
  // inserted above instead of naming another.
  registro = "00000000001 second";
  EXPECT_EQ(acceder("OPERA05", kActualizar, &registro), kCorrecto);
  EXPECT_THAT(todos<Texto<37>>("OPERA05"), ElementsAre(registro));
  EXPECT_EQ(acceder("OPERA05", kBorrar, &registro), kCorrecto);
  EXPECT_EQ(acceder("OPERA05", kLeerPrimero, &registro), kFinDeArchivo);
  EXPECT_EQ(acceder("OPERA05", kLeerPrimero, &registro, 7), kLlaveInexistente);
  // Only the invalid key number is reported, as operation 12 with status 6. Not found, duplicate
  // and end of file are ordinary answers and leave no trace.
  EXPECT_THAT(errores_, ElementsAre("OPERA05 12 6"));
}

TEST_F(Vecinos, TakeAnAlternateKeyFromTheRecord) {
  // The names sort in the opposite order to the numbers, so a read that wrongly followed the main
  // key would return ZAPATA first.
  for (const auto& [numero, nombre] : {std::pair{"00000001", "ZAPATA"}, {"00000002", "BRAVO"}}) {
    cargar("OCLIA01",
           RegCliente{
               .llave = {"0001", numero}, .agencia_del_nombre = "0001", .nombre_socio = nombre});
  }
  // "B" sorts before "BRAVO", so a read for the same or a greater key finds BRAVO from a partial
  // name.
  RegCliente socio{.agencia_del_nombre = "0001", .nombre_socio = "B"};
  ASSERT_EQ(acceder("OCLIA01", kLeerMayorOIgual, &socio, 1), kCorrecto);
  EXPECT_EQ(socio.nombre_socio, "BRAVO");
  ASSERT_EQ(acceder("OCLIA01", kLeerSiguiente, &socio, 1), kCorrecto);
  EXPECT_EQ(socio.nombre_socio, "ZAPATA");
}

TEST_F(Vecinos, MakeTheirFileAgainAfterAnAbortAndWaitOutALock) {
  ASSERT_EQ(Btrv{}.transaccion(kIniciarTransaccion), kCorrecto);
  RegCatalogoArchivos entrada{.nombre_catalogo = "OZUNA02"};
  // The first use makes the catalog inside the transaction, so the abort takes it away again. The
  // later read must notice this and make it anew.
  ASSERT_EQ(acceder("SCONA02", kLeerIgual, &entrada), kCorrecto);
  ASSERT_EQ(Btrv{}.transaccion(kAbortarTransaccion), kCorrecto);
  fallar_btrv("", kIniciarTransaccion, kBloqueado, 0, 2);
  // The lock is met at the start of a transaction and waited out inside the call: the caller sees
  // neither the status nor a reported error.
  EXPECT_EQ(acceder("SCONA02", kLeerIgual, &entrada), kCorrecto);
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Vecinos, ACatalogThatCannotBeFilledIsNotLeftHalfMade) {
  fallar_btrv("SCONA02", kInsertar, kDiscoLleno, 3, 1);
  RegCatalogoArchivos entrada{.nombre_catalogo = "SPOLA03"};
  EXPECT_EQ(acceder("SCONA02", kLeerIgual, &entrada), kDiscoLleno);
  // The second read must fill the catalog from the start. Had the partial one remained, entries
  // after the failed insert would be missing for good.
  EXPECT_EQ(acceder("SCONA02", kLeerIgual, &entrada), kCorrecto);
}

TEST_F(Vecinos, StationsThatStartTogetherOnANewInstallationLoseNothing) {
  std::list<OtraEstacion> estaciones;
  for (int i = 0; i < 4; ++i) {
    estaciones.emplace_back(*this, [this, i](const Enlace& enlace) {
      ASSERT_TRUE(enlace.esperar());
      // Each station inserts a different key, 0 to 3, so no insert can be refused as a duplicate,
      // and fewer than four records means that one was lost while the file was being made.
      cargar("OPERA05", Texto<37>{Digitos<11>{i}});
    });
  }
  for (const OtraEstacion& estacion : estaciones) estacion.avisar();
  for (OtraEstacion& estacion : estaciones) EXPECT_TRUE(estacion.terminar());
  EXPECT_EQ(todos<Texto<37>>("OPERA05").size(), 4U);
}

TEST_F(Vecinos, AWorkFileIsItsStationsAloneAndStartsEmpty) {
  Texto<444> registro = "same key";
  OtraEstacion otra{*this, [&](const Enlace& enlace) {
                      cargar("OCREA153", registro);
                      enlace.avisar();
                      // Keeps the other station alive, and its work file with it, while this one
                      // inserts the same key. In a shared file that insert would be a duplicate.
                      enlace.esperar();
                    }};
  ASSERT_TRUE(otra.esperar());
  cargar("OCREA153", registro);
  EXPECT_EQ(acceder("OCREA153", kLeerPrimero, &registro), kCorrecto);
  // Closing with this key number discards the contents, so the next read opens an empty file.
  acceder("OCREA153", kCerrar, &registro, kLlaveDeBaja);
  EXPECT_EQ(acceder("OCREA153", kLeerPrimero, &registro), kFinDeArchivo);

  otra.matar();
  reiniciar();
  // Neither the dead station's record nor one from before the restart may show up.
  EXPECT_EQ(acceder("OCREA153", kLeerPrimero, &registro), kFinDeArchivo);
}

}  // namespace
}  // namespace zun
