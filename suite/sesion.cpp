// The session services that every program calls as it ends.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <tuple>

#include "COPYS/marco.h"
#include "plataforma/ajustes.h"
#include "plataforma/caracteres.h"
#include "plataforma/descriptor.h"
#include "plataforma/edicion.h"
#include "suite/sin_efecto.h"

namespace zun::suite {
namespace {

/// File-access programs are named like OZUNA02, and leave the name blank on a get next; the file
/// creators end in R01.
bool es_acceso_a_archivo(const Texto<20>& programa) {
  if (programa[0] == ' ') return true;
  const bool es_creador = programa[5] == '0' && programa[6] == '1';
  return programa[7] == ' ' && (mayuscula(programa[4]) == 'A' || es_creador);
}

/// The log is the installation's own, in the folder that its group shares. What a member put in its
/// place, a link or another name of somebody's file, is replaced by a new file, never written
/// through: nothing depends on the log, and a refusal would lose every later line of every station.
Descriptor abrir_bitacora(const std::filesystem::path& ruta) {
  Descriptor archivo(ruta, O_WRONLY | O_CREAT | O_APPEND, Exigencia::kPropio);
  if (archivo || !archivo.rechazado() || unlink(ruta.c_str()) != 0) return archivo;
  // Made anew, or the one that another station made at the same moment.
  return {ruta, O_WRONLY | O_CREAT | O_APPEND, Exigencia::kPropio};
}

std::string sello(const Fecha& fecha, const Hora& hora) {
  return unir(editar_codigo("9999/99/99", fecha), " ", editar_codigo("99:99:99.99", hora));
}

/// Appends each run of an application program to bitacora.log.
class Sconr974 {
 public:
  void ejecutar(SinUso, const RegBitacoraEjecucion& registro) {
    if (es_acceso_a_archivo(registro.programa_bitacora)) return;
    if (!archivo_) archivo_ = abrir_bitacora(ajustes().raiz / "bitacora.log");
    std::string linea =
        unir(sello(registro.fecha_inicio_bitacora, registro.hora_inicio_bitacora), " - ",
             sello(registro.fecha_fin_bitacora, registro.hora_fin_bitacora), " ",
             registro.programa_bitacora.primeros(8), " agency ", registro.agencia_bitacora,
             " user ", registro.usuario_bitacora, " terminal ", registro.terminal_bitacora, " ",
             registro.titulo_bitacora.recortado());
    std::ranges::replace_if(linea, es_de_control, ' ');
    // Nothing depends on the log, so a line that cannot be written stops nothing.
    std::ignore = archivo_.escribir(a_utf8(linea) + "\n");
  }

 private:
  Descriptor archivo_;
};

const Alta<Sconr974> kSconr974{"Sconr974"};
const Alta<SinEfecto<7>> kSmena04{"Smena04"};

}  // namespace
}  // namespace zun::suite
