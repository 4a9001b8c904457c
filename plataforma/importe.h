// Money: a whole number of cents.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "plataforma/campos.h"

namespace zun {

/// An amount in cents, or no valid amount at all. Damaged bytes and an overflow both give an
/// invalid amount, and so does any sum with one, so a wrong figure can never pass for a right one.
class Importe {
 public:
  constexpr Importe() = default;
  static constexpr Importe de_centimos(std::optional<std::int64_t> centimos) {
    Importe importe;
    importe.centimos_ = centimos.value_or(kNoValido);
    return importe;
  }

  constexpr std::optional<std::int64_t> centimos() const {
    return es_valido() ? std::optional(centimos_) : std::nullopt;
  }
  constexpr bool es_valido() const { return centimos_ != kNoValido; }
  constexpr bool es_cero() const { return centimos_ == 0; }
  constexpr Importe absoluto() const { return centimos_ < 0 ? -*this : *this; }

  constexpr Importe operator-() const { return es_valido() ? de_centimos(-centimos_) : *this; }
  constexpr Importe& operator+=(Importe otro) {
    const bool exacto = es_valido() && otro.es_valido() &&
                        !__builtin_add_overflow(centimos_, otro.centimos_, &centimos_);
    if (!exacto) centimos_ = kNoValido;
    return *this;
  }
  constexpr Importe& operator-=(Importe otro) { return *this += -otro; }
  friend constexpr Importe operator+(Importe a, Importe b) { return a += b; }
  friend constexpr Importe operator-(Importe a, Importe b) { return a -= b; }
  friend constexpr bool operator==(Importe, Importe) = default;

 private:
  static constexpr std::int64_t kNoValido = std::numeric_limits<std::int64_t>::min();
  std::int64_t centimos_ = 0;
};

/// An amount as records hold it: packed, with 13 integer digits and 2 decimals.
template <Signo S>
class CampoImporte {
 public:
  constexpr CampoImporte() = default;

  /// An amount that is invalid or too large gives a field that is not valid either.
  explicit CampoImporte(Importe importe)
      : empacado_(cabe(importe) ? Bytes(*importe.centimos()) : relleno_de<Bytes>('\xFF')) {}

  static constexpr Importe maximo() { return Importe::de_centimos(kMaximo); }
  static constexpr bool cabe(Importe importe) {
    return importe.es_valido() && magnitud(*importe.centimos()) <= kMaximo;
  }

  constexpr Importe valor() const { return Importe::de_centimos(empacado_.valor()); }
  constexpr bool es_valido() const { return valor().es_valido(); }
  constexpr bool es_cero() const { return valor().es_cero(); }

  /// Adds to the field. False, with the field unchanged, if it could not hold the result.
  [[nodiscard]] bool sumar(Importe importe) {
    const CampoImporte suma{valor() + importe};
    if (suma.es_valido()) *this = suma;
    return suma.es_valido();
  }

 private:
  using Bytes = Empacado<15, S>;
  static constexpr std::int64_t kMaximo = 999'999'999'999'999;
  Bytes empacado_;
};

using ImporteEmpacado = CampoImporte<Signo::kCon>;
using ImporteSinSigno = CampoImporte<Signo::kSin>;

}  // namespace zun
