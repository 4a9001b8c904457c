/*
 * Stores the details of one teller operation, runs OZUNR28 on them and checks the voucher line by
 * line. The same voucher is followed through the requests caught by the replaced print service,
 * the spool listing and the text copy, and the details are read back to see which were stamped
 * with the voucher number. Records stay in place between calls within a test, so a second run
 * meets what the first one left. Later tests make reads and updates fail or replace neighbouring
 * programs, to fix which failures shorten the voucher and which do not.
 */
#include <algorithm>
#include <array>

#include "COPYS/contabilidad.h"
#include "COPYS/proceso800.h"
#include "tests/programa/formularios/papel.h"

namespace zun {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

class Ozunr28 : public Papel {
 protected:
  void texto() {
    llave_.tipo_detalle = kDetalleDeTexto;
    cargar("OZUNA10", RegDetalleOperacion{llave_, {"UNO", "", "", "", "", "SEIS"}, "0"});
  }
  void asiento(const char* moneda, const char* cuenta, const char* lado, std::int64_t importe) {
    llave_.tipo_detalle = kDetalleDeAsiento;
    // Raised before each store, so that entries loaded one after another under llave_ do not share
    // a key.
    llave_.secuencia_detalle.incrementar();
    const CuerpoAsiento cuerpo{
        .referencia = {.moneda = moneda, .cuenta_contable = {cuenta, "01", "02"}, .lado = lado},
        .importe = importe};
    // The cast compiles only while CuerpoAsiento and TextoDetalle have the same size. The final
    // "0" is the receipt field that the stamping replaces, so sellos() shows "0" for a detail left
    // alone.
    cargar("OZUNA10", RegDetalleOperacion{llave_, std::bit_cast<TextoDetalle>(cuerpo), "0"});
  }
  // One text and two entries of 30.00 on opposite sides: side 2 prints its amount at column 66,
  // side 1 at column 46.
  void deposito() {
    texto();
    asiento("000", "3101", "2", 30'00);
    asiento("000", "1101", "1", 30'00);
  }
  std::vector<std::string> emitir() {
    // Besides separating the results of two runs, this restarts the count that cancelar_en_ is
    // compared with.
    solicitudes_.clear();
    llamar("OZUNR28", area_, operacion_, tipo_, cliente_, parametro_, cuenta_, moneda_,
           Texto<15>{"V-15"});
    return enviado();
  }
  static std::vector<std::string> sellos() {
    std::vector<std::string> referencias;
    for (const auto& detalle : todos<RegDetalleOperacion>("OZUNA10")) {
      referencias.emplace_back(detalle.comprobante_detalle.recortado());
    }
    return referencias;
  }

  LlaveDetalle llave_{kCuenta, "20260305", "09000000", "001", "I", "00000777"};
};

TEST_F(Ozunr28, PrintsAndSpoolsTheSameVoucher) {
  deposito();
  // An entry in currency 001 beside two in 000; the expected voucher has no line for it.
  asiento("001", "9999", "1", 8'00);
  cargar("FCTTA01", RegCaja{"005", "CAJA PRINCIPAL"});
  area_.titulo_opcion = std::string(50, 'T');

  // The fixed part of the voucher is 31 lines long; the heading of the entries and one line for
  // each printed entry follow it.
  std::vector<std::string> esperado(31);
  esperado[11] = en_columnas({{28, "QUISPE HUAMAN, ANA"}});
  esperado[12] = en_columnas(
      {{28, "***********30.00"}, {76, "I-2026-000777"}, {103, "05"}, {111, "03"}, {121, "2026"}});
  esperado[14] = en_columnas({{12, "Son : TREINTA CON 00/100"}});
  esperado[15] = en_columnas({{16, "Moneda : NUEVOS SOLES"}, {47, "T.Cambio : S/. **.****"}});
  esperado[17] = en_columnas({{28, "CAJA PRINCIPAL"}, {103, "0000000009"}});
  esperado[20] = en_columnas({{10, "UNO"}});
  esperado[25] = en_columnas({{10, "SEIS"}});
  esperado.push_back(en_columnas({{8, "EQUIVALENTE EN MONEDA NACIONAL"}}));
  esperado.push_back(en_columnas({{8, "31010102"}, {66, "30.00"}}));
  esperado.push_back(en_columnas({{8, "11010102"}, {46, "30.00"}}));
  std::vector<std::string> en_spool;
  for (std::size_t i = 0; i < esperado.size(); ++i) {
    en_spool.push_back((i == 0 ? "99|" : i == 19 ? "94|" : "01|") + esperado[i]);
  }
  // Added after en_spool was built, because the ends of job reach the print service but are no
  // lines of the listing.
  esperado.insert(esperado.end(), 2, "(98)");

  // The user cancels at the very first request, and the whole voucher is expected all the same.
  cancelar_en_ = 1;
  EXPECT_EQ(emitir(), esperado);
  EXPECT_EQ(bytes_de(solicitudes_.at(18)), unir(Texto<500>{"Voucher de Zundaliveras"},
                                                Texto<162>{"010132000000"}, Texto<89>{"00 N10"}));
  EXPECT_EQ(solicitudes_.at(19).tipo_letra_impresion, "08");
  EXPECT_EQ(listado(), en_spool);
  EXPECT_THAT(copia_de_texto(), HasSubstr(esperado[14] + "\r\n"));
  EXPECT_EQ(trabajos().at(0).titulo, "ZUND00001234-000-000777");
  EXPECT_EQ(area_.titulo_opcion, std::string(42, 'T'));
  EXPECT_EQ(area_.nombre_programa_actual, "OPERA14");
}

TEST_F(Ozunr28, StampsJournalsAndPrintsOnlyItsOwnDetails) {
  activar_diario();
  const LlaveDetalle propia = llave_;
  for (const auto& [fecha, clase, numero] : {std::tuple{"20260304", "I", 777},
                                             {"20260305", "E", 777},
                                             {"20260305", "I", 778},
                                             {"20260306", "I", 777}}) {
    // Each neighbour differs from the operation's own key in a single part: an earlier date,
    // another class, the next number or a later date. A scan that compared too little, or ran too
    // far, would stamp one of them.
    llave_ = {kCuenta, fecha, "09000000", "001", clase, numero};
    asiento("000", "9999", "1", 1'00);
  }
  // Without this, deposito() would store its details under the key of the last neighbour.
  llave_ = propia;
  deposito();
  EXPECT_THAT(emitir(), SizeIs(31 + 3 + 2));
  // In key order, two neighbours come first, then the text and both entries of the operation, then
  // the other two neighbours.
  EXPECT_THAT(sellos(), ElementsAre("0", "0", "V-15", "V-15", "V-15", "0", "0"));
  EXPECT_EQ(resumen_del_diario(), std::vector<std::string>(3, "OZUNA10 01 OZUNR28"));
}

TEST_F(Ozunr28, AnOperationWithoutDetailsOnlyEndsTheJob) {
  EXPECT_THAT(emitir(), ElementsAre("(98)"));
  EXPECT_THAT(trabajos(), IsEmpty());
  EXPECT_EQ(area_.titulo_opcion, "Prueba");
}

TEST_F(Ozunr28, EveryVoucherClosesItsJob) {
  deposito();
  emitir();
  emitir();
  ASSERT_THAT(trabajos(), SizeIs(2));
  EXPECT_EQ(trabajos()[1].paginas.valor(), 1);
  // 31 fixed lines, one heading and two entries. A job left open by the first call would show in
  // these counts.
  EXPECT_EQ(trabajos()[1].lineas.valor(), 34);
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Ozunr28, AForeignVoucherShowsTheRateOfTheDayOrElseOne) {
  moneda_ = {"0001", "001", "DOLARES"};
  cuenta_.llave.cod_moneda_cuenta = llave_.cuenta.cod_moneda_cuenta = "001";
  texto();
  asiento("001", "3101", "2", 30'00);
  auto lineas = emitir();
  EXPECT_THAT(lineas.at(15), EndsWith("S/. *1.0000"));
  EXPECT_EQ(lineas.at(17), en_columnas({{28, "005"}, {103, "0000000009"}}));
  EXPECT_EQ(lineas.at(31), "        DOLARES");

  // The record is fifteen key characters followed by the packed rate. 3752199 stands for 3.752199
  // and prints as 3.7521: further decimals are dropped, since rounding would give 3.7522.
  cargar("FCONA16", Texto<41>{unir("000100120260305", bytes_de(Empacado<11>{3'752'199}))});
  tipo_.ind_ventanilla = "0";
  lineas = emitir();
  EXPECT_THAT(lineas.at(15), EndsWith("S/. *3.7521"));
  EXPECT_EQ(lineas.at(17), en_columnas({{103, "0000000009"}}));
}

TEST_F(Ozunr28, AmountsThatDoNotFitOrAreDamagedNeverPrintAsOthers) {
  texto();
  asiento("000", "3101", "1", 10'000'000'00);
  operacion_.importe_operacion = empacar(-12'345'678'901'23);
  const auto lineas = emitir();
  // The amount needs more than its sixteen columns, so they are filled with # instead of losing
  // leading digits.
  EXPECT_EQ(lineas.at(12).substr(28, 17), "################ ");
  // The words stop after fifty characters, here inside SEISCIENTOS, and carry no minus sign.
  EXPECT_EQ(lineas.at(14).substr(18), "DOCE MIL TRESCIENTOS CUARENTA Y CINCO MILLONES SEI");
  EXPECT_EQ(lineas.at(32).substr(39), "############");

  // Blanks are no valid packed number, so the words give way to fifty # signs.
  operacion_.importe_operacion = relleno_de<ImporteEmpacado>(' ');
  EXPECT_EQ(emitir().at(14).substr(18), std::string(50, '#'));
}

TEST_F(Ozunr28, AFailedUpdateStopsTheStampingAndNotTheVoucher) {
  deposito();
  // The first update passes and only the second fails. The third would succeed if it were tried,
  // so its "0" proves that the stamping stopped.
  fallar("OZUNA10", Operacion::kActualizar, Estado::kErrorDeDisco, /*tras=*/1, /*veces=*/1);
  EXPECT_THAT(emitir(), SizeIs(31 + 3 + 2));
  EXPECT_THAT(sellos(), ElementsAre("V-15", "0", "0"));
}

TEST_F(Ozunr28, EndsTheJobOnceAfterAScanThatFindsNothingOrFails) {
  texto();
  // With no entries there is neither a heading nor a second end of job: 31 lines and a single
  // "(98)".
  EXPECT_THAT(emitir(), SizeIs(31 + 1));
  // The text record is the last of the file, so that the entries' scan finds no place to start:
  // the voucher is whole all the same.
  EXPECT_THAT(listado(), SizeIs(31));
  EXPECT_THAT(copia_de_texto(), Not(HasSubstr(kListadoInterrumpido)));
  asiento("000", "3101", "2", 30'00);
  fallar("OZUNA10", Operacion::kLeerSiguiente, Estado::kErrorDeDisco);
  EXPECT_THAT(emitir(), Contains("(98)").Times(1));
  EXPECT_THAT(copia_de_texto(), EndsWith(unir(kListadoInterrumpido, "\r\n")));
}

TEST_F(Ozunr28, PrintsTheCashBoxAndRateAsTheirReadsLeaveThemWhateverTheStatus) {
  moneda_ = {"0001", "001", "DOLARES"};
  cuenta_.llave.cod_moneda_cuenta = llave_.cuenta.cod_moneda_cuenta = "001";
  texto();
  // Neighbours that fill the record and still answer that they found nothing.
  sustituir("FCTTA01", [](Argumentos argumentos) {
    argumento<RegCaja>(argumentos, 2).texto_caja = "CAJA DE PASO";
    argumento<CodRetorno>(argumentos, 5) = numero_de(Estado::kNoEncontrado);
    return 0;
  });
  sustituir("FCONA16", [](Argumentos argumentos) {
    Texto<41>& cambio = argumento<Texto<41>>(argumentos, 2);
    // Keeps the fifteen characters of the key that the caller filled in and puts the rate 2.500000
    // behind them.
    cambio = unir(cambio.primeros(15), bytes_de(Empacado<11>{2'500'000}));
    argumento<CodRetorno>(argumentos, 3) = numero_de(Estado::kNoEncontrado);
    return 0;
  });
  const auto lineas = emitir();
  EXPECT_THAT(lineas.at(15), EndsWith("S/. *2.5000"));
  EXPECT_EQ(lineas.at(17), en_columnas({{28, "CAJA DE PASO"}, {103, "0000000009"}}));
}

TEST_F(Ozunr28, KeepsTheAccountingTextAreasBetweenCalls) {
  deposito();
  // Each call finds what the one before left in the four areas after the two accounts.
  constexpr std::array<std::size_t, 4> kAnchos{100, 3, 4, 40};
  std::vector<std::string> recibidas;
  sustituir("FCONR120", [&](Argumentos argumentos) {
    std::string areas;
    for (std::size_t i = 0; i < kAnchos.size(); ++i) {
      char* area = &argumento<char>(argumentos, 3 + i);
      areas.append(area, kAnchos[i]);
      // Writes the number of the call over the caller's own memory, after copying what was there,
      // so that the next call can show whether it was kept.
      std::fill_n(area, kAnchos[i], static_cast<char>('0' + recibidas.size()));
    }
    recibidas.push_back(areas);
    return 0;
  });
  emitir();
  emitir();
  ASSERT_THAT(recibidas, SizeIs(8));
  for (std::size_t i = 0; i < recibidas.size(); ++i) {
    // The first call must find blanks and call i the digit i - 1. The digits run on through both
    // vouchers, so clearing the areas at the start of the second one would fail here.
    const char antes = i == 0 ? ' ' : static_cast<char>('0' + i - 1);
    EXPECT_EQ(recibidas[i], std::string(147, antes)) << i;
  }
}

}  // namespace
}  // namespace zun
