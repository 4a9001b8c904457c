// The engine of the file-access programs. Each of them serves one file: it opens it on first use,
// runs the record-manager operation that the caller names, and keeps it open until told to close.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "COPYS/catalogo.h"
#include "COPYS/marco.h"
#include "COPYS/servicios.h"
#include "plataforma/btrv.h"
#include "plataforma/llamadas.h"

namespace zun {

enum class Familia { kZundaliveras, kPrevision };

/// The newer generation waits out a lock, reopens a lost file, repeats a conflicting update made by
/// key 0 and unlocks after a read-only call. The older one hands those statuses to its caller.
enum class Generacion { kNueva, kAntigua };

enum class Consulta { kUnaVez, kEnCadaApertura };

enum class Creacion {
  kSiFalta,   ///< A data file: an open in normal mode makes it if it is missing.
  kDeTrabajo  ///< A work file: an open in accelerated mode makes it anew, and no other makes it.
};

/// One call of a file-access program.
struct LlamadaAcceso {
  AreaComun& area;
  ParmAcceso parm;
  std::span<char> registro;
  /// The key buffers of keys 1, 2...; any other key uses the record.
  std::span<const std::span<char>> areas_llave;
  /// Runs before each attempt of the operation, once an open has let the call go on.
  std::function<void()> preparar = {};
};

/// What sets a file-access program apart.
struct PerfilAcceso {
  std::string_view catalogo;
  std::string_view nombre = catalogo;  ///< In error messages and for the creator.
  std::string_view en_bitacora = nombre;
  Familia familia = Familia::kZundaliveras;
  Generacion generacion = Generacion::kNueva;
  Consulta ruta = Consulta::kUnaVez;  ///< When the catalog is asked for the path.
  Creacion creacion = Creacion::kSiFalta;
  bool admite_baja = false;  ///< A close with `kLlaveDeBaja` removes the file.

  /// A path to use in the place of the catalog's.
  std::string (*ruta_propia)(AreaComun&) = nullptr;
  /// Where key 1 lies in a record that serves as its key buffer from there on.
  std::size_t lugar_de_llave_1 = 0;
};

class MotorAcceso {
 public:
  explicit MotorAcceso(const PerfilAcceso& perfil)
      : perfil_(perfil), bitacora_(perfil.en_bitacora) {}

  /// The frame around every call. The end also hands the caller's access fields back reset.
  void iniciar(const LlamadaAcceso& llamada);
  void terminar(const LlamadaAcceso& llamada);

  /// Runs the caller's operation with all its retries, opening the file if need be, and shows a
  /// failure. A missing file answers `kNoAbierto`, quietly.
  Estado operar(const LlamadaAcceso& llamada);

  /// Closes the file; the caller's status stays as it was.
  void cerrar(const LlamadaAcceso& llamada);

  /// The two halves of `operar`: an open that shows its failure and lets a missing file pass, and
  /// one attempt at the operation that shows nothing.
  Estado asegurar_apertura(const LlamadaAcceso& llamada);
  Estado intentar(const LlamadaAcceso& llamada);

  /// The path of the last open; blank before the first.
  const Texto<44>& ruta() const { return resuelta_.ruta; }

 private:
  enum class SiFalta { kSeLeeVacio, kFalla };

  Estado resolver_ruta(const LlamadaAcceso& llamada);
  Estado crear(const LlamadaAcceso& llamada);
  Estado llamar_al_creador(AreaComun& area) const;
  Estado abrir(const LlamadaAcceso& llamada, SiFalta si_falta);
  void releer(const LlamadaAcceso& llamada);
  Estado mostrar(const LlamadaAcceso& llamada, Operacion operacion, Estado estado) const;

  Btrv btrv(AreaComun& area) const;
  std::span<char> llave_de(const LlamadaAcceso& llamada) const;
  Estado operar_en_ruta(const LlamadaAcceso& llamada, Operacion operacion, int num_llave);

  const PerfilAcceso& perfil_;
  Bitacora bitacora_;
  RutaResuelta resuelta_;
  BloquePosicion bloque_posicion_;
  bool abierto_ = false;
  bool perdido_ = false;  ///< The file was lost while open, and no caller has closed it since.
};

/// Whether an operation stores the caller's record.
constexpr bool graba(Operacion operacion) {
  return operacion == Operacion::kInsertar || operacion == Operacion::kActualizar;
}

/// Cleans fields of a record through "QUITA", in the order given.
template <Plano... Campos>
void limpiar_textos(AreaComun& area, Campos&... campos) {
  (limpiar_texto(area, area_de(campos)), ...);
}

/// What a file-access program does to the caller's record before an insert or update.
template <Plano Registro>
struct Preparacion {
  /// Before the file is opened, so that the caller's record carries the stamps whatever follows.
  void (*sellar)(Registro&) = nullptr;
  /// Once the file is open, before each attempt of the write.
  void (*limpiar)(AreaComun&, Registro&) = nullptr;
};

/// A file-access program whose parameters are a record and key areas of the widths `Areas`.
template <Plano Registro, std::size_t... Areas>
class ProgramaAcceso {
 public:
  explicit ProgramaAcceso(const PerfilAcceso* perfil, Preparacion<Registro> preparacion = {})
      : motor_(*perfil), preparacion_(preparacion) {}

  void ejecutar(AreaComun& area, CodFuncion& cod_funcion, Registro& registro,
                Texto<Areas>&... areas, CodRetorno& cod_retorno, NumLlave& num_llave,
                IndAcceso& ind_acceso) {
    const ParmAcceso parm{cod_funcion, cod_retorno, num_llave, ind_acceso};
    const Operacion operacion = parm.operacion();
    const bool prepara = graba(operacion);
    std::function<void()> limpiar;
    if (prepara && preparacion_.limpiar != nullptr) {
      limpiar = [this, &area, &registro] { preparacion_.limpiar(area, registro); };
    }
    const std::array<std::span<char>, sizeof...(Areas)> areas_llave{area_de(areas)...};
    const LlamadaAcceso llamada{area, parm, area_de(registro), areas_llave, std::move(limpiar)};
    motor_.iniciar(llamada);
    const AlSalir terminar{[&] { motor_.terminar(llamada); }};
    if (operacion == Operacion::kCerrar) return motor_.cerrar(llamada);
    if (prepara && preparacion_.sellar != nullptr) preparacion_.sellar(registro);
    parm.responder(motor_.operar(llamada));
  }

 private:
  MotorAcceso motor_;
  Preparacion<Registro> preparacion_;
};

/// Enters a file-access program in the call table under its catalog name.
template <Plano Registro, std::size_t... Areas>
class AltaAcceso : Alta<ProgramaAcceso<Registro, Areas...>> {
 public:
  explicit AltaAcceso(const PerfilAcceso& perfil, Preparacion<Registro> preparacion = {})
      : Alta<ProgramaAcceso<Registro, Areas...>>(perfil.catalogo, &perfil, preparacion) {}
};

}  // namespace zun
