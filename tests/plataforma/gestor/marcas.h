// The file of marks beside a database, as a test reads it and holds it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "tests/apoyo/otra_estacion.h"

namespace zun {

/// The frame that the file of marks at `ruta` names, or 0.
inline std::uint32_t marcado(const std::string& ruta) {
  std::array<char, 20> bytes{};
  std::ifstream(ruta, std::ios::binary).read(bytes.data(), bytes.size());
  std::uint32_t marco = 0;
  for (std::size_t i = 16; i < 20; ++i) marco = marco << 8 | static_cast<unsigned char>(bytes[i]);
  return marco;
}

/// Holds the file of marks at `ruta` locked, as a station stopped while it holds it would, until it
/// ends.
inline std::unique_ptr<OtraEstacion> cerrar_las_marcas(Instalacion& instalacion,
                                                       const std::string& ruta) {
  auto cerradora = std::make_unique<OtraEstacion>(instalacion, [&](const Enlace& enlace) {
    const int marcas = open(ruta.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(flock(marcas, LOCK_EX), 0);
    enlace.avisar();
    enlace.esperar();
  });
  EXPECT_TRUE(cerradora->esperar());
  return cerradora;
}

}  // namespace zun
