/*
 * Processes coordinate here through record locks on single bytes of one file and a counter mapped
 * from that file's first four bytes. Waits for a connection or a turn go through `esperar`, which
 * tries the lock and sleeps on the counter until `soltar` unlocks, increments it and wakes the
 * sleepers. Uses of files take the same kind of lock but never wait: `declarar` answers at once.
 */
#include "plataforma/gestor/estaciones.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "plataforma/campos.h"
#include "plataforma/gestor/fallo.h"

namespace zun::gestor {
namespace {

constexpr std::int64_t kConexion = 0;
constexpr std::int64_t kAntesala = 1;
constexpr std::int64_t kTurno = 2;
constexpr std::int64_t kPrimerArchivo = 16;

/// A station that dies rings no bell, so a sleeper looks again after this long.
constexpr std::chrono::nanoseconds kSuenoMaximo = std::chrono::milliseconds{100};

using Campana = std::atomic<std::uint32_t>;

// Growing the file keeps a count already in it, and gives the mapping bytes to stand on: touching
// a page past the end of the file would raise SIGBUS.
Campana* compartir_campana(const Descriptor& archivo, const std::filesystem::path& ruta) {
  if (!archivo) throw Fallo(unir(ruta.native(), ": ", archivo.causa()));
  const int error = posix_fallocate(archivo.numero(), 0, sizeof(Campana));
  if (error != 0) {
    throw Fallo(unir(ruta.native(), " could not be written: ", std::strerror(error)),
                error == ENOSPC ? Estado::kDiscoLleno : Estado::kErrorDeDisco);
  }
  void* memoria =
      mmap(nullptr, sizeof(Campana), PROT_READ | PROT_WRITE, MAP_SHARED, archivo.numero(), 0);
  if (memoria == MAP_FAILED) throw Fallo(unir(ruta.native(), ": ", std::strerror(errno)));
  return static_cast<Campana*>(memoria);
}

struct flock region(std::int64_t byte, int tipo) {
  return {.l_type = static_cast<short>(tipo), .l_whence = SEEK_SET, .l_start = byte, .l_len = 1};
}

// F_SETLK never waits. These locks belong to the process, so it never conflicts with itself, and
// closing any other descriptor of this file would drop them all.
bool poner_cerrojo(const Descriptor& archivo, std::int64_t byte, int tipo) {
  const auto propia = region(byte, tipo);
  return fcntl(archivo.numero(), F_SETLK, &propia) == 0;
}

int tipo_de(Uso uso) {
  if (uso == Uso::kNinguno) return F_UNLCK;
  return uso == Uso::kExclusivo ? F_WRLCK : F_RDLCK;
}

}  // namespace

// Every station holds the file open and maps it, so a link in its place is refused, never swapped
// under them.
Estaciones::Estaciones(const std::filesystem::path& ruta)
    : archivo_(ruta, O_RDWR | O_CREAT, Exigencia::kPropio),
      campana_(compartir_campana(archivo_, ruta)) {}

Estaciones::~Estaciones() { munmap(campana_, sizeof(Campana)); }

bool Estaciones::empezar_conexion(std::chrono::milliseconds espera) {
  return esperar(kConexion, std::chrono::steady_clock::now() + espera);
}

void Estaciones::terminar_conexion() { soltar(kConexion); }

bool Estaciones::tomar_turno(std::chrono::milliseconds espera) {
  // Whoever is next waits in the anteroom, which a station that has just written must also pass:
  // so one that writes without a pause cannot keep the others out.
  const Limite limite = std::chrono::steady_clock::now() + espera;
  // Both waits share one limit: of 500 ms, 200 spent in the anteroom leave 300 for the turn.
  if (!esperar(kAntesala, limite)) return false;
  const AlSalir salir{[this] { soltar(kAntesala); }};
  return esperar(kTurno, limite);
}

void Estaciones::soltar_turno() { soltar(kTurno); }

bool Estaciones::declarar(std::int64_t archivo, Uso uso) {
  return bloquear(kPrimerArchivo + archivo, tipo_de(uso));
}

void Estaciones::rebajar(std::int64_t archivo, Uso uso) noexcept {
  poner_cerrojo(archivo_, kPrimerArchivo + archivo, tipo_de(uso));
}

bool Estaciones::lo_usa_otra(std::int64_t archivo) const {
  // Asks as if for an exclusive lock, so that another's shared one counts too; the kernel
  // overwrites `ajena` with the lock in the way, or sets F_UNLCK.
  auto ajena = region(kPrimerArchivo + archivo, F_WRLCK);
  if (fcntl(archivo_.numero(), F_GETLK, &ajena) != 0) throw Fallo(std::strerror(errno));
  return ajena.l_type != F_UNLCK;
}

bool Estaciones::bloquear(std::int64_t byte, int tipo) {
  if (poner_cerrojo(archivo_, byte, tipo)) return true;
  if (errno == EAGAIN || errno == EACCES) return false;
  throw Fallo(std::strerror(errno));
}

bool Estaciones::esperar(std::int64_t byte, Limite limite) {
  for (;;) {
    // Read before the attempt: a release between a failed attempt and the sleep changes the count,
    // and the futex then returns at once.
    const std::uint32_t toques = campana_->load();
    if (bloquear(byte, F_WRLCK)) return true;
    const std::chrono::nanoseconds resto = limite - std::chrono::steady_clock::now();
    // Checked after the attempt, so even a wait of zero tries once.
    if (resto.count() <= 0) return false;
    // The cap keeps the sleep under a second, so `tv_nsec` alone can hold it.
    const timespec sueno{.tv_nsec = std::min(resto, kSuenoMaximo).count()};
    syscall(SYS_futex, campana_, FUTEX_WAIT, toques, &sueno);
  }
}

void Estaciones::soltar(std::int64_t byte) noexcept {
  // Unlocks before counting; otherwise a waiter could read the new count, still find the lock held
  // and sleep through the wake.
  poner_cerrojo(archivo_, byte, F_UNLCK);
  ++*campana_;
  // Wakes everybody, since waiters for different bytes sleep on the same counter.
  syscall(SYS_futex, campana_, FUTEX_WAKE, INT_MAX);
}

}  // namespace zun::gestor
