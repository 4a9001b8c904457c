// The programs together: several stations at once, stations that die, and storage that fails.
#include <sqlite3.h>
#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <list>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "COPYS/ahorros.h"
#include "COPYS/contabilidad.h"
#include "programa/operaciones/caja.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"

namespace zun {
namespace {

using testing::IsEmpty;

constexpr int kSocios = 4;
constexpr std::size_t kLineasDePlanilla = 200;

/// Files that grow together, each with the records that one operation adds to it.
using Grupo = std::map<std::string, std::size_t>;

class Sistema : public Ventanilla {
 protected:
  Sistema() { fijar_reloj(std::nullopt); }

  /// Gives this process a session, a cash box and a teller of its own.
  void sentarse(int puesto) {
    // The session, terminal, user and cash box all come from one number, so stations with
    // different numbers share no teller record: 7 gives "SESION-0007" and cash box 007.
    area_.id_sesion = unir("SESION-", Digitos<4>{puesto});
    area_.num_terminal = area_.cod_usuario = puesto;
    // The cash box must be set before the records below are built, because cajero() takes its key
    // from operacion_ at the moment of the call.
    operacion_.cod_caja = Digitos<3>{puesto};
    cargar("FCTTA01", RegCaja{operacion_.cod_caja});
    cargar("FCTTA02",
           RegCajero{.llave = cajero(), .moneda = "000", .cuenta_contable = {"1101", "", "CAJA"}});
  }
  LlaveCajero cajero() const { return {"0001", operacion_.cod_caja, operacion_.cod_cajero}; }

  // Moves on to a new session number and loads its record. Call it before each operar(), as
  // atender() does; a station that shares its teller needs a number range of its own.
  void abrir_sesion() {
    operacion_.num_sesion_caja.incrementar();
    cargar("FCTTA04", RegCajaDia{cajero(), operacion_.num_sesion_caja, "1"});
  }

  /// A deposit of 30.00, or a withdrawal every third time. True if it returns as posted.
  bool operar(int vez) {
    // Members rotate by four and withdrawals by three, so vez 2 is member 3 withdrawing on a first
    // turn, with no earlier deposit in that round; the posting must accept it. vez 5 is member 2
    // withdrawing.
    cliente_.llave.socio = Digitos<8>{1 + vez % kSocios};
    tipo_.cod_operacion = vez % 3 == 2 ? "02" : "01";
    llamar("OZUNR06", area_, operacion_, tipo_, cliente_, moneda_, TextoDetalle{});
    return !area_.cancelado();
  }

  // A refused operation ends the loop through ASSERT_TRUE, which leaves this method but not its
  // caller, so the caller's later checks still run.
  void atender(int veces) {
    for (int vez = 0; vez < veces; ++vez) {
      abrir_sesion();
      ASSERT_TRUE(operar(vez));
    }
    EXPECT_THAT(errores_, IsEmpty());
  }

  // Loads members 1 to 4 with their codes and writes a payroll file that goes round them: 200
  // lines give each member 50 credits, and 5 lines give member 1 two. The file stays in place, so
  // one preparation serves many runs of the payroll.
  void preparar_planilla(std::size_t lineas) {
    for (int socio = 1; socio <= kSocios; ++socio) {
      const LlaveCuentaSocio llave{"0001", Digitos<8>{socio}};
      cargar("OCLIA01", RegCliente{llave});
      cargar("OCLIA61", RegCodigoSocio{llave, Digitos<10>{socio}});
    }
    std::string planilla;
    for (std::size_t i = 0; i < lineas; ++i) {
      planilla += unir(Texto<10>{}, Digitos<10>{1 + i % kSocios}, "  000001275\n");
    }
    escribir_texto(R"(\ZUNDALIQX.TXT)", planilla);
  }

  bool ejecutar(const char* programa) {
    llamar(programa, area_);
    return !area_.cancelado();
  }

  static auto movimientos() { return todos<RegMovimientoZundaliver>("OZUNA03"); }
  static std::size_t registros(std::string_view programa) {
    return leer_ruta(ruta_de(programa)).size();
  }
  /// The numbers of the operations whose accounting line a cash movement points to.
  static std::multiset<std::string> enlaces_de_caja() {
    // A multiset keeps repeated numbers, so a caller can compare its size with that of a set to
    // find two movements linked to one operation.
    std::multiset<std::string> numeros;
    for (const auto& movimiento : todos<RegMovimientoCaja>("FCTTA03")) {
      const auto& numero = movimiento.asiento.operacion.num_operacion;
      // The number stays at zeros while a movement has no accounting line; leaving those out makes
      // the size of the result the count of linked movements.
      if (numero != "000000") numeros.emplace(numero.vista());
    }
    return numeros;
  }

  /// Starts a station that repeats some work, and kills it somewhere in its second round.
  void matar_durante(const std::function<void()>& trabajo) {
    OtraEstacion victima{*this, [&](const Enlace& prueba) {
                           for (;;) {
                             // The signal comes at the start of a round, so the time between two
                             // signals is the length of one whole round. The loop has no exit of
                             // its own: the kill ends it.
                             prueba.avisar();
                             trabajo();
                           }
                         }};
    ASSERT_TRUE(victima.esperar());
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_TRUE(victima.esperar());
    const auto ronda = std::chrono::steady_clock::now() - inicio;
    // The wait is a random fraction of the first round's length: with a round of 80 ms and a draw
    // of 0.25, the kill comes about 20 ms into the second.
    std::this_thread::sleep_for(ronda * std::uniform_real_distribution<>{}(azar_));
    victima.matar();
  }

  /// Runs some work in a new station once for each of its record-manager calls, with that call
  /// failing. It must add `movimientos_por_vez` movements and say so, or add none and not say so.
  void fallar_cada_llamada(const std::function<void()>& preparar,
                           const std::function<bool()>& trabajo, std::size_t movimientos_por_vez);

  /// Runs some work in a new station once for each of its record-manager calls, killing the station
  /// at that call. The files of a group must always hold the same number of operations, and
  /// `comprobar` must hold after each kill.
  void matar_en_cada_llamada(const std::function<void()>& preparar,
                             const std::function<void()>& trabajo, const std::vector<Grupo>& grupos,
                             const std::function<void()>& comprobar);

  void comprobar_libros();

 private:
  // The fixed seed repeats the same fractions in each run of a test, but the rounds they are
  // multiplied by vary in length, so the kill need not hit the same instruction twice.
  std::mt19937 azar_{20260305};
};

void Sistema::fallar_cada_llamada(const std::function<void()>& preparar,
                                  const std::function<bool()>& trabajo,
                                  std::size_t movimientos_por_vez) {
  struct Desenlace {
    int llamadas;
    bool volvio;
    bool hecho;
  };
  // The station is another process, so its writes to ordinary variables would not be seen here. A
  // shared mapping carries the call count and the outcome back, even from a station that stops
  // halfway.
  auto& desenlace = *static_cast<Desenlace*>(
      mmap(nullptr, sizeof(Desenlace), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  int fallida = 0;
  do {
    SCOPED_TRACE(unir("failing call ", std::to_string(++fallida)));
    // The preparation runs in this process, before the replacement of "_BTRV" exists, so its calls
    // are neither counted nor made to fail. The movements are counted after it for the same
    // reason.
    preparar();
    desenlace = {};
    const std::size_t antes = movimientos().size();
    OtraEstacion estacion{*this, [&](const Enlace&) {
                            sustituir("_BTRV", [&](Argumentos argumentos) {
                              // Exactly one call fails. Those before and after it go through, so
                              // the work's own recovery, such as undoing a transaction, meets a
                              // working record manager.
                              if (++desenlace.llamadas != fallida)
                                return llamar_con("_BTRV", argumentos);
                              // The failing call gets its status in argument 1 and is never passed
                              // on, so it changes nothing in the files.
                              argumento<Binario16>(argumentos, 1) =
                                  numero_de(Estado::kErrorDeDisco);
                              return 0;
                            });
                            desenlace.hecho = trabajo();
                            // Set last: if the station stops inside the work, this stays false,
                            // and `hecho` then says nothing about the result.
                            desenlace.volvio = true;
                          }};
    // A catalog that cannot be read stops the station with an error, wherever it then is.
    EXPECT_EQ(estacion.terminar(), desenlace.volvio);
    const std::size_t nuevos = movimientos().size() - antes;
    // This holds for stopped stations too: they may leave the whole work or none of it, but no
    // part.
    EXPECT_THAT(nuevos, testing::AnyOf(0U, movimientos_por_vez));
    if (desenlace.volvio) {
      EXPECT_EQ(desenlace.hecho, nuevos != 0);
    }
  } while (fallida <= desenlace.llamadas);
  // The last run had no failing call, so it must have succeeded.
  EXPECT_TRUE(desenlace.hecho);
  // Guards against a loop that proves nothing: if the replacement saw no calls, it would end at 1
  // with little tested.
  EXPECT_GT(fallida, 50);
}

void Sistema::matar_en_cada_llamada(const std::function<void()>& preparar,
                                    const std::function<void()>& trabajo,
                                    const std::vector<Grupo>& grupos,
                                    const std::function<void()>& comprobar) {
  bool sobrevivio = false;
  int fatal = 0;
  // A failed check also ends the loop, since damaged files would make each later round fail as
  // well.
  while (!sobrevivio && !HasFailure()) {
    SCOPED_TRACE(unir("killed at call ", std::to_string(++fatal)));
    preparar();
    OtraEstacion estacion{*this, [&](const Enlace&) {
                            // The counter lives in the closure and starts from zero in each new
                            // station, so `fatal` counts the calls of this round's work alone.
                            espiar("_BTRV", [&, llamadas = 0](Argumentos) mutable {
                              if (++llamadas == fatal) std::raise(SIGKILL);
                            });
                            trabajo();
                          }};
    // False while the kill still strikes. Once the work makes fewer calls than `fatal`, the
    // station ends by itself, and that complete round is the last one checked.
    sobrevivio = estacion.terminar();
    for (const Grupo& grupo : grupos) {
      std::set<double> operaciones;
      for (const auto& [archivo, registros] : grupo) {
        // Dividing by the records per operation makes the files comparable: 18 lines at 2 each and
        // 9 movements at 1 each both give 9. The division is in doubles so that 17 lines give 8.5
        // and are not rounded to a whole operation.
        operaciones.insert(double(leer_ruta(ruta_de(archivo)).size()) / double(registros));
      }
      EXPECT_EQ(operaciones.size(), 1U) << "beside " << grupo.begin()->first;
    }
    comprobar();
  }
  EXPECT_GT(fatal, 10);
}

// Checks what must hold after any mix of work and kills: balances equal the sum of their
// movements, operation and print job numbers are not repeated, and the database itself is intact.
// It reads the files as they stand, so call it when no station is writing.
void Sistema::comprobar_libros() {
  std::map<std::string, Importe> sumas;
  std::set<std::string> numeros;
  for (const auto& movimiento : movimientos()) {
    const Importe importe = movimiento.importe_movimiento.valor();
    // Type "01" adds and any other type subtracts: two deposits of 30.00 and one withdrawal leave
    // 30.00.
    sumas[std::string(bytes_de(movimiento.cuenta))] +=
        movimiento.tipo_movimiento == "01" ? importe : -importe;
    const auto& numero = movimiento.num_operacion_caja;
    // Zero marks a movement with no cash operation number and may repeat; any other number may
    // appear once.
    EXPECT_TRUE(numero.es_cero() || numeros.emplace(numero).second) << numero;
  }
  std::map<std::string, Importe> saldos;
  for (const auto& cuenta : todos<RegCuentaZundaliver>("OZUNA02")) {
    EXPECT_TRUE(saldos.emplace(bytes_de(cuenta.llave), cuenta.saldo_cuenta.valor()).second);
  }
  // Comparing whole maps also catches an account without movements and a movement without an
  // account, not just a wrong balance.
  EXPECT_EQ(saldos, sumas);

  std::set<std::string> numeros_de_trabajo;
  for (const auto& copia : todos<RegRutaTextoSpool>("SPOLA03")) {
    EXPECT_TRUE(numeros_de_trabajo.emplace(bytes_de(copia.llave)).second);
  }

  sqlite3* base = nullptr;
  std::string informe;
  sqlite3_open((raiz_ / "archivos.db").c_str(), &base);
  // SQLite takes a plain function pointer, so the lambda captures nothing and gets the text
  // through the first argument. Returning 0 asks for the next row.
  const auto anotar = [](void* texto, int, char** columnas, char**) {
    static_cast<std::string*>(texto)->append(columnas[0]);
    return 0;
  };
  sqlite3_exec(base, "PRAGMA integrity_check", anotar, &informe, nullptr);
  sqlite3_close(base);
  // SQLite answers with the single row "ok" when it finds no damage, and otherwise with
  // descriptions of the problems, which the failed comparison then prints.
  EXPECT_EQ(informe, "ok");
}

TEST_F(Sistema, EightTellersAReportAndAPayrollShareAnEmptyInstallation) {
  constexpr int kCajeros = 8;
  constexpr int kOperaciones = 24;
  constexpr int kReportes = 10;
  activar_diario();
  std::list<OtraEstacion> estaciones;
  const auto abrir_estacion = [&](const std::function<void()>& trabajo) {
    // The number is taken before the new station joins the list, so the ten stations get 0 to 9.
    // Each waits for a signal, so that none starts while others are still being created.
    estaciones.emplace_back(*this, [&, puesto = estaciones.size()](const Enlace& prueba) {
      ASSERT_TRUE(prueba.esperar());
      sentarse(static_cast<int>(puesto));
      trabajo();
      EXPECT_THAT(errores_, IsEmpty());
    });
  };
  for (int i = 0; i < kCajeros; ++i) abrir_estacion([&] { atender(kOperaciones); });
  abrir_estacion([&] {
    for (int i = 0; i < kReportes; ++i) llamar("OZUNR10", area_, Texto<1>{"X"}, Texto<1>{});
  });
  abrir_estacion([&] {
    preparar_planilla(kLineasDePlanilla);
    EXPECT_TRUE(ejecutar("OZUNT10A"));
  });
  // All are signalled before any is awaited; with a single loop the stations would work one after
  // another and never compete.
  for (const OtraEstacion& estacion : estaciones) estacion.avisar();
  for (OtraEstacion& estacion : estaciones) EXPECT_TRUE(estacion.terminar());

  // 8 tellers at 24 operations make 192, so there must be 392 movements with the payroll's 200,
  // and 576 detail records at three per operation.
  constexpr std::size_t kTotal = kCajeros * kOperaciones;
  EXPECT_EQ(movimientos().size(), kTotal + kLineasDePlanilla);
  EXPECT_EQ(leer_ruta(ruta_de("OPERA04")).size(), kTotal);
  EXPECT_EQ(leer_ruta(ruta_de("OZUNA10")).size(), 3 * kTotal);
  // Ten reports leave a job each, and the payroll leaves one more.
  EXPECT_EQ(trabajos().size(), kReportes + 1U);
  comprobar_libros();
}

TEST_F(Sistema, AStationKilledWhilePostingLeavesWholeOperations) {
  activar_diario();
  for (int ronda = 0; ronda < 20; ++ronda) {
    // The victim takes an even number and the survivor the next odd one, 6 and 7 in round 3, so no
    // teller is used again. The survivor's operation must go through right after the kill.
    sentarse(2 * ronda);
    matar_durante([&] { atender(3); });
    sentarse(2 * ronda + 1);
    atender(1);
    comprobar_libros();
  }
}

TEST_F(Sistema, AWindowDepositIsWholeOrAbsentAtWhicheverCallItsStationIsKilled) {
  activar_diario();
  sentarse(1);
  atender(1);
  // Posting and details leave six and five journal entries; the details link the cash movement.
  const auto comprobar = [&] {
    EXPECT_EQ(diario().size(), 6 * registros("OZUNA03") + 5 * registros("FCONA165"));
    EXPECT_EQ(enlaces_de_caja().size(), registros("FCONA165"));
  };
  // The two groups are separate units: a kill between them may leave a whole posting without its
  // details. With two movements and one set of details the journal holds 6 * 2 + 5 = 17 entries.
  matar_en_cada_llamada([&] { abrir_sesion(); }, [&] { operar(0); },
                        {{{"FCTTA03", 1}, {"OZUNA03", 1}, {"FCONA0V", 2}, {"OPERA04", 1}},
                         {{"OZUNA10", 3}, {"FCONA165", 1}}},
                        comprobar);
  // operar(0) is a deposit by member 1 each time, so the one teller's total and the one account's
  // balance must grow together.
  EXPECT_EQ(todos<RegCajero>("FCTTA02").at(0).importe_acumulado.valor(),
            todos<RegCuentaZundaliver>("OZUNA02").at(0).saldo_cuenta.valor());
  comprobar_libros();
}

class SistemaDePrevision : public Sistema, public testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(ConYSinAhorros, SistemaDePrevision, testing::Bool());

TEST_P(SistemaDePrevision, APaymentIsWholeOrAbsentAtWhicheverCallItsStationIsKilled) {
  const ClaveCuentaAhorro ahorro{"0001", {"101", "202", "000", "0000055", "7"}};
  const RegParametroPrevision fondo{.agencia_fondo = "0001",
                                    .moneda_fondo = "000",
                                    .ind_debito_ahorro_fondo = GetParam() ? "S" : "N",
                                    .cuenta_ahorro_fondo = ahorro.cuenta};
  activar_diario();
  cargar("OAHOA02", RegCuentaAhorro{ahorro});
  cargar("OAHOA01", RegParametroAhorro{"0001", "202", "000"});
  cargar("OAHOA50", RegProductoAhorro{"0001", "202"});
  tipo_.cod_modulo = "010";
  const auto pagar = [&] {
    // The program gets a copy of the operation, so its changes to it are dropped and the number
    // moves on only in the preparation step below.
    llamar("OPRER08", area_, OperacionCaja{operacion_}, tipo_, cliente_, fondo,
           RegCuentaPrevision{{"0001", "00001234", 2026, "000"}}, moneda_);
    return !area_.cancelado();
  };
  ASSERT_TRUE(pagar());
  // A payment adds one movement and one accounting line; when the fund is debited from savings,
  // the savings movement belongs to the same unit and must appear or be absent with them.
  Grupo grupo{{"OPREA03", 1}, {"FCONA0V", 1}};
  if (GetParam()) grupo["OAHOA03"] = 1;
  matar_en_cada_llamada([&] { operacion_.num_operacion.incrementar(); }, pagar, {grupo},
                        [&] { EXPECT_EQ(diario().size(), 2 * registros("OPREA03")); });
  // Payments take the balance below zero from nothing: three of them leave -90.00.
  EXPECT_EQ(todos<RegCuentaPrevision>("OPREA02").at(0).saldo_cuenta.valor(),
            centimos(-30'00 * std::ssize(leer_ruta(ruta_de("OPREA03")))));
  EXPECT_THAT(leer_ruta(ruta_de("OAHOA99")), IsEmpty());
}

TEST_F(Sistema, OneTellerAtEightStationsLosesNoCashMovement) {
  constexpr int kEstaciones = 8;
  constexpr int kOperaciones = 40;
  sentarse(1);
  std::list<OtraEstacion> estaciones;
  for (int puesto = 1; puesto <= kEstaciones; ++puesto) {
    estaciones.emplace_back(*this, [&](const Enlace& prueba) {
      area_.num_terminal = puesto;
      // The stations share one teller, so their session numbers must not meet: station 1 uses 1001
      // to 1040 and station 8 uses 8001 to 8040.
      operacion_.num_sesion_caja = puesto * 1000;
      ASSERT_TRUE(prueba.esperar());
      atender(kOperaciones);
    });
  }
  for (const OtraEstacion& estacion : estaciones) estacion.avisar();
  for (OtraEstacion& estacion : estaciones) EXPECT_TRUE(estacion.terminar());

  constexpr std::size_t kTotal = kEstaciones * kOperaciones;
  EXPECT_EQ(registros("FCTTA03"), kTotal);
  // The teller's total counts withdrawals and deposits alike, so 320 operations make 9600.00. A
  // lost update between two stations would leave it lower.
  EXPECT_EQ(todos<RegCajero>("FCTTA02").at(0).importe_acumulado.valor(), centimos(kTotal * 30'00));
  // Every cash movement points to an accounting line, and no two to the same operation's.
  const auto enlaces = enlaces_de_caja();
  EXPECT_EQ(enlaces.size(), kTotal);
  EXPECT_EQ(std::set(enlaces.begin(), enlaces.end()).size(), kTotal);
  EXPECT_EQ(registros("OZUNA10"), 3 * kTotal);
  comprobar_libros();
}

TEST_F(Sistema, APayrollWhoseStationIsKilledIsThereWholeOrNotAtAll) {
  activar_diario();
  preparar_planilla(kLineasDePlanilla);
  for (int ronda = 0; ronda < 10; ++ronda) {
    matar_durante([&] { ejecutar("OZUNT10A"); });
    const std::size_t abonos = movimientos().size();
    // The victim may finish one or more runs before it dies, so any multiple of 200 is right, zero
    // included.
    EXPECT_EQ(abonos % kLineasDePlanilla, 0U);
    EXPECT_EQ(diario().size(), 2 * abonos);
    // The next run must neither be blocked by the dead one nor continue it: it adds its own full
    // 200 credits.
    ASSERT_TRUE(ejecutar("OZUNT10A"));
    EXPECT_EQ(movimientos().size(), abonos + kLineasDePlanilla);
    comprobar_libros();
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Sistema, ARenumberingOrRebuildWhoseStationIsKilledLosesNoRecord) {
  sentarse(1);
  atender(40);
  const auto detalles = leer_ruta(ruta_de("OZUNA10"));
  const auto renumerar = [&](const char* de, const char* a) {
    llamar("OZUNR25", area_, LlaveCuentaSocio{"0001", de}, Texto<8>{a});
  };
  for (int ronda = 0; ronda < 10; ++ronda) {
    // A full round moves member 1 to 99 and back, so it ends where it began and can be repeated.
    matar_durante([&] {
      renumerar("00000001", "00000099");
      renumerar("00000099", "00000001");
    });
    // The kill may leave the member under either number. Moving 99 back to 1 settles both cases,
    // and must raise no error when nothing is left under 99.
    renumerar("00000099", "00000001");
    EXPECT_EQ(movimientos().size(), 40U);
    comprobar_libros();

    matar_durante([&] { ejecutar("OZUNA10R"); });
    // Compared before the rebuild runs again: a rebuild that was cut short must leave the earlier
    // details complete, not an empty or partial file.
    EXPECT_EQ(leer_ruta(ruta_de("OZUNA10")), detalles);
    EXPECT_TRUE(ejecutar("OZUNA10R"));
    comprobar_libros();
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Sistema, APostingTellsTheTruthWhicheverCallFails) {
  activar_diario();
  cargar("OZUNA01", parametro_);
  sentarse(1);
  atender(1);
  fallar_cada_llamada([&] { abrir_sesion(); }, [&] { return operar(0); }, 1);
  comprobar_libros();
  // Without its product or its teller, a kept posting would have a line on no ledger account.
  for (const auto& linea : todos<RegAsientoContable>("FCONA0V")) {
    EXPECT_FALSE(linea.referencia.cuenta_contable.primera.en_blanco())
        << linea.referencia.operacion.num_operacion;
  }
}

TEST_F(Sistema, APayrollTellsTheTruthWhicheverCallFails) {
  activar_diario();
  preparar_planilla(5);
  ASSERT_TRUE(ejecutar("OZUNT10A"));
  // Nothing needs preparing between runs, because each one reads the same five lines again and
  // must add five movements or none.
  fallar_cada_llamada([] {}, [&] { return ejecutar("OZUNT10A"); }, 5);
  comprobar_libros();
}

}  // namespace
}  // namespace zun
