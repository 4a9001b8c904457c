#include "plataforma/gestor/sumas.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

#include "plataforma/gestor/pagina.h"

namespace zun::gestor {
namespace {

using Bytes = std::span<const unsigned char>;

/// What SQLite may change by itself in the header of the first page when it copies a database: the
/// change counter, the schema cookie and the version stamps. A backup keeps its pages as they are,
/// so that it is checked as the database is.
constexpr std::array<std::pair<std::size_t, std::size_t>, 3> kCabeceraVariable{
    {{24, 28}, {40, 44}, {92, 100}}};

/// The first page's header, less what SQLite changes by itself, seeds the sum of the rest.
std::uint64_t suma_de(Bytes pagina, std::uint32_t numero) {
  const Bytes datos = pagina.first(pagina.size() - kBytesDeSuma);
  if (numero != 1) return XXH3_64bits_withSeed(datos.data(), datos.size(), numero);
  std::array<unsigned char, kCabeceraDeLaBase> cabecera{};
  std::copy_n(datos.begin(), cabecera.size(), cabecera.begin());
  for (const auto& [desde, hasta] : kCabeceraVariable) {
    std::fill(cabecera.begin() + static_cast<std::ptrdiff_t>(desde),
              cabecera.begin() + static_cast<std::ptrdiff_t>(hasta), 0);
  }
  const XXH64_hash_t semilla = XXH3_64bits_withSeed(cabecera.data(), cabecera.size(), numero);
  const Bytes resto = datos.subspan(cabecera.size());
  return XXH3_64bits_withSeed(resto.data(), resto.size(), semilla);
}

/// The sum that pages carried before the application id named one: four lanes of multiply and xor,
/// blind to the page's number. It is only ever checked, while such a database is converted.
std::uint64_t suma_antigua(Bytes pagina, bool primera) {
  constexpr std::uint64_t kFactor = 0x9E3779B97F4A7C15;
  constexpr std::size_t kLargo = 104;  // The first page's header, rounded up to whole words.
  std::array<unsigned char, kLargo> cabecera{};
  const std::size_t palabras = (pagina.size() - kBytesDeSuma) / 8;
  std::array<std::uint64_t, 4> carriles{1, 2, 3, 4};
  const auto sumar = [&](const unsigned char* desde, std::size_t primera_palabra,
                         std::size_t hasta) {
    for (std::size_t i = primera_palabra; i < hasta; ++i) {
      std::uint64_t palabra = 0;
      std::memcpy(&palabra, desde + 8 * (i - primera_palabra), 8);
      carriles[i % 4] = (carriles[i % 4] ^ palabra) * kFactor;
    }
  };
  std::size_t inicio = 0;
  if (primera) {
    std::copy_n(pagina.begin(), cabecera.size(), cabecera.begin());
    for (const auto& [desde, hasta] : {std::pair{24, 32}, {40, 44}, {92, 100}}) {
      std::fill(cabecera.begin() + static_cast<std::ptrdiff_t>(desde),
                cabecera.begin() + static_cast<std::ptrdiff_t>(hasta), 0);
    }
    inicio = cabecera.size() / 8;
    sumar(cabecera.data(), 0, inicio);
  }
  sumar(pagina.data() + 8 * inicio, inicio, palabras);
  std::uint64_t suma = carriles[0];
  for (std::size_t i = 1; i < carriles.size(); ++i) suma = (suma ^ carriles[i]) * kFactor;
  return suma;
}

/// Low byte first.
std::uint64_t suma_guardada(Bytes pagina) {
  std::uint64_t guardada = 0;
  for (std::size_t i = pagina.size(); i-- > pagina.size() - kBytesDeSuma;) {
    guardada = guardada << 8 | pagina[i];
  }
  return guardada;
}

}  // namespace

bool es_integra(Bytes pagina, std::uint32_t numero, Lectura lectura) {
  const std::uint64_t guardada = suma_guardada(pagina);
  switch (lectura) {
    case Lectura::kComprobada:
      return guardada == suma_de(pagina, numero);
    case Lectura::kComprobadaOAntigua:
      return guardada == suma_de(pagina, numero) || guardada == suma_antigua(pagina, numero == 1);
    case Lectura::kSinComprobar:
      return true;
  }
  return false;
}

bool se_puede_sellar(Bytes pagina, std::uint32_t numero) {
  constexpr std::size_t kReservados = 20;
  return numero != 1 || pagina[kReservados] == kBytesDeSuma;
}

void sellar_pagina(std::span<unsigned char> pagina, std::uint32_t numero) {
  std::uint64_t suma = suma_de(pagina, numero);
  for (std::size_t i = pagina.size() - kBytesDeSuma; i < pagina.size(); ++i, suma >>= 8) {
    pagina[i] = static_cast<unsigned char>(suma);
  }
}

}  // namespace zun::gestor
