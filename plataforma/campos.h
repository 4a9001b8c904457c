// The field types of which records are made. Each is its own bytes, with alignment 1, and starts
// from its blank value: spaces for text, zero for numbers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zun {

template <class T>
concept ComoTexto = std::convertible_to<const T&, std::string_view>;

/// A record or field that can be stored, or handed to another program, as it lies in memory.
template <class T>
concept Plano = std::is_trivially_copyable_v<T> && alignof(T) == 1;

template <Plano T>
std::string_view bytes_de(const T& registro) {
  return {reinterpret_cast<const char*>(&registro), sizeof(T)};
}

template <Plano T>
std::span<char> area_de(T& registro) {
  return {reinterpret_cast<char*>(&registro), sizeof(T)};
}

/// A record or key with the same character in every byte.
template <Plano T>
T relleno_de(char caracter) {
  T registro;
  std::ranges::fill(area_de(registro), caracter);
  return registro;
}

constexpr bool es_digito(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view sin_blancos_finales(std::string_view texto) {
  return texto.substr(0, texto.find_last_not_of(' ') + 1);
}

/// Joins texts and fields, each with its full width.
template <ComoTexto... Partes>
std::string unir(const Partes&... partes) {
  std::string texto;
  (texto.append(std::string_view(partes)), ...);
  return texto;
}

/// Compares as unsigned bytes, the shorter text padded with spaces.
constexpr std::strong_ordering comparar_textos(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const auto de_a = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto de_b = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (de_a != de_b) return de_a <=> de_b;
  }
  return std::strong_ordering::equal;
}

/// Text of a fixed width: a shorter value is padded with spaces, a longer one cut.
template <std::size_t N>
class Texto {
 public:
  constexpr Texto() { bytes_.fill(' '); }

  template <ComoTexto T>
  constexpr Texto(const T& valor) : Texto() {
    std::string_view(valor).copy(bytes_.data(), N);
  }

  constexpr operator std::string_view() const { return vista(); }
  constexpr std::string_view vista() const { return {bytes_.data(), N}; }
  constexpr std::string_view recortado() const { return sin_blancos_finales(vista()); }
  constexpr std::string_view primeros(std::size_t cuantos) const {
    return vista().substr(0, cuantos);
  }
  constexpr std::string_view ultimos(std::size_t cuantos) const {
    return vista().substr(N - cuantos);
  }
  constexpr bool en_blanco() const { return recortado().empty(); }
  constexpr bool entre(std::initializer_list<std::string_view> valores) const {
    return std::ranges::any_of(valores, [this](std::string_view valor) { return *this == valor; });
  }

  constexpr char& operator[](std::size_t i) { return bytes_[i]; }
  constexpr char operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::array<char, N> bytes_{};
};

template <std::size_t N, std::size_t M>
constexpr std::strong_ordering operator<=>(const Texto<N>& a, const Texto<M>& b) {
  return comparar_textos(a, b);
}
template <std::size_t N>
constexpr std::strong_ordering operator<=>(const Texto<N>& a, std::string_view b) {
  return comparar_textos(a, b);
}
template <std::size_t N, std::size_t M>
constexpr bool operator==(const Texto<N>& a, const Texto<M>& b) {
  return std::is_eq(comparar_textos(a, b));
}
template <std::size_t N>
constexpr bool operator==(const Texto<N>& a, std::string_view b) {
  return std::is_eq(comparar_textos(a, b));
}

/// Bytes of a record that belong to somebody else.
template <std::size_t N>
using Reservado = Texto<N>;

constexpr std::uint64_t magnitud(std::int64_t valor) {
  const auto bits = static_cast<std::uint64_t>(valor);
  return valor < 0 ? 0 - bits : bits;
}

/// The number that up to 18 digits spell; none if there is anything else among them.
constexpr std::optional<std::int64_t> leer_digitos(std::string_view digitos) {
  if (digitos.empty() || digitos.size() > 18) return std::nullopt;
  std::int64_t valor = 0;
  for (const char c : digitos) {
    if (!es_digito(c)) return std::nullopt;
    valor = valor * 10 + (c - '0');
  }
  return valor;
}

/// An unsigned number as digit characters. A number keeps its low digits, as a counter does; a
/// text is taken as it stands.
template <std::size_t N>
class Digitos : public Texto<N> {
 public:
  constexpr Digitos() : Digitos(0) {}

  template <ComoTexto T>
  constexpr Digitos(const T& texto) : Texto<N>(texto) {}

  template <std::integral T>
  constexpr Digitos(T numero) {
    std::uint64_t resto = magnitud(static_cast<std::int64_t>(numero));
    for (std::size_t i = N; i-- > 0; resto /= 10) (*this)[i] = static_cast<char>('0' + resto % 10);
  }

  constexpr std::optional<std::int64_t> valor() const { return leer_digitos(this->vista()); }
  constexpr bool es_cero() const { return *this == Digitos{}; }

  /// Adds one; a field that held no number starts again at one.
  constexpr void incrementar() { *this = valor().value_or(0) + 1; }
};

/// A signed number as digit characters: a negative one ends in "p" to "y" in place of "0" to "9".
template <std::size_t N>
class DigitosConSigno {
 public:
  constexpr DigitosConSigno(std::int64_t numero = 0) : digitos_(numero) {
    if (numero < 0) digitos_[N - 1] = static_cast<char>(digitos_[N - 1] + kSobrescrito);
  }

  constexpr std::optional<std::int64_t> valor() const {
    if (digitos_[N - 1] < 'p' || digitos_[N - 1] > 'y') return digitos_.valor();
    Digitos<N> sin_signo = digitos_;
    sin_signo[N - 1] = static_cast<char>(sin_signo[N - 1] - kSobrescrito);
    const auto absoluto = sin_signo.valor();
    return absoluto ? std::optional(-*absoluto) : std::nullopt;
  }

 private:
  static constexpr int kSobrescrito = 'p' - '0';
  Digitos<N> digitos_;
};

enum class Signo { kSin, kCon };

/// Packed decimal of N digits: two to a byte, then the sign (C plus, D minus, F unsigned).
/// A number keeps its low digits; money goes into `ImporteEmpacado`, which never cuts it.
template <std::size_t N, Signo S = Signo::kSin>
class Empacado {
 public:
  constexpr Empacado(std::int64_t numero = 0) {
    const unsigned con_signo = numero < 0 ? 0xD : 0xC;
    bytes_.back() = static_cast<std::uint8_t>(S == Signo::kCon ? con_signo : 0xF);
    std::uint64_t resto = magnitud(numero);
    for (std::size_t i = 1; i <= N; ++i, resto /= 10) {
      bytes_[kBytes - 1 - i / 2] |= static_cast<std::uint8_t>(resto % 10 << (i % 2 * 4));
    }
  }

  /// Packs a code, date or time; one that holds no number packs as zero.
  template <std::size_t M>
  constexpr Empacado(const Digitos<M>& digitos) : Empacado(digitos.valor().value_or(0)) {}

  constexpr std::optional<std::int64_t> valor() const {
    std::int64_t numero = 0;
    for (std::size_t i = 2 * kBytes - 1; i >= 1; --i) {
      if (medio_byte(i) > 9) return std::nullopt;
      numero = numero * 10 + medio_byte(i);
    }
    const int signo = medio_byte(0);
    if (signo <= 9) return std::nullopt;
    return signo == 0xD || signo == 0xB ? -numero : numero;
  }

 private:
  static_assert(N <= 17);
  static constexpr std::size_t kBytes = N / 2 + 1;

  /// Counted from the right: the sign is 0.
  constexpr int medio_byte(std::size_t i) const {
    return (bytes_[kBytes - 1 - i / 2] >> (i % 2 * 4)) & 0xF;
  }

  std::array<std::uint8_t, kBytes> bytes_{};
};

/// An integer in the machine's byte order, at any address.
template <std::integral T>
class Binario {
 public:
  template <std::integral U = T>
  constexpr Binario(U numero = 0) : bytes_(std::bit_cast<Bytes>(static_cast<T>(numero))) {}

  constexpr T valor() const { return std::bit_cast<T>(bytes_); }

 private:
  using Bytes = std::array<char, sizeof(T)>;
  Bytes bytes_;
};

using Binario16 = Binario<std::int16_t>;
using Binario32 = Binario<std::int32_t>;

}  // namespace zun
