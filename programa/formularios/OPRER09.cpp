// The deposit form of a welfare operation, which also shows the account's coverage.
#include "COPYS/prevision.h"
#include "programa/formularios/boleta.h"

namespace zun {
namespace {

// Holds no state: Boleta<Oprer09> gets the record types, the profile and the static functions from
// here as its template argument.
struct Oprer09 {
  using Parametro = RegParametroPrevision;
  using Cuenta = RegCuentaPrevision;
  using Movimiento = RegMovimientoPrevision;

  static constexpr PerfilBoleta kPerfil{.programa = "OPRER09",
                                        .titulo = "Boleta Prevision Social",
                                        .recibo = "Oprer32",
                                        .movimientos = "Oprea03",
                                        .modo_mensajes = Modo::kLectura,
                                        .clase_abono = "PA",
                                        .clase_cargo = "EX",
                                        .lee_atras_sin_archivo = true};

  static Texto<16> nombre_corto(const Parametro& fondo) { return fondo.nombre_corto_fondo; }

  static Importe efecto(const Movimiento& movimiento) { return efecto_en_el_saldo(movimiento); }

  static void completar(const AreaComun& /*area*/, const Cuenta& cuenta,
                        std::vector<Linea>& lineas) {
    // The reference holds only until the vector grows again, so both pairs are written before any
    // other line is added.
    Linea& cobertura = lineas.emplace_back();
    // Each label leaves one blank before its date: 18 characters from column 62 end at 79, and the
    // date starts at 81. That date has 12 columns before the next label at 93.
    cobertura.en(62, "INICIO COBERTURA :").en(81, editar_fecha(cuenta.fecha_inicio_cobertura));
    cobertura.en(93, "VTO. COBERTURA :").en(110, editar_fecha(cuenta.fecha_vto_cobertura));
  }
};

const Alta<Boleta<Oprer09>> kAlta{"OPRER09"};

}  // namespace
}  // namespace zun
