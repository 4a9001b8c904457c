// The fixture of every test that touches storage: a fresh installation in a temporary folder, a
// fixed clock and a filled common area. Programs are called by name, as a front end calls them.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "COPYS/area_comun.h"
#include "COPYS/diario.h"
#include "COPYS/spool.h"
#include "plataforma/importe.h"
#include "plataforma/llamadas.h"
#include "plataforma/reloj.h"

namespace zun {

template <std::size_t N>
std::ostream& operator<<(std::ostream& salida, const Texto<N>& texto) {
  return salida << '"' << texto.vista() << '"';
}
std::ostream& operator<<(std::ostream& salida, Importe importe);
std::ostream& operator<<(std::ostream& salida, Estado estado);

/// Cents, to be written as 1'250'00 for 1,250.00.
constexpr Importe centimos(std::int64_t cuantos) { return Importe::de_centimos(cuantos); }
inline ImporteEmpacado empacar(std::int64_t cuantos) { return ImporteEmpacado{centimos(cuantos)}; }

/// A line with texts at columns counted from 0, and no trailing blanks.
std::string en_columnas(std::initializer_list<std::pair<std::size_t, std::string_view>> textos);

template <Plano Registro>
std::vector<Registro> como(const std::vector<std::string>& registros) {
  std::vector<Registro> tipados(registros.size());
  for (std::size_t i = 0; i < registros.size(); ++i) {
    registros[i].copy(area_de(tipados[i]).data(), sizeof(Registro));
  }
  return tipados;
}

class DiscoPequeno;

class Instalacion : public testing::Test {
 public:
  /// The system clock. The process date is 20260305, the day before.
  static constexpr Instante kAhora{"20260306", "09050725"};

  /// Starts over as a new process on the same installation would: nothing loaded, open or replaced.
  void reiniciar();

 protected:
  Instalacion();
  ~Instalacion() override;

  /// Sets an environment variable for this test, and restarts.
  void ajustar(const char* variable, const std::string& valor);

  /// Moves the test to a new installation on `disco`, a disk of 4 MiB mounted in its folder.
  /// Answers why it cannot, or an empty text.
  std::string instalar_en(DiscoPequeno& disco);

  // Data.

  /// One call of a file-access program, ours or a neighbour's, with blank key areas.
  Estado acceder(std::string_view programa, Operacion operacion, void* registro, int llave = 0,
                 Modo modo = Modo::kNormal);

  /// Inserts a record through its access program, and closes the file.
  template <Plano Registro>
  void cargar(std::string_view programa, Registro registro) {
    EXPECT_EQ(acceder(programa, Operacion::kInsertar, &registro), Estado::kCorrecto) << programa;
    acceder(programa, Operacion::kCerrar, &registro);
  }

  /// Every record of a file, by key 0, without a movement file's sentinel; none if it is missing.
  /// It reads the file itself, so it disturbs no program and no replacement sees it.
  static std::vector<std::string> leer_ruta(std::string_view ruta);
  static std::string ruta_de(std::string_view programa);
  /// Where a station puts a work file of that path: the number that it holds among the living
  /// stations replaces the extension. The first station of a test holds 1.
  static std::string en_estacion(std::string_view ruta, int estacion = 1);
  template <Plano Registro>
  static std::vector<Registro> todos(std::string_view programa) {
    return como<Registro>(leer_ruta(ruta_de(programa)));
  }

  /// Creates the journal file and switches the journal on.
  void activar_diario();
  /// Its entries as "module action program", in key order.
  std::vector<std::string> resumen_del_diario() const;
  std::vector<RegDiarioIntegra> diario() const;

  /// The headers of the report jobs, oldest first.
  static std::vector<RegCabeceraSpool> trabajos();
  /// The lines of the newest job as "control|text", without trailing blanks.
  static std::vector<std::string> listado();
  /// The bytes of the newest job's text copy.
  static std::string copia_de_texto();

  static std::string leer_texto(std::string_view ruta);
  static void escribir_texto(std::string_view ruta, std::string_view contenido);

  // Watching and disturbing calls. Each of these takes the place of any replacement of the name.

  /// Lets `espia` see the arguments of each call before the program runs.
  static void espiar(const std::string& programa, std::function<void(Argumentos)> espia);

  /// Makes a file-access program, or "TRANSAC", answer one operation with a status in the place of
  /// running it: every time after the first `tras`, or at most `veces` times.
  static void fallar(const std::string& programa, Operacion operacion, Estado estado, int tras = 0,
                     int veces = -1);

  /// The same for "_BTRV", on the files whose path contains `ruta` and that are opened from now on.
  static void fallar_btrv(const std::string& ruta, Operacion operacion, Estado estado, int tras = 0,
                          int veces = -1);

  std::filesystem::path raiz_;
  std::unique_ptr<AreaComun> memoria_ = std::make_unique<AreaComun>();
  AreaComun& area_ = *memoria_;
  std::vector<std::string> errores_;  ///< Shown through "SCONR31", as "file operation status".
  std::vector<int> mensajes_;         ///< Shown through "SCONR53".

 private:
  std::vector<const char*> variables_;
};

}  // namespace zun
