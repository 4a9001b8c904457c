// "CUENTAS ACTIVAS" and "CUENTAS INACTIVAS": the first agency's contribution accounts that have a
// balance, split by whether they have moved since a cut-off date, and by currency.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "COPYS/listado.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "COPYS/trabajo.h"
#include "COPYS/zundaliver.h"
#include "plataforma/llamadas.h"
#include "programa/reportes/recorrido.h"

namespace zun {
namespace {

// Walks the first agency's accounts, stores those with a balance in a work file, and rereads that
// file to print one section per activity and currency. Each stored record already carries its
// group, so printing only has to notice when the group changes. The group in course is shared
// state: detail lines add to it, the footer prints its totals, and the page headings take their
// title and currency from it. A failure in opening, selecting or printing skips the steps after
// it, and the listing is then closed without being completed.
constexpr int kAncho = 80;
constexpr DatosReporte kReporte{"OZUNT03", 10, kAncho};
constexpr Membrete kMembrete{.programa = "OZUNT03",
                             .col_programa = 50,
                             .col_practicas = 48,
                             .col_rotulos = 62,
                             .col_rotulo_pagina = 63,
                             .col_pagina = 74,
                             .col_fecha = 70,
                             .col_hora = 74,
                             .rotulo_hora = "HORA .-",
                             .formato_hora = "Z9:Z9"};
constexpr int kAltoCabecera = 11;

constexpr std::string_view kAgencia = "0001";
constexpr std::string_view kActiva = "1";
constexpr std::string_view kInactiva = "2";
// Same value as kInactiva but for another field: this one is compared with the member's state,
// that one with the group's activity.
constexpr std::string_view kRetirado = "2";

RegTrabajoInactivas clasificar(const RegCuentaZundaliver& cuenta, const RegCliente& socio,
                               const Fecha& corte) {
  // The comparison includes the cut-off date: an account last moved on that very day is active,
  // one moved the day before is inactive.
  const GrupoInactivas grupo{cuenta.llave.cod_agencia_cuenta,
                             cuenta.fecha_ultimo_movimiento >= corte ? kActiva : kInactiva,
                             cuenta.llave.cod_moneda_cuenta};
  // The group is stored twice, beside the member number and beside the name, so that both orders
  // keep the groups together. A retired member's own state is overridden with kRetirado, which the
  // printing relies on. The second document stands in when the first has a blank type.
  return {
      .grupo = grupo,
      .socio = cuenta.llave.cod_cliente_cuenta,
      .grupo_por_nombre = grupo,
      .nombre = socio.nombre_socio,
      .fecha_ultimo_movimiento = cuenta.fecha_ultimo_movimiento,
      .saldo = cuenta.saldo_cuenta,
      .estado_socio = socio.retirado() ? kRetirado : socio.estado.vista(),
      .documento = socio.documento.tipo.en_blanco() ? socio.segundo_documento : socio.documento};
}

Linea detalle(const RegTrabajoInactivas& cuenta) {
  const Documento documento =
      cuenta.estado_socio == kRetirado ? Documento{.numero = "RETIRADO"} : cuenta.documento;
  // The columns fill the 80 of the page: the balance picture is 15 characters long, so from column
  // 65 it ends in column 79, the last one.
  return Linea{}
      .en(0, cuenta.socio)
      .en(9, documento.tipo)
      .en(12, documento.numero.primeros(10))
      .en(23, cuenta.nombre.primeros(30))
      .en(54, editar_fecha(cuenta.fecha_ultimo_movimiento, "ZZ/ZZ/ZZZZ"))
      .en(65, editar("----,---,--9.99", cuenta.saldo));
}

/// The group being printed.
struct GrupoEnCurso {
  GrupoInactivas llave;
  Texto<20> nombre_moneda;
  std::int64_t clientes = 0;  ///< Retired members are not counted, though their balances are.
  Importe saldo;

  bool de_inactivas() const { return llave.ind_actividad == kInactiva; }
};

class Ozunt03a {
 public:
  /// The order is by member number unless that by name is asked for.
  void ejecutar(AreaComun& area, SinUso, const Texto<1>& ind_orden_nombre,
                const Digitos<8>& fecha_corte) {
    const auto ejecucion = marco_.iniciar(area);
    const AlSalir terminar{[this] {
      listado_.cerrar();
      cerrar(socios_, cuentas_, trabajo_, agencias_, monedas_);
    }};
    const Orden orden = ind_orden_nombre == "X" ? Orden::kPorNombre : Orden::kPorCodigo;
    // The order matters: the cut-off arrives as day, month and year and is converted before it is
    // compared, and the work file must be filled before it is reread.
    if (listado_.abrir(kReporte) && seleccionar_cuentas(Fecha::de_dia_mes_anio(fecha_corte)) &&
        imprimir_cuentas(orden)) {
      listado_.completar();
    }
  }

 private:
  bool seleccionar_cuentas(const Fecha& corte) {
    return recorrer_tramo(
        cuentas_, {.llave = {kAgencia}},
        [](const RegCuentaZundaliver& cuenta) {
          return cuenta.llave.cod_agencia_cuenta == kAgencia;
        },
        [&](const RegCuentaZundaliver& cuenta) {
          // Skips the account and goes on with the walk; testing it first also spares the member
          // lookup.
          if (cuenta.saldo_cuenta.es_cero()) return true;
          const auto socio = socios_.buscar({.llave = cuenta.llave.socio()});
          return socio && trabajo_.agregar(clasificar(cuenta, *socio, corte));
        });
  }

  /// False if the listing was cut short, which lacks the footer of its last group.
  bool imprimir_cuentas(Orden orden) {
    // With an empty key, the first account read counts as a change of group, which brings up its
    // heading. The empty group has no clients and no balance, so it prints no footer.
    grupo_ = {};
    const auto imprimir = [this](const RegTrabajoInactivas& cuenta) {
      // The change comes before the sums, so that this account is added to its own group and not
      // to the one whose footer is being printed.
      if (cuenta.grupo != grupo_.llave && !cambiar_de_grupo(cuenta.grupo)) return false;
      if (cuenta.estado_socio != kRetirado) ++grupo_.clientes;
      grupo_.saldo += cuenta.saldo.valor();
      return listado_.escribir(Control::kSimple, detalle(cuenta));
    };
    // A footer is otherwise printed only when another group follows, so the last group needs this
    // call.
    return trabajo_.releer(orden, imprimir) && totales_grupo();
  }

  /// False if the footer of the last group cannot be written, if the agency master does not have
  /// the group's agency, or if it or the currency table cannot be read.
  bool cambiar_de_grupo(const GrupoInactivas& grupo) {
    // Must run before grupo_ is replaced below, since the footer reads the old group's totals and
    // activity.
    if (!totales_grupo()) return false;
    RegAgencia agencia{grupo.agencia};
    const Estado estado = agencias_.leer(agencia);
    // A file that is not open does not stop the listing; any other failed read is shown and ends
    // it.
    if (!correcto(estado) && estado != Estado::kNoAbierto) {
      agencias_.avisar_fallo(Operacion::kLeerIgual, estado);
      return false;
    }
    const auto nombre_moneda = leer_nombre_moneda(grupo);
    if (!nombre_moneda) return false;
    // Assigning the whole group also sets its count and balance back to zero. It comes before the
    // new page is requested because the headings read the group.
    grupo_ = {.llave = grupo, .nombre_moneda = *nombre_moneda};
    listado_.pedir_pagina_nueva();
    return true;
  }

  /// None if the currency table cannot be read, which has been shown.
  std::optional<Texto<20>> leer_nombre_moneda(const GrupoInactivas& grupo) {
    if (grupo.moneda == kMonedaNacional) return "MONEDA NACIONAL";
    const auto moneda = leer_moneda(monedas_, marco_.area(), grupo.agencia, grupo.moneda);
    if (!moneda) return std::nullopt;
    return moneda->nombre_moneda;
  }

  bool totales_grupo() {
    // Both must be zero to omit the footer. A group of retired members only, with balances of
    // 30.00 and 20.00, has no clients but still prints its total of 50.00.
    if (grupo_.clientes == 0 && grupo_.saldo.es_cero()) return true;
    // One picture position wider than a detail balance and begun one column earlier, so the
    // decimals line up.
    return listado_.escribir(
        Control::kDoble,
        Linea{}
            .en(10, grupo_.de_inactivas() ? "CLIENTES INACTIVOS :" : "CLIENTES ACTIVOS :")
            .en(36, editar("ZZZ,ZZZ", grupo_.clientes))
            .en(58, "TOTAL")
            .en(64, editar("-----,---,--9.99", grupo_.saldo)));
  }

  std::vector<Renglon> titulos() const {
    const Linea raya = Linea{}.raya(0, kAncho);
    return {{Control::kDoble,
             Linea{}.en(31, grupo_.de_inactivas() ? "CUENTAS  INACTIVAS" : " CUENTAS  ACTIVAS")},
            {Control::kDoble, Linea{}.en(60, grupo_.nombre_moneda)},
            {Control::kSimple, raya},
            {Control::kSimple, Linea{}.en(0, "CODIGO").en(56, "FECHA U.")},
            {Control::kSimple, Linea{}
                                   .en(0, "CLIENTE")
                                   .en(29, "APELLIDOS Y NOMBRES")
                                   .en(57, "MOVTO.")
                                   .en(69, "S A L D O")},
            {Control::kSimple, raya}};
  }

  Marco marco_{"Ozunt03a", "OZUNT03"};
  ArchivoCuentas cuentas_{marco_, kServidorDeCuentas, Modo::kLectura};
  ArchivoSocios socios_{marco_, "OCLIA01", Modo::kLectura};
  ArchivoAgencias agencias_{marco_, "SCONA03", Modo::kLectura};
  ArchivoMonedas monedas_{marco_, "FCONA15", Modo::kLectura};
  ArchivoDeTrabajo<RegTrabajoInactivas> trabajo_{marco_, "OZUNA04", Modo::kNormal};
  // The headings read grupo_, which is declared after this member, so the callback may run only
  // once the object is fully constructed.
  Listado listado_{marco_, kMembrete, kAltoCabecera, [this] { return titulos(); }};
  GrupoEnCurso grupo_;
};

const Alta<Ozunt03a> kAlta{"OZUNT03A"};
const SegundoNombre kSegundoNombre{"OZUNT03A", "OZUNT03"};

}  // namespace
}  // namespace zun
