// The one body of the two balance reports. Each program picks its accounts; this completes them
// from the suite's tables, sorts them in a work file and prints them in blocks with their totals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "COPYS/listado.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/trabajo.h"
#include "programa/reportes/recorrido.h"

namespace zun {

/// What sets a balance report apart.
template <class Bloque>
struct PerfilSaldos {
  std::string_view programa;
  std::string_view titulo;
  std::size_t col_hora;
  std::string_view formato_saldo;
  /// The heading line that names the block of a record, but for its member group.
  Linea (*rotular)(const RegTrabajoSaldos<Bloque>&);
};

/// The tables that a balance report consults. Its program closes them.
struct TablasDeSaldos {
  Marco& marco;
  ArchivoSocios socios{marco, "OCLIA01", Modo::kLectura};
  ArchivoUbicaciones ubicaciones{marco, "OCLIA18", Modo::kLectura};
  ArchivoMonedas monedas{marco, "FCONA15", Modo::kLectura};
  ArchivoAgencias agencias{marco, "SCONA03", Modo::kLectura};
  ArchivoDescripciones descripciones{marco, "SCONA05", Modo::kLectura};
};

/// The figures that a report shows of an account.
struct SaldoAFecha {
  Fecha fecha_ultimo_movimiento;
  ImporteEmpacado saldo;
};

/// One run of a balance report. A step that answers false has met a failure, which has been shown,
/// and the run must end.
template <class Bloque>
class ReporteDeSaldos : NoCopiable {
 public:
  using Registro = RegTrabajoSaldos<Bloque>;

  ReporteDeSaldos(const PerfilSaldos<Bloque>& perfil, TablasDeSaldos& tablas,
                  ArchivoDeTrabajo<Registro>& trabajo);

  /// Makes this the agency of the accounts that follow.
  [[nodiscard]] bool pasar_a_agencia(const Texto<4>& agencia);

  /// Looks up the agency, member and currency of an account, where they are not those of the last.
  [[nodiscard]] bool pasar_a_cuenta(const Bloque& bloque, const Texto<8>& socio);

  /// Takes an account in, unless it is an empty one of a retired member. The group of its block is
  /// the member's, and is filled in here.
  [[nodiscard]] bool agregar(Bloque bloque, const Texto<8>& socio, const SaldoAFecha& cifras);

  /// Opens the job, prints the accounts taken in and closes it. A listing that is cut short lacks
  /// the totals of its last block, and keeps a text copy that says so. One whose accounts were not
  /// all taken in has met its failure already, and is not opened.
  void listar(Orden orden, bool seleccion_entera);

 private:
  struct Totales {
    std::int64_t vigentes = 0;
    std::int64_t retirados = 0;
    Importe saldo;
  };

  bool pasar_a_socio(const LlaveCuentaSocio& socio);
  bool pasar_a_moneda(const Bloque& bloque);
  bool pasar_a_ubicacion(const Registro& cuenta);

  bool imprimir(const Registro& cuenta);
  bool empezar_bloque(const Registro& cuenta);
  bool totales_grupo();
  Linea detalle(const Registro& cuenta, const RegUbicacion& ubicacion) const;
  std::vector<Renglon> titulos() const;

  const PerfilSaldos<Bloque>& perfil_;
  TablasDeSaldos& tablas_;
  ArchivoDeTrabajo<Registro>& trabajo_;
  Listado listado_;
  Hora hora_de_inicio_;

  // The last answer of each table, which serves until its key changes.
  std::optional<RegAgencia> agencia_;
  std::optional<RegCliente> socio_;
  std::optional<RegMoneda> moneda_;
  std::optional<RegDescripcion> grupo_;
  std::optional<RegUbicacion> ubicacion_;

  std::optional<Bloque> bloque_;  ///< The one being printed.
  Linea rotulo_del_bloque_;
  Totales totales_;
};

}  // namespace zun
