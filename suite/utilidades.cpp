// File utilities, transactions, text clean-up and date arithmetic.
#include <algorithm>

#include "COPYS/marco.h"
#include "COPYS/servicios.h"
#include "plataforma/caracteres.h"
#include "plataforma/gestor/gestor.h"
#include "plataforma/llamadas.h"
#include "plataforma/ruta.h"

namespace zun::suite {
namespace {

// The file utilities answer "00", or the record manager's status for what went wrong.

template <Estado (*Accion)(const Ruta&)>
struct SobreUnArchivo {
  void ejecutar(const char& argumento, Resultado& resultado) {
    const auto ruta = Ruta::de_argumento(&argumento);
    resultado = numero_de(ruta ? Accion(*ruta) : Estado::kRutaInvalida);
  }
};

struct Rename {
  void ejecutar(const char& origen, const char& destino, Resultado& resultado) {
    const auto ruta = Ruta::de_argumento(&origen);
    const auto nueva = Ruta::de_argumento(&destino);
    resultado =
        numero_de(ruta && nueva ? gestor::renombrar_archivo(*ruta, *nueva) : Estado::kRutaInvalida);
  }
};

struct Transac {
  void ejecutar(AreaComun& area, CodFuncion& funcion, CodRetorno& retorno, NumLlave& llave,
                IndAcceso& acceso) {
    const ParmAcceso parm{funcion, retorno, llave, acceso};
    parm.responder(area.btrv().transaccion(parm.operacion()));
  }
};

struct Quita {
  void ejecutar(SinUso, Texto<4096>& texto, const Binario32& longitud) {
    const auto cuantos =
        static_cast<std::size_t>(std::clamp<int>(longitud.valor(), 0, sizeof(texto)));
    std::ranges::replace_if(area_de(texto).first(cuantos), es_de_control, ' ');
  }
};

/// Adds days to a date. Both are day, month and year; the result is zeros if there is none.
struct Sconr38 {
  void ejecutar(SinUso, const Digitos<8>& fecha, Digitos<8>& resultado, const Digitos<4>& dias) {
    const auto cuantos = dias.valor();
    const auto suma = cuantos ? Fecha::de_dia_mes_anio(fecha).mas_dias(*cuantos) : std::nullopt;
    resultado = suma.value_or(Fecha{}).dia_mes_anio();
  }
};

const Alta<SobreUnArchivo<gestor::buscar_archivo>> kExist{"EXIST"};
const Alta<SobreUnArchivo<gestor::quitar_archivo>> kRemove{"REMOVE"};
const Alta<Rename> kRename{"RENAME"};
const Alta<Transac> kTransac{"TRANSAC"};
const Alta<Quita> kQuita{"QUITA"};
const Alta<Sconr38> kSconr38{"SCONR38"};

}  // namespace
}  // namespace zun::suite
