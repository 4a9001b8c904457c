// The workloads, each through the library and in plain SQLite.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace zun::bench {

/// A folder with an installation and a plain SQLite database of so many accounts.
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
  Corrida en_sqlite_llano;
};

double poblar_libreria(const Escenario& escenario);
double poblar_sqlite_llano(const Escenario& escenario);

/// To be run in this order: the movement report lists what the two before it posted.
extern const std::array<Carga, 4> kCargas;

}  // namespace zun::bench
