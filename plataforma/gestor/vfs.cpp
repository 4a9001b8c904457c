#include "plataforma/gestor/sumas.h"

// The same sources make the extension that the sqlite3 shell loads, which reaches SQLite through
// the table of routines that the shell hands it.
#ifdef ZUN_EXTENSION_DE_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1
#else
#include <sqlite3.h>
#endif

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/gestor/abierto.h"
#include "plataforma/gestor/log.h"
#include "plataforma/gestor/marcas.h"
#include "plataforma/gestor/pagina.h"

// Newer SQLites may read part of a page where the VFS allows it; no part of a page can be checked.
#ifndef SQLITE_IOCAP_SUBPAGE_READ
#define SQLITE_IOCAP_SUBPAGE_READ 0x00008000
#endif

namespace zun::gestor {
namespace {

/// How long a connection whose open names no wait waits for others at the file of marks, which
/// another holds only for one read and write of a mark.
constexpr std::chrono::milliseconds kEsperaPorDefecto{1000};

Abierto& de(sqlite3_file* archivo) { return *reinterpret_cast<Abierto*>(archivo); }

sqlite3_vfs* por_defecto() {
  static sqlite3_vfs* const vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

/// A write that should have found something on disk and did not fails as a write.
int como_escritura(int codigo) {
  return codigo == SQLITE_IOERR_SHORT_READ ? SQLITE_IOERR_WRITE : codigo;
}

// The writes of the log. Stamping a page changes it, so SQLite's own checksum of its frame no
// longer holds: the write of a frame's page works that checksum out anew from the frame before, and
// writes the frame's header with its page, at once. SQLite writes a frame's header just before its
// page, and the connection keeps that header for the page's write; only its rewrite of the
// checksums at a commit writes headers alone.

/// Notes the commit whose header was just written at frame `numero`, if with the page on disk it
/// makes the frame that follows from `previa`. One that cannot be read is only not noted.
void anotar_si_confirma_lo_escrito(Abierto& abierto, const unsigned char* cabecera, Marco numero,
                                   SumaDelLog previa) {
  std::optional<Log> log;
  if (abierto.cabecera_del_log(log) != SQLITE_OK || !log) return;
  std::vector<unsigned char> marco(static_cast<std::size_t>(kCabeceraDelMarco + log->pagina));
  std::copy_n(cabecera, kCabeceraDelMarco, marco.begin());
  if (abierto.leer(marco.data() + kCabeceraDelMarco, log->pagina,
                   lugar_del_marco(log->pagina, numero) + kCabeceraDelMarco) != SQLITE_OK) {
    return;
  }
  const CabeceraDeMarco escrita = cabecera_de_marco(cabecera);
  if (suma_del_marco(previa, marco, log->alto_primero) == escrita.suma) {
    abierto.por_marcar.anotar(
        Marca{.sal = escrita.sal, .pagina = log->pagina, .marco = numero, .suma = escrita.suma},
        abierto.empezada);
  }
}

/// The frame whose header starts at `lugar`: its number, in a log of pages of `pagina` bytes, the
/// checksum that its own goes on from, and whether it is the first of a transaction, which the
/// last commit comes just before.
struct Siguiente {
  std::int64_t pagina = 0;
  Marco numero = 0;
  SumaDelLog previa;
  bool primero = false;
};

/// From the log as it stands: nothing where `lugar` is no frame's header in it. In `log`, the log's
/// header, where it was read for this.
int siguiente_en(Abierto& abierto, std::int64_t lugar, std::optional<Siguiente>& siguiente,
                 std::optional<Log>& log) {
  siguiente.reset();
  log.reset();
  // Most often one page size alone puts a frame's header here, which spares reading the log's.
  std::optional<std::int64_t> pagina = pagina_que_pone_un_marco_en(lugar);
  if (!pagina || *marco_en(*pagina, lugar) == 1) {
    if (const int codigo = abierto.cabecera_del_log(log)) return codigo;
    if (!log || !marco_en(log->pagina, lugar)) return SQLITE_OK;
    pagina = log->pagina;
  }
  const Marco numero = *marco_en(*pagina, lugar);
  if (numero == 1) {
    siguiente = Siguiente{.pagina = *pagina, .numero = 1, .previa = log->suma, .primero = true};
    return SQLITE_OK;
  }
  std::optional<CabeceraDeMarco> anterior;
  if (const int codigo = abierto.cabecera_del_marco(*pagina, numero - 1, anterior)) return codigo;
  // The frame before is written before this one.
  if (!anterior) return SQLITE_IOERR_SHORT_READ;
  siguiente = Siguiente{.pagina = *pagina,
                        .numero = numero,
                        .previa = anterior->suma,
                        .primero = anterior->confirma != 0};
  return SQLITE_OK;
}

/// The frame before the one whose header starts at `inicio`, and the log's header, as the log
/// stands on disk: nothing where `inicio` is no frame's header in it.
int leer_lo_de_antes(Abierto& abierto, std::int64_t inicio, std::optional<Siguiente>& antes,
                     std::optional<Log>& log) {
  if (const int codigo = siguiente_en(abierto, inicio, antes, log)) return como_escritura(codigo);
  if (antes && !log) {
    if (const int codigo = abierto.cabecera_del_log(log)) return como_escritura(codigo);
  }
  return SQLITE_OK;
}

/// Where `marco` begins a transaction, with its header `nueva`: before anything of the frame is
/// written over what a station may have left past the last commit, a commit struck out or one
/// whose station died at its sync, lowers a mark that stands over it.
int empezar_en(Abierto& abierto, const CabeceraDeMarco& nueva, const Siguiente& marco) {
  if (!marco.primero || nueva.en_blanco()) return SQLITE_OK;
  // A write begins here, but at frame 1, which the log's header came just before.
  if (marco.numero != 1) abierto.por_esperar = abierto.espera;
  // A commit of this connection's at or after this frame was struck out, and one of another salt
  // lies in a log that has started over since.
  abierto.por_marcar.olvidar_si_queda_debajo(nueva.sal, marco.numero);
  const Empezada empezada{.sal = nueva.sal, .marco = marco.numero, .testigo = ++abierto.testigos};
  if (const int codigo = antes_del_primer_marco(abierto, empezada, marco.pagina, marco.previa)) {
    return codigo;
  }
  abierto.empezada = empezada;
  return SQLITE_OK;
}

/// Writes a frame's header alone, as SQLite's rewrite of the checksums at a commit does from the
/// first frame that its transaction wrote twice, just after it read the frame whole: the page on
/// disk is the frame's, and a commit's header then holds the checksum of its frame as it stands,
/// which notes the commit. Where that is the transaction's first frame, the transaction begins
/// there again, with a testigo of its own, over frames that the mark already stands below.
int escribir_cabecera_sola(Abierto& abierto, const unsigned char* cabecera, std::int64_t lugar) {
  abierto.escrito.reset();
  std::optional<Siguiente> marco;
  std::optional<Log> log;
  if (const int codigo = siguiente_en(abierto, lugar, marco, log)) return como_escritura(codigo);
  if (!marco) return abierto.escribir(cabecera, kCabeceraDelMarco, lugar);
  const CabeceraDeMarco nueva = cabecera_de_marco(cabecera);
  if (const int codigo = empezar_en(abierto, nueva, *marco)) return codigo;
  if (const int codigo = abierto.escribir(cabecera, kCabeceraDelMarco, lugar)) {
    abierto.por_marcar.olvidar();
    return codigo;
  }
  if (nueva.confirma != 0 && !nueva.en_blanco()) {
    anotar_si_confirma_lo_escrito(abierto, cabecera, marco->numero, marco->previa);
  }
  return SQLITE_OK;
}

/// Before any call on the log but the write of the page whose header SQLite has just given: the
/// header is written alone, as it came.
int dejar_el_marco_en_curso(Abierto& abierto) {
  const std::optional<MarcoEnCurso> en_curso = std::exchange(abierto.en_curso, std::nullopt);
  if (!en_curso) return SQLITE_OK;
  return escribir_cabecera_sola(abierto, en_curso->cabecera.data(), en_curso->lugar);
}

/// Writes `marco`, a frame's header and its page, stamped, at `inicio`, and notes it where it is a
/// commit, whose checksum is `suma`. A write that fails forgets the commit noted last, whose frames
/// it may have broken.
int escribir_entero(Abierto& abierto, std::span<const unsigned char> marco, std::int64_t inicio,
                    SumaDelLog suma) {
  const std::int64_t cuantos = static_cast<std::int64_t>(marco.size()) - kCabeceraDelMarco;
  if (const int codigo =
          abierto.escribir(marco.data(), static_cast<std::int64_t>(marco.size()), inicio)) {
    abierto.por_marcar.olvidar();
    return codigo;
  }
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  if (cabecera.confirma != 0) {
    abierto.por_marcar.anotar(Marca{.sal = cabecera.sal,
                                    .pagina = cuantos,
                                    .marco = *marco_en(cuantos, inicio),
                                    .suma = suma},
                              abierto.empezada);
  }
  return SQLITE_OK;
}

/// Writes a frame whose header SQLite left blank, `marco` holding it and the page: a transaction
/// that has written a page again in place leaves blank the frames after it, to work their checksums
/// out at its commit from that page on. A savepoint rolled back below that page keeps the point,
/// and the frames written between it and the point would stay blank, a commit that no recovery
/// takes. Each is written whole, with the log's salt and the checksum that goes on from the frame
/// before on disk; the work at the commit then goes on from them.
int escribir_marco_en_blanco(Abierto& abierto, std::vector<unsigned char>& marco,
                             std::int64_t inicio) {
  const std::int64_t cuantos = static_cast<std::int64_t>(marco.size()) - kCabeceraDelMarco;
  std::optional<Siguiente> antes;
  std::optional<Log> log;
  if (const int codigo = leer_lo_de_antes(abierto, inicio, antes, log)) return codigo;
  if (!antes || !log || log->pagina != cuantos) return SQLITE_IOERR_WRITE;
  poner64(&marco[8], log->sal);
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  if (const int codigo = empezar_en(abierto, cabecera, *antes)) return codigo;
  sellar_pagina(std::span(marco).subspan(kCabeceraDelMarco), cabecera.pagina);
  const SumaDelLog suma = suma_del_marco(antes->previa, marco, log->alto_primero);
  poner_suma(&marco[16], suma);
  return escribir_entero(abierto, marco, inicio, suma);
}

/// Writes again in place a page of a frame that its transaction wrote before, whose header, and
/// the checksum of the frame before, are on disk.
int escribir_en_su_lugar(Abierto& abierto, std::vector<unsigned char>& marco, std::int64_t inicio) {
  const std::int64_t cuantos = static_cast<std::int64_t>(marco.size()) - kCabeceraDelMarco;
  const Marco numero = *marco_en(cuantos, inicio);
  // The checksum of the frame before ends its header, a page before this frame's: both are read at
  // once, with the page between.
  const std::int64_t desde = numero > 1 ? lugar_del_marco(cuantos, numero - 1) + 16 : inicio;
  std::vector<unsigned char> leido(static_cast<std::size_t>(inicio - desde + kCabeceraDelMarco));
  if (const int codigo =
          abierto.leer(leido.data(), static_cast<std::int64_t>(leido.size()), desde)) {
    return como_escritura(codigo);
  }
  std::copy(leido.end() - kCabeceraDelMarco, leido.end(), marco.begin());
  const auto sellada = std::span(marco).subspan(kCabeceraDelMarco);
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  if (!se_puede_sellar(sellada, cabecera.pagina)) return SQLITE_IOERR_WRITE;
  if (cabecera.en_blanco()) return escribir_marco_en_blanco(abierto, marco, inicio);
  sellar_pagina(sellada, cabecera.pagina);
  std::optional<Log> log;
  if (const int codigo = abierto.cabecera_del_log(log)) return como_escritura(codigo);
  if (!log || log->sal != cabecera.sal) return SQLITE_IOERR_WRITE;
  const SumaDelLog previa = numero > 1 ? suma_en(leido.data()) : log->suma;
  const SumaDelLog suma = suma_del_marco(previa, marco, log->alto_primero);
  poner_suma(&marco[16], suma);
  return escribir_entero(abierto, marco, inicio, suma);
}

/// Whether the frame of header and page `marco`, as SQLite gave them, at frame `numero` of a log
/// of pages of `pagina` bytes, goes on from `escrito`, the frame that the connection wrote last;
/// in `partes`, what it worked out of the frame to tell. SQLite writes the frames of a transaction
/// one after another while it holds the log's write turn, in which no other station writes the
/// log, so that from its second frame on the frame before is the one that the connection has just
/// written. The turn is let go at a rollback with no call on the log, though: a transaction begun
/// next at the following frame may lie after a commit of another station's, written meanwhile over
/// what this one wrote. SQLite's own checksum of the frame, which goes on from the one that it gave
/// the frame before, tells them apart: it follows from the one that it gave the frame written last
/// only where SQLite too goes on from that frame, short of two chains of other frames that reach
/// the same checksum. A commit ends its transaction, and the frame after it is read for.
bool sigue_al_escrito(const MarcoEscrito& escrito, Bytes marco, std::int64_t pagina, Marco numero,
                      std::optional<SumaPorPartes>& partes) {
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  if (escrito.confirma || escrito.numero + 1 != numero || escrito.log.pagina != pagina ||
      escrito.log.sal != cabecera.sal) {
    return false;
  }
  partes.emplace(marco, escrito.log.alto_primero);
  return partes->desde(escrito.de_sqlite, &marco[marco.size() - 8]) == cabecera.suma;
}

/// Writes a frame whose header SQLite has just given, `marco` holding it and the page. The frame
/// before, and the log's header, come from the frame that the connection wrote last where it goes
/// on from that one, and are read from disk otherwise: at a transaction's first frame, where the
/// frame before may be another station's commit, and wherever nothing is known.
int escribir_marco_nuevo(Abierto& abierto, std::vector<unsigned char>& marco, std::int64_t inicio) {
  const std::int64_t cuantos = static_cast<std::int64_t>(marco.size()) - kCabeceraDelMarco;
  const std::optional<MarcoEscrito> escrito = std::exchange(abierto.escrito, std::nullopt);
  const auto sellada = std::span(marco).subspan(kCabeceraDelMarco);
  const CabeceraDeMarco cabecera = cabecera_de_marco(marco.data());
  if (!se_puede_sellar(sellada, cabecera.pagina)) return SQLITE_IOERR_WRITE;
  if (cabecera.en_blanco()) return escribir_marco_en_blanco(abierto, marco, inicio);
  const Marco numero = *marco_en(cuantos, inicio);
  std::optional<Siguiente> antes;
  std::optional<Log> log;
  std::optional<SumaPorPartes> partes;
  if (escrito && sigue_al_escrito(*escrito, marco, cuantos, numero, partes)) {
    antes = Siguiente{.pagina = cuantos, .numero = numero, .previa = escrito->suma};
    log = escrito->log;
  } else {
    if (const int codigo = leer_lo_de_antes(abierto, inicio, antes, log)) return codigo;
    if (!antes || !log || log->sal != cabecera.sal) return SQLITE_IOERR_WRITE;
    if (const int codigo = empezar_en(abierto, cabecera, *antes)) return codigo;
    if (!partes || partes->alto_primero() != log->alto_primero) {
      partes.emplace(marco, log->alto_primero);
    }
  }
  // Stamping changes only the last 8 bytes of the page.
  sellar_pagina(sellada, cabecera.pagina);
  const SumaDelLog suma = partes->desde(antes->previa, &marco[marco.size() - 8]);
  poner_suma(&marco[16], suma);
  if (const int codigo = escribir_entero(abierto, marco, inicio, suma)) return codigo;
  abierto.escrito = MarcoEscrito{.log = *log,
                                 .numero = numero,
                                 .suma = suma,
                                 .de_sqlite = cabecera.suma,
                                 .confirma = cabecera.confirma != 0};
  return SQLITE_OK;
}

/// Writes a frame's page, with the header that SQLite has just given, or in place of the one that
/// its transaction wrote there before.
int escribir_marco(Abierto& abierto, const unsigned char* pagina, std::int64_t cuantos,
                   std::int64_t lugar) {
  const std::int64_t inicio = lugar - kCabeceraDelMarco;
  if (abierto.en_curso && abierto.en_curso->lugar != inicio) {
    if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
  }
  const std::optional<MarcoEnCurso> en_curso = std::exchange(abierto.en_curso, std::nullopt);
  std::vector<unsigned char> marco(kCabeceraDelMarco);
  marco.reserve(static_cast<std::size_t>(kCabeceraDelMarco + cuantos));
  marco.insert(marco.end(), pagina, pagina + cuantos);
  if (!en_curso) {
    abierto.escrito.reset();
    return escribir_en_su_lugar(abierto, marco, inicio);
  }
  std::copy(en_curso->cabecera.begin(), en_curso->cabecera.end(), marco.begin());
  return escribir_marco_nuevo(abierto, marco, inicio);
}

/// The header of a frame. One that SQLite's rewrite of the checksums writes, just after it read the
/// frame whole, is written at once; any other is kept for the write of its page, which comes next.
int escribir_cabecera_de_marco(Abierto& abierto, const unsigned char* cabecera, std::int64_t lugar,
                               std::optional<std::int64_t> leido) {
  if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
  if (leido == lugar) return escribir_cabecera_sola(abierto, cabecera, lugar);
  MarcoEnCurso en_curso{.lugar = lugar};
  std::copy_n(cabecera, kCabeceraDelMarco, en_curso.cabecera.begin());
  abierto.en_curso = en_curso;
  return SQLITE_OK;
}

/// Writes the header of a log that starts over, which holds no commit then.
int escribir_cabecera_del_log(Abierto& abierto, const unsigned char* cabecera) {
  if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
  abierto.escrito.reset();
  abierto.por_marcar.olvidar();
  abierto.empezada.reset();
  abierto.por_esperar = abierto.espera;
  if (const int codigo =
          antes_de_la_cabecera(abierto, sal_en(&cabecera[16]), leer32(&cabecera[8]))) {
    return codigo;
  }
  return abierto.escribir(cabecera, kCabeceraDelLog, 0);
}

/// The sync of the log, which then marks the last commit that the connection wrote.
int sincronizar_log(Abierto& abierto, int opciones) {
  if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
  abierto.escrito.reset();
  const std::optional<Confirmada> propia = abierto.por_marcar.sacar();
  if (const int codigo = abierto.sincronizar(opciones)) return codigo;
  if (propia) marcar(abierto, *propia);
  return SQLITE_OK;
}

int cerrar(sqlite3_file* archivo) {
  Abierto& abierto = de(archivo);
  const int pendiente = dejar_el_marco_en_curso(abierto);
  sqlite3_file* real = abierto.real();
  const int codigo = real->pMethods->xClose(real);
  abierto.~Abierto();
  return pendiente != SQLITE_OK ? pendiente : codigo;
}

// The reads.

/// The answer to the read of a page that is checked. A page read short was cut inside: SQLite
/// would take the zeros that fill it for data.
int comprobada(int codigo, Bytes pagina, std::uint32_t numero, Lectura lectura) {
  if (codigo != SQLITE_OK && codigo != SQLITE_IOERR_SHORT_READ) return codigo;
  return es_integra(pagina, numero, lectura) ? codigo : SQLITE_IOERR_DATA;
}

/// A page of the log is read with its frame's header, which gives its number.
int leer_pagina_del_log(Abierto& abierto, void* destino, std::int64_t cuantos, std::int64_t lugar) {
  std::vector<unsigned char> marco(static_cast<std::size_t>(kCabeceraDelMarco + cuantos));
  const int codigo = abierto.leer(marco.data(), static_cast<std::int64_t>(marco.size()),
                                  lugar - kCabeceraDelMarco);
  std::copy(marco.begin() + kCabeceraDelMarco, marco.end(), static_cast<unsigned char*>(destino));
  return comprobada(codigo, std::span(marco).subspan(kCabeceraDelMarco), leer32(marco.data()),
                    abierto.lectura);
}

/// A page of the database. One wholly past the end of the file is not there to be checked.
int leer_pagina_de_la_base(Abierto& abierto, void* destino, std::int64_t cuantos,
                           std::int64_t lugar) {
  const int codigo = abierto.leer(destino, cuantos, lugar);
  std::int64_t tamano = 0;
  if (codigo == SQLITE_IOERR_SHORT_READ &&
      (abierto.medir(tamano) != SQLITE_OK || tamano <= lugar)) {
    return codigo;
  }
  const Bytes pagina{static_cast<const unsigned char*>(destino), static_cast<std::size_t>(cuantos)};
  return comprobada(codigo, pagina, static_cast<std::uint32_t>(lugar / cuantos + 1),
                    abierto.lectura);
}

int leer(sqlite3_file* archivo, void* destino, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
  abierto.marco_leido.reset();
  if (abierto.tipo == Tipo::kLog && es_tamano_de_pagina(cuantos - kCabeceraDelMarco) &&
      marco_en(cuantos - kCabeceraDelMarco, lugar)) {
    abierto.marco_leido = lugar;
  }
  const bool comprobando = abierto.lectura != Lectura::kSinComprobar;
  if (abierto.tipo == Tipo::kLog && comprobando && es_pagina_de_marco(cuantos, lugar)) {
    return leer_pagina_del_log(abierto, destino, cuantos, lugar);
  }
  if (abierto.tipo == Tipo::kBase && comprobando && es_tamano_de_pagina(cuantos) &&
      lugar % cuantos == 0) {
    return leer_pagina_de_la_base(abierto, destino, cuantos, lugar);
  }
  if (const int codigo = abierto.leer(destino, cuantos, lugar)) return codigo;
  // Only the recovery of a log reads its header, and before any frame: it is judged whole here,
  // whatever the connection does with its pages.
  if (abierto.tipo == Tipo::kLog && lugar == 0 && cuantos == kCabeceraDelLog) {
    const Bytes cabecera{static_cast<const unsigned char*>(destino),
                         static_cast<std::size_t>(cuantos)};
    std::optional<Dano> dano;
    if (const int codigo = juzgar(abierto, cabecera, dano)) return codigo;
    return dano ? SQLITE_IOERR_DATA : SQLITE_OK;
  }
  return SQLITE_OK;
}

int escribir(sqlite3_file* archivo, const void* origen, int cuantos, sqlite3_int64 lugar) {
  Abierto& abierto = de(archivo);
  const auto* bytes = static_cast<const unsigned char*>(origen);
  if (abierto.tipo == Tipo::kLog) {
    const std::optional<std::int64_t> leido = std::exchange(abierto.marco_leido, std::nullopt);
    if (es_pagina_de_marco(cuantos, lugar)) return escribir_marco(abierto, bytes, cuantos, lugar);
    if (lugar == 0 && cuantos == kCabeceraDelLog) return escribir_cabecera_del_log(abierto, bytes);
    if (lugar >= kCabeceraDelLog && cuantos == kCabeceraDelMarco) {
      return escribir_cabecera_de_marco(abierto, bytes, lugar, leido);
    }
    if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
    abierto.escrito.reset();
    return abierto.escribir(origen, cuantos, lugar);
  }
  // A converting connection writes to the database only what it copies from the log, stamped there
  // if it wrote it, and as it was written otherwise.
  if (abierto.tipo != Tipo::kBase || abierto.lectura != Lectura::kComprobada ||
      !es_tamano_de_pagina(cuantos) || lugar % cuantos != 0) {
    return abierto.escribir(origen, cuantos, lugar);
  }
  std::vector<unsigned char> sellada(bytes, bytes + cuantos);
  const auto numero = static_cast<std::uint32_t>(lugar / cuantos + 1);
  if (!se_puede_sellar(sellada, numero)) return SQLITE_IOERR_WRITE;
  sellar_pagina(sellada, numero);
  return abierto.escribir(sellada.data(), cuantos, lugar);
}

/// Refuses an open or a setting with a line that says why. The line is for a sqlite3 shell, which
/// shows only "unable to open database file" for an open that fails.
int rechazar(const std::string& texto) {
  sqlite3_log(SQLITE_CANTOPEN, "%s", texto.c_str());
  std::fprintf(stderr, "zundaliveras: %s\n", texto.c_str());
  return SQLITE_CANTOPEN;
}

/// A connection that cannot count on a write leaving the rest of its sector alone pads each commit
/// out to its sector, syncs the log to there, and writes the frame across that point in two parts.
/// The checksum in a frame's header covers its whole page, stamped, so the first part could not be
/// written right before the last came, after the sync: such a connection is refused.
int rechazar_sin_psow(const Abierto& abierto) {
  return rechazar(abierto.nombre_corto() +
                  ": psow=0 is refused: the checksums need every write to leave the rest of its "
                  "sector alone, as the disks that hold an installation do");
}

template <auto Metodo, class... Argumentos>
int delegar(sqlite3_file* archivo, Argumentos... argumentos) {
  sqlite3_file* real = de(archivo).real();
  return (real->pMethods->*Metodo)(real, argumentos...);
}

const sqlite3_io_methods kMetodos{
    .iVersion = 2,  // Without memory mapping, which would pass pages by without a check.
    .xClose = cerrar,
    .xRead = leer,
    .xWrite = escribir,
    .xTruncate =
        [](sqlite3_file* archivo, sqlite3_int64 largo) {
          Abierto& abierto = de(archivo);
          if (const int codigo = dejar_el_marco_en_curso(abierto)) return codigo;
          abierto.escrito.reset();
          return delegar<&sqlite3_io_methods::xTruncate>(archivo, largo);
        },
    .xSync =
        [](sqlite3_file* archivo, int opciones) {
          Abierto& abierto = de(archivo);
          if (abierto.tipo == Tipo::kLog) return sincronizar_log(abierto, opciones);
          return abierto.sincronizar(opciones);
        },
    .xFileSize =
        [](sqlite3_file* archivo, sqlite3_int64* tamano) {
          Abierto& abierto = de(archivo);
          const int codigo = delegar<&sqlite3_io_methods::xFileSize>(archivo, tamano);
          if (codigo != SQLITE_OK || abierto.tipo != Tipo::kLog) return codigo;
          // SQLite measures the log to recover it, and reads no header that it is too short for.
          std::optional<Dano> dano;
          if (const int juicio = juzgar_el_largo(abierto, largo_del_log(abierto, *tamano), dano)) {
            return juicio;
          }
          return dano ? SQLITE_IOERR_DATA : SQLITE_OK;
        },
    .xLock = delegar<&sqlite3_io_methods::xLock, int>,
    .xUnlock = delegar<&sqlite3_io_methods::xUnlock, int>,
    .xCheckReservedLock = delegar<&sqlite3_io_methods::xCheckReservedLock, int*>,
    .xFileControl =
        [](sqlite3_file* archivo, int operacion, void* argumento) {
          // What the connection is left with is what the caller reads back.
          if (operacion == SQLITE_FCNTL_POWERSAFE_OVERWRITE && *static_cast<int*>(argumento) == 0) {
            *static_cast<int*>(argumento) = 1;
            return rechazar_sin_psow(de(archivo));
          }
          return delegar<&sqlite3_io_methods::xFileControl>(archivo, operacion, argumento);
        },
    .xSectorSize = delegar<&sqlite3_io_methods::xSectorSize>,
    .xDeviceCharacteristics =
        [](sqlite3_file* archivo) {
          return delegar<&sqlite3_io_methods::xDeviceCharacteristics>(archivo) &
                 ~SQLITE_IOCAP_SUBPAGE_READ;
        },
    .xShmMap =
        [](sqlite3_file* archivo, int region, int tamano, int crecer, void volatile** memoria) {
          // The log's index is the database's file's, named for it; it grows as the log does.
          Abierto& abierto = de(archivo);
          const int codigo =
              delegar<&sqlite3_io_methods::xShmMap>(archivo, region, tamano, crecer, memoria);
          // Only an I/O error comes of a call of the system's, whose errno says what it met.
          if ((codigo & 0xFF) != SQLITE_IOERR) return codigo;
          return abierto.fallar(codigo, Accion::kEscribir, abierto.nombre_corto() + "-shm");
        },
    .xShmLock = delegar<&sqlite3_io_methods::xShmLock, int, int, int>,
    .xShmBarrier =
        [](sqlite3_file* archivo) {
          sqlite3_file* real = de(archivo).real();
          real->pMethods->xShmBarrier(real);
        },
    .xShmUnmap = delegar<&sqlite3_io_methods::xShmUnmap, int>,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

/// Why a file that is there may not be opened, if it may not. SQLite's open of a FIFO would not
/// wait, but its reads would. The database may be a link that an administrator made; the log and
/// the journals, which SQLite makes beside it in the folder that its group shares, are opened
/// through no link by SQLite itself, but would be written through another name of somebody's file.
std::optional<std::string> rechazo_de(sqlite3_filename nombre, int opciones) {
  struct stat estado {};
  if (nombre == nullptr) return std::nullopt;
  const bool propio = (opciones & (SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)) != 0;
  if ((propio ? lstat(nombre, &estado) : stat(nombre, &estado)) != 0) return std::nullopt;
  if (!S_ISREG(estado.st_mode) && !(propio && S_ISLNK(estado.st_mode))) {
    return std::string(nombre) + ": it is not a regular file";
  }
  if (propio && (S_ISLNK(estado.st_mode) || estado.st_nlink > 1)) {
    return std::string(nombre) +
           ": it is a link, and a file of the installation's own is never written through one";
  }
  return std::nullopt;
}

int abrir(sqlite3_vfs* vfs, sqlite3_filename nombre, sqlite3_file* archivo, int opciones,
          int* abiertas) {
  archivo->pMethods = nullptr;
  if (const std::optional<std::string> motivo = rechazo_de(nombre, opciones)) {
    return rechazar(*motivo);
  }
  const Tipo tipo = (opciones & SQLITE_OPEN_MAIN_DB) != 0 ? Tipo::kBase
                    : (opciones & SQLITE_OPEN_WAL) != 0   ? Tipo::kLog
                                                          : Tipo::kOtro;
  const Lectura lectura = *static_cast<const Lectura*>(vfs->pAppData);
  const auto espera =
      std::chrono::milliseconds{sqlite3_uri_int64(nombre, "espera", kEsperaPorDefecto.count())};
  auto* abierto = new (archivo)
      Abierto{.base = {}, .tipo = tipo, .lectura = lectura, .nombre = nombre, .espera = espera};
  sqlite3_file* real = abierto->real();
  real->pMethods = nullptr;
  const int codigo = por_defecto()->xOpen(por_defecto(), nombre, real, opciones, abiertas);
  if (real->pMethods == nullptr) {
    abierto->~Abierto();
    archivo->pMethods = nullptr;
    return codigo;
  }
  // SQLite reads whether to pad the log from the database's file.
  if (tipo == Tipo::kBase &&
      (real->pMethods->xDeviceCharacteristics(real) & SQLITE_IOCAP_POWERSAFE_OVERWRITE) == 0) {
    const int rechazo = rechazar_sin_psow(*abierto);
    real->pMethods->xClose(real);
    abierto->~Abierto();
    archivo->pMethods = nullptr;
    return rechazo;
  }
  if (const char* base = tipo == Tipo::kLog ? sqlite3_filename_database(nombre) : nullptr;
      base != nullptr && *base != '\0') {
    abierto->marcas.emplace(base);
    // Drawn from the system, which a fork does not copy as it copies SQLite's own generator.
    if (getrandom(&abierto->testigos, sizeof abierto->testigos, 0) !=
        static_cast<ssize_t>(sizeof abierto->testigos)) {
      real->pMethods->xClose(real);
      abierto->~Abierto();
      archivo->pMethods = nullptr;
      return SQLITE_CANTOPEN;
    }
  }
  archivo->pMethods = &kMetodos;
  return codigo;
}

/// The default one's file-system methods, reached with its own object.
void pasar_archivos_al_de_defecto(sqlite3_vfs& vfs) {
  vfs.xDelete = [](sqlite3_vfs*, const char* nombre, int sincronizar) {
    return por_defecto()->xDelete(por_defecto(), nombre, sincronizar);
  };
  vfs.xAccess = [](sqlite3_vfs*, const char* nombre, int pregunta, int* respuesta) {
    return por_defecto()->xAccess(por_defecto(), nombre, pregunta, respuesta);
  };
  vfs.xFullPathname = [](sqlite3_vfs*, const char* nombre, int cuantos, char* completo) {
    return por_defecto()->xFullPathname(por_defecto(), nombre, cuantos, completo);
  };
}

/// The default one's other methods, reached with its own object.
void pasar_el_resto_al_de_defecto(sqlite3_vfs& vfs) {
  vfs.xDlOpen = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xDlOpen(por_defecto(), nombre);
  };
  vfs.xDlError = [](sqlite3_vfs*, int cuantos, char* texto) {
    por_defecto()->xDlError(por_defecto(), cuantos, texto);
  };
  vfs.xDlSym = [](sqlite3_vfs*, void* libreria, const char* simbolo) {
    return por_defecto()->xDlSym(por_defecto(), libreria, simbolo);
  };
  vfs.xDlClose = [](sqlite3_vfs*, void* libreria) {
    por_defecto()->xDlClose(por_defecto(), libreria);
  };
  vfs.xRandomness = [](sqlite3_vfs*, int cuantos, char* bytes) {
    return por_defecto()->xRandomness(por_defecto(), cuantos, bytes);
  };
  vfs.xSleep = [](sqlite3_vfs*, int microsegundos) {
    return por_defecto()->xSleep(por_defecto(), microsegundos);
  };
  vfs.xCurrentTime = [](sqlite3_vfs*, double* ahora) {
    return por_defecto()->xCurrentTime(por_defecto(), ahora);
  };
  vfs.xGetLastError = [](sqlite3_vfs*, int cuantos, char* texto) {
    return por_defecto()->xGetLastError(por_defecto(), cuantos, texto);
  };
  vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* ahora) {
    return por_defecto()->xCurrentTimeInt64(por_defecto(), ahora);
  };
  vfs.xSetSystemCall = [](sqlite3_vfs*, const char* nombre, sqlite3_syscall_ptr llamada) {
    return por_defecto()->xSetSystemCall(por_defecto(), nombre, llamada);
  };
  vfs.xGetSystemCall = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xGetSystemCall(por_defecto(), nombre);
  };
  vfs.xNextSystemCall = [](sqlite3_vfs*, const char* nombre) {
    return por_defecto()->xNextSystemCall(por_defecto(), nombre);
  };
}

constexpr std::array kLecturas{Lectura::kComprobada, Lectura::kComprobadaOAntigua,
                               Lectura::kSinComprobar};
constexpr std::array kNombres{"zundaliveras-sumas", "zundaliveras-sumas-o-antiguas",
                              "zundaliveras-sumas-sin-comprobar"};

sqlite3_vfs hacer_vfs(std::size_t cual) {
  sqlite3_vfs vfs = *por_defecto();
  vfs.szOsFile = static_cast<int>(kLugarDelReal) + por_defecto()->szOsFile;
  vfs.zName = kNombres[cual];
  vfs.pNext = nullptr;
  vfs.pAppData = const_cast<Lectura*>(&kLecturas[cual]);
  vfs.xOpen = abrir;
  pasar_archivos_al_de_defecto(vfs);
  pasar_el_resto_al_de_defecto(vfs);
  return vfs;
}

std::array<sqlite3_vfs, kLecturas.size()> registrar() {
  std::array<sqlite3_vfs, kLecturas.size()> vfs{hacer_vfs(0), hacer_vfs(1), hacer_vfs(2)};
  return vfs;
}

}  // namespace

Abierto* propio(sqlite3* base, int pregunta) {
  sqlite3_file* archivo = nullptr;
  if (sqlite3_file_control(base, "main", pregunta, &archivo) != SQLITE_OK || archivo == nullptr ||
      archivo->pMethods != &kMetodos) {
    return nullptr;
  }
  return &de(archivo);
}

const char* vfs_con_sumas(Lectura lectura) {
  static std::array<sqlite3_vfs, kLecturas.size()> vfs = registrar();
  [[maybe_unused]] static const bool registrados = [] {
    for (sqlite3_vfs& uno : vfs) sqlite3_vfs_register(&uno, 0);
    return true;
  }();
  const auto cual =
      static_cast<std::size_t>(std::ranges::find(kLecturas, lectura) - kLecturas.begin());
  return kNombres[cual];
}

}  // namespace zun::gestor

#ifdef ZUN_EXTENSION_DE_SQLITE
/// Loaded into the sqlite3 shell, makes the VFS that checks every page its default one, so that
/// the databases it opens next, and the copies it makes, are read and written through it. It
/// refuses a connection that already has a database file open, as its main one or attached: that
/// one goes on without checksums, and what it wrote would read as damage. Temporary and in-memory
/// databases have no file.
extern "C" __attribute__((visibility("default"))) int sqlite3_zundaliverassumas_init(
    sqlite3* base, char** mensaje, const sqlite3_api_routines* rutinas) {
  SQLITE_EXTENSION_INIT2(rutinas);
  for (int i = 0; const char* nombre = sqlite3_db_name(base, i); ++i) {
    if (const char* abierta = sqlite3_db_filename(base, nombre); abierta != nullptr && *abierta) {
      *mensaje = sqlite3_mprintf(
          "the checksums must be loaded before the database is opened (.load, then .open): "
          "%s is open without them",
          abierta);
      return SQLITE_ERROR;
    }
  }
  const int codigo =
      sqlite3_vfs_register(sqlite3_vfs_find(zun::gestor::vfs_con_sumas()), /*makeDflt=*/1);
  return codigo == SQLITE_OK ? SQLITE_OK_LOAD_PERMANENTLY : codigo;
}
#endif
