// Times each workload through the library, with the journal on, and in plain SQLite.
// Usage: bench <folder to work in> [accounts]...
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench/cargas.h"
#include "ejemplo/frente.h"
#include "plataforma/al_salir.h"

namespace zun::bench {
namespace {

// An odd count gives `mediana` a true middle: of 3 sorted times it takes index 3 / 2 = 1.
constexpr int kRepeticiones = 3;

/// The runs of one workload on one side.
struct Medidas {
  std::vector<double> tiempos;
  long memoria_maxima_kb = 0;

  // Sorts a copy, so `tiempos` keeps the order of the runs. At least one run must have been
  // recorded.
  double mediana() const {
    std::vector<double> ordenados = tiempos;
    std::ranges::sort(ordenados);
    return ordenados[ordenados.size() / 2];
  }
};

struct Comparacion {
  Medidas libreria;
  Medidas sqlite_llano;
};

/// Each run is a process, so that it starts cold and its peak memory is its own.
void correr(Corrida corrida, const Escenario& escenario, Medidas& medidas) {
  // The mapping is shared and made before the fork, so what the child writes reaches the parent;
  // in ordinary memory the child would write to its own copy. One slot is enough, because the
  // parent waits for each child before it starts the next.
  static auto* const tiempo = static_cast<double*>(
      mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  sync();  // No run pays for writing out what the one before it left.
  const pid_t proceso = fork();
  if (proceso == 0) {
    try {
      *tiempo = corrida(escenario);
      // `_exit` runs no destructors and flushes no stdio buffers. The child has copies of the
      // parent's objects, `limpiar` among them, and of report lines still waiting in the stdout
      // buffer, which a normal exit would print again.
      _exit(0);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      _exit(1);
    }
  }
  // Stays -1 if the fork fails, so the check below catches that as well as a child that threw or
  // was killed by a signal. `wait4` reports the peak memory of this one child.
  int estado = -1;
  rusage uso{};
  if (proceso > 0) wait4(proceso, &estado, 0, &uso);
  ejemplo::Frente::exigir(estado == 0, "a run of the benchmark");
  medidas.tiempos.push_back(*tiempo);
  medidas.memoria_maxima_kb = std::max(medidas.memoria_maxima_kb, uso.ru_maxrss);
}

std::vector<Comparacion> comparar(const std::filesystem::path& padre, std::int64_t cuentas) {
  std::vector<Comparacion> comparaciones(kCargas.size());
  for (int i = 0; i < kRepeticiones; ++i) {
    const Escenario escenario{ejemplo::carpeta_nueva(padre, "bench"), cuentas};
    const AlSalir limpiar{[&] { std::filesystem::remove_all(escenario.carpeta); }};
    // Filling the databases is not part of the report: these times are dropped, though a failed
    // fill still throws.
    Medidas preparacion;
    correr(poblar_libreria, escenario, preparacion);
    correr(poblar_sqlite_llano, escenario, preparacion);
    for (std::size_t carga = 0; carga < kCargas.size(); ++carga) {
      correr(kCargas[carga].en_la_libreria, escenario, comparaciones[carga].libreria);
      correr(kCargas[carga].en_sqlite_llano, escenario, comparaciones[carga].sqlite_llano);
    }
  }
  return comparaciones;
}

void informar(const std::filesystem::path& padre, const std::vector<std::int64_t>& tamanos) {
  std::printf(
      "Median of %d runs. Growth is the library's cost against its cost at %ld accounts.\n\n",
      kRepeticiones, tamanos.front());
  std::printf("%-24s %9s %11s %16s %6s %7s %8s\n", "workload", "accounts", "library us",
              "plain SQLite us", "ratio", "growth", "peak MB");
  std::vector<Comparacion> primeras;
  for (const std::int64_t cuentas : tamanos) {
    const auto comparaciones = comparar(padre, cuentas);
    // The first size is the baseline, so its growth prints as 1.00. A workload that costs 20 us
    // there and 30 us at a later size prints 1.50.
    if (primeras.empty()) primeras = comparaciones;
    for (std::size_t i = 0; i < kCargas.size(); ++i) {
      const auto& [libreria, sqlite_llano] = comparaciones[i];
      std::printf("%-24s %9ld %11.1f %16.1f %6.2f %7.2f %8.1f\n", kCargas[i].nombre.data(), cuentas,
                  libreria.mediana() * 1e6, sqlite_llano.mediana() * 1e6,
                  libreria.mediana() / sqlite_llano.mediana(),
                  libreria.mediana() / primeras[i].libreria.mediana(),
                  static_cast<double>(libreria.memoria_maxima_kb) / 1024);
    }
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace zun::bench

int main(int cuantos, char** argumentos) try {
  std::vector<std::int64_t> tamanos;
  // An argument that gives no number becomes 0, so the one test for zeros below refuses both bad
  // text and a count of 0.
  for (int i = 2; i < cuantos; ++i) tamanos.push_back(zun::leer_digitos(argumentos[i]).value_or(0));
  if (cuantos < 2 || std::ranges::count(tamanos, 0) > 0) {
    std::fprintf(stderr, "Usage: bench <folder to work in> [accounts]...\n");
    return 2;
  }
  if (tamanos.empty()) tamanos = {10'000, 100'000};
  zun::bench::informar(argumentos[1], tamanos);
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
