// One business day of a small cooperative, played through the library as the suite's menus would.
// Usage: ejemplo <folder>, in which it makes a new installation.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>

#include "COPYS/estado_de_cuenta.h"
#include "ejemplo/cooperativa.h"

namespace zun::ejemplo {
namespace {

namespace fs = std::filesystem;

/// Printed text is Windows-1252, whose letters are the first code points of Unicode.
void mostrar(const fs::path& impreso) {
  std::cout << '\n';
  std::ifstream archivo(impreso);
  for (char c = 0; archivo.get(c);) {
    const auto byte = static_cast<unsigned char>(c);
    // Turns a high byte into two bytes of UTF-8: 0xD1 gives 0xC0 | 3 = 0xC3 and then 0xD1 & 0xBF =
    // 0x91, which is the letter Ñ. Carriage returns are dropped.
    if (byte >= 0x80) std::cout.put(static_cast<char>(0xC0 | byte >> 6));
    if (c != '\r') std::cout.put(byte < 0x80 ? c : static_cast<char>(byte & 0xBF));
  }
}

// A directory is listed in no fixed order, so the set sorts the paths to make the choice
// repeatable. The folder must hold at least one entry.
fs::path primero_en(const fs::path& carpeta) {
  return *std::set<fs::path>(fs::directory_iterator(carpeta), {}).begin();
}

// Plays the day as a chain of steps on one installation. Each step relies on the records left by
// those before it, and the first that fails throws and ends the day.
class Jornada {
 public:
  explicit Jornada(const fs::path& raiz) : raiz_(raiz), frente_(raiz) {}

  // The order fixes the balance that `mantener_cuentas` checks for Ana: 1,250.00 paid in, less
  // 200.50, plus 150.00 of payroll, is 1,199.50. Amounts are in céntimos, so 1'250'00 is 1,250.00.
  void jugar() {
    cargar_cooperativa();
    atender(ana_, tipo_de_operacion("002", "01", "DEPOSITO DE APORTES"), 1'250'00);
    atender(luis_, tipo_de_operacion("002", "01", "DEPOSITO DE APORTES"), 300'00);
    atender(ana_, tipo_de_operacion("002", "02", "RETIRO DE APORTES"), 200'50);
    abonar_planillas();
    cobrar_prevision();
    imprimir_reportes();
    emitir_estados();
    mantener_cuentas();

    // The folder is named after the session's user code, 42, in eight digits.
    const fs::path textos = raiz_ / "C/ZOLM/TEXTOS/00000042";
    mostrar(primero_en(raiz_ / "impresion"));
    mostrar(primero_en(textos));
    std::cout << "\nForms, receipts and vouchers are in " << (raiz_ / "impresion").string()
              << "\nReports and listings are in " << textos.string() << "\nThe installation is "
              << raiz_.string() << ". To run a front end on it:\n  export ZUNDALIVERAS_RAIZ="
              << fs::absolute(raiz_).string() << '\n';
  }

 private:
  void cargar_cooperativa() {
    fundar(frente_);
    for (const RegCliente& cliente : {ana_, luis_, eva_}) frente_.cargar("OCLIA01", 12, cliente);
    // Luis gets no employer's code; his payroll comes by identity document instead.
    frente_.cargar("OCLIA61", 3, RegCodigoSocio{ana_.llave, "T-100"});
    frente_.cargar("OCLIA61", 3, RegCodigoSocio{eva_.llave, "T-300"});
    frente_.cargar("OPREA01", 0, fondo_);
    frente_.cargar("SCONA06", 0, Texto<393>{"00000042 5"});  // This cashier also gets receipts.
    // The statements' work file is made here because `emitir_estados` later reads it under the
    // same name, which is worked out from the session area.
    frente_.crear_archivo(nombre_trabajo_estado(*area_), sizeof(RegLineaEstado),
                          sizeof(LlaveLineaEstado));
    hecho("loaded three members, a product, a welfare fund and a cash box");
  }

  void atender(RegCliente& cliente, TipoOperacion tipo, std::int64_t centimos) {
    // A session takes one cash movement, so each operation opens the next one.
    frente_.cargar("FCTTA04", 1, sesion_abierta(++sesion_));
    OperacionCaja operacion = operacion_de_caja(sesion_, centimos);
    TextoDetalle texto{"OPERACION EN EFECTIVO"};
    OZUNR06(area_, &operacion, &tipo, &cliente, &moneda_, &texto);
    frente_.comprobar("OZUNR06");

    // Has to follow the posting: no account is loaded beforehand, so a member's first deposit must
    // have created it, and `cuenta_de` throws if there is none. It also gives the later programs
    // the account as the posting left it.
    RegCuentaZundaliver cuenta = cuenta_de(cliente.llave);
    Digitos<15> comprobante = sesion_;
    OZUNR09(area_, &operacion, &tipo, &cliente, &producto_, &cuenta, &moneda_);
    frente_.comprobar("OZUNR09");
    OZUNR28(area_, &operacion, &tipo, &cliente, &producto_, &cuenta, &moneda_, &comprobante);
    hecho(unir("OZUNR06, OZUNR09, OZUNR28: posted ", tipo.nombre_tipo_operacion.recortado(), " ",
               operacion.num_operacion, " and printed its receipt, form and voucher"));
  }

  void abonar_planillas() {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the program reads it. Amounts are in céntimos: 000015000 is 150.00. T-999 belongs to
    // nobody, and the check in `hecho` requires that this raise no message.
    std::ofstream(raiz_ / "C/ZUNDALIQX.TXT") << "          T-100       000015000\n"
                                                "          T-300       000008050\n"
                                                "          T-999       000001000\n";
    OZUNT10A(area_);
    hecho("OZUNT10A: credited the payroll by employer's code; one code is not registered");
    // Document 40000002 is that of Luis, 40,000,000 + 2, who gets 40.00.
    std::ofstream(raiz_ / "C/ZUNDALI.TXT")
        << "                  000000004000            40000002\n";
    OZUNT11A(area_);
    hecho("OZUNT11A: credited the payroll by identity document");
  }

  void cobrar_prevision() {
    opcion("Cargo anual");
    OPRET09A(area_);
    hecho("OPRET09A: charged the yearly welfare fee");
    // The payment comes first because the second operation names its number, 000501, as the one to
    // reverse.
    operar_prevision("01", "PAGO DE PREVISION", "000501", "000000");
    operar_prevision("02", "EXTORNO DE PREVISION", "000502", "000501");
  }

  void operar_prevision(const char* codigo, const char* nombre, const char* numero,
                        const char* extorna) {
    // The posting reads its type from the operations module, by the code in the currency record.
    TipoOperacion tipo = tipo_de_operacion("010", codigo, nombre);
    frente_.cargar("OPERA01", 2, tipo);
    // With code "01" the type is "01001". The change stays in `moneda_`, so each call has to set
    // it again.
    moneda_.tipo_operacion_prevision = Digitos<5>{tipo.cod_tipo_operacion};
    // Uses the latest session again and opens none, unlike `atender`.
    OperacionCaja operacion = operacion_de_caja(sesion_, 60'00);
    operacion.num_operacion = numero;
    operacion.num_operacion_extorno = extorna;
    // The year matches that of `fondo_` and of the process date.
    RegCuentaPrevision cuenta{{"0001", ana_.llave.socio, "2026", "000"}};
    // The three programs share one signature and work on the same records, so what one leaves in
    // them is there for the next: post, register, then print.
    for (const auto programa : {OPRER08, OPRER12, OPRER09}) {
      programa(area_, &operacion, &tipo, &ana_, &fondo_, &cuenta, &moneda_);
      frente_.comprobar(nombre);
    }
    hecho(unir("OPRER08, OPRER12, OPRER09: posted, registered and printed ", nombre));
  }

  void imprimir_reportes() {
    Texto<1> x = "X";
    Texto<1> blanco;
    Texto<1> si = "S";
    Texto<1> no = "N";
    Texto<4> todos_los_anios = "0000";
    Texto<2> todos_los_tipos = "99";
    // This date is written with the year last, whereas the process date in the session has it
    // first.
    Texto<8> corte = "01012026";
    Fecha hoy = area_->fecha_proceso;
    opcion("Saldos de aportaciones");
    OZUNR10(area_, &x, &blanco);
    hecho("OZUNR10: listed the contribution balances");
    opcion("Saldos de prevision");
    OPRER10(area_, &x, &blanco, &blanco, &todos_los_anios);
    hecho("OPRER10: listed the welfare balances");
    opcion("Movimientos");
    // Today is passed as both dates, which limits the list to one day.
    OZUNR23(area_, &hoy, &hoy, &si, &no, &todos_los_tipos, &blanco, &no, &no, &no);
    hecho("OZUNR23: listed the day's movements");
    opcion("Cuentas activas");
    OZUNT03A(area_, &blanco, &x, &corte);
    hecho("OZUNT03A: listed the active and inactive accounts");
    opcion("Situacion de prevision");
    OPRER25(area_, &x, &blanco);
    hecho("OPRER25: listed the welfare situation by year");
  }

  void emitir_estados() {
    RegOpcionesEstado opciones{.ind_detalle_movimientos = "S"};
    for (const auto programa : {OZUNR11, OPRER11}) {
      // A new number for each statement keeps them apart in the one work file that both write to.
      opciones.num_estado.incrementar();
      programa(area_, &ana_.llave, &opciones);
      Frente::exigir(opciones.marca_proceso_estado == kEstadoCompleto, "a statement");
    }
    // The count covers both statements, as the file is read whole after the loop.
    const auto lineas = frente_.leer_archivo(nombre_trabajo_estado(*area_), sizeof(RegLineaEstado));
    hecho(
        unir("OZUNR11, OPRER11: wrote both statements, ", std::to_string(lineas.size()), " lines"));
  }

  void mantener_cuentas() {
    LlaveCuentaSocio nueva{"0001", "00000077"};
    for (const auto programa : {OZUNR25, OPRER31}) {
      // Both programs must run, one for each set of records, so that contributions and welfare
      // move to the same new number.
      programa(area_, &ana_.llave, &nueva.socio);
      frente_.comprobar("renumbering");
    }
    // Read under the new number, so this proves that the account moved as well as that the day's
    // sums are right.
    Frente::exigir(cuenta_de(nueva).saldo_cuenta.valor().centimos() == 1'199'50,
                   "the day's balance");
    hecho("OZUNR25, OPRER31: gave member 1 the number 77, with her balance of 1,199.50");
    for (const auto programa : {OZUNR30, OPRER30}) {
      // The same programs' neighbours take no new number here, so the third argument is null.
      programa(area_, &luis_.llave, nullptr);
      frente_.comprobar("deleting");
    }
    hecho("OZUNR30, OPRER30: deleted the records of member 2");
    OZUNA10R(area_);
    hecho("OZUNA10R: rebuilt the operation-detail file");
  }

  RegCuentaZundaliver cuenta_de(const LlaveCuentaSocio& socio) {
    RegCuentaZundaliver cuenta{{socio.agencia, socio.socio, "000"}};
    const Estado estado = frente_.acceder("OZUNA02", 0, Operacion::kLeerIgual, &cuenta);
    // Closed before the status is checked, so that a failed read does not leave the file open.
    frente_.acceder("OZUNA02", 0, Operacion::kCerrar, &cuenta);
    Frente::exigir(correcto(estado), "reading an account");
    return cuenta;
  }

  /// The title of the menu option names a report's job and its text copy.
  void opcion(const char* titulo) { area_->titulo_opcion = titulo; }

  void hecho(const std::string& paso) {
    // Checks first, so "ok" is printed only for a step that raised no message and was not
    // cancelled.
    frente_.comprobar(paso);
    std::cout << "ok  " << paso << '\n';
  }

  fs::path raiz_;
  Frente frente_;
  // Members are initialised in the order of declaration, so this must stay below `frente_`.
  AreaComun* area_ = &frente_.area();
  std::int64_t sesion_ = 0;
  RegCliente ana_ = socio(1, "QUISPE HUAMAN, ANA");
  RegCliente luis_ = socio(2, "MENDOZA ROJAS, LUIS");
  // The escape is the Windows-1252 code of Ñ. It ends at the O, which is no hexadecimal digit; a
  // letter from A to F there would be read as part of it.
  RegCliente eva_ = socio(3, "MU\xD1OZ SALAS, EVA");
  RegMoneda moneda_ = kMoneda;
  RegParametroZundaliver producto_ = kProducto;
  RegParametroPrevision fondo_{.agencia_fondo = "0001",
                               .anio_fondo = 2026,
                               .moneda_fondo = "000",
                               .descripcion_fondo = "FONDO DE SEPELIO",
                               .nombre_corto_fondo = "PREVISION",
                               .cuota_anual_fondo = ImporteSinSigno{Importe::de_centimos(60'00)},
                               .plazo_vencimiento_fondo = 30};
};

}  // namespace
}  // namespace zun::ejemplo

// Returns 2 for wrong usage and 1 for a failed step. The installation is left in place either way,
// to be looked at or used by another front end.
int main(int cuantos, char** argumentos) try {
  if (cuantos != 2) {
    std::cerr << "Usage: ejemplo <folder in which to make an installation>\n";
    return 2;
  }
  zun::ejemplo::Jornada{zun::ejemplo::carpeta_nueva(argumentos[1], "cooperativa")}.jugar();
  return 0;
} catch (const std::exception& error) {
  std::cerr << error.what() << '\n';
  return 1;
}
