#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "COPYS/archivo.h"
#include "COPYS/diario.h"
#include "COPYS/operacion.h"

namespace zun {

/// The operations module's counter: one per agency, office and year.
struct RegNumeradorOperaciones {
  Texto<4> agencia;
  Texto<3> oficina;
  Digitos<4> anio;
  Digitos<6> contador;
  Empacado<8> usuario;
  Empacado<8> terminal;
  Empacado<8> hora;
  Empacado<8> fecha;
};
static_assert(sizeof(RegNumeradorOperaciones) == 37);

/// The accounting module's counter: one per agency, office, day of the month and document class.
struct RegNumeradorContable {
  Texto<4> agencia;
  Texto<3> oficina;
  Digitos<4> dia;
  Texto<1> cod_documento_tipo;
  Texto<25> nombre;
  Texto<11> nombre_corto;
  Texto<1> indicador;
  Empacado<7, Signo::kCon> contador;
  Empacado<8> usuario;
  Empacado<8> terminal;
  Empacado<8> hora;
  Empacado<8> fecha;
};
static_assert(sizeof(RegNumeradorContable) == 73);
static_assert(offsetof(RegNumeradorContable, contador) == 49);

/// Gives an operation the next number of its channel's counter, and journals the counter.
class Numeracion {
 public:
  Numeracion(Marco& marco, Diario& diario) : marco_(marco), diario_(diario) {}

  [[nodiscard]] bool numerar_operacion(OperacionCaja& operacion, const TipoOperacion& tipo);

  Archivo<RegNumeradorOperaciones>& de_operaciones() { return de_operaciones_; }
  Archivo<RegNumeradorContable, 5>& contable() { return contable_; }

 private:
  template <class ArchivoNumerador, class Numerador>
  std::optional<std::int64_t> avanzar(ArchivoNumerador& archivo, Numerador numerador);

  Marco& marco_;
  Diario& diario_;
  Archivo<RegNumeradorOperaciones> de_operaciones_{marco_, "OPERA05"};
  Archivo<RegNumeradorContable, 5> contable_{marco_, "FCONA06"};
};

}  // namespace zun
