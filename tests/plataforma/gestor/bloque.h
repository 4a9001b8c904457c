/*
 * Gives the record manager's tests short calls on small files. A Bloque keeps the position block
 * and both buffers from one call to the next, so abrir comes first and the other operations
 * continue from where the last one left it. Several Bloque objects can hold the same file open,
 * each with its own position.
 */
#pragma once

#include <string>
#include <string_view>

#include "plataforma/btrv.h"
#include "plataforma/estructura.h"
#include "plataforma/llamadas.h"
#include "tests/apoyo/instalacion.h"

namespace zun {

inline constexpr std::string_view kRuta = R"(C:\PRUEBA\UNO.DAT)";
inline constexpr std::string_view kOtraRuta = R"(C:\PRUEBA\DOS.DAT)";

/// Creates a file of four-byte records whose first two bytes are a unique key.
inline Estado crear(std::string_view ruta = kRuta) {
  // Bytes 1 and 2, counted from 1, are the key: in "A1xx" it is "A1".
  return Btrv{}.crear(ruta, Estructura{4, {llave_unica({{1, 2}})}}.codificar());
}

// Each of these calls uses a Btrv of its own, so an open transaction does not live in that object.
inline Estado iniciar() { return Btrv{}.transaccion(Operacion::kIniciarTransaccionConcurrente); }
inline Estado terminar() { return Btrv{}.transaccion(Operacion::kTerminarTransaccion); }
inline Estado abortar() { return Btrv{}.transaccion(Operacion::kAbortarTransaccion); }

/// A position block with its buffers, for bare calls of "_BTRV".
struct Bloque {
  Estado abrir(Modo modo = Modo::kNormal, std::string_view ruta = kRuta) {
    return Btrv{}.operar_en_ruta(Operacion::kAbrir, posicion, datos.data(), datos.size(), ruta,
                                 numero_de(modo));
  }
  Estado operar(Operacion operacion, int num_llave = 0) {
    return Btrv{}.operar(operacion, posicion, datos.data(), datos.size(), llave.data(), num_llave);
  }
  Estado cerrar() { return operar(Operacion::kCerrar); }
  Estado leer(std::string_view valor) {
    llave = valor;
    return operar(Operacion::kLeerIgual);
  }
  Estado insertar(std::string_view registro) {
    datos = registro;
    return operar(Operacion::kInsertar);
  }
  // This rewrites the record at the current position, so a read or an insert has to come first.
  Estado actualizar(std::string_view registro) {
    datos = registro;
    return operar(Operacion::kActualizar);
  }

  BloquePosicion posicion;
  // The sizes match the file made by crear: four bytes of record, two of key. Assigning a text of
  // another length also changes the length passed on.
  std::string datos = "....";
  std::string llave = "..";
};

}  // namespace zun
