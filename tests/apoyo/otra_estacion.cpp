/*
 * Runs part of a test in a forked child and reports its outcome through the exit status. The two
 * processes hold opposite ends of a socket pair, where one byte is one signal and a closed end
 * shows as end of file. The parent collects the child through terminar or matar, and either one
 * zeroes proceso_, so the child is waited for once. entre_archivos_ajenos builds on this, because
 * a process that gives up root cannot take it back.
 */
#include "tests/apoyo/otra_estacion.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace zun {

// With MSG_NOSIGNAL, signalling a station that has gone merely fails; a SIGPIPE would by default
// end the sender.
void Enlace::avisar() const { send(socket_, "!", 1, MSG_NOSIGNAL); }

bool Enlace::esperar() const {
  pollfd linea{.fd = socket_, .events = POLLIN};
  char aviso = 0;
  // poll also answers 1 when the other end has closed; read then gives 0 bytes, which is what
  // makes this false.
  return poll(&linea, 1, 120'000) == 1 && read(socket_, &aviso, 1) == 1;
}

bool Enlace::hay_aviso() const {
  pollfd linea{.fd = socket_, .events = POLLIN};
  char aviso = 0;
  return poll(&linea, 1, 0) == 1 && read(socket_, &aviso, 1) >= 0;
}

OtraEstacion::OtraEstacion(Instalacion& instalacion,
                           const std::function<void(const Enlace&)>& trabajo)
    : Enlace(-1) {
  instalacion.reiniciar();
  // Text still buffered here would be copied by the fork and printed by both processes.
  std::fflush(nullptr);
  std::array<int, 2> extremos{};
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, extremos.data()) != 0 || (proceso_ = fork()) < 0) {
    throw std::runtime_error("cannot start a station");
  }
  socket_ = extremos[proceso_ == 0 ? 1 : 0];
  // Each process must drop the end it does not use. While it held a copy of the other's end, it
  // would not see end of file when the other process died.
  close(extremos[proceso_ == 0 ? 0 : 1]);
  if (proceso_ != 0) return;

  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // An exception that leaves trabajo ends the child here through noexcept, rather than unwinding
  // into the test that only the parent should continue.
  [&]() noexcept { trabajo(*this); }();
  std::fflush(nullptr);
  // _exit runs no destructors or exit handlers, so the child's copy of the fixture is not torn
  // down; buffered output therefore needs the flush above.
  _exit(testing::Test::HasFailure() ? 1 : 0);
}

OtraEstacion::~OtraEstacion() {
  matar();
  close(socket_);
}

bool OtraEstacion::terminar() {
  int estado = -1;
  // The raw status is 0 only for exit code 0, so a child killed by a signal also gives false, as
  // does a second call, which finds estado still at -1.
  if (proceso_ != 0) waitpid(std::exchange(proceso_, 0), &estado, 0);
  return estado == 0;
}

void OtraEstacion::matar() {
  if (proceso_ == 0) return;
  kill(proceso_, SIGKILL);
  waitpid(std::exchange(proceso_, 0), nullptr, 0);
}

void entre_archivos_ajenos(Instalacion& instalacion, const std::filesystem::path& carpeta,
                           const std::vector<std::filesystem::path>& ajenos,
                           const std::function<void()>& trabajo) {
  namespace fs = std::filesystem;
  const passwd* nadie = getpwnam("nobody");
  const bool como_root = geteuid() == 0;
  if (como_root && nadie == nullptr) GTEST_SKIP() << "no user to be";
  const auto dar_a_nadie = [&] {
    ASSERT_EQ(lchown(carpeta.c_str(), nadie->pw_uid, nadie->pw_gid), 0);
    for (const auto& entrada : fs::recursive_directory_iterator(carpeta)) {
      ASSERT_EQ(lchown(entrada.path().c_str(), nadie->pw_uid, nadie->pw_gid), 0);
    }
  };
  const auto ser_nadie = [&] {
    // Groups go first: once setuid has given up root, the process may no longer change them.
    ASSERT_EQ(setgroups(0, nullptr), 0);
    ASSERT_EQ(setgid(nadie->pw_gid), 0);
    ASSERT_EQ(setuid(nadie->pw_uid), 0);
  };
  OtraEstacion estacion{
      instalacion, [&](const Enlace&) {
        for (const fs::path& ajeno : ajenos) fs::create_directories(ajeno.parent_path());
        // This comes after the folders are made and before the files, so nobody owns the folders
        // while the files stay root's.
        if (como_root) dar_a_nadie();
        for (const fs::path& ajeno : ajenos) {
          std::ofstream{ajeno};
          // Root's own file, which nobody may open; or, for anyone else, a file closed to all.
          fs::permissions(
              ajeno, como_root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
        }
        if (como_root) ser_nadie();
        trabajo();
      }};
  EXPECT_TRUE(estacion.terminar());
}

}  // namespace zun
