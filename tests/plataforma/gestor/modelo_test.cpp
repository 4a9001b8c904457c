// Random sequences of operations, each checked against a model that keeps a file as a plain list.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <tuple>

#include "tests/plataforma/gestor/bloque.h"

namespace zun {
namespace {

using enum Estado;
using enum Operacion;

// Plays thousands of random reads, writes, opens, closes and transaction moves on three blocks
// over two files. For a read or a write, the model works out the expected status first, moving the
// block's Posicion as it does so, and the real block must then give the same status and leave the
// same buffers. The models live by path in modelos_, so blocks on one file share rows but keep
// their own positions. Starting a transaction copies the models, and an abort puts the copied rows
// back. At the end a restart and a full walk of the files compare what remains.
constexpr std::size_t kLongitud = 40;

// Unique with its segments out of order; repeated; repeated and fixed; a second unique one.
const std::vector<Llave> kLlaves{
    llave_unica({{3, 2}, {1, 2}}), llave_repetible({{5, 1}, {2, 1}}),
    Llave{.segmentos = {{6, 1}}, .duplicados = true, .modificable = false},
    llave_unica({{7, 3}, {kLongitud, 1}})};

// Joins the segments in the order the key lists them, not in record order. Segment positions count
// from 1, hence the subtraction: key 0 of a record that starts with "ABCD" is "CDAB".
std::string valor_de(std::size_t llave, const std::string& datos) {
  std::string valor;
  for (const Segmento& segmento : kLlaves[llave].segmentos) {
    valor += datos.substr(segmento.posicion - 1, segmento.longitud);
  }
  return valor;
}

// Equality covers number and data, so a copy taken at a read stops matching once another block
// updates the row. That is how admitir finds a conflict.
struct Fila {
  int numero = 0;  ///< Counts the inserts.
  std::string datos;

  bool operator==(const Fila&) const = default;
  // The place of a row in a key. In a repeatable key the insert number breaks ties, so duplicates
  // stand in insertion order and two rows never compare equal; in a unique key equal values mean a
  // collision. Strings compare as unsigned bytes, so '\x80' sorts after a blank.
  std::pair<std::string, int> orden(std::size_t llave) const {
    return {valor_de(llave, datos), kLlaves[llave].duplicados ? numero : 0};
  }
};

// Where a block stands in a key. It holds a copy of the row, not a pointer, so it outlives changes
// to the list and still marks a place after the row is deleted.
struct Posicion {
  enum class Lugar { kNinguno, kEnFila, kAntesDeTodas, kTrasTodas };
  Lugar lugar = Lugar::kNinguno;
  std::size_t llave = 0;
  Fila fila;
  // Whether an update or delete may follow. It is apart from lugar because a delete clears it
  // while next and previous still go on from the deleted row's place.
  bool actual = false;
};

class Modelo {
 public:
  Estado leer(Posicion& posicion, Operacion operacion, std::size_t llave,
              const std::string& valor) const {
    using enum Posicion::Lugar;
    // Cleared before the checks, so even a read refused for its key loses the current record,
    // though lugar and fila stay as they were.
    posicion.actual = false;
    if (llave >= kLlaves.size()) return kLlaveInexistente;
    if (operacion == kLeerSiguiente || operacion == kLeerAnterior) {
      if (posicion.lugar == kNinguno) return kSinRegistroActual;
      if (posicion.llave != llave) return kLlaveCambiada;
    }
    const bool atras = operacion == kLeerAnterior || operacion == kLeerMenor ||
                       operacion == kLeerMenorOIgual || operacion == kLeerUltimo;
    const Fila* mejor = nullptr;
    for (const Fila& fila : filas) {
      if (!sirve(fila, posicion, operacion, llave, valor)) continue;
      // Going back keeps the highest candidate, going forward the lowest. With duplicates numbered
      // 2 and 5, an equal read finds 2 and a less-or-equal read finds 5.
      if (mejor == nullptr || (fila.orden(llave) > mejor->orden(llave)) == atras) mejor = &fila;
    }
    if (mejor != nullptr) return situar(posicion, llave, *mejor);
    // A failed equal read leaves no place to go on from. Other reads that find nothing stop beyond
    // the end they were heading for, so turning round meets the nearest row again. The row copy is
    // emptied too, leaving number 0, which no insert gets.
    posicion = {operacion == kLeerIgual ? kNinguno : atras ? kAntesDeTodas : kTrasTodas, llave};
    return operacion == kLeerIgual ? kNoEncontrado : kFinDeArchivo;
  }

  Estado insertar(Posicion& posicion, std::size_t llave, const std::string& datos) {
    if (llave >= kLlaves.size()) return kLlaveInexistente;
    // The number is spent even if the insert then fails as a duplicate; gaps do no harm, since
    // just the order of the numbers counts.
    const Fila nueva{++inserciones_, datos};
    for (std::size_t k = 0; k < kLlaves.size(); ++k) {
      if (repite(nueva, k)) return kDuplicado;
    }
    return situar(posicion, llave, filas.emplace_back(nueva));
  }

  // Keys are checked in order and the first one that objects gives the status: a record that
  // collides in key 0 and also changes key 2 gets kDuplicado, not kLlaveNoModificable.
  Estado actualizar(Posicion& posicion, std::size_t llave, const std::string& datos) {
    if (const Estado estado = admitir(posicion, llave); !correcto(estado)) return estado;
    // Keeping the number keeps the row's rank among duplicates: row 2, changed to a value that
    // rows 1 and 5 hold, lands between them.
    const Fila nueva{posicion.fila.numero, datos};
    for (std::size_t k = 0; k < kLlaves.size(); ++k) {
      // Skipping unchanged keys also keeps the row, still in the list with its old data, from
      // colliding with itself.
      if (nueva.orden(k) == posicion.fila.orden(k)) continue;
      if (!kLlaves[k].modificable) return kLlaveNoModificable;
      if (repite(nueva, k)) return kDuplicado;
    }
    *std::ranges::find(filas, posicion.fila) = nueva;
    return situar(posicion, llave, nueva);
  }

  Estado borrar(Posicion& posicion, std::size_t llave) {
    if (const Estado estado = admitir(posicion, llave); !correcto(estado)) return estado;
    std::erase(filas, posicion.fila);
    // Nothing else in the position changes, so a next read by the same key finds the row after the
    // deleted one.
    posicion.actual = false;
    return kCorrecto;
  }

  std::vector<Fila> filas;

 private:
  static bool sirve(const Fila& fila, const Posicion& posicion, Operacion operacion,
                    std::size_t llave, const std::string& valor) {
    using enum Posicion::Lugar;
    const std::string suyo = valor_de(llave, fila.datos);
    switch (operacion) {
      case kLeerIgual:
        return suyo == valor;
      case kLeerMayor:
        return suyo > valor;
      case kLeerMayorOIgual:
        return suyo >= valor;
      case kLeerMenor:
        return suyo < valor;
      case kLeerMenorOIgual:
        return suyo <= valor;
      case kLeerSiguiente:
        // Off any row, next finds candidates just from before the first one; after the last one it
        // finds none. leer has already turned away a position with no place.
        return posicion.lugar == kEnFila ? fila.orden(llave) > posicion.fila.orden(llave)
                                         : posicion.lugar == kAntesDeTodas;
      case kLeerAnterior:
        return posicion.lugar == kEnFila ? fila.orden(llave) < posicion.fila.orden(llave)
                                         : posicion.lugar == kTrasTodas;
      // First and last take any row, and the choice in leer picks the end.
      default:
        return true;
    }
  }

  static Estado situar(Posicion& posicion, std::size_t llave, const Fila& fila) {
    posicion = {Posicion::Lugar::kEnFila, llave, fila, true};
    return kCorrecto;
  }

  Estado admitir(const Posicion& posicion, std::size_t llave) const {
    if (llave >= kLlaves.size()) return kLlaveInexistente;
    if (!posicion.actual) return kSinRegistroActual;
    // The count is 0 when another block, or an abort, has changed or removed the row since this
    // position copied it.
    return std::ranges::count(filas, posicion.fila) == 1 ? kCorrecto : kConflicto;
  }

  // Can be true just for unique keys, because the insert number sets rows apart in repeatable
  // ones.
  bool repite(const Fila& nueva, std::size_t llave) const {
    return std::ranges::any_of(
        filas, [&](const Fila& fila) { return fila.orden(llave) == nueva.orden(llave); });
  }

  int inserciones_ = 0;
};

/// Two files that share the station's transaction. The first has two position blocks, so that one
/// sees what the other changes; the second has one, as a work file does.
class AlAzar : public Instalacion, public testing::WithParamInterface<std::tuple<Modo, unsigned>> {
 protected:
  struct Usuario {
    std::string_view ruta;
    Bloque bloque;
    Posicion posicion;
    bool abierto = false;
  };

  // Plain remainder instead of a standard distribution, whose results vary between libraries, so a
  // seed repeats its sequence. The argument must not be 0.
  std::size_t sortear(std::size_t cuantos) { return azar_() % cuantos; }

  /// From few values, so that keys collide, and with those at the edges of the byte order.
  char byte_al_azar() { return std::array{'\0', ' ', '\x80', '\xFF'}[sortear(4)]; }

  /// Mostly a small change to a record at hand; stretches of blanks fall anywhere.
  std::string registro_al_azar(std::string datos) {
    if (datos.empty() || sortear(4) == 0) {
      datos.assign(kLongitud, ' ');
      // The first nine bytes hold all the key segments but the one in the last byte.
      std::generate_n(datos.begin(), 9, [this] { return byte_al_azar(); });
    }
    // Makes zero to three changes, half of them aimed at the key bytes. Zero matters too: it gives
    // reads by a value that exists and updates that change nothing.
    for (std::size_t i = sortear(4); i > 0; --i)
      datos[sortear(sortear(2) == 0 ? 9 : kLongitud)] = byte_al_azar();
    return datos;
  }

  std::size_t llave_al_azar(const Usuario& usuario) {
    // Mostly stays on the position's key so that scans can run on. One time in five it draws 0 to
    // 4, where 4 is a key that does not exist.
    return sortear(5) == 0 ? sortear(kLlaves.size() + 1) : usuario.posicion.llave;
  }

  void leer(Usuario& usuario, Operacion operacion, std::size_t llave) {
    const Modelo& modelo = modelos_[usuario.ruta];
    const std::string parecido = registro_al_azar(
        modelo.filas.empty() ? "" : modelo.filas[sortear(modelo.filas.size())].datos);
    Bloque& bloque = usuario.bloque;
    // The filler shows whether a failed read touches the buffer: the expected data and key stay as
    // sent unless the model finds a row.
    std::string datos = bloque.datos = std::string(kLongitud, '?');
    // The remainder gives a missing key number some value to send, that of key 0 for 4.
    std::string valor = bloque.llave = valor_de(llave % kLlaves.size(), parecido);
    const Estado esperado = modelo.leer(usuario.posicion, operacion, llave, valor);
    if (correcto(esperado)) {
      datos = usuario.posicion.fila.datos;
      valor = valor_de(llave, datos);
    }
    ASSERT_EQ(bloque.operar(operacion, static_cast<int>(llave)), esperado)
        << "get " << numero_de(operacion) << " by key " << llave;
    ASSERT_EQ(bloque.datos, datos) << "get " << numero_de(operacion) << " by key " << llave;
    ASSERT_EQ(bloque.llave, valor);
    ++vistos_[esperado];
  }

  void escribir(Usuario& usuario, Operacion operacion) {
    Modelo& modelo = modelos_[usuario.ruta];
    Posicion& posicion = usuario.posicion;
    const std::size_t llave = llave_al_azar(usuario);
    const std::string datos = usuario.bloque.datos =
        registro_al_azar(operacion == kInsertar ? "" : posicion.fila.datos);
    const Estado esperado = operacion == kInsertar ? modelo.insertar(posicion, llave, datos)
                            : operacion == kBorrar ? modelo.borrar(posicion, llave)
                                                   : modelo.actualizar(posicion, llave, datos);
    ASSERT_EQ(usuario.bloque.operar(operacion, static_cast<int>(llave)), esperado)
        << "write " << numero_de(operacion);
    // No write, failed or not, may alter the caller's data buffer.
    ASSERT_EQ(usuario.bloque.datos, datos);
    ++vistos_[esperado];
  }

  void abrir(Usuario& usuario) {
    ASSERT_EQ(usuario.bloque.abrir(std::get<Modo>(GetParam()), usuario.ruta), kCorrecto);
    // Opening again, even when already open, must forget the old position.
    usuario.posicion = {};
    usuario.abierto = true;
  }

  void cerrar(Usuario& usuario) {
    ASSERT_EQ(usuario.bloque.cerrar(),
              std::exchange(usuario.abierto, false) ? kCorrecto : kNoAbierto);
  }

  void mover_transaccion() {
    if (!al_iniciar_) {
      ASSERT_EQ(iniciar(), kCorrecto);
      // The copy also serves as the sign that a transaction is under way.
      al_iniciar_ = modelos_;
      return;
    }
    const bool se_aborta = sortear(2) == 0;
    ASSERT_EQ(se_aborta ? abortar() : terminar(), kCorrecto);
    if (se_aborta) deshacer();
    al_iniciar_.reset();
  }

  void deshacer() {
    // Puts back the rows but not the insert counter, so a number given out in the aborted
    // transaction is never reused and cannot be taken for a later row. A file first used during
    // the transaction has no copy, and the lookup yields an empty one.
    for (auto& [ruta, modelo] : modelos_) modelo.filas = (*al_iniciar_)[ruta].filas;
    // A record that never came to be has no set place among later duplicates.
    for (Usuario& usuario : usuarios_) {
      const auto& filas = modelos_[usuario.ruta].filas;
      // Looks for the number alone: a row whose update was undone keeps its position, and a write
      // from there then meets kConflicto because the data differs.
      const bool sigue = std::ranges::count(filas, usuario.posicion.fila.numero, &Fila::numero) > 0;
      if (usuario.abierto && !sigue) abrir(usuario);
    }
  }

  void dar_un_paso() {
    // Staying with one block for a while gives scans and runs of inserts.
    if (sortear(4) == 0) turno_ = sortear(usuarios_.size());
    Usuario& usuario = usuarios_[turno_];
    const std::size_t suerte = sortear(100);
    if (suerte < 2) return mover_transaccion();
    if (suerte < 4) return cerrar(usuario);
    if (suerte < 5 || !usuario.abierto) return abrir(usuario);
    if (suerte < 25) return escribir(usuario, kInsertar);
    if (suerte < 40) return escribir(usuario, kActualizar);
    if (suerte < 54) return escribir(usuario, kBorrar);
    // Relies on the nine read operations having consecutive codes from kLeerIgual on.
    const auto cualquiera =
        static_cast<Operacion>(numero_de(kLeerIgual) + static_cast<int>(sortear(9)));
    const Operacion contigua = suerte < 66 ? kLeerSiguiente : kLeerAnterior;
    leer(usuario, suerte < 78 ? contigua : cualquiera, llave_al_azar(usuario));
  }

  /// Reads a whole file by every key, in both directions.
  void recorrer(Usuario& usuario) {
    abrir(usuario);
    for (std::size_t llave = 0; llave < kLlaves.size(); ++llave) {
      leer(usuario, kLeerPrimero, llave);
      for (const Operacion operacion : {kLeerSiguiente, kLeerAnterior}) {
        // Each pass ends on the read that finds nothing, which leaves the position beyond the last
        // row for the way back. With three rows that is two next reads and an end, then three
        // previous reads and an end. An empty file still gets one read each way.
        do {
          ASSERT_NO_FATAL_FAILURE(leer(usuario, operacion, llave));
        } while (usuario.posicion.actual);
      }
    }
  }

  std::mt19937 azar_{std::get<unsigned>(GetParam())};
  std::array<Usuario, 3> usuarios_{{{kRuta}, {kRuta}, {kOtraRuta}}};
  std::size_t turno_ = 0;
  std::map<std::string_view, Modelo> modelos_;
  std::optional<std::map<std::string_view, Modelo>> al_iniciar_;
  std::map<Estado, int> vistos_;
};

TEST_P(AlAzar, AnswersAsTheModelDoesAndKeepsWhatWasCommitted) {
  for (const std::string_view ruta : {kRuta, kOtraRuta}) {
    ASSERT_EQ(Btrv{}.crear(ruta, Estructura{kLongitud, kLlaves}.codificar()), kCorrecto);
  }
  // Stops at the first mismatch, since model and file would differ from there on.
  for (int paso = 0; paso < 6000; ++paso) ASSERT_NO_FATAL_FAILURE(dar_un_paso()) << "step " << paso;
  // Guards against a sequence that agrees merely because it never reached the harder outcomes.
  for (const Estado estado : {kNoEncontrado, kDuplicado, kLlaveCambiada, kSinRegistroActual,
                              kFinDeArchivo, kLlaveNoModificable, kConflicto}) {
    EXPECT_GT(vistos_[estado], 0) << "the sequence never met " << estado;
  }

  for (Usuario& usuario : usuarios_) cerrar(usuario);
  reiniciar();
  // A transaction still open at the restart must count as aborted. The blocks are closed by now,
  // so deshacer restores rows without reopening any, and recorrer opens them.
  if (al_iniciar_) deshacer();
  for (Usuario& usuario : usuarios_) recorrer(usuario);
}

// Two modes with seeds 1 to 6, the upper bound being excluded, make twelve runs.
INSTANTIATE_TEST_SUITE_P(Gestor, AlAzar,
                         testing::Combine(testing::Values(Modo::kNormal, Modo::kAcelerado),
                                          testing::Range(1U, 7U)));

}  // namespace
}  // namespace zun
