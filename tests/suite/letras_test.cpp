/*
 * Passes amounts in cents to "SCONR17" and compares the Spanish words it writes into a
 * 100-character field, including what it leaves there when the words do not fit or the amount is
 * not a number.
 */
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

std::string en_letras(const Digitos<15>& importe) {
  const auto area = std::make_unique<AreaComun>();
  // Filled with X beforehand, so any part of the field that the program fails to overwrite shows
  // up in the comparison.
  auto letras = relleno_de<Texto<100>>('X');
  llamar("SCONR17", *area, importe, letras, Texto<2>{"99"}, Digitos<3>{});
  return std::string(letras.recortado());
}

TEST(Sconr17, WritesAmountsInSpanish) {
  // The last two digits are cents: 21'50 is 21.50. VEINTIUNO shortens to VEINTIUN before MIL, and
  // a BILLON is a million millions.
  const std::vector<std::pair<std::int64_t, const char*>> casos{
      {5, "CERO CON 05/100"},
      {1'00, "UNO CON 00/100"},
      {21'50, "VEINTIUNO CON 50/100"},
      {100'00, "CIEN CON 00/100"},
      {101'00, "CIENTO UNO CON 00/100"},
      {1'000'00, "MIL CON 00/100"},
      {21'000'00, "VEINTIUN MIL CON 00/100"},
      {100'516'00, "CIEN MIL QUINIENTOS DIECISEIS CON 00/100"},
      {1'001'031'00, "UN MILLON MIL TREINTA Y UNO CON 00/100"},
      {731'000'000'00, "SETECIENTOS TREINTA Y UN MILLONES CON 00/100"},
      {1'001'000'000'00, "MIL UN MILLONES CON 00/100"},
      {1'000'000'000'000'00, "UN BILLON CON 00/100"},
      {2'000'000'000'090'99, "DOS BILLONES NOVENTA CON 99/100"},
  };
  for (const auto& [importe, letras] : casos) EXPECT_EQ(en_letras(importe), letras);
}

TEST(Sconr17, MarksWhatItCannotWriteInFull) {
  EXPECT_THAT(en_letras(999'999'999'999'999), testing::EndsWith("..."));
  // Text of two characters does not fill the fifteen digits, so the field is no valid number and
  // the result is all marks.
  EXPECT_EQ(en_letras("12"), std::string(100, '#'));
}

}  // namespace
}  // namespace zun
