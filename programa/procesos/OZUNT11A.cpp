// Credits a payroll that names each member by identity document.
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"
#include "programa/procesos/abono_planilla.h"

namespace zun {
namespace {

class PlanillaPorDocumento {
 public:
  // Here the amount comes before the code: bytes 18 to 29, then 42 to 49, counted from 0.
  struct RegAbonoPlanilla {
    Reservado<18> reservado_0;
    Texto<12> importe;
    Reservado<12> reservado_30;
    Texto<8> codigo;
    Reservado<1> reservado_50;
  };
  static_assert(sizeof(RegAbonoPlanilla) == 51);

  using Abono = RegAbono<10>;
  // The size of its `centimos` is the limit handed to `leer_importe`; a line whose amount comes
  // back invalid is listed as unreadable.
  static_assert(sizeof(Abono) == 80);

  PlanillaPorDocumento(Marco& marco, ArchivoSocios& socios) : marco_(marco), socios_(socios) {}

  /// The document may be either of the member's two.
  Estado buscar_socio(const CodigoPlanilla& codigo, RegCliente& socio) {
    const Documento documento{"CI", codigo};
    socio.agencia_del_documento = marco_.area().cod_agencia;
    socio.documento = documento;
    Estado estado = socios_.leer(socio, {.llave = kSocioPorDocumento});
    // Only a miss leads to the second key. Any other failure keeps its status and stops the run,
    // so that a read error does not pass for an unregistered member.
    if (no_hallado(estado)) {
      socio.segundo_documento = documento;
      estado = socios_.leer(socio, {.llave = kSocioPorSegundoDocumento});
    }
    // Reached with the status of the last look-up made, so not found here means that neither
    // document matched.
    return revisar_busqueda(socios_, estado);
  }

 private:
  Marco& marco_;
  ArchivoSocios& socios_;
};

const PerfilPlanilla kOzunt11{
    .programa = "OZUNT11",
    .ruta = R"(\ZUNDALI.TXT)",
    .titulo = "Actualización Cuenta Corriente Zundaliveras con Abonos"_ansi,
    .no_registrado = "*******  CIP NO REGISTRADO  ***"};
const Alta<AbonoPlanilla<PlanillaPorDocumento>> kAlta{"OZUNT11A", &kOzunt11};

}  // namespace
}  // namespace zun
