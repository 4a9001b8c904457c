// The listings on a real disk that fills at every point of their run: whatever fails, one failure
// is shown, no job's header gives fewer lines than its job holds, and every text copy that is kept
// is whole or says that it was cut short.
#include <fstream>
#include <iterator>

#include "COPYS/prevision.h"
#include "COPYS/socios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/disco_pequeno.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// Fills its installation as a test of its own program would.
class Llenado : public Padron {
 public:
  using Instalacion::cargar;
  using Instalacion::escribir_texto;
};

struct Programa {
  const char* nombre;
  std::function<void(Llenado&)> cargar;
  std::function<void(AreaComun&)> ejecutar;
  std::function<void(Llenado&)> preparar = [](Llenado&) {};  ///< Before each run.
};

constexpr int kCuentas = 60;

const std::vector<Programa>& programas() {
  static const std::vector<Programa> todos{
      {"OZUNR10",
       [](Llenado& llenado) {
         for (int socio = 1; socio <= kCuentas; ++socio) {
           llenado.cargar("OZUNA02",
                          RegCuentaZundaliver{.llave = {"0001", Digitos<8>{socio}, "000"},
                                              .saldo_cuenta = empacar(socio)});
         }
       },
       [](AreaComun& area) { llamar("OZUNR10", area, Texto<1>{"X"}, Texto<1>{}); }},
      {"OZUNR23",
       [](Llenado& llenado) {
         for (int i = 1; i <= kCuentas; ++i) {
           llenado.cargar("OZUNA03",
                          RegMovimientoZundaliver{.cuenta = {"0001", Digitos<8>{i % 4 + 1}, "000"},
                                                  .fecha_movimiento = "20260203",
                                                  .hora_movimiento = i,
                                                  .num_operacion_caja = i,
                                                  .tipo_movimiento = 1,
                                                  .oficina_movimiento = 1,
                                                  .importe_movimiento = empacar(i)});
         }
       },
       [](AreaComun& area) {
         llamar("OZUNR23", area, Fecha{"20260201"}, Fecha{"20260228"}, Texto<1>{"N"}, Texto<1>{"N"},
                Digitos<2>{99}, Texto<1>{}, Texto<1>{"N"}, Texto<1>{"N"}, Texto<1>{"N"});
       }},
      {"OPRER10",
       [](Llenado& llenado) {
         for (int socio = 1; socio <= kCuentas; ++socio) {
           llenado.cargar("OPREA02",
                          RegCuentaPrevision{.llave = {"0001", Digitos<8>{socio}, 2026, "000"},
                                             .saldo_cuenta = empacar(socio)});
         }
       },
       [](AreaComun& area) {
         llamar("OPRER10", area, Texto<1>{"X"}, Texto<1>{}, Texto<1>{"A"}, Digitos<4>{});
       }},
      {"OZUNT10A",
       [](Llenado& llenado) {
         for (int socio = 10; socio < 10 + kCuentas; ++socio) {
           const Texto<10> codigo = unir("C", Digitos<4>{socio});
           llenado.cargar("OCLIA61", RegCodigoSocio{{"0001", Digitos<8>{socio}}, codigo});
           llenado.cargar("OCLIA01", RegCliente{.llave = {"0001", Digitos<8>{socio}}});
         }
       },
       [](AreaComun& area) { llamar("OZUNT10A", area); },
       [](Llenado& llenado) {
         std::string planilla;
         for (int socio = 10; socio < 10 + kCuentas; ++socio) {
           planilla +=
               unir("EMPLEADOR ", Texto<10>{unir("C", Digitos<4>{socio})}, "--", "000001000\n");
         }
         llenado.escribir_texto(R"(\ZUNDALIQX.TXT)", planilla);
       }},
      {"OZUNT11A",
       [](Llenado& llenado) {
         for (int socio = 10; socio < 10 + kCuentas; ++socio) {
           llenado.cargar("OCLIA01", RegCliente{.llave = {"0001", Digitos<8>{socio}},
                                                .agencia_del_documento = "0001",
                                                .documento = {"CI", unir(Digitos<8>{socio})}});
         }
       },
       [](AreaComun& area) { llamar("OZUNT11A", area); },
       [](Llenado& llenado) {
         std::string planilla;
         for (int socio = 10; socio < 10 + kCuentas; ++socio) {
           planilla += en_columnas({{18, "         500"}, {42, unir(Digitos<8>{socio})}}) + "\n";
         }
         llenado.escribir_texto(R"(\ZUNDALI.TXT)", planilla);
       }},
  };
  return todos;
}

/// A program, and the room that the disk leaves it, in steps of 4 KiB.
using Caso = std::tuple<std::size_t, int>;
constexpr off_t kPaso = 4096;
constexpr int kPasos = 65;

/// Each case has a process of its own, as a station would.
class DiscoQueSeLlena : public Llenado, public testing::WithParamInterface<Caso> {
 protected:
  const Programa& programa() const { return programas().at(std::get<0>(GetParam())); }

  /// Runs the program on `disco`, new, once with all of its room and then with `libre` bytes left.
  /// Answers the text copies that it kept, the whole one of the first run first, or why it could
  /// not. The first run makes the files that every run shares, whose first use cannot fail.
  std::vector<std::string> ejecutar(DiscoPequeno& disco, off_t libre, std::string& motivo) {
    motivo = instalar_en(disco);
    if (!motivo.empty()) return {};
    cargar_padron();
    programa().cargar(*this);
    // A title whose last word is one letter keeps a blank in the copy's name.
    area_.titulo_opcion = "SALDOS GRUPO A";
    programa().preparar(*this);
    programa().ejecutar(area_);
    EXPECT_THAT(errores_, testing::IsEmpty());
    const std::vector<std::string> entera = copias();
    EXPECT_EQ(entera.size(), 1U);
    programa().preparar(*this);
    disco.llenar(libre);
    errores_.clear();
    CaptureStderr();
    programa().ejecutar(area_);
    aviso_ = GetCapturedStderr();
    // The whole copy of the first run comes first.
    std::vector<std::string> todas = copias();
    std::ranges::partition(todas, [&](const std::string& copia) { return copia == entera.at(0); });
    return todas;
  }

  /// The text copies of the operator's folder. Their names are single-byte, as the file's lines.
  std::vector<std::string> copias() const {
    std::vector<std::string> textos;
    const auto carpeta = raiz_ / "disco/C/ZOLM/TEXTOS/00000042";
    if (!std::filesystem::exists(carpeta)) return textos;
    for (const auto& copia : std::filesystem::directory_iterator(carpeta)) {
      std::ifstream archivo(copia.path(), std::ios::binary);
      textos.emplace_back(std::istreambuf_iterator<char>(archivo),
                          std::istreambuf_iterator<char>());
    }
    return textos;
  }

  std::string aviso_;  ///< What the run wrote to stderr.
};

TEST_P(DiscoQueSeLlena, ShowsOneFailureAndKeepsNoHeaderShortOfItsJobNorACopyThatPassesForOne) {
  DiscoPequeno disco;
  std::string motivo;
  const auto copias = ejecutar(disco, std::get<1>(GetParam()) * kPaso, motivo);
  if (!motivo.empty()) GTEST_SKIP() << "cannot mount a disk: " << motivo;
  EXPECT_LE(errores_.size(), 1U);
  // A step that failed without harm says so.
  if (errores_.empty() && !aviso_.empty()) {
    EXPECT_THAT(aviso_, testing::EndsWith("nothing was lost\n"));
  }
  for (const RegCabeceraSpool& trabajo : trabajos()) {
    const auto lineas = leer_ruta(trabajo.ruta_lineas.recortado());
    EXPECT_EQ(std::ssize(lineas), trabajo.lineas.valor());
    const auto paginas = std::ranges::count_if(
        lineas, [](const std::string& linea) { return linea.substr(12, 2) == "99"; });
    EXPECT_EQ(paginas, trabajo.paginas.valor());
  }
  // A copy of the second run that does not say it was cut short holds what its job holds.
  std::string del_trabajo;
  for (const std::string& linea : listado()) del_trabajo += linea.substr(3) + "\r\n";
  for (const std::string& copia : copias) {
    if (copia != copias.front() && !copia.ends_with(unir(kListadoInterrumpido, "\r\n"))) {
      EXPECT_EQ(copia, del_trabajo);
    }
  }
}

std::string nombre_del_caso(const testing::TestParamInfo<Caso>& caso) {
  return unir(programas().at(std::get<0>(caso.param)).nombre, "_",
              std::to_string(std::get<1>(caso.param) * kPaso));
}

INSTANTIATE_TEST_SUITE_P(Listados, DiscoQueSeLlena,
                         testing::Combine(testing::Range<std::size_t>(0, 5),
                                          testing::Range(0, kPasos)),
                         nombre_del_caso);

}  // namespace
}  // namespace zun
