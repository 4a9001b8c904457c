#pragma once

#include <utility>

namespace zun {

/// A base for whatever owns something by its address: scope guards, open files, locks.
class NoCopiable {
 public:
  NoCopiable(const NoCopiable&) = delete;
  NoCopiable& operator=(const NoCopiable&) = delete;

 protected:
  NoCopiable() = default;
  ~NoCopiable() = default;
};

/// Runs an action when the scope ends, by whichever path.
template <class Accion>
class [[nodiscard]] AlSalir : NoCopiable {
 public:
  explicit AlSalir(Accion accion) : accion_(std::move(accion)) {}
  ~AlSalir() { accion_(); }

 private:
  Accion accion_;
};

}  // namespace zun
