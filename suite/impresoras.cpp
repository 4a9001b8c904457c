// The print service: each job becomes a text file of its own in the folder "impresion".
#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "COPYS/area_comun.h"
#include "COPYS/impresion.h"
#include "plataforma/ajustes.h"
#include "plataforma/descriptor.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"

namespace zun::suite {
namespace {

class Impresoras {
 public:
  void ejecutar(AreaComun& area, const SolicitudImpresion& solicitud) {
    if (solicitud.comando_impresion == kFinDeTrabajo) *this = {};
    if (solicitud.comando_impresion != kImprimirLinea) return;
    // A job takes no line after one that it lost, so that what it holds has no gaps.
    if (!fallido_) imprimir(unir(solicitud.linea_impresion.recortado(), "\r\n"));
    if (fallido_) area.marcar_cancelacion();
  }

 private:
  /// Each line is written at once: callers read the answer to a line, but not to the job's end.
  void imprimir(std::string_view linea) {
    if ((archivo_ || crear_archivo()) && archivo_.escribir(linea)) return;
    const std::string causa = std::generic_category().message(errno);
    avisar(unir("cannot print to ", ruta_.native(), ": ", causa));
    fallido_ = true;
  }

  /// Named by date and time, and by the first number that no job of that instant has taken.
  bool crear_archivo() {
    constexpr int kUltimoNumero = 9999;
    const Instante instante = ahora();
    for (int numero = 1; numero <= kUltimoNumero; ++numero) {
      ruta_ = ajustes().raiz / "impresion" /
              unir(instante.fecha, "-", instante.hora, "-", Digitos<4>{numero}, ".txt");
      archivo_ = {ruta_, O_WRONLY | O_CREAT | O_EXCL};
      if (archivo_ || errno != EEXIST) break;
    }
    return static_cast<bool>(archivo_);
  }

  std::filesystem::path ruta_;
  Descriptor archivo_;
  bool fallido_ = false;
};

const Alta<Impresoras> kImpresoras{"Impresoras"};

}  // namespace
}  // namespace zun::suite
