/*
 * Stands between the test process and the kernel for writes, positioned reads, syncs, flock,
 * truncations, removals, links and renames. The extern "C" functions at the end consult the test's
 * hooks where there are any, note an event if the file lies under the recorded folder, and then
 * make the real call through syscall, which these definitions do not catch. Whether a recording is
 * on, and for which folder, is kept in memory shared across forks. The events go to one file that
 * all the processes append to and that eventos reads back. Hooks and counters, by contrast, belong
 * to one process.
 */
#include "tests/plataforma/gestor/escrituras.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zun {

int sincronizaciones = 0;
// An empty function means that the hook is off, and each use tests for that first. These are plain
// globals outside Compartido: a fork copies them, and what one process sets afterwards the others
// do not see.
std::function<bool()> falla_el_disco;
AlEscribir antes_de_escribir;
AlEscribir tras_escribir;
Falla falla_la_lectura;
Falla falla_la_escritura;
Falla falla_el_cerrojo;

namespace {

/// What every process of the test sees of the recording: it lives in memory that a fork shares,
/// so that a test can start a recording while its stations wait.
struct Compartido {
  // Set last when a recording starts and cleared first when it ends, so a process that reads true
  // finds the paths and the number already in place.
  std::atomic<bool> activo;
  std::atomic<unsigned> grabacion;  ///< Counts the recordings made.
  std::array<char, 1024> carpeta;   ///< Ends with '/'.
  std::array<char, 1024> registro;  ///< The file that the events are appended to.
};

Compartido& compartido() {
  static Compartido* const estado = [] {
    // A shared anonymous mapping stays one memory for parent and child after a fork, while one
    // made after the fork would be seen by its own process alone. It is never unmapped, so events
    // can still be noted while static objects are being destroyed.
    void* memoria = mmap(nullptr, sizeof(Compartido), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memoria == MAP_FAILED) std::abort();
    return new (memoria) Compartido{};
  }();
  return *estado;
}

// Made before the test forks any station.
[[maybe_unused]] const bool kCompartidoHecho = (compartido(), true);

// Goes to the record as raw bytes, followed by the file's name and then the event's bytes, with no
// separator. The two lengths are what lets eventos find where the next header begins, so anotar
// and eventos must agree on this layout.
struct Cabecera {
  Evento::Tipo tipo;
  std::uint32_t largo_archivo;
  std::uint64_t lugar;
  std::uint64_t largo_bytes;
};

/// This process's descriptor of the record, opened at its first event of each recording. Nothing
/// here is destroyed at the process's end, since a station's end writes after static destructors.
int registro_de_este_proceso() {
  static int descriptor = -1;
  static pid_t de = 0;
  static unsigned de_la_grabacion = 0;
  const Compartido& estado = compartido();
  const unsigned grabacion = estado.grabacion.load();
  // The cached descriptor serves only the process and the recording that opened it. A forked
  // station inherits the number with its parent's pid in `de`, so it opens its own and leaves the
  // inherited one alone. When the count goes from 1 to 2 in the same process, the old descriptor
  // is closed and the new record opened.
  if (descriptor >= 0 && de == getpid() && de_la_grabacion == grabacion) return descriptor;
  if (descriptor >= 0 && de == getpid()) close(descriptor);
  // There is no O_CREAT: Grabacion's constructor has made the file by then. A failure gives -1, on
  // which anotar aborts.
  descriptor = open(estado.registro.data(), O_WRONLY | O_APPEND | O_CLOEXEC);
  de = getpid();
  de_la_grabacion = grabacion;
  return descriptor;
}

/// One write of the whole event, on a descriptor in append mode: those of several processes never
/// interleave.
void anotar(Evento::Tipo tipo, std::string_view archivo, std::uint64_t lugar,
            std::string_view bytes) {
  const Cabecera cabecera{tipo, static_cast<std::uint32_t>(archivo.size()), lugar, bytes.size()};
  std::string evento(reinterpret_cast<const char*>(&cabecera), sizeof cabecera);
  evento.append(archivo).append(bytes);
  const int registro = registro_de_este_proceso();
  // Made through syscall because `write` in this program is the function defined below, which
  // would look the record up as one more file. A short write counts as a failure, since the rest
  // would have to go in a second write that others could get in front of.
  if (registro < 0 || syscall(SYS_write, registro, evento.data(), evento.size()) !=
                          static_cast<long>(evento.size())) {
    std::abort();  // A recording with a hole in it would prove nothing.
  }
}

/// The name under the recorded folder of what the descriptor has open, if it is recorded.
std::optional<std::string> recordado(const std::string& ruta) {
  const Compartido& estado = compartido();
  const std::string_view carpeta = estado.carpeta.data();
  // A file whose name is gone is written through no name that a cut could keep.
  if (!ruta.starts_with(carpeta) || ruta.ends_with("-shm") || ruta.ends_with(" (deleted)")) {
    return std::nullopt;
  }
  return ruta.substr(carpeta.size());
}

std::string ruta_de(int descriptor) {
  std::array<char, 4096> ruta{};
  const std::string enlace = "/proc/self/fd/" + std::to_string(descriptor);
  // readlink adds no terminating zero, so the string is built from the length it returns. A
  // descriptor that is not open gives an empty path, which lies under no recorded folder.
  const ssize_t largo = readlink(enlace.c_str(), ruta.data(), ruta.size() - 1);
  return largo > 0 ? std::string(ruta.data(), static_cast<std::size_t>(largo)) : std::string{};
}

std::optional<std::string> recordado(int descriptor) {
  if (!compartido().activo.load()) return std::nullopt;
  return recordado(ruta_de(descriptor));
}

/// The name under the recorded folder of a path that a call names, relative to the folder of
/// `carpeta` as the *at calls take it, if it is recorded. Its last part need not exist.
std::optional<std::string> recordado(int carpeta, const char* ruta) {
  if (!compartido().activo.load() || ruta == nullptr) return std::nullopt;
  std::filesystem::path completa = ruta;
  if (carpeta != AT_FDCWD && completa.is_relative()) completa = ruta_de(carpeta) / completa;
  std::error_code error;
  // The stored folder is canonical, so a path must lose its links and ".." before the two are
  // compared as text. The weak form accepts a name that is not there yet, such as the target of a
  // rename.
  completa = std::filesystem::weakly_canonical(completa, error);
  return error ? std::nullopt : recordado(completa.native());
}

/// What a sync of the descriptor is: of a recorded file, of a recorded folder ("" for the recorded
/// one itself), or neither.
std::optional<std::pair<Evento::Tipo, std::string>> sincronia_recordada(int descriptor) {
  struct stat datos {};
  if (!compartido().activo.load() || fstat(descriptor, &datos) != 0) return std::nullopt;
  if (!S_ISDIR(datos.st_mode)) {
    const auto archivo = recordado(ruta_de(descriptor));
    if (!archivo) return std::nullopt;
    return std::pair{Evento::Tipo::kSincronia, *archivo};
  }
  // The added '/' lets the recorded folder match its own prefix and give "". A subfolder gives
  // "sub/", from which the last character is then dropped to leave "sub".
  auto carpeta = recordado(ruta_de(descriptor) + "/");
  if (!carpeta) return std::nullopt;
  if (!carpeta->empty()) carpeta->pop_back();
  return std::pair{Evento::Tipo::kSincroniaDeCarpeta, *carpeta};
}

/// Notes a link or rename from one name to another, once it is done.
int renombrar(Evento::Tipo tipo, int desde, const char* viejo, int hacia, const char* nuevo,
              const std::function<long()>& hacer) {
  // Both names are resolved before the call, while the old one still exists. The event waits for a
  // result of 0, so a link refused because its target exists leaves no trace in the record.
  const auto de = recordado(desde, viejo);
  const auto a = recordado(hacia, nuevo);
  const auto codigo = static_cast<int>(hacer());
  if (codigo == 0 && de && a) anotar(tipo, *de, 0, *a);
  return codigo;
}

int cabeceras_hasta_matar = 0;

bool es_cabecera_de_marco(int descriptor, std::size_t cuantos) {
  return cabeceras_hasta_matar > 0 && lleva_cabecera_de_marco(ruta_de(descriptor), cuantos);
}

ssize_t escribir_en(int descriptor, const void* bytes, std::size_t cuantos, off64_t lugar) {
  // A refused write returns before anything else: it is not recorded, the write hooks do not see
  // it and it does not count towards matar_tras_cabecera.
  if (falla_la_escritura &&
      falla_la_escritura(ruta_de(descriptor), static_cast<std::uint64_t>(lugar))) {
    errno = ENOSPC;
    return -1;
  }
  // Noted before the hook and the system call, so no write made here reaches a recorded file
  // without its event, even if the process is killed right after. The event holds the bytes asked
  // for, not the count that the call returns.
  if (const auto archivo = recordado(descriptor)) {
    anotar(Evento::Tipo::kEscritura, *archivo, static_cast<std::uint64_t>(lugar),
           {static_cast<const char*>(bytes), cuantos});
  }
  if (antes_de_escribir) {
    antes_de_escribir(ruta_de(descriptor), cuantos, static_cast<std::uint64_t>(lugar));
  }
  const bool cabecera = es_cabecera_de_marco(descriptor, cuantos);
  const auto hechos =
      static_cast<ssize_t>(syscall(SYS_pwrite64, descriptor, bytes, cuantos, lugar));
  if (tras_escribir) tras_escribir(ruta_de(descriptor), cuantos, static_cast<std::uint64_t>(lugar));
  // Comes after tras_escribir, so the hook still sees the fatal write. With n = 2 the first header
  // takes the count to 1 and the second to 0, which kills the process; a count of 0 never gets
  // here, as es_cabecera_de_marco then answers false. SIGKILL cannot be caught, so no cleanup
  // runs.
  if (cabecera && --cabeceras_hasta_matar == 0) raise(SIGKILL);
  return hechos;
}

ssize_t leer_de(int descriptor, void* bytes, std::size_t cuantos, off64_t lugar) {
  if (falla_la_lectura &&
      falla_la_lectura(ruta_de(descriptor), static_cast<std::uint64_t>(lugar))) {
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(syscall(SYS_pread64, descriptor, bytes, cuantos, lugar));
}

int truncar(int descriptor, off64_t largo) {
  if (const auto archivo = recordado(descriptor)) {
    anotar(Evento::Tipo::kTruncado, *archivo, static_cast<std::uint64_t>(largo), {});
  }
  return static_cast<int>(syscall(SYS_ftruncate, descriptor, largo));
}

}  // namespace

bool lleva_cabecera_de_marco(const std::string& ruta, std::size_t cuantos) {
  constexpr std::size_t kCabecera = 24;
  const std::size_t pagina = cuantos - kCabecera;
  // A size of 4120 leaves 4096, a power of two, and passes; a bare page of 4096 leaves 4072 and
  // does not. For fewer than 24 bytes the subtraction wraps round, but the test of the minimum,
  // 536, comes first and rejects them.
  const bool con_su_pagina = cuantos >= kCabecera + 512 && (pagina & (pagina - 1)) == 0;
  return (cuantos == kCabecera || con_su_pagina) && ruta.ends_with("-wal");
}

void matar_tras_cabecera(int n) { cabeceras_hasta_matar = n; }

// Reads the starting contents first and turns recording on last. A write made by any process in
// between may be in neither inicio_ nor the record, so the folder must be quiet while this runs.
// The shared state has room for one folder, so two recordings cannot live at once.
Grabacion::Grabacion(const std::filesystem::path& carpeta)
    : registro_(carpeta.parent_path() / (carpeta.filename().native() + "-grabacion")) {
  for (const auto& entrada : std::filesystem::recursive_directory_iterator(carpeta)) {
    if (!entrada.is_regular_file() || entrada.path().native().ends_with("-shm")) continue;
    std::ifstream archivo(entrada.path(), std::ios::binary);
    inicio_[std::filesystem::relative(entrada.path(), carpeta)] =
        (std::ostringstream{} << archivo.rdbuf()).str();
  }
  std::ofstream{registro_, std::ios::trunc};
  Compartido& estado = compartido();
  const std::string de_la_carpeta = std::filesystem::canonical(carpeta).native() + "/";
  // Equal length is refused too: of the 1024 bytes, one is for the terminating zero that strcpy
  // adds.
  if (de_la_carpeta.size() >= estado.carpeta.size() ||
      registro_.native().size() >= estado.registro.size()) {
    throw std::length_error("the recorded folder's path is too long");
  }
  std::strcpy(estado.carpeta.data(), de_la_carpeta.c_str());
  std::strcpy(estado.registro.data(), registro_.c_str());
  // Makes each process drop the descriptor it holds on an earlier record.
  ++estado.grabacion;
  estado.activo = true;
}

Grabacion::~Grabacion() {
  compartido().activo = false;
  std::filesystem::remove(registro_);
}

void Grabacion::prometer(std::string_view ruta, std::string_view registro) {
  // With no recording there may be no record to append to, and the promise would be lost
  // unnoticed.
  if (!compartido().activo.load()) throw std::logic_error("a promise outside a recording");
  anotar(Evento::Tipo::kPromesa, ruta, 0, registro);
}

std::vector<Evento> Grabacion::eventos() const {
  std::ifstream archivo(registro_, std::ios::binary);
  std::vector<Evento> eventos;
  // Ends when a whole header can no longer be read, which is the end of the file. Each call reads
  // the record again from its start, so it can be used while the recording goes on.
  for (Cabecera cabecera{}; archivo.read(reinterpret_cast<char*>(&cabecera), sizeof cabecera);) {
    Evento evento{cabecera.tipo, std::string(cabecera.largo_archivo, '\0'), cabecera.lugar,
                  std::string(cabecera.largo_bytes, '\0')};
    archivo.read(evento.archivo.data(), static_cast<std::streamsize>(evento.archivo.size()));
    archivo.read(evento.bytes.data(), static_cast<std::streamsize>(evento.bytes.size()));
    eventos.push_back(std::move(evento));
  }
  return eventos;
}

}  // namespace zun

// The test executable's own definitions of these take the place of the C library's for every
// library that it loads, SQLite's too.

using zun::Evento;

extern "C" __attribute__((visibility("default"))) ssize_t pwrite64(int descriptor,
                                                                   const void* bytes,
                                                                   size_t cuantos, off64_t lugar) {
  return zun::escribir_en(descriptor, bytes, cuantos, lugar);
}

extern "C" __attribute__((visibility("default"))) ssize_t pwrite(int descriptor, const void* bytes,
                                                                 size_t cuantos, off_t lugar) {
  return zun::escribir_en(descriptor, bytes, cuantos, lugar);
}

extern "C" __attribute__((visibility("default"))) ssize_t write(int descriptor, const void* bytes,
                                                                size_t cuantos) {
  if (const auto archivo = zun::recordado(descriptor)) {
    // A plain write carries no place, so the descriptor's current offset is asked for before the
    // call moves it. The failure hook, the write hooks and the kill count are for positioned
    // writes and do not apply here.
    const auto lugar = static_cast<std::uint64_t>(syscall(SYS_lseek, descriptor, 0, SEEK_CUR));
    zun::anotar(Evento::Tipo::kEscritura, *archivo, lugar,
                {static_cast<const char*>(bytes), cuantos});
  }
  return static_cast<ssize_t>(syscall(SYS_write, descriptor, bytes, cuantos));
}

extern "C" __attribute__((visibility("default"))) ssize_t pread64(int descriptor, void* bytes,
                                                                  size_t cuantos, off64_t lugar) {
  return zun::leer_de(descriptor, bytes, cuantos, lugar);
}

extern "C" __attribute__((visibility("default"))) ssize_t pread(int descriptor, void* bytes,
                                                                size_t cuantos, off_t lugar) {
  return zun::leer_de(descriptor, bytes, cuantos, lugar);
}

extern "C" __attribute__((visibility("default"))) int flock(int descriptor, int operacion) {
  // Only requests for a lock are put to the hook; an unlock goes straight through. A lock has no
  // place in the file, so the hook gets 0.
  if (zun::falla_el_cerrojo && (operacion & LOCK_UN) == 0 &&
      zun::falla_el_cerrojo(zun::ruta_de(descriptor), 0)) {
    errno = ENOLCK;
    return -1;
  }
  return static_cast<int>(syscall(SYS_flock, descriptor, operacion));
}

extern "C" __attribute__((visibility("default"))) int ftruncate64(int descriptor, off64_t largo) {
  return zun::truncar(descriptor, largo);
}

extern "C" __attribute__((visibility("default"))) int ftruncate(int descriptor, off_t largo) {
  return zun::truncar(descriptor, largo);
}

extern "C" __attribute__((visibility("default"))) int unlink(const char* ruta) {
  // Noted ahead of the call, as writes and truncations are, unlike links and renames.
  if (const auto archivo = zun::recordado(AT_FDCWD, ruta)) {
    zun::anotar(Evento::Tipo::kBorrado, *archivo, 0, {});
  }
  return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, ruta, 0));
}

extern "C" __attribute__((visibility("default"))) int linkat(int desde, const char* viejo,
                                                             int hacia, const char* nuevo,
                                                             int opciones) {
  return zun::renombrar(Evento::Tipo::kEnlace, desde, viejo, hacia, nuevo,
                        [&] { return syscall(SYS_linkat, desde, viejo, hacia, nuevo, opciones); });
}

extern "C" __attribute__((visibility("default"))) int link(const char* viejo, const char* nuevo) {
  // Goes through the linkat defined above, which does the noting, so a link makes one event
  // whichever call is used; rename relies on renameat in the same way.
  return linkat(AT_FDCWD, viejo, AT_FDCWD, nuevo, 0);
}

extern "C" __attribute__((visibility("default"))) int renameat(int desde, const char* viejo,
                                                               int hacia, const char* nuevo) {
  return zun::renombrar(Evento::Tipo::kRenombre, desde, viejo, hacia, nuevo,
                        [&] { return syscall(SYS_renameat2, desde, viejo, hacia, nuevo, 0); });
}

extern "C" __attribute__((visibility("default"))) int rename(const char* viejo, const char* nuevo) {
  return renameat(AT_FDCWD, viejo, AT_FDCWD, nuevo);
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int descriptor) {
  // A sync that the hook fails is counted too, but it never reaches the disk and leaves no event.
  ++zun::sincronizaciones;
  if (zun::falla_el_disco && zun::falla_el_disco()) {
    errno = EIO;
    return -1;
  }
  const auto codigo = static_cast<int>(syscall(SYS_fdatasync, descriptor));
  // Noted once it has returned: what was written before it is on disk.
  if (const auto sincronia = zun::sincronia_recordada(descriptor); sincronia && codigo == 0) {
    zun::anotar(sincronia->first, sincronia->second, 0, {});
  }
  return codigo;
}

extern "C" __attribute__((visibility("default"))) int fsync(int descriptor) {
  // Shares the count, the failures and the events of fdatasync, so a test need not know which of
  // the two a library calls.
  return fdatasync(descriptor);
}
