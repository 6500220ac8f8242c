// Conversions shared by the scaling functions: raw range checks, limits and
// the rational conversion out = (A + B x) / (C + D x) with the coefficients of
// one factor row.
//
// Products and sums wrap at 32 bits like the target controller's arithmetic,
// computed through unsigned integers so that no wrap is undefined behaviour.
// The quotient rounds to nearest, halves away from zero; its rounding step is
// taken in 64 bits, so a denominator beyond 2^30 cannot flip it. A zero
// numerator gives 0, a zero denominator saturates, and the one quotient that
// leaves 32 bits (-2^31 / -1) gives the upper limit instead of trapping.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "ComScl_Appl_Ports.h"

namespace comscl {

// True when v lies in lo..hi (compared as mathematical integers).
template <typename T>
constexpr bool InRange(T v, int64_t lo, int64_t hi) {
  return static_cast<int64_t>(v) >= lo && static_cast<int64_t>(v) <= hi;
}

// v limited to lo..hi.
constexpr int64_t Limit(int64_t v, int64_t lo, int64_t hi) {
  if (v >= hi) return hi;
  if (v <= lo) return lo;
  return v;
}

// Range of a target type, as the default limits of a conversion.
template <typename T>
constexpr int64_t LoOf() {
  return static_cast<int64_t>(std::numeric_limits<T>::min());
}
template <typename T>
constexpr int64_t HiOf() {
  return static_cast<int64_t>(std::numeric_limits<T>::max());
}

inline bool RowHasNegative(const ComScl_Appl_Scl_Factors_tst& r) {
  return r.FactorA < 0 || r.FactorB < 0 || r.FactorC < 0 || r.FactorD < 0;
}

// The rational conversion of x with row r into lo..hi. inputSigned and
// targetSigned select signed arithmetic (as does a negative coefficient of the
// row); otherwise x is zero-extended and the division is unsigned.
inline int64_t Rational(const ComScl_Appl_Scl_Factors_tst& r, int64_t x, bool anySigned, int64_t lo,
                        int64_t hi) {
  const uint32_t ux = static_cast<uint32_t>(x);
  const uint32_t unum = static_cast<uint32_t>(r.FactorA) + static_cast<uint32_t>(r.FactorB) * ux;
  const uint32_t uden = static_cast<uint32_t>(r.FactorC) + static_cast<uint32_t>(r.FactorD) * ux;
  int64_t q;
  if (anySigned || RowHasNegative(r)) {
    const int32_t num = static_cast<int32_t>(unum);
    const int32_t den = static_cast<int32_t>(uden);
    if (num == 0) {
      q = 0;
    } else if (den == 0) {
      return num > 0 ? hi : lo;
    } else if (num == INT32_MIN && den == -1) {
      return hi;  // the true quotient 2^31 lies above every limit
    } else {
      const int64_t n = num;
      const int64_t d = den;
      q = n / d + (2 * (n % d)) / d;
    }
  } else {
    if (unum == 0u) {
      q = 0;
    } else if (uden == 0u) {
      return hi;
    } else {
      const uint64_t n = unum;
      const uint64_t d = uden;
      q = static_cast<int64_t>(n / d + (2u * (n % d)) / d);
    }
  }
  return Limit(q, lo, hi);
}

// The shortcut form A + B x of the rows with C = 1 and D = 0: no division, no
// saturation, the 32-bit result (signed or unsigned) limited to lo..hi.
inline int64_t Shortcut(const ComScl_Appl_Scl_Factors_tst& r, int64_t x, bool anySigned, int64_t lo,
                        int64_t hi) {
  const uint32_t v = static_cast<uint32_t>(r.FactorA) + static_cast<uint32_t>(r.FactorB) * static_cast<uint32_t>(x);
  const int64_t q = (anySigned || RowHasNegative(r)) ? static_cast<int64_t>(static_cast<int32_t>(v))
                                                      : static_cast<int64_t>(v);
  return Limit(q, lo, hi);
}

// Row k of the working table.
inline const ComScl_Appl_Scl_Factors_tst& Row(unsigned k) { return ComScl_Appl_Scl_Factors[k]; }

// Conversion of raw x with row k into port type T, with limits defaulting to
// T's range; signed arithmetic when the raw type or T is signed.
template <typename T, typename R>
inline T Conv(unsigned k, R x, int64_t lo = LoOf<T>(), int64_t hi = HiOf<T>()) {
  const bool s = std::is_signed_v<R> || std::is_signed_v<T>;
  return static_cast<T>(Rational(Row(k), static_cast<int64_t>(x), s, lo, hi));
}
template <typename T, typename R>
inline T Short(unsigned k, R x, int64_t lo = LoOf<T>(), int64_t hi = HiOf<T>()) {
  const bool s = std::is_signed_v<R> || std::is_signed_v<T>;
  return static_cast<T>(Shortcut(Row(k), static_cast<int64_t>(x), s, lo, hi));
}

}  // namespace comscl
