// The reports whose work file has its path from the catalog: each station has a path of its own.
#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/disco_pequeno.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::IsEmpty;

class TrabajoPorEstacion : public Padron, public testing::WithParamInterface<std::string> {
 protected:
  TrabajoPorEstacion() { cargar_cuentas(); }

  void cargar_cuentas() {
    cargar("OZUNA02",
           RegCuentaZundaliver{.llave = {"0001", "00000001", "000"}, .saldo_cuenta = empacar(1)});
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", "00000001", 2026, "000"}});
  }

  /// Without accounts, nothing is selected.
  void listar(bool con_cuentas = true) {
    if (GetParam() == "OPREA05") {
      llamar("OPRER10", area_, Texto<1>{"X"}, Texto<1>{}, Texto<1>{con_cuentas ? "S" : "N"},
             Digitos<4>{});
      return;
    }
    area_.programa_origen = con_cuentas ? "" : "FCoNT131";
    if (GetParam() == "OZUNA05") {
      llamar("OZUNR10", area_, Texto<1>{"X"}, Texto<1>{});
    } else {
      llamar("OZUNT03A", area_, Texto<1>{"X"}, Texto<1>{}, Texto<8>{});
    }
  }

  /// A run that, with its work file filled, signals and waits for a signal to go on.
  void listar_con_pausa(const Enlace& enlace) {
    espiar(GetParam(), [&](Argumentos argumentos) {
      if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(Operacion::kLeerSiguiente)) {
        return;
      }
      enlace.avisar();
      EXPECT_TRUE(enlace.esperar());
    });
    listar();
    EXPECT_EQ(esquema(), "/1T");
    EXPECT_THAT(errores_, IsEmpty());
  }

  /// The work file of the station that holds that number. OZUNR10 names its own after the user
  /// and the time, which the test holds still.
  static std::string trabajo(int estacion) {
    const std::string ruta = GetParam() == "OZUNA05"
                                 ? R"(C:\zolm\trivesca\temp\0000004209050725.Dat)"
                                 : ruta_de(GetParam());
    return en_estacion(ruta, estacion);
  }
};

// For OZUNR10, as one user on two stations.
TEST_P(TrabajoPorEstacion, TwoStationsRunItAtOnceAndBothListEverythingAndLeaveNothing) {
  OtraEstacion otra{*this, [this](const Enlace& enlace) { listar_con_pausa(enlace); }};
  ASSERT_TRUE(otra.esperar());
  listar();
  EXPECT_EQ(esquema(), "/1T");
  EXPECT_THAT(errores_, IsEmpty());
  EXPECT_TRUE(existe_archivo(trabajo(1)));  // The other's, which it is reading.
  EXPECT_FALSE(existe_archivo(trabajo(2)));
  otra.avisar();
  EXPECT_TRUE(otra.terminar());

  const auto cabeceras = trabajos();
  ASSERT_EQ(cabeceras.size(), 2U);
  EXPECT_GT(cabeceras[0].lineas.valor(), 0);
  EXPECT_EQ(cabeceras[0].lineas.valor(), cabeceras[1].lineas.valor());
  EXPECT_FALSE(existe_archivo(trabajo(1)));
}

TEST_P(TrabajoPorEstacion, AWorkFileLostBeforeItIsReadShowsItselfThroughItsStatus) {
  espiar(GetParam(), [this](Argumentos argumentos) {
    if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(Operacion::kLeerMayorOIgual)) {
      return;
    }
    EXPECT_EQ(quitar_archivo(trabajo(1)), Estado::kCorrecto);
  });
  listar();
  // The older generation shows the loss; the newer one, the open that would have made up for it.
  const char* error = GetParam() == "OPREA05" ? " 9 3006" : " 0 12";
  EXPECT_THAT(errores_, testing::ElementsAre(GetParam() + error));
  EXPECT_EQ(esquema(), "");
}

// The newer generation waits its turn to make its file; the older gives up, and its report says so.
TEST_P(TrabajoPorEstacion, AWorkFileThatAnotherStationsWritesKeepFromBeingMadeShowsWhy) {
  ajustar("ZUNDALIVERAS_ESPERA_MS", "20");
  listar();  // The spool's files are made while nobody else writes.
  // Writes from the first signal to the second.
  OtraEstacion otra{*this, [](const Enlace& enlace) {
                      ASSERT_TRUE(enlace.esperar());
                      {
                        const TransaccionDirecta transaccion{Btrv{}};
                        EXPECT_EQ(transaccion.estado(), Estado::kCorrecto);
                        enlace.avisar();
                        ASSERT_TRUE(enlace.esperar());
                      }
                      enlace.avisar();
                    }};
  // It starts at the first try to make the file, and ends at the second, or once the report of the
  // older generation, which gives up, has ended.
  int creaciones = 0;
  int avisos = 0;
  const auto avisar = [&] {
    if (avisos++ == 2) return;
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
  };
  espiar(GetParam() == "OPREA05" ? "OPRER01" : "OZUNR01", [&](Argumentos) {
    ++creaciones;
    avisar();
  });
  listar();
  const bool espera = GetParam() != "OPREA05";
  if (!espera) avisar();
  EXPECT_TRUE(otra.terminar());
  EXPECT_EQ(creaciones, espera ? 2 : 1);
  EXPECT_THAT(errores_,
              espera ? std::vector<std::string>{} : std::vector<std::string>{GetParam() + " 2 84"});
  // A report whose selection failed opens no job.
  EXPECT_THAT(trabajos(), testing::SizeIs(espera ? 2 : 1));
  EXPECT_EQ(esquema(), "/1T");
}

TEST_P(TrabajoPorEstacion, OnADiskThatFillsOnceItsWorkFileIsMadeShowsItsFirstFailureAlone) {
  DiscoPequeno disco;
  if (const std::string motivo = instalar_en(disco); !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  cargar_padron();
  cargar_cuentas();
  // A line that waits in the record manager for a store that the full disk refuses meets that
  // refusal again at the close that removes its file.
  espiar(GetParam(), [&, llamadas = 0](Argumentos) mutable {
    if (++llamadas == 2) disco.llenar();
  });
  listar();
  EXPECT_THAT(errores_, testing::ElementsAre(testing::EndsWith(" 18")));
}

INSTANTIATE_TEST_SUITE_P(Reportes, TrabajoPorEstacion,
                         testing::Values("OPREA05", "OZUNA04", "OZUNA05"),
                         [](const auto& caso) { return caso.param; });

/// The reports whose work file has the catalog's path for its station. OZUNR10 names its own anew
/// at every open, after the user and the time, so that what a station left there when it died is
/// never taken up again.
class TrabajoDelCatalogo : public TrabajoPorEstacion {};

TEST_P(TrabajoDelCatalogo, WhatADeadStationLeftIsNeverPrintedAndGoesWithTheNextToTakeItsPlace) {
  listar();  // This station takes the first number.
  OtraEstacion muerta{*this, [this](const Enlace& enlace) { listar_con_pausa(enlace); }};
  ASSERT_TRUE(muerta.esperar());
  muerta.matar();
  ASSERT_EQ(leer_ruta(trabajo(2)).size(), 1U);

  // The next station to start takes the number that the dead one held, and with it its paths.
  OtraEstacion siguiente{*this, [this](const Enlace&) {
                           listar(/*con_cuentas=*/false);
                           EXPECT_THAT(listado(), IsEmpty());
                           EXPECT_EQ(leer_ruta(trabajo(2)).size(), 1U);
                           listar();
                           EXPECT_EQ(esquema(), "/1T");
                           EXPECT_THAT(errores_, IsEmpty());
                         }};
  EXPECT_TRUE(siguiente.terminar());
  EXPECT_FALSE(existe_archivo(trabajo(2)));
}

INSTANTIATE_TEST_SUITE_P(Reportes, TrabajoDelCatalogo, testing::Values("OPREA05", "OZUNA04"),
                         [](const auto& caso) { return caso.param; });

}  // namespace
}  // namespace zun
