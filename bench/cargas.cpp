#include "bench/cargas.h"

#include <chrono>
#include <fstream>
#include <string>

#include "COPYS/contabilidad.h"
#include "COPYS/diario.h"
#include "COPYS/spool.h"
#include "COPYS/trabajo.h"
#include "bench/piso.h"
#include "ejemplo/cooperativa.h"

namespace zun::bench {
namespace {

using namespace ejemplo;

constexpr std::int64_t kOperaciones = 2000;
constexpr std::int64_t kSaldoInicial = 100'00;
constexpr std::int64_t kAbono = 25'00;

// The data. Payroll codes, names and the teller's customers all run in another order than the
// member numbers.

std::int64_t barajar(std::int64_t i, const Escenario& escenario) {
  return i * 7919 % escenario.cuentas + 1;
}
Digitos<10> codigo_de(std::int64_t numero) { return numero * 48271 % 2147483647; }
RegCliente socio_numero(std::int64_t numero) {
  return socio(numero, unir("SOCIO ", codigo_de(numero)));
}
RegCuentaZundaliver cuenta_de(const LlaveCuentaSocio& socio) {
  return {.llave = {socio.agencia, socio.socio, kMonedaNacional},
          .saldo_cuenta = importe(kSaldoInicial)};
}

template <class Trabajo>
double cronometrar(std::int64_t unidades, const Trabajo& trabajo) {
  const auto inicio = std::chrono::steady_clock::now();
  trabajo();
  const std::chrono::duration<double> duracion = std::chrono::steady_clock::now() - inicio;
  return duracion.count() / static_cast<double>(unidades);
}

// The library.

void exigir_lineas(Frente& frente, std::int64_t minimo) {
  RegCabeceraSpool cabecera;
  frente.leer_archivo(R"(C:\ZOLM\SPOOL\SPOLA01.DAT)", sizeof(cabecera))
      .end()[-2]  // The last is the practice environment's control record.
      .copy(area_de(cabecera).data(), sizeof(cabecera));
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

// The floor.

std::vector<Llave> unica(std::size_t longitud) { return {llave_unica({{1, longitud}})}; }
std::vector<Llave> repetible(std::size_t longitud) { return {llave_repetible({{1, longitud}})}; }

/// A record of which only the length and the start of the key matter.
std::string registro(std::size_t longitud, std::string_view inicio) {
  return std::string(inicio).append(longitud - inicio.size(), ' ');
}

struct Piso {
  explicit Piso(const Escenario& escenario) : base(escenario.carpeta / "piso.db") {}

  template <class Trabajo>
  void en_transaccion(const Trabajo& trabajo) {
    base.ejecutar("BEGIN IMMEDIATE");
    trabajo();
    base.ejecutar("COMMIT");
  }

  void anotar(std::string_view modulo, std::string_view imagen) {
    const RegDiarioIntegra entrada{.llave = {sesion, modulo, "20260305", ++anotaciones},
                                   .imagen_registro = imagen};
    diario.insertar(bytes_de(entrada));
  }
  void insertar(Tabla& tabla, std::string_view modulo, std::string_view datos) {
    tabla.insertar(datos);
    anotar(modulo, datos);
  }

  /// Changes a byte outside the keys, since SQLite does not write a page that stays the same.
  static std::string cambiar(Tabla& tabla, std::string_view modelo, std::size_t llave = 0) {
    std::string datos = tabla.leer(modelo, llave);
    ++datos.back();
    tabla.actualizar(datos);
    return datos;
  }

  void abonar(const RegCuentaZundaliver& cuenta, std::int64_t numero) {
    anotar("OZUNA02", cambiar(cuentas, bytes_de(cuenta)));
    insertar(movimientos, "OZUNA03",
             bytes_de(RegMovimientoZundaliver{cuenta.llave, "20260305", numero}));
  }

  void imprimir(std::string_view texto) {
    ++lineas;
    spool.insertar(
        bytes_de(RegLineaSpool{.pagina = lineas / 60, .linea = lineas % 60, .texto = texto}));
  }

  Base base;
  Texto<18> sesion = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  std::int64_t anotaciones = 0;
  std::int64_t lineas = 0;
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
  Tabla spool{base, "spool", repetible(12)};
  Tabla abonos{base, "abonos", unica(19)};
  Tabla saldos{base, "saldos", {llave_repetible({{1, 18}}), llave_repetible({{19, 50}})}};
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

const std::string kCaja = registro(sizeof(RegCaja), "001");
const std::string kNumerador = registro(37, "00010012026");

double planilla_en_el_piso(const Escenario& escenario) {
  Piso piso{escenario};
  const auto abonar = [&] {
    for (std::int64_t i = 0; i < escenario.cuentas; ++i) {
      const Digitos<10> codigo = codigo_de(barajar(i, escenario));
      const std::string& hallado = piso.codigos.leer(bytes_de(RegCodigoSocio{{"0001"}, codigo}), 1);
      const std::string& cliente = piso.socios.leer(hallado);
      piso.abonos.insertar(registro(79, unir(codigo, "000000000", cliente.substr(4, 47))));
    }
    piso.abonos.recorrer(0, [&](std::string_view abono) {
      piso.imprimir(abono);
      piso.abonar(cuenta_de({"0001", abono.substr(19, 8)}), piso.lineas);
    });
    piso.abonos.vaciar();
  };
  return cronometrar(escenario.cuentas, [&] { piso.en_transaccion(abonar); });
}

void contabilizar_en_el_piso(Piso& piso, const RegCuentaZundaliver& cuenta, std::int64_t numero) {
  const Digitos<8> operacion = numero;
  for (const char* lado : {"1", "2"}) piso.asientos.insertar(registro(404, unir(operacion, lado)));
  piso.insertar(piso.operaciones, "OPERA04", registro(279, operacion));
  RegDetalleOperacion detalle{.llave = {cuenta.llave, "20260305", numero},
                              .sesion_detalle = numero};
  piso.insertar(piso.detalles, "OZUNA10", bytes_de(detalle));
  piso.insertar(piso.interfaz, "FCONA165", registro(sizeof(RegInterfazContable), operacion));
  const auto detallar = [&](std::string_view asiento) {
    detalle.llave.secuencia_detalle.incrementar();
    detalle.cuerpo_detalle[0] = unir("0001", asiento);
    piso.insertar(piso.detalles, "OZUNA10", bytes_de(detalle));
  };
  piso.asientos.recorrer(0, detallar, registro(404, operacion));
}

void operar_en_el_piso(Piso& piso, const RegCuentaZundaliver& cuenta, std::int64_t numero) {
  piso.parametros.leer(bytes_de(kProducto));
  piso.cajas.leer(kCaja);
  Piso::cambiar(piso.cajeros, bytes_de(kCajero));
  piso.anotar("FCTTA04", Piso::cambiar(piso.sesiones, bytes_de(sesion_abierta(numero))));
  const std::string en_caja =
      registro(318, unir(bytes_de(kCajero.llave), "202603051", Digitos<10>{numero}));
  piso.insertar(piso.movimientos_caja, "FCTTA03", en_caja);
  piso.anotar("OPERA05", Piso::cambiar(piso.numeradores, kNumerador));
  piso.abonar(cuenta, 90'000'000 + numero);
  contabilizar_en_el_piso(piso, cuenta, numero);
  piso.anotar("FCTTA03", Piso::cambiar(piso.movimientos_caja, en_caja, 1));
}

double ventanilla_en_el_piso(const Escenario& escenario) {
  Piso piso{escenario};
  return cronometrar(kOperaciones, [&] {
    for (std::int64_t i = 1; i <= kOperaciones; ++i) {
      const auto cuenta = cuenta_de(socio_numero(barajar(i, escenario)).llave);
      piso.en_transaccion([&] { operar_en_el_piso(piso, cuenta, i); });
    }
  });
}

double saldos_en_el_piso(const Escenario& escenario) {
  Piso piso{escenario};
  const auto listar = [&] {
    piso.cuentas.recorrer(0, [&](std::string_view cuenta) {
      const std::string_view cliente = piso.socios.leer(cuenta);
      piso.saldos.insertar(bytes_de(
          RegTrabajoSaldosZundaliver{.socio = cliente.substr(4), .nombre = cliente.substr(16)}));
    });
    piso.saldos.recorrer(0, [&](std::string_view saldo) { piso.imprimir(saldo); });
    piso.saldos.vaciar();
  };
  return cronometrar(escenario.cuentas, [&] { piso.en_transaccion(listar); });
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
  }
  for (std::int64_t i = 1; i <= kOperaciones; ++i) frente.cargar("FCTTA04", 1, sesion_abierta(i));
  frente.transaccion(Operacion::kTerminarTransaccion);

  std::filesystem::create_directories(escenario.carpeta / "C");
  std::ofstream planilla(escenario.carpeta / "C" / "ZUNDALIQX.TXT");
  for (std::int64_t i = 0; i < escenario.cuentas; ++i) {
    planilla << unir(Texto<10>{}, codigo_de(barajar(i, escenario)), "  ", Digitos<9>{kAbono},
                     "\r\n");
  }
  return 0;
}

double poblar_piso(const Escenario& escenario) {
  Piso piso{escenario};
  piso.en_transaccion([&] {
    for (std::int64_t numero = 1; numero <= escenario.cuentas; ++numero) {
      const RegCliente cliente = socio_numero(numero);
      piso.socios.insertar(bytes_de(cliente));
      piso.codigos.insertar(bytes_de(RegCodigoSocio{cliente.llave, codigo_de(numero)}));
      piso.cuentas.insertar(bytes_de(cuenta_de(cliente.llave)));
    }
    for (std::int64_t i = 1; i <= kOperaciones; ++i)
      piso.sesiones.insertar(bytes_de(sesion_abierta(i)));
    piso.parametros.insertar(bytes_de(kProducto));
    piso.cajas.insertar(kCaja);
    piso.cajeros.insertar(bytes_de(kCajero));
    piso.numeradores.insertar(kNumerador);
  });
  return 0;
}

const std::array<Carga, 3> kCargas{{
    {"OZUNR10, per account", saldos_en_la_libreria, saldos_en_el_piso},
    {"OZUNT10A, per line", planilla_en_la_libreria, planilla_en_el_piso},
    {"OZUNR06, per operation", ventanilla_en_la_libreria, ventanilla_en_el_piso},
}};

}  // namespace zun::bench
