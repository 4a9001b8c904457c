// Power cuts and kills. Until a sync returns, the disk may keep any part of what was written since
// the last one; a station may die between any two of its writes. Whatever is left, the next start
// takes the installation back by itself, with everything that was answered and synced in it.
#include <grp.h>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "COPYS/servicios.h"
#include "plataforma/gestor/log.h"
#include "plataforma/gestor/sumas.h"
#include "programa/operaciones/caja.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/escrituras.h"
#include "tests/plataforma/gestor/marcas.h"
#include "tests/plataforma/gestor/plana.h"

namespace zun {
namespace {

using enum Estado;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
namespace fs = std::filesystem;
using Archivos = std::map<std::string, std::string>;

/// The `numero`-th record of a series: eight bytes, of which the first six are a unique key.
std::string registro(char serie, int numero) {
  std::array<char, 9> bytes{};
  std::snprintf(bytes.data(), bytes.size(), "%c%05dzz", serie, numero);
  return {bytes.data(), 8};
}

/// What a power cut leaves. Of each file, the disk kept, for each block written since its last
/// sync, the block as it was then, or as any write since left it, as a generator with `semilla`
/// picks, and the length before or after. Of the changes to names (a file's first appearance, a
/// link, a rename, a removal) it kept those that a sync of their folder followed, and of the rest
/// the first few, in order, as a journaling file system keeps them.
struct Corte {
  std::uint64_t semilla;
  std::size_t evento;  ///< The events before this one reached the system.
  std::size_t bloque;  ///< What the disk writes whole.
  bool con_ceros;      ///< A block that it did not keep reads as zeros where it was to change.
};

std::ostream& operator<<(std::ostream& salida, const Corte& corte) {
  return salida << "cut at event " << corte.evento << ", seed " << corte.semilla << ", blocks of "
                << corte.bloque << (corte.con_ceros ? ", zeros" : ", earlier bytes");
}

/// A file after the events before a cut, whatever names it had: as it was at its last sync, and
/// the writes since.
struct Historia {
  std::string sincronizado;
  std::string escrito;
  std::size_t largo_escrito = 0;  ///< Less than the written bytes where a truncation came after.
  bool pendiente = false;         ///< Whether anything happened to it since its last sync.
  std::vector<std::pair<std::size_t, std::string>> cambios;  ///< Written since the sync.
};

void escribir_en(std::string& bytes, std::size_t lugar, const std::string& nuevos) {
  if (bytes.size() < lugar + nuevos.size()) bytes.resize(lugar + nuevos.size());
  bytes.replace(lugar, nuevos.size(), nuevos);
}

/// What one change did to names: each name now stands for a file, or for none.
struct CambioDeNombres {
  std::vector<std::pair<std::string, std::optional<std::size_t>>> nombres;
  bool sincronizado = false;  ///< Whether a sync of its folder followed it.
};

/// The files that the events before a cut wrote, by number, and the changes to their names.
struct Pasado {
  std::vector<Historia> archivos;
  std::map<std::string, std::size_t> al_inicio;
  std::vector<CambioDeNombres> cambios;
};

std::string carpeta_de(const std::string& nombre) { return fs::path(nombre).parent_path(); }

Pasado pasado(const Archivos& inicio, const std::vector<Evento>& eventos, std::size_t hasta) {
  Pasado pasado;
  for (const auto& [nombre, bytes] : inicio) {
    pasado.al_inicio[nombre] = pasado.archivos.size();
    pasado.archivos.push_back({.sincronizado = bytes});
  }
  // Which file each name stands for as the system sees it, every change made.
  std::map<std::string, std::size_t> nombres = pasado.al_inicio;
  const auto cambiar = [&](std::vector<std::pair<std::string, std::optional<std::size_t>>> uno) {
    for (const auto& [nombre, archivo] : uno) {
      if (archivo) {
        nombres[nombre] = *archivo;
      } else {
        nombres.erase(nombre);
      }
    }
    pasado.cambios.push_back({.nombres = std::move(uno)});
  };
  for (std::size_t i = 0; i < hasta; ++i) {
    const Evento& evento = eventos[i];
    const auto nombrado = nombres.find(evento.archivo);
    switch (evento.tipo) {
      case Evento::Tipo::kPromesa:
        continue;
      case Evento::Tipo::kSincroniaDeCarpeta:
        for (CambioDeNombres& cambio : pasado.cambios) {
          cambio.sincronizado |= carpeta_de(cambio.nombres.front().first) == evento.archivo;
        }
        continue;
      case Evento::Tipo::kBorrado:
        if (nombrado != nombres.end()) cambiar({{evento.archivo, std::nullopt}});
        continue;
      case Evento::Tipo::kEnlace:
      case Evento::Tipo::kRenombre:
        if (nombrado == nombres.end()) continue;
        if (evento.tipo == Evento::Tipo::kEnlace) {
          cambiar({{evento.bytes, nombrado->second}});
        } else {
          cambiar({{evento.bytes, nombrado->second}, {evento.archivo, std::nullopt}});
        }
        continue;
      default:
        break;
    }
    if (nombrado == nombres.end()) {
      cambiar({{evento.archivo, pasado.archivos.size()}});
      pasado.archivos.emplace_back();
    }
    Historia& archivo = pasado.archivos[nombres.at(evento.archivo)];
    if (evento.tipo == Evento::Tipo::kSincronia) {
      if (std::exchange(archivo.pendiente, false)) {
        archivo.escrito.resize(archivo.largo_escrito);
        archivo.sincronizado = std::move(archivo.escrito);
        archivo.cambios.clear();
      }
      continue;
    }
    if (!std::exchange(archivo.pendiente, true)) {
      archivo.escrito = archivo.sincronizado;
      archivo.largo_escrito = archivo.sincronizado.size();
    }
    // A truncation that may not have happened leaves the bytes after it as they were.
    if (evento.tipo == Evento::Tipo::kEscritura) {
      escribir_en(archivo.escrito, evento.lugar, evento.bytes);
      archivo.cambios.emplace_back(evento.lugar, evento.bytes);
      archivo.largo_escrito = std::max(archivo.largo_escrito, evento.lugar + evento.bytes.size());
    } else {
      if (archivo.escrito.size() < evento.lugar) archivo.escrito.resize(evento.lugar);
      archivo.largo_escrito = evento.lugar;
    }
  }
  return pasado;
}

/// A file's bytes as a power cut leaves them.
std::string imagen_de(const Historia& historia, const Corte& corte, std::mt19937_64& azar) {
  const auto moneda = [&] { return (azar() & 1) != 0; };
  std::string bytes = historia.sincronizado;
  if (!historia.pendiente) return bytes;
  bytes.resize(std::max(bytes.size(), historia.escrito.size()));
  std::string sin_escribir = bytes;
  // Each block as it was before each write since the sync that changed it.
  std::map<std::size_t, std::vector<std::string>> anteriores;
  std::string paso = bytes;
  for (const auto& [lugar, nuevos] : historia.cambios) {
    if (nuevos.empty()) continue;
    if (corte.con_ceros) std::fill_n(sin_escribir.begin() + lugar, nuevos.size(), '\0');
    for (std::size_t b = lugar / corte.bloque; b <= (lugar + nuevos.size() - 1) / corte.bloque;
         ++b) {
      std::vector<std::string>& versiones = anteriores[b];
      // The first stands for the block as it was at the sync, filled in below.
      versiones.push_back(versiones.empty() ? std::string{}
                                            : paso.substr(b * corte.bloque, corte.bloque));
    }
    escribir_en(paso, lugar, nuevos);
  }
  for (auto& [b, versiones] : anteriores) {
    const std::size_t desde = b * corte.bloque;
    const std::size_t largo = std::min(corte.bloque, bytes.size() - desde);
    versiones.front() = sin_escribir.substr(desde, largo);
    // Half of the time the last write, else what was there before one of them.
    std::uniform_int_distribution<std::size_t> anterior{0, versiones.size() - 1};
    bytes.replace(desde, largo, moneda() ? paso.substr(desde, largo) : versiones[anterior(azar)]);
  }
  bytes.resize(moneda() ? historia.largo_escrito : historia.sincronizado.size());
  return bytes;
}

/// The folder's files as a power cut leaves them. The `-shm` files are not among them: SQLite
/// makes them again.
Archivos imagen(const Archivos& inicio, const std::vector<Evento>& eventos, const Corte& corte) {
  std::mt19937_64 azar{corte.semilla};
  const Pasado antes = pasado(inicio, eventos, corte.evento);
  const auto sin_sincronizar = static_cast<std::size_t>(
      std::ranges::count(antes.cambios, false, &CambioDeNombres::sincronizado));
  std::size_t quedan = std::uniform_int_distribution<std::size_t>{0, sin_sincronizar}(azar);
  std::map<std::string, std::size_t> nombres = antes.al_inicio;
  for (const CambioDeNombres& cambio : antes.cambios) {
    if (!cambio.sincronizado && quedan == 0) continue;
    if (!cambio.sincronizado) --quedan;
    for (const auto& [nombre, archivo] : cambio.nombres) {
      if (archivo) {
        nombres[nombre] = *archivo;
      } else {
        nombres.erase(nombre);
      }
    }
  }
  std::map<std::size_t, std::string> bytes;
  Archivos archivos;
  for (const auto& [nombre, archivo] : nombres) {
    if (!bytes.contains(archivo)) bytes[archivo] = imagen_de(antes.archivos[archivo], corte, azar);
    archivos[nombre] = bytes[archivo];
  }
  return archivos;
}

/// The bytes of a file.
std::string contenido_de(const fs::path& ruta) {
  std::ifstream archivo(ruta, std::ios::binary);
  return (std::ostringstream{} << archivo.rdbuf()).str();
}

/// How the file of marks leaves its name while stations have it open: removed, or replaced by a
/// copy of itself.
enum class Reemplazo { kBorrado, kCopia };

class Cortes : public Ventanilla {
 protected:
  Cortes() { preparar(); }
  ~Cortes() override { fs::remove_all(imagen_); }

  static constexpr std::string_view kSincronizado = "A00000aa";

  /// Makes the file of the tests, with one record synced.
  void preparar() {
    crear_con_uno();
    reiniciar();
  }

  static void crear_con_uno() {
    EXPECT_EQ(Btrv{}.crear(kRuta, Estructura{8, {llave_unica({{1, 6}})}}.codificar()), kCorrecto);
    Bloque uno;
    EXPECT_EQ(uno.abrir(), kCorrecto);
    EXPECT_EQ(uno.insertar(kSincronizado), kCorrecto);
    EXPECT_EQ(uno.cerrar(), kCorrecto);
  }

  /// Opens the images of `cuantas` cuts among the events of a recording, each on a fresh copy,
  /// and expects none to be refused and none to lack a record that was promised before its cut.
  void cortar(const Grabacion& grabacion, std::uint64_t semilla, int cuantas);

  /// Begins a transaction that inserts `cuantos` records of a series, and ends it.
  static Estado insertar_en_una_transaccion(Bloque& bloque, char serie, int cuantos) {
    if (const Estado estado = iniciar(); estado != kCorrecto) return estado;
    for (int i = 0; i < cuantos; ++i) {
      if (const Estado estado = bloque.insertar(registro(serie, i)); estado != kCorrecto) {
        return estado;
      }
    }
    return terminar();
  }

  static void prometer_serie(char serie, int cuantos) {
    for (int i = 0; i < cuantos; ++i) Grabacion::prometer(kRuta, registro(serie, i));
  }

  /// Whether the next start refuses the installation: a status 2, or a damage message.
  bool rehusa(const std::set<std::string>& rutas,
              std::map<std::string, std::set<std::string>>& leidos);

  /// Two stations write while the file of marks leaves its name, and a third after it; then one
  /// starts the log over, if `reinicio`, or a fourth is killed at its mark; and the images of 300
  /// cuts are opened.
  void con_las_marcas_reemplazadas(Reemplazo reemplazo, bool reinicio, std::uint64_t semilla);

  const fs::path imagen_ = raiz_.native() + "-imagen";
};

bool Cortes::rehusa(const std::set<std::string>& rutas,
                    std::map<std::string, std::set<std::string>>& leidos) {
  reiniciar();
  CaptureStderr();
  bool rehusada = false;
  for (const std::string& ruta : rutas) {
    Bloque archivo;
    rehusada |= archivo.abrir(Modo::kLectura, ruta) == kErrorDeDisco;
    archivo.cerrar();
    const std::vector<std::string> registros = leer_ruta(ruta);
    leidos[ruta] = {registros.begin(), registros.end()};
  }
  const std::string avisos = GetCapturedStderr();
  if (!avisos.empty()) std::cerr << avisos;
  return rehusada || avisos.find("damaged") != std::string::npos;
}

void Cortes::cortar(const Grabacion& grabacion, std::uint64_t semilla, int cuantas) {
  const std::vector<Evento> eventos = grabacion.eventos();
  std::set<std::string> rutas{std::string(kRuta)};
  for (const Evento& evento : eventos) {
    if (evento.tipo == Evento::Tipo::kPromesa) rutas.insert(evento.archivo);
  }
  std::mt19937_64 azar{semilla};
  // A cut falls before a write, a sync or the end, after every promise made before it; half of
  // them just before a sync, when most is unsynced.
  std::vector<std::size_t> puntos{eventos.size()};
  std::vector<std::size_t> sincronias;
  for (std::size_t i = 0; i < eventos.size(); ++i) {
    if (eventos[i].tipo != Evento::Tipo::kPromesa) puntos.push_back(i);
    if (eventos[i].tipo == Evento::Tipo::kSincronia ||
        eventos[i].tipo == Evento::Tipo::kSincroniaDeCarpeta) {
      sincronias.push_back(i);
    }
  }
  const auto uno_de = [&](const std::vector<std::size_t>& lugares) {
    return lugares[std::uniform_int_distribution<std::size_t>{0, lugares.size() - 1}(azar)];
  };
  int rehusadas = 0;
  int con_perdidas = 0;
  for (int vez = 0; vez < cuantas; ++vez) {
    const Corte corte{.semilla = azar(),
                      .evento = uno_de(vez % 8 < 4 || sincronias.empty() ? puntos : sincronias),
                      .bloque = vez % 2 == 0 ? 4096U : 512U,
                      .con_ceros = vez / 2 % 2 == 1};
    fs::remove_all(imagen_);
    for (const auto& [nombre, bytes] : imagen(grabacion.inicio(), eventos, corte)) {
      fs::create_directories((imagen_ / nombre).parent_path());
      std::ofstream(imagen_ / nombre, std::ios::binary) << bytes;
    }
    ajustar("ZUNDALIVERAS_RAIZ", imagen_);
    std::map<std::string, std::set<std::string>> leidos;
    if (rehusa(rutas, leidos)) {
      ++rehusadas;
      ADD_FAILURE() << "refused after a " << corte;
      continue;
    }
    int perdidos = 0;
    for (std::size_t i = 0; i < corte.evento; ++i) {
      const Evento& promesa = eventos[i];
      if (promesa.tipo == Evento::Tipo::kPromesa &&
          !leidos[promesa.archivo].contains(promesa.bytes)) {
        ++perdidos;
      }
    }
    if (perdidos > 0) {
      ++con_perdidas;
      ADD_FAILURE() << perdidos << " promised records lost after a " << corte;
    }
  }
  std::cout << cuantas << " images of " << eventos.size() << " events: " << rehusadas
            << " refused, " << con_perdidas << " with promised records lost\n";
}

// Several operations at the window, each a transaction of its own across several files.
TEST_F(Cortes, ATellerOperationInFlight) {
  cargar("FCTTA02",
         RegCajero{.llave = {"0001", "005", "ROSA"}, .cuenta_contable = {"1101", "", "CAJA"}});
  reiniciar();
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          for (int vez = 0; vez < 10; ++vez) {
                            operacion_.num_operacion.incrementar();
                            llamar_y_cancelar("OZUNR08", area_, operacion_, tipo_, cliente_,
                                              parametro_, cuenta_, moneda_);
                            ASSERT_FALSE(area_.cancelado());
                            for (const std::string& movimiento : leer_ruta(ruta_de("OZUNA03"))) {
                              Grabacion::prometer(ruta_de("OZUNA03"), movimiento);
                            }
                          }
                        }};
  ASSERT_TRUE(estacion.terminar());
  cortar(grabacion, 1, 200);
}

// Nothing syncs what was written in normal mode before its file is closed.
TEST_F(Cortes, NormalModeInsertsBeforeTheirClose) {
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          Bloque uno;
                          for (const char serie : {'B', 'C', 'D'}) {
                            ASSERT_EQ(uno.abrir(), kCorrecto);
                            for (int i = 0; i < 25; ++i) {
                              ASSERT_EQ(uno.insertar(registro(serie, i)), kCorrecto);
                            }
                            ASSERT_EQ(uno.cerrar(), kCorrecto);
                            prometer_serie(serie, 25);
                          }
                        }};
  ASSERT_TRUE(estacion.terminar());
  cortar(grabacion, 2, 100);
}

// A station's normal end stores what it wrote in accelerated mode.
TEST_F(Cortes, AnAcceleratedBatchBeingStored) {
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(Modo::kAcelerado), kCorrecto);
                          for (int i = 0; i < 400; ++i) {
                            ASSERT_EQ(uno.insertar(registro('B', i)), kCorrecto);
                          }
                          std::exit(0);
                        }};
  ASSERT_TRUE(estacion.terminar());
  prometer_serie('B', 400);
  cortar(grabacion, 3, 100);
}

// A station that starts on an empty folder makes the installation's database, its first file and
// a record in it.
TEST_F(Cortes, ANewInstallation) {
  const fs::path raiz = raiz_ / "nueva";
  fs::create_directory(raiz);
  ajustar("ZUNDALIVERAS_RAIZ", raiz);
  const Grabacion grabacion{raiz};
  OtraEstacion estacion{*this, [&](const Enlace&) {
                          crear_con_uno();
                          Grabacion::prometer(kRuta, kSincronizado);
                        }};
  ASSERT_TRUE(estacion.terminar());
  cortar(grabacion, 6, 800);
}

/// Copies the log into the database, as any connection may.
void copiar_el_log(const fs::path& raiz) {
  sqlite3* plana = conectar_con_sumas(raiz / "archivos.db");
  ejecutar(plana, "PRAGMA wal_checkpoint");
  sqlite3_close(plana);
}

// Transactions, the log copied into the database between them, and the log started over after it.
TEST_F(Cortes, ACheckpoint) {
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion estacion{*this, [&](const Enlace& enlace) {
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(), kCorrecto);
                          for (const char serie : {'B', 'C', 'D', 'E'}) {
                            ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 40), kCorrecto);
                            prometer_serie(serie, 40);
                            if (serie == 'C') {
                              enlace.avisar();
                              ASSERT_TRUE(enlace.esperar());
                            }
                          }
                        }};
  ASSERT_TRUE(estacion.esperar());
  copiar_el_log(raiz_);
  estacion.avisar();
  ASSERT_TRUE(estacion.terminar());
  cortar(grabacion, 4, 100);
}

// After the whole log was copied, the next commit starts it over in place: the frames of the log
// before lie beyond its end, with another salt.
TEST_F(Cortes, ALogStartedOver) {
  OtraEstacion estacion{*this, [&](const Enlace& enlace) {
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(), kCorrecto);
                          for (char serie = 'B'; serie < 'P'; ++serie) {
                            ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 30), kCorrecto);
                          }
                          enlace.avisar();
                          ASSERT_TRUE(enlace.esperar());
                          for (const char serie : {'a', 'b', 'c'}) {
                            ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 5), kCorrecto);
                            prometer_serie(serie, 5);
                          }
                        }};
  ASSERT_TRUE(estacion.esperar());
  copiar_el_log(raiz_);
  const Grabacion grabacion{raiz_};
  for (char serie = 'B'; serie < 'P'; ++serie) prometer_serie(serie, 30);
  estacion.avisar();
  ASSERT_TRUE(estacion.terminar());
  cortar(grabacion, 5, 100);
}

// Two stations write in turn while a third copies the log into the database, and so starts it over,
// as often as it can.
TEST_F(Cortes, TwoStationsWritingInTurnWhileAThirdCopiesTheLog) {
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  const auto escritora = [&](char primera) {
    return [&, primera](const Enlace& enlace) {
      Bloque uno;
      ASSERT_EQ(uno.abrir(), kCorrecto);
      for (int vez = 0; vez < 6; ++vez) {
        ASSERT_TRUE(enlace.esperar());
        const char serie = static_cast<char>(primera + vez);
        ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 20), kCorrecto);
        prometer_serie(serie, 20);
        enlace.avisar();
      }
    };
  };
  OtraEstacion copiadora{*this, [&](const Enlace& enlace) {
                           sqlite3* plana = conectar_con_sumas(raiz_ / "archivos.db");
                           sqlite3_busy_timeout(plana, 100);
                           enlace.avisar();
                           for (int vez = 0; !enlace.hay_aviso(); ++vez) {
                             sqlite3_wal_checkpoint_v2(plana, "main",
                                                       vez % 3 == 2 ? SQLITE_CHECKPOINT_RESTART
                                                                    : SQLITE_CHECKPOINT_PASSIVE,
                                                       nullptr, nullptr);
                             std::this_thread::sleep_for(std::chrono::milliseconds{2});
                           }
                           sqlite3_close(plana);
                         }};
  ASSERT_TRUE(copiadora.esperar());
  OtraEstacion una{*this, escritora('B')};
  OtraEstacion otra{*this, escritora('b')};
  for (int vez = 0; vez < 6; ++vez) {
    una.avisar();
    ASSERT_TRUE(una.esperar());
    otra.avisar();
    ASSERT_TRUE(otra.esperar());
  }
  EXPECT_TRUE(una.terminar());
  EXPECT_TRUE(otra.terminar());
  copiadora.avisar();
  EXPECT_TRUE(copiadora.terminar());
  cortar(grabacion, 6, 300);
}

/// A record of `kGrande` bytes, whose first six are a unique key: a batch of them is larger than a
/// station's cache.
constexpr std::size_t kGrande = 30'000;
constexpr int kGrandes = 620;

std::string grande(char serie, int numero) {
  return registro(serie, numero) + std::string(kGrande - 8, static_cast<char>('a' + numero % 26));
}

// A batch in accelerated mode larger than the cache, closed, then a clean exit; a transaction
// larger than the cache, aborted, whose station then writes again while another commits; a plain
// reader holding the log all the while.
TEST_F(Cortes, ABatchAndAnAbortedTransactionThatSpilledTheCache) {
  EXPECT_EQ(Btrv{}.crear(kOtraRuta, Estructura{kGrande, {llave_unica({{1, 6}})}}.codificar()),
            kCorrecto);
  reiniciar();
  const auto lectora = lectora_plana(*this, raiz_ / "archivos.db");
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion lote{*this, [&](const Enlace&) {
                      Bloque grandes;
                      grandes.datos = std::string(kGrande, ' ');
                      ASSERT_EQ(grandes.abrir(Modo::kAcelerado, kOtraRuta), kCorrecto);
                      for (int i = 0; i < kGrandes; ++i) {
                        ASSERT_EQ(grandes.insertar(grande('G', i)), kCorrecto);
                      }
                      ASSERT_EQ(grandes.cerrar(), kCorrecto);
                      for (int i = 0; i < kGrandes; ++i)
                        Grabacion::prometer(kOtraRuta, grande('G', i));
                      std::exit(0);
                    }};
  ASSERT_TRUE(lote.terminar());
  const auto escritora = [&](char primera, bool derrama) {
    return [&, primera, derrama](const Enlace&) {
      if (derrama) {
        Bloque grandes;
        grandes.datos = std::string(kGrande, ' ');
        ASSERT_EQ(grandes.abrir(Modo::kNormal, kOtraRuta), kCorrecto);
        ASSERT_EQ(iniciar(), kCorrecto);
        for (int i = 0; i < kGrandes; ++i) {
          ASSERT_EQ(grandes.insertar(grande('H', i)), kCorrecto);
        }
        ASSERT_EQ(abortar(), kCorrecto);
        ASSERT_EQ(grandes.cerrar(), kCorrecto);
      }
      Bloque uno;
      ASSERT_EQ(uno.abrir(), kCorrecto);
      for (int vez = 0; vez < 8; ++vez) {
        const char serie = static_cast<char>(primera + vez);
        ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 5), kCorrecto);
        prometer_serie(serie, 5);
      }
    };
  };
  OtraEstacion abortada{*this, escritora('B', true)};
  OtraEstacion otra{*this, escritora('b', false)};
  EXPECT_TRUE(abortada.terminar());
  EXPECT_TRUE(otra.terminar());
  // The batch went through the log past a station's cache, of 16 MiB, and fills about 19 MiB of
  // it; the aborted transaction spilled after it.
  EXPECT_GT(fs::file_size(raiz_ / "archivos.db-wal"), 20U << 20);
  lectora->matar();
  cortar(grabacion, 8, 100);
}

/// A station that commits a transaction of five records of a new series at each signal, and
/// answers it, until the test kills it.
std::function<void(const Enlace&)> escritora_a_cada_aviso(char primera) {
  return [primera](const Enlace& enlace) {
    Bloque uno;
    ASSERT_EQ(uno.abrir(), kCorrecto);
    for (char serie = primera; enlace.esperar(); ++serie) {
      ASSERT_EQ(iniciar(), kCorrecto);
      for (int i = 0; i < 5; ++i) ASSERT_EQ(uno.insertar(registro(serie, i)), kCorrecto);
      ASSERT_EQ(terminar(), kCorrecto);
      for (int i = 0; i < 5; ++i) Grabacion::prometer(kRuta, registro(serie, i));
      enlace.avisar();
    }
  };
}

/// Lets the station commit once, and waits for its answer.
void una_confirmacion(OtraEstacion& estacion) {
  estacion.avisar();
  ASSERT_TRUE(estacion.esperar());
}

// One station starts the log over after it was copied whole: it clears the mark, and syncs that
// clearing before it writes the new header. Inside that sync, another station syncs the log that
// it wrote its commits to before, unmarked, as the close of a file of normal mode does, with no
// write turn held. Both then commit in the new log, which grows past the old one. A byte changed in
// the first synced commit of the new log is then damage that the next start names.
TEST_F(Cortes, ALogSyncInsideAnotherStationsStartingOverOfTheLog) {
  const std::string marcas = (raiz_ / "archivos.db-marca").native();
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion reinicia{*this, [&](const Enlace& enlace) {
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(), kCorrecto);
                          ASSERT_EQ(insertar_en_una_transaccion(uno, 'B', 20), kCorrecto);
                          prometer_serie('B', 20);
                          enlace.avisar();
                          ASSERT_TRUE(enlace.esperar());
                          // The first sync of the next commit is that of the clearing.
                          falla_el_disco = [&] {
                            falla_el_disco = nullptr;
                            enlace.avisar();
                            EXPECT_TRUE(enlace.esperar());
                            return false;
                          };
                          for (char serie = 'D'; serie < 'L'; ++serie) {
                            ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 5), kCorrecto);
                            prometer_serie(serie, 5);
                          }
                          enlace.avisar();
                          enlace.esperar();
                        }};
  OtraEstacion sincroniza{*this, [&](const Enlace& enlace) {
                            Bloque uno;
                            ASSERT_TRUE(enlace.esperar());
                            ASSERT_EQ(uno.abrir(), kCorrecto);
                            for (int i = 0; i < 6; ++i) {
                              ASSERT_EQ(uno.insertar(registro('N', i)), kCorrecto);
                            }
                            enlace.avisar();
                            ASSERT_TRUE(enlace.esperar());
                            ASSERT_EQ(uno.cerrar(), kCorrecto);
                            prometer_serie('N', 6);
                            enlace.avisar();
                            ASSERT_TRUE(enlace.esperar());
                            ASSERT_EQ(uno.abrir(), kCorrecto);
                            for (char serie = 'd'; serie < 'l'; ++serie) {
                              ASSERT_EQ(insertar_en_una_transaccion(uno, serie, 5), kCorrecto);
                              prometer_serie(serie, 5);
                            }
                            enlace.avisar();
                            enlace.esperar();
                          }};
  ASSERT_TRUE(reinicia.esperar());
  una_confirmacion(sincroniza);
  const std::uintmax_t viejo = fs::file_size(raiz_ / "archivos.db-wal");
  copiar_el_log(raiz_);
  // The one that starts the log over is inside the sync of its clearing.
  reinicia.avisar();
  ASSERT_TRUE(reinicia.esperar());
  EXPECT_EQ(marcado(marcas), 0U);
  una_confirmacion(sincroniza);
  una_confirmacion(reinicia);
  una_confirmacion(sincroniza);
  reinicia.matar();
  sincroniza.matar();
  const std::string log = contenido_de(raiz_ / "archivos.db-wal");
  ASSERT_GT(log.size(), viejo);
  cortar(grabacion, 9, 400);

  // The new log's first frame is of the first commit that it holds, synced and answered.
  fs::remove_all(imagen_);
  fs::create_directories(imagen_);
  for (const auto& entrada : fs::directory_iterator(raiz_)) {
    if (entrada.is_regular_file() && !entrada.path().native().ends_with("-shm")) {
      fs::copy_file(entrada.path(), imagen_ / entrada.path().filename());
    }
  }
  const std::size_t pagina = gestor::leer32(reinterpret_cast<const unsigned char*>(log.data()) + 8);
  std::string danado = log;
  danado[32 + 24 + pagina / 2] ^= 0x01;
  std::ofstream(imagen_ / "archivos.db-wal", std::ios::binary) << danado;
  ajustar("ZUNDALIVERAS_RAIZ", imagen_);
  CaptureStderr();
  Bloque uno;
  EXPECT_EQ(uno.abrir(Modo::kLectura), kErrorDeDisco);
  EXPECT_THAT(GetCapturedStderr(), testing::HasSubstr("frame 1 of archivos.db-wal is damaged"));
}

// The file of marks leaves its name while two stations that opened it go on writing: it is
// removed, or a copy of it, written under another name, is renamed over it. A station that starts
// after that makes a new one, or opens the copy. Then one of the first two starts the log over
// after it was copied whole, or a station that has the file at the name is killed once its commit
// is marked, and one of the first two writes over that commit; and all go on committing.
void Cortes::con_las_marcas_reemplazadas(Reemplazo reemplazo, bool reinicio,
                                         std::uint64_t semilla) {
  const fs::path marcas = raiz_ / "archivos.db-marca";
  const Grabacion grabacion{raiz_};
  Grabacion::prometer(kRuta, kSincronizado);
  OtraEstacion vieja{*this, escritora_a_cada_aviso('B')};
  OtraEstacion otra_vieja{*this, escritora_a_cada_aviso('b')};
  una_confirmacion(vieja);
  una_confirmacion(otra_vieja);
  if (reemplazo == Reemplazo::kBorrado) {
    ASSERT_EQ(::unlink(marcas.c_str()), 0);
  } else {
    const fs::path copia = marcas.native() + ".copia";
    std::ofstream(copia, std::ios::binary) << contenido_de(marcas);
    ASSERT_EQ(::rename(copia.c_str(), marcas.c_str()), 0);
  }
  OtraEstacion nueva{*this, escritora_a_cada_aviso('0')};
  una_confirmacion(nueva);
  una_confirmacion(vieja);
  una_confirmacion(otra_vieja);
  una_confirmacion(nueva);
  if (reinicio) {
    copiar_el_log(raiz_);
    const std::uintmax_t antes = fs::file_size(raiz_ / "archivos.db-wal");
    una_confirmacion(vieja);
    // Started over in place: it did not grow.
    EXPECT_EQ(fs::file_size(raiz_ / "archivos.db-wal"), antes);
    una_confirmacion(otra_vieja);
  } else {
    // A station that opens the file at the name is killed once its commit is marked there, before
    // the others learn of it: the next commit is written over its frames.
    OtraEstacion marcada{*this, [&](const Enlace&) {
                           Bloque uno;
                           ASSERT_EQ(uno.abrir(), kCorrecto);
                           tras_escribir = [&, antes = marcado(marcas)](const std::string& ruta,
                                                                        std::size_t,
                                                                        std::uint64_t) {
                             if (ruta == marcas.native() && marcado(ruta) > antes) raise(SIGKILL);
                           };
                           insertar_en_una_transaccion(uno, 'Q', 5);
                           ADD_FAILURE() << "it was not killed";
                         }};
    EXPECT_FALSE(marcada.terminar());
    una_confirmacion(vieja);
    una_confirmacion(otra_vieja);
  }
  una_confirmacion(nueva);
  una_confirmacion(vieja);
  vieja.matar();
  otra_vieja.matar();
  nueva.matar();
  cortar(grabacion, semilla, 300);
}

TEST_F(Cortes, TheFileOfMarksRemovedThenTheLogStartedOverByAStationThatHadIt) {
  con_las_marcas_reemplazadas(Reemplazo::kBorrado, true, 10);
}

TEST_F(Cortes, TheFileOfMarksRemovedThenAStationKilledOnceItsCommitIsMarked) {
  con_las_marcas_reemplazadas(Reemplazo::kBorrado, false, 11);
}

TEST_F(Cortes, TheFileOfMarksReplacedByACopyThenTheLogStartedOver) {
  con_las_marcas_reemplazadas(Reemplazo::kCopia, true, 12);
}

/// Gives the installation's folder and its files to the group of `nadie`, who may read them and
/// write none; what the record manager makes there later takes the same owner and access.
void abrir_a_la_lectura(const fs::path& raiz, const passwd& nadie) {
  ASSERT_EQ(lchown(raiz.c_str(), 0, nadie.pw_gid), 0);
  fs::permissions(raiz, fs::perms{0750});
  for (const auto& entrada : fs::recursive_directory_iterator(raiz)) {
    ASSERT_EQ(lchown(entrada.path().c_str(), 0, nadie.pw_gid), 0);
    fs::permissions(entrada.path(), fs::perms{entrada.is_directory() ? 0750U : 0640U});
  }
}

/// Reads every record of the installation as `nadie`, who may not write its files, on a connection
/// of plain SQLite opened read-only on the checksum VFS, and expects `esperados` among them.
void leer_sin_poder_escribir(Instalacion& instalacion, const fs::path& base, const passwd& nadie,
                             const std::vector<std::string>& esperados) {
  OtraEstacion lectora{
      instalacion, [&](const Enlace&) {
        ASSERT_EQ(setgroups(0, nullptr), 0);
        ASSERT_EQ(setgid(nadie.pw_gid), 0);
        ASSERT_EQ(setuid(nadie.pw_uid), 0);
        sqlite3* plana = nullptr;
        ASSERT_EQ(
            sqlite3_open_v2(base.c_str(), &plana, SQLITE_OPEN_READONLY, gestor::vfs_con_sumas()),
            SQLITE_OK);
        sqlite3_stmt* consulta = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(plana, "SELECT datos FROM registros", -1, &consulta, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(plana);
        std::set<std::string> leidos;
        int codigo = SQLITE_OK;
        while ((codigo = sqlite3_step(consulta)) == SQLITE_ROW) {
          // A record with no blanks is stored after a head of four bytes.
          const std::string guardado(static_cast<const char*>(sqlite3_column_blob(consulta, 0)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(consulta, 0)));
          if (guardado.size() > 4) leidos.insert(guardado.substr(4));
        }
        EXPECT_EQ(codigo, SQLITE_DONE) << sqlite3_errmsg(plana);
        sqlite3_finalize(consulta);
        sqlite3_close(plana);
        for (const std::string& registro : esperados) {
          EXPECT_TRUE(leidos.contains(registro)) << registro;
        }
      }};
  EXPECT_TRUE(lectora.terminar());
}

// A station that may read the installation's files but write none of them opens it read-only, as
// a report would, beside a station that is writing, and again after that station was killed in
// the middle of a transaction; it reads every record that was answered.
TEST_F(Cortes, AReaderThatMayNotWriteBesideWritersAndAfterAKill) {
  const passwd* nadie = getpwnam("nobody");
  if (geteuid() != 0 || nadie == nullptr) GTEST_SKIP() << "no other user to be";
  abrir_a_la_lectura(raiz_, *nadie);
  const fs::path base = raiz_ / "archivos.db";
  std::vector<std::string> respondidos{std::string(kSincronizado)};
  const auto serie = [&](char cual) {
    for (int i = 0; i < 20; ++i) respondidos.push_back(registro(cual, i));
  };
  OtraEstacion escritora{*this, [&](const Enlace& enlace) {
                           Bloque uno;
                           ASSERT_EQ(uno.abrir(), kCorrecto);
                           for (const char cual : {'B', 'C'}) {
                             ASSERT_EQ(insertar_en_una_transaccion(uno, cual, 20), kCorrecto);
                           }
                           enlace.avisar();
                           // Commits of normal mode, as long as the reader reads.
                           for (int i = 0; !enlace.hay_aviso(); ++i) {
                             ASSERT_EQ(uno.insertar(registro('D', i)), kCorrecto);
                           }
                           ASSERT_EQ(iniciar(), kCorrecto);
                           for (int i = 0; i < 300; ++i) {
                             ASSERT_EQ(uno.insertar(registro('X', i)), kCorrecto);
                           }
                           matar_tras_cabecera(2);
                           const Estado estado = terminar();
                           ADD_FAILURE() << "not killed; the end answered " << estado;
                         }};
  ASSERT_TRUE(escritora.esperar());
  serie('B');
  serie('C');
  leer_sin_poder_escribir(*this, base, *nadie, respondidos);
  escritora.avisar();
  EXPECT_FALSE(escritora.terminar());
  leer_sin_poder_escribir(*this, base, *nadie, respondidos);
}

class Muertes : public Cortes {
 protected:
  static constexpr int kAnteriores = 1000;

  Muertes() { preparar_anteriores(); }

  void preparar_anteriores() {
    Bloque uno;
    EXPECT_EQ(uno.abrir(), kCorrecto);
    EXPECT_EQ(insertar_en_una_transaccion(uno, 'P', kAnteriores), kCorrecto);
    EXPECT_EQ(uno.cerrar(), kCorrecto);
    reiniciar();
  }

  /// Moves the test to a fresh installation of its own, prepared as the first.
  fs::path mudarse(int vez) {
    const fs::path raiz = raiz_ / unir("vez-", std::to_string(vez));
    ajustar("ZUNDALIVERAS_RAIZ", raiz);
    preparar();
    preparar_anteriores();
    return raiz;
  }

  /// Whether the next start takes the installation back, and with the record synced before.
  void comprobar_arranque() {
    std::map<std::string, std::set<std::string>> leidos;
    EXPECT_FALSE(rehusa({std::string(kRuta)}, leidos));
    EXPECT_TRUE(leidos[std::string(kRuta)].contains(std::string(kSincronizado)));
  }
};

// A commit that never ended lies in the log past the end that the other stations know. The next
// writer's frames lie over its start; one that dies just after one of them leaves frames whose salt
// is right over the start of that commit, and the rest of that commit after them.
TEST_F(Muertes, AStationKilledAfterAFrameOverACommitThatNeverEnded) {
  int vez = 0;
  for (const bool tachada : {true, false}) {
    for (int cabecera = 1; cabecera <= 3; ++cabecera) {
      SCOPED_TRACE(unir(tachada ? "struck out" : "killed in its sync", ", header ",
                        std::to_string(cabecera)));
      const fs::path raiz = mudarse(++vez);
      // It keeps the log from being copied, and the stations' view of it alive.
      const auto lectora = lectora_plana(*this, raiz / "archivos.db");
      // The commit that never ends lies after this one, in the same log.
      const std::string sincronizado = registro('Q', 0);
      Bloque antes;
      ASSERT_EQ(antes.abrir(), kCorrecto);
      ASSERT_EQ(antes.insertar(sincronizado), kCorrecto);
      ASSERT_EQ(antes.cerrar(), kCorrecto);
      OtraEstacion primera{*this, [&](const Enlace& enlace) {
                             Bloque uno;
                             ASSERT_EQ(uno.abrir(), kCorrecto);
                             falla_el_disco = [&, veces = 0]() mutable {
                               if (!tachada) raise(SIGKILL);
                               return veces++ == 0;
                             };
                             EXPECT_EQ(insertar_en_una_transaccion(uno, 'B', 2000), kErrorDeDisco);
                             EXPECT_EQ(abortar(), kCorrecto);
                             enlace.avisar();
                             enlace.esperar();
                           }};
      EXPECT_EQ(primera.esperar(), tachada);
      primera.matar();
      OtraEstacion segunda{*this, [&](const Enlace& enlace) {
                             Bloque uno;
                             ASSERT_EQ(uno.abrir(), kCorrecto);
                             // Its pages are others than those of the commit below.
                             uno.datos = std::string(8, ' ');
                             ASSERT_EQ(iniciar(), kCorrecto);
                             for (int i = kAnteriores - 1; i > 0; i -= 2) {
                               ASSERT_EQ(uno.leer(registro('P', i).substr(0, 6)), kCorrecto);
                               ASSERT_EQ(uno.actualizar(registro('P', i).replace(6, 2, "bb")),
                                         kCorrecto);
                             }
                             matar_tras_cabecera(cabecera);
                             const Estado estado = terminar();
                             ADD_FAILURE() << "not killed; the end answered " << estado;
                             std::fflush(nullptr);
                             enlace.avisar();
                           }};
      EXPECT_FALSE(segunda.esperar()) << "not killed";
      segunda.matar();
      lectora->matar();
      comprobar_arranque();
      EXPECT_THAT(leer_ruta(kRuta), testing::Contains(sincronizado));
    }
  }
}

// A station killed just after each frame of its commit, in turn: once its last frame is written,
// the commit is whole in the log, though the station died before its sync.
TEST_F(Muertes, AStationKilledAfterEachFrameOfItsCommit) {
  constexpr int kRegistros = 300;
  bool entera = false;
  for (int cabecera = 1; !entera && cabecera < 100; ++cabecera) {
    SCOPED_TRACE(unir("header ", std::to_string(cabecera)));
    OtraEstacion estacion{*this, [&](const Enlace&) {
                            Bloque uno;
                            ASSERT_EQ(uno.abrir(), kCorrecto);
                            matar_tras_cabecera(cabecera);
                            EXPECT_EQ(insertar_en_una_transaccion(uno, 'B', kRegistros), kCorrecto);
                          }};
    const bool termino = estacion.terminar();
    comprobar_arranque();
    const std::size_t leidos = leer_ruta(kRuta).size();
    entera = leidos == kAnteriores + 1U + kRegistros;
    EXPECT_TRUE(entera || (!termino && leidos == kAnteriores + 1U)) << leidos << " records";
    EXPECT_TRUE(!entera || cabecera > 3) << "a commit of too few frames";
  }
  EXPECT_TRUE(entera);
}

// A station is killed once its commit is marked, before the others learn of it. The next writer,
// whose first frame lowers that mark, is killed at each of its writes in turn, before the sync that
// follows; a third then commits, and a power cut comes. Whatever it leaves, the next start takes
// the installation back with everything that was answered.
TEST_F(Muertes, AStationKilledAtAnyWriteOverAMarkedCommitThenAPowerCut) {
  bool termino = false;
  for (int escritura = 1; !termino && escritura < 60; ++escritura) {
    SCOPED_TRACE(unir("write ", std::to_string(escritura)));
    const fs::path raiz = mudarse(escritura);
    const auto lectora = lectora_plana(*this, raiz / "archivos.db");
    const Grabacion grabacion{raiz};
    Grabacion::prometer(kRuta, kSincronizado);
    OtraEstacion marcada{*this, [&](const Enlace&) {
                           Bloque uno;
                           ASSERT_EQ(uno.abrir(), kCorrecto);
                           const std::string marcas = (raiz / "archivos.db-marca").native();
                           tras_escribir = [&, antes = marcado(marcas)](const std::string& ruta,
                                                                        std::size_t,
                                                                        std::uint64_t) {
                             if (ruta == marcas && marcado(ruta) > antes) raise(SIGKILL);
                           };
                           insertar_en_una_transaccion(uno, 'Q', 40);
                           ADD_FAILURE() << "it was not killed";
                         }};
    EXPECT_FALSE(marcada.terminar());
    OtraEstacion muerta{*this, [&](const Enlace& enlace) {
                          Bloque uno;
                          ASSERT_EQ(uno.abrir(), kCorrecto);
                          tras_escribir = [&, escritas = 0](const std::string& ruta, std::size_t,
                                                            std::uint64_t) mutable {
                            if (ruta.starts_with(raiz.native()) && ++escritas == escritura) {
                              raise(SIGKILL);
                            }
                          };
                          ASSERT_EQ(insertar_en_una_transaccion(uno, 'R', 30), kCorrecto);
                          tras_escribir = nullptr;
                          enlace.avisar();
                        }};
    termino = muerta.esperar();
    if (termino) prometer_serie('R', 30);
    EXPECT_EQ(muerta.terminar(), termino);
    OtraEstacion tercera{*this, [&](const Enlace&) {
                           Bloque uno;
                           ASSERT_EQ(uno.abrir(), kCorrecto);
                           ASSERT_EQ(insertar_en_una_transaccion(uno, 'S', 30), kCorrecto);
                           prometer_serie('S', 30);
                         }};
    EXPECT_TRUE(tercera.terminar());
    lectora->matar();
    cortar(grabacion, static_cast<std::uint64_t>(escritura), 40);
  }
  EXPECT_TRUE(termino);
}

}  // namespace
}  // namespace zun
