// The error and message displays: each writes one line to stderr.
#include <algorithm>
#include <array>
#include <span>

#include "COPYS/marco.h"
#include "plataforma/ajustes.h"
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"

namespace zun::suite {
namespace {

// Puts words to the numbers of a failed file operation or of a message left in the common area.
// Sconr31 and Sconr53 pass their numbers through explicar, with the table that fits, and their
// text fields through legible, then hand the finished line to avisar. The tables only explain: a
// number that they lack is still reported, without words. Nothing is kept between calls.
struct Significado {
  std::int64_t numero;
  std::string_view texto;
};

constexpr auto kOperaciones = std::to_array<Significado>({
    {0, "open"},
    {1, "close"},
    {2, "insert"},
    {3, "update"},
    {4, "delete"},
    {5, "get equal"},
    {6, "get next"},
    {7, "get previous"},
    {8, "get greater"},
    {9, "get greater or equal"},
    {10, "get less"},
    {11, "get less or equal"},
    {12, "get first"},
    {13, "get last"},
    {14, "create"},
    {19, "begin transaction"},
    {20, "end transaction"},
    {21, "abort transaction"},
    {27, "unlock"},
    {1419, "begin transaction"},
});

constexpr auto kEstados = std::to_array<Significado>({
    {1, "unknown operation"},
    {2, "input/output error"},
    {3, "the file is not open"},
    {4, "no record has that key"},
    {5, "a record already has that key"},
    {6, "no such key number"},
    {7, "the key number changed during a scan"},
    {8, "no current record"},
    {9, "end of file"},
    {10, "the key cannot be modified"},
    {11, "missing or invalid path"},
    {12, "file not found"},
    {18, "the disk is full"},
    {22, "wrong record length"},
    {25, "the file could not be created"},
    {37, "a transaction is already open"},
    {39, "no transaction is open"},
    {46, "the file is open read-only"},
    {59, "the file already exists"},
    {80, "another station changed the record"},
    {84, "another station is writing"},
    {85, "another station is using the file"},
    {3006, "the open file no longer exists"},
});

constexpr auto kMensajes = std::to_array<Significado>({
    {2707, "the utility does not handle this file of the catalog"},
    {111911, "the welfare fund's savings account does not exist"},
    {111912, "the welfare fund's savings account is not available"},
    {111913, "the savings account is not in the welfare fund's currency"},
    {111914, "the savings account has no parameters"},
    {111915, "the savings account's product does not exist"},
    {114564, "no movement of today has the operation number to reverse"},
    {114565, "the operation has already been reversed"},
});

// The number is kept beside its text, and its meaning depends on the table given: 12 is "12 (get
// first)" as an operation and "12 (file not found)" as a status.
std::string explicar(std::span<const Significado> significados, std::int64_t numero) {
  const auto hallado = std::ranges::find(significados, numero, &Significado::numero);
  if (hallado == significados.end()) return std::to_string(numero);
  return unir(std::to_string(numero), " (", hallado->texto, ")");
}

// Control characters are replaced so that a stray byte in a field cannot break up the line. A
// blank field comes out empty, which Sconr53 relies on.
std::string legible(std::string_view campo) {
  std::string texto(sin_blancos_finales(campo));
  std::ranges::replace_if(texto, es_de_control, '?');
  return a_utf8(texto);
}

struct Sconr31 {
  /// Its return code becomes the exit code of a process that a catalog failure stops.
  int ejecutar(SinUso, const Texto<8>& archivo, const Binario16& operacion,
               const Texto<2>& estado) {
    avisar(unir("file ", legible(archivo), ": operation ",
                explicar(kOperaciones, operacion.valor()), " failed with status ",
                explicar(kEstados, leer_estado(estado))));
    // Not zero, because a process that exits with zero reports success.
    return 1;
  }

  /// Some callers pass their seven-digit return code in the place of the binary word. No status is
  /// so large that its two bytes are digits.
  static std::int64_t leer_estado(const Texto<2>& estado) {
    // Two digits read as a binary word would give at least 12336, the value of "00", far above the
    // highest status listed, 3006.
    if (!leer_digitos(estado)) return std::bit_cast<Binario16>(estado).valor();
    // The two bytes are the start of the longer code, so the cast reads on from their address.
    // That is why the status is taken by reference: a copy would hold two digits and lose the
    // rest.
    return numero_de(estado_en(reinterpret_cast<const CodRetorno&>(estado)));
  }
};

// Both the number and its argument come from the common area, so the caller must set them there
// before the call. A number that cannot be read is shown as 0.
struct Sconr53 {
  void ejecutar(const AreaComun& area) {
    const std::string argumento = legible(area.argumento_mensaje);
    // The colon appears only with an argument: 2707 with OZUNA13 gives "message 2707 (the utility
    // does not handle this file of the catalog): OZUNA13".
    avisar(unir("message ", explicar(kMensajes, area.num_mensaje.valor().value_or(0)),
                argumento.empty() ? "" : ": ", argumento));
  }
};

const Alta<Sconr31> kSconr31{"SCONR31"};
const Alta<Sconr53> kSconr53{"SCONR53"};

}  // namespace
}  // namespace zun::suite
