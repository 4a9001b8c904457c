/*
 * Times four loads, each once through the library's programs and once as a hand-written equivalent
 * on plain SQLite, in seconds per unit of work. Each store is first filled by its own `poblar_`
 * function from the same generators, so both sides meet the same members, codes, accounts and
 * ledger lines. A load opens the scenario's folder anew and measures only the work itself. The
 * loads also leave data for one another: the movement report lists what the payroll and the teller
 * wrote, so it has to run after both on the same folder.
 */
#include "bench/cargas.h"

#include <chrono>
#include <fstream>
#include <string>

#include "COPYS/contabilidad.h"
#include "COPYS/diario.h"
#include "COPYS/spool.h"
#include "COPYS/trabajo.h"
#include "bench/sqlite_llano.h"
#include "ejemplo/cooperativa.h"
#include "programa/reportes/movimientos.h"

namespace zun::bench {
namespace {

using namespace ejemplo;

constexpr std::int64_t kOperaciones = 2000;
constexpr std::int64_t kSaldoInicial = 100'00;
constexpr std::int64_t kAbono = 25'00;
// The movement report is asked for this one day, so its count holds only if the payroll's and the
// teller's movements carry this date.
constexpr Fecha kHoy = "20260305";

// The data. Payroll codes, names and the teller's customers all run in another order than the
// member numbers.

std::int64_t barajar(std::int64_t i, const Escenario& escenario) {
  // 7919 is prime, so unless it divides `cuentas`, a run of `cuentas` consecutive values of `i`
  // gives each member number from 1 to `cuentas` once. With 10000 accounts, 1 gives 7920 and 2
  // gives 15838 % 10000 + 1 = 5839.
  return i * 7919 % escenario.cuentas + 1;
}
// The modulus is prime, so numbers below it get distinct codes, as the unique keys of `codigos`
// and `abonos` need. Member 44488 gets 2147480248; member 44489 wraps round to 44872.
Digitos<10> codigo_de(std::int64_t numero) { return numero * 48271 % 2147483647; }
RegCliente socio_numero(std::int64_t numero) {
  return socio(numero, unir("SOCIO ", codigo_de(numero)));
}
RegCuentaZundaliver cuenta_de(const LlaveCuentaSocio& socio) {
  return {.llave = {socio.agencia, socio.socio, kMonedaNacional},
          .saldo_cuenta = importe(kSaldoInicial)};
}

/// Where in the ledger an operation's lines go.
struct Rubro {
  Texto<3> moneda;
  Texto<3> oficina;
  Texto<6> clasificacion;
};
constexpr Rubro kRubroDeVentanilla{"000", "001", "001001"};
constexpr std::array kMonedas{"000", "001", "002"};

/// The first two sort before the teller's, and the others after.
constexpr std::array<Rubro, 6> kOtrosRubros{{{"000", "000", "001001"},
                                             {"000", "001", "000001"},
                                             {"000", "001", "002001"},
                                             {"000", "002", "001001"},
                                             {"001", "001", "001001"},
                                             {"002", "000", "001001"}}};

// Both lines carry the same `operacion`, and the ledger key opens with agency, currency and
// operation, so one prefix finds the pair again. They differ in account and side, not in amount.
std::array<RegAsientoContable, 2> asientos_de(const Rubro& rubro, const Fecha& fecha,
                                              std::int64_t numero, const Texto<8>& socio) {
  const OperacionContable operacion{rubro.oficina, rubro.oficina, rubro.clasificacion,
                                    fecha,         "I",           Digitos<6>{numero}};
  const auto asiento = [&](const CuentaContable& cuenta, int lado) {
    return RegAsientoContable{.agencia = "0001",
                              .referencia = {rubro.moneda, operacion, cuenta, 0, lado},
                              .auxiliar = socio,
                              .importe = importe(kAbono),
                              .socio = socio};
  };
  return {asiento(kCajero.cuenta_contable, 1), asiento(kProducto.cuenta_contable_principal, 2)};
}

/// The accounting lines that an earlier operation of a member left.
std::array<RegAsientoContable, 2> historia_de(std::int64_t numero) {
  // Members take the six places in turn: member 8 gets 8 % 6 = 2, which is "000", "001", "002001".
  // The teller's own place is not among them, so its lines go in between these and not at an end
  // of the ledger.
  const Rubro& rubro = kOtrosRubros[static_cast<std::size_t>(numero) % kOtrosRubros.size()];
  return asientos_de(rubro, "20250630", numero, Digitos<8>{numero});
}

/// What the payroll and the teller leave between them.
std::int64_t movimientos_del_dia(const Escenario& escenario) {
  // One movement per account from the payroll and one per teller operation: 10000 accounts give
  // 12000.
  return escenario.cuentas + kOperaciones;
}

template <class Trabajo>
double cronometrar(std::int64_t unidades, const Trabajo& trabajo) {
  // Only what runs inside `trabajo` counts, so the callers open their data beforehand. `unidades`
  // must be above zero.
  const auto inicio = std::chrono::steady_clock::now();
  trabajo();
  const std::chrono::duration<double> duracion = std::chrono::steady_clock::now() - inicio;
  return duracion.count() / static_cast<double>(unidades);
}

// The library.

void exigir_lineas(Frente& frente, std::int64_t minimo) {
  RegCabeceraSpool cabecera;
  // Takes the last record but one, so the file must hold at least two.
  frente.leer_archivo(R"(C:\ZOLM\SPOOL\SPOLA01.DAT)", sizeof(cabecera))
      .end()[-2]  // The last is the practice environment's control record.
      .copy(area_de(cabecera).data(), sizeof(cabecera));
  // Strictly more: 10000 printed lines for 10000 records would fail.
  Frente::exigir(cabecera.lineas.valor() > minimo, "listing every record");
}

double planilla_en_la_libreria(const Escenario& escenario) {
  Frente frente{escenario.carpeta};
  const double tiempo = cronometrar(escenario.cuentas, [&] { OZUNT10A(&frente.area()); });
  frente.comprobar("OZUNT10A");
  exigir_lineas(frente, escenario.cuentas);
  return tiempo;
}

double ventanilla_en_la_libreria(const Escenario& escenario) {
  Frente frente{escenario.carpeta};
  auto tipo = tipo_de_operacion("002", "01", "DEPOSITO");
  RegMoneda moneda = kMoneda;
  TextoDetalle texto;
  const double tiempo = cronometrar(kOperaciones, [&] {
    for (std::int64_t i = 1; i <= kOperaciones; ++i) {
      auto operacion = operacion_de_caja(i, kAbono);
      auto cliente = socio_numero(barajar(i, escenario));
      OZUNR06(&frente.area(), &operacion, &tipo, &cliente, &moneda, &texto);
      frente.comprobar("OZUNR06");
    }
  });
  const auto detalles =
      frente.leer_archivo(R"(C:\ZOLM\DATOS\OZUNA10.DAT)", sizeof(RegDetalleOperacion));
  // An operation leaves one text record and one for each of its two ledger lines, so 2000
  // operations make 6000. The whole file is counted, so it must hold no details beforehand.
  Frente::exigir(detalles.size() == 3 * kOperaciones, "accounting for every operation");
  return tiempo;
}

double saldos_en_la_libreria(const Escenario& escenario) {
  Frente frente{escenario.carpeta};
  Texto<1> por_codigo = "X";
  Texto<1> por_nombre;
  const double tiempo =
      cronometrar(escenario.cuentas, [&] { OZUNR10(&frente.area(), &por_codigo, &por_nombre); });
  frente.comprobar("OZUNR10");
  exigir_lineas(frente, escenario.cuentas);
  return tiempo;
}

double movimientos_en_la_libreria(const Escenario& escenario) {
  Frente frente{escenario.carpeta};
  Fecha hoy = kHoy;
  Texto<1> si = "S";
  Texto<1> no = "N";
  Texto<2> todos_los_tipos = "99";
  const double tiempo = cronometrar(movimientos_del_dia(escenario), [&] {
    OZUNR23(&frente.area(), &hoy, &hoy, &si, &no, &todos_los_tipos, &no, &no, &no, &no);
  });
  frente.comprobar("OZUNR23");
  exigir_lineas(frente, movimientos_del_dia(escenario));
  return tiempo;
}

// Plain SQLite.

std::vector<Llave> unica(std::size_t longitud) { return {llave_unica({{1, longitud}})}; }
// A key part is its first byte, counted from 1, and its length, so these keys cover the first
// `longitud` bytes.
std::vector<Llave> repetible(std::size_t longitud) { return {llave_repetible({{1, longitud}})}; }

/// A record of which only the length and the start of the key matter.
std::string registro(std::size_t longitud, std::string_view inicio) {
  // `inicio` must not be longer than `longitud`: the subtraction is unsigned and would wrap to a
  // huge count.
  return std::string(inicio).append(longitud - inicio.size(), ' ');
}

template <Plano Registro>
Registro como(std::string_view bytes) {
  Registro tipado;
  bytes.copy(area_de(tipado).data(), sizeof(Registro));
  return tipado;
}

struct SqliteLlano {
  explicit SqliteLlano(const Escenario& escenario) : base(escenario.carpeta / "sqlite_llano.db") {}

  template <class Trabajo>
  void en_transaccion(const Trabajo& trabajo) {
    // IMMEDIATE takes the write lock at once, not at the first write. SQLite does not nest BEGIN,
    // so `trabajo` must not call this again. An exception from it skips the COMMIT.
    base.ejecutar("BEGIN IMMEDIATE");
    trabajo();
    base.ejecutar("COMMIT");
  }

  void anotar(std::string_view modulo, std::string_view imagen) {
    // The diary's key is unique: `sesion` tells the entries of one run from those of another, and
    // the counter tells apart those within a run.
    const RegDiarioIntegra entrada{.llave = {sesion, modulo, kHoy, ++anotaciones},
                                   .imagen_registro = imagen};
    diario.insertar(bytes_de(entrada));
  }
  void insertar(Tabla& tabla, std::string_view modulo, std::string_view datos) {
    // For tables whose writes the diary follows. Ledger lines, work tables and the spool go
    // straight to `Tabla::insertar` and leave no entry.
    tabla.insertar(datos);
    anotar(modulo, datos);
  }

  /// Changes a byte outside the keys, since SQLite does not write a page that stays the same.
  static std::string cambiar(Tabla& tabla, std::string_view modelo, std::size_t llave = 0) {
    std::string datos = tabla.leer(modelo, llave);
    // The last byte must lie outside every key of the table, or the record would move. After 256
    // changes it comes round again, but each value still differs from the one before.
    ++datos.back();
    tabla.actualizar(datos);
    return datos;
  }

  // Makes four writes: the account, the movement and a diary entry for each. `numero` enters the
  // movement's unique key, so it must differ between like movements of an account in a day.
  void abonar(const RegCuentaZundaliver& cuenta, std::string_view tipo, std::int64_t numero) {
    anotar("OZUNA02", cambiar(cuentas, bytes_de(cuenta)));
    insertar(movimientos, "OZUNA03",
             bytes_de(RegMovimientoZundaliver{cuenta.llave, kHoy, numero, numero, tipo}));
  }

  void imprimir(std::string_view texto) {
    ++lineas;
    spool.insertar(
        bytes_de(RegLineaSpool{.pagina = lineas / 60, .linea = lineas % 60, .texto = texto}));
  }

  // Members are built in this order: `base` has to exist before any table, and `sesion` before
  // `spool`, whose table is named after it.
  Base base;
  Texto<18> sesion = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::int64_t anotaciones = 0;
  std::int64_t lineas = 0;
  // Keys 1 to 3 are the name, the document and the second document. The last lies at offset 420,
  // so from byte 421, apart from its agency at 393; hence a key of two parts.
  Tabla socios{base,
               "socios",
               {llave_unica({{1, 12}}), llave_repetible({{13, 39}}), llave_repetible({{393, 24}}),
                llave_repetible({{393, 4}, {421, 20}})}};
  Tabla codigos{base, "codigos", {llave_unica({{1, 32}}), llave_unica({{1, 4}, {13, 20}})}};
  Tabla cuentas{
      base, "cuentas", {llave_repetible({{1, 15}}), llave_repetible({{1, 4}, {13, 3}, {5, 8}})}};
  Tabla movimientos{
      base,
      "movimientos",
      {llave_unica({{1, 48}}), llave_repetible({{1, 4}, {16, 8}, {5, 11}, {24, 25}})}};
  Tabla diario{base, "diario", unica(61)};
  Tabla spool{base, unir("spool", sesion.recortado()), repetible(12)};  ///< One for each job.
  Tabla abonos{base, "abonos", unica(19)};
  // Key 0 is the block and the member number, 10 + 8 bytes. Key 1 is the block's second copy, from
  // byte 19, and the name with its filler, 10 + 40.
  Tabla saldos{base, "saldos", {llave_repetible({{1, 18}}), llave_repetible({{19, 50}})}};
  Tabla grupos{base,
               "grupos",
               {llave_unica({{1, 60}}), llave_repetible({{61, 57}}), llave_repetible({{118, 44}}),
                llave_repetible({{162, 92}})}};
  Tabla parametros{base, "parametros", unica(7)};
  Tabla cajas{base, "cajas", unica(3)};
  Tabla cajeros{base, "cajeros", unica(27)};
  Tabla sesiones{base, "sesiones", unica(37)};
  Tabla movimientos_caja{
      base, "movimientos_caja", {llave_repetible({{1, 66}}), llave_repetible({{1, 27}, {36, 31}})}};
  Tabla numeradores{base, "numeradores", unica(11)};
  Tabla asientos{base, "asientos", repetible(69)};
  Tabla operaciones{base, "operaciones", repetible(95)};
  Tabla interfaz{base, "interfaz", repetible(35)};
  Tabla detalles{base,
                 "detalles",
                 {llave_unica({{1, 52}}), llave_repetible({{1, 4}, {45, 3}, {57, 65}}),
                  llave_repetible({{1, 4}, {368, 33}}), llave_repetible({{1, 4}, {353, 15}})}};
};

// These two are both stored by `poblar_sqlite_llano` and used later as models to read by, so each
// must start with its table's whole key: 3 bytes here, 11 in `kNumerador`.
const std::string kCaja = registro(sizeof(RegCaja), "001");
const std::string kNumerador = registro(37, "00010012026");

double planilla_en_sqlite_llano(const Escenario& escenario) {
  SqliteLlano llano{escenario};
  const auto abonar = [&] {
    for (std::int64_t i = 0; i < escenario.cuentas; ++i) {
      const Digitos<10> codigo = codigo_de(barajar(i, escenario));
      // Key 1 is agency and code, so the model leaves the member number unset. The record found
      // starts with agency and member number, the 12 bytes of key 0 of `socios`, and serves as the
      // next model as it stands.
      const std::string& hallado =
          llano.codigos.leer(bytes_de(RegCodigoSocio{{"0001"}, codigo}), 1);
      const std::string& cliente = llano.socios.leer(hallado);
      // The code (10) and nine zeros make up the unique key. From offset 4 of the member come its
      // number (8), the name's agency (4) and the name (35), so the number starts at 10 + 9 = 19,
      // where the second pass reads it.
      llano.abonos.insertar(registro(79, unir(codigo, "000000000", cliente.substr(4, 47))));
    }
    // This pass runs in code order, not in the payroll's. Printing comes first because `imprimir`
    // advances `lineas`, which then numbers the movement.
    llano.abonos.recorrer(0, "", [&](std::string_view abono) {
      llano.imprimir(abono);
      llano.abonar(cuenta_de({"0001", abono.substr(19, 8)}), "09", llano.lineas);
    });
    // Rows left here would clash with the unique key if the load ran again on this database.
    llano.abonos.vaciar();
  };
  // The whole payroll is one transaction, whereas the teller's load commits after each operation.
  return cronometrar(escenario.cuentas, [&] { llano.en_transaccion(abonar); });
}

void contabilizar_en_sqlite_llano(SqliteLlano& llano, const RegCuentaZundaliver& cuenta,
                                  std::int64_t numero) {
  const Digitos<8> operacion = numero;
  const auto asientos =
      asientos_de(kRubroDeVentanilla, kHoy, numero, cuenta.llave.cod_cliente_cuenta);
  for (const auto& asiento : asientos) llano.asientos.insertar(bytes_de(asiento));
  llano.insertar(llano.operaciones, "OPERA04", registro(279, operacion));
  // The operation's number fills the hour field of the key, which keeps the unique key distinct
  // between operations. This first record stands for the text; those of the ledger lines follow.
  RegDetalleOperacion detalle{.llave = {cuenta.llave, kHoy, numero}, .sesion_detalle = numero};
  llano.insertar(llano.detalles, "OZUNA10", bytes_de(detalle));
  llano.insertar(llano.interfaz, "FCONA165", registro(sizeof(RegInterfazContable), operacion));
  const auto detallar = [&](std::string_view asiento) {
    // The two lines become records 1 and 2. The sequence moves on before each insert, or the
    // unique key would repeat.
    detalle.llave.secuencia_detalle.incrementar();
    detalle.cuerpo_detalle[0] = asiento;
    llano.insertar(llano.detalles, "OZUNA10", bytes_de(detalle));
  };
  // An operation may have lines in any currency.
  for (const char* moneda : kMonedas) {
    // Both lines are in "000", so the searches for "001" and "002" find none, but their cost
    // belongs to the load.
    llano.asientos.recorrer(0, unir("0001", moneda, bytes_de(asientos[0].referencia.operacion)),
                            detallar);
  }
  Frente::exigir(detalle.llave.secuencia_detalle.valor() == 2, "reading both lines back");
}

void operar_en_sqlite_llano(SqliteLlano& llano, const RegCuentaZundaliver& cuenta,
                            std::int64_t numero) {
  // What these two reads return is dropped: they are here for their cost.
  llano.parametros.leer(bytes_de(kProducto));
  llano.cajas.leer(kCaja);
  SqliteLlano::cambiar(llano.cajeros, bytes_de(kCajero));
  llano.anotar("FCTTA04", SqliteLlano::cambiar(llano.sesiones, bytes_de(sesion_abierta(numero))));
  const std::string en_caja =
      registro(318, unir(bytes_de(kCajero.llave), kHoy, "1", Digitos<10>{numero}));
  llano.insertar(llano.movimientos_caja, "FCTTA03", en_caja);
  llano.anotar("OPERA05", SqliteLlano::cambiar(llano.numeradores, kNumerador));
  llano.abonar(cuenta, kTipoDeposito, numero);
  contabilizar_en_sqlite_llano(llano, cuenta, numero);
  // Key 1 joins the cashier's 27 bytes to the 31 from byte 36, passing over the date in 28 to 35.
  // It looks for the record inserted above, so it has to come after that insert.
  llano.anotar("FCTTA03", SqliteLlano::cambiar(llano.movimientos_caja, en_caja, 1));
}

double ventanilla_en_sqlite_llano(const Escenario& escenario) {
  SqliteLlano llano{escenario};
  return cronometrar(kOperaciones, [&] {
    for (std::int64_t i = 1; i <= kOperaciones; ++i) {
      const auto cuenta = cuenta_de(socio_numero(barajar(i, escenario)).llave);
      llano.en_transaccion([&] { operar_en_sqlite_llano(llano, cuenta, i); });
    }
  });
}

double saldos_en_sqlite_llano(const Escenario& escenario) {
  SqliteLlano llano{escenario};
  const auto listar = [&] {
    llano.cuentas.recorrer(0, "", [&](std::string_view cuenta) {
      // An account also starts with the 12 bytes of key 0 of `socios`. In the member, the number
      // starts at offset 4 and the name at 4 + 8 + 4 = 16.
      const std::string_view cliente = llano.socios.leer(cuenta);
      llano.saldos.insertar(bytes_de(
          RegTrabajoSaldosZundaliver{.socio = cliente.substr(4), .nombre = cliente.substr(16)}));
    });
    llano.saldos.recorrer(0, "", [&](std::string_view saldo) { llano.imprimir(saldo); });
    llano.saldos.vaciar();
  };
  return cronometrar(escenario.cuentas, [&] { llano.en_transaccion(listar); });
}

// Fills the four sort keys of one work record. The first is unique in `grupos`, so account, type
// and document number must together differ for each movement listed.
RegTrabajoMovimientos grupo_de(const RegMovimientoZundaliver& movimiento, std::string_view nombre) {
  const auto& [agencia, socio, moneda] = movimiento.cuenta;
  const Digitos<2>& tipo = movimiento.tipo_movimiento;
  const Digitos<6>& documento = movimiento.num_operacion_caja;
  return {.llave_oficina_fecha = {agencia, moneda, 0, kHoy, "", tipo, 0, socio, 0, documento},
          .llave_moneda_fecha = {agencia, moneda, {}, "", tipo, 0, socio, 0, documento},
          .llave_socio = {agencia, "", socio, 0, documento},
          .llave_oficina_tipo = {agencia, moneda, "", 0, "", {}, tipo, 0, socio, 0, documento},
          .nombre_socio = nombre};
}

double movimientos_en_sqlite_llano(const Escenario& escenario) {
  SqliteLlano llano{escenario};
  const auto listar = [&] {
    // Key 1 opens with agency and date, so this prefix picks out the day's movements.
    llano.movimientos.recorrer(1, unir("0001", kHoy), [&](std::string_view movimiento) {
      const std::string_view cliente = llano.socios.leer(movimiento);
      llano.grupos.insertar(
          bytes_de(grupo_de(como<RegMovimientoZundaliver>(movimiento), cliente.substr(16))));
    });
    llano.grupos.recorrer(kPorMonedaFecha, "", [&](std::string_view grupo) {
      const LlaveSocio llave = como<RegTrabajoMovimientos>(grupo).llave_socio;
      llano.imprimir(llano.socios.leer(unir(llave.agencia, llave.socio)));
    });
    llano.grupos.vaciar();
  };
  const double tiempo =
      cronometrar(movimientos_del_dia(escenario), [&] { llano.en_transaccion(listar); });
  // `lineas` starts at zero in each `SqliteLlano`, so the count must match exactly. It fails
  // unless the payroll and teller loads have already written to this database.
  Frente::exigir(llano.lineas == movimientos_del_dia(escenario), "listing every record");
  return tiempo;
}

}  // namespace

double poblar_libreria(const Escenario& escenario) {
  Frente frente{escenario.carpeta};
  fundar(frente);
  frente.transaccion(Operacion::kIniciarTransaccion);
  for (std::int64_t numero = 1; numero <= escenario.cuentas; ++numero) {
    const RegCliente cliente = socio_numero(numero);
    frente.cargar("OCLIA01", 12, cliente);
    frente.cargar("OCLIA61", 3, RegCodigoSocio{cliente.llave, codigo_de(numero)});
    frente.cargar("OZUNA02", 0, cuenta_de(cliente.llave));
    for (const auto& asiento : historia_de(numero)) frente.cargar("FCONA0V", 7, asiento);
  }
  for (std::int64_t i = 1; i <= kOperaciones; ++i) frente.cargar("FCTTA04", 1, sesion_abierta(i));
  frente.transaccion(Operacion::kTerminarTransaccion);

  std::filesystem::create_directories(escenario.carpeta / "C");
  std::ofstream planilla(escenario.carpeta / "C" / "ZUNDALIQX.TXT");
  for (std::int64_t i = 0; i < escenario.cuentas; ++i) {
    // A line is ten filler characters, the code (10), two spaces and the amount (9), 31 in all
    // before the line end. The members come in the same shuffled order as in
    // `planilla_en_sqlite_llano`.
    planilla << unir(Texto<10>{}, codigo_de(barajar(i, escenario)), "  ", Digitos<9>{kAbono},
                     "\r\n");
  }
  // Filling is not timed; the zero only gives this function the same signature as the loads.
  return 0;
}

double poblar_sqlite_llano(const Escenario& escenario) {
  SqliteLlano llano{escenario};
  llano.en_transaccion([&] {
    for (std::int64_t numero = 1; numero <= escenario.cuentas; ++numero) {
      const RegCliente cliente = socio_numero(numero);
      llano.socios.insertar(bytes_de(cliente));
      llano.codigos.insertar(bytes_de(RegCodigoSocio{cliente.llave, codigo_de(numero)}));
      llano.cuentas.insertar(bytes_de(cuenta_de(cliente.llave)));
      for (const auto& asiento : historia_de(numero)) llano.asientos.insertar(bytes_de(asiento));
    }
    // Operation `i` changes session `i`, so there must be one for each.
    for (std::int64_t i = 1; i <= kOperaciones; ++i)
      llano.sesiones.insertar(bytes_de(sesion_abierta(i)));
    llano.parametros.insertar(bytes_de(kProducto));
    llano.cajas.insertar(kCaja);
    llano.cajeros.insertar(bytes_de(kCajero));
    llano.numeradores.insertar(kNumerador);
  });
  return 0;
}

// The order matters: the last load counts the movements that the second and third leave, and
// filling the stores writes none.
const std::array<Carga, 4> kCargas{{
    {"OZUNR10, per account", saldos_en_la_libreria, saldos_en_sqlite_llano},
    {"OZUNT10A, per line", planilla_en_la_libreria, planilla_en_sqlite_llano},
    {"OZUNR06, per operation", ventanilla_en_la_libreria, ventanilla_en_sqlite_llano},
    {"OZUNR23, per movement", movimientos_en_la_libreria, movimientos_en_sqlite_llano},
}};

}  // namespace zun::bench
