#pragma once

#include <sys/resource.h>

#include <csignal>

#include "plataforma/al_salir.h"

namespace zun {

/// While it lives, this process can write nothing beyond the first `bytes` of any file.
class DiscoLleno : NoCopiable {
 public:
  explicit DiscoLleno(rlim_t bytes) : manejador_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &anterior_);
    const rlimit limite{bytes, anterior_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DiscoLleno() {
    setrlimit(RLIMIT_FSIZE, &anterior_);
    std::signal(SIGXFSZ, manejador_);
  }

 private:
  void (*manejador_)(int);
  rlimit anterior_{};
};

}  // namespace zun
