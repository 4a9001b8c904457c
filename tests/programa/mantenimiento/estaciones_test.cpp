// A member's move or deletion while another station works on the same member.
#include <optional>
#include <ostream>

#include "COPYS/marco.h"
#include "COPYS/prevision.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::UnorderedElementsAreArray;

constexpr std::string_view kViejo = "00001234";
constexpr std::string_view kNuevo = "00005678";

/// What a member number holds: its account's balance, if it has one, and its movements.
struct Tenencia {
  std::optional<std::int64_t> saldo;
  std::size_t movimientos = 0;
  bool operator==(const Tenencia&) const = default;
};

std::ostream& operator<<(std::ostream& salida, const Tenencia& tenencia) {
  salida << (tenencia.saldo ? std::to_string(*tenencia.saldo) : "no account");
  return salida << " with " << tenencia.movimientos << " movements";
}

/// A utility on the old number, and the work that another station sets about meanwhile: a posting
/// of 30.00 to a number, or else the other utility of the module on the old number.
struct Caso {
  const char* nombre;
  std::string_view programa;
  std::string_view abonado;
  Tenencia viejo, nuevo;  ///< What each number holds once both are done.
  /// Of the posting's image of the account: "00" for an account that it opens, "01" for one that
  /// it adds to.
  std::string_view accion_abono;

  bool de_prevision() const { return programa.starts_with("OPRE"); }
  bool traslada() const { return programa == "OZUNR25" || programa == "OPRER31"; }
  std::string_view otro_programa() const {
    if (de_prevision()) return traslada() ? "OPRER30" : "OPRER31";
    return traslada() ? "OZUNR30" : "OZUNR25";
  }
  std::string_view cuentas() const { return de_prevision() ? "OPREA02" : "OZUNA02"; }
  std::string_view movimientos() const { return de_prevision() ? "OPREA03" : "OZUNA03"; }
};

void PrintTo(const Caso& caso, std::ostream* salida) { *salida << caso.nombre; }

const Caso kCasos[] = {
    {"PostingToTheMemberWhoMoves", "OZUNR25", kViejo, {30'00, 1}, {49'85, 3}, "00"},
    {"PostingToTheNewNumber", "OZUNR25", kNuevo, {}, {79'85, 4}, "01"},
    {"DeletionOfTheMemberWhoMoves", "OZUNR25", "", {}, {49'85, 3}},
    {"MoveOfTheMemberDeleted", "OZUNR30", "", {}, {}},
    {"PostingToTheMemberDeleted", "OZUNR30", kViejo, {30'00, 1}, {}, "00"},
    {"WelfareDeletionOfTheMemberWhoMoves", "OPRER31", "", {}, {49'85, 3}},
    {"WelfareMoveOfTheMemberDeleted", "OPRER30", "", {}, {}},
};

class UtilidadEntreEstaciones : public Ventanilla, public testing::WithParamInterface<Caso> {
 protected:
  UtilidadEntreEstaciones() {
    // A station that waits for the write turn is answered soon, and says so.
    ajustar("ZUNDALIVERAS_ESPERA_MS", "50");
    activar_diario();
    // Neither numbered nor accounted: a posting is the account, its movement and their images.
    tipo_.cod_modulo = "003";
  }

  /// A deposit through the teller's posting program. True if it returns as posted.
  bool abonar(std::string_view socio, std::int64_t cuantos) {
    cliente_.llave.socio = socio;
    cuenta_ = {.llave = {kCuenta.cod_agencia_cuenta, socio, kCuenta.cod_moneda_cuenta}};
    operacion_.importe_operacion = empacar(cuantos);
    llamar_y_cancelar("OZUNR08", area_, operacion_, tipo_, cliente_, parametro_, cuenta_, moneda_);
    return !area_.cancelado();
  }

  /// Runs a utility on the member of the old number. True if it returns as done.
  bool ejecutar(std::string_view programa) {
    llamar(programa, area_, Texto<12>{unir(kCuenta.cod_agencia_cuenta.vista(), kViejo)},
           Texto<8>{kNuevo});
    return !area_.cancelado();
  }

  /// The other station's work. It tells when it has to wait for the write turn, or else when it
  /// is done, and expects to have waited.
  void trabajar(const Enlace& enlace) {
    bool espero = false;
    sustituir("TRANSAC", [&](Argumentos argumentos) {
      const int respuesta = llamar_con("TRANSAC", argumentos);
      if (!espero &&
          argumento<CodRetorno>(argumentos, 2).valor() == numero_de(Estado::kBloqueado)) {
        espero = true;
        enlace.avisar();
      }
      return respuesta;
    });
    const Caso& caso = GetParam();
    EXPECT_TRUE(caso.abonado.empty() ? ejecutar(caso.otro_programa())
                                     : abonar(caso.abonado, 30'00));
    EXPECT_TRUE(espero) << "it went in between";
    if (!espero) enlace.avisar();
  }

  static bool abre(Argumentos de_btrv, std::string_view archivo) {
    return argumento<Binario16>(de_btrv, 0).valor() == numero_de(Operacion::kAbrir) &&
           en_mayusculas(static_cast<const char*>(de_btrv[5])).find(archivo) != std::string::npos;
  }

  /// Gives the old number an account of 49.85 in three movements.
  void preparar() {
    // Their keys differ by a hundredth of a second.
    if (!GetParam().de_prevision()) {
      for (const std::int64_t importe : {12'50, 30'00, 7'35}) ASSERT_TRUE(abonar(kViejo, importe));
      return;
    }
    const LlaveCuentaPrevision llave{"0001", kViejo, 2026, "000"};
    cargar("OPREA02", RegCuentaPrevision{.llave = llave, .saldo_cuenta = empacar(49'85)});
    Hora hora = kAhora.hora;
    for (const std::int64_t importe : {12'50, 30'00, 7'35}) {
      cargar("OPREA03", RegMovimientoPrevision{.cuenta = llave,
                                               .fecha_movimiento = kAhora.fecha,
                                               .hora_movimiento = hora = hora.siguiente(),
                                               .tipo_movimiento = kTipoDeposito,
                                               .importe_movimiento = empacar(importe)});
    }
  }

  /// What `socio` holds. Its movements must add up to its balance, and none has no account.
  Tenencia de(std::string_view socio) const {
    return GetParam().de_prevision() ? de<RegCuentaPrevision, RegMovimientoPrevision>(socio)
                                     : de<RegCuentaZundaliver, RegMovimientoZundaliver>(socio);
  }

  template <class Cuenta, class Movimiento>
  Tenencia de(std::string_view socio) const {
    Tenencia tenencia;
    Importe suma;
    for (const auto& movimiento : todos<Movimiento>(GetParam().movimientos())) {
      if (movimiento.cuenta.cod_cliente_cuenta != socio) continue;
      ++tenencia.movimientos;
      suma += movimiento.importe_movimiento.valor();
    }
    for (const auto& cuenta : todos<Cuenta>(GetParam().cuentas())) {
      if (cuenta.llave.cod_cliente_cuenta != socio) continue;
      EXPECT_FALSE(tenencia.saldo.has_value()) << "two accounts of " << socio;
      tenencia.saldo = cuenta.saldo_cuenta.valor().centimos();
      EXPECT_TRUE(tenencia.saldo.has_value());
    }
    EXPECT_EQ(suma.centimos(), tenencia.saldo.value_or(0)) << "the movements of " << socio;
    return tenencia;
  }
};

// The other station sets about its work on the member as the utility opens the movement file, the
// member's account being done. It waits for the utility to end, and then works on what the
// utility left: nothing is lost, and no movement is parted from its account.
TEST_P(UtilidadEntreEstaciones, OtherStationsWorkOnTheMemberWaitsForTheWholeMoveOrDeletion) {
  const Caso& caso = GetParam();
  preparar();
  std::vector<std::string> diario = resumen_del_diario();
  OtraEstacion otra{*this, [this](const Enlace& enlace) {
                      enlace.esperar();
                      trabajar(enlace);
                    }};
  espiar("_BTRV", [&, dejada = false](Argumentos argumentos) mutable {
    if (dejada || !abre(argumentos, caso.movimientos())) return;
    dejada = true;
    otra.avisar();
    EXPECT_TRUE(otra.esperar());
  });

  EXPECT_TRUE(ejecutar(caso.programa));
  EXPECT_TRUE(otra.terminar());
  EXPECT_THAT(errores_, testing::IsEmpty());
  EXPECT_EQ(de(kViejo), caso.viejo);
  EXPECT_EQ(de(kNuevo), caso.nuevo);
  // The utility's images of the member's records, and those of a posting after it; the other
  // utility finds nothing to do.
  for (const auto& [archivo, registros] : {std::pair{caso.cuentas(), 1}, {caso.movimientos(), 3}}) {
    for (int i = 0; i < registros; ++i) {
      for (const char* accion : caso.traslada() ? std::vector{"99", "00"} : std::vector{"99"}) {
        diario.push_back(unir(archivo, " ", accion, " ", caso.programa));
      }
    }
  }
  if (!caso.abonado.empty()) {
    diario.push_back(unir("OZUNA02 ", caso.accion_abono, " OZUNR08"));
    diario.push_back("OZUNA03 00 OZUNR08");
  }
  EXPECT_THAT(resumen_del_diario(), UnorderedElementsAreArray(diario));
}

INSTANTIATE_TEST_SUITE_P(Casos, UtilidadEntreEstaciones, testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

}  // namespace
}  // namespace zun
