// The calling side of the record manager: typed calls of "_BTRV" through the call table.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "plataforma/al_salir.h"
#include "plataforma/campos.h"
#include "plataforma/estado.h"

namespace zun {

using BloquePosicion = Texto<128>;

/// The two further arguments of the nine-argument call form.
struct ClienteBtrv {
  Binario16 btrv_num_cliente;
  Texto<15> btrv_id_cliente;
};

/// A way into the record manager: in the seven-argument form, or with a client in the other.
class Btrv {
 public:
  Btrv() = default;
  explicit Btrv(ClienteBtrv& cliente) : cliente_(&cliente) {}

  /// The way in of the indexed files. It has a name of its own so that they stay in the
  /// installation's folder when "_BTRV" is replaced.
  static Btrv de_indexados();

  /// One call. A record manager that does not answer counts as a disk error.
  Estado operar(Operacion operacion, BloquePosicion& bloque, void* datos, std::size_t longitud,
                void* llave, int num_llave) const;

  /// An open, close or create: the key buffer is a terminated copy of the path.
  Estado operar_en_ruta(Operacion operacion, BloquePosicion& bloque, void* datos,
                        std::size_t longitud, std::string_view ruta, int num_llave = 0) const;

  /// Creates an empty file from a create buffer, in the place of any file of that path.
  [[nodiscard]] Estado crear(std::string_view ruta, std::string bufer) const;

  /// Begins, ends or aborts the station's transaction.
  Estado transaccion(Operacion operacion) const;

 private:
  explicit Btrv(std::string_view entrada) : entrada_(entrada) {}

  std::string_view entrada_ = "_BTRV";
  ClienteBtrv* cliente_ = nullptr;
};

/// A file that a program opens on the record manager itself. It shows no errors, and closes
/// itself if it is destroyed while open.
class ArchivoDirecto : NoCopiable {
 public:
  ~ArchivoDirecto();

  /// `registro` is the file's record area, which must last until the close. Its size is the data
  /// length, and unless a key buffer is given it also serves as that.
  [[nodiscard]] Estado abrir(Btrv btrv, std::string_view ruta, Modo modo, std::span<char> registro,
                             void* propietario = nullptr);

  /// Does nothing, successfully, if the file is not open. It counts as closed also on a failure.
  Estado cerrar();

  bool abierto() const { return abierto_; }

  [[nodiscard]] Estado operar(Operacion operacion, int num_llave = 0, void* llave = nullptr);

 private:
  Btrv btrv_;
  BloquePosicion bloque_;
  std::string ruta_;
  std::span<char> registro_;
  bool abierto_ = false;
};

/// A transaction begun straight on the record manager, or else a part of the one that the station
/// already has open. It aborts what it began unless it is confirmed.
class TransaccionDirecta : NoCopiable {
 public:
  /// `inicio` is the begin to send: `kIniciarTransaccionSinEspera` for one that must not wait.
  explicit TransaccionDirecta(Btrv btrv, Operacion inicio = Operacion::kIniciarTransaccion);
  ~TransaccionDirecta();

  /// `kCorrecto` if what follows runs inside a transaction.
  Estado estado() const { return estado_; }
  /// Whether leaving the scope unconfirmed undoes the writes.
  bool es_propia() const { return propia_; }
  [[nodiscard]] Estado confirmar();

 private:
  Btrv btrv_;
  Estado estado_;
  bool propia_;
};

}  // namespace zun
