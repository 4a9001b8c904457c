// Credits the payroll of an employer that knows each member by a code of its own.
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"
#include "programa/procesos/abono_planilla.h"

namespace zun {
namespace {

// Plugs into `AbonoPlanilla`, which reads lines into the nested record and calls `buscar_socio`
// for those with a code and a valid amount.
class PlanillaPorCodigo {
 public:
  // The code takes bytes 10 to 19 and the amount bytes 22 to 30, counted from 0.
  struct RegAbonoPlanilla {
    Reservado<10> reservado_0;
    Texto<10> codigo;
    Reservado<2> reservado_20;
    Texto<9> importe;
  };
  static_assert(sizeof(RegAbonoPlanilla) == 31);

  using Abono = RegAbono<9>;
  static_assert(sizeof(Abono) == 79);

  PlanillaPorCodigo(Marco& marco, ArchivoSocios& socios) : marco_(marco), socios_(socios) {}

  // Goes from code to member in two reads. A miss in either comes back as not found, and the line
  // is then listed as unregistered; another failure stops the run.
  Estado buscar_socio(const CodigoPlanilla& codigo, RegCliente& socio) {
    constexpr int kPorCodigo = 2;
    AreaComun& area = marco_.area();
    RegCodigoSocio registrado;
    // The key starts with the session's agency, so a code is looked up only within it.
    codigos_.area_llave<kPorCodigo - 1>() = unir(area.cod_agencia, codigo);
    const Estado estado = codigos_.leer(registrado, {.llave = kPorCodigo});
    if (!correcto(estado)) return revisar_busqueda(codigos_, estado);
    socio.llave = registrado.socio;
    return revisar_busqueda(socios_, socios_.leer(socio));
  }

 private:
  Marco& marco_;
  ArchivoSocios& socios_;
  ArchivoCodigosSocio codigos_{marco_, "OCLIA61", Modo::kLectura};  ///< Stays open after the run.
};

// `AbonoPlanilla` keeps a reference to this profile, so it must outlive the program object.
const PerfilPlanilla kOzunt10{.programa = "OZUNT10",
                              .ruta = R"(\ZUNDALIQX.TXT)",
                              .titulo = "Actualización Cta.cte.Zundaliveras Caja Tolvena"_ansi,
                              .no_registrado = "******* CAJA NO REGISTRADO  ***"};
const Alta<AbonoPlanilla<PlanillaPorCodigo>> kAlta{"OZUNT10A", &kOzunt10};

}  // namespace
}  // namespace zun
