#pragma once

#include <stdexcept>
#include <string>

#include "plataforma/estado.h"

namespace zun::gestor {

/// Storage failed. It never leaves the record manager, which answers with its status.
class Fallo : public std::runtime_error {
 public:
  explicit Fallo(const std::string& causa, Estado estado = Estado::kErrorDeDisco)
      : std::runtime_error(causa), estado_(estado) {}

  Estado estado() const { return estado_; }

 private:
  Estado estado_;
};

}  // namespace zun::gestor
