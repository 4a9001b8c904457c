// Further stations, as real processes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "plataforma/al_salir.h"
#include "tests/apoyo/instalacion.h"

namespace zun {

/// One end of the line between a test and another station.
class Enlace {
 public:
  explicit Enlace(int socket) : socket_(socket) {}

  void avisar() const;
  /// Waits for the other end's signal. False if that end has gone, or is silent for two minutes.
  bool esperar() const;
  /// Whether the other end has signalled, or gone, without waiting; a signal is taken.
  bool hay_aviso() const;

 protected:
  int socket_;
};

/// Runs `trabajo` in a process of its own, on a copy of the fixture. A database connection cannot
/// cross a fork, so this first restarts the test's own station: start the others before opening or
/// replacing anything.
class OtraEstacion : public Enlace, NoCopiable {
 public:
  OtraEstacion(Instalacion& instalacion, const std::function<void(const Enlace&)>& trabajo);
  ~OtraEstacion();

  /// Waits for the process to end; true if none of its expectations failed.
  [[nodiscard]] bool terminar();
  void matar();

 private:
  pid_t proceso_ = 0;
};

/// Runs `trabajo` as a station of a user who may not open the files `ajenos`: another user left
/// them, empty and closed to everyone else. Run as root, which opens any file, the station is
/// nobody's, and what `carpeta` holds is given to nobody first, the folders of `ajenos` included.
/// Skips the test if there is no user to be.
void entre_archivos_ajenos(Instalacion& instalacion, const std::filesystem::path& carpeta,
                           const std::vector<std::filesystem::path>& ajenos,
                           const std::function<void()>& trabajo);

}  // namespace zun
