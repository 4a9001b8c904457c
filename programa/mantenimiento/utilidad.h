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

/// A member's records change in one transaction: every one of them, journal images included, or
/// none. It begins before the catalog is read and holds the installation's one write turn to the
/// end, so another station's work on the member waits for it, or comes after it. A failure is
/// shown, marks the run as cancelled and ends it, and its work is undone. Where the caller has a
/// transaction open, the work joins it, and undoing it is the caller's matter.
class Utilidad : NoCopiable {
 public:
  explicit Utilidad(const PerfilUtilidad* perfil) : perfil_(*perfil) {}
  virtual ~Utilidad() = default;

 protected:
  Marco::Ejecucion iniciar(AreaComun& area);
  /// Walks the catalog for `socio`'s records, in one transaction.
  void tratar_socio(const LlaveCuentaSocio& socio);

  /// Works through the member's records in the file in hand, within `transaccion`.
  virtual void tratar_registros(const Transaccion& transaccion) = 0;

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
  /// Runs `cambio` on the member's first remaining record until there is none or it answers false.
  void cambiar_uno_a_uno(const std::function<bool()>& cambio);
  /// Deletes the record just read or inserts the one in hand, and journals it if that worked.
  [[nodiscard]] Estado cambiar(Operacion cambio) { return cambiar(archivo_, registro_, cambio); }
  /// The same through another opening of the file in hand, whose record area is `registro`.
  [[nodiscard]] Estado cambiar(ArchivoDirecto& archivo, std::string_view registro,
                               Operacion cambio);
  /// Opens the file in hand once more, with a position of its own and `registro` as its record
  /// area. Shows nothing.
  [[nodiscard]] Estado abrir_de_nuevo(ArchivoDirecto& archivo, std::string& registro);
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
  void recorrer_catalogo(const Transaccion& transaccion);
  bool se_omite(const RegCatalogoArchivos& entrada) const;
  void tratar_entrada(const RegCatalogoArchivos& entrada, const Transaccion& transaccion);
  void tratar_archivo(const RegCatalogoArchivos& entrada, const Transaccion& transaccion);

  Diario diario_{marco_, perfil_.programa};
  Archivo<RegCatalogoArchivos> catalogo_{marco_, "SCONA02", Modo::kLectura};
  ArchivoDirecto archivo_;
  Texto<44> ruta_en_curso_;
};

/// Deletes a member's records.
class Eliminacion final : public Utilidad {
 public:
  using Utilidad::Utilidad;
  void ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, SinUso);

 private:
  void tratar_registros(const Transaccion& transaccion) override;
};

/// Gives a member's records a new member number. A number that holds an account under the key of
/// one of the member's is refused before anything moves; otherwise the records join any others
/// that the number has, where the file's key allows it.
///
/// A record leaves the old number only once it stands under the new one, so that a caller who
/// confirms its transaction after a failure finds every record under one number or the other.
class Traslado final : public Utilidad {
 public:
  using Utilidad::Utilidad;
  void ejecutar(AreaComun& area, const LlaveCuentaSocio& socio, const Texto<8>& codigo_socio_nuevo);

 private:
  void tratar_registros(const Transaccion& transaccion) override;
  bool no_pisa_cuentas();
  bool mover(const Transaccion& transaccion);

  LlaveCuentaSocio destino_;
  /// The file in hand opened once more: the moved records go in through it, and its position stays
  /// on the last one, while the other stays on the record that is to leave.
  ArchivoDirecto llegada_;
  std::string trasladado_;  ///< Its record area: the record under the new number.
};

}  // namespace zun
