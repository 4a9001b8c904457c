// Further stations, as real processes.
#pragma once

#include <sys/types.h>

#include <functional>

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

}  // namespace zun
