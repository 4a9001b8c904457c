// The files in which each module keeps records of a member.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

/// A file whose records, and whose key 0, start with a `LlaveCuentaSocio`.
struct ArchivoDeSocios {
  std::string_view nombre;
  std::size_t longitud_registro;
  /// What follows the member in the key from which the member's records are looked for. A record
  /// that sorts below it is left alone.
  std::string resto_llave_baja;
};

struct Modulo {
  std::string_view prefijo;  ///< Of its names in the catalog.
  std::vector<ArchivoDeSocios> archivos;
  /// The file of the member's accounts. Its name sorts before the others', so a walk of the
  /// catalog handles it first.
  std::string_view cuentas;
  std::vector<std::string_view> omitidos;  ///< Names that are passed over without a message.
};

extern const Modulo kModuloZundaliveras;
extern const Modulo kModuloPrevision;

}  // namespace zun
