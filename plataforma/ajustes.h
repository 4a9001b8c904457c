// The installation's settings, read once from the environment.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

struct Ajustes {
  std::filesystem::path raiz;        ///< Folder of the installation; absolute.
  std::chrono::milliseconds espera;  ///< How long a write waits for other stations.
  std::optional<std::string> ruc_lineas_en_blanco;
  std::vector<std::string> librerias;
};

const Ajustes& ajustes();

/// Reads the environment again, for tests. Requires that nothing of the installation is open.
void releer_ajustes();

/// Writes one line for the operator to stderr. Takes UTF-8.
void avisar(std::string_view mensaje);

}  // namespace zun
