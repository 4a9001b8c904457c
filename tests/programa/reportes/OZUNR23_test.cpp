// The movement report: OZUNR23, and through it OZUNR24.
#include <functional>

#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/disco_pequeno.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/programa/reportes/padron.h"

namespace zun {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

constexpr std::string_view kTrabajo = R"(C:\SUITE\OCREA153.1)";
const std::string kRaya = "01|" + std::string(105, '-');

// By default, a deposit of 1.00 within the period that listar asks for. importe is in hundredths,
// and the type decides the printed sign: 150'00 with type 2 comes out as -150.00. The tests use
// designated initializers, which C++ accepts only in the order of declaration, so the fields
// cannot be reordered freely.
struct Movimiento {
  int socio = 1;
  Fecha fecha = "20260203";
  int tipo = 1;
  std::int64_t importe = 1'00;
  int documento = 7;
  int oficina = 1;
  const char* moneda = "000";
  const char* agencia = "0001";
};

// Only "S" turns an option on; a small s, a blank or an X counts as off. Type 99 lists deposits
// and withdrawals alike, while 1 leaves the withdrawals out.
struct Opciones {
  Texto<1> por_fecha = "N";
  Texto<1> por_oficina = "N";
  Digitos<2> tipo = 99;
  Texto<1> por_socio = "N";
  Texto<1> resumen = "N";
  Texto<1> orden_oficina = "N";
  Fecha desde = "20260201";
};

class Ozunr23 : public Padron {
 protected:
  void mover(std::initializer_list<Movimiento> movimientos) {
    for (const Movimiento& m : movimientos) {
      // hora_ grows with each record and is not set back within a test, so two movements alike in
      // all else still differ in their time.
      cargar("OZUNA03",
             RegMovimientoZundaliver{.cuenta = {m.agencia, Digitos<8>{m.socio}, m.moneda},
                                     .fecha_movimiento = m.fecha,
                                     .hora_movimiento = ++hora_,
                                     .num_operacion_caja = m.documento,
                                     .tipo_movimiento = m.tipo,
                                     .oficina_movimiento = m.oficina,
                                     .importe_movimiento = empacar(m.importe)});
    }
  }

  // The period ends on 28 February 2026 in every run; a test moves only its start, and a start
  // after that day selects nothing.
  void listar(const Opciones& o = {}) {
    llamar("OZUNR23", area_, o.desde, Fecha{"20260228"}, o.por_fecha, o.por_oficina, o.tipo,
           Texto<1>{}, o.por_socio, o.resumen, o.orden_oficina);
  }

  /// The newest job with single blanks, and each heading as "99|" and its office line.
  static std::vector<std::string> compacto() {
    std::vector<std::string> lineas;
    const auto todas = listado();
    for (auto linea = todas.begin(); linea != todas.end(); ++linea) {
      std::string texto = *linea;
      if (texto.starts_with("99|")) {
        texto = "99|" + linea[4].substr(3);
        // Two lines below the first rule is the second one, and the loop's own step then reaches
        // the body. The rule is searched for, not counted to, because the summary by office has an
        // extra line before it. Each heading must contain it.
        linea = std::find(linea, todas.end(), kRaya) + 2;
      }
      // unique compares each character with the last one kept, so blanks right after the bar all
      // go and other runs shrink to one: "01|   TOTAL   1.00" becomes "01|TOTAL 1.00".
      const auto sobra = [](char a, char b) { return (a == ' ' || a == '|') && b == ' '; };
      texto.erase(std::unique(texto.begin(), texto.end(), sobra), texto.end());
      lineas.push_back(texto);
    }
    return lineas;
  }

  int hora_ = 0;
};

// Movements outside the period or of agencies 0000 and 0002 are left out. The two of member 1
// share type and document and become one line, 12,345,678.00 + 0.90, with the earlier date. A
// document of 0 prints as blank, and member 9, who is not registered, shows the code in place of a
// name.
TEST_F(Ozunr23, PrintsTheDetailOfThePeriod) {
  mover({{.fecha = "20260131"},
         {.fecha = "20260201", .importe = 12'345'678'00},
         {.fecha = "20260210", .importe = 90, .oficina = 2},
         {.socio = 9, .fecha = "20260228", .documento = 0},
         {.socio = 2, .tipo = 2, .importe = 150'00, .documento = 123456},
         {.fecha = "20260301"},
         {.agencia = "0000"},
         {.agencia = "0002"}});
  area_.modo_practica = "2";
  listar();

  EXPECT_THAT(
      listado(),
      ElementsAre(
          "99|" +
              en_columnas(
                  {{0, "COOPERATIVA LA COLMENA"}, {63, "OZUNR24"}, {87, "PAGINA.-"}, {104, "1"}}),
          "01|" + en_columnas({{0, "OFICINA PRINCIPAL"},
                               {63, "PRACTICAS"},
                               {87, "FECHA.-"},
                               {95, " 5/03/2026"}}),
          "01|" + en_columnas({{87, "HORA.-"}, {100, " 9:05"}}),
          "02|" + en_columnas({{25, "MOVIMIENTO DE ZUNDALIVERAS DEL "},
                               {56, " 1/02/2026 AL"},
                               {70, "28/02/2026"}}),
          "02|" + en_columnas({{85, "SOLES"}}), kRaya,
          "01|" + en_columnas({{7, "TIPO MOVIMIENTO"},
                               {26, " CODIGO "},
                               {35, "        APELLIDOS Y NOMBRES"},
                               {71, " DOCUM."},
                               {80, "   IMPORTE    "},
                               {95, " F.MOVTO. "}}),
          kRaya,
          "02|" + en_columnas({{0, "DEPOSITOS"},
                               {26, "00000001 ZAPATA VILLAVICENCIO, MARIA EUGENIA"},
                               {78, "7"},
                               {81, "12,345,678.90"},
                               {95, " 1/02/2026"}}),
          "01|" + en_columnas({{26, "00000009 00000009"}, {90, "1.00"}, {95, "28/02/2026"}}),
          "01|" + en_columnas({{68, "TOTAL"}, {81, "12,345,679.90"}}),
          "02|" + en_columnas({{0, "RETIROS"},
                               {26, "00000002 BRAVO"},
                               {73, "123456"},
                               {87, "-150.00"},
                               {95, " 3/02/2026"}}),
          "01|" + en_columnas({{68, "TOTAL"}, {87, "-150.00"}}),
          "02|" + en_columnas({{68, "TOTAL"}, {81, "12,345,529.90"}})));
  const RegCabeceraSpool trabajo = trabajos().back();
  EXPECT_EQ(unir(trabajo.id_reporte, trabajo.tipo_letra_reporte, trabajo.ancho_reporte),
            "OZUNR24 10115");
  EXPECT_FALSE(existe_archivo(kTrabajo));
  EXPECT_THAT(errores_, IsEmpty());
}

// The count is of grouped records, not of movements: the first two, of one member and document,
// become one, and member 2 adds another, hence 2 with 123,456,789.00. Adding 1.00 and taking away
// 5.00 gives the total, over four records.
TEST_F(Ozunr23, PrintsTheSummaryByDateAndType) {
  mover({{.importe = 123'456'787'00},
         {},
         {.socio = 2},
         {.tipo = 9},
         {.fecha = "20260215", .tipo = 2, .importe = 5'00},
         {.fecha = "20260215", .tipo = 13, .moneda = "001"}});
  area_.modo_practica = "2";
  listar({.resumen = "S"});

  const auto lineas = listado();
  // Eight heading lines, three of detail and a total, then eight, one and a total. It has to stop
  // the test if it fails, since the indexes below rely on it.
  ASSERT_EQ(lineas.size(), 8U + 4 + 8 + 2);
  // The summary does not print the practice mark, which the detail does with the same
  // modo_practica.
  EXPECT_THAT(lineas[1], Not(HasSubstr("PRACTICAS")));
  EXPECT_THAT(
      std::span(lineas).subspan(3, 9),
      ElementsAre(
          "02|" + en_columnas({{21, "RESUMEN MOVIMIENTO DE COLOCACIONES DEL "},
                               {60, " 1/02/2026 AL"},
                               {74, "28/02/2026"}}),
          "02|" + en_columnas({{95, "SOLES"}}), kRaya,
          "01|" + en_columnas({{19, "   FECHA  "},
                               {33, "    TIPO DE OPERACION    "},
                               {59, "No.MVTOS."},
                               {70, "     IMPORTE     "}}),
          kRaya,
          "02|" + en_columnas(
                      {{19, " 3/02/2026"}, {32, "DEPOSITOS"}, {66, "2"}, {72, "123,456,789.00"}}),
          "01|" +
              en_columnas({{19, " 3/02/2026"}, {32, "ABONO PLANILLA"}, {66, "1"}, {82, "1.00"}}),
          "02|" + en_columnas({{19, "15/02/2026"}, {32, "RETIROS"}, {66, "1"}, {81, "-5.00"}}),
          "02|" + en_columnas({{32, "TOTAL MONEDA"}, {66, "4"}, {72, "123,456,785.00"}})));
  // The date has not changed since the currency total, so its column is blank.
  EXPECT_EQ(lineas[20], "01|" + en_columnas({{32, "13"}, {66, "1"}, {82, "1.00"}}));
}

// An office without a name prints as agency and number, 0001005, but a currency without one, 007,
// prints as nothing. The total of a currency comes after its last office: 1.00 + 2.00 = 3.00.
TEST_F(Ozunr23, StartsAPageForEachCurrencyAndOffice) {
  mover({{.socio = 2},
         {.socio = 2, .importe = 2'00, .oficina = 5},
         {.socio = 2, .oficina = 0, .moneda = "001"},
         {.socio = 2, .moneda = "007"}});
  listar({.por_oficina = "S", .por_socio = "S"});
  EXPECT_THAT(compacto(),
              ElementsAre("99|DOCENTES SOLES", "02|DEPOSITOS 00000002 BRAVO 1.00", "01|TOTAL 1.00",
                          "99|0001005 SOLES", "02|DEPOSITOS 00000002 BRAVO 2.00", "01|TOTAL 2.00",
                          "02|TOTAL 3.00", "99|DOLARES", "02|DEPOSITOS 00000002 BRAVO 1.00",
                          "01|TOTAL 1.00", "02|TOTAL 1.00", "99|DOCENTES",
                          "02|DEPOSITOS 00000002 BRAVO 1.00", "01|TOTAL 1.00", "02|TOTAL 1.00"));

  // In office order each office closes with a currency total of its own, and the line of office 5
  // has no date because it is the same as on the page before.
  listar({.por_oficina = "S", .resumen = "S", .orden_oficina = "S"});
  const auto lineas = compacto();
  EXPECT_THAT(
      std::span(lineas).first(6),
      ElementsAre("99|DOCENTES SOLES", "02|3/02/2026 DEPOSITOS 1 1.00", "02|TOTAL MONEDA 1 1.00",
                  "99|0001005 SOLES", "01|DEPOSITOS 1 2.00", "02|TOTAL MONEDA 1 2.00"));
  // The extra line of this heading, where the summary without offices has its first rule.
  EXPECT_EQ(listado().at(5), "01|");

  listar();
  const auto sin_opciones = listado();
  listar({.por_oficina = "s", .resumen = " ", .orden_oficina = "X"});
  EXPECT_EQ(listado(), sin_opciones);
}

TEST_F(Ozunr23, StartsAPageForEachDateIfAsked) {
  mover({{.socio = 4}, {.socio = 2, .fecha = "20260204"}});
  listar({.por_fecha = "S", .por_oficina = "S"});
  EXPECT_EQ(listado().at(3),
            "02|" + en_columnas({{32, "MOVIMIENTOS DE ZUNDALIVERAS AL "}, {63, " 3/02/2026"}}));
  EXPECT_THAT(listado().at(13), EndsWith("AL  4/02/2026"));

  // In office order the members come before the dates.
  listar({.por_fecha = "S", .por_oficina = "S", .orden_oficina = "S"});
  EXPECT_THAT(listado().at(3), EndsWith("AL  4/02/2026"));
}

// The 1.00 and -1.00 of member 1 cancel and give no line. Documents 7 and 8 of member 2 add up to
// 3.00 in a single one. Deposits of 4.00 and withdrawals of -4.00 make zero, so no final total is
// printed.
TEST_F(Ozunr23, TotalsByMemberAndLeavesOutWhatCancels) {
  mover({{},
         {.importe = -1'00, .documento = 8},
         {.socio = 2},
         {.socio = 2, .importe = 2'00, .documento = 8},
         {.socio = 9},
         {.socio = 9, .tipo = 2, .importe = 4'00}});
  listar({.por_socio = "S"});
  EXPECT_THAT(
      compacto(),
      ElementsAre("99|SOLES", "02|DEPOSITOS 00000002 BRAVO 3.00",
                  "01|00000009 *** CLIENTE NO REGISTRADO *** 1.00", "01|TOTAL 4.00",
                  "02|RETIROS 00000009 *** CLIENTE NO REGISTRADO *** -4.00", "01|TOTAL -4.00"));
}

TEST_F(Ozunr23, ALineThatFillsItsPageIsFollowedByAHeading) {
  mover({{}, {.socio = 2}, {.tipo = 2}});
  area_.lineas_angosto = 13;
  listar({.tipo = 1});
  EXPECT_THAT(compacto(), ElementsAre("99|SOLES", HasSubstr("ZAPATA"), HasSubstr("BRAVO"),
                                      "99|SOLES", "01|TOTAL 2.00", "02|TOTAL 2.00", "99|SOLES"));
}

// Selecting nothing is not an error. Agency 0002 has a movement within the period, and even so a
// run for it lists nothing.
TEST_F(Ozunr23, NothingToListGivesAJobWithoutPages) {
  listar();
  EXPECT_THAT(listado(), IsEmpty());
  mover({{}, {.agencia = "0002"}});
  listar({.desde = "20260301"});
  EXPECT_THAT(listado(), IsEmpty());
  for (const char* agencia : {"0000", "0002"}) {
    area_.cod_agencia = agencia;
    listar();
    EXPECT_THAT(listado(), IsEmpty()) << agencia;
  }
  EXPECT_THAT(errores_, IsEmpty());
}

// An amount has 14 characters and a total 15. -100,000,000.00 takes 15, so it turns into marks on
// its line but prints whole as a total.
TEST_F(Ozunr23, AnAmountThatDoesNotFitIsNeverPrintedAsAnother) {
  mover({{.socio = 2, .importe = 9'999'999'999'999'99},
         {.socio = 2, .importe = 1'01},
         {.socio = 2, .tipo = 2, .importe = 100'000'000'00}});
  listar({.por_socio = "S"});
  EXPECT_THAT(compacto(),
              ElementsAre("99|SOLES", "02|DEPOSITOS 00000002 BRAVO ##############",
                          "01|TOTAL ###############", "02|RETIROS 00000002 BRAVO ##############",
                          "01|TOTAL -100,000,000.00", "02|TOTAL ###############"));
}

TEST_F(Ozunr23, ASelectionThatFailsIsShownOnceAndPrintsNothing) {
  // Two equal movements are needed: the first inserts its group in OCREA153, and the second has to
  // read that group and update it, which is where the last two failures strike.
  mover({{}, {}});
  const struct {
    std::function<void()> averia;
    // File, operation and status: "OCREA153 2 18" is an insert, 2, that meets a full disk, 18.
    const char* error;
  } casos[] = {
      {[] { fallar_btrv("OZUNA03", Operacion::kLeerMayorOIgual, Estado::kErrorDeDisco); },
       "OZUNA03 9 2"},
      {[] { fallar_btrv("OZUNA03", Operacion::kLeerSiguiente, Estado::kErrorDeDisco); },
       "OZUNA03 6 2"},
      {[] { fallar_btrv("OCREA153", Operacion::kInsertar, Estado::kDiscoLleno); }, "OCREA153 2 18"},
      {[] { fallar("OCREA153", Operacion::kLeerIgual, Estado::kNoEncontrado); }, "OCREA153 5 4"},
      {[] { fallar_btrv("OCREA153", Operacion::kActualizar, Estado::kDiscoLleno); },
       "OCREA153 3 18"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.error);
    errores_.clear();
    caso.averia();
    listar();
    EXPECT_FALSE(area_.cancelado());
    EXPECT_THAT(errores_, ElementsAre(caso.error));
    EXPECT_THAT(trabajos(), IsEmpty());
    EXPECT_FALSE(existe_archivo(kTrabajo));
    reiniciar();
  }
  // The total is 2.00, so nothing that the failed runs had grouped is added in.
  listar();
  EXPECT_EQ(compacto().back(), "02|TOTAL 2.00");
}

TEST_F(Ozunr23, AWorkFileLostHalfwayNeverPassesForAWholeListing) {
  mover({{}, {.socio = 2}, {.socio = 3}});
  // While it is filled, between the two programs, and while it is printed.
  for (const auto& momento :
       {std::pair{Operacion::kInsertar, 2}, std::pair{Operacion::kLeerMayorOIgual, 1},
        std::pair{Operacion::kLeerSiguiente, 2}}) {
    SCOPED_TRACE(numero_de(momento.first));
    errores_.clear();
    // The spy sees each call to OCREA153 but acts on one alone, the nth with the chosen operation.
    // veces lives in the closure, so it starts from zero for each moment.
    espiar("OCREA153", [&, veces = 0](Argumentos argumentos) mutable {
      if (argumento<CodFuncion>(argumentos, 1).valor() != numero_de(momento.first)) return;
      if (++veces != momento.second) return;
      EXPECT_EQ(quitar_archivo(kTrabajo), Estado::kCorrecto);
    });
    listar();
    EXPECT_FALSE(area_.cancelado());
    EXPECT_THAT(errores_, ElementsAre(StartsWith("OCREA153 ")));
    // Lines printed before the loss may stay, but a total would make the listing look whole.
    EXPECT_THAT(listado(), Not(Contains(HasSubstr("TOTAL"))));
  }
  sustituir("OCREA153", nullptr);
  listar();
  EXPECT_EQ(compacto().back(), "02|TOTAL 3.00");
}

TEST_F(Ozunr23, AWorkFileWhoseCloseFailsIsNotPrinted) {
  mover({{}});
  // A close can be what sends the last records to disk, so after a failed one the file is in doubt
  // and nothing of it may be printed.
  fallar_btrv("OCREA153", Operacion::kCerrar, Estado::kDiscoLleno, /*tras=*/0, /*veces=*/1);
  listar();
  EXPECT_THAT(errores_, Contains("OCREA153 1 18"));
  EXPECT_THAT(listado(), IsEmpty());
}

TEST_F(Ozunr23, OnADiskThatFillsOnceItsWorkFileIsMadeShowsItsFirstFailureAloneAndPrintsNothing) {
  DiscoPequeno disco;
  if (const std::string motivo = instalar_en(disco); !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  cargar_padron();
  mover({{}, {.socio = 2}, {.socio = 3}});
  // The groups wait in the record manager for a store that the full disk refuses.
  espiar("OCREA153", [&, llamadas = 0](Argumentos) mutable {
    if (++llamadas == 2) disco.llenar();
  });
  bool impreso = false;
  // Shows that OZUNR24 is not even called, which an empty spool alone would not prove.
  espiar("OZUNR24", [&](Argumentos) { impreso = true; });
  listar();
  EXPECT_THAT(errores_, ElementsAre(StartsWith("OCREA153 ")));
  EXPECT_FALSE(impreso);
  EXPECT_THAT(trabajos(), IsEmpty());
}

TEST_F(Ozunr23, AnotherStationsWorkFileIsNeverAddedIn) {
  mover({{}});
  // The other station stops as OZUNR24 is called, with its work file filled and not yet printed.
  OtraEstacion otra{*this, [this](const Enlace& enlace) {
                      espiar("OZUNR24", [&](Argumentos) {
                        enlace.avisar();
                        enlace.esperar();
                      });
                      listar();
                    }};
  ASSERT_TRUE(otra.esperar());
  listar();
  // Both stations list the same movement of 1.00; a shared work file would give 2.00.
  EXPECT_EQ(compacto().back(), "02|TOTAL 1.00");
  EXPECT_EQ(leer_ruta(kTrabajo).size(), 1U);

  // The file that it leaves when it dies is the next station's to use.
  otra.matar();
  reiniciar();
  listar();
  EXPECT_EQ(compacto().back(), "02|TOTAL 1.00");
  EXPECT_FALSE(existe_archivo(kTrabajo));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozunr23, HandsItsWorkFileTheCreditModulesRecord) {
  mover({{.socio = 2, .tipo = 2, .oficina = 5, .moneda = "001"}});
  std::vector<std::string> registros;
  // The file is read as OZUNR24 is called, since it is gone once the report has ended.
  espiar("OZUNR24", [&](Argumentos) { registros = leer_ruta(kTrabajo); });
  listar({.por_oficina = "S"});

  const std::string codigo(10, ' ');
  const std::string cero{bytes_de(empacar(0))};
  const std::string cola = unir("02", "000000", "00000002", "0000000000");
  // The leading date is the end of the period, 20260228, while the movement's own, 20260203, comes
  // in the last field. The withdrawal is stored as a positive 1.00, so it gets its sign only when
  // printed.
  EXPECT_THAT(
      registros,
      ElementsAre(unir("0001001005", "20260228", codigo, cola, "000007") +
                  unir("0001001", "00000000", codigo, cola, "000007") +
                  unir("0001", codigo, "00000002", Digitos<16>{}, "000007") +
                  unir("0001001", codigo, "005", Texto<30>{}, "00000000", cola, "00", "000007") +
                  unir(Texto<87>{}, bytes_de(empacar(1'00)), cero, cero, cero, cero) +
                  unir("000007", Texto<40>{"BRAVO"}, Texto<18>{"20260203"})));
}

}  // namespace
}  // namespace zun
