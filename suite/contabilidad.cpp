// The accounting posting: each line is stored, as it comes, in the file of its channel.
#include "COPYS/contabilidad.h"

#include "COPYS/canales.h"
#include "suite/archivo_vecino.h"

namespace zun::suite {
namespace {

struct Sconr999 {
  void ejecutar(const Texto<1>& canal, Texto<8>& programa) {
    programa = archivo_de_asientos(canal);
  }
};

/// Makes one call of the program that keeps the lines, and cancels the posting if it fails. The
/// line is the second argument, and that program's name the last.
template <Operacion Funcion>
struct SobreElAsiento {
  void ejecutar(Argumentos argumentos) {
    constexpr std::size_t kArgumentos = 16;
    if (argumentos.size() != kArgumentos) rechazar_argumentos(kArgumentos, argumentos.size());
    auto& area = argumento<AreaComun>(argumentos, 0);
    Texto<74> sin_uso;
    CodRetorno retorno = numero_de(Estado::kErrorDeDisco);
    llamar(argumento<Texto<8>>(argumentos, kArgumentos - 1), area, CodFuncion{numero_de(Funcion)},
           argumento<RegAsientoContable>(argumentos, 1), sin_uso, sin_uso, sin_uso, sin_uso,
           sin_uso, sin_uso, sin_uso, retorno, NumLlave{}, IndAcceso{});
    // A close has no answer.
    if (Funcion != Operacion::kCerrar && !correcto(estado_en(retorno))) area.marcar_cancelacion();
  }
};

/// Gives the text by which a ledger account is printed. There is no chart of accounts here, so
/// that text is the account's code.
struct Fconr120 {
  void ejecutar(SinUso, const Texto<35>& cuenta, Texto<35>& texto, SinUso, SinUso, SinUso, SinUso,
                SinUso, SinUso) {
    texto = cuenta;
  }
};

const Alta<Sconr999> kSconr999{"SCONR999"};
const Alta<Fconr120> kFconr120{"FCONR120"};
const Alta<SobreElAsiento<Operacion::kInsertar>> kFconr04{"FCONR04"};
// The last call of every posting closes the file.
const Alta<SobreElAsiento<Operacion::kCerrar>> kFconr96{"FCONR96"};

}  // namespace

std::string archivo_de_asientos(std::string_view canal) {
  return unir("FCONA0", canal == kCanalDeCierre ? canal : canal_de(canal).codigo);
}

}  // namespace zun::suite
