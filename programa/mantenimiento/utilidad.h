// The one body of the account utilities. Each walks the catalog, opens its module's files itself,
// and deletes or renumbers one member's records in them, with a journal image of every change.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "COPYS/archivo.h"
#include "COPYS/catalogo.h"
#include "COPYS/cuentas.h"
#include "COPYS/diario.h"
#include "COPYS/transaccion.h"
#include "plataforma/btrv.h"
#include "plataforma/llamadas.h"
#include "programa/mantenimiento/modulos.h"

namespace zun {

/// What sets a utility apart.
struct PerfilUtilidad {
  std::string_view programa;
  const Modulo& modulo;
  std::vector<std::string_view> omitidos;  ///< Passed over besides the module's.
  std::string_view reintenta_en;  ///< The file in which a delete that lost its record is repeated.
};

/// A failure is shown and marks the run as cancelled; what was done before it stays done. It ends
/// the file in hand, or the whole run if the catalog cannot be read or a file cannot be opened.
class Utilidad : NoCopiable {
 public:
  explicit Utilidad(const PerfilUtilidad* perfil) : perfil_(*perfil) {}
  virtual ~Utilidad() = default;

 protected:
  Marco::Ejecucion iniciar(AreaComun& area);
  /// Whether the walk reached the catalog's end: false where a file, or a failure, ended it.
  bool recorrer_catalogo(const LlaveCuentaSocio& socio);

  /// Works through the member's records in the file in hand, which is open at the path of
  /// `entrada`. False if the run must end.
  virtual bool tratar_registros(const RegCatalogoArchivos& entrada) = 0;

  /// Reads the first record of `socio` that its low key reaches: `kFinDeArchivo` if it has none
  /// there. Shows nothing.
  Estado leer_primero_de(const LlaveCuentaSocio& socio);
  /// Makes a get that goes on from there, which reaches `kFinDeArchivo` past `socio`'s records.
  Estado leer_de(const LlaveCuentaSocio& socio, Operacion lectura);
  /// What follows the member in the key of each of `socio`'s records in the file in hand. None if
  /// a read failed, which has been shown.
  std::optional<std::set<std::string>> restos_de_llave(const LlaveCuentaSocio& socio);
  /// Reads the member's first remaining record. False if there is none, or the read failed.
  bool leer_primero();
  /// Runs `cambio` on the member's first remaining record, each time in a transaction of its own,
  /// until there is none or it answers false. Its writes are kept only if it answers true.
  void cambiar_uno_a_uno(const std::function<bool(const Transaccion&)>& cambio);
  /// Deletes the record just read or inserts the one in hand, and journals it if that worked.
  [[nodiscard]] Estado cambiar(Operacion cambio);
  /// True if the status is `kCorrecto`. Otherwise fails as `fallar` does: shows the failure,
  /// whatever it is, under the file in hand, marks the run as cancelled, and answers false.
  bool correcto_o_mostrado_y_cancelado(Operacion operacion, Estado estado);
  /// Shows the failure under `nombre`, and marks the run as cancelled.
  void fallar(std::string_view nombre, Operacion operacion, Estado estado);

  const PerfilUtilidad& perfil_;
  Marco marco_{perfil_.programa};
  const ArchivoDeSocios* en_curso_ = nullptr;
  std::string registro_;
  LlaveCuentaSocio socio_;

 private:
  bool se_omite(const RegCatalogoArchivos& entrada) const;
  bool tratar_entrada(const RegCatalogoArchivos& entrada);
  bool tratar_archivo(const RegCatalogoArchivos& entrada);

  Diario diario_{marco_, perfil_.programa};
  Archivo<RegCatalogoArchivos> catalogo_{marco_, "SCONA02", Modo::kLectura};
  ArchivoDirecto archivo_;
};

/// Deletes a member's records.
class Eliminacion final : public Utilidad {
 public:
  using Utilidad::Utilidad;
  void ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, SinUso);

 private:
  bool tratar_registros(const RegCatalogoArchivos& entrada) override;
};

/// Gives a member's records a new member number. A number that holds an account under the key of
/// one of the member's is refused before anything moves, and a move during which another station
/// opens such an account stops where it is; otherwise the records join any others that the number
/// has, where the file's key allows it. A record of another file moves only while the old number
/// holds no account, so that no record is parted from its account: an account that another station
/// opens under the old number during the move is taken along, with a further walk of the catalog.
class Traslado final : public Utilidad {
 public:
  using Utilidad::Utilidad;
  void ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, const Texto<8>& codigo_socio_nuevo);

 private:
  bool tratar_registros(const RegCatalogoArchivos& entrada) override;
  bool tratar_cuentas(const RegCatalogoArchivos& entrada);
  bool no_pisa_cuentas();
  /// Whether the account file, once its pass is over, shows an account of the old number. Also
  /// true if the read failed, which has been shown.
  bool queda_cuenta();
  void cerrar_cuentas();
  bool mover(const Transaccion& transaccion);

  LlaveCuentaSocio destino_;
  /// The account file, open on a block of its own from the end of its pass to the end of the walk.
  ArchivoDirecto cuentas_;
  const ArchivoDeSocios* archivo_cuentas_ = nullptr;
  std::string cuenta_;
};

}  // namespace zun
