// Amounts in Spanish words, in capitals without accents like every other printed text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "plataforma/campos.h"
#include "plataforma/llamadas.h"

namespace zun::suite {
namespace {

// Splits a number again and again until each part has a name of its own. en_letras takes off the
// largest scale that fits, multiplo_de calls it back to word how many of that scale there are, and
// seguido_de does so for what is left. Each call gets a smaller number, so the recursion ends, at
// the latest, in this table, whose index is the number itself.
constexpr auto kMenoresDeTreinta = std::to_array<std::string_view>({
    "CERO",         "UNO",         "DOS",        "TRES",        "CUATRO",     "CINCO",
    "SEIS",         "SIETE",       "OCHO",       "NUEVE",       "DIEZ",       "ONCE",
    "DOCE",         "TRECE",       "CATORCE",    "QUINCE",      "DIECISEIS",  "DIECISIETE",
    "DIECIOCHO",    "DIECINUEVE",  "VEINTE",     "VEINTIUNO",   "VEINTIDOS",  "VEINTITRES",
    "VEINTICUATRO", "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE",
});
// Indexed by the tens digit; the first three stay empty because numbers below 30 are named in the
// table above.
constexpr auto kDecenas = std::to_array<std::string_view>(
    {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"});
constexpr auto kCentenas = std::to_array<std::string_view>(
    {"", "CIENTO", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS", "QUINIENTOS", "SEISCIENTOS",
     "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"});

struct Escala {
  std::uint64_t valor;
  std::string_view una;
  std::string_view varias;
};

// Must run from the largest to the smallest, since en_letras stops at the first scale that the
// number reaches.
constexpr auto kEscalas = std::to_array<Escala>({
    {1'000'000'000'000, "UN BILLON", "BILLONES"},
    {1'000'000, "UN MILLON", "MILLONES"},
    {1'000, "MIL", "MIL"},
});

std::string en_letras(std::uint64_t numero);

// A rest of zero adds nothing, so 40 gives "CUARENTA" and not "CUARENTA Y CERO".
std::string seguido_de(std::string_view inicio, std::string_view enlace, std::uint64_t resto) {
  return resto == 0 ? std::string(inicio) : unir(inicio, enlace, en_letras(resto));
}

/// Before the name of a scale, "UNO" loses its last letter.
std::string multiplo_de(const Escala& escala, std::uint64_t veces) {
  if (veces == 1) return std::string(escala.una);
  std::string letras = en_letras(veces);
  // 21 thousand becomes "VEINTIUN MIL", and 31 thousand "TREINTA Y UN MIL".
  if (letras.ends_with("UNO")) letras.pop_back();
  return unir(letras, " ", escala.varias);
}

std::string en_letras(std::uint64_t numero) {
  for (const Escala& escala : kEscalas) {
    if (numero < escala.valor) continue;
    return seguido_de(multiplo_de(escala, numero / escala.valor), " ", numero % escala.valor);
  }
  // Only the exact hundred is "CIEN"; 101 goes on to the table and gives "CIENTO UNO".
  if (numero == 100) return "CIEN";
  if (numero > 100) return seguido_de(kCentenas[numero / 100], " ", numero % 100);
  if (numero >= 30) return seguido_de(kDecenas[numero / 10], " Y ", numero % 10);
  return std::string(kMenoresDeTreinta[numero]);
}

/// Takes cents. Words that do not fit end in "...", and what is no number gives only "#".
struct Sconr17 {
  using Letras = Texto<100>;

  void ejecutar(SinUso, const Digitos<15>& importe, Letras& letras, SinUso, SinUso) {
    constexpr std::string_view kCorte = "...";
    letras = relleno_de<Letras>('#');
    const auto centimos = importe.valor();
    if (!centimos) return;
    // 12345 cents give "CIENTO VEINTITRES CON 45/100".
    const std::string texto =
        unir(en_letras(magnitud(*centimos) / 100), " CON ", importe.ultimos(2), "/100");
    const bool cabe = texto.size() <= sizeof(Letras);
    letras = cabe ? texto : unir(texto.substr(0, sizeof(Letras) - kCorte.size()), kCorte);
  }
};

const Alta<Sconr17> kSconr17{"SCONR17"};

}  // namespace
}  // namespace zun::suite
