// The suite's journal of changes: one entry for every record added, changed or deleted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "COPYS/archivo.h"
#include "COPYS/marco.h"
#include "plataforma/campos.h"
#include "plataforma/caracteres.h"
#include "plataforma/estado.h"
#include "plataforma/fecha.h"

namespace zun {

struct LlaveDiario {
  Texto<18> id_sesion;
  Texto<10> modulo_diario;  ///< The access program of the file that changed.
  Fecha fecha_registro_diario;
  Hora hora_registro_diario;
  Texto<2> accion_diario;  ///< "00" added, "01" changed, "99" deleted.
  Digitos<5> secuencia_diario;
  Texto<10> programa_diario;
};
static_assert(sizeof(LlaveDiario) == 61);

struct RegDiarioIntegra {
  LlaveDiario llave;
  Texto<3500> imagen_registro;
  Empacado<8> usuario_diario;
  Empacado<8> terminal_diario;
};
static_assert(sizeof(RegDiarioIntegra) == 3571);

/// One program's use of the journal. The file, its position block and the steps to run are the
/// session's, in the common area. A failure is shown and never stops the program's work.
class Diario {
 public:
  Diario(Marco& marco, std::string_view programa) : marco_(marco), programa_(programa) {}

  /// Journals an insert, update or delete that has just succeeded.
  void grabar_diario(Operacion cambio, std::string_view modulo, std::string_view imagen);

  /// Makes a change through a file's program, which shows a failure, and journals it if it
  /// succeeds.
  template <Plano Registro, std::size_t... Areas>
  Estado escribir(Archivo<Registro, Areas...>& archivo, Operacion cambio, Registro& registro) {
    const Estado estado = archivo.operar(cambio, registro);
    if (correcto(estado))
      grabar_diario(cambio, en_mayusculas(archivo.nombre()), bytes_de(registro));
    return estado;
  }

  void cerrar();

 private:
  struct Paso {
    std::string_view nombre;
    bool abierto = false;
  };

  bool toca_integra5() const;
  void grabar_paso(Paso& paso);
  bool abrir(Paso& paso);
  Estado insertar();
  LlaveDiario& ultima_parecida();
  Estado operar(Operacion operacion);
  void cerrar_paso(Paso& paso);

  Marco& marco_;
  Texto<10> programa_;
  RegDiarioIntegra registro_;
  Paso integra1_{"INTEGRA1"};
  Paso integra5_{"INTEGRA5"};
  std::vector<LlaveDiario> ultimas_;  ///< The last key stored for each module and action.
};

}  // namespace zun
