// The two reports whose work file is one for all stations.
#include "COPYS/prevision.h"
#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::IsEmpty;
using testing::Not;

class TrabajoCompartido : public Padron, public testing::WithParamInterface<std::string> {
 protected:
  TrabajoCompartido() {
    cargar("OZUNA02",
           RegCuentaZundaliver{.llave = {"0001", "00000001", "000"}, .saldo_cuenta = empacar(1)});
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", "00000001", 2026, "000"}});
  }

  void listar(bool con_cuentas = true) {
    if (GetParam() == "OPREA05") {
      llamar("OPRER10", area_, Texto<1>{"X"}, Texto<1>{}, Texto<1>{con_cuentas ? "S" : "N"},
             Digitos<4>{});
    } else {
      area_.programa_origen = con_cuentas ? "" : "FCoNT131";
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
    EXPECT_THAT(errores_, IsEmpty());
  }
};

TEST_P(TrabajoCompartido, ASecondStationGetsAnErrorAndHarmsNothing) {
  OtraEstacion primera{*this, [this](const Enlace& enlace) { listar_con_pausa(enlace); }};
  ASSERT_TRUE(primera.esperar());
  listar(/*con_cuentas=*/false);
  EXPECT_THAT(errores_, IsEmpty());
  listar();
  EXPECT_THAT(errores_, Not(IsEmpty()));
  primera.avisar();
  EXPECT_TRUE(primera.terminar());

  const auto cabeceras = trabajos();
  EXPECT_EQ(cabeceras.front().lineas.valor(), 11);
  for (std::size_t i = 1; i < cabeceras.size(); ++i) EXPECT_EQ(cabeceras[i].lineas.valor(), 0);
  EXPECT_FALSE(existe_archivo(ruta_de(GetParam())));
}

TEST_P(TrabajoCompartido, WhatADeadRunLeftIsNeverPrinted) {
  OtraEstacion muerta{*this, [this](const Enlace& enlace) {
                        EXPECT_TRUE(enlace.esperar());
                        listar_con_pausa(enlace);
                      }};
  listar();
  muerta.avisar();
  ASSERT_TRUE(muerta.esperar());
  muerta.matar();

  listar(/*con_cuentas=*/false);
  EXPECT_THAT(listado(), IsEmpty());
  EXPECT_EQ(leer_ruta(ruta_de(GetParam())).size(), 1U);
  listar();
  EXPECT_EQ(esquema(), "/1T");
  EXPECT_THAT(errores_, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reportes, TrabajoCompartido, testing::Values("OPREA05", "OZUNA04"),
                         [](const auto& caso) { return caso.param; });

}  // namespace
}  // namespace zun
