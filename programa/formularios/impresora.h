// The suite's printer files, and the choice of the operator's printer.
#pragma once

#include <cstddef>

#include "COPYS/archivo.h"

namespace zun {

struct DatosImpresora {
  Texto<35> descripcion_impresora;
  Texto<2> codigo_impresora;
  Texto<4> ajustes_impresora;
  Reservado<7> reservado_41;
  Texto<80> nombre_impresora;
  Reservado<15> reservado_128;
};

struct RegImpresora {
  Texto<8> llave_impresora;  ///< An office, a user, or zeros for everybody else.
  DatosImpresora datos;
};
static_assert(sizeof(RegImpresora) == 151);
static_assert(offsetof(RegImpresora, datos.nombre_impresora) == 56);

struct RegImpresoraUsuario {
  Texto<8> cod_usuario;
  Texto<4> clave_impresion;
  DatosImpresora datos;
};
static_assert(sizeof(RegImpresoraUsuario) == 155);

/// The printer that a program prints on. It stays the same until a read finds another.
class Impresora {
 public:
  explicit Impresora(Marco& marco) : marco_(marco) {}

  /// Takes the user's own printer, or else the usual one for receipts. False if the printer file
  /// cannot be read.
  [[nodiscard]] bool preparar_para_recibos();

  /// Takes the first printer found: the office's, the user's for the print key, the user's, or
  /// the general one.
  void seleccionar_impresora();

  const Texto<2>& codigo() const { return registro_.datos.codigo_impresora; }

 private:
  using ArchivoImpresoras = Archivo<RegImpresora, 80>;
  using ArchivoImpresorasUsuario = Archivo<RegImpresoraUsuario, 80>;

  Estado leer(ArchivoImpresoras& impresoras, const Texto<8>& llave);
  Estado leer_por_clave(ArchivoImpresorasUsuario& impresoras);

  Marco& marco_;
  RegImpresora registro_;
};

}  // namespace zun
