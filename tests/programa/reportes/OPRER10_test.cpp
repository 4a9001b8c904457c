/*
 * Runs OPRER10 against loaded prevision accounts and checks the listing it prints by year and
 * currency. A test first stores balances and movements through cuenta, may then change the process
 * date in the shared area_, and calls listar; the printed lines, their condensed esquema or the
 * recorded jobs are compared last. Amounts are whole hundredths, so 5'00 is printed as 5.00.
 */
#include "COPYS/prevision.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::EndsWith;
using testing::IsEmpty;

struct Movimiento {
  Fecha fecha;
  std::string_view tipo;
  std::int64_t importe;
};

class Oprer10 : public Padron {
 protected:
  // The stored balance and last date are taken as given and not worked out from the movements, so
  // a caller must keep them consistent. One key serves the account and its movements.
  void cuenta(int socio, int anio, std::int64_t saldo, const Fecha& ultimo = "20260207",
              const std::vector<Movimiento>& movimientos = {}, const char* moneda = "000") {
    const LlaveCuentaPrevision llave{"0001", Digitos<8>{socio}, anio, moneda};
    cargar("OPREA02",
           RegCuentaPrevision{
               .llave = llave, .fecha_ultimo_movimiento = ultimo, .saldo_cuenta = empacar(saldo)});
    for (const auto& [fecha, tipo, importe] : movimientos) {
      cargar("OPREA03", RegMovimientoPrevision{.cuenta = llave,
                                               .fecha_movimiento = fecha,
                                               .tipo_movimiento = tipo,
                                               .importe_movimiento = empacar(importe)});
    }
  }
  // Year 0 takes in every year, as the selection cases below show.
  void listar(Texto<1> orden = "X", Texto<1> filtro = "A", Digitos<4> anio = 0) {
    llamar("OPRER10", area_, orden, Texto<1>{}, filtro, anio);
  }

  /// The date of last movement and the balance of each account listed.
  static std::vector<std::string> cifras() {
    std::vector<std::string> cuentas;
    for (const std::string& linea : cuerpo()) {
      if (!linea.starts_with("01|")) continue;
      // The 3 skips the "01|" prefix. Cutting at the last space keeps that space as the separator,
      // giving "28/02/2026 11.00".
      cuentas.push_back(linea.substr(3 + 67, 10) + linea.substr(linea.rfind(' ')));
    }
    return cuentas;
  }
};

TEST_F(Oprer10, PrintsABlockForEachYearAndCurrency) {
  cuenta(2, 2025, -1'234'567'890'12);
  cuenta(2, 2026, 1'00);
  cuenta(2, 2026, 2'00, "20260207", {}, "001");
  listar();

  ASSERT_EQ(esquema(), "/2T/2T/2T");
  const auto lineas = listado();
  EXPECT_EQ(lineas[0].substr(3 + 99, 7), "OPRER10");
  EXPECT_EQ(lineas[2], "02|" + en_columnas({{161, "HORA.-"}, {173, " 9:05"}}));
  EXPECT_EQ(lineas[3], "02|" + en_columnas({{78, "SALDOS DE PREVISION SOCIAL"}}));
  EXPECT_EQ(lineas[4],
            "01|" + en_columnas({{0, "DOCENTES"}, {77, "A\xD1O : 2025"}, {139, "SOLES"}}));
  // The edited amount is 16 characters wide and has no comma after the thousands of millions,
  // hence -1234,567 and not -1,234,567.
  EXPECT_EQ(lineas[9].substr(3 + 162), "-1234,567,890.12");
  // Blocks of one member repeat every 11 lines: the detail at 9 returns at 20, and the heading at
  // 4 returns at 26 for the third block.
  EXPECT_EQ(lineas[20].substr(3 + 162), "            1.00");
  EXPECT_EQ(lineas[26],
            "01|" + en_columnas({{0, "DOCENTES"}, {77, "A\xD1O : 2026"}, {139, "DOLARES"}}));
  EXPECT_EQ(trabajos().back().id_reporte, "OPRER10");
}

TEST_F(Oprer10, SelectsByStoredBalanceAndYear) {
  cuenta(1, 2025, 0);
  cuenta(1, 2026, 5'00);
  // Stored at zero, with a charge dated after the process date. Filter S still lists it and N
  // leaves it out, so the filter looks at the stored balance and not at the one worked back.
  cuenta(2, 2026, 0, "20260320", {{"20260320", "01", 9'00}});
  cuenta(3, 2025, 0);
  cuenta(3, 2026, 7'00, "20260320");
  // In esquema a slash opens a block, the digits are its members in printed order and T closes it.
  // Order " " puts member 2 before 1, and the unlisted filter "?" selects as "A" does.
  const struct {
    const char* orden;
    const char* filtro;
    int anio;
    const char* esquema;
  } casos[] = {{"X", "A", 0, "/1T/12T"},
               {" ", "?", 2026, "/21T"},
               {"X", "S", 0, "/1T/2T"},
               {"X", "N", 0, "/1T"},
               {"X", "N", 2025, ""}};
  for (const auto& caso : casos) {
    listar(caso.orden, caso.filtro, caso.anio);
    EXPECT_EQ(esquema(), caso.esquema) << caso.filtro << caso.anio;
  }
}

TEST_F(Oprer10, WorksEachBalanceBackToTheProcessDate) {
  area_.fecha_proceso = "20260228";
  cuenta(1, 2025, 11'00, "20260228", {{"20250505", "01", 1'00}});
  cuenta(1, 2026, 50'00, "20260310", {{"20260115", "01", 30'00}, {"20260310", "01", 20'00}});
  // A movement on the process date itself still counts, so only the later 2.00 is undone: 8.00 -
  // 2.00 = 6.00.
  cuenta(1, 2026, 8'00, "20260310", {{"20260228", "01", 2'00}, {"20260310", "02", 2'00}}, "001");
  cuenta(2, 2026, 60'00, "20260311", {{"20260311", "01", 40'00}});
  cuenta(5, 2026, 100'00, "20260312");
  cuenta(1, 2027, 75'00, "20270110", {{"20270110", "01", 25'00}});
  // The payment of 10.00 made by the process date keeps this account from showing zero like the
  // one above: 65.00 + 25.00 = 90.00.
  cuenta(2, 2027, 65'00, "20270110", {{"20260201", "01", 10'00}, {"20270110", "01", 25'00}});
  listar();

  // Rows come by year, then currency, then member, so the "001" account of member 1 follows member
  // 5.
  const std::vector<std::string> esperadas{
      "28/02/2026 11.00",   // Has not moved since: as stored.
      "15/01/2026 70.00",   // The later payment is owed again.
      "11/03/2026 100.00",  // Charged, and nothing paid yet.
      "12/03/2026 0.00",    // Without any movement.
      "28/02/2026 6.00",    // The later reversal is taken off.
      "10/01/2027 0.00",    // Of a later year.
      " 1/02/2026 90.00"};  // Of a later year, but already being paid.
  EXPECT_EQ(cifras(), esperadas);
}

TEST_F(Oprer10, LooksTheMemberAndCurrencyUpBeforeItWorksTheBalanceBack) {
  cuenta(1, 2026, 8'00, "20260310", {{"20260310", "02", 2'00}}, "001");
  std::vector<std::string> llamados;
  for (const char* programa : {"OCLIA01", "FCONA15", "OPREA03"}) {
    espiar(programa, [&llamados, programa](Argumentos argumentos) {
      const bool cierre = argumento<CodFuncion>(argumentos, 1).valor() == 1;
      // Closing calls are left out and repeated calls in a row count once, leaving just the order
      // in which the programs are first needed.
      if (!cierre && (llamados.empty() || llamados.back() != programa)) {
        llamados.emplace_back(programa);
      }
    });
  }
  listar();
  EXPECT_THAT(llamados, testing::ElementsAre("OCLIA01", "FCONA15", "OPREA03"));
}

TEST_F(Oprer10, EndsAtWhatCannotBeRead) {
  cuenta(1, 2026, 5'00, "20260320", {{"20260320", "01", 9'00}});
  // The account loaded above has to outlast reiniciar, since the last check still expects its
  // balance.
  const auto listar_sin = [this](const char* archivo, Operacion operacion, Estado estado) {
    reiniciar();
    fallar(archivo, operacion, estado);
    listar();
  };
  // Before the listing, which is then not opened.
  for (const auto& [archivo, operacion, estado] :
       {std::tuple{"SCONA03", Operacion::kLeerIgual, Estado::kErrorDeDisco},
        std::tuple{"OCLIA01", Operacion::kLeerIgual, Estado::kErrorDeDisco},
        std::tuple{"OPREA03", Operacion::kLeerSiguiente, Estado::kNoAbierto}}) {
    listar_sin(archivo, operacion, estado);
    EXPECT_THAT(trabajos(), IsEmpty()) << archivo;
  }

  // A disk error on these tables leaves the listing empty, while a table that is not open lets it
  // run to the end: 5.00 + 9.00 = 14.00.
  for (const char* tabla : {"SCONA05", "OCLIA18"}) {
    listar_sin(tabla, Operacion::kLeerIgual, Estado::kErrorDeDisco);
    EXPECT_THAT(listado(), IsEmpty()) << tabla;
    listar_sin(tabla, Operacion::kLeerIgual, Estado::kNoAbierto);
    EXPECT_THAT(listado().back(), EndsWith(" 14.00")) << tabla;
  }
}

}  // namespace
}  // namespace zun
