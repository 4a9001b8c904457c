/*
 * Runs print jobs through a report and reads back what they leave: the header and control records
 * of SPOLA01, the file with a job's lines, the path kept in SPOLA03 and the text copy itself. A
 * job is opened, given its lines, completed and closed, in that order; closing it without
 * completing it marks the copy as cut short. The cases cover the exact bytes stored, the names of
 * the copies, the drawing of job numbers against another station, and failures of one operation or
 * of the whole disk, after which a header's counts must still match the lines stored.
 */
#include "COPYS/proceso800.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <iterator>

#include "tests/apoyo/disco_pequeno.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class MarcoDeReporte : public Instalacion {
 protected:
  bool escribir(Control control, std::string_view texto) {
    return reporte_.escribir_linea_reporte(control, Linea{}.en(0, texto));
  }
  /// A whole job of one line.
  void emitir(std::string_view texto = "UNICA", int ancho = 132) {
    // A job that does not open gets no line, but is still completed and closed, as a program would
    // do after a failure.
    if (reporte_.abrir_reporte({"OZUNR28", 15, ancho})) escribir(Control::kPaginaNueva, texto);
    reporte_.completar();
    reporte_.cerrar_reporte();
  }

  static std::vector<std::string> numeros() {
    std::vector<std::string> llaves;
    for (const auto& trabajo : trabajos()) llaves.emplace_back(bytes_de(trabajo.llave));
    return llaves;
  }

  // Rewrites the control record of environment 1, the one whose job number is zero. The read must
  // come first: it fills the other fields, which the update writes back, and finds the record to
  // update.
  void cambiar_control(int contador, int ancho) {
    RegCabeceraSpool control{.llave = {.entorno = "1"}};
    ArchivoDirecto archivo;
    ASSERT_EQ(archivo.abrir(Btrv{}, ruta_de("SPOLA01"), Modo::kNormal, area_de(control)),
              Estado::kCorrecto);
    ASSERT_EQ(archivo.operar(Operacion::kLeerIgual), Estado::kCorrecto);
    control.fecha_o_contador = contador;
    control.ancho_reporte = ancho;
    ASSERT_EQ(archivo.operar(Operacion::kActualizar), Estado::kCorrecto);
  }

  /// Lets another station get as far as `pausar` says, and emit its job only after this one has.
  void adelantarse(const std::function<void(std::function<void()>)>& pausar) {
    // The other station signals at the first pause and waits. This one then stores its job as
    // number 1 and lets the other go on, which must end up as number 2 with its own line.
    OtraEstacion otra(*this, [&](const Enlace& enlace) {
      pausar([&, primera = true]() mutable {
        // The other station may pass the same point again, for instance when it draws a second
        // number. Without the flag it would wait there for a signal that is not sent twice.
        if (!std::exchange(primera, false)) return;
        enlace.avisar();
        EXPECT_TRUE(enlace.esperar());
      });
      emitir("AJENA");
      EXPECT_THAT(errores_, IsEmpty());
    });
    ASSERT_TRUE(otra.esperar());
    emitir();
    otra.avisar();
    EXPECT_TRUE(otra.terminar());
    EXPECT_THAT(numeros(), ElementsAre("00100000001", "00100000002"));
    EXPECT_THAT(listado(), ElementsAre("99|AJENA"));
  }

  // The order matters: the run starts on the frame, and the report works through it. Destroyed in
  // reverse, the report goes before the run ends.
  Marco marco_{"PRUEBA"};
  const Marco::Ejecucion ejecucion_ = marco_.iniciar(area_);
  Reporte reporte_{marco_};
};

TEST_F(MarcoDeReporte, StoresAJobWithItsLinesAndItsTextCopy) {
  area_.cod_spool = "COLA";
  area_.area_control_impresion = "X";
  ASSERT_TRUE(reporte_.abrir_reporte({"OZUNR28", 15, 132}));
  escribir(Control::kSimple, "ANTES");
  escribir(Control::kPaginaNueva, "UNO");
  escribir(Control::kDoble, " DOS  ");
  escribir(Control::kSinAvance, "ENCIMA");
  escribir(Control::kSimple, "");
  escribir(Control::kPaginaNueva, "OTRA");
  reporte_.completar();
  reporte_.cerrar_reporte();
  // Closing twice must change nothing.
  reporte_.cerrar_reporte();

  // Packed numbers hold two digits to a byte and end in the half byte F: 00 00 00 2F is 2 pages,
  // and 02 02 60 30 6F is the date 20260306. Zero bytes come from this string or from literals
  // with the s suffix, because a plain literal would end at the first of them.
  const std::string cero(4, '\0');
  const auto control = [&](const char* entorno, const char* contador) {
    return unir("00", entorno, "00000000", Texto<100>{}, "\0\0\0\x0F"s, cero, "\x0F", cero,
                contador, "\0\0\x0F"s, cero, "\x0F", cero, "\x0F", "000", Texto<46>{}, "00001",
                Texto<8>{}, "00000000");
  };
  const Texto<42> lineas = R"(C:\ZOLM\SPOOL\00000001.1)";
  const std::string cabecera =
      unir("00100000001", Texto<100>{"Prueba"}, "\0\0\0\x2F"s, cero, "\x5F", "\x02\x02\x60\x30\x6F",
           "\x00\x90\x5F"s, cero, "\x7F", "\0\0\0\x04\x2F"s, "101COLA", lineas, "15132OZUNR28 ",
           "00000000");
  EXPECT_THAT(leer_ruta(ruta_de("SPOLA01")),
              ElementsAre(control("1", "\x1F"), cabecera, control("2", "\x0F")));

  const auto linea = [](const char* lugar, const char* avance, const char* texto) {
    return unir(lugar, "0000", avance, Texto<300>{texto}, "0000");
  };
  EXPECT_THAT(leer_ruta(lineas),
              ElementsAre(linea("00000101", "99", "UNO"), linea("00000102", "02", " DOS"),
                          linea("00000102", "00", "ENCIMA"), linea("00000103", "01", ""),
                          linea("00000201", "99", "OTRA")));

  const Texto<85> copia = R"(C:\ZOLM\TEXTOS\00000042\Prueba_06_03_2026_09_05_07_25)";
  EXPECT_THAT(leer_ruta(ruta_de("SPOLA03")), ElementsAre(unir("00100000001", copia)));
  EXPECT_EQ(leer_texto(copia), "ANTES\r\nUNO\r\n DOS\r\nENCIMA\r\n\r\nOTRA\r\n");
  EXPECT_TRUE(area_.area_control_impresion.en_blanco());
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, NamesTheTextCopyAfterTheTitleAndKeepsItInItsFolder) {
  const std::string largo(42, 'X');
  // A character that is unfit for a name gives one underscore, and so does a blank, unless one of
  // the two characters after it is blank too: in "Altas y bajas" the first blank stays and the
  // second does not. The run of four blanks ends the name. Beyond the first 42 characters blanks
  // and dots stay, but bars are still replaced, so the dots cannot name a folder above. Of 100
  // letters 61 are kept.
  for (const auto& [titulo, nombre] : std::vector<std::pair<std::string, std::string>>{
           {"Saldos al 05/03/2026.", "Saldos_al_05_03_2026_"},
           {"Altas y bajas", "Altas y_bajas"},
           {"Dos  blancos    y cuatro", "Dos _blancos"},
           {R"(..\..\D:a*?"<>|)" + "\t\n"s, "______D_a________"},
           {largo + R"( ab\..\../c)", largo + " ab_.._.._c"},
           {std::string(100, 'Y'), std::string(61, 'Y')},
           {"", ""}}) {
    area_.titulo_opcion = titulo;
    emitir();
    EXPECT_EQ(leer_texto(unir(R"(C:\ZOLM\TEXTOS\00000042\)", nombre, "_06_03_2026_09_05_07_25")),
              "UNICA\r\n")
        << titulo;
  }
}

TEST_F(MarcoDeReporte, WritesTheJobWithoutATextCopyThatIsUnwantedOrImpossible) {
  area_.unidad_textos = "?";
  emitir("PRIMERA");
  EXPECT_THAT(listado(), ElementsAre("99|PRIMERA"));
  area_.unidad_textos = "C";
  area_.ind_copia_textos = "N";
  emitir();
  EXPECT_THAT(listado(), ElementsAre("99|UNICA"));
  EXPECT_EQ(trabajos().back().lineas.valor(), 1);
  // A job without a copy still has its record in SPOLA03, with a blank path.
  EXPECT_TRUE(todos<RegRutaTextoSpool>("SPOLA03").at(1).ruta_texto.en_blanco());
  EXPECT_FALSE(std::filesystem::exists(raiz_ / "C/ZOLM/TEXTOS"));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, WritesTheJobWhenTheFolderOfTheCopiesIsABrokenLink) {
  for (const char* carpeta : {"C/ZOLM", "C/ZOLM/TEXTOS", "C/ZOLM/TEXTOS/00000042"}) {
    std::filesystem::create_directories((raiz_ / carpeta).parent_path());
    // The link's target does not exist, so no folder can be made at or below that level. The job
    // keeps its lines, and SPOLA03 still records the path that was meant.
    std::filesystem::create_symlink("sin montar", raiz_ / carpeta);
    emitir(carpeta);
    EXPECT_THAT(listado(), ElementsAre(unir("99|", carpeta)));
    EXPECT_EQ(todos<RegRutaTextoSpool>("SPOLA03").back().ruta_texto,
              R"(C:\ZOLM\TEXTOS\00000042\Prueba_06_03_2026_09_05_07_25)");
    // The next round needs a real folder in this place, to put its link one level deeper.
    std::filesystem::remove(raiz_ / carpeta);
  }
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, GivesUpTheTextCopyWhenEveryNameNearItsTimeIsTaken) {
  // One name for each hundredth of a second over 100 seconds, from 09_05_07_25 to 09_06_47_24. The
  // count at the end shows that no file was added or removed.
  constexpr int kNombres = 10'000;
  const std::filesystem::path carpeta = raiz_ / "C/ZOLM/TEXTOS/00000042";
  std::filesystem::create_directories(carpeta);
  Hora hora = kAhora.hora;
  for (int i = 0; i < kNombres; ++i, hora = hora.siguiente()) {
    std::ofstream(carpeta / unir("Prueba_06_03_2026_", hora.horas(), "_", hora.minutos(), "_",
                                 hora.segundos(), "_", hora.centesimas()));
  }
  emitir();
  EXPECT_THAT(listado(), ElementsAre("99|UNICA"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(carpeta), {}), kNombres);
}

TEST_F(MarcoDeReporte, MakesATextCopyWithoutListingTheOlderOnes) {
  const std::filesystem::path carpeta = raiz_ / "C/zolm/textos/00000042";
  std::filesystem::create_directories(carpeta);
  // Reading a folder's entries raises IN_ACCESS on it. As the descriptor does not block, a read
  // that answers -1 means that no such event is waiting.
  const int vigia = inotify_init1(IN_NONBLOCK);
  const AlSalir soltar{[vigia] { close(vigia); }};
  ASSERT_GE(inotify_add_watch(vigia, carpeta.c_str(), IN_ACCESS), 0);
  emitir();
  std::array<char, 4096> lecturas{};
  // This check must come before copia_de_texto, which lists the folder itself and would raise the
  // event.
  EXPECT_EQ(read(vigia, lecturas.data(), lecturas.size()), -1);
  EXPECT_EQ(copia_de_texto(), "UNICA\r\n");
}

TEST_F(MarcoDeReporte, KeepsTheLinesOfALongPageInOrder) {
  ASSERT_TRUE(reporte_.abrir_reporte({"OZUNR28", 15, 132}));
  std::vector<std::string> esperadas;
  for (int i = 0; i < 150; ++i) {
    escribir(i == 0 ? Control::kPaginaNueva : Control::kSimple, std::to_string(i));
    esperadas.push_back(unir(i == 0 ? "99|" : "01|", std::to_string(i)));
  }
  reporte_.cerrar_reporte();
  EXPECT_EQ(listado(), esperadas);
  // The line number stops at 99 while the page goes on to 150 lines, so it cannot by itself keep
  // the later lines in order.
  EXPECT_EQ(como<RegLineaSpool>(leer_ruta(trabajos().at(0).ruta_lineas)).back().linea, "99");
}

TEST_F(MarcoDeReporte, TakesTheWidePageOnlyBeyondTheLimit) {
  area_.ancho_limite = 93;
  // With the limit at 93, a width of 94 takes format 2 and its 48 lines, and a width of exactly 93
  // still takes format 1 and its 60.
  emitir("", 94);
  EXPECT_EQ(unir(area_.formato_pagina, area_.lineas_por_pagina), "00020048");
  emitir("", 93);
  EXPECT_EQ(unir(area_.formato_pagina, area_.lineas_por_pagina), "00010060");
}

TEST_F(MarcoDeReporte, DrawsTheNextFreeNumberOfItsEnvironment) {
  emitir();
  // With width 1 in the control record the counter holds, and 40 leads to job 41. With width 0 it
  // does not: 70 leads to no 71, and the next two jobs take the free numbers 2 and 3. The list
  // below is in key order, not in the order of drawing.
  cambiar_control(40, 1);
  emitir();
  cambiar_control(70, 0);
  emitir();
  emitir();
  area_.modo_practica = "2";
  // Three refusals for a locked record are waited out without an error shown. Environment 2 has a
  // count of its own and starts at 1.
  fallar_btrv("SPOLA01", Operacion::kLeerIgual, Estado::kBloqueado, 0, /*veces=*/3);
  emitir();
  EXPECT_THAT(numeros(), ElementsAre("00100000001", "00100000002", "00100000003", "00100000041",
                                     "00200000001"));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, DrawsAgainWhenAnotherStationTookTheNumber) {
  adelantarse([](std::function<void()> pausa) {
    espiar("_BTRV", [pausa](Argumentos argumentos) {
      // Operation 3 is kActualizar. The spy runs ahead of the real call, so the other station has
      // read the counter but not yet written it when this one takes the same number.
      if (argumento<Binario16>(argumentos, 0).valor() == 3) pausa();
    });
  });
}

TEST_F(MarcoDeReporte, DoesNotReplaceTheSpoolThatAnotherStationHasJustMade) {
  adelantarse([](std::function<void()> pausa) {
    sustituir("EXIST", [pausa](Argumentos argumentos) {
      // The real answer is fetched before the pause. The other station thus goes on believing that
      // there is no spool, while this one has made it and stored a job in it.
      llamar_con("EXIST", argumentos);
      if (argumento<Texto<44>>(argumentos, 0) == ruta_de("SPOLA01")) pausa();
      return 0;
    });
  });
}

TEST_F(MarcoDeReporte, EndsTheJobAtItsFirstFailureShownOnceAndSaysSoInTheTextCopy) {
  Digitos<2> centesima = 25;  // The clock stands still, so each copy takes the next free name.
  struct Caso {
    const char* archivo;
    Operacion operacion;
    int tras;
    const char* error;
    std::string copia;  ///< Of a job of three lines.
  };
  const std::string corte = unir(kListadoInterrumpido, "\r\n");
  for (const Caso& caso : std::vector<Caso>{
           // The first three find no spool, and must not leave one without its control records.
           {"SPOLA01", Operacion::kCrear, 0, "SPOLA01 14 2", corte},
           {"SPOLA01", Operacion::kAbrir, 0, "SPOLA01 0 2", corte},
           {"SPOLA01", Operacion::kInsertar, 0, "SPOLA01 2 2", corte},
           {"SPOLA01", Operacion::kLeerIgual, 0, "SPOLA01 5 2", corte},
           {"SPOLA01", Operacion::kActualizar, 0, "SPOLA01 3 2", corte},
           {"SPOLA01", Operacion::kDesbloquear, 0, "SPOLA01 27 2", corte},
           {"SPOLA03", Operacion::kInsertar, 0, "SPOLA03 2 2", corte},
           {".1", Operacion::kCrear, 0, "SPOLA02 14 2", corte},
           // A whole listing whose lines are not all kept, or whose file of lines was not let go.
           {".1", Operacion::kInsertar, 1, "SPOLA02 2 2", unir("UNO\r\nDOS\r\nTRES\r\n", corte)},
           {".1", Operacion::kCerrar, 0, "SPOLA02 1 2", unir("UNO\r\nDOS\r\nTRES\r\n", corte)}}) {
    SCOPED_TRACE(caso.error);
    // A name of ".1" picks the file of lines, as in 00000001.1. The expected error gives the file,
    // the operation and the status, so "SPOLA01 14 2" is a failed creation.
    fallar_btrv(caso.archivo, caso.operacion, Estado::kErrorDeDisco, caso.tras);
    const bool escritas = reporte_.abrir_reporte({"OZUNR28", 15, 132}) &&
                          escribir(Control::kPaginaNueva, "UNO") &&
                          escribir(Control::kSimple, "DOS") && escribir(Control::kSimple, "TRES");
    // In the last two cases the three lines are accepted and the failure comes later, when they
    // are stored or their file is closed. In the others the job does not open.
    EXPECT_EQ(escritas, caso.copia != corte);
    reporte_.completar();
    reporte_.cerrar_reporte();
    EXPECT_THAT(std::exchange(errores_, {}), ElementsAre(caso.error));
    EXPECT_EQ(leer_texto(unir(R"(C:\ZOLM\TEXTOS\00000042\Prueba_06_03_2026_09_05_07_)", centesima)),
              caso.copia);
    centesima.incrementar();
  }
  // No header claims a job whose opening failed, and each gives the lines that its job holds.
  std::vector<std::string> cifras;
  for (const RegCabeceraSpool& cabecera : trabajos()) {
    cifras.push_back(unir(bytes_de(cabecera.paginas), bytes_de(cabecera.lineas)));
    EXPECT_EQ(std::ssize(leer_ruta(cabecera.ruta_lineas.recortado())), cabecera.lineas.valor());
  }
  // Two headers remain, from the last two cases. In the first of them one insertion got through
  // before the failure, yet the job holds 0 lines: a group is stored whole or not at all.
  EXPECT_THAT(cifras, ElementsAre(unir(bytes_de(Empacado<7>{0}), bytes_de(Empacado<8>{0})),
                                  unir(bytes_de(Empacado<7>{1}), bytes_de(Empacado<8>{3}))));
}

// A long job is stored in groups, each with the header's counts: where a later group fails, its
// lines or the header's update, the header gives the lines that the groups before hold, and the
// failure is shown once.
TEST_F(MarcoDeReporte, AFailureInALaterGroupLeavesTheHeaderWithTheGroupsStoredBefore) {
  // A line takes 318 bytes, so 2,097,152 / 318 gives 6594, and one less makes groups of 6593.
  constexpr int kPorGrupo = (2 << 20) / static_cast<int>(sizeof(RegLineaSpool)) - 1;
  struct Caso {
    const char* archivo;
    Operacion operacion;
    int tras;
    const char* error;
  };
  // In the first case 6593 insertions pass and the next one fails, which leaves the first group.
  // In the second, the update that draws the number and those after groups one and two pass, and
  // the fourth fails, which leaves two groups.
  for (const Caso& caso :
       std::vector<Caso>{{".1", Operacion::kInsertar, kPorGrupo, "SPOLA02 2 18"},
                         {"SPOLA01", Operacion::kActualizar, 3, "SPOLA01 3 18"}}) {
    SCOPED_TRACE(caso.error);
    fallar_btrv(caso.archivo, caso.operacion, Estado::kDiscoLleno, caso.tras);
    bool escritas =
        reporte_.abrir_reporte({"OZUNR28", 15, 132}) && escribir(Control::kPaginaNueva, "PRIMERA");
    // With the first line this makes two full groups and ten lines more, enough to need a third.
    for (int linea = 1; escritas && linea < 2 * kPorGrupo + 10; ++linea) {
      escritas = escribir(Control::kSimple, "OTRA");
    }
    reporte_.completar();
    reporte_.cerrar_reporte();
    EXPECT_THAT(std::exchange(errores_, {}), ElementsAre(caso.error));
  }
  std::vector<std::int64_t> lineas;
  for (const RegCabeceraSpool& cabecera : trabajos()) {
    lineas.push_back(cabecera.lineas.valor().value_or(-1));
    EXPECT_EQ(std::ssize(leer_ruta(cabecera.ruta_lineas.recortado())), cabecera.lineas.valor());
  }
  EXPECT_THAT(lineas, ElementsAre(kPorGrupo, 2 * kPorGrupo));
}

TEST_F(MarcoDeReporte, OnAFullDiskShowsItsFirstFailureAloneAndLeavesNoCopyThatPassesForAListing) {
  // Being local, the disk is detached before the fixture removes the folder that it is mounted in.
  DiscoPequeno disco;
  if (const std::string motivo = instalar_en(disco); !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  // Stored while there is room, so that the spool already exists and the failure falls on the
  // second job.
  emitir("PRIMERA");
  disco.llenar();
  const bool escritas = reporte_.abrir_reporte({"OZUNR28", 15, 132}) &&
                        escribir(Control::kPaginaNueva, "UNO") && escribir(Control::kSimple, "DOS");
  EXPECT_FALSE(escritas);
  reporte_.completar();
  reporte_.cerrar_reporte();
  EXPECT_THAT(errores_, ElementsAre(testing::EndsWith(" 18")));
  EXPECT_THAT(trabajos(), SizeIs(1));
  for (const auto& copia :
       std::filesystem::directory_iterator(raiz_ / "disco/C/ZOLM/TEXTOS/00000042")) {
    const std::string texto =
        leer_texto(unir(R"(C:\ZOLM\TEXTOS\00000042\)", copia.path().filename().native()));
    // A copy of the second job may be missing altogether, but one that exists must end with the
    // notice.
    if (texto != "PRIMERA\r\n") {
      EXPECT_THAT(texto, testing::EndsWith(unir(kListadoInterrumpido, "\r\n")));
    }
  }
}

// A title whose last word is one letter keeps a blank in the copy's name.
TEST_F(MarcoDeReporte, RemovesByItsWholeNameACopyThatTheDiskCannotHoldWhole) {
  DiscoPequeno disco;
  // Just the folder of the copies is small, so the spool has room. The text needs 5 + 100 * 102 =
  // 10,205 bytes against the 4096 of this disk.
  if (const std::string motivo = disco.montar(raiz_ / "C/ZOLM/TEXTOS/00000042", 4096);
      !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  area_.titulo_opcion = "SALDOS GRUPO A";
  ASSERT_TRUE(reporte_.abrir_reporte({"OZUNR28", 15, 132}));
  ASSERT_TRUE(escribir(Control::kPaginaNueva, "UNO"));
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(escribir(Control::kSimple, std::string(100, 'X')));
  reporte_.completar();
  reporte_.cerrar_reporte();
  // The partial copy is gone and no error is shown, while the spool holds all 101 lines.
  EXPECT_TRUE(std::filesystem::is_empty(raiz_ / "C/ZOLM/TEXTOS/00000042"));
  EXPECT_THAT(listado(), SizeIs(101));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, SaysInTheTextCopyOfAJobThatIsNotCompletedThatItWasCutShort) {
  ASSERT_TRUE(reporte_.abrir_reporte({"OZUNR28", 15, 132}));
  ASSERT_TRUE(escribir(Control::kPaginaNueva, "UNO"));
  // Without completar() the notice goes into the text copy alone; the stored lines do not have it.
  reporte_.cerrar_reporte();
  EXPECT_EQ(copia_de_texto(), unir("UNO\r\n", kListadoInterrumpido, "\r\n"));
  EXPECT_THAT(listado(), ElementsAre("99|UNO"));
  EXPECT_THAT(errores_, IsEmpty());
}

TEST_F(MarcoDeReporte, OpensNoJobWhenTheSpoolsPathGivesNoNameForItsLines) {
  // Lengths of the folder with its last bar, one on each side of the limit: "C:\", 25 letters and
  // a bar make 29. That one stores a header next to the two control records; with 30 the file of
  // lines is refused and the control records stay alone.
  for (const std::size_t carpeta : {29U, 30U}) {
    const std::string ruta = unir("C:\\", std::string(carpeta - 4, 'X'), "\\SPOLA01.DAT");
    sustituir("Sconr995", [ruta](Argumentos argumentos) {
      if (argumento<Texto<8>>(argumentos, 1) == "SPOLA01")
        argumento<Texto<44>>(argumentos, 2) = ruta;
      return 0;
    });
    emitir();
    EXPECT_THAT(leer_ruta(ruta), SizeIs(carpeta == 29 ? 3 : 2));
  }
  EXPECT_THAT(errores_, ElementsAre("SPOLA02 14 11"));
}

}  // namespace
}  // namespace zun
