#include <algorithm>
#include <csignal>
#include <map>

#include "tests/programa/mantenimiento/mantenimiento.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::string_view kAnterior = "000100001233";
constexpr std::string_view kSocio = "000100001234";
constexpr std::string_view kNuevo = "000100005678";
constexpr std::string_view kDeOtraAgencia = "000200001234";

const std::map<std::string_view, std::size_t> kLongitudes{
    {"OPREA02", 104}, {"OPREA03", 144}, {"OPREA09", 123}, {"OZUNA02", 76},
    {"OZUNA03", 140}, {"OZUNA09", 119}, {"OZUNA10", 416}, {"OZUNA11", 44},
    {"OZUNA12", 140}, {"OZUNA14", 90},  {"OZUNA15", 60},  {"OZUNA16", 160}};

/// A record of a member, with one character in all its other bytes.
std::string de(std::string_view socio, std::string_view archivo, char relleno) {
  return std::string(socio).append(kLongitudes.at(archivo) - socio.size(), relleno);
}

/// Records of a file, one for each character: first the member's, then the new number's.
std::vector<std::string> de_ambos(std::string_view archivo, std::string_view en_socio,
                                  std::string_view en_nuevo) {
  std::vector<std::string> registros;
  for (const char c : en_socio) registros.push_back(de(kSocio, archivo, c));
  for (const char c : en_nuevo) registros.push_back(de(kNuevo, archivo, c));
  return registros;
}

class Utilidades : public Mantenimiento {
 protected:
  Utilidades() { activar_diario(); }

  bool ejecutar(std::string_view programa, const Texto<8>& nuevo = "00005678") {
    errores_.clear();
    llamar(programa, area_, Texto<12>{kSocio}, nuevo);
    return !area_.cancelado();
  }

  /// Lets another station do its work, and end, just as the utility begins its `cual`-th
  /// transaction.
  void dejar_hacer_al_comenzar(OtraEstacion& otra, int cual) {
    espiar("TRANSAC", [&otra, cual, comienzos = 0](Argumentos argumentos) mutable {
      const auto funcion = argumento<CodFuncion>(argumentos, 1).valor();
      if (funcion != numero_de(Operacion::kIniciarTransaccionConcurrente) || ++comienzos != cual) {
        return;
      }
      otra.avisar();
      EXPECT_TRUE(otra.terminar());
    });
  }

  /// Makes a file with the member's records, one for each character.
  void crear_con(std::string_view archivo, std::string_view rellenos) {
    Registros contenido;
    for (const char relleno : rellenos) contenido.push_back(de(kSocio, archivo, relleno));
    crear(archivo, contenido);
  }

  /// Fills every file: the member has two records in reach, and one below the low key.
  void poblar() {
    for (const auto& [archivo, longitud] : kLongitudes) {
      crear_con(archivo, "/0A");
      llenar(archivo, {de(kAnterior, archivo, '0'), de(kDeOtraAgencia, archivo, '0')});
    }
  }

  /// The journal as "module action program image".
  Registros imagenes() const {
    Registros entradas = resumen_del_diario();
    const auto grabadas = diario();
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      entradas[i] += unir(" ", grabadas[i].imagen_registro.recortado());
    }
    return entradas;
  }
};

TEST_F(Utilidades, DeleteAndJournalTheMembersRecordsInEveryFileOfTheirModule) {
  poblar();
  area_.marcar_cancelacion();
  EXPECT_TRUE(ejecutar("OZUNR30"));
  EXPECT_EQ(registros("OPREA02").size(), 5U);
  EXPECT_TRUE(ejecutar("OPRER30"));

  Registros esperadas;
  for (const auto& [archivo, longitud] : kLongitudes) {
    EXPECT_THAT(registros(archivo),
                ElementsAre(de(kAnterior, archivo, '0'), de(kSocio, archivo, '/'),
                            de(kDeOtraAgencia, archivo, '0')));
    const char* baja = archivo.starts_with("OZUN") ? " 99 OZUNR30 " : " 99 OPRER30 ";
    for (const char c : {'0', 'A'})
      esperadas.push_back(unir(archivo, baja, de(kSocio, archivo, c)));
  }
  EXPECT_EQ(imagenes(), esperadas);
  EXPECT_EQ(area_.programa_ruta, "UTILIDADES");
  EXPECT_EQ(area_.nombre_programa_actual, "OPRER30");
  EXPECT_THAT(mensajes_, IsEmpty());
}

TEST_F(Utilidades, MoveAndJournalTheMembersRecordsInEveryFileOfTheirModule) {
  poblar();
  area_.marcar_cancelacion();
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_TRUE(ejecutar("OPRER31"));

  Registros esperadas;
  for (const auto& [archivo, longitud] : kLongitudes) {
    EXPECT_THAT(
        registros(archivo),
        ElementsAre(de(kAnterior, archivo, '0'), de(kSocio, archivo, '/'), de(kNuevo, archivo, '0'),
                    de(kNuevo, archivo, 'A'), de(kDeOtraAgencia, archivo, '0')));
    const char* programa = archivo.starts_with("OZUN") ? " OZUNR25 " : " OPRER31 ";
    for (const char c : {'0', 'A'}) {
      esperadas.push_back(unir(archivo, " 99", programa, de(kSocio, archivo, c)));
      esperadas.push_back(unir(archivo, " 00", programa, de(kNuevo, archivo, c)));
    }
  }
  EXPECT_THAT(imagenes(), testing::UnorderedElementsAreArray(esperadas));
}

TEST_F(Utilidades, ReachTheBlanksInTheKeyOfOzuna16) {
  crear("OZUNA16", {de(kSocio, "OZUNA16", '0').replace(31, 2, "  ")});
  EXPECT_TRUE(ejecutar("OZUNR30"));
  EXPECT_THAT(registros("OZUNA16"), IsEmpty());
}

TEST_F(Utilidades, NameTheEntriesThatTheyNeitherHandleNorPassOver) {
  for (const char* nombre : {"OZUNA02X", "OZUNA04", "OZUNA08", "OZUNA13", "OPREA011", "OPREA031",
                             "OPREA05", "OPREA10"}) {
    catalogar({.nombre_catalogo = nombre});
  }
  catalogar({.nombre_catalogo = "OZUNA02", .ind_exclusion_p = "P", .longitud_catalogo = 76});
  catalogar({.nombre_catalogo = "OPREA02", .ind_exclusion_t = "T", .longitud_catalogo = 104});
  crear_con("OZUNA02", "0");
  crear_con("OPREA02", "0");
  std::string nombrados;
  espiar("SCONR53",
         [&](Argumentos) { nombrados += unir(area_.argumento_mensaje.recortado(), " "); });

  for (const auto& [programa, esperados] : {std::pair{"OZUNR30", "OZUNA02X OZUNA13 "},
                                            {"OZUNR25", "OZUNA02X OZUNA13 "},
                                            {"OPRER30", "OPREA031 "},
                                            {"OPRER31", "OPREA011 OPREA031 OPREA10 "}}) {
    EXPECT_TRUE(ejecutar(programa));
    EXPECT_EQ(std::exchange(nombrados, ""), esperados) << programa;
  }
  EXPECT_EQ(area_.num_mensaje, "000002707");
  EXPECT_THAT(diario(), IsEmpty());
}

TEST_F(Utilidades, ShowACatalogFailureWithItsOperationAndStatus) {
  for (const char* programa : {"OZUNR30", "OZUNR25", "OPRER30", "OPRER31"}) {
    SCOPED_TRACE(programa);
    fallar("SCONA02", Operacion::kLeerMayorOIgual, Estado::kErrorDeDisco);
    EXPECT_FALSE(ejecutar(programa));
    EXPECT_THAT(errores_, ElementsAre("SCONA02 9 2"));
    fallar("SCONA02", Operacion::kLeerSiguiente, Estado::kNoAbierto);
    EXPECT_FALSE(ejecutar(programa));
    EXPECT_THAT(errores_, ElementsAre("SCONA02 6 3"));
    fallar("SCONA02", Operacion::kLeerMayorOIgual, Estado::kNoAbierto);
    EXPECT_TRUE(ejecutar(programa));
  }
}

TEST_F(Utilidades, LeaveAFileThatFailsAndEndTheRunOnlyForAnOpen) {
  const struct {
    Operacion operacion;
    const char* error;
    std::size_t cuentas, movimientos;
  } casos[] = {{Operacion::kAbrir, "OZUNA02 0 2", 1, 1},
               {Operacion::kLeerMayorOIgual, "OZUNA02 9 2", 1, 0},
               {Operacion::kBorrar, "OZUNA02 4 2", 1, 0},
               {Operacion::kCerrar, "OZUNA02 1 2", 0, 0}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.error);
    reiniciar();
    crear_con("OZUNA02", "0");
    crear_con("OZUNA03", "0");
    fallar_btrv("OZUNA02", caso.operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(ejecutar("OZUNR30"));
    EXPECT_THAT(errores_, ElementsAre(caso.error));
    EXPECT_EQ(registros("OZUNA02").size(), caso.cuentas);
    EXPECT_EQ(registros("OZUNA03").size(), caso.movimientos);
  }
}

TEST_F(Utilidades, PassOverAFileWhoseCatalogLengthIsWrong) {
  crear_con("OPREA02", "0");
  crear_con("OPREA03", "0");
  catalogar({.nombre_catalogo = "OPREA02", .longitud_catalogo = 105});
  EXPECT_FALSE(ejecutar("OPRER30"));
  EXPECT_THAT(errores_, ElementsAre("OPREA02 0 22"));
  EXPECT_THAT(resumen_del_diario(), ElementsAre("OPREA03 99 OPRER30"));
}

TEST_F(Utilidades, RepeatOnlyTheDeleteOfAContributionMovementAndNotForEver) {
  const struct {
    const char *programa, *archivo;
    int veces;
    bool termina;
  } casos[] = {{"OZUNR30", "OZUNA03", 3, true},
               {"OZUNR30", "OZUNA03", -1, false},
               {"OZUNR30", "OZUNA12", 1, false},
               {"OZUNR25", "OZUNA03", 1, false},
               {"OPRER30", "OPREA03", 1, false}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", caso.archivo));
    crear_con(caso.archivo, "0");
    fallar_btrv(caso.archivo, Operacion::kBorrar, Estado::kSinRegistroActual, 0, caso.veces);
    EXPECT_EQ(ejecutar(caso.programa), caso.termina);
    EXPECT_EQ(errores_, caso.termina ? Registros{} : Registros{unir(caso.archivo, " 4 8")});
    EXPECT_EQ(registros(caso.archivo).empty(), caso.termina);
  }
}

TEST_F(Utilidades, MoveNothingToABlankOrTheSameNumber) {
  poblar();
  for (const char* programa : {"OZUNR25", "OPRER31"}) {
    EXPECT_FALSE(ejecutar(programa, ""));
    EXPECT_TRUE(ejecutar(programa, "00001234"));
  }
  EXPECT_THAT(diario(), IsEmpty());
}

// Only an account under the key of one that would move is in the way. One under another currency or
// year may be what a move that was cut short took there, and the move that gathers the rest goes
// on.
TEST_F(Utilidades, MoveNothingOntoAnAccountOfTheSameKey) {
  const struct {
    const char *programa, *cuentas, *movimientos;
    char relleno;
    bool mueve;
  } casos[] = {{"OZUNR25", "OZUNA02", "OZUNA03", '0', false},
               {"OZUNR25", "OZUNA02", "OZUNA03", '1', true},
               {"OPRER31", "OPREA02", "OPREA03", '0', false},
               {"OPRER31", "OPREA02", "OPREA03", '1', true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", std::string(1, caso.relleno)));
    reiniciar();
    activar_diario();
    const Registros cuentas{de(kSocio, caso.cuentas, '0'), de(kNuevo, caso.cuentas, caso.relleno)};
    crear(caso.cuentas, cuentas);
    crear_con(caso.movimientos, "0");
    EXPECT_EQ(ejecutar(caso.programa), caso.mueve);
    if (caso.mueve) {
      EXPECT_THAT(errores_, IsEmpty());
      EXPECT_THAT(registros(caso.cuentas),
                  ElementsAre(de(kNuevo, caso.cuentas, '0'), de(kNuevo, caso.cuentas, '1')));
      EXPECT_THAT(registros(caso.movimientos), ElementsAre(de(kNuevo, caso.movimientos, '0')));
    } else {
      EXPECT_THAT(errores_, ElementsAre(unir(caso.cuentas, " 2 5")));
      EXPECT_EQ(registros(caso.cuentas), cuentas);
      EXPECT_THAT(registros(caso.movimientos), ElementsAre(de(kSocio, caso.movimientos, '0')));
      EXPECT_THAT(diario(), IsEmpty());
    }
  }
}

// Another station opens an account just before the move's transaction of one of the member's
// accounts begins: under the new number with the key of one that is still to move, or under the old
// number with a key that the new number holds (a posting on the member who moves). The move stops
// there, and no key holds two accounts.
TEST_F(Utilidades, StopTheMoveWhereAnAccountOpenedMeanwhileWouldShareAKey) {
  const struct {
    const char *programa, *cuentas, *movimientos;
    std::string_view nuevo_antes;  ///< Accounts of the new number before the move.
    int transaccion;               ///< The one before whose begin the account is opened.
    std::string_view socio;
    char abierta;
    std::string_view quedan_en_socio, quedan_en_nuevo;
  } casos[] = {{"OZUNR25", "OZUNA02", "OZUNA03", "", 1, kNuevo, '0', "01", "0"},
               {"OZUNR25", "OZUNA02", "OZUNA03", "", 2, kNuevo, '1', "1", "01"},
               {"OZUNR25", "OZUNA02", "OZUNA03", "", 2, kSocio, '0', "01", "0"},
               {"OZUNR25", "OZUNA02", "OZUNA03", "2", 2, kSocio, '2', "12", "02"},
               {"OPRER31", "OPREA02", "OPREA03", "", 1, kNuevo, '0', "01", "0"},
               {"OPRER31", "OPREA02", "OPREA03", "", 2, kNuevo, '1', "1", "01"},
               {"OPRER31", "OPREA02", "OPREA03", "", 2, kSocio, '0', "01", "0"},
               {"OPRER31", "OPREA02", "OPREA03", "2", 2, kSocio, '2', "12", "02"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", std::to_string(caso.transaccion), " ", caso.socio, " ",
                      std::string(1, caso.abierta)));
    reiniciar();
    crear(caso.cuentas, de_ambos(caso.cuentas, "01", caso.nuevo_antes));
    crear_con(caso.movimientos, "0");
    OtraEstacion cajero{*this, [&](const Enlace& enlace) {
                          enlace.esperar();
                          llenar(caso.cuentas, {de(caso.socio, caso.cuentas, caso.abierta)});
                        }};
    dejar_hacer_al_comenzar(cajero, caso.transaccion);

    EXPECT_FALSE(ejecutar(caso.programa));
    EXPECT_THAT(errores_, ElementsAre(unir(caso.cuentas, " 2 5")));
    EXPECT_EQ(registros(caso.cuentas),
              de_ambos(caso.cuentas, caso.quedan_en_socio, caso.quedan_en_nuevo));
    EXPECT_THAT(registros(caso.movimientos), ElementsAre(de(kSocio, caso.movimientos, '0')));
  }
}

// A posting on the member who moves opens an account under the old number once the account file is
// done: just before the first movement's transaction (with a movement of its own), or before the
// movement file's last look (the account alone). The move takes that account and its movements too,
// or stops with none of them moved if the new number holds its key.
TEST_F(Utilidades, TakeAlongAnAccountThatThePostingOnTheMemberOpensAfterTheAccountFile) {
  const struct {
    const char *programa, *cuentas, *movimientos;
    std::string_view nuevo_antes;
    int transaccion;
    bool con_movimiento, mueve;
    std::string_view cuentas_en_socio, cuentas_en_nuevo, movimientos_en_socio, movimientos_en_nuevo;
  } casos[] = {{"OZUNR25", "OZUNA02", "OZUNA03", "", 4, true, true, "", "012", "", "02"},
               {"OZUNR25", "OZUNA02", "OZUNA03", "", 5, false, true, "", "012", "", "0"},
               {"OZUNR25", "OZUNA02", "OZUNA03", "2", 4, true, false, "2", "012", "02", ""},
               {"OPRER31", "OPREA02", "OPREA03", "", 4, true, true, "", "012", "", "02"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", std::to_string(caso.transaccion), " ", caso.nuevo_antes));
    reiniciar();
    crear(caso.cuentas, de_ambos(caso.cuentas, "01", caso.nuevo_antes));
    crear_con(caso.movimientos, "0");
    OtraEstacion cajero{*this, [&](const Enlace& enlace) {
                          enlace.esperar();
                          Btrv{}.transaccion(Operacion::kIniciarTransaccion);
                          llenar(caso.cuentas, {de(kSocio, caso.cuentas, '2')});
                          if (caso.con_movimiento) {
                            llenar(caso.movimientos, {de(kSocio, caso.movimientos, '2')});
                          }
                          Btrv{}.transaccion(Operacion::kTerminarTransaccion);
                        }};
    dejar_hacer_al_comenzar(cajero, caso.transaccion);

    EXPECT_EQ(ejecutar(caso.programa), caso.mueve);
    EXPECT_EQ(errores_, caso.mueve ? Registros{} : Registros{unir(caso.cuentas, " 2 5")});
    EXPECT_EQ(registros(caso.cuentas),
              de_ambos(caso.cuentas, caso.cuentas_en_socio, caso.cuentas_en_nuevo));
    EXPECT_EQ(registros(caso.movimientos),
              de_ambos(caso.movimientos, caso.movimientos_en_socio, caso.movimientos_en_nuevo));
  }
}

// A posting opens an account under the old number while the move walks the movement file, which
// ends the walk there; another station deletes that account before the move looks again. The walk
// that it cut short is walked again all the same, and every movement moves.
TEST_F(Utilidades, WalkAgainAWalkCutShortByAnAccountThatIsGoneSince) {
  crear("OZUNA02", de_ambos("OZUNA02", "01", ""));
  crear_con("OZUNA03", "01");
  OtraEstacion cajero{*this, [&](const Enlace& enlace) {
                        enlace.esperar();
                        llenar("OZUNA02", {de(kSocio, "OZUNA02", '2')});
                      }};
  OtraEstacion otra{*this, [&](const Enlace& enlace) {
                      enlace.esperar();
                      std::string cuenta = de(kSocio, "OZUNA02", '2');
                      ArchivoDirecto directo;
                      ASSERT_EQ(directo.abrir({}, ruta_de("OZUNA02"), Modo::kNormal, cuenta),
                                Estado::kCorrecto);
                      ASSERT_EQ(directo.operar(Operacion::kLeerIgual), Estado::kCorrecto);
                      ASSERT_EQ(directo.operar(Operacion::kBorrar), Estado::kCorrecto);
                    }};
  // The account opens at the first movement's transaction; it is deleted as the walk that it ends
  // closes the movement file.
  bool abierta = false;
  espiar("TRANSAC", [&, comienzos = 0](Argumentos argumentos) mutable {
    if (argumento<CodFuncion>(argumentos, 1).valor() ==
            numero_de(Operacion::kIniciarTransaccionConcurrente) &&
        ++comienzos == 4) {
      cajero.avisar();
      EXPECT_TRUE(cajero.terminar());
      abierta = true;
    }
  });
  espiar("_BTRV", [&](Argumentos argumentos) {
    if (abierta && pide(argumentos, Operacion::kCerrar)) {
      abierta = false;
      otra.avisar();
      EXPECT_TRUE(otra.terminar());
    }
  });

  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_THAT(errores_, IsEmpty());
  EXPECT_EQ(registros("OZUNA02"), de_ambos("OZUNA02", "", "01"));
  EXPECT_EQ(registros("OZUNA03"), de_ambos("OZUNA03", "", "01"));
}

TEST_F(Utilidades, MoveOntoANumberThatHoldsRecordsButNoAccount) {
  crear_con("OZUNA02", "0");
  crear("OZUNA03", {de(kSocio, "OZUNA03", '0'), de(kNuevo, "OZUNA03", '1')});
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_THAT(registros("OZUNA02"), ElementsAre(de(kNuevo, "OZUNA02", '0')));
  EXPECT_THAT(registros("OZUNA03"),
              ElementsAre(de(kNuevo, "OZUNA03", '0'), de(kNuevo, "OZUNA03", '1')));
}

TEST_F(Utilidades, KeepARecordUnderTheOldNumberWhenItsInsertIsRefused) {
  for (const std::string_view transaccion : {"own", "caller's"}) {
    SCOPED_TRACE(transaccion);
    activar_diario();
    crear_con("OZUNA11", "123");
    llenar("OZUNA11", {de(kNuevo, "OZUNA11", '2')});
    crear_con("OZUNA15", "1");
    if (transaccion == "caller's") Btrv{}.transaccion(Operacion::kIniciarTransaccion);
    EXPECT_FALSE(ejecutar("OZUNR25"));
    EXPECT_EQ(correcto(Btrv{}.transaccion(Operacion::kTerminarTransaccion)),
              transaccion == "caller's");

    EXPECT_THAT(errores_, ElementsAre("OZUNA11 2 5"));
    EXPECT_THAT(registros("OZUNA11"),
                ElementsAre(de(kSocio, "OZUNA11", '2'), de(kSocio, "OZUNA11", '3'),
                            de(kNuevo, "OZUNA11", '1'), de(kNuevo, "OZUNA11", '2')));
    EXPECT_THAT(registros("OZUNA15"), ElementsAre(de(kNuevo, "OZUNA15", '1')));
    for (const char* accion : {"99", "00"}) {
      const std::string imagen = unir("OZUNA11 ", accion, " OZUNR25 ", de(kSocio, "OZUNA11", '2'));
      EXPECT_EQ(std::ranges::count(imagenes(), imagen), transaccion == "own" ? 0 : 1);
    }
  }
}

TEST_F(Utilidades, MoveNothingWhenTheTransactionFails) {
  crear_con("OZUNA02", "0");
  for (const auto paso :
       {Operacion::kIniciarTransaccionConcurrente, Operacion::kTerminarTransaccion}) {
    fallar("TRANSAC", paso, Estado::kErrorDeDisco);
    EXPECT_FALSE(ejecutar("OZUNR25"));
    EXPECT_THAT(registros("OZUNA02"), ElementsAre(de(kSocio, "OZUNA02", '0')));
  }
}

TEST_F(Utilidades, MoveARecordAsThePostingJustBeforeLeftIt) {
  crear_con("OZUNA02", "0");
  std::string cuenta = de(kSocio, "OZUNA02", '0');
  OtraEstacion cajero{
      *this, [&](const Enlace& enlace) {
        enlace.esperar();
        ASSERT_EQ(acceder("OZUNA02", Operacion::kLeerIgual, cuenta.data()), Estado::kCorrecto);
        cuenta.back() = '1';
        EXPECT_EQ(acceder("OZUNA02", Operacion::kActualizar, cuenta.data()), Estado::kCorrecto);
      }};
  espiar("TRANSAC", [&, primera = true](Argumentos) mutable {
    if (!std::exchange(primera, false)) return;
    cajero.avisar();
    EXPECT_TRUE(cajero.terminar());
  });
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_THAT(registros("OZUNA02"), ElementsAre(de(kNuevo, "OZUNA02", '0').replace(75, 1, "1")));
}

TEST_F(Utilidades, LoseNoRecordWhenTheStationDiesBetweenADeleteAndItsInsert) {
  area_.ind_transaccion = "2";
  crear_con("OZUNA02", "12");
  OtraEstacion otra{
      *this, [&](const Enlace& enlace) {
        espiar("_BTRV", [&](Argumentos a) {
          if (pide(a, Operacion::kInsertar) && argumento<Texto<13>>(a, 3) == unir(kNuevo, "2")) {
            hacer_alto(enlace);
          }
        });
        ejecutar("OZUNR25");
      }};
  ASSERT_TRUE(otra.esperar());
  otra.matar();
  EXPECT_THAT(registros("OZUNA02"),
              ElementsAre(de(kSocio, "OZUNA02", '2'), de(kNuevo, "OZUNA02", '1')));
  EXPECT_EQ(diario().size(), 2U);
  // Entered again, the move finishes what it began.
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_THAT(registros("OZUNA02"),
              ElementsAre(de(kNuevo, "OZUNA02", '1'), de(kNuevo, "OZUNA02", '2')));
}

TEST_F(Utilidades, DeleteARecordAndItsImageTogetherAtWhicheverCallTheStationIsKilled) {
  std::map<std::string_view, Registros> poblados;
  for (const char* archivo : {"OZUNA02", "OZUNA03", "OPREA02", "OPREA03"}) {
    crear_con(archivo, "0A");
    poblados[archivo] = registros(archivo);
  }
  // The catalog fills itself on first use. Filled here, it leaves every kill point to the run.
  descatalogar("OZUNA99");
  int estaciones = 0;
  for (const char* programa : {"OZUNR30", "OPRER30"}) {
    bool sobrevivio = false;
    int fatal = 0;
    while (!sobrevivio && !HasFailure()) {
      SCOPED_TRACE(unir(programa, " killed at call ", std::to_string(++fatal)));
      // Its own session tells the station's images, and spares them seeking a sequence past all
      // the others' under the fixed clock.
      area_.id_sesion = unir("SESION-", Digitos<4>{++estaciones});
      OtraEstacion estacion{*this, [&](const Enlace&) {
                              espiar("_BTRV", [&, llamadas = 0](Argumentos) mutable {
                                if (++llamadas == fatal) std::raise(SIGKILL);
                              });
                              ejecutar(programa);
                            }};
      sobrevivio = estacion.terminar();

      Registros imagenes;
      for (const RegDiarioIntegra& entrada : diario()) {
        if (entrada.llave.id_sesion != area_.id_sesion) continue;
        const LlaveDiario& llave = entrada.llave;
        imagenes.push_back(unir(llave.modulo_diario.recortado(), " ", llave.accion_diario, " ",
                                llave.programa_diario.recortado(), " ",
                                entrada.imagen_registro.recortado()));
      }
      // The records that went, as their images show them; then they are put back.
      Registros idos;
      Btrv{}.transaccion(Operacion::kIniciarTransaccion);
      for (const auto& [archivo, contenido] : poblados) {
        Registros quedan = registros(archivo);
        for (const std::string& registro : contenido) {
          if (std::ranges::count(quedan, registro) != 0) continue;
          idos.push_back(unir(archivo, " 99 ", programa, " ", registro));
          llenar(archivo, {registro});
        }
      }
      Btrv{}.transaccion(Operacion::kTerminarTransaccion);
      std::ranges::sort(imagenes);
      std::ranges::sort(idos);
      EXPECT_EQ(imagenes, idos);
    }
    EXPECT_GT(fatal, 20);
  }
}

}  // namespace
}  // namespace zun
