// The frame in which every program runs: a run log that is started on entry, and handed to the
// suite's session services on the way out.
#pragma once

#include <cstddef>
#include <string_view>

#include "COPYS/area_comun.h"
#include "plataforma/al_salir.h"
#include "plataforma/campos.h"
#include "plataforma/estado.h"
#include "plataforma/fecha.h"

namespace zun {

using CodFuncion = Digitos<5>;
using CodRetorno = Digitos<7>;
using NumLlave = Digitos<4>;
using IndAcceso = DigitosConSigno<3>;

/// The key number that asks a close to remove the file too.
inline constexpr int kLlaveDeBaja = 9999;

/// The four fields that go with every call of a file-access program.
struct ParmAcceso {
  CodFuncion& cod_funcion;
  CodRetorno& cod_retorno;
  NumLlave& num_llave;
  IndAcceso& ind_acceso;

  // A field that holds no number gives an operation, key or mode that does not exist.
  Operacion operacion() const { return static_cast<Operacion>(cod_funcion.valor().value_or(-1)); }
  int llave() const { return static_cast<int>(num_llave.valor().value_or(-1)); }
  Modo modo() const { return static_cast<Modo>(ind_acceso.valor().value_or(1)); }
  Estado estado() const { return estado_en(cod_retorno); }

  /// Fills in a request. The status starts as a failure, so that no answer cannot pass for success.
  void pedir(Operacion operacion, int llave, Modo modo) const;
  void responder(Estado estado) const { cod_retorno = numero_de(estado); }

  /// Leaves function, key number and mode as every file-access program hands them back.
  void reponer() const;
};

struct RegBitacoraEjecucion {
  Texto<18> sesion_bitacora;
  Digitos<8> usuario_bitacora;
  Fecha fecha_inicio_bitacora;
  Hora hora_inicio_bitacora;
  Fecha fecha_fin_bitacora;
  Hora hora_fin_bitacora;
  Texto<200> titulo_bitacora;
  Texto<4> agencia_bitacora;
  Texto<20> programa_bitacora;
  Digitos<8> terminal_bitacora;
  Digitos<9> ceros_290;
  Reservado<4> reservado_299;
  Digitos<7> contador_altas;
  Digitos<7> contador_cambios;
  Digitos<7> contador_bajas;
  Texto<1> modo_bitacora;
};
static_assert(sizeof(RegBitacoraEjecucion) == 325);
static_assert(offsetof(RegBitacoraEjecucion, contador_altas) == 303);

/// A program's run log. A file-access program runs it on every call with its caller's fields.
class Bitacora {
 public:
  explicit Bitacora(std::string_view programa) : programa_(programa) {}

  void iniciar(const AreaComun& area, Operacion en_curso);

  /// Counts a record added, changed or deleted.
  void contar(Operacion operacion);

  /// Hands the log to "Sconr974" and "Smena04". The status in `parm` stays as it is.
  void terminar(AreaComun& area, const ParmAcceso& parm);

 private:
  Texto<20> programa_;
  RegBitacoraEjecucion registro_;
  Texto<60> area_menu_;
};

/// The frame of every program but the file-access ones. It is the first member of the program's
/// class: its files, journal and report get the common area of the run from it.
class Marco : NoCopiable {
 public:
  /// One run. It ends the frame when it goes out of scope, so it is declared before any guard that
  /// closes files. A run that an exception cuts short ends as cancelled.
  class [[nodiscard]] Ejecucion : NoCopiable {
   public:
    ~Ejecucion();

   private:
    friend class Marco;
    explicit Ejecucion(Marco& marco);
    Marco& marco_;
    int excepciones_;
  };

  /// `programa` goes into the run log and `nombre_actual` into the common area.
  explicit Marco(std::string_view programa) : Marco(programa, programa) {}
  Marco(std::string_view programa, std::string_view nombre_actual)
      : bitacora_(programa), nombre_actual_(nombre_actual) {}

  /// Starts a run. With a blank `nombre_actual`, the common area keeps naming the caller.
  Ejecucion iniciar(AreaComun& area);

  /// Requires a run in progress.
  AreaComun& area() const;

  /// The program's own access fields.
  ParmAcceso parm() { return {cod_funcion_, cod_retorno_, num_llave_, ind_acceso_}; }

  void contar(Operacion operacion) { bitacora_.contar(operacion); }

 private:
  Bitacora bitacora_;
  Texto<35> nombre_actual_;
  AreaComun* area_ = nullptr;
  CodFuncion cod_funcion_{" "};
  CodRetorno cod_retorno_;
  NumLlave num_llave_;
  IndAcceso ind_acceso_;
};

}  // namespace zun
