/* Inline routines of the floating-point library (Mfl.h). Every step is
 * float32 arithmetic; nothing here uses the C mathematics library. */
#ifndef MFL_PRV_H
#define MFL_PRV_H

#include <string.h>

#include "Mfl.h"

/* atan(2^-k), k = 0..23 */
static const float32 Mfl_ATanTable_caf32[24] = {
    0x1.921fb6p-1f, 0x1.dac670p-2f, 0x1.f5b760p-3f, 0x1.fd5baap-4f, 0x1.ff55bcp-5f, 0x1.ffd55cp-6f,
    0x1.fff556p-7f, 0x1.fffd56p-8f, 0x1.ffff56p-9f, 0x1.ffffd6p-10f, 0x1.fffff6p-11f, 0x1.fffffep-12f,
    0x1p-12f, 0x1p-13f, 0x1p-14f, 0x1p-15f, 0x1p-16f, 0x1p-17f, 0x1p-18f, 0x1p-19f, 0x1p-20f, 0x1p-21f,
    0x1p-22f, 0x1p-23f};
/* e^(2^k), k = 0..6 */
static const float32 Mfl_ExpIntegralTable_caf32[7] = {0x1.5bf0a8p+1f, 0x1.d8e64cp+2f, 0x1.b4c902p+5f,
                                                      0x1.749ea8p+11f, 0x1.0f2ebep+23f, 0x1.1f43fcp+46f,
                                                      0x1.425982p+92f};
/* ln(1 + 2^-(k+1)), k = 0..23 */
static const float32 Mfl_ExpDecimalTable_caf32[24] = {
    0x1.9f323ep-2f, 0x1.c8ff7cp-3f, 0x1.e27076p-4f, 0x1.f0a30cp-5f, 0x1.f829b0p-6f, 0x1.fc0a8cp-7f,
    0x1.fe02a6p-8f, 0x1.ff00aap-9f, 0x1.ff802ap-10f, 0x1.ffc00ap-11f, 0x1.ffe002p-12f, 0x1.fff000p-13f,
    0x1.fff800p-14f, 0x1.fffc00p-15f, 0x1.fffe00p-16f, 0x1.ffff00p-17f, 0x1.ffff80p-18f, 0x1.ffffc0p-19f,
    0x1.ffffe0p-20f, 0x1.fffff0p-21f, 0x1.fffff8p-22f, 0x1.fffffcp-23f, 0x1.fffffep-24f, 0x1p-24f};
/* ln(1 + 2^-k), k = 0..22 */
static const float32 Mfl_LogTable_caf32[23] = {
    0x1.62e430p-1f, 0x1.9f323ep-2f, 0x1.c8ff7cp-3f, 0x1.e27076p-4f, 0x1.f0a30cp-5f, 0x1.f829b0p-6f,
    0x1.fc0a8cp-7f, 0x1.fe02a6p-8f, 0x1.ff00aap-9f, 0x1.ff802ap-10f, 0x1.ffc00ap-11f, 0x1.ffe002p-12f,
    0x1.fff000p-13f, 0x1.fff800p-14f, 0x1.fffc00p-15f, 0x1.fffe00p-16f, 0x1.ffff00p-17f, 0x1.ffff80p-18f,
    0x1.ffffc0p-19f, 0x1.ffffe0p-20f, 0x1.fffff0p-21f, 0x1.fffff8p-22f, 0x1.fffffcp-23f};

#define MFL_PI_2       1.5707964f
#define MFL_PI         3.1415927f
#define MFL_2PI        6.2831855f
/* Sixteen rotations by atan(2^-i) lengthen a vector by a factor of about 1.6468. Starting from the
   reciprocal of that gain leaves it with length 1, so its coordinates are the cosine and sine
   directly. */
#define MFL_CORDIC_K   0.60725296f
/* This is MFL_CORDIC_K squared, because the arc sine loop takes each rotation twice and so gains
   the length factor twice. */
#define MFL_ASIN_START 0.36875612f
#define MFL_SQRT1_2    0.70710677f
/* A value below 76 has a binary exponent of at most 6, the last index of
   Mfl_ExpIntegralTable_caf32. Raising the limit to 128 or more would need a longer table. */
#define MFL_EXP_LIMIT  76.0f
#define MFL_64LN2      0x1.62e430p+5f /* 64 ln 2, for values scaled by 2^64 */

/* The bits are copied with memcpy because reading a float through an integer pointer would break
   the aliasing rules. */
static inline uint32 Mfl_Prv_Bits_Inl(float32 v) {
  uint32 u;
  memcpy(&u, &v, sizeof u);
  return u;
}
static inline float32 Mfl_Prv_Float_Inl(uint32 u) {
  float32 v;
  memcpy(&v, &u, sizeof v);
  return v;
}
static inline float32 Mfl_Prv_Abs_f32_Inl(float32 v) { return Mfl_Prv_Float_Inl(Mfl_Prv_Bits_Inl(v) & 0x7FFFFFFFu); }
/* Zero and subnormals give -127, infinity and NaN give 128. For example 6.0 = 1.5 * 2^2 gives 2. */
static inline sint32 Mfl_Prv_GetExpo_Inl(float32 v) {
  return (sint32)((Mfl_Prv_Bits_Inl(v) >> 23) & 0xFFu) - 127;
}
/* 2^e for -126 <= e <= 127 */
static inline float32 Mfl_Prv_Pow2_Inl(sint32 e) { return Mfl_Prv_Float_Inl((uint32)(e + 127) << 23); }
static inline boolean Mfl_Prv_IsNan_Inl(float32 v) { return (Mfl_Prv_Bits_Inl(v) & 0x7FFFFFFFu) > 0x7F800000u; }
/* A NaN in v fails both comparisons and passes through unchanged. The lower bound is tested first,
   so it wins if the bounds are crossed. */
static inline float32 Mfl_Prv_Limit_f32_Inl(float32 v, float32 mn, float32 mx) {
  return (mn >= v) ? mn : ((v >= mx) ? mx : v);
}
static inline float32 Mfl_Prv_Max_f32_Inl(float32 a, float32 b) { return (a > b) ? a : b; }
static inline float32 Mfl_Prv_Min_f32_Inl(float32 a, float32 b) { return (a < b) ? a : b; }

/* v mod 2pi (the float32 constant), exact, for a finite v >= 0 of any size:
 * long division of the mantissas bit by bit. */
static inline float32 Mfl_Prv_Mod2Pi_Inl(float32 v) {
  const uint32 vb = Mfl_Prv_Bits_Inl(v);
  const uint32 pb = Mfl_Prv_Bits_Inl(MFL_2PI);
  const uint32 pm = (pb & 0x7FFFFFu) | 0x800000u;
  const sint32 pe = (sint32)(pb >> 23);
  sint32 ve = (sint32)(vb >> 23);
  uint32 r = ((vb & 0x7FFFFFu) | 0x800000u) % pm;
  /* Each pass brings down one more bit of the dividend, and the remainder stays below pm. The
     largest float32 has biased exponent 254 against 129 for 2pi, so the loop ends after at most
     125 passes. */
  for (; ve > pe; --ve) r = (uint32)(((uint64)r << 1) % pm);
  /* r < pm, scaled by the divisor's exponent: exact */
  return (float32)r * Mfl_Prv_Pow2_Inl(pe - 127 - 23);
}

/* Folds the angle into 0..pi/2, then turns a vector by sixteen CORDIC steps and corrects it for
   the angle still left. Both results come from the same rotation. Example: 4.0 holds one half
   turn, leaving 0.8584, whose sine 0.7568 is negated to -0.7568. */
static inline void Mfl_Prv_SinCos_f32(float32 value, float32* s, float32* c) {
  if ((Mfl_Prv_Bits_Inl(value) & 0x7F800000u) == 0x7F800000u) { /* NaN, infinity */
    const float32 nan = Mfl_Prv_Float_Inl(0x7FC00000u);
    *s = nan;
    *c = nan;
    return;
  }
  float32 sgnS = 1.0f;
  float32 sgnC = 1.0f;
  float32 v = value;
  /* Sine is odd and cosine is even, so the sign of the angle is kept for the sine alone. */
  if (value < 0.0f) {
    sgnS = -1.0f;
    v = -value;
  }
  /* Without this reduction the cast to uint32 below would be undefined for such a large quotient. */
  if (v / MFL_2PI >= 4294967296.0f) v = Mfl_Prv_Mod2Pi_Inl(v); /* turn count beyond 32 bits */
  const float32 n = (float32)(uint32)(v / MFL_2PI);
  v = v - (n + n) * MFL_PI;
  /* the rounding of the turn count may leave v a little below 0 or at 2pi
   * (for large angles by more): the half-turn count is floored and an odd
   * count flips the cosine */
  const float32 q = v / MFL_PI;
  /* The cast cuts toward zero, so a slightly negative q such as -0.1 gives 0 and the next line
     lowers it to -1. That counts as odd too, and v becomes positive again when the half turn is
     subtracted. */
  sint32 m = (sint32)q;
  if ((float32)m > q) --m;
  if ((m & 1) != 0) sgnC = -1.0f;
  v = v - (float32)m * MFL_PI;
  boolean quarter = FALSE;
  /* Above a quarter turn the rest is measured from pi/2, where sin(v + pi/2) = cos v and cos(v +
     pi/2) = -sin v. For 2.0 the rest is 0.4292, and its cosine 0.9093 is the sine wanted. */
  if (v > MFL_PI_2) {
    v = v - MFL_PI_2;
    quarter = TRUE;
  }
  float32 x = MFL_CORDIC_K, y = 0.0f, z = v, p = 1.0f;
  for (int i = 0; i < 16; ++i) {
    /* The sign of the remaining angle z picks the direction, so z is driven toward 0 while (x, y)
       turns toward the target angle. */
    const float32 d = (z >= 0.0f) ? 1.0f : -1.0f;
    /* The new x is held back because the y update still needs the old one. */
    const float32 xn = x - d * p * y;
    y = y + d * p * x;
    x = xn;
    z = z - d * Mfl_ATanTable_caf32[i];
    p = p / 2.0f;
  }
  float32 sn, cs;
  if (!quarter) {
    /* After the last step z is tiny, so sin z is taken as z and cos z as 1. This first-order turn
       recovers accuracy that would otherwise take more iterations. */
    sn = y + z * x;
    cs = x - z * y;
  } else {
    sn = x - z * y;
    cs = -(y + z * x);
  }
  *c = cs * sgnC;
  *s = sn * sgnC * sgnS;
}
static inline float32 Mfl_Prv_Sin_f32_Inl(float32 v) {
  float32 s, c;
  Mfl_Prv_SinCos_f32(v, &s, &c);
  return s;
}
static inline float32 Mfl_Prv_Cos_f32_Inl(float32 v) {
  float32 s, c;
  Mfl_Prv_SinCos_f32(v, &s, &c);
  return c;
}
static inline float32 Mfl_Prv_Tan_f32_Inl(float32 v) {
  float32 s, c;
  Mfl_Prv_SinCos_f32(v, &s, &c);
  return s / c;
}

static inline float32 Mfl_Prv_Sqrt_f32_Inl(float32 value) {
  /* The negated comparison also catches NaN, so zero, negative values and NaN all give 0. The arc
     sine relies on this for arguments beyond 1. */
  if (!(value > 0.0f)) return 0.0f;
  const uint32 b = Mfl_Prv_Bits_Inl(value);
  if (b == 0x7F800000u) return value;
  if (b < 0x00800000u) { /* subnormal: scaled by 2^64 into the normal range */
    /* The root of 2^64 is 2^32, which the factor 2^-32 takes out again. The scaled value is
       normal, so the call nests only once. */
    return Mfl_Prv_Sqrt_f32_Inl(value * 0x1p64f) * 0x1p-32f;
  }
  /* Shifting the pattern halves the exponent and the subtraction negates it, which gives a rough
     first guess of 1/sqrt(value). */
  float32 y = Mfl_Prv_Float_Inl(0x5F3759DFu - (b >> 1));
  const float32 h = 0.5f * value;
  /* Each Newton step refines the reciprocal root. Multiplying y by h first keeps the product in
     range; y * y would be subnormal for values near the float32 maximum. */
  for (int i = 0; i < 3; ++i) y = y * (1.5f - (y * h) * y);
  return y * value;
}

static inline float32 Mfl_Prv_ArcSin_f32_Inl(float32 value) {
  if (Mfl_Prv_Bits_Inl(value) == 0u) return 0.0f;
  if (Mfl_Prv_IsNan_Inl(value)) return value;
  float32 sgn = 1.0f, v = value;
  if (value < 0.0f) {
    sgn = -1.0f;
    v = -value;
  }
  boolean complement = FALSE;
  /* Near 1 the arc sine is steep, so the identity asin v = pi/2 - asin(sqrt(1 - v*v)) moves the
     work to a small argument. For a magnitude above 1 the root is 0 and the result is about pi/2
     with the sign of the input. */
  if (v > MFL_SQRT1_2) {
    v = Mfl_Prv_Sqrt_f32_Inl(1.0f - v * v);
    complement = TRUE;
  }
  float32 x = MFL_ASIN_START, y = 0.0f, z = 0.0f, p = 1.0f;
  for (int k = 0; k < 23; ++k) {
    /* The direction is chosen afresh for both turns by the same angle: they add up while y is
       short of v and cancel once it oscillates around v. The vector reaches length 1 only at the
       end, which is why v can be compared with y unscaled. */
    for (int twice = 0; twice < 2; ++twice) {
      const float32 d = (v > y) ? 1.0f : -1.0f;
      const float32 xn = x - d * p * y;
      y = y + d * p * x;
      x = xn;
      z = z + d * Mfl_ATanTable_caf32[k];
    }
    p = p / 2.0f;
  }
  if (complement) z = MFL_PI_2 - z;
  return z * sgn;
}
/* The range follows from the arc sine: 0.5 gives 1.5708 - 0.5236 = 1.0472, and arguments beyond 1
   or -1 end near 0 or pi. */
static inline float32 Mfl_Prv_ArcCos_f32_Inl(float32 value) { return MFL_PI_2 - Mfl_Prv_ArcSin_f32_Inl(value); }

/* Turns the vector (1, value) onto the x axis and adds up the angles used. Its length grows on the
   way, but only the angle is read, so no gain correction is needed. */
static inline float32 Mfl_Prv_ArcTan_f32_Inl(float32 value) {
  if (Mfl_Prv_Bits_Inl(value) == 0u) return value;
  if (Mfl_Prv_IsNan_Inl(value)) return value;
  /* From 2^26 on the arc tangent rounds to pi/2 in float32; the rotation
   * would overflow x from about 2^127 on (infinities included). */
  if ((Mfl_Prv_Bits_Inl(value) & 0x7FFFFFFFu) >= 0x4C800000u) return (value < 0.0f) ? -MFL_PI_2 : MFL_PI_2;
  float32 x = 1.0f, w = value, z = 0.0f, p = 1.0f;
  for (int k = 0; k < 23; ++k) {
    /* A negative w is turned up and any other w down. For value 1 the first step already reaches w
       = 0 at 0.7854; the later steps overshoot and close in on that angle again. */
    const float32 d = (w < 0.0f) ? 1.0f : -1.0f;
    const float32 xn = x - d * p * w;
    w = w + d * p * x;
    x = xn;
    z = z - d * Mfl_ATanTable_caf32[k];
    p = p / 2.0f;
  }
  return z;
}

/* Four-quadrant arc tangent of y = X1 over x = X2, in -pi..pi. */
static inline float32 Mfl_Prv_ArcTan2_f32_Inl(float32 y, float32 x) {
  if (Mfl_Prv_IsNan_Inl(y) || Mfl_Prv_IsNan_Inl(x)) return y + x;
  /* The signs come from the bit patterns because a comparison cannot see -0. With x = -1, y = +0
     gives pi and y = -0 gives -pi. */
  const boolean yneg = (Mfl_Prv_Bits_Inl(y) >> 31) != 0u;
  const boolean xneg = (Mfl_Prv_Bits_Inl(x) >> 31) != 0u;
  const float32 ay = Mfl_Prv_Abs_f32_Inl(y), ax = Mfl_Prv_Abs_f32_Inl(x);
  const float32 inf = Mfl_Prv_Float_Inl(0x7F800000u);
  float32 a; /* angle of (|x|, |y|) in 0..pi/2 */
  if (ay == 0.0f) {
    a = 0.0f;
  } else if (ax == 0.0f) {
    a = MFL_PI_2;
  } else if (ay == inf && ax == inf) {
    /* Dividing infinity by infinity would give NaN, so the diagonal angle pi/4 is set directly. */
    a = MFL_PI_2 / 2.0f;
  } else if (ay <= ax) {
    a = Mfl_Prv_ArcTan_f32_Inl(ay / ax);
  } else {
    /* Dividing the smaller by the larger magnitude keeps the quotient at most 1, and atan(q) =
       pi/2 - atan(1/q) restores the angle. */
    a = MFL_PI_2 - Mfl_Prv_ArcTan_f32_Inl(ax / ay);
  }
  /* A negative x mirrors the angle about the y axis: y = 1, x = -1 has a = 0.7854 and ends at
     2.3562. */
  if (xneg) a = MFL_PI - a;
  return yneg ? -a : a;
}

/* Works on the magnitude and inverts at the end for negative input. The integer part is built from
   powers e^(2^k), the fraction from factors 1 + 2^-(k+1) whose logarithms are tabulated. */
static inline float32 Mfl_Prv_Exp_f32_Inl(float32 value) {
  if (Mfl_Prv_IsNan_Inl(value)) return value;
  const boolean neg = value < 0.0f;
  float32 v = Mfl_Prv_Abs_f32_Inl(value);
  if (v >= MFL_EXP_LIMIT) return neg ? 0.0f : Mfl_Prv_Float_Inl(0x7F800000u);
  float32 b = 1.0f;
  /* Each pass strips the highest power of two: 5.5 takes e^4 and leaves 1.5, then takes e^1 and
     leaves 0.5, whose exponent -1 ends the loop. */
  for (sint32 e = Mfl_Prv_GetExpo_Inl(v); e >= 0; e = Mfl_Prv_GetExpo_Inl(v)) {
    b = b * Mfl_ExpIntegralTable_caf32[e];
    v = v - Mfl_Prv_Pow2_Inl(e);
  }
  float32 r = 1.0f;
  /* Zero and subnormal remainders report -127 and are skipped, since e to that power rounds to 1. */
  if (Mfl_Prv_GetExpo_Inl(v) >= -126) {
    float32 t = 0.0f;
    for (int k = 0; k < 16; ++k) {
      const float32 step = Mfl_Prv_Pow2_Inl(-(k + 1));
      /* A term may fit more than once: for v = 0.9 the first one, 0.4055, is used twice. What
         remains after the last term is below ln(1 + 2^-16), about 1.5e-5. */
      while (t + Mfl_ExpDecimalTable_caf32[k] <= v) {
        t = t + Mfl_ExpDecimalTable_caf32[k];
        r = r + r * step;
      }
    }
  }
  return neg ? 1.0f / (r * b) : r * b;
}

static inline float32 Mfl_Prv_Log_f32_Inl(float32 value) {
  const uint32 bits = Mfl_Prv_Bits_Inl(value);
  if (Mfl_Prv_IsNan_Inl(value)) return value;
  if (bits == 0u) return Mfl_Prv_Float_Inl(0xFF800000u);  /* +0: -infinity */
  if (bits == 0x7F800000u) return value;                  /* +infinity */
  /* 0x1F800000 is the pattern of 2^-64. Multiplying by 2^64 adds 64 ln 2 to the logarithm, and the
     subtraction takes it off again. */
  if (bits < 0x1F800000u) {                                /* below 2^-64: reciprocal would overflow */
    return Mfl_Prv_Log_f32_Inl(value * 0x1p64f) - MFL_64LN2;
  }
  float32 sign = 1.0f, v = value;
  /* Values below 1 use ln v = -ln(1/v), because the loop can only build up products above 1. */
  if (value < 1.0f) {
    sign = -1.0f;
    v = 1.0f / value;
  }
  float32 t = 0.0f, e = 1.0f;
  for (int k = 1; k <= 21; ++k) {
    const float32 step = Mfl_Prv_Pow2_Inl(-k);
    /* Builds e from factors 1 + 2^-k without passing v and sums their logarithms in t. For v = 10
       the factor 1.5 fits five times, giving e = 7.59 and t = 2.027; finer factors close the gap
       to 2.3026. */
    while (v >= e + e * step) {
      t = t + Mfl_LogTable_caf32[k];
      e = e + e * step;
    }
  }
  return t * sign;
}

/* Uses base^ex = e^(ex * ln base), so 2^3 becomes e^2.0794, about 8. The result takes on the
   limits of the exponential: infinity or 0 once the product reaches 76 in magnitude. A base of +0
   is answered first, as its logarithm is -infinity. */
static inline float32 Mfl_Prv_Pow_f32_Inl(float32 base, float32 ex) {
  if (Mfl_Prv_Bits_Inl(base) == 0u) return (Mfl_Prv_Bits_Inl(ex) == 0u) ? 1.0f : 0.0f;
  return Mfl_Prv_Exp_f32_Inl(Mfl_Prv_Log_f32_Inl(base) * ex);
}

/* The squares are not scaled, so a side above about 1.8e19 overflows and the result is infinity. */
static inline float32 Mfl_Prv_Hypot_f32f32_f32_Inl(float32 x, float32 y) {
  return Mfl_Prv_Sqrt_f32_Inl(x * x + y * y);
}

/* Both zeros and NaN fail the two comparisons and give 0. */
static inline sint8 Mfl_Prv_Sign_f32_Inl(float32 v) { return (sint8)((v > 0.0f) ? 1 : ((v < 0.0f) ? -1 : 0)); }

/* ---- rounding on the bit pattern ---- */
static inline float32 Mfl_Prv_Trunc_f32_Inl(float32 v) {
  const uint32 b = Mfl_Prv_Bits_Inl(v);
  const uint32 e = (b >> 23) & 0xFFu;
  /* From 2^23 on a float32 has no fraction bits; infinity and NaN leave here too. */
  if (e > 149u) return v;
  if (e <= 126u) return Mfl_Prv_Float_Inl(b & 0x80000000u);
  /* The low 150 - e bits hold the fraction. For 5.75 e is 129, so 21 bits are cleared and 5.0
     remains. */
  return Mfl_Prv_Float_Inl(b & ~((1u << (150u - e)) - 1u));
}
static inline float32 Mfl_Prv_Ceil_f32_Inl(float32 v) {
  uint32 b = Mfl_Prv_Bits_Inl(v);
  const uint32 e = (b >> 23) & 0xFFu;
  if (e > 149u) return v;
  if (e <= 126u) return (Mfl_Prv_Sign_f32_Inl(v) == 1) ? 1.0f : Mfl_Prv_Float_Inl(b & 0x80000000u);
  const uint32 mask = (1u << (150u - e)) - 1u;
  /* Adding one integer unit to the pattern may carry into the exponent, which is still correct:
     3.5 becomes 4.0 after masking. Negative values need no step, since clearing the fraction
     already moves them up. */
  if ((b >> 31) == 0u && (b & mask) != 0u) b += mask + 1u;
  return Mfl_Prv_Float_Inl(b & ~mask);
}
static inline float32 Mfl_Prv_Floor_f32_Inl(float32 v) {
  uint32 b = Mfl_Prv_Bits_Inl(v);
  const uint32 e = (b >> 23) & 0xFFu;
  if (e > 149u) return v;
  if (e <= 126u) return (Mfl_Prv_Sign_f32_Inl(v) == -1) ? -1.0f : Mfl_Prv_Float_Inl(b & 0x80000000u);
  const uint32 mask = (1u << (150u - e)) - 1u;
  /* For negative values a larger pattern means a larger magnitude, so the added unit moves down:
     -2.5 gives -3. */
  if ((b >> 31) != 0u && (b & mask) != 0u) b += mask + 1u;
  return Mfl_Prv_Float_Inl(b & ~mask);
}
static inline float32 Mfl_Prv_Round_f32_Inl(float32 v) {
  const uint32 b = Mfl_Prv_Bits_Inl(v);
  const uint32 e = (b >> 23) & 0xFFu;
  if (e > 149u) return v;
  if (e <= 125u) return Mfl_Prv_Float_Inl(b & 0x80000000u);
  if (e == 126u) return Mfl_Prv_Float_Inl((b & 0x80000000u) | 0x3F800000u);
  const uint32 mask = (1u << (150u - e)) - 1u;
  if ((b & mask) == 0u) return v;
  const float32 down = Mfl_Prv_Float_Inl(b & ~mask);
  const float32 up = Mfl_Prv_Float_Inl((b + mask + 1u) & ~mask);
  /* Here down is the neighbour nearer to zero and up the one farther away, for both signs. A tie
     fails the comparison and takes down, so 2.5 gives 2. */
  return (Mfl_Prv_Abs_f32_Inl(down - v) > Mfl_Prv_Abs_f32_Inl(up - v)) ? up : down;
}

/* ---- conversions ---- */
static inline uint32 Mfl_Prv_Cvrt_f32_u32_Inl(float32 f, sint16 exponent) {
  const uint32 b = Mfl_Prv_Bits_Inl(f);
  /* Negative input, including a NaN with its sign bit set, saturates at the lower end of the
     unsigned range. */
  if ((b & 0x7FFFFFFFu) == 0u || (b >> 31) != 0u) return 0u;
  sint32 be = (sint32)(b >> 23);
  if (be == 255) return 0xFFFFFFFFu;
  uint32 m = b & 0x7FFFFFu;
  if (be == 0) { /* subnormal: leading one to bit 23 */
    be = 1;
    while ((m & 0x800000u) == 0u) {
      m <<= 1;
      --be;
    }
  } else {
    m |= 0x800000u;
  }
  /* pos is the bit where the leading one lands in the integer. For 1.5 with exponent 8 it is 8,
     and 0xC00000 >> 15 gives 384 = 1.5 * 256; fraction bits shifted out are dropped. */
  const sint32 pos = be + (sint32)exponent - 127;
  if (pos > 31) return 0xFFFFFFFFu;
  if (pos < 0) return 0u;
  return (pos >= 23) ? (m << (pos - 23)) : (m >> (23 - pos));
}
static inline sint32 Mfl_Prv_Cvrt_f32_s32_Inl(float32 f, sint16 exponent) {
  const uint32 mag = Mfl_Prv_Cvrt_f32_u32_Inl(Mfl_Prv_Abs_f32_Inl(f), exponent);
  const boolean neg = (Mfl_Prv_Bits_Inl(f) >> 31) != 0u;
  /* Tested before the cast, as a magnitude from 2^31 on does not fit sint32. Exactly -2^31 also
     takes this path and comes out right. */
  if (mag >= 0x80000000u) return neg ? (sint32)(-2147483647 - 1) : 2147483647;
  return neg ? -(sint32)mag : (sint32)mag;
}
static inline uint16 Mfl_Prv_Cvrt_f32_u16_Inl(float32 f, sint16 exponent) {
  const uint32 r = Mfl_Prv_Cvrt_f32_u32_Inl(f, exponent);
  return (uint16)((r > 0xFFFFu) ? 0xFFFFu : r);
}
static inline sint16 Mfl_Prv_Cvrt_f32_s16_Inl(float32 f, sint16 exponent) {
  const sint32 r = Mfl_Prv_Cvrt_f32_s32_Inl(f, exponent);
  return (sint16)((r > 32767) ? 32767 : ((r < -32768) ? -32768 : r));
}
static inline float32 Mfl_Prv_Cvrt_u32_f32_Inl(uint32 i, sint16 exponent) {
  /* Zero must leave here, because the search for the highest set bit below would find none. */
  if (i == 0u) return 0.0f;
  sint32 n = 31;
  while ((i >> n) == 0u) --n;
  const sint32 E = n - (sint32)exponent + 127;
  if (E > 254) return Mfl_Prv_Float_Inl(0x7F800000u);
  /* An E of -22 stands for 2^-149, the smallest subnormal; anything lower becomes 0. */
  if (E < -22) return 0.0f;
  /* shift that puts the integer's units at the pattern's units */
  const sint32 sh = (E <= 0) ? (149 - (sint32)exponent) : (23 - n);
  uint32 m;
  if (sh >= 0) {
    m = i << sh;
  } else {
    /* Adding the first dropped bit rounds to nearest, with halves going up in magnitude. */
    m = (i >> -sh) + ((i >> (-sh - 1)) & 1u);
  }
  /* m includes the hidden bit, which adds 1 to the exponent field, hence E - 1. A rounding carry
     moves into the exponent the same way. For i = 3 with exponent 1, E is 127 and the result is
     1.5. */
  return Mfl_Prv_Float_Inl(((E <= 0) ? 0u : ((uint32)(E - 1) << 23)) + m);
}
static inline float32 Mfl_Prv_Cvrt_s32_f32_Inl(sint32 i, sint16 exponent) {
  /* Negating in unsigned arithmetic keeps the smallest sint32 defined; its magnitude is 2^31. */
  const uint32 mag = (i < 0) ? (0u - (uint32)i) : (uint32)i;
  const float32 r = Mfl_Prv_Cvrt_u32_f32_Inl(mag, exponent);
  return (i < 0) ? Mfl_Prv_Float_Inl(Mfl_Prv_Bits_Inl(r) | 0x80000000u) : r;
}
static inline float32 Mfl_Prv_Cvrt_u16_f32_Inl(uint16 i, sint16 e) { return Mfl_Prv_Cvrt_u32_f32_Inl(i, e); }
static inline float32 Mfl_Prv_Cvrt_s16_f32_Inl(sint16 i, sint16 e) { return Mfl_Prv_Cvrt_s32_f32_Inl(i, e); }

static inline sint32 Mfl_Prv_FloatToIntCvrt_f32_s32_Inl(float32 f) {
  const uint32 b = Mfl_Prv_Bits_Inl(f);
  const uint32 a = b & 0x7FFFFFFFu;
  const boolean neg = (b >> 31) != 0u;
  if (a <= 0x3F7FFFFFu) return 0;
  /* 0x4F000000 is 2^31. Infinity and NaN have larger patterns and saturate by their sign. */
  if (a >= 0x4F000000u) return neg ? (sint32)(-2147483647 - 1) : 2147483647;
  const sint32 pos = (sint32)(a >> 23) - 127;
  const uint32 m = (a & 0x7FFFFFu) | 0x800000u;
  const uint32 mag = (pos >= 23) ? (m << (pos - 23)) : (m >> (23 - pos));
  return neg ? -(sint32)mag : (sint32)mag;
}
static inline uint32 Mfl_Prv_FloatToIntCvrt_f32_u32_Inl(float32 f) {
  const uint32 b = Mfl_Prv_Bits_Inl(f);
  if ((b >> 31) != 0u || b <= 0x3F7FFFFFu) return 0u;
  if (b >= 0x4F800000u) return 0xFFFFFFFFu;
  const sint32 pos = (sint32)(b >> 23) - 127;
  const uint32 m = (b & 0x7FFFFFu) | 0x800000u;
  return (pos >= 23) ? (m << (pos - 23)) : (m >> (23 - pos));
}
static inline uint16 Mfl_Prv_FloatToIntCvrt_f32_u16_Inl(float32 f) {
  const uint32 r = Mfl_Prv_FloatToIntCvrt_f32_u32_Inl(f);
  return (uint16)((r > 0xFFFFu) ? 0xFFFFu : r);
}
static inline uint8 Mfl_Prv_FloatToIntCvrt_f32_u8_Inl(float32 f) {
  const uint32 r = Mfl_Prv_FloatToIntCvrt_f32_u32_Inl(f);
  /* Clamped before narrowing, since the cast alone would wrap: 300 gives 255, not 44. */
  return (uint8)((r > 0xFFu) ? 0xFFu : r);
}
static inline sint16 Mfl_Prv_FloatToIntCvrt_f32_s16_Inl(float32 f) {
  const sint32 r = Mfl_Prv_FloatToIntCvrt_f32_s32_Inl(f);
  return (sint16)((r > 32767) ? 32767 : ((r < -32768) ? -32768 : r));
}
static inline sint8 Mfl_Prv_FloatToIntCvrt_f32_s8_Inl(float32 f) {
  const sint32 r = Mfl_Prv_FloatToIntCvrt_f32_s32_Inl(f);
  return (sint8)((r > 127) ? 127 : ((r < -128) ? -128 : r));
}
static inline float32 Mfl_Prv_IntToFloatCvrt_u32_f32_Inl(uint32 i) {
  if (i == 0u) return 0.0f;
  sint32 n = 31;
  while ((i >> n) == 0u) --n;
  uint32 m;
  if (n <= 23) {
    m = i << (23 - n);
  } else {
    const sint32 drop = n - 23;
    m = i >> drop;
    const uint32 rest = i & ((1u << drop) - 1u);
    const uint32 half = 1u << (drop - 1);
    /* Rounds to nearest with ties to even, unlike the scaled conversion above: 16777217 lies
       halfway and stays 16777216, while 16777219 goes to 16777220. */
    if (rest > half || (rest == half && (m & 1u) != 0u)) ++m;
  }
  /* m holds the hidden bit (a carry moves it into the exponent) */
  return Mfl_Prv_Float_Inl(((uint32)(n + 126) << 23) + m);
}
static inline float32 Mfl_Prv_IntToFloatCvrt_s32_f32_Inl(sint32 i) {
  const uint32 mag = (i < 0) ? (0u - (uint32)i) : (uint32)i;
  const float32 r = Mfl_Prv_IntToFloatCvrt_u32_f32_Inl(mag);
  return (i < 0) ? Mfl_Prv_Float_Inl(Mfl_Prv_Bits_Inl(r) | 0x80000000u) : r;
}
static inline float32 Mfl_Prv_IntToFloatCvrt_u16_f32_Inl(uint16 i) { return Mfl_Prv_IntToFloatCvrt_u32_f32_Inl(i); }
static inline float32 Mfl_Prv_IntToFloatCvrt_u8_f32_Inl(uint8 i) { return Mfl_Prv_IntToFloatCvrt_u32_f32_Inl(i); }
static inline float32 Mfl_Prv_IntToFloatCvrt_s16_f32_Inl(sint16 i) { return Mfl_Prv_IntToFloatCvrt_s32_f32_Inl(i); }
static inline float32 Mfl_Prv_IntToFloatCvrt_s8_f32_Inl(sint8 i) { return Mfl_Prv_IntToFloatCvrt_s32_f32_Inl(i); }

/* ---- controllers, filters and signal functions ---- */
static inline void Mfl_Prv_PCalc_Inl(float32 X, float32* P, float32 K) { *P = K * X; }
/* Adds the area under the previous input, so a new X first shows in Y1 on the next call. X1 must
   be overwritten last. */
static inline void Mfl_Prv_ICalc_Inl(float32 X, Mfl_StateI_Type* s, float32 K, float32 dT) {
  s->Y1 = s->Y1 + K * dT * s->X1;
  s->X1 = X;
}
static inline void Mfl_Prv_ILimCalc_Inl(float32 X, Mfl_StateI_Type* s, float32 K, const Mfl_Limits_Type* l,
                                        float32 dT) {
  Mfl_Prv_ICalc_Inl(X, s, K, dT);
  /* Clamping the stored sum itself stops it from winding up beyond the limit, so it moves back as
     soon as the input reverses. */
  s->Y1 = Mfl_Prv_Limit_f32_Inl(s->Y1, l->Min_C, l->Max_C);
}
static inline void Mfl_Prv_PDCalc_Inl(float32 X, Mfl_StatePD_Type* s, const Mfl_ParamPD_Type* p, float32 dT) {
  s->Y1 = p->K_C * (X + p->Tv_C * (X - s->X1) / dT);
  s->X1 = X;
}
static inline void Mfl_Prv_PITyp1Calc_Inl(float32 X, Mfl_StatePI_Type* s, const Mfl_ParamPI_Type* p, float32 dT) {
  /* Expands to X - X1 plus Tnrec_C * dT * X1: the integral part uses the previous input. With
     Tnrec_C * dT = 0.1, K_C = 1 and a step from 0 to 1, Y1 rises by 1. */
  s->Y1 = s->Y1 + p->K_C * (X - (1.0f - p->Tnrec_C * dT) * s->X1);
  s->X1 = X;
}
static inline void Mfl_Prv_PITyp2Calc_Inl(float32 X, Mfl_StatePI_Type* s, const Mfl_ParamPI_Type* p, float32 dT) {
  /* Here the integral part uses the new input, so the same step raises Y1 by 1.1 at once. */
  s->Y1 = s->Y1 + p->K_C * ((1.0f + p->Tnrec_C * dT) * X - s->X1);
  s->X1 = X;
}
static inline void Mfl_Prv_PITyp1LimCalc_Inl(float32 X, Mfl_StatePI_Type* s, const Mfl_ParamPI_Type* p,
                                             const Mfl_Limits_Type* l, float32 dT) {
  Mfl_Prv_PITyp1Calc_Inl(X, s, p, dT);
  s->Y1 = Mfl_Prv_Limit_f32_Inl(s->Y1, l->Min_C, l->Max_C);
  s->X1 = X;
}
static inline void Mfl_Prv_PITyp2LimCalc_Inl(float32 X, Mfl_StatePI_Type* s, const Mfl_ParamPI_Type* p,
                                             const Mfl_Limits_Type* l, float32 dT) {
  Mfl_Prv_PITyp2Calc_Inl(X, s, p, dT);
  s->Y1 = Mfl_Prv_Limit_f32_Inl(s->Y1, l->Min_C, l->Max_C);
  s->X1 = X;
}
static inline void Mfl_Prv_PIDTyp1Calc_Inl(float32 X, Mfl_StatePID_Type* s, const Mfl_ParamPID_Type* p,
                                           float32 dT) {
  const float32 Tv = p->Tv_C;
  /* Divided by dT, the bracket is X - X1, plus dT * Tnrec_C * X1, plus Tv / dT * (X - 2 * X1 +
     X2): the changes of the proportional, integral and derivative parts. dT must not be 0. */
  s->Y1 = s->Y1 + p->K_C * ((Tv + dT) * X - (dT - dT * dT * p->Tnrec_C + 2.0f * Tv) * s->X1 + Tv * s->X2) / dT;
  /* X2 has to take the old X1 before X1 is overwritten. */
  s->X2 = s->X1;
  s->X1 = X;
}
static inline void Mfl_Prv_PIDTyp2Calc_Inl(float32 X, Mfl_StatePID_Type* s, const Mfl_ParamPID_Type* p,
                                           float32 dT) {
  const float32 Tv = p->Tv_C;
  s->Y1 = s->Y1 + p->K_C * ((dT + dT * dT * p->Tnrec_C + Tv) * X - (dT + 2.0f * Tv) * s->X1 + Tv * s->X2) / dT;
  s->X2 = s->X1;
  s->X1 = X;
}
static inline void Mfl_Prv_PIDTyp1LimCalc_Inl(float32 X, Mfl_StatePID_Type* s, const Mfl_ParamPID_Type* p,
                                              const Mfl_Limits_Type* l, float32 dT) {
  Mfl_Prv_PIDTyp1Calc_Inl(X, s, p, dT);
  s->Y1 = Mfl_Prv_Limit_f32_Inl(s->Y1, l->Min_C, l->Max_C);
}
static inline void Mfl_Prv_PIDTyp2LimCalc_Inl(float32 X, Mfl_StatePID_Type* s, const Mfl_ParamPID_Type* p,
                                              const Mfl_Limits_Type* l, float32 dT) {
  Mfl_Prv_PIDTyp2Calc_Inl(X, s, p, dT);
  s->Y1 = Mfl_Prv_Limit_f32_Inl(s->Y1, l->Min_C, l->Max_C);
}
static inline void Mfl_Prv_PT1Calc_Inl(float32 X, Mfl_StatePT1_Type* s, float32 K, float32 TeQ) {
  /* TeQ is the share of the old output that is kept: 0 follows K * X1 at once, 1 holds the output.
     With 0.9, K = 1, X1 = 10 and Y1 = 0, the output becomes 1. */
  s->Y1 = s->Y1 * TeQ + (1.0f - TeQ) * K * s->X1;
  s->X1 = X;
}
static inline void Mfl_Prv_DT1Typ1Calc_Inl(float32 X, Mfl_StateDT1Typ1_Type* s, float32 K, float32 TeQ,
                                           float32 dT) {
  /* Differentiates the two stored inputs, so a change in X reaches the output one call later than
     in the Typ2 form. */
  s->Y1 = s->Y1 * TeQ + (1.0f - TeQ) * K * (s->X1 - s->X2) / dT;
  s->X2 = s->X1;
  s->X1 = X;
}
static inline void Mfl_Prv_DT1Typ2Calc_Inl(float32 X, Mfl_StateDT1Typ2_Type* s, float32 K, float32 TeQ,
                                           float32 dT) {
  s->Y1 = s->Y1 * TeQ + (1.0f - TeQ) * K * (X - s->X1) / dT;
  s->X1 = X;
}
static inline void Mfl_Prv_RampCalc_Inl(float32 X, Mfl_StateRamp_Type* s, const Mfl_ParamRamp_Type* p,
                                        float32 dT) {
  if (X > s->State && p->SlopePos > 0.0f) {
    s->Dir = 1;
    /* The minimum stops the ramp exactly at X instead of overshooting. A slope that is not
       positive blocks its direction, and State and Dir then stay as they are unless the target is
       already met. */
    s->State = Mfl_Prv_Min_f32_Inl(s->State + p->SlopePos * dT, X);
  } else if (s->State > X && p->SlopeNeg > 0.0f) {
    s->Dir = -1;
    s->State = Mfl_Prv_Max_f32_Inl(s->State - p->SlopeNeg * dT, X);
  }
  if (Mfl_Prv_Bits_Inl(s->State) == Mfl_Prv_Bits_Inl(X)) s->Dir = 0;
}
/* A step time not above 0, or an accumulated time that subtracting the step
 * time no longer lowers (infinite, or beyond float32 resolution), would
 * never end the writing loop: then nothing is stored and the current
 * element is returned. */
static inline float32 Mfl_Prv_DeadTime_f32_f32_Inl(float32 X, float32 DelayTime, float32 StepTime,
                                                   Mfl_DeadTimeParam_Type* p) {
  /* Time not yet used up by whole steps carries over to the next call. With 0.25 in total and a
     step of 0.1, two elements are written and 0.05 is kept. */
  float32 t = p->dsintStatic + DelayTime;
  if (t > StepTime && !(StepTime > 0.0f && t - StepTime < t)) return *p->lszStatic;
  while (t > StepTime) {
    *p->lszStatic = X;
    /* The pointer runs downward through the buffer and wraps from its first element to its last,
       both included. */
    if (p->lszStatic == p->dtbufBegStatic) {
      p->lszStatic = p->dtbufEndStatic;
    } else {
      --p->lszStatic;
    }
    t = t - StepTime;
  }
  p->dsintStatic = t;
  /* The pointer now rests on the element to be overwritten next, which is the oldest one in the
     ring. */
  return *p->lszStatic;
}
static inline boolean Mfl_Prv_Debounce_u8_u8_Inl(boolean X, Mfl_DebounceState_Type* s,
                                                 const Mfl_DebounceParam_Type* p, float32 dT) {
  /* Falling back to the accepted level clears the timer, so only an uninterrupted change can get
     through. */
  if (X == s->XOld) {
    s->Timer = 0.0f;
  } else {
    const float32 time = X ? p->TimeLowHigh : p->TimeHighLow;
    /* The timer is tested before it is advanced. With a time of 0.02 and dT = 0.01 the third
       differing call switches the output; a time of 0 switches on the first. */
    if (s->Timer >= time) {
      s->XOld = X;
      s->Timer = 0.0f;
    } else {
      s->Timer = s->Timer + dT;
    }
  }
  return s->XOld;
}
static inline void Mfl_Prv_SortAscend_f32_Inl(float32* a, uint16 num) {
  for (uint32 i = num; i >= 2u; --i) {
    /* Each outer pass carries the largest remaining value to index i - 1. Writing the bound as j +
       2 <= i avoids an unsigned subtraction, and 0 or 1 elements skip both loops. */
    for (uint32 j = 0u; j + 2u <= i; ++j) {
      if (a[j] > a[j + 1u]) {
        const float32 t = a[j];
        a[j] = a[j + 1u];
        a[j + 1u] = t;
      }
    }
  }
}
static inline void Mfl_Prv_SortDescend_f32_Inl(float32* a, uint16 num) {
  for (uint32 i = num; i >= 2u; --i) {
    for (uint32 j = 0u; j + 2u <= i; ++j) {
      /* The strict comparison leaves equal elements in place. */
      if (a[j + 1u] > a[j]) {
        const float32 t = a[j];
        a[j] = a[j + 1u];
        a[j + 1u] = t;
      }
    }
  }
}
/* Sorts the caller's array in place. Element 0 is read even for n = 0, so the array must hold at
   least one value. */
static inline float32 Mfl_Prv_MedianSort_f32_f32_Inl(float32* a, uint8 n) {
  if (n < 2u) return a[0];
  Mfl_Prv_SortAscend_f32_Inl(a, n);
  if ((n & 1u) != 0u) return a[n / 2u];
  /* An even count takes the mean of the two middle values: a[1] and a[2] for n = 4. */
  return (a[n / 2u - 1u] + a[n / 2u]) / 2.0f;
}

#endif /* MFL_PRV_H */
