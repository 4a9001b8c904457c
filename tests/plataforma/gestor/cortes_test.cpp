// Power cuts and kills. Until a sync returns, the disk may keep any part of what was written since
// the last one; a station may die between any two of its writes. Whatever is left, the next start
// takes the installation back by itself, with everything that was answered and synced in it.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "COPYS/servicios.h"
#include "programa/operaciones/caja.h"
#include "tests/apoyo/otra_estacion.h"
#include "tests/apoyo/ventanilla.h"
#include "tests/plataforma/gestor/bloque.h"
#include "tests/plataforma/gestor/escrituras.h"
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

/// What a power cut leaves: of the writes since the last sync of each file, the disk kept the
/// blocks that a generator with `semilla` picks, and of each file the length before or after.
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

/// A file after the events before a cut: as it was at its last sync, and as it was last written.
struct Historia {
  std::string sincronizado;
  std::string escrito;
  std::size_t largo_escrito = 0;  ///< Less than the written bytes where a truncation came after.
  bool pendiente = false;         ///< Whether anything happened to it since its last sync.
  std::vector<std::pair<std::size_t, std::size_t>> cambios;  ///< Written since the sync.
};

void escribir_en(std::string& bytes, std::size_t lugar, const std::string& nuevos) {
  if (bytes.size() < lugar + nuevos.size()) bytes.resize(lugar + nuevos.size());
  bytes.replace(lugar, nuevos.size(), nuevos);
}

std::map<std::string, Historia> historias(const Archivos& inicio,
                                          const std::vector<Evento>& eventos, std::size_t hasta) {
  std::map<std::string, std::size_t> ultima_sincronia;
  for (std::size_t i = 0; i < hasta; ++i) {
    if (eventos[i].tipo == Evento::Tipo::kSincronia) ultima_sincronia[eventos[i].archivo] = i;
  }
  std::map<std::string, Historia> archivos;
  for (const auto& [nombre, bytes] : inicio) archivos[nombre].sincronizado = bytes;
  for (std::size_t i = 0; i < hasta; ++i) {
    const Evento& evento = eventos[i];
    if (evento.tipo == Evento::Tipo::kPromesa) continue;
    Historia& archivo = archivos[evento.archivo];
    const auto sincronia = ultima_sincronia.find(evento.archivo);
    if (sincronia != ultima_sincronia.end() && i < sincronia->second) {
      if (evento.tipo == Evento::Tipo::kEscritura) {
        escribir_en(archivo.sincronizado, evento.lugar, evento.bytes);
      } else if (evento.tipo != Evento::Tipo::kSincronia) {
        archivo.sincronizado.resize(evento.tipo == Evento::Tipo::kBorrado ? 0 : evento.lugar);
      }
      continue;
    }
    if (!std::exchange(archivo.pendiente, true)) {
      archivo.escrito = archivo.sincronizado;
      archivo.largo_escrito = archivo.sincronizado.size();
    }
    // A truncation that may not have happened leaves the bytes after it as they were.
    switch (evento.tipo) {
      case Evento::Tipo::kEscritura:
        escribir_en(archivo.escrito, evento.lugar, evento.bytes);
        archivo.cambios.emplace_back(evento.lugar, evento.bytes.size());
        archivo.largo_escrito = std::max(archivo.largo_escrito, evento.lugar + evento.bytes.size());
        break;
      case Evento::Tipo::kTruncado:
        if (archivo.escrito.size() < evento.lugar) archivo.escrito.resize(evento.lugar);
        archivo.largo_escrito = evento.lugar;
        break;
      case Evento::Tipo::kBorrado:
        archivo.largo_escrito = 0;
        break;
      default:
        break;
    }
  }
  return archivos;
}

/// The folder's files as a power cut leaves them. The `-shm` files are not among them: SQLite
/// makes them again.
Archivos imagen(const Archivos& inicio, const std::vector<Evento>& eventos, const Corte& corte) {
  std::mt19937_64 azar{corte.semilla};
  const auto moneda = [&] { return (azar() & 1) != 0; };
  Archivos archivos;
  for (auto& [nombre, historia] : historias(inicio, eventos, corte.evento)) {
    std::string& bytes = archivos[nombre] = historia.sincronizado;
    if (!historia.pendiente) continue;
    bytes.resize(std::max(bytes.size(), historia.escrito.size()));
    historia.escrito.resize(bytes.size());
    std::string sin_escribir = bytes;
    std::set<std::size_t> bloques;
    for (const auto& [lugar, largo] : historia.cambios) {
      if (largo == 0) continue;
      if (corte.con_ceros) std::fill_n(sin_escribir.begin() + lugar, largo, '\0');
      for (std::size_t b = lugar / corte.bloque; b <= (lugar + largo - 1) / corte.bloque; ++b) {
        bloques.insert(b);
      }
    }
    for (const std::size_t b : bloques) {
      const std::size_t desde = b * corte.bloque;
      const std::size_t largo = std::min(corte.bloque, bytes.size() - desde);
      const std::string& origen = moneda() ? historia.escrito : sin_escribir;
      bytes.replace(desde, largo, origen, desde, largo);
    }
    bytes.resize(moneda() ? historia.largo_escrito : historia.sincronizado.size());
  }
  return archivos;
}

class Cortes : public Ventanilla {
 protected:
  Cortes() { preparar(); }
  ~Cortes() override { fs::remove_all(imagen_); }

  static constexpr std::string_view kSincronizado = "A00000aa";

  /// Makes the file of the tests, with one record synced.
  void preparar() {
    EXPECT_EQ(Btrv{}.crear(kRuta, Estructura{8, {llave_unica({{1, 6}})}}.codificar()), kCorrecto);
    // Synced before any recording starts.
    Bloque uno;
    EXPECT_EQ(uno.abrir(), kCorrecto);
    EXPECT_EQ(uno.insertar(kSincronizado), kCorrecto);
    EXPECT_EQ(uno.cerrar(), kCorrecto);
    reiniciar();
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
    if (eventos[i].tipo == Evento::Tipo::kSincronia) sincronias.push_back(i);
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
// writer's frames lie over its start; one that dies between a frame's header and its page leaves a
// frame whose salt is right over the page of that commit, and the rest of that commit after it.
TEST_F(Muertes, AStationKilledBetweenAHeaderAndItsPageOverACommitThatNeverEnded) {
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

// A station killed between the header and the page of each frame of its commit, in turn.
TEST_F(Muertes, AStationKilledBetweenEachHeaderAndItsPage) {
  constexpr int kRegistros = 300;
  bool termino = false;
  for (int cabecera = 1; !termino && cabecera < 100; ++cabecera) {
    SCOPED_TRACE(unir("header ", std::to_string(cabecera)));
    OtraEstacion estacion{*this, [&](const Enlace&) {
                            Bloque uno;
                            ASSERT_EQ(uno.abrir(), kCorrecto);
                            matar_tras_cabecera(cabecera);
                            EXPECT_EQ(insertar_en_una_transaccion(uno, 'B', kRegistros), kCorrecto);
                          }};
    termino = estacion.terminar();
    comprobar_arranque();
    EXPECT_EQ(leer_ruta(kRuta).size(), kAnteriores + 1U + (termino ? kRegistros : 0U));
    EXPECT_TRUE(!termino || cabecera > 3) << "a commit of too few frames";
  }
  EXPECT_TRUE(termino);
}

}  // namespace
}  // namespace zun
