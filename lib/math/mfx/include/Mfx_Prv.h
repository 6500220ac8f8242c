/* Inline routines of the fixed-point library. Every user carries its own
 * static copy; the public functions of Mfx.h only forward to them.
 *
 * Each family computes its result as a sign and a magnitude, the magnitude
 * clamped to 2^32 (beyond every result range), and the member's routine
 * clamps that value to its result type. A zero divisor is a magnitude of 2^32
 * with the sign of the dividend, which clamps to the largest or the smallest
 * value of every result type. */
#ifndef MFX_PRV_H
#define MFX_PRV_H

#include "Mfx.h"

/* Smaller of two unsigned values. */
static inline uint32 Mfx_Prv_Min_u32_Inl(uint32 x_value, uint32 y_value) {
  return (x_value < y_value) ? x_value : y_value;
}
static inline uint8 Mfx_Prv_Min_u8_Inl(uint8 x_value, uint8 y_value) {
  return (x_value < y_value) ? x_value : y_value;
}

/* ---- 64-by-32 division ---------------------------------------------------
 * min(floor(x / y), 4294967295), and 4294967295 for y = 0, with 32-by-32
 * divisions only. The quotient fits 32 bits exactly when the high word of x
 * is below y. Then it is found as two 16-bit digits: y is normalised (top bit
 * set), each digit is estimated from the top 32 bits of the partial
 * remainder divided by the top 16 bits of y, and the estimate, at most two
 * too large, is corrected with the low 16 bits of y. */
static inline uint32 Mfx_Prv_Div_u64u32_u32_Inl(Mfx_uint64 x, uint32 y) {
  const uint32 b = 0x10000u;
  const uint32 xh = (uint32)(x >> 32);
  const uint32 xl = (uint32)x;
  uint32 s, v, vn1, vn0, un32, un10, un1, un0, un21, q1, q0, rhat;
  if (xh >= y) {
    return 0xFFFFFFFFu; /* also y = 0 */
  }
  s = (uint32)__builtin_clz(y);
  v = y << s;
  vn1 = v >> 16;
  vn0 = v & 0xFFFFu;
  un32 = (s == 0u) ? xh : ((xh << s) | (xl >> (32u - s)));
  un10 = xl << s;
  un1 = un10 >> 16;
  un0 = un10 & 0xFFFFu;

  q1 = un32 / vn1;
  rhat = un32 - (q1 * vn1);
  while ((q1 >= b) || ((q1 * vn0) > ((b * rhat) + un1))) {
    q1 -= 1u;
    rhat += vn1;
    if (rhat >= b) {
      break;
    }
  }
  un21 = (un32 * b) + un1 - (q1 * v); /* the true value is below v: mod 2^32 is exact */

  q0 = un21 / vn1;
  rhat = un21 - (q0 * vn1);
  while ((q0 >= b) || ((q0 * vn0) > ((b * rhat) + un0))) {
    q0 -= 1u;
    rhat += vn1;
    if (rhat >= b) {
      break;
    }
  }
  return (q1 * b) + q0;
}

/* |v| as unsigned: -2^63 gives 2^63. */
static inline Mfx_uint64 Mfx_Prv_Abs_s64_Inl(Mfx_sint64 v) {
  return (v < 0) ? ((Mfx_uint64)0u - (Mfx_uint64)v) : (Mfx_uint64)v;
}

/* Signed wrappers: the quotient of the magnitudes with the sign applied and
 * saturated; a zero divisor counts as positive. */
static inline sint32 Mfx_Prv_Div_SignQ_Inl(boolean neg, uint32 q) {
  if (q >= 0x80000000u) {
    return neg ? (sint32)(-2147483647 - 1) : (sint32)2147483647;
  }
  return neg ? -(sint32)q : (sint32)q;
}
static inline sint32 Mfx_Prv_Div_s64s32_s32_Inl(Mfx_sint64 x, sint32 y) {
  const uint32 uy = (y < 0) ? (0u - (uint32)y) : (uint32)y;
  return Mfx_Prv_Div_SignQ_Inl((boolean)((x < 0) != (y < 0)),
                               Mfx_Prv_Div_u64u32_u32_Inl(Mfx_Prv_Abs_s64_Inl(x), uy));
}
static inline sint32 Mfx_Prv_Div_s64u32_s32_Inl(Mfx_sint64 x, uint32 y) {
  return Mfx_Prv_Div_SignQ_Inl((boolean)(x < 0), Mfx_Prv_Div_u64u32_u32_Inl(Mfx_Prv_Abs_s64_Inl(x), y));
}
static inline uint32 Mfx_Prv_Div_s64s32_u32_Inl(Mfx_sint64 x, sint32 y) {
  if ((x < 0) != (y < 0)) {
    return 0u;
  }
  return Mfx_Prv_Div_u64u32_u32_Inl(Mfx_Prv_Abs_s64_Inl(x), (y < 0) ? (0u - (uint32)y) : (uint32)y);
}
static inline uint32 Mfx_Prv_Div_s64u32_u32_Inl(Mfx_sint64 x, uint32 y) {
  return (x < 0) ? 0u : Mfx_Prv_Div_u64u32_u32_Inl((Mfx_uint64)x, y);
}

/* ---- saturation ----------------------------------------------------------- */
#define MFX_PRV_BEYOND ((Mfx_uint64)1u << 32) /* beyond every result range */

/* The value of a sign and a magnitude, the magnitude clamped to 2^32. */
static inline Mfx_sint64 Mfx_Prv_Value_Inl(boolean neg, Mfx_uint64 mag) {
  const Mfx_sint64 m = (Mfx_sint64)((mag > MFX_PRV_BEYOND) ? MFX_PRV_BEYOND : mag);
  return neg ? -m : m;
}

#define MFX_PRV_SAT_(m, lo, hi)                                       \
  static inline MFX_T_##m Mfx_Prv_Sat_##m##_Inl(Mfx_sint64 v) {       \
    return (MFX_T_##m)((v < (lo)) ? (lo) : ((v > (hi)) ? (hi) : v));  \
  }
MFX_PRV_SAT_(s8, -128, 127)
MFX_PRV_SAT_(u8, 0, 255)
MFX_PRV_SAT_(s16, -32768, 32767)
MFX_PRV_SAT_(u16, 0, 65535)
MFX_PRV_SAT_(s32, -2147483647 - 1, 2147483647)
MFX_PRV_SAT_(u32, 0, 4294967295)
#undef MFX_PRV_SAT_

/* ---- family cores (inputs widened to 64 bits, every input type fits) ---- */

/* x / y truncated toward zero, or rounded half away from zero. */
static inline Mfx_sint64 Mfx_Prv_DivCore_Inl(Mfx_sint64 x, Mfx_sint64 y, boolean rounded) {
  const uint32 ux = (uint32)Mfx_Prv_Abs_s64_Inl(x);
  const uint32 uy = (uint32)Mfx_Prv_Abs_s64_Inl(y);
  uint32 q;
  Mfx_uint64 m;
  if (uy == 0u) {
    return Mfx_Prv_Value_Inl((boolean)(x < 0), MFX_PRV_BEYOND);
  }
  q = ux / uy;
  m = q;
  if (rounded && ((ux - (q * uy)) >= ((uy >> 1) + (uy & 1u)))) {
    m += 1u;
  }
  return Mfx_Prv_Value_Inl((boolean)((x < 0) != (y < 0)), m);
}

/* x * y / z truncated toward zero, or rounded half away from zero: half of
 * |z| is added to the product's magnitude (|x*y| < 2^64 - 2^33, so the sum
 * fits). */
static inline Mfx_sint64 Mfx_Prv_MulDivCore_Inl(Mfx_sint64 x, Mfx_sint64 y, Mfx_sint64 z, boolean rounded) {
  Mfx_uint64 p = Mfx_Prv_Abs_s64_Inl(x) * Mfx_Prv_Abs_s64_Inl(y);
  const boolean pNeg = (boolean)((p != 0u) && ((x < 0) != (y < 0)));
  const uint32 uz = (uint32)Mfx_Prv_Abs_s64_Inl(z);
  if (uz == 0u) {
    return Mfx_Prv_Value_Inl(pNeg, MFX_PRV_BEYOND);
  }
  if (rounded) {
    p += uz >> 1;
  }
  return Mfx_Prv_Value_Inl((boolean)(pNeg != (z < 0)), Mfx_Prv_Div_u64u32_u32_Inl(p, uz));
}

/* x * 2^d truncated toward zero. */
static inline Mfx_sint64 Mfx_Prv_ConvertP2Core_Inl(Mfx_sint64 x, sint32 d) {
  const Mfx_uint64 ux = Mfx_Prv_Abs_s64_Inl(x);
  Mfx_uint64 m;
  if (d >= 0) {
    m = (ux == 0u) ? 0u : ((d >= 32) ? MFX_PRV_BEYOND : (ux << d));
  } else {
    m = (d <= -32) ? 0u : (ux >> -d);
  }
  return Mfx_Prv_Value_Inl((boolean)(x < 0), m);
}

/* x * 2^r / y truncated toward zero (the dividend truncated first for r < 0,
 * which gives the same quotient). A dividend of 2^64 or more makes a
 * quotient beyond every result range. */
static inline Mfx_sint64 Mfx_Prv_DivP2Core_Inl(Mfx_sint64 x, Mfx_sint64 y, sint32 r) {
  const Mfx_uint64 ux = Mfx_Prv_Abs_s64_Inl(x);
  const uint32 uy = (uint32)Mfx_Prv_Abs_s64_Inl(y);
  const boolean neg = (boolean)((x < 0) != (y < 0));
  Mfx_uint64 n;
  if (uy == 0u) {
    return Mfx_Prv_Value_Inl((boolean)(x < 0), MFX_PRV_BEYOND);
  }
  if (r >= 0) {
    if (ux == 0u) {
      return 0;
    }
    if ((r >= 64) || ((r > 32) && ((ux >> (64 - r)) != 0u))) {
      return Mfx_Prv_Value_Inl(neg, MFX_PRV_BEYOND);
    }
    n = ux << r;
  } else {
    n = (r <= -32) ? 0u : (ux >> -r);
  }
  return Mfx_Prv_Value_Inl(neg, Mfx_Prv_Div_u64u32_u32_Inl(n, uy));
}

/* x * y * 2^s truncated toward zero. */
static inline Mfx_sint64 Mfx_Prv_MulP2Core_Inl(Mfx_sint64 x, Mfx_sint64 y, sint32 s) {
  const Mfx_uint64 p = Mfx_Prv_Abs_s64_Inl(x) * Mfx_Prv_Abs_s64_Inl(y);
  const boolean neg = (boolean)((x < 0) != (y < 0));
  Mfx_uint64 m;
  if (s >= 0) {
    m = (p == 0u) ? 0u : (((s >= 32) || (p >= MFX_PRV_BEYOND)) ? MFX_PRV_BEYOND : (p << s));
  } else {
    m = (s <= -64) ? 0u : (p >> -s);
  }
  return Mfx_Prv_Value_Inl(neg, m);
}

/* floor(x * y / 2^shift). */
static inline Mfx_sint64 Mfx_Prv_MulShRightCore_Inl(Mfx_sint64 x, Mfx_sint64 y, uint8 shift) {
  const Mfx_uint64 p = Mfx_Prv_Abs_s64_Inl(x) * Mfx_Prv_Abs_s64_Inl(y);
  const boolean neg = (boolean)((p != 0u) && ((x < 0) != (y < 0)));
  Mfx_uint64 m;
  if (shift >= 64u) {
    m = neg ? 1u : 0u;
  } else {
    m = p >> shift;
    if (neg && ((m << shift) != p)) {
      m += 1u; /* a negative value rounds down: its magnitude up */
    }
  }
  return Mfx_Prv_Value_Inl(neg, m);
}

/* ---- the members' routines ------------------------------------------------ */
/* Whether a division family rounds (half away from zero) or truncates. */
#define MFX_PRV_ROUND_Div    ((boolean)FALSE)
#define MFX_PRV_ROUND_RDiv   ((boolean)TRUE)
#define MFX_PRV_ROUND_MulDiv ((boolean)FALSE)
#define MFX_PRV_ROUND_RMulDiv ((boolean)TRUE)

#define MFX_PRV_DIV_(Op, tx, ty, tr)                                                        \
  static inline MFX_T_##tr Mfx_Prv_##Op##_##tx##ty##_##tr##_Inl(MFX_T_##tx x_value,        \
                                                                MFX_T_##ty y_value) {      \
    return Mfx_Prv_Sat_##tr##_Inl(Mfx_Prv_DivCore_Inl(x_value, y_value, MFX_PRV_ROUND_##Op)); \
  }
#define MFX_PRV_MULDIV_(Op, tx, ty, tz, tr)                                                 \
  static inline MFX_T_##tr Mfx_Prv_##Op##_##tx##ty##tz##_##tr##_Inl(                       \
      MFX_T_##tx x_value, MFX_T_##ty y_value, MFX_T_##tz z_value) {                        \
    return Mfx_Prv_Sat_##tr##_Inl(                                                         \
        Mfx_Prv_MulDivCore_Inl(x_value, y_value, z_value, MFX_PRV_ROUND_##Op));            \
  }
#define MFX_PRV_CONVERTP2_(tx, tr)                                                          \
  static inline MFX_T_##tr Mfx_Prv_ConvertP2_##tx##_##tr##_Inl(MFX_T_##tx x, sint16 a,     \
                                                               sint16 c) {                 \
    return Mfx_Prv_Sat_##tr##_Inl(Mfx_Prv_ConvertP2Core_Inl(x, (sint32)c - (sint32)a));    \
  }
#define MFX_PRV_P2_(Op, tx, ty, tr)                                                         \
  static inline MFX_T_##tr Mfx_Prv_##Op##_##tx##ty##_##tr##_Inl(                           \
      MFX_T_##tx x, MFX_T_##ty y, sint16 a, sint16 b, sint16 c) {                          \
    return Mfx_Prv_Sat_##tr##_Inl(Mfx_Prv_##Op##_Exp_Inl(x, y, a, b, c));                   \
  }
#define MFX_PRV_SHIFT_(Op, tx, ty, tr)                                                      \
  static inline MFX_T_##tr Mfx_Prv_##Op##_##tx##ty##u8_##tr##_Inl(                         \
      MFX_T_##tx x_value, MFX_T_##ty y_value, uint8 shift) {                               \
    return Mfx_Prv_Sat_##tr##_Inl(Mfx_Prv_##Op##_Sh_Inl(x_value, y_value, shift));          \
  }

/* The exponents of the radix-point families: the result stands for
 * x / y * 2^(c + b - a) and x * y * 2^(c - a - b). */
static inline Mfx_sint64 Mfx_Prv_DivP2_Exp_Inl(Mfx_sint64 x, Mfx_sint64 y, sint16 a, sint16 b, sint16 c) {
  return Mfx_Prv_DivP2Core_Inl(x, y, (sint32)c + (sint32)b - (sint32)a);
}
static inline Mfx_sint64 Mfx_Prv_MulP2_Exp_Inl(Mfx_sint64 x, Mfx_sint64 y, sint16 a, sint16 b, sint16 c) {
  return Mfx_Prv_MulP2Core_Inl(x, y, (sint32)c - (sint32)a - (sint32)b);
}
static inline Mfx_sint64 Mfx_Prv_DivShLeft_Sh_Inl(Mfx_sint64 x, Mfx_sint64 y, uint8 shift) {
  return Mfx_Prv_DivP2Core_Inl(x, y, shift);
}
static inline Mfx_sint64 Mfx_Prv_MulShRight_Sh_Inl(Mfx_sint64 x, Mfx_sint64 y, uint8 shift) {
  return Mfx_Prv_MulShRightCore_Inl(x, y, shift);
}

MFX_DIV_MEMBERS(MFX_PRV_DIV_)
MFX_RDIV_MEMBERS(MFX_PRV_DIV_)
MFX_MULDIV_MEMBERS(MFX_PRV_MULDIV_)
MFX_RMULDIV_MEMBERS(MFX_PRV_MULDIV_)
MFX_CONVERTP2_MEMBERS(MFX_PRV_CONVERTP2_)
MFX_P2_MEMBERS(MFX_PRV_P2_)
MFX_SHIFT_MEMBERS(MFX_PRV_SHIFT_)

#endif
