/*
 * Pins down the exact bytes of fixed-width fields and what they do at their limits: text, digits,
 * signs, packed decimals, money, dates and printed pictures. Most tests build a field from a value
 * and compare its bytes or its text. con_bytes goes the other way and lays raw bytes over a field,
 * which is how damaged contents get past the constructors.
 */
#include <limits>

#include "plataforma/caracteres.h"
#include "plataforma/edicion.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using namespace std::string_view_literals;

template <Plano Campo>
Campo con_bytes(std::string_view bytes) {
  return como<Campo>({std::string(bytes)}).front();
}

TEST(Campos, TextIsPaddedCutAndComparedAsUnsignedBytes) {
  EXPECT_EQ(Texto<4>{"AB"}.vista(), "AB  ");
  EXPECT_EQ(Texto<4>{"ABCDE"}.vista(), "ABCD");
  EXPECT_EQ(Texto<4>{"AB"}, Texto<9>{"AB"});
  EXPECT_NE(Texto<2>{"AB"}, "ABC");
  // As a signed char, D1 would be negative and sort before Z.
  EXPECT_LT(Texto<2>{"Z"}, Texto<2>{"\xD1"});
  // The shorter text is compared as if padded with blanks, and a tab (09) is below a blank (20).
  EXPECT_LT(Texto<2>{"A\t"}, "A");
}

TEST(Campos, DigitsKeepTheirLowEndAndDetectWhatIsNoNumber) {
  EXPECT_EQ(Digitos<3>{12'045}, "045");
  for (const char* texto : {"", "12", " 12", "1A3", "-12"})
    EXPECT_FALSE(Digitos<3>{texto}.valor()) << texto;
  // Two digits cannot hold 100, so the counter wraps to 00 without an error.
  Digitos<2> contador = 99;
  contador.incrementar();
  EXPECT_EQ(contador, "00");
}

TEST(Campos, TheSignIsPunchedOverTheLastDigit) {
  // A negative number adds hex 40 to its last digit: 1 is 31, so -1 ends in 71, which is "q", and
  // -10 ends in "p". Positive numbers stay plain digits.
  for (const auto& [numero, bytes] :
       {std::pair{0, "000"}, {12, "012"}, {-1, "00q"}, {-2, "00r"}, {-10, "01p"}, {-999, "99y"}}) {
    EXPECT_EQ(bytes_de(DigitosConSigno<3>{numero}), bytes);
    EXPECT_EQ(con_bytes<DigitosConSigno<3>>(bytes).valor(), numero);
  }
  for (const char* bytes : {"   ", "0q0", " 0q", "00z"})
    EXPECT_FALSE(con_bytes<DigitosConSigno<3>>(bytes).valor()) << bytes;
}

TEST(Campos, PackedDecimal) {
  using ConSigno = Empacado<3, Signo::kCon>;
  // Eight digits and a sign make nine half-bytes, so a leading 0 fills the fifth byte. The closing
  // F means unsigned, C plus and D minus.
  EXPECT_EQ(bytes_de(Empacado<8>{20260305}), "\x02\x02\x60\x30\x5F");
  EXPECT_EQ(bytes_de(Empacado<2>{987}), "\x08\x7F");
  EXPECT_EQ(bytes_de(ConSigno{123}), "\x12\x3C");
  EXPECT_EQ(bytes_de(ConSigno{-123}), "\x12\x3D");
  EXPECT_EQ(con_bytes<ConSigno>("\x12\x3D").valor(), -123);
  EXPECT_EQ(con_bytes<ConSigno>("\x12\x3F").valor(), 123);
  // These fail on the sign half-byte (blanks and zeros) or on a digit above 9 (A and F). The sv
  // suffix keeps the NULs, where a plain literal would seem empty.
  for (const auto bytes : {"  "sv, "\0\0"sv, "\xA2\x3C"sv, "\x12\xFC"sv})
    EXPECT_FALSE(con_bytes<ConSigno>(bytes).valor());
}

TEST(Importes, AnOverflowOrDamageStaysInvalidThroughEverySum) {
  const Importe mayor = centimos(std::numeric_limits<std::int64_t>::max());
  const Importe danado = con_bytes<ImporteEmpacado>("        ").valor();
  EXPECT_EQ(centimos(10) - centimos(25), centimos(-15));
  // The largest value negated, less one cent, still fits 64 bits as the lowest integer, yet it
  // counts as invalid, so the valid range is symmetric.
  for (const Importe importe : {mayor + centimos(2), -mayor - centimos(1), danado}) {
    // Subtracting an invalid amount from itself must not yield a plausible zero.
    EXPECT_FALSE((importe - importe).es_valido());
    EXPECT_FALSE((centimos(5) + importe.absoluto()).es_valido());
    EXPECT_FALSE(ImporteEmpacado{importe}.es_valido());
  }
}

TEST(Importes, AFieldNeverCutsMoney) {
  // The field holds 15 digits. The first cent reaches -999,999,999,999,999; the second needs a
  // sixteenth digit, so it is refused and the field keeps its value.
  ImporteEmpacado saldo = empacar(-999'999'999'999'998);
  EXPECT_TRUE(saldo.sumar(centimos(-1)));
  EXPECT_FALSE(saldo.sumar(centimos(-1)));
  EXPECT_EQ(bytes_de(saldo), "\x99\x99\x99\x99\x99\x99\x99\x9D");
  EXPECT_FALSE(empacar(1'000'000'000'000'000).es_valido());
}

TEST(Fechas, DaysAreAddedByTheCalendar) {
  // 2024 is a leap year and 2100 is not, being divisible by 100 but not by 400. The day after
  // 99991231 would need a five-digit year.
  EXPECT_EQ(Fecha{"20240228"}.mas_dias(1), Fecha{"20240229"});
  EXPECT_EQ(Fecha{"21000228"}.mas_dias(1), Fecha{"21000301"});
  EXPECT_EQ(Fecha{"20251231"}.mas_dias(366), Fecha{"20270101"});
  for (const char* fecha : {"00000000", "20250229", "20251301", "2025 101", "99991231"})
    EXPECT_FALSE(Fecha{fecha}.mas_dias(1)) << fecha;
}

TEST(Fechas, TheNextHundredthCarriesAndStillSortsLater) {
  EXPECT_EQ(Hora{"09050799"}.siguiente(), "09050800");
  EXPECT_EQ(Hora{"09055999"}.siguiente(), "09060000");
  // No clock shows 24000000, but wrapping to 00000000 would sort before the hour it follows.
  EXPECT_EQ(Hora{"23595999"}.siguiente(), "24000000");
}

TEST(Edicion, Amounts) {
  // An amount too large for its picture prints as # throughout, never cut. The first floating "-"
  // is kept for the sign, so ten integer places hold nine digits: 999,999,999.99 fits and
  // 1,000,000,000.00 does not. A picture with no sign place prints -100.00 as 100.00.
  const std::vector<std::tuple<const char*, std::int64_t, const char*>> casos{
      {"Z,ZZZ,ZZZ.ZZ", 1'234'567'89, "1,234,567.89"},
      {"Z,ZZZ,ZZZ.ZZ", -100'00, "      100.00"},
      {"Z,ZZZ,ZZZ.ZZ", 5, "         .05"},
      {"Z,ZZZ,ZZZ.ZZ", 0, "            "},
      {"Z,ZZZ,ZZZ.ZZ", 10'000'000'00, "############"},
      {"ZZZZ,ZZZ.ZZCR", -1'000'50, "   1,000.50CR"},
      {"ZZZZ,ZZZ.ZZCR", 1'000'50, "   1,000.50  "},
      {"ZZZZ,ZZZ.ZZCR", 0, "             "},
      {"B*,***,***,**9.99", 1'250'00, " ********1,250.00"},
      {"BB*,***,***,**9.99", 0, "  ************0.00"},
      {"*,***,***,***.**", 5, "*************.05"},
      {"*,***,***,***.**", 0, "*************.**"},
      {"----,---,--9.99", 0, "           0.00"},
      {"----,---,--9.99", -5, "          -0.05"},
      {"----,---,--9.99", -123'456'00, "    -123,456.00"},
      {"----,---,--9.99", -999'999'999'99, "-999,999,999.99"},
      {"----,---,--9.99", 1'000'000'000'00, "###############"},
      {"---,---,---.--", -5, "          -.05"},
      {"---,---,---.--", 0, "              "},
      {"--,---,---,---.--", -1'000'00, "        -1,000.00"},
  };
  for (const auto& [formato, cuantos, impreso] : casos)
    EXPECT_EQ(editar(formato, centimos(cuantos)), impreso) << formato;
  EXPECT_EQ(editar("ZZ9.99", con_bytes<ImporteEmpacado>("        ")), "######");
}

TEST(Edicion, RatesCountsCodesAndDates) {
  // 3,750,099 with six decimals is 3.750099; the extra decimals are cut, since rounding would
  // print 3.7501.
  EXPECT_EQ(editar_decimal("**.****", 3'750'099, 6), "*3.7500");
  EXPECT_EQ(editar_decimal("**.****", 0, 4), "**.****");
  EXPECT_EQ(editar("ZZZ,ZZZBB", 1'002), "  1,002  ");
  EXPECT_EQ(editar("ZZ,ZZZ", 0), "      ");
  // A code keeps its low digits, so 12000042 loses its leading 12, and B prints a blank.
  EXPECT_EQ(editar_codigo("999999B", "12000042"), "000042 ");
  EXPECT_EQ(editar_codigo("ZZZZZZB", "000707"), "   707 ");
  EXPECT_EQ(editar_fecha("20260305"), " 5/03/2026");
  EXPECT_EQ(editar_fecha(Fecha{}, "ZZ/ZZ/ZZZZ"), "          ");
  EXPECT_EQ(editar_hora("00070000"), " 0:07");
}

TEST(Caracteres, CodePages) {
  EXPECT_EQ("AÑO í º €"_ansi, "A\xD1O \xED \xBA \x80");
  EXPECT_EQ("AÑO í º ─"_oem, "A\xA5O \xA1 \xA7 \xC4");
  EXPECT_EQ(a_utf8("A\xD1O \x80"), "AÑO €");
  // Only a to z change: the byte of ñ stays, as do the neighbours of that range, "`" and "{".
  EXPECT_EQ(en_mayusculas("a\xF1z{`"), "A\xF1Z{`");
}

}  // namespace
}  // namespace zun
