#include "plataforma/gestor/danos.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/gestor/abierto.h"
#include "plataforma/gestor/log.h"
#include "plataforma/gestor/marcas.h"
#include "plataforma/gestor/pagina.h"

namespace zun::gestor {
namespace {

constexpr const char* kNoCoincide = " is damaged: its checksum does not match";

std::string nombre_de(const char* ruta) {
  const std::string completa = ruta == nullptr ? "" : ruta;
  return completa.substr(completa.rfind('/') + 1);
}

/// The page of `marco`, frame `numero` of the log `nombre`, where it fails its sum.
std::optional<std::string> dano_en_la_pagina(const Abierto& log, const std::string& nombre,
                                             Bytes marco, Marco numero) {
  const std::uint32_t pagina = leer32(marco.data());
  if (es_integra(marco.subspan(kCabeceraDelMarco), pagina, log.lectura)) return std::nullopt;
  return "page " + std::to_string(pagina) + " in frame " + std::to_string(numero) + " of " +
         nombre + kNoCoincide;
}

/// What the recovery of the log finds damaged within what was synced: its header, its end, or a
/// frame, in which the page may be what is damaged, as `roto` holds it.
std::string dano_en_lo_sincronizado(const Abierto& log, const std::string& nombre, const Dano& dano,
                                    Bytes roto) {
  switch (dano.en) {
    case Dano::En::kCabecera:
      return "the header of " + nombre +
             " is damaged: the frames synced after it do not follow from it";
    case Dano::En::kLargo:
      return nombre + " is damaged: it is shorter than what was synced";
    case Dano::En::kMarco:
      break;
  }
  if (!roto.empty()) {
    if (auto en_su_pagina = dano_en_la_pagina(log, nombre, roto, dano.marco)) return *en_su_pagina;
  }
  return "frame " + std::to_string(dano.marco) + " of " + nombre + kNoCoincide;
}

/// What is damaged in the log: what its recovery finds damaged within what was synced, or else a
/// page of the frames that it takes.
std::optional<std::string> dano_en_el_log(Abierto& log, const std::string& nombre) {
  std::int64_t tamano = 0;
  if (log.medir(tamano) != SQLITE_OK) return std::nullopt;
  tamano = largo_del_log(log, tamano);
  std::optional<Dano> dano;
  if (tamano <= kCabeceraDelLog) {
    if (juzgar_el_largo(log, tamano, dano) != SQLITE_OK || !dano) return std::nullopt;
    return dano_en_lo_sincronizado(log, nombre, *dano, {});
  }
  std::array<unsigned char, kCabeceraDelLog> cabecera{};
  std::vector<unsigned char> roto;
  if (log.leer(cabecera.data(), kCabeceraDelLog, 0) != SQLITE_OK ||
      juzgar(log, cabecera, dano, &roto) != SQLITE_OK) {
    return std::nullopt;
  }
  if (dano) return dano_en_lo_sincronizado(log, nombre, *dano, roto);
  const std::optional<Log> datos = log_de(cabecera);
  if (!datos) return std::nullopt;
  for (Cadena cadena(log, *datos, 0, datos->suma); cadena.avanzar();) {
    if (auto en_su_pagina = dano_en_la_pagina(log, nombre, cadena.marco(), cadena.numero())) {
      return en_su_pagina;
    }
  }
  return std::nullopt;
}

std::optional<std::string> dano_en_la_base(Abierto& base, const std::string& nombre) {
  std::array<unsigned char, kCabeceraDeLaBase> cabecera{};
  std::int64_t tamano = 0;
  if (base.leer(cabecera.data(), kCabeceraDeLaBase, 0) != SQLITE_OK ||
      base.medir(tamano) != SQLITE_OK) {
    return std::nullopt;
  }
  const std::uint32_t dicho = std::uint32_t{cabecera[16]} << 8 | cabecera[17];
  const std::int64_t tamano_de_pagina = dicho == 1 ? 65536 : dicho;
  if (!es_tamano_de_pagina(tamano_de_pagina)) return std::nullopt;
  std::vector<unsigned char> pagina(static_cast<std::size_t>(tamano_de_pagina));
  // The last page may be cut short, and is read with zeros after its end.
  for (std::int64_t lugar = 0; lugar < tamano; lugar += tamano_de_pagina) {
    const int codigo = base.leer(pagina.data(), tamano_de_pagina, lugar);
    if (codigo != SQLITE_OK && codigo != SQLITE_IOERR_SHORT_READ) break;
    const auto numero = static_cast<std::uint32_t>(lugar / tamano_de_pagina + 1);
    if (!es_integra(pagina, numero, base.lectura)) {
      return "page " + std::to_string(numero) + " of " + nombre + kNoCoincide;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string describir_dano(sqlite3* base) {
  const std::string nombre = nombre_de(sqlite3_db_filename(base, "main"));
  Abierto* log = propio(base, SQLITE_FCNTL_JOURNAL_POINTER);
  Abierto* archivo = propio(base, SQLITE_FCNTL_FILE_POINTER);
  std::optional<std::string> danado;
  if (log != nullptr) danado = dano_en_el_log(*log, nombre + "-wal");
  if (!danado && archivo != nullptr) danado = dano_en_la_base(*archivo, nombre);
  return danado.value_or("a stored page is damaged: its checksum does not match");
}

std::string describir_fallo(sqlite3* base, int codigo) {
  if (codigo == SQLITE_IOERR_DATA) return describir_dano(base);
  // A failure noted earlier on the other file, and answered then, is not this one.
  const FalloDeDisco* ultimo = nullptr;
  for (const int pregunta : {SQLITE_FCNTL_JOURNAL_POINTER, SQLITE_FCNTL_FILE_POINTER}) {
    const Abierto* archivo = propio(base, pregunta);
    if (archivo != nullptr && archivo->fallo && archivo->fallo->codigo == codigo &&
        (ultimo == nullptr || archivo->fallo->cuando > ultimo->cuando)) {
      ultimo = &*archivo->fallo;
    }
  }
  return ultimo != nullptr ? describir(*ultimo) : sqlite3_errstr(codigo);
}

}  // namespace zun::gestor
