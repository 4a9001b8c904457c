// What the stations of an installation agree on outside the database: whose turn it is to write,
// and who has which file open. Both are locks of the operating system on the bytes of one small
// file, so a station that dies holds nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "plataforma/al_salir.h"
#include "plataforma/descriptor.h"

namespace zun::gestor {

enum class Uso { kNinguno, kCompartido, kExclusivo };

class Estaciones : NoCopiable {
 public:
  explicit Estaciones(const std::filesystem::path& ruta);
  ~Estaciones();

  /// Stations connect one at a time, so that only one of them sets up a new database.
  [[nodiscard]] bool empezar_conexion(std::chrono::milliseconds espera);
  void terminar_conexion();

  /// Sleeps until the write turn is free; false if the wait runs out.
  [[nodiscard]] bool tomar_turno(std::chrono::milliseconds espera);
  void soltar_turno();

  /// States how this station uses a file. False, with nothing changed, if another's use forbids it.
  [[nodiscard]] bool declarar(std::int64_t archivo, Uso uso);
  /// States a use no greater than the one declared, which nobody can forbid.
  void rebajar(std::int64_t archivo, Uso uso) noexcept;
  bool lo_usa_otra(std::int64_t archivo) const;

 private:
  using Limite = std::chrono::steady_clock::time_point;

  bool bloquear(std::int64_t byte, int tipo);
  bool esperar(std::int64_t byte, Limite limite);
  void soltar(std::int64_t byte) noexcept;

  Descriptor archivo_;
  std::atomic<std::uint32_t>* campana_;  ///< Shared by all stations; rung at every release.
};

}  // namespace zun::gestor
