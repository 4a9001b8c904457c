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

/// A journal entry as "module action program image".
std::string como_imagen(const RegDiarioIntegra& entrada) {
  const LlaveDiario& llave = entrada.llave;
  return unir(llave.modulo_diario.recortado(), " ", llave.accion_diario, " ",
              llave.programa_diario.recortado(), " ", entrada.imagen_registro.recortado());
}

class Utilidades : public Mantenimiento {
 protected:
  Utilidades() { activar_diario(); }

  bool ejecutar(std::string_view programa, const Texto<8>& nuevo = "00005678") {
    errores_.clear();
    llamar(programa, area_, Texto<12>{kSocio}, nuevo);
    return !area_.cancelado();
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

// Each record is journalled as it is moved: under the new number, and then out of the old one.
TEST_F(Utilidades, MoveAndJournalTheMembersRecordsInEveryFileOfTheirModule) {
  poblar();
  Registros escritas;
  espiar("_BTRV", [&](Argumentos de_btrv) {
    if (!pide(de_btrv, Operacion::kInsertar) ||
        argumento<Binario16>(de_btrv, 4).valor() != sizeof(RegDiarioIntegra)) {
      return;
    }
    escritas.push_back(como_imagen(argumento<RegDiarioIntegra>(de_btrv, 3)));
  });
  area_.marcar_cancelacion();
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_TRUE(ejecutar("OPRER31"));

  Registros esperadas;
  for (const char* modulo : {"OZUN", "OPRE"}) {
    for (const auto& [archivo, longitud] : kLongitudes) {
      if (!archivo.starts_with(modulo)) continue;
      EXPECT_THAT(registros(archivo),
                  ElementsAre(de(kAnterior, archivo, '0'), de(kSocio, archivo, '/'),
                              de(kNuevo, archivo, '0'), de(kNuevo, archivo, 'A'),
                              de(kDeOtraAgencia, archivo, '0')));
      const char* programa = archivo.starts_with("OZUN") ? " OZUNR25 " : " OPRER31 ";
      for (const char c : {'0', 'A'}) {
        esperadas.push_back(unir(archivo, " 00", programa, de(kNuevo, archivo, c)));
        esperadas.push_back(unir(archivo, " 99", programa, de(kSocio, archivo, c)));
      }
    }
  }
  EXPECT_EQ(escritas, esperadas);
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

// A failure undoes the whole run: what the file in hand and the earlier ones did, journal included.
TEST_F(Utilidades, UndoTheWholeRunAtAFailureAndShowIt) {
  const struct {
    const char *programa, *archivo;
    Operacion operacion;
    const char* error;
  } casos[] = {{"OZUNR30", "OZUNA02", Operacion::kAbrir, "OZUNA02 0 2"},
               {"OZUNR30", "OZUNA02", Operacion::kLeerMayorOIgual, "OZUNA02 9 2"},
               {"OZUNR30", "OZUNA03", Operacion::kBorrar, "OZUNA03 4 2"},
               {"OZUNR30", "OZUNA03", Operacion::kCerrar, "OZUNA03 1 2"},
               {"OZUNR25", "OZUNA03", Operacion::kInsertar, "OZUNA03 2 2"},
               {"OPRER31", "OPREA03", Operacion::kLeerMayorOIgual, "OPREA03 9 2"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", caso.error));
    reiniciar();
    activar_diario();
    const bool de_zundaliveras = std::string_view{caso.archivo}.starts_with("OZUN");
    const std::vector<std::string_view> archivos =
        de_zundaliveras ? std::vector<std::string_view>{"OZUNA02", "OZUNA03", "OZUNA11"}
                        : std::vector<std::string_view>{"OPREA02", "OPREA03", "OPREA09"};
    for (const std::string_view archivo : archivos) crear_con(archivo, "0");
    fallar_btrv(caso.archivo, caso.operacion, Estado::kErrorDeDisco);
    EXPECT_FALSE(ejecutar(caso.programa));
    EXPECT_THAT(errores_, ElementsAre(caso.error));
    for (const std::string_view archivo : archivos) {
      EXPECT_THAT(registros(archivo), ElementsAre(de(kSocio, archivo, '0'))) << archivo;
    }
    EXPECT_THAT(diario(), IsEmpty());
  }
}

TEST_F(Utilidades, UndoTheRunAtAFileWhoseCatalogLengthIsWrong) {
  crear_con("OPREA02", "0");
  crear_con("OPREA03", "0");
  catalogar({.nombre_catalogo = "OPREA03", .longitud_catalogo = 145});
  EXPECT_FALSE(ejecutar("OPRER30"));
  EXPECT_THAT(errores_, ElementsAre("OPREA03 0 22"));
  EXPECT_THAT(registros("OPREA02"), ElementsAre(de(kSocio, "OPREA02", '0')));
  EXPECT_THAT(diario(), IsEmpty());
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

TEST_F(Utilidades, MoveOntoANumberThatHoldsRecordsButNoAccount) {
  crear_con("OZUNA02", "0");
  crear("OZUNA03", {de(kSocio, "OZUNA03", '0'), de(kNuevo, "OZUNA03", '1')});
  EXPECT_TRUE(ejecutar("OZUNR25"));
  EXPECT_THAT(registros("OZUNA02"), ElementsAre(de(kNuevo, "OZUNA02", '0')));
  EXPECT_THAT(registros("OZUNA03"),
              ElementsAre(de(kNuevo, "OZUNA03", '0'), de(kNuevo, "OZUNA03", '1')));
}

// In a transaction of its own, the move is undone. In the caller's, which the caller may still
// confirm, the record whose insert was refused stays under the old number.
TEST_F(Utilidades, UndoTheMoveWhenAnInsertIsRefusedAndLoseNoRecordInTheCallersTransaction) {
  for (const std::string_view transaccion : {"own", "caller's"}) {
    SCOPED_TRACE(transaccion);
    activar_diario();
    crear_con("OZUNA11", "123");
    llenar("OZUNA11", {de(kNuevo, "OZUNA11", '2')});
    crear_con("OZUNA15", "1");
    const bool del_llamador = transaccion == "caller's";
    if (del_llamador) Btrv{}.transaccion(Operacion::kIniciarTransaccion);
    EXPECT_FALSE(ejecutar("OZUNR25"));
    EXPECT_EQ(correcto(Btrv{}.transaccion(Operacion::kTerminarTransaccion)), del_llamador);

    EXPECT_THAT(errores_, ElementsAre("OZUNA11 2 5"));
    EXPECT_THAT(registros("OZUNA15"), ElementsAre(de(kSocio, "OZUNA15", '1')));
    if (del_llamador) {
      EXPECT_THAT(registros("OZUNA11"),
                  ElementsAre(de(kSocio, "OZUNA11", '2'), de(kSocio, "OZUNA11", '3'),
                              de(kNuevo, "OZUNA11", '1'), de(kNuevo, "OZUNA11", '2')));
      EXPECT_THAT(imagenes(), ElementsAre(unir("OZUNA11 00 OZUNR25 ", de(kNuevo, "OZUNA11", '1')),
                                          unir("OZUNA11 99 OZUNR25 ", de(kSocio, "OZUNA11", '1'))));
    } else {
      EXPECT_THAT(registros("OZUNA11"),
                  ElementsAre(de(kSocio, "OZUNA11", '1'), de(kSocio, "OZUNA11", '2'),
                              de(kSocio, "OZUNA11", '3'), de(kNuevo, "OZUNA11", '2')));
      EXPECT_THAT(diario(), IsEmpty());
    }
  }
}

// The caller may confirm its transaction after a failure: every record then stands under the old
// number or the new one, and the journal tells which.
TEST_F(Utilidades, LoseNoRecordInTheCallersTransactionWhateverWriteFails) {
  const struct {
    const char *programa, *archivo;
    Operacion operacion;
    Estado estado;
    int tras, veces;
    std::size_t movidos;
    const char* error;
  } casos[] = {
      {"OZUNR25", "OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, 0, -1, 0, "OZUNA03 2 18"},
      {"OZUNR25", "OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, 7, -1, 7, "OZUNA03 2 18"},
      {"OPRER31", "OPREA03", Operacion::kInsertar, Estado::kDiscoLleno, 7, -1, 7, "OPREA03 2 18"},
      {"OZUNR25", "OZUNA03", Operacion::kBorrar, Estado::kErrorDeDisco, 7, 1, 7, "OZUNA03 4 2"}};
  constexpr std::string_view kRellenos = "0123456789";
  for (const auto& caso : casos) {
    SCOPED_TRACE(unir(caso.programa, " ", caso.error, " after ", std::to_string(caso.tras)));
    reiniciar();
    activar_diario();
    crear_con(caso.archivo, kRellenos);
    fallar_btrv(caso.archivo, caso.operacion, caso.estado, caso.tras, caso.veces);
    Btrv{}.transaccion(Operacion::kIniciarTransaccion);
    EXPECT_FALSE(ejecutar(caso.programa));
    EXPECT_EQ(Btrv{}.transaccion(Operacion::kTerminarTransaccion), Estado::kCorrecto);

    EXPECT_THAT(errores_, ElementsAre(caso.error));
    const auto imagen = [&](const char* accion, std::string_view socio, char relleno) {
      return unir(caso.archivo, " ", accion, " ", caso.programa, " ",
                  de(socio, caso.archivo, relleno));
    };
    Registros quedan;
    Registros esperadas;
    for (const char c : kRellenos.substr(caso.movidos))
      quedan.push_back(de(kSocio, caso.archivo, c));
    for (const char c : kRellenos.substr(0, caso.movidos)) {
      quedan.push_back(de(kNuevo, caso.archivo, c));
      esperadas.push_back(imagen("00", kNuevo, c));
      esperadas.push_back(imagen("99", kSocio, c));
    }
    EXPECT_EQ(registros(caso.archivo), quedan);
    if (caso.operacion == Operacion::kBorrar) {
      // The record that could not leave the old number was taken away from the new one again.
      esperadas.push_back(imagen("00", kNuevo, kRellenos[caso.movidos]));
      esperadas.push_back(imagen("99", kNuevo, kRellenos[caso.movidos]));
    }
    EXPECT_THAT(imagenes(), testing::UnorderedElementsAreArray(esperadas));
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

TEST_F(Utilidades, MoveNothingWhenTheStationDiesBetweenAnInsertAndItsDelete) {
  area_.ind_transaccion = "2";
  crear_con("OZUNA02", "12");
  OtraEstacion otra{
      *this, [&](const Enlace& enlace) {
        espiar("_BTRV", [&](Argumentos a) {
          if (pide(a, Operacion::kBorrar) && argumento<Texto<13>>(a, 3) == unir(kSocio, "2")) {
            hacer_alto(enlace);
          }
        });
        ejecutar("OZUNR25");
      }};
  ASSERT_TRUE(otra.esperar());
  otra.matar();
  EXPECT_THAT(registros("OZUNA02"),
              ElementsAre(de(kSocio, "OZUNA02", '1'), de(kSocio, "OZUNA02", '2')));
  EXPECT_THAT(diario(), IsEmpty());
  // Entered again, the move is done whole.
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
        if (entrada.llave.id_sesion == area_.id_sesion) imagenes.push_back(como_imagen(entrada));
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
      // The member's records, four in each program's files, go together or not at all.
      EXPECT_THAT(idos.size(), testing::AnyOf(0U, 4U));
    }
    EXPECT_GT(fatal, 20);
  }
}

}  // namespace
}  // namespace zun
