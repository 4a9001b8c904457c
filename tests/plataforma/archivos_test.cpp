// Paths, and the files that the run-time handles: line-sequential and indexed.
#include <sys/stat.h>

#include "plataforma/archivo_indexado.h"
#include "plataforma/archivo_texto.h"
#include "plataforma/ruta.h"
#include "tests/apoyo/disco_lleno.h"
#include "tests/apoyo/instalacion.h"

namespace zun {
namespace {

using enum Estado;
using testing::ElementsAre;
using testing::ElementsAreArray;

using Rutas = Instalacion;

TEST_F(Rutas, EverySpellingLeadsToTheSamePlace) {
  // The folder's mixed case matters: canonica answers in capitals, while en_disco must find the
  // folder as it is spelt on disk.
  ASSERT_TRUE(crear_carpeta(R"(C:\Mis textos\Hoy)"));
  // The spellings vary case, trailing blanks, slash direction, doubled slashes and a missing
  // drive, which means C. The folder x does not exist, so "x\.." has to be resolved from the text
  // alone.
  for (const char* texto : {R"(c:\MIS TEXTOS\hoy\a.txt  )", R"(\Mis textos\x\..\Hoy\.\a.txt)",
                            "mis textos//HOY/a.txt"}) {
    EXPECT_EQ(Ruta::de(texto).value().canonica(), R"(C:\MIS TEXTOS\HOY\A.TXT)");
    EXPECT_EQ(Ruta::de(texto).value().en_disco(), raiz_ / "C/Mis textos/Hoy/a.txt");
  }
  // Byte D1 is Ñ in the ANSI code page, and the name on disk is its UTF-8 form. Neither X nor the
  // folder has to exist.
  EXPECT_EQ(Ruta::de("x:\\A\xD1O").value().en_disco(), raiz_ / "X/AÑO");
  EXPECT_EQ(Ruta::de("/etc/passwd").value().en_disco(), raiz_ / "C/etc/passwd");
}

TEST_F(Rutas, NoneLeadsOutsideTheInstallation) {
  // Besides empty and blank texts, these are a bare drive, paths that climb above the root
  // (A\..\..\B goes down one level and up two), a drive that is no letter, a colon inside a name
  // and a control character.
  for (const char* texto : {"", "  ", R"(C:\)", "..", R"(C:..\A)", R"(C:\A\..\..\B)",
                            "A/../../archivos.db", R"(.:\A)", R"(C:\A:B)", "A\nB"}) {
    EXPECT_FALSE(Ruta::de(texto)) << texto;
    EXPECT_FALSE(crear_carpeta(texto)) << texto;
  }
  // An argument that is too long is refused whole; cutting it would name a different file.
  EXPECT_FALSE(Ruta::de_argumento(std::string(300, 'A').c_str()));
}

class Textos : public Instalacion {
 protected:
  static constexpr std::string_view kRuta = R"(D:\MIS TEXTOS\UNO.TXT)";

  /// Records of 3 characters. One that came from a line holding more is marked by a ">".
  static std::vector<std::string> lineas_de(std::string_view contenido) {
    escribir_texto(kRuta, contenido);
    LectorDeTexto lector;
    EXPECT_EQ(lector.abrir(kRuta), kCorrecto);
    std::vector<std::string> lineas;
    for (std::string linea = "???";; linea = "???") {
      const Estado estado = lector.leer(linea);
      if (estado == kLongitudErronea) linea += ">";
      // A line that is too long still delivers its first characters, so reading goes on; any other
      // failure has to be the end of the file.
      if (!correcto(estado) && estado != kLongitudErronea) {
        EXPECT_EQ(estado, kFinDeArchivo);
        return lineas;
      }
      lineas.push_back(linea);
    }
  }
};

TEST_F(Textos, EndLinesWithLfCrLfOrCrAloneAndPadThem) {
  // In "B\r\r\nC" the first CR ends B, and the CR LF after it ends an empty line. A final 1A is an
  // end mark and adds no line, but inside the text it is data.
  const std::vector<std::pair<std::string_view, std::vector<std::string>>> casos{
      {"", {}},
      {"A\nB\n", {"A  ", "B  "}},
      {"A\r\nB\r\n", {"A  ", "B  "}},
      {"A\rB\r", {"A  ", "B  "}},
      {"A\r\nB\rC\nD", {"A  ", "B  ", "C  ", "D  "}},
      {"A\r\n\nB\r\r\nC\r\rD", {"A  ", "   ", "B  ", "   ", "C  ", "   ", "D  "}},
      {"A\r\n\x1A", {"A  "}},
      {"A\r\x1A", {"A  "}},
      {"ABC\x1A", {"ABC"}},
      {"A\x1A\nB", {"A\x1A ", "B  "}}};
  for (const auto& [contenido, lineas] : casos) {
    EXPECT_THAT(lineas_de(contenido), ElementsAreArray(lineas))
        << testing::PrintToString(contenido);
  }
}

TEST_F(Textos, TellALineThatHoldsMoreThanItsRecordUnlessItIsBlanks) {
  // "BCDE" gives "BCD" with the mark, and the E is dropped rather than starting the next record. A
  // tab counts as text, not as a blank. In the long cases the CR is at offset 65,535, the last
  // byte of a 64 KiB block.
  const std::vector<std::pair<std::string, std::vector<std::string>>> casos{
      {"ABC   \r\nDEF \rGHI  \x1A", {"ABC", "DEF", "GHI"}},
      {"A\r\n\nBCDE\nF", {"A  ", "   ", "BCD>", "F  "}},
      {"ABC  D\r\nG", {"ABC>", "G  "}},
      {"ABC\tD\rG", {"ABC>", "G  "}},
      {"   D", {"   >"}},
      {"ABCD\x1A", {"ABC>"}},
      // Over a block's end, which falls between the CR and the LF.
      {std::string(65'533, 'x') + "\nA\r\nB", {"xxx>", "A  ", "B  "}},
      {std::string(65'535, ' ') + "\r\nB", {"   ", "B  "}}};
  for (const auto& [contenido, lineas] : casos) {
    EXPECT_THAT(lineas_de(contenido), ElementsAreArray(lineas))
        << testing::PrintToString(contenido.substr(0, 20));
  }
}

// A folder or a FIFO in a text file's place is refused at its open: a FIFO would hold the read.
TEST_F(Textos, AFileThatCannotBeReadIsNotAnEmptyOne) {
  LectorDeTexto lector;
  EXPECT_EQ(lector.abrir(kRuta), kArchivoInexistente);
  ASSERT_TRUE(crear_carpeta(kRuta));
  EXPECT_EQ(lector.abrir(kRuta), kErrorDeDisco);
  ASSERT_TRUE(crear_carpeta(R"(C:\FIFO)"));
  ASSERT_EQ(mkfifo((raiz_ / "C/FIFO/T.TXT").c_str(), 0660), 0);
  EXPECT_EQ(lector.abrir(R"(C:\FIFO\T.TXT)"), kErrorDeDisco);
  std::string linea = "???";
  // Failed opens leave the reader closed, so this read reports that instead of an end of file.
  EXPECT_EQ(lector.leer(linea), kNoAbierto);
}

TEST_F(Textos, WritingDropsTrailingBlanksAndReplacesNoFile) {
  EscritorDeTexto escritor;
  ASSERT_EQ(escritor.abrir(kRuta), kCorrecto);
  escritor.escribir(" A B  ");
  escritor.escribir("   ");
  EXPECT_EQ(escritor.cerrar(), kCorrecto);
  EXPECT_EQ(escritor.abrir(kRuta), kArchivoExistente);
  // Leading blanks survive, a line of blanks keeps only its CR LF, and the refused second open has
  // not touched the contents.
  EXPECT_EQ(leer_texto(kRuta), " A B\r\n\r\n");
}

TEST_F(Textos, LinesLostHalfwayFailTheClose) {
  EscritorDeTexto escritor;
  ASSERT_EQ(escritor.abrir(kRuta), kCorrecto);
  {
    const DiscoLleno disco{1000};
    escritor.escribir(std::string(100'000, 'x'));
  }
  // This line comes after the shortage, yet the close must still report the earlier loss; a later
  // write may not clear it.
  escritor.escribir("there is room again");
  EXPECT_EQ(escritor.cerrar(), kErrorDeDisco);
}

using Indexados = Instalacion;

TEST_F(Indexados, KeepTheirRecordsByKeyEvenWithTheRecordManagerReplaced) {
  // Every call to the record manager by name now fails, so the statuses below show that the
  // indexed file does not depend on that name.
  sustituir("_BTRV", [](Argumentos) { return kLlamadaFallida; });
  ArchivoIndexado<Texto<4>, 2> archivo;
  EXPECT_EQ(archivo.abrir("A.ACT"), kArchivoInexistente);
  ASSERT_EQ(archivo.crear("A.ACT"), kCorrecto);
  ASSERT_EQ(archivo.abrir("A.ACT"), kCorrecto);
  EXPECT_EQ(archivo.escribir("B1bb"), kCorrecto);
  EXPECT_EQ(archivo.escribir("A1aa"), kCorrecto);
  // The key is the first two characters, so A1zz collides with A1aa although the rest differs.
  EXPECT_EQ(archivo.escribir("A1zz"), kDuplicado);

  // The record carries the key in and the data out; when nothing is found, it comes back
  // unchanged.
  Texto<4> registro = "C1??";
  EXPECT_EQ(archivo.leer(registro), kNoEncontrado);
  EXPECT_EQ(registro, "C1??");
  EXPECT_EQ(archivo.leer_primero(registro), kCorrecto);
  // This deletes A1aa, the record just read. The place in key order must outlive it, so that the
  // next read goes on to B1bb.
  EXPECT_EQ(archivo.borrar(), kCorrecto);
  EXPECT_EQ(archivo.leer_siguiente(registro), kCorrecto);
  EXPECT_EQ(registro, "B1bb");
  EXPECT_THAT(leer_ruta("A.ACT"), ElementsAre("B1bb"));
}

}  // namespace
}  // namespace zun
