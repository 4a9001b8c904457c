#pragma once

#include <string>
#include <vector>

#include "COPYS/proceso800.h"
#include "COPYS/socios.h"
#include "COPYS/tablas.h"
#include "tests/apoyo/instalacion.h"

namespace zun {

/// An installation with the members and tables of agency "0001" that the account listings print.
/// Members 1 and 2 are current, 3 is retired, and all three are of group "001"; 4 is of "002".
class Padron : public Instalacion {
 protected:
  Padron() { cargar_padron(); }

  void cargar_padron() {
    cargar("SCONA03", RegAgencia{"0001", {"AGENCIA CENTRAL", "JR. LIMA 100"}});
    cargar("SCONA05", RegDescripcion{"0001", "001", "DOCENTES"});
    cargar("FCONA15", RegMoneda{"0001", "001", "DOLARES"});
    cargar("OCLIA18", RegUbicacion{"000100150002003100040000", "SAN JUAN DE LURIGANCHO"});
    cargar("OCLIA01", RegCliente{.llave = {"0001", "00000001"},
                                 .nombre_socio = "ZAPATA VILLAVICENCIO, MARIA EUGENIA",
                                 .direccion = "AV. LOS PINOS 12",
                                 .primera_ubicacion = 15,
                                 .tercera_ubicacion = 31,
                                 .cuarta_ubicacion = 4,
                                 .fecha_ingreso_cliente = "20100401",
                                 .fecha_nacimiento = "19751120",
                                 .grupo = 1,
                                 .documento = {"01", "123456789012345678"},
                                 .segunda_ubicacion = 2});
    cargar("OCLIA01", RegCliente{.llave = {"0001", "00000002"},
                                 .nombre_socio = "BRAVO",
                                 .grupo = 1,
                                 .segundo_documento = {"04", "X-77"}});
    cargar("OCLIA01", RegCliente{.llave = {"0001", "00000003"},
                                 .nombre_socio = "CASTRO",
                                 .grupo = 1,
                                 .fecha_retiro = "20250101",
                                 .documento = {"01", "555"}});
    cargar("OCLIA01",
           RegCliente{.llave = {"0001", "00000004"}, .nombre_socio = "ARCE", .grupo = 2});
  }

  /// The newest job without the nine lines of each heading, which a "99" stands for.
  static std::vector<std::string> cuerpo() {
    std::vector<std::string> lineas;
    const auto todas = listado();
    for (std::size_t i = 0; i < todas.size(); ++i) {
      const bool cabecera = todas[i].starts_with("99|");
      lineas.push_back(cabecera ? "99" : todas[i]);
      if (cabecera) i += 8;
    }
    return lineas;
  }

  /// Its shape: the last digit of each line's member, "/" for a heading and "T" for totals.
  static std::string esquema() {
    std::string resumen;
    for (const std::string& linea : cuerpo()) {
      resumen += linea == "99" ? '/' : linea.starts_with("02|") ? 'T' : linea.at(10);
    }
    return resumen;
  }
};

}  // namespace zun
