/*
 * Runs OPRER25 over four members in two agencies and checks the listing that marks which of four
 * years each has paid. The constructor loads the members, a test adds accounts or sets a failure,
 * and listar prints in the order asked for.
 */
#include "COPYS/prevision.h"
#include "COPYS/socios.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

class Oprer25 : public Instalacion {
 protected:
  Oprer25() {
    socio("0001", "00000001", "ZAPATA", "1");
    socio("0001", "00000002", "BRAVO", " ");
    // Status "2" keeps this member out of the listings, while "1", " " and "0" are all listed.
    socio("0001", "00000003", "RETIRADO", "2");
    socio("0002", "00000004", "ARCE", "0");
  }
  void socio(const char* agencia, const char* numero, const char* nombre, const char* estado) {
    cargar("OCLIA01", RegCliente{.llave = {agencia, numero},
                                 .agencia_del_nombre = agencia,
                                 .nombre_socio = nombre,
                                 .estado = estado});
  }
  void cuenta(int anio, const char* moneda, int saldo) {
    cargar("OPREA02", RegCuentaPrevision{.llave = {"0001", "00000001", anio, moneda},
                                         .saldo_cuenta = empacar(saldo)});
  }
  void listar(Texto<1> orden) { llamar("OPRER25", area_, orden, Texto<1>{}); }
};

TEST_F(Oprer25, MarksThePaidYearsOfEachActiveMember) {
  // Of these three only 2024 is marked: 2025 is at zero but in currency "001", and 2026 still has
  // a balance.
  cuenta(2024, "000", 0);
  cuenta(2025, "001", 0);
  cuenta(2026, "000", 10'00);
  area_.modo_practica = "2";
  listar("X");

  const std::string raya(76, '-');
  EXPECT_THAT(
      listado(),
      ElementsAre(
          "99|" +
              en_columnas({{0, "COOPERATIVA LA COLMENA"}, {48, "OPRER25   PAGINA.-"}, {75, "1"}}),
          "01|" + en_columnas({{0, "OFICINA PRINCIPAL"}, {48, "PRACTICAS FECHA.-  5/03/2026"}}),
          "01|" + en_columnas({{58, "HORA.-"}, {72, "9:05"}}),
          "02|" + en_columnas({{25, "SITUACION PREVISION SOCIAL"}}), "02|" + raya,
          "01|" + en_columnas({{0, "CODIGO"}, {47, "A\xD1O     A\xD1O     A\xD1O     A\xD1O"}}),
          "01|" + en_columnas({{0, "CLIENTE"},
                               {17, "APELLIDOS Y NOMBRES"},
                               {47, "2023    2024    2025    2026"}}),
          "01|" + raya, "01|" + en_columnas({{0, "00000001 ZAPATA"}, {53, "SI PAGO"}}),
          "01|00000002 BRAVO", "01|00000004 ARCE"));
  EXPECT_EQ(trabajos().back().id_reporte, "OPRER25");
}

TEST_F(Oprer25, OrdersByNameAndNumbersItsPagesOnFromTheLastRun) {
  area_.lineas_angosto = 11;
  listar(" ");
  listar(" ");
  const auto lineas = listado();
  // Eight heading lines and two members fill the first page; the third member needs a second page
  // with its own heading. The first run therefore used pages 1 and 2, and this one starts at 3.
  ASSERT_EQ(lineas.size(), 8U + 2 + 8 + 1);
  EXPECT_THAT(lineas[0], testing::EndsWith(" 3"));
  // ARCE would come first by name alone, but belongs to agency 0002, which follows 0001.
  EXPECT_THAT(lineas[8], HasSubstr("BRAVO"));
  EXPECT_THAT(lineas[10], StartsWith("99|"));
}

TEST_F(Oprer25, EndsAtAnAccountThatCannotBeRead) {
  // Four reads, one for each year, complete ZAPATA even without accounts. The fifth fails on the
  // next member, leaving 8 heading lines and 1 detail.
  fallar("OPREA02", Operacion::kLeerIgual, Estado::kErrorDeDisco, /*tras=*/4);
  listar("X");
  EXPECT_THAT(listado().back(), HasSubstr("ZAPATA"));
  EXPECT_EQ(trabajos().back().lineas.valor(), 9);
}

}  // namespace
}  // namespace zun
