// The files that the two creators make.
#include <cstring>

#include "COPYS/servicios.h"
#include "COPYS/zundaliver.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Calls the creators directly with a fixed path, so a later create in the same test meets the file
// left by an earlier one.
class Creadores : public Instalacion {
 protected:
  Resultado crear(std::string_view catalogo, int longitud) {
    // Starts with a value that is no valid answer, so that a creator that leaves it untouched is
    // noticed.
    Resultado resultado{"??"};
    llamar(catalogo.starts_with("OPRE") ? "OPRER01" : "OZUNR01", area_, Texto<8>{"Nombre"},
           Texto<8>{catalogo}, ruta_, Binario16{longitud}, Binario16{2048}, resultado);
    return resultado;
  }

  // Returns the first record and also checks that it is the only one. The buffer is handed over at
  // the open and filled by the reads, so its length must be that of the file's records.
  std::string primer_registro(std::size_t longitud) {
    std::string registro(longitud, ' ');
    ArchivoDirecto archivo;
    EXPECT_EQ(archivo.abrir(Btrv{}, ruta_, Modo::kLectura, registro), Estado::kCorrecto);
    EXPECT_EQ(archivo.operar(Operacion::kLeerPrimero), Estado::kCorrecto);
    EXPECT_EQ(archivo.operar(Operacion::kLeerSiguiente), Estado::kFinDeArchivo);
    return registro;
  }

  const Texto<44> ruta_ = R"(C:\NUEVO.DAT)";
};

/// A create buffer as "length page keys flags", then "position/length:flags" for each segment.
std::string describir(const char* bufer, int longitud) {
  // Copies the two bytes instead of casting the pointer, since the buffer is plain characters with
  // no promise of alignment.
  const auto palabra = [&](int lugar) {
    std::int16_t valor = 0;
    std::memcpy(&valor, bufer + lugar, sizeof(valor));
    return std::to_string(valor);
  };
  std::string texto = unir(palabra(0), " ", palabra(2), " ", palabra(4), " ", palabra(10));
  // The header takes 16 bytes and each segment another 16, so a file with four segments has a
  // buffer of 80.
  for (int i = 16; i < longitud; i += 16) {
    texto += unir(" ", palabra(i), "/", palabra(i + 2), ":", palabra(i + 4));
  }
  return texto;
}

TEST_F(Creadores, GiveEachFileItsKeys) {
  // The count is of keys, not segments. A segment marked 19 continues in the next one, so this is
  // key 0 at 1/15 and key 1 made of 1/4, 13/3 and 5/8.
  constexpr const char* kCuentas = "2 32 1/15:3 1/4:19 13/3:19 5/8:3";
  constexpr const char* kMovimientos = "2 32 1/48:2 1/4:19 16/8:19 5/11:19 24/25:3";
  const std::vector<std::tuple<const char*, int, const char*>> casos{
      {"OZUNA01", 272, "1 0 1/7:2"},
      {"OZUNA02", 76, kCuentas},
      {"OZUNA03", 140, kMovimientos},
      {"OZUNA04", 104, "2 32 1/16:3 17/43:3"},
      {"OZUNA05", 279, "2 32 1/18:3 19/50:3"},
      {"OZUNA06", 100, "1 0 1/53:2"},
      {"OZUNA07", 100, "1 0 1/61:2"},
      {"OZUNA08", 100, "1 0 1/53:2"},
      {"OZUNA09", 119, "1 0 1/72:2"},
      {"OZUNA10", 416, "4 32 1/52:2 1/4:19 45/3:19 57/65:3 1/4:19 368/33:3 1/4:19 353/15:3"},
      {"OZUNA11", 44, "1 0 1/15:2"},
      {"OZUNA12", 140, kMovimientos},
      {"OZUNA13", 76, kCuentas},
      {"OZUNA14", 90, "1 0 1/40:2"},
      {"OZUNA15", 60, "1 0 1/15:2"},
      {"OZUNA16", 160, "1 0 1/50:2"},
      {"OZUNA17", 60, "1 0 1/31:2"},
      {"OZUNA18", 236, "1 0 1/23:2"},
      {"OPREA01", 137, "1 0 1/11:2"},
      {"OPREA02", 104, "2 32 1/19:3 1/4:19 13/7:19 5/8:3"},
      {"OPREA03", 144, "2 32 1/52:3 1/4:19 20/8:19 5/15:19 28/21:3"},
      {"OPREA04", 100, "2 32 1/22:3 21/54:3"},
      {"OPREA05", 287, "2 32 1/22:3 23/54:3"},
      {"OPREA06", 100, "1 0 1/53:2"},
      {"OPREA07", 100, "1 0 1/61:2"},
      {"OPREA08", 100, "1 0 1/53:2"},
      {"OPREA09", 123, "1 0 1/72:2"},
      {"OPREA10", 25, "1 0 1/4:2"},
  };
  std::string pedido;
  espiar("_BTRV", [&](Argumentos argumentos) {
    // Keeps operation 14 alone, since movement files also cause an open, an insert and a close.
    if (argumento<Binario16>(argumentos, 0).valor() != 14) return;
    pedido =
        describir(&argumento<char>(argumentos, 3), argumento<Binario16>(argumentos, 4).valor());
  });
  for (const auto& [catalogo, longitud, llaves] : casos) {
    EXPECT_EQ(crear(catalogo, longitud), "00") << catalogo;
    EXPECT_EQ(pedido, unir(std::to_string(longitud), " 2048 ", llaves)) << catalogo;
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Creadores, ReplaceAMovementFileWithOneThatHoldsItsSentinelAlone) {
  const std::string nueves = "\x09\x99\x99\x99\x9F";
  // These fields add up to 91 bytes. With 49 nines in front they make the 140 of OZUNA03 and
  // OZUNA12, and with 53 the 144 of OPREA03.
  const std::string resto =
      unir(std::string(25, 'Z'), "999", std::string(30, 'Z'), std::string(7, '\x99'), "\x9C",
           "999999999", nueves, nueves, "9", nueves);
  // Both use the same path, so the second create must replace the first file and leave a single
  // record again.
  for (const char* catalogo : {"OZUNA03", "OZUNA12"}) {
    ASSERT_EQ(crear(catalogo, 140), "00");
    EXPECT_EQ(primer_registro(140), std::string(49, '9') + resto);
  }
  ASSERT_EQ(crear("OPREA03", 144), "00");
  EXPECT_EQ(primer_registro(144), std::string(53, '9') + resto);
}

TEST_F(Creadores, MakeNothingForANameOutsideTheirTables) {
  // The names are matched with their case, so Ozuna02 is as unknown as OZUNA19. The answer is "00"
  // although nothing was made.
  for (const char* catalogo : {"OZUNA19", "Ozuna02", "OPREA11"}) {
    EXPECT_EQ(crear(catalogo, 100), "00");
  }
  EXPECT_FALSE(existe_archivo(ruta_));
}

TEST_F(Creadores, KeepNoMovementFileWithoutItsSentinelAndShowOnlyWelfareFailures) {
  // Fails each step of making a movement file in turn: the create, then the open, insert and close
  // for its sentinel. Whichever fails, the answer is 18 and the file is gone.
  for (const auto operacion :
       {Operacion::kCrear, Operacion::kAbrir, Operacion::kInsertar, Operacion::kCerrar}) {
    fallar_btrv("NUEVO", operacion, Estado::kDiscoLleno);
    EXPECT_EQ(crear("OZUNA03", 140), "18");
    EXPECT_EQ(crear("OPREA03", 144), "18");
    EXPECT_FALSE(existe_archivo(ruta_));
  }
  // All five messages are from OPREA03. The failures of OZUNA03 reach the caller as an answer
  // alone.
  EXPECT_THAT(errores_, ElementsAre("OPREA03 14 18", "OPREA03 0 12", "OPREA03 0 18", "OPREA03 2 18",
                                    "OPREA03 1 18"));

  // Inside the caller's transaction too, which goes on.
  ASSERT_EQ(Btrv{}.transaccion(Operacion::kIniciarTransaccion), Estado::kCorrecto);
  fallar_btrv("NUEVO", Operacion::kInsertar, Estado::kDiscoLleno);
  EXPECT_EQ(crear("OZUNA12", 140), "18");
  // Ends normally, which shows that the creator removed its file without aborting the transaction
  // of its caller.
  EXPECT_EQ(Btrv{}.transaccion(Operacion::kTerminarTransaccion), Estado::kCorrecto);
  EXPECT_FALSE(existe_archivo(ruta_));
}

TEST_F(Creadores, LeaveABusyRecordManagerToTheCallerToWaitOutOrShow) {
  fallar_btrv("NUEVO", Operacion::kCrear, Estado::kBloqueado);
  EXPECT_EQ(crear("OZUNA02", 76), "84");
  EXPECT_EQ(crear("OPREA02", 104), "84");
  // Movement files are made inside a transaction, so a lock when that starts has to come back as
  // 84 as well, without a message.
  fallar_btrv("", Operacion::kIniciarTransaccion, Estado::kBloqueado);
  EXPECT_EQ(crear("OZUNA03", 140), "84");
  EXPECT_EQ(crear("OPREA03", 144), "84");
  EXPECT_FALSE(existe_archivo(ruta_));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(Creadores, LetAMovementFileThatCannotHaveItsSentinelFailTheCallThatMakesIt) {
  fallar_btrv("OZUNA03", Operacion::kInsertar, Estado::kDiscoLleno, 0, /*veces=*/1);
  RegMovimientoZundaliver movimiento{{"0001", "00000001", "000"}};
  EXPECT_EQ(acceder("OZUNA03", Operacion::kInsertar, &movimiento), Estado::kDiscoLleno);
  // The insert of the sentinel is what failed, but the program shows it as its own create,
  // operation 14. The failure was planted once, so the same call succeeds afterwards and makes the
  // file.
  EXPECT_THAT(errores_, ElementsAre("OZUNA03 14 18"));
  EXPECT_FALSE(existe_archivo(ruta_de("OZUNA03")));
  EXPECT_EQ(acceder("OZUNA03", Operacion::kInsertar, &movimiento), Estado::kCorrecto);
}

TEST_F(Creadores, LetTheSuiteMakeAContributionFileFirst) {
  area_.ind_crear_externo = "S";
  // Sconr776 has no substitute yet, and the creator makes the file itself, as the successful
  // removal below proves.
  EXPECT_EQ(crear("OZUNA02", 76), "00");
  EXPECT_EQ(quitar_archivo(ruta_), Estado::kCorrecto);

  sustituir("Sconr776", [](Argumentos argumentos) {
    EXPECT_EQ(argumento<Texto<8>>(argumentos, 1), "Nombre");
    // From here on the suite reports the file as made. OZUNR01 accepts that and makes none, while
    // OPRER01 still makes its own.
    argumento<Resultado>(argumentos, 6) = "00";
    return 0;
  });
  std::vector<std::string> ejecuciones;
  espiar("Sconr974", [&](Argumentos argumentos) {
    ejecuciones.emplace_back(
        argumento<RegBitacoraEjecucion>(argumentos, 1).programa_bitacora.recortado());
  });
  EXPECT_EQ(crear("OZUNA02", 76), "00");
  EXPECT_FALSE(existe_archivo(ruta_));
  EXPECT_EQ(crear("OPREA02", 104), "00");
  EXPECT_TRUE(existe_archivo(ruta_));
  // The OZUNA02 call that the suite answered leaves no entry in the execution log.
  EXPECT_THAT(ejecuciones, ElementsAre("Oprer01"));
}

}  // namespace
}  // namespace zun
