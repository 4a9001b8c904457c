#pragma once

#include <functional>
#include <string>

#include "COPYS/marco.h"
#include "COPYS/zundaliver.h"
#include "plataforma/archivo_indexado.h"

namespace zun {

/// The read cache of the contribution parameters: an indexed file beside them, with ".ACT" for
/// ".DAT", that all stations share. A path without ".DAT" has no cache.
class ArchivoAuxiliar {
 public:
  /// Opens the cache, making it if it is missing. False if there is none to be had. Asking the
  /// catalog for its path leaves the catalog's status in `parm`.
  bool abrir(AreaComun& area, const ParmAcceso& parm);
  void cerrar() { archivo_.cerrar(); }

  /// Reads by the record's key. A cache that fails is closed.
  bool leer(RegParametroZundaliver& parametro);

  /// Runs `leer_original` and keeps the record that it finds. No station can write in between, so a
  /// record that has just changed cannot be kept after the emptying that followed the change.
  /// While another station is writing, it gives up at once without running `leer_original`.
  void recargar(const RegParametroZundaliver& parametro,
                const std::function<bool()>& leer_original);

  /// Deletes every record, which takes effect also for a station that holds the cache open. Leaves
  /// the cache closed.
  void vaciar(AreaComun& area, const ParmAcceso& parm);

  /// Removes the files of the cache that was last opened.
  void quitar() const;

 private:
  Estado borrar_registros();
  std::string nombre_con(std::string_view extension) const;

  Texto<42> ruta_parametros_;
  ArchivoIndexado<RegParametroZundaliver, offsetof(RegParametroZundaliver, descripcion_parametro)>
      archivo_;
};

}  // namespace zun
