#include "tests/apoyo/otra_estacion.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace zun {

void Enlace::avisar() const { send(socket_, "!", 1, MSG_NOSIGNAL); }

bool Enlace::esperar() const {
  pollfd linea{.fd = socket_, .events = POLLIN};
  char aviso = 0;
  return poll(&linea, 1, 120'000) == 1 && read(socket_, &aviso, 1) == 1;
}

OtraEstacion::OtraEstacion(Instalacion& instalacion,
                           const std::function<void(const Enlace&)>& trabajo)
    : Enlace(-1) {
  instalacion.reiniciar();
  std::fflush(nullptr);
  std::array<int, 2> extremos{};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, extremos.data()) != 0 || (proceso_ = fork()) < 0) {
    throw std::runtime_error("cannot start a station");
  }
  socket_ = extremos[proceso_ == 0 ? 1 : 0];
  close(extremos[proceso_ == 0 ? 0 : 1]);
  if (proceso_ != 0) return;

  prctl(PR_SET_PDEATHSIG, SIGKILL);
  [&]() noexcept { trabajo(*this); }();
  std::fflush(nullptr);
  _exit(testing::Test::HasFailure() ? 1 : 0);
}

OtraEstacion::~OtraEstacion() {
  matar();
  close(socket_);
}

bool OtraEstacion::terminar() {
  int estado = -1;
  if (proceso_ != 0) waitpid(std::exchange(proceso_, 0), &estado, 0);
  return estado == 0;
}

void OtraEstacion::matar() {
  if (proceso_ == 0) return;
  kill(proceso_, SIGKILL);
  waitpid(std::exchange(proceso_, 0), nullptr, 0);
}

}  // namespace zun
