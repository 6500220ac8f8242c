// Integer factors of a rational conversion from the descriptions of both
// representations of a signal. All arithmetic is single precision and every
// intermediate is stored as a float32 (this file is built without
// floating-point contraction).
//
// Beyond the plain computation: a scaled factor outside the sint32 range is
// stored saturated at the bound of its sign and a NaN as 0; no float is
// converted to an integer type it does not fit. When no shift is found, a B or
// C of 0 is never a divisor.
#include <cstdint>

#include "kvo_ComScl.h"

// Turns the linear descriptions of a signal on two sides into one row of integer factors, so that
// a raw value x converts as (A + B*x) / C. The receive and transmit entry points each build the
// input range and the float factors for their direction, then share Finish. That step looks for a
// power of two that makes the factors whole while the intermediates stay within 32 bits, scales
// the factors by it and stores the row with its shift. Nothing is kept between calls.
extern "C" const uint32 ComScl_Power2Table[32] = {
    0x00000001u, 0x00000002u, 0x00000004u, 0x00000008u, 0x00000010u, 0x00000020u, 0x00000040u, 0x00000080u,
    0x00000100u, 0x00000200u, 0x00000400u, 0x00000800u, 0x00001000u, 0x00002000u, 0x00004000u, 0x00008000u,
    0x00010000u, 0x00020000u, 0x00040000u, 0x00080000u, 0x00100000u, 0x00200000u, 0x00400000u, 0x00800000u,
    0x01000000u, 0x02000000u, 0x04000000u, 0x08000000u, 0x10000000u, 0x20000000u, 0x40000000u, 0x80000000u};

namespace {

// Lies above the real shifts 0 to 30, so it can mean "none" in a uint8 and gives way to a real
// shift in a minimum.
constexpr uint8 kNoShift = 255u;
// With 31, even a factor of 1 would scale to 2^31, one more than a sint32 holds.
constexpr uint8 kMaxShift = 30u;
constexpr float32 kExactEps = 1e-6f;
constexpr float32 kTwo31 = 2147483648.0f;
// The largest float32 below 2^32, namely 2^32 - 256.
constexpr float32 kMaxBelow2To32 = 4294967040.0f;

struct InputRange {
  float32 min;
  float32 max;
};

float32 Pow2(uint8 s) { return static_cast<float32>(kvo_ComScl_Power(2u, s)); }

// A nonzero raw limit wins; otherwise the physical limit is converted back with n0 and n1. With
// netVal 0, phyVal 50, n0 -40 and n1 0.5 the result is 180. If both limits are 0 the result is 0.
float32 kvo_ComScl_getNetworkValue(float32 netVal, float32 phyVal, float32 n0, float32 n1) {
  if (netVal != 0.0f) return netVal;
  if (phyVal != 0.0f) {
    const float32 diff = phyVal - n0;
    return diff / n1;
  }
  return 0.0f;
}

// x >= 0 here; anything not below 2^32 (a NaN included) gives the largest value.
uint32 kvo_ComScl_RoundUp(float32 x) {
  if (!(x <= kMaxBelow2To32)) return 0xFFFFFFFFu;
  const uint32 t = static_cast<uint32>(x);
  const float32 frac = x - static_cast<float32>(t);
  // A fraction under 1e-6 counts as rounding noise, so 2.5 gives 3 but 3.0 stays 3. The + 1 cannot
  // wrap, because a float32 from 2^23 up has no fraction.
  return (kvo_ComScl_Abs(frac) >= kExactEps) ? t + 1u : t;
}

// Nearest integer, halves away from zero; beyond +-2^31 (and a NaN) unchanged.
float32 kvo_ComScl_RoundToNearest(float32 x) {
  if (!(x <= kTwo31 && x >= -kTwo31)) return x;
  // +2^31 passes the test above but does not fit a sint32, hence the 64-bit integer.
  const int64_t t = static_cast<int64_t>(x);
  const float32 ft = static_cast<float32>(t);
  const float32 frac = x - ft;
  if (frac >= 0.5f) return static_cast<float32>(t + 1);
  if (frac <= -0.5f) return static_cast<float32>(t - 1);
  return ft;
}

sint32 ToSint32(float32 x) {
  if (x != x) return 0;
  if (x >= kTwo31) return INT32_MAX;
  // -2^31 itself fits, so the lower bound is exclusive while the upper one is inclusive.
  if (x < -kTwo31) return INT32_MIN;
  return static_cast<sint32>(x);
}

// The raw factors of a conversion from one side's (N0, N1) to the other's:
// receiving converts the network's into the application's, transmitting the
// application's into the network's; the unit conversion sits on the
// application side in both.
void RawFactors(ComScl_Appl_Scl_RawFactors_tst* raw, uint8 unitConvType, float32 factor, float32 offset,
                float32 fromN0, float32 fromN1, float32 toN0, float32 toN1) {
  // The zeros remain for a unitConvType other than 0, 1 or 2; the stored row is then all zero with
  // shift 0.
  float32 a = 0.0f, b = 0.0f, c = 0.0f;
  switch (unitConvType) {
    case 0u:
      // From raw 0.5 * x - 40 to raw 0.25 * y this gives A = -40, B = 0.5, C = 0.25; x = 255
      // becomes 87.5 / 0.25 = 350.
      a = fromN0 - toN0;
      b = fromN1;
      c = toN1;
      break;
    case 1u: {
      const float32 p = factor * fromN0;
      const float32 s = offset + p;
      a = s - toN0;
      b = factor * fromN1;
      c = toN1;
      break;
    }
    // The inverse of type 1: the offset is subtracted first, and the division by factor is moved
    // into C by multiplying the target side with it.
    case 2u: {
      const float32 d = fromN0 - offset;
      const float32 p = factor * toN0;
      a = d - p;
      b = fromN1;
      c = factor * toN1;
      break;
    }
    default:
      break;
  }
  // +2^31 does not fit a sint32 but -2^31 does. Negating all three factors leaves the quotient
  // unchanged.
  if (unitConvType == 0u && a == kTwo31) {
    a = -a;
    b = -b;
    c = -c;
  }
  *raw = {a, b, c, 0.0f};
}

void kvo_ComScl_getRawFactors_Rx(ComScl_Appl_Scl_RawFactors_tst* raw, const ComScl_Appl_Scl_AppParam_tst* app,
                                 const ComScl_Appl_Scl_NetParam_tst* net) {
  RawFactors(raw, app->UnitConvType, app->Conversion_Factor, app->Conversion_Offset, net->NetN0, net->NetN1,
             app->AppN0, app->AppN1);
}

void kvo_ComScl_getRawFactors_Tx(ComScl_Appl_Scl_RawFactors_tst* raw, const ComScl_Appl_Scl_AppParam_tst* app,
                                 const ComScl_Appl_Scl_NetParam_tst* net) {
  RawFactors(raw, app->UnitConvType, app->Conversion_Factor, app->Conversion_Offset, app->AppN0, app->AppN1,
             net->NetN0, net->NetN1);
}

// The full unsigned range is usable only if no input or factor is negative and netAppType is 1; a
// NaN fails the comparisons and selects the signed limit.
uint32 kvo_ComScl_getMaxInternVariable(const InputRange& in, const ComScl_Appl_Scl_RawFactors_tst& f,
                                       uint8 netAppType) {
  const bool nonNegative = in.min >= 0.0f && in.max >= 0.0f && f.FactorA_Raw >= 0.0f && f.FactorB_Raw >= 0.0f &&
                           f.FactorC_Raw >= 0.0f && f.FactorD_Raw >= 0.0f;
  return (nonNegative && netAppType == 1u) ? 0xFFFFFFFFu : 0x7FFFFFFFu;
}

float32 Max(float32 a, float32 b) { return a > b ? a : b; }
float32 Min(float32 a, float32 b) { return a < b ? a : b; }

// Largest magnitude among the input, product, sum and quotient, taken at both range ends. For 0 to
// 255 with A = -40, B = 0.5, C = 0.25 the candidates reach 350 above and -160 below, so the result
// is 350.
uint32 getMaxInternValue_ABC(const InputRange& in, const ComScl_Appl_Scl_RawFactors_tst& f) {
  const float32 bHi = f.FactorB_Raw * in.max;
  const float32 nHi = bHi + f.FactorA_Raw;
  const float32 qHi = nHi / f.FactorC_Raw;
  const float32 hi = Max(Max(in.max, bHi), Max(nHi, qHi));
  const float32 bLo = f.FactorB_Raw * in.min;
  const float32 nLo = bLo + f.FactorA_Raw;
  const float32 qLo = nLo / f.FactorC_Raw;
  const float32 lo = Min(Min(in.min, bLo), Min(nLo, qLo));
  return kvo_ComScl_RoundUp(Max(kvo_ComScl_Abs(hi), kvo_ComScl_Abs(lo)));
}

bool ShiftValid(float32 f, float32 o, uint8 s, float32 w, float32 v) {
  const float32 p = Pow2(s);
  const float32 fp = f * p;
  const float32 fpw = fp * w;
  const float32 op = o * p;
  const float32 sum = fpw + op;
  // Negated so that a NaN counts as too large.
  if (!(kvo_ComScl_Abs(sum) <= v)) return false;
  // For a factor below 1 the shifted input p * w is larger than the product f * p * w, so it has
  // to fit as well.
  if (kvo_ComScl_Abs(f) < 1.0f) {
    const float32 pw = p * w;
    const float32 sum1 = pw + op;
    if (!(kvo_ComScl_Abs(sum1) <= v)) return false;
  }
  return true;
}

bool Exact(float32 value, float32 p) {
  const float32 scaled = p * value;
  const float32 back = kvo_ComScl_RoundToNearest(scaled) / p;
  const float32 err = back - value;
  return kvo_ComScl_Abs(err) <= kExactEps;
}

// Smallest shift that fits and makes both f and f + o whole within the tolerance. For f = 0.5 and
// o = -40 that is 1, giving 1 and -79.
uint8 kvo_ComScl_getShiftFactorMinExact(float32 f, float32 o, float32 w, float32 v) {
  const float32 fo = f + o;
  for (uint8 s = 0u; s <= kMaxShift; ++s) {
    if (!ShiftValid(f, o, s, w, v)) continue;
    const float32 p = Pow2(s);
    if (Exact(fo, p) && Exact(f, p)) return s;
  }
  return kNoShift;
}

// Demands that shifts 0 and 1 both fit, then climbs until the next one fails, so a found shift is
// between 1 and 30.
uint8 kvo_ComScl_getShiftFactorMaxValid(float32 f, float32 o, float32 w, float32 v) {
  if (!ShiftValid(f, o, 0u, w, v) || !ShiftValid(f, o, 1u, w, v)) return kNoShift;
  uint8 s = 1u;
  while (s < kMaxShift && ShiftValid(f, o, static_cast<uint8>(s + 1u), w, v)) ++s;
  return s;
}

// Prefers precision that is exact over precision that is merely large. With A = -40, B = 0.5, C =
// 0.25 and w = 350 the three pairs need shifts 1, 0 and 2, and the largest, 2, is below the limit
// of 21. The row becomes A = -160, B = 2, C = 1.
uint8 kvo_ComScl_getShiftFactor(const InputRange& in, const ComScl_Appl_Scl_RawFactors_tst& f, uint8 netAppType) {
  const uint32 vInt = kvo_ComScl_getMaxInternVariable(in, f, netAppType);
  const uint32 wInt = getMaxInternValue_ABC(in, f);
  // Doubling stands for a shift of 1; the 64-bit product keeps it from wrapping.
  if (2u * static_cast<uint64_t>(wInt) >= vInt) return kNoShift;
  const float32 v = static_cast<float32>(vInt);
  const float32 w = static_cast<float32>(wInt);
  const float32 a = f.FactorA_Raw, b = f.FactorB_Raw, c = f.FactorC_Raw;
  struct Pair {
    float32 f, o;
  };
  Pair pairs[3] = {{b, a}, {b / c, a / c}, {c, 0.0f}};
  const float32 absC = kvo_ComScl_Abs(c);
  const unsigned n = (absC > 0.0f && absC < 1.0f) ? 3u : 2u;
  uint8 exact = 0u;
  uint8 limit = kNoShift;
  for (unsigned i = 0; i < n; ++i) {
    const uint8 e = kvo_ComScl_getShiftFactorMinExact(pairs[i].f, pairs[i].o, w, v);
    // One pair without an exact shift rules out an exact result for good, even if later pairs have
    // one.
    if (exact != kNoShift) exact = (e == kNoShift) ? kNoShift : (e > exact ? e : exact);
    const uint8 m = kvo_ComScl_getShiftFactorMaxValid(pairs[i].f, pairs[i].o, w, v);
    if (m < limit) limit = m;
  }
  if (exact != kNoShift) return exact < limit ? exact : limit;
  return limit;
}

// The divisor must stay a by-value parameter: callers pass a field of f, which is overwritten here
// before the last division.
void Divide(ComScl_Appl_Scl_RawFactors_tst& f, float32 by) {
  f.FactorA_Raw = f.FactorA_Raw / by;
  f.FactorB_Raw = f.FactorB_Raw / by;
  f.FactorC_Raw = f.FactorC_Raw / by;
  f.FactorD_Raw = f.FactorD_Raw / by;
}

// No shift found: a factor below 1 in magnitude becomes 1 by dividing the row
// by it, so that rounding does not lose it. A zero factor is not a divisor.
void kvo_ComScl_checkAbsBCFactorSmallerThan1(ComScl_Appl_Scl_RawFactors_tst& f) {
  const float32 absB = kvo_ComScl_Abs(f.FactorB_Raw);
  const float32 absC = kvo_ComScl_Abs(f.FactorC_Raw);
  if (absB < 1.0f && f.FactorB_Raw != 0.0f) {
    Divide(f, f.FactorB_Raw);
  } else if (absC < 1.0f && f.FactorC_Raw != 0.0f) {
    Divide(f, f.FactorC_Raw);
  }
}

sint32 Scaled(float32 p, float32 raw) {
  const float32 x = p * raw;
  return ToSint32(kvo_ComScl_RoundToNearest(x));
}

void Finish(ComScl_Appl_Scl_Factors_tst* factors, const ComScl_Appl_Scl_AppParam_tst* app, const InputRange& in,
            ComScl_Appl_Scl_RawFactors_tst& raw) {
  uint8 shift = kvo_ComScl_getShiftFactor(in, raw, app->NetAppType);
  if (shift == kNoShift) {
    kvo_ComScl_checkAbsBCFactorSmallerThan1(raw);
    // Must precede Pow2, which yields 0 for kNoShift and would wipe out every factor.
    shift = 0u;
  }
  const float32 p = Pow2(shift);
  // The index is used unchecked, so the caller's table must reach at least to FactorTableIndex.
  ComScl_Appl_Scl_Factors_tst& row = factors[app->FactorTableIndex];
  row.ShiftFactor = shift;
  row.FactorA = Scaled(p, raw.FactorA_Raw);
  row.FactorB = Scaled(p, raw.FactorB_Raw);
  row.FactorC = Scaled(p, raw.FactorC_Raw);
  row.FactorD = Scaled(p, raw.FactorD_Raw);
}

}  // namespace

extern "C" {

// The base is ignored and taken as 2; exponents above 31 return 0, since the power would not fit.
uint32 kvo_ComScl_Power(uint8 base, uint8 exponent) {
  (void)base;
  return exponent <= 31u ? ComScl_Power2Table[exponent] : 0u;
}

// A NaN stays a NaN, which callers rely on when they reject it by comparison.
float32 kvo_ComScl_Abs(float32 number) { return number > 0.0f ? number : -number; }

void kvo_ComScl_getABCDFactors_Rx(ComScl_Appl_Scl_Factors_tst* Factors, const ComScl_Appl_Scl_AppParam_tst* ApplParam,
                                  const ComScl_Appl_Scl_NetParam_tst* NetParam) {
  // The input of a receive conversion is the network value, so physical limits are converted with
  // the network's N0 and N1.
  const InputRange in{
      kvo_ComScl_getNetworkValue(NetParam->MinNetworkVal, NetParam->MinPhysicalVal, NetParam->NetN0, NetParam->NetN1),
      kvo_ComScl_getNetworkValue(NetParam->MaxNetworkVal, NetParam->MaxPhysicalVal, NetParam->NetN0, NetParam->NetN1)};
  ComScl_Appl_Scl_RawFactors_tst raw;
  kvo_ComScl_getRawFactors_Rx(&raw, ApplParam, NetParam);
  Finish(Factors, ApplParam, in, raw);
}

void kvo_ComScl_getABCDFactors_Tx(ComScl_Appl_Scl_Factors_tst* Factors, const ComScl_Appl_Scl_AppParam_tst* ApplParam,
                                  const ComScl_Appl_Scl_NetParam_tst* NetParam) {
  // Here the input is the application value, so physical limits are converted with the
  // application's N0 and N1.
  const InputRange in{
      kvo_ComScl_getNetworkValue(NetParam->MinNetworkVal, NetParam->MinPhysicalVal, ApplParam->AppN0, ApplParam->AppN1),
      kvo_ComScl_getNetworkValue(NetParam->MaxNetworkVal, NetParam->MaxPhysicalVal, ApplParam->AppN0, ApplParam->AppN1)};
  ComScl_Appl_Scl_RawFactors_tst raw;
  kvo_ComScl_getRawFactors_Tx(&raw, ApplParam, NetParam);
  Finish(Factors, ApplParam, in, raw);
}

}  // extern "C"
