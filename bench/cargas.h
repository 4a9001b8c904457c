// The workloads, each through the library and on the floor.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zun::bench {

/// A folder with an installation and a floor database of so many accounts.
struct Escenario {
  std::filesystem::path carpeta;
  std::int64_t cuentas;
};

/// Does the work once, checks that it was done, and gives the seconds that it took for each record
/// or operation. Each needs a process of its own.
using Corrida = double (*)(const Escenario&);

struct Carga {
  std::string_view nombre;
  Corrida en_la_libreria;
  Corrida en_el_piso;
};

double poblar_libreria(const Escenario& escenario);
double poblar_piso(const Escenario& escenario);

extern const std::array<Carga, 3> kCargas;

}  // namespace zun::bench
