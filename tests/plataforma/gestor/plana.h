// Plain SQLite beside the record manager, as the sqlite3 shell or another program would be.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "plataforma/gestor/sumas.h"
#include "tests/apoyo/otra_estacion.h"

namespace zun {

/// Runs SQL on a connection of plain SQLite, expecting it to succeed.
inline void ejecutar(sqlite3* plana, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(plana, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(plana) << " in " << sql;
}

/// A connection of plain SQLite on the checksum VFS.
inline sqlite3* conectar_con_sumas(const std::filesystem::path& base) {
  sqlite3* plana = nullptr;
  EXPECT_EQ(sqlite3_open_v2(base.c_str(), &plana, SQLITE_OPEN_READWRITE, gestor::vfs_con_sumas()),
            SQLITE_OK);
  return plana;
}

/// A connection of plain SQLite in a process of its own, holding a read until it is killed: no
/// station's end then copies the log into the database, and the next start recovers it.
inline std::unique_ptr<OtraEstacion> lectora_plana(Instalacion& instalacion,
                                                   const std::filesystem::path& base) {
  auto lectora = std::make_unique<OtraEstacion>(instalacion, [&](const Enlace& enlace) {
    sqlite3* plana = nullptr;
    ASSERT_EQ(sqlite3_open_v2(base.c_str(), &plana, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ejecutar(plana, "BEGIN; SELECT count(*) FROM sqlite_schema");
    enlace.avisar();
    enlace.esperar();
  });
  EXPECT_TRUE(lectora->esperar());
  return lectora;
}

}  // namespace zun
