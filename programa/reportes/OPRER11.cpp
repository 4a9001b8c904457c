// The statement of a member's welfare accounts, year by year.
#include "COPYS/prevision.h"
#include "plataforma/caracteres.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/estado.h"

namespace zun {
namespace {

// Supplies the welfare side of the statement that `EstadoDeCuenta` builds. For each account it is
// asked about, it gives a label with the fund's name and the year. The names come from a third
// file, which is opened here and so closed here too.
constexpr PerfilEstado kPerfil{.programa = "OPRER11",
                               .cuentas = "OPREA02",
                               .movimientos = "Oprea03",
                               .titulo = "ESTADO CUENTA CORRIENTE PREVISION SOCIAL",
                               .col_titulo = 19};

class Oprer11 final : public EstadoDeCuenta<RegCuentaPrevision> {
 public:
  Oprer11() : EstadoDeCuenta(kPerfil) {}

 private:
  std::optional<Linea> rotular(const RegCuentaPrevision& cuenta) override {
    return Linea{}
        .en(0, leer_nombre_fondo(cuenta.llave))
        .en(26, "AÑO :"_oem)
        .en(32, cuenta.llave.anio_cuenta);
  }

  /// A fund that cannot be read is shown as an error, and goes by the general name.
  NombreEnEstado leer_nombre_fondo(const LlaveCuentaPrevision& cuenta) {
    // The general names are filled in beside the key before the read, so that there is a name to
    // return when no fund matches.
    RegParametroPrevision fondo{cuenta.cod_agencia_cuenta, cuenta.anio_cuenta,
                                cuenta.cod_moneda_cuenta, "PREV.SOCIAL", "PREVISION SOCIAL"};
    const Estado estado = fondos_.leer(fondo);
    // A missing fund is an accepted case and raises no error; other failures are passed on with
    // the file, operation and status.
    if (!correcto(estado) && !no_hallado(estado)) {
      llamar_y_cancelar("SCONR31", marco().area(), Texto<8>{"OPREA01"},
                        Binario16{numero_de(Operacion::kLeerIgual)}, CodRetorno{numero_de(estado)});
    }
    return fondo.nombre_corto_fondo;
  }

  void cerrar_parametros() override { fondos_.cerrar(); }

  // The base class is constructed before this member, so `marco()` can be used here.
  ArchivoFondos fondos_{marco(), "OPREA01", Modo::kLectura};
};

const Alta<Oprer11> kAlta{"OPRER11"};

}  // namespace
}  // namespace zun
