// One station: the call forms, bad input, the life of a file and failing storage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "COPYS/servicios.h"
#include "plataforma/descriptor.h"
#include "plataforma/gestor/sumas.h"
#include "tests/apoyo/disco_lleno.h"
#include "tests/apoyo/disco_pequeno.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

using enum Estado;
using enum Operacion;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Each test starts with a file at kRuta that holds the one record A1aa, with uno_ open on it and
// A1aa as its current record. The checks are EXPECT because an ASSERT returns from its function,
// which a constructor does not allow.
class Gestor : public Instalacion {
 protected:
  Gestor() {
    EXPECT_EQ(crear(), kCorrecto);
    EXPECT_EQ(uno_.abrir(), kCorrecto);
    EXPECT_EQ(uno_.insertar("A1aa"), kCorrecto);
  }

  Bloque uno_;
};

/// A create buffer from the words that matter; every other byte holds rubbish.
std::string bufer_de(int longitud, int llaves, const std::vector<std::array<int, 3>>& segmentos) {
  // Sixteen bytes of head and sixteen for each segment: three segments make 64 bytes. The filler
  // is not zero, so a reader that took a byte outside the words set below would meet 0xEE and not
  // a harmless 0.
  std::string bufer(16 + 16 * segmentos.size(), '\xEE');
  const auto poner = [&](std::size_t lugar, int palabra) {
    bufer.replace(lugar, 2, bytes_de(Binario16{palabra}));
  };
  poner(0, longitud);
  poner(4, llaves);
  for (std::size_t i = 0; i < segmentos.size(); ++i) {
    // The three words of a segment are its position, counted from 1, its length and its flags. The
    // flags of the second segment, for one, lie at 16 + 16 + 4 = 36.
    for (std::size_t j = 0; j < 3; ++j) poner(16 + 16 * i + 2 * j, segmentos[i][j]);
  }
  return bufer;
}

TEST_F(Gestor, ReadsSegmentsAndFlagsFromTheCreateBuffer) {
  // Three segments make two keys, because the 16 in the first one's flags joins it to the next.
  // Key 0 is byte 2 and then byte 1, so "A2x." sorts as "2A" and "B1x." as "1B". Key 1 is byte 3,
  // where both records may hold 'x'.
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, bufer_de(4, 2, {{2, 1, 16 + 2}, {1, 1, 2}, {3, 1, 1}})),
            kCorrecto);
  Bloque dos;
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  EXPECT_EQ(dos.insertar("A2x."), kCorrecto);
  EXPECT_EQ(dos.insertar("B1x."), kCorrecto);
  // Key 0 would be "1B" again. The refusal leaves "B1x." as the current record, which is the one
  // that the updates below work on.
  EXPECT_EQ(dos.insertar("B1y."), kDuplicado);
  // Key 0 stays as it is, but key 1 would go from 'x' to 'y', and its flags lack the 2 that lets a
  // key change. The next update moves only key 0, from "1B" to "1C", and passes.
  EXPECT_EQ(dos.actualizar("B1y."), kLlaveNoModificable);
  EXPECT_EQ(dos.actualizar("C1x."), kCorrecto);
  EXPECT_THAT(leer_ruta(kOtraRuta), ElementsAre("C1x.", "A2x."));
}

TEST_F(Gestor, ABadCreateLeavesTheFileAlone) {
  // In order: no buffer, no key, a record length of zero and a negative one, fewer segments than
  // keys, a last segment joined to nothing, position 0, length 0, a segment that ends at byte 5 of
  // 4, a key of 256 bytes, and a buffer one byte short of its 32.
  for (const std::string& bufer :
       {std::string{}, bufer_de(4, 0, {}), bufer_de(0, 1, {{1, 1, 0}}),
        bufer_de(-4, 1, {{1, 1, 0}}), bufer_de(4, 2, {{1, 1, 0}}), bufer_de(4, 1, {{1, 1, 16}}),
        bufer_de(4, 1, {{0, 1, 0}}), bufer_de(4, 1, {{1, 0, 0}}), bufer_de(4, 1, {{4, 2, 0}}),
        bufer_de(300, 1, {{1, 256, 0}}), bufer_de(4, 1, {{1, 1, 0}}).substr(0, 31)}) {
    EXPECT_EQ(Btrv{}.crear(kRuta, bufer), kCreacionInvalida) << testing::PrintToString(bufer);
  }
  std::string bueno = bufer_de(4, 1, {{1, 1, 0}});
  // Key number -1 asks for a create that does not replace. The buffer is a good one, so the status
  // can come only from the file that is already there.
  EXPECT_EQ(Btrv{}.operar_en_ruta(kCrear, uno_.posicion, bueno.data(), bueno.size(), kRuta, -1),
            kArchivoExistente);
  for (const char* ruta : {"", R"(C:\..\X.DAT)", "../../X.DAT", R"(1:\X)", R"(C:\A*.DAT)"}) {
    EXPECT_EQ(crear(ruta), kRutaInvalida) << ruta;
    EXPECT_EQ(uno_.abrir(Modo::kNormal, ruta), kRutaInvalida) << ruta;
  }
  EXPECT_EQ(uno_.leer("A1"), kCorrecto);
}

TEST_F(Gestor, BadRequestsGetTheirStatusAndChangeNothing) {
  // The low sixteen bits of the last number are 4, so code that cut the operation to a short word
  // would take it for another one.
  for (const int operacion : {-1, 15, 22, 28, 619, 2019, 65536 + 4}) {
    EXPECT_EQ(uno_.operar(static_cast<Operacion>(operacion)), kOperacionDesconocida) << operacion;
  }
  for (const Operacion operacion : {kInsertar, kActualizar, kLeerPrimero}) {
    uno_.datos = "B1bb";
    EXPECT_EQ(uno_.operar(operacion, 1), kLlaveInexistente);
    EXPECT_EQ(uno_.operar(operacion, -1), kLlaveInexistente);
    // The length given is right for the file, so it is the null data pointer alone that earns the
    // status.
    EXPECT_EQ(Btrv{}.operar(operacion, uno_.posicion, nullptr, 4, uno_.llave.data(), 0),
              kLongitudErronea);
    uno_.datos = "B1b";
    EXPECT_EQ(uno_.operar(operacion), kLongitudErronea);
    EXPECT_EQ(uno_.datos, "B1b");
  }
  EXPECT_EQ(uno_.insertar("B1bbb"), kLongitudErronea);
  EXPECT_EQ(uno_.leer("A1"), kLongitudErronea);  // The caller's side expects a whole record.
  // Four bytes again, the record length: the read of "A1" further down would otherwise fail as the
  // one above did.
  uno_.datos = "B1bb";
  EXPECT_EQ(uno_.abrir(Modo::kNormal, kOtraRuta), kArchivoInexistente);

  // The same block is opened again without a close, now for reading only. Its three writes are
  // refused below, while an unlock still passes.
  ASSERT_EQ(uno_.abrir(Modo::kLectura), kCorrecto);
  ASSERT_EQ(uno_.leer("A1"), kCorrecto);
  for (const Operacion operacion : {kInsertar, kActualizar, kBorrar})
    EXPECT_EQ(uno_.operar(operacion), kSoloLectura);
  EXPECT_EQ(uno_.operar(kDesbloquear), kCorrecto);
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A1aa"));
}

TEST_F(Gestor, OnlyAnOpenBlockIsOpen) {
  // The copy keeps the position block as it was before the open below, which gives uno_ a new one.
  // The old one must then count as closed, though its bytes once named an open file.
  const Bloque antes_de_reabrir = uno_;
  // The same file as kRuta: case, slash direction and a "." step make no difference, and the name
  // ends at the first blank.
  ASSERT_EQ(uno_.abrir(Modo::kNormal, "c:/prueba/./uno.dat and what follows"), kCorrecto);
  EXPECT_EQ(uno_.datos, "A1aa");
  ASSERT_EQ(uno_.cerrar(), kCorrecto);
  for (Bloque bloque :
       {antes_de_reabrir, uno_, Bloque{}, Bloque{relleno_de<BloquePosicion>('\0')}}) {
    for (const Operacion operacion : {kLeerPrimero, kInsertar, kBorrar, kDesbloquear, kCerrar}) {
      EXPECT_EQ(bloque.operar(operacion), kNoAbierto);
    }
  }
}

TEST_F(Gestor, TheRecordWinsWhereDataAndKeyAreOneArea) {
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, bufer_de(4, 1, {{3, 2, 0}})), kCorrecto);
  ASSERT_EQ(uno_.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  ASSERT_EQ(uno_.insertar("xxK1"), kCorrecto);
  // The key goes in and the record comes out at the same address. If the key were written back
  // after the record, the area would end as "K1K1".
  std::string area = "K1..";
  EXPECT_EQ(Btrv{}.operar(kLeerIgual, uno_.posicion, area.data(), 4, area.data(), 0), kCorrecto);
  EXPECT_EQ(area, "xxK1");
}

TEST_F(Gestor, BothCallFormsShareOneTransactionThatOutlivesItsFiles) {
  EXPECT_EQ(terminar(), kSinTransaccion);
  EXPECT_EQ(abortar(), kSinTransaccion);
  // Begun through one call form and refused as already open through the other, so the two share
  // their state.
  ASSERT_EQ(area_.btrv().transaccion(kIniciarTransaccion), kCorrecto);
  EXPECT_EQ(iniciar(), kTransaccionAbierta);
  ASSERT_EQ(uno_.insertar("B1bb"), kCorrecto);
  // The close does not commit: the abort that follows, with no block open on the file, still takes
  // B1bb away.
  ASSERT_EQ(uno_.cerrar(), kCorrecto);
  EXPECT_EQ(abortar(), kCorrecto);
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A1aa"));
}

TEST_F(Gestor, ARecordDeletedAndInsertedAgainIsAnotherRecord) {
  Bloque otro;
  ASSERT_EQ(otro.abrir(), kCorrecto);
  ASSERT_EQ(otro.leer("A1"), kCorrecto);
  ASSERT_EQ(otro.operar(kBorrar), kCorrecto);
  ASSERT_EQ(otro.insertar("A1aa"), kCorrecto);
  // The fixture's insert left uno_ on the first A1aa. The new record has the same bytes and the
  // same key, so comparing contents would wrongly let this delete through.
  EXPECT_EQ(uno_.operar(kBorrar), kConflicto);
}

TEST_F(Gestor, AHandleWhoseFileIsGoneNeverReachesItsSuccessor) {
  Bloque deshecho;
  ASSERT_EQ(iniciar(), kCorrecto);
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  ASSERT_EQ(deshecho.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  ASSERT_EQ(abortar(), kCorrecto);
  EXPECT_FALSE(existe_archivo(kOtraRuta));
  // Both paths now name new files: this one follows a file that the abort undid, the next replaces
  // the one uno_ has open. A handle that found its file by path would write into them.
  ASSERT_EQ(crear(kOtraRuta), kCorrecto);
  ASSERT_EQ(crear(kRuta), kCorrecto);

  for (Bloque* bloque : {&deshecho, &uno_}) {
    EXPECT_EQ(bloque->insertar("B1bb"), kArchivoPerdido);
    EXPECT_EQ(bloque->operar(kLeerPrimero), kArchivoPerdido);
    EXPECT_EQ(bloque->cerrar(), kCorrecto);
  }
  EXPECT_THAT(leer_ruta(kRuta), IsEmpty());
  EXPECT_THAT(leer_ruta(kOtraRuta), IsEmpty());
}

TEST_F(Gestor, AnAbortBringsBackAReplacedFile) {
  ASSERT_EQ(iniciar(), kCorrecto);
  ASSERT_EQ(crear(), kCorrecto);
  ASSERT_EQ(abortar(), kCorrecto);
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A1aa"));
}

TEST_F(Gestor, AcceleratedModeKeepsALongRunOfInsertsAndRefusesItsDuplicates) {
  ASSERT_EQ(uno_.abrir(Modo::kAcelerado), kCorrecto);
  // The key is the number's two bytes, different for each one in the run. "A1" read as a number is
  // 12,609 or 16,689, by byte order, so the fixture's record collides with none below 10,000.
  const auto registro = [](int i) { return unir(bytes_de(Binario16{i}), "zz"); };
  for (int i = 0; i < 10'000; ++i) ASSERT_EQ(uno_.insertar(registro(i)), kCorrecto);
  EXPECT_EQ(uno_.insertar(registro(0)), kDuplicado);
  EXPECT_EQ(uno_.insertar(registro(9'999)), kDuplicado);
  EXPECT_EQ(uno_.cerrar(), kCorrecto);
  reiniciar();
  EXPECT_EQ(leer_ruta(kRuta).size(), 10'001U);
}

TEST_F(Gestor, ADamagedDatabaseIsReportedOnceAndNotReplaced) {
  reiniciar();
  const std::string basura(8192, 'x');
  // The stream is a temporary, closed at the end of the statement, so all the bytes are in the
  // file before the station opens it.
  std::ofstream(raiz_ / "archivos.db") << basura;
  CaptureStderr();
  EXPECT_EQ(uno_.abrir(), kErrorDeDisco);
  EXPECT_EQ(crear(), kErrorDeDisco);
  // The pattern must match the whole output and allows one newline, at its end: two failed calls,
  // one line.
  EXPECT_THAT(GetCapturedStderr(), MatchesRegex("[^\n]*archivos.db: [^\n]+\n"));
  EXPECT_EQ((std::ostringstream{} << std::ifstream(raiz_ / "archivos.db").rdbuf()).str(), basura);
}

TEST_F(Gestor, ARecordThatDisagreesWithItsEntryIsReportedOnceAsDamage) {
  for (const char* registro : {"M1mm", "Z1zz"}) ASSERT_EQ(uno_.insertar(registro), kCorrecto);
  reiniciar();
  const std::string sana =
      (std::ostringstream{} << std::ifstream(raiz_ / "archivos.db").rdbuf()).str();
  // A scan that went on from the first would never end, and from the second would skip the rest.
  for (const char* danado : {"01mm", "z1mm"}) {
    reiniciar();
    // The page keeps a checksum that agrees with it, as a fault of the module's own would.
    std::string danada = std::string(sana).replace(sana.find("M1mm"), 4, danado);
    // Integer division rounds down to the start of the page, and pages count from 1: an offset of
    // 9,000 gives a start of 8,192 and page number 3.
    const std::size_t pagina = sana.find("M1mm") / 4096 * 4096;
    gestor::sellar_pagina(std::span(reinterpret_cast<unsigned char*>(&danada[pagina]), 4096),
                          static_cast<std::uint32_t>(pagina / 4096 + 1));
    std::ofstream(raiz_ / "archivos.db") << danada;
    ASSERT_EQ(uno_.abrir(), kCorrecto);
    ASSERT_EQ(uno_.operar(kLeerPrimero), kCorrecto);
    CaptureStderr();
    EXPECT_EQ(uno_.operar(kLeerSiguiente), kErrorDeDisco);
    EXPECT_EQ(uno_.leer("M1"), kErrorDeDisco);
    EXPECT_THAT(GetCapturedStderr(), MatchesRegex("[^\n]*archivos.db: [^\n]*damaged\n"));
    // Neither failed read touched the caller's buffer, which still holds the record from the first
    // read.
    EXPECT_EQ(uno_.datos, "A1aa");
    EXPECT_EQ(uno_.leer("Z1"), kCorrecto);
  }
}

// What a station that died while it made the database left beside it is neither taken for the
// database nor in the way, and goes: a whole one, a journal, or another name of the database
// itself. A database file that holds no byte is made anew.
TEST_F(Gestor, TheLeftoversOfADatabaseBeingMadeAreNeitherTakenNorKept) {
  namespace fs = std::filesystem;
  reiniciar();
  const fs::path otra = raiz_ / "otra";
  fs::create_directory(otra);
  fs::copy_file(raiz_ / "archivos.db", otra / "archivos.db-nueva");
  std::ofstream(otra / "archivos.db-nueva-journal") << std::string(4096, 'x');
  const fs::path vacia = raiz_ / "vacia";
  fs::create_directory(vacia);
  std::ofstream{vacia / "archivos.db"};
  fs::create_hard_link(raiz_ / "archivos.db", raiz_ / "archivos.db-nueva");
  for (const fs::path& raiz : {otra, vacia, raiz_}) {
    SCOPED_TRACE(raiz);
    ajustar("ZUNDALIVERAS_RAIZ", raiz);
    // Only raiz_ has a database with the fixture's file in it. Had the copy in the first folder
    // been taken for the database, kRuta would open there too.
    const bool nueva = raiz != raiz_;
    EXPECT_EQ(uno_.abrir(), nueva ? kArchivoInexistente : kCorrecto);
    EXPECT_EQ(crear(kOtraRuta), kCorrecto);
    EXPECT_EQ(leer_ruta(kRuta),
              nueva ? std::vector<std::string>{} : std::vector<std::string>{"A1aa"});
    for (const auto& entrada : fs::directory_iterator(raiz)) {
      EXPECT_THAT(entrada.path().filename().native(), testing::Not(testing::HasSubstr("nueva")));
    }
  }
}

TEST_F(Gestor, AFolderThatCannotBeMadeIsReportedOnce) {
  // The path runs through archivos.db, which is a regular file, so no folder can be made below it.
  ajustar("ZUNDALIVERAS_RAIZ", raiz_ / "archivos.db" / "dentro");
  CaptureStderr();
  EXPECT_EQ(crear(), kErrorDeDisco);
  EXPECT_EQ(iniciar(), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(), MatchesRegex("[^\n]*dentro/archivos.db: [^\n]+\n"));
}

TEST_F(Gestor, ATransactionThatStorageDropsFailsUntilItIsAborted) {
  constexpr std::size_t kGrande = 30'000;
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_unica({{1, 8}})}}.codificar()),
            kCorrecto);
  Bloque dos;
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  // A small transaction meets the full disk at its end, a large one halfway.
  for (const int registros : {50, 5'000}) {
    ASSERT_EQ(iniciar(), kCorrecto);
    ASSERT_EQ(uno_.insertar("B1bb"), kCorrecto);
    Estado estado = kCorrecto;
    {
      // The full disk lasts only for this block. The calls after it have room again, so their
      // failures come from what the transaction remembers.
      const DiscoLleno disco{1 << 20};
      for (int i = 0; i < registros && correcto(estado); ++i) {
        estado = dos.insertar(unir(Digitos<8>{i}, std::string(kGrande - 8, 'x')));
      }
      // Ends the transaction only if every insert passed, so estado holds the first failure,
      // wherever it came.
      if (correcto(estado)) estado = terminar();
    }
    ASSERT_THAT(estado, testing::AnyOf(kErrorDeDisco, kDiscoLleno));
    // Another file and a tiny record, yet the same status: the failure belongs to the whole
    // transaction and not to the block that met it.
    EXPECT_EQ(uno_.insertar("C1cc"), estado);
    EXPECT_EQ(terminar(), estado);
    EXPECT_EQ(abortar(), kCorrecto);
  }
  EXPECT_EQ(uno_.insertar("D1dd"), kCorrecto);
  reiniciar();
  EXPECT_THAT(leer_ruta(kRuta), ElementsAre("A1aa", "D1dd"));
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  EXPECT_EQ(dos.operar(kLeerPrimero), kFinDeArchivo);
}

using SinBase = Instalacion;

// A FIFO in the database's place would hold a station at its first read of it, waiting for a
// writer, and so every station after it; a plain connection through the checksums likewise.
TEST_F(SinBase, WhatIsNotARegularFileInTheDatabasesPlaceIsRefusedAtOnce) {
  const std::filesystem::path base = raiz_ / "archivos.db";
  for (const bool es_fifo : {true, false}) {
    std::filesystem::remove_all(base);
    ASSERT_TRUE(es_fifo ? mkfifo(base.c_str(), 0660) == 0
                        : std::filesystem::create_directory(base));
    // The attempt runs in a station of its own, since a read that hung in this process could not
    // be called off.
    OtraEstacion estacion{
        *this, [&](const Enlace& enlace) {
          CaptureStderr();
          EXPECT_EQ(iniciar(), kErrorDeDisco);
          EXPECT_THAT(GetCapturedStderr(),
                      testing::HasSubstr(base.native() + ": it is not a regular file"));
          sqlite3* plana = nullptr;
          sqlite3_open_v2(base.c_str(), &plana, SQLITE_OPEN_READWRITE, gestor::vfs_con_sumas());
          // SQLite may put off reading the file until a statement needs it, so the refusal is
          // looked for here and not at the open.
          EXPECT_NE(sqlite3_exec(plana, "PRAGMA schema_version", nullptr, nullptr, nullptr),
                    SQLITE_OK);
          sqlite3_close(plana);
          enlace.avisar();
        }};
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds{10};
    // Polls against a limit of ten seconds, where a plain wait for the signal would hang along
    // with the station.
    while (!estacion.hay_aviso() && std::chrono::steady_clock::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    if (std::chrono::steady_clock::now() >= limite) {
      estacion.matar();
      FAIL() << "the station still waits, " << (es_fifo ? "on a FIFO" : "on a folder");
    }
    EXPECT_TRUE(estacion.terminar()) << (es_fifo ? "a FIFO" : "a folder");
  }
}

// Past about four thousand frames, a write must grow the index of the log beside it. The log here
// has room for its frames already, as one that a power cut left long does, so that only the index
// meets the full disk.
TEST_F(SinBase, AFullDiskMetWhereTheLogsIndexGrowsIsAFullDisk) {
  constexpr std::size_t kGrande = 30'000;
  DiscoPequeno disco;
  const std::filesystem::path raiz = raiz_ / "disco";
  if (const std::string motivo = disco.montar(raiz, std::size_t{64} << 20); !motivo.empty()) {
    GTEST_SKIP() << "cannot mount a disk: " << motivo;
  }
  ajustar("ZUNDALIVERAS_RAIZ", raiz);
  ASSERT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_unica({{1, 8}})}}.codificar()),
            kCorrecto);
  reiniciar();
  // The file of marks still names frames of the log that the last close removed: under a long log
  // of zeros, they would be damage. Torn, it names none, and keeps its room on the disk.
  std::ofstream(raiz / "archivos.db-marca", std::ios::binary) << std::string(68, '\0');
  {
    // O_EXCL makes this fail if a log is still there, which confirms that the restart removed it.
    const Descriptor log(raiz / "archivos.db-wal", O_WRONLY | O_CREAT | O_EXCL);
    ASSERT_TRUE(log);
    // Takes real blocks for 41,943,040 bytes, which setting a size alone would not do. It returns
    // the error number itself, hence the comparison with 0.
    ASSERT_EQ(posix_fallocate(log.numero(), 0, std::int64_t{40} << 20), 0);
  }
  Bloque dos;
  ASSERT_EQ(dos.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
  // Filled only after the open, which may still need room for files of its own.
  disco.llenar();
  CaptureStderr();
  ASSERT_EQ(iniciar(), kCorrecto);
  Estado estado = kCorrecto;
  // In full, the loop would write 36,000,000 bytes, more than 8,700 pages of 4,096: well past four
  // thousand frames, and within the room held for the log.
  for (int i = 0; i < 1'200 && correcto(estado); ++i) {
    estado = dos.insertar(unir(Digitos<8>{i}, std::string(kGrande - 8, 'x')));
  }
  if (correcto(estado)) estado = terminar();
  EXPECT_EQ(estado, kDiscoLleno);
  EXPECT_EQ(abortar(), kCorrecto);
  EXPECT_THAT(GetCapturedStderr(),
              testing::HasSubstr("archivos.db-shm could not be written: No space left on device"));
}

}  // namespace
}  // namespace zun
