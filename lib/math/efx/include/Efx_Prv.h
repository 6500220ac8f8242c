/* Inline routines of the extended fixed-point library. Every user carries its
 * own static copy; the public functions of Efx.h only forward to them.
 *
 * 64-bit sums and products that may leave the range are formed on unsigned
 * patterns (the low 64 bits kept), so no signed overflow occurs. */
#ifndef EFX_PRV_H
#define EFX_PRV_H

#include "Efx.h"
#include "Mfx_Prv.h"

/* Computes fixed-point functions and controller steps with integers only. Sine, cosine and arc
   sine turn a vector through the arc tangent tables, and the narrower variants scale their
   argument up to a wider routine and divide the result down. Roots are found bit by bit, and the
   exponential is interpolated in a table. PI and PID steps form a 64-bit increment from the new
   and stored inputs, then pass it to Efx_Prv_CtrlUpdate_Inl, which applies the gain and limits Y1.
   Inputs, outputs and carried time live in the caller's records, so each record must serve one
   signal and be updated once per sampling step. */
#define EFX_PRV_S64_MAX ((Efx_sint64)0x7FFFFFFFFFFFFFFFLL)
#define EFX_PRV_S64_MIN (-EFX_PRV_S64_MAX - 1)
/* Written as a sum because 2147483648 does not fit a 32-bit int, so negating that literal would
   not give an int constant. */
#define EFX_PRV_S32_MIN ((sint32)(-2147483647 - 1))
#define EFX_PRV_Y_MIN   ((sint32)(-2147483647 - 1)) /* -32768 * 65536 */
#define EFX_PRV_Y_MAX   ((sint32)0x7FFF0000)        /* 32767 * 65536 */

/* Wrapping 64-bit arithmetic (low 64 bits of the exact result). */
static inline Efx_sint64 Efx_Prv_Add64_Inl(Efx_sint64 a, Efx_sint64 b) {
  return (Efx_sint64)((Efx_uint64)a + (Efx_uint64)b);
}
static inline Efx_sint64 Efx_Prv_Sub64_Inl(Efx_sint64 a, Efx_sint64 b) {
  return (Efx_sint64)((Efx_uint64)a - (Efx_uint64)b);
}
static inline Efx_sint64 Efx_Prv_Mul64_Inl(Efx_sint64 a, Efx_sint64 b) {
  return (Efx_sint64)((Efx_uint64)a * (Efx_uint64)b);
}
/* a / 65536 truncated toward zero. */
static inline Efx_sint64 Efx_Prv_Div65536_Inl(Efx_sint64 a) {
  /* The magnitude is shifted and the sign put back, because a plain arithmetic shift rounds down:
     -65537 gives -1 here, where the shift would give -2. */
  return (a < 0) ? -(Efx_sint64)((0u - (Efx_uint64)a) >> 16) : (Efx_sint64)((Efx_uint64)a >> 16);
}

/* ==== sine to exponential ================================================ */

/* Arc tangent of 2^-k, pi/4 = 536870912. */
static const sint32 Efx_ATanTable_s32[32] = {
    536870912, 316933405, 167458907, 85004756, 42667331, 21354465, 10679838, 5340245,
    2670163,   1335086,   667544,    333772,   166886,   83443,    41721,    20860,
    10430,     5215,      2607,      1303,     651,      325,      162,      81,
    40,        20,        10,        5,        2,        1,        0,        0};
/* Arc tangent of 2^-k, pi/4 = 4294967295. */
static const uint32 Efx_ATanTable_u32[35] = {
    4294967295u, 2535467245u, 1339671258u, 680038048u, 341338648u, 170835722u, 85438706u,
    42721960u,   21361306u,   10680693u,   5340352u,   2670176u,   1335088u,   667544u,
    333772u,     166886u,     83443u,      41721u,     20860u,     10430u,     5215u,
    2607u,       1303u,       651u,        325u,       162u,       81u,        40u,
    20u,         10u,         5u,          2u,         1u,         0u,         0u};
/* 65536 * e^(k/8), k = 0 .. 40. */
static const uint32 Efx_ExpValues_cau32[41] = {
    65536u,   74262u,   84150u,   95354u,   108051u,  122438u,  138740u,  157213u,  178145u,
    201865u,  228743u,  259200u,  293712u,  332819u,  377133u,  427348u,  484249u,  548726u,
    621789u,  704578u,  798392u,  904696u,  1025155u, 1161653u, 1316326u, 1491593u, 1690196u,
    1915242u, 2170254u, 2459220u, 2786661u, 3157701u, 3578144u, 4054569u, 4594428u, 5206169u,
    5899363u, 6684854u, 7574931u, 8583522u, 9726405u};

/* Arithmetic right shift of a 64-bit value by 0 .. 63 bits. */
static inline Efx_sint64 Efx_Prv_RightShift_s64u8_s64_Inl(Efx_sint64 X_s64, uint8 Shift_u8) {
  const Efx_uint64 u = (Efx_uint64)X_s64;
  const uint8 s = (uint8)(Shift_u8 & 63u);
  Efx_uint64 r = u >> s;
  /* Negative values get ones shifted in from the top, so the result rounds down: -5 shifted by 1
     gives -3. A shift of 0 is left out because shifting a 64-bit value by 64 is undefined. */
  if ((X_s64 < 0) && (s != 0u)) {
    r |= ~((Efx_uint64)0u) << (64u - s);
  }
  return (Efx_sint64)r;
}

/* Sine and cosine of x * pi / 32768, times 32767. */
static inline void Efx_Prv_SinCos_s16(sint16 x_value, sint16* sin_s16, sint16* cos_s16) {
  sint32 sinSign = 1;
  sint32 cosSign = 1;
  /* Scales the angle so that pi is 2^31, the scale of the signed table: 8192 becomes 536870912,
     which is pi/4. */
  sint32 z = (sint32)((uint32)(sint32)x_value << 16);
  /* The rotations below lengthen the vector by about 1.64676. The start value is 32767 * 65536
     divided by that gain, so the final length is 32767 * 65536. */
  Efx_sint64 x = 1304025951;
  Efx_sint64 y = 0;
  uint8 k;
  /* The angle -pi cannot be negated in 32 bits. It is taken as angle 0 with the cosine sign
     turned, which gives sine 0 and cosine -32767. */
  if (z == EFX_PRV_S32_MIN) {
    z = 0;
    cosSign = -1;
  }
  if (z < 0) {
    z = -z;
    sinSign = -1;
  }
  /* Beyond pi/2 the angle is mirrored to pi - z, where the sine is the same and the cosine changes
     sign. The rotations reach only about 99.9 degrees, so larger angles would not converge. */
  if (z > 0x40000000) {
    z = (sint32)(0x80000000u - (uint32)z);
    cosSign = -cosSign;
  }
  for (k = 0u; k < 32u; k++) {
    /* Both shifted values are taken before x and y change, since a rotation needs the old pair;
       the sign of z then picks the direction that brings the remaining angle towards zero. */
    const Efx_sint64 xs = Efx_Prv_RightShift_s64u8_s64_Inl(x, k);
    const Efx_sint64 ys = Efx_Prv_RightShift_s64u8_s64_Inl(y, k);
    if (z < 0) {
      x += ys;
      y -= xs;
      z += Efx_ATanTable_s32[k];
    } else {
      x -= ys;
      y += xs;
      z -= Efx_ATanTable_s32[k];
    }
  }
  *sin_s16 = (sint16)((y / 65536) * sinSign);
  *cos_s16 = (sint16)((x / 65536) * cosSign);
}

/* Sine and cosine of x * pi / 2^31, times 2147483647. */
static inline void Efx_Prv_SinCos_s32(sint32 x_value, sint32* sin_s32, sint32* cos_s32) {
  boolean sinNeg = FALSE;
  boolean cosNeg = FALSE;
  Efx_sint64 t = x_value;
  /* The start value is 2147483647 * 8 divided by the rotation gain of about 1.64676. The factor 8
     gives three guard bits, which absorb the rounding of the 35 steps. */
  Efx_sint64 z, x = 10432525980LL, y = 0;
  uint32 s, c;
  uint8 k;
  if (t == EFX_PRV_S32_MIN) {
    t = 0;
    cosNeg = TRUE;
  }
  if (t < 0) {
    t = -t;
    sinNeg = TRUE;
  }
  if (t > 0x40000000) {
    t = 0x80000000LL - t;
    cosNeg = (boolean)!cosNeg;
  }
  /* The angle gets the same factor 8, so pi/4 becomes 2^32 and matches the unsigned table, whose
     first entry is one less to fit 32 bits. */
  z = t * 8;
  for (k = 0u; k < 35u; k++) {
    const Efx_sint64 xs = Efx_Prv_RightShift_s64u8_s64_Inl(x, k);
    const Efx_sint64 ys = Efx_Prv_RightShift_s64u8_s64_Inl(y, k);
    if (z < 0) {
      x += ys;
      y -= xs;
      z += (Efx_sint64)Efx_ATanTable_u32[k];
    } else {
      x -= ys;
      y += xs;
      z -= (Efx_sint64)Efx_ATanTable_u32[k];
    }
  }
  /* Removes the three guard bits. A value just below zero keeps its two's complement pattern, and
     the negation that follows is done unsigned so that it cannot overflow. */
  s = (uint32)(Efx_uint64)Efx_Prv_RightShift_s64u8_s64_Inl(y, 3u);
  c = (uint32)(Efx_uint64)Efx_Prv_RightShift_s64u8_s64_Inl(x, 3u);
  *sin_s32 = (sint32)(sinNeg ? (0u - s) : s);
  *cos_s32 = (sint32)(cosNeg ? (0u - c) : c);
}

static inline sint16 Efx_Prv_Sin_s16_s16_Inl(sint16 x_value) {
  sint16 s, c;
  Efx_Prv_SinCos_s16(x_value, &s, &c);
  return s;
}
static inline sint16 Efx_Prv_Cos_s16_s16_Inl(sint16 x_value) {
  sint16 s, c;
  Efx_Prv_SinCos_s16(x_value, &s, &c);
  return c;
}
static inline sint32 Efx_Prv_Sin_s32_s32_Inl(sint32 x_value) {
  sint32 s, c;
  Efx_Prv_SinCos_s32(x_value, &s, &c);
  return s;
}
static inline sint32 Efx_Prv_Cos_s32_s32_Inl(sint32 x_value) {
  sint32 s, c;
  Efx_Prv_SinCos_s32(x_value, &s, &c);
  return c;
}
static inline sint8 Efx_Prv_Sin_s8_s8_Inl(sint8 x_value) {
  /* The factor 256 maps 128 = pi to 32768 = pi, and -128 still fits 16 bits. Dividing by 258
     brings the peak 32767 to 127. */
  return (sint8)(Efx_Prv_Sin_s16_s16_Inl((sint16)(x_value * 256)) / 258);
}
static inline sint8 Efx_Prv_Cos_s8_s8_Inl(sint8 x_value) {
  return (sint8)(Efx_Prv_Cos_s16_s16_Inl((sint16)(x_value * 256)) / 258);
}

/* Nearest integer to sqrt(v), at most 4294967295, built bit by bit from bit
 * top down. */
static inline Efx_uint64 Efx_Prv_SqrtNear_Inl(Efx_uint64 v, uint8 top, Efx_uint64 largest) {
  Efx_uint64 r = 0u;
  sint32 b;
  for (b = top; b >= 0; b--) {
    /* Tries the next lower bit and keeps it while the square does not exceed v, so the loop leaves
       the root rounded down. With top at most 31 the square fits 64 bits. */
    const Efx_uint64 t = r | ((Efx_uint64)1u << b);
    if ((t * t) <= v) {
      r = t;
    }
  }
  /* Moves up when the next square is nearer: for v = 8 the loop gives 2, and 9 - 8 < 8 - 4 makes
     it 3. A tie cannot occur because the two distances add up to the odd number 2r + 1. At the
     largest 32-bit root, (r + 1)^2 would wrap to 0, so that root is left alone. */
  if ((r != largest) && ((((r + 1u) * (r + 1u)) - v) < (v - (r * r)))) {
    r += 1u;
  }
  return r;
}

/* Arc sine of x / 2^31, 2147483647 = pi/2. The most negative input gives
 * the result of the next larger one. */
static inline sint32 Efx_Prv_Arcsin_s32_s32_Inl(sint32 x_value) {
  uint32 r;
  boolean complement = FALSE;
  Efx_sint64 z = 0;
  if (x_value == 0) {
    return 0;
  }
  r = (x_value < 0) ? (0u - (uint32)((x_value == EFX_PRV_S32_MIN) ? (x_value + 1) : x_value)) : (uint32)x_value;
  /* Above 2^31 / sqrt(2), the sine of pi/4, the angle is found as pi/2 minus the arc sine of
     sqrt(1 - r^2). The search then handles angles up to pi/4 only. For r = 2147483647 the root is
     0, the loop is skipped and the result is exactly pi/2. */
  if (r > 1518500249u) {
    const Efx_uint64 one = 2147483647u;
    r = (uint32)Efx_Prv_SqrtNear_Inl((one * one) - ((Efx_uint64)r * r), 31u, 0xFFFFFFFFu);
    complement = TRUE;
  }
  if (r != 0u) {
    /* Each table angle is applied twice, so the gain counts squared: 2147483647 divided by about
       2.7118 gives this start value. */
    uint32 x = 791897752u;
    uint32 y = 0u;
    uint8 k, step;
    for (k = 0u; k < 30u; k++) {
      for (step = 0u; step < 2u; step++) {
        const uint32 xs = x >> k;
        const uint32 ys = y >> k;
        if ((sint32)y < (sint64)r) {
          x -= ys;
          y += xs;
          /* The table has pi/4 as 2^29, while the result has it as 2^30, hence the factor 2. */
          z += 2 * (Efx_sint64)Efx_ATanTable_s32[k];
        } else {
          x += ys;
          y -= xs;
          z -= 2 * (Efx_sint64)Efx_ATanTable_s32[k];
        }
      }
    }
  }
  if (complement) {
    z = 2147483647 - z;
  }
  return (sint32)(uint32)(Efx_uint64)((x_value < 0) ? -z : z);
}
static inline uint32 Efx_Prv_Arccos_s32_u32_Inl(sint32 x_value) {
  /* Uses arccos = pi/2 - arcsin. The subtraction is done in 64 bits because the input -2147483648
     gives 2147483647 + 2147483647 = 4294967294, which fits only an unsigned result. */
  return (uint32)(Efx_uint64)(2147483647LL - (Efx_sint64)Efx_Prv_Arcsin_s32_s32_Inl(x_value));
}
static inline sint16 Efx_Prv_Arcsin_s16_s16_Inl(sint16 x_value) {
  /* 32767 * 65538 is 2147483646 and just fits, while -32768 times the same factor would overflow,
     so that input shares the result of -32767. */
  const sint32 x = (x_value == -32768) ? -32767 : x_value;
  /* Dividing by 65537 brings 2147483647 down to exactly 32767. */
  return (sint16)(Efx_Prv_Arcsin_s32_s32_Inl(x * 65538) / 65537);
}
static inline uint16 Efx_Prv_Arccos_s16_u16_Inl(sint16 x_value) {
  const sint32 x = (x_value == -32768) ? -32767 : x_value;
  return (uint16)(Efx_Prv_Arccos_s32_u32_Inl(x * 65538) / 65537u);
}
static inline sint8 Efx_Prv_Arcsin_s8_s8_Inl(sint8 x_value) {
  /* 127 * 16909320 is 2147483640 and fits 32 bits; -128 would not, so it is treated as -127. */
  const sint32 x = (x_value == -128) ? -127 : x_value;
  return (sint8)(Efx_Prv_Arcsin_s32_s32_Inl(x * 16909320) / 16843009);
}
static inline uint8 Efx_Prv_Arccos_s8_u8_Inl(sint8 x_value) {
  const sint32 x = (x_value == -128) ? -127 : x_value;
  /* The divisor brings the upper end 4294967294 down to 254. */
  return (uint8)(Efx_Prv_Arccos_s32_u32_Inl(x * 16909320) / 16843009u);
}

/* e^(-Value1 / 65536) * 65536: linear interpolation in the table of e^(k/8),
 * through the reciprocals for a positive argument. */
static inline sint32 Efx_Prv_Exp_s32_s32_Inl(sint32 Value1) {
  const uint32* const T = Efx_ExpValues_cau32;
  uint32 m, k, f, R, factor = 0u;
  /* From -10.0 downwards the result stays at e^10 * 65536, and from 10.0 upwards at 2, which is
     e^-10 * 65536 cut to an integer. The two bounds also keep the negation and the table index
     below in range. */
  if (Value1 < -655359) {
    return 1443526462;
  }
  if (Value1 > 655359) {
    return 2;
  }
  m = (Value1 < 0) ? (uint32)(-Value1) : (uint32)Value1;
  /* The table ends at e^5, so an argument of 5.0 or more is split: 5.0 is taken off here and its
     factor, e^5 or e^-5 times 65536, is multiplied in at the end. The rest is at most 327679, so k
     is at most 39 and T[k + 1] exists. */
  if (m >= 327680u) {
    factor = (Value1 < 0) ? 9726405u : 441u;
    m -= 327680u;
  }
  k = m / 8192u;
  f = m - (8192u * k);
  /* Zero takes this branch so that it gives exactly 65536; the reciprocal branch would give 65535. */
  if (Value1 <= 0) {
    /* The product needs 64 bits: the last table step of 1142883 times f = 8191 exceeds 32 bits. */
    R = T[k] + (uint32)(((Efx_uint64)(T[k + 1u] - T[k]) * f) / 8192u);
  } else {
    /* The reciprocal of a table entry is e^(-k/8) at the same scale: for Value1 = 65536, k is 8, f
       is 0 and 4294967295 / 178145 gives 24109, which is e^-1 * 65536. */
    const uint32 a = 4294967295u / T[k];
    const uint32 b = 4294967295u / T[k + 1u];
    R = a - (((a - b) * f) / 8192u);
  }
  if (factor != 0u) {
    R = Mfx_Prv_MulDiv_u32u32u32_u32_Inl(factor, R, 65536u);
  }
  return (sint32)R;
}

/* ==== signal functions =================================================== */

/* Rate limiter: the output follows the input by at most limit_pos upwards and
 * limit_neg downwards per call, the bounds clamped to the type. */
#define EFX_PRV_SLEWRATE_(m, tl, lo, hi)                                                            \
  static inline void Efx_Prv_SlewRate_##m##_Inl(tl limit_pos, MFX_T_##m input, tl limit_neg,          \
                                                MFX_T_##m* output, uint8* init) {                     \
    Efx_sint64 upper, lower;                                                                          \
    if (*init == 0u) {                                                                                \
      *output = input;                                                                                \
      *init = 1u;                                                                                     \
      return;                                                                                         \
    }                                                                                                 \
    upper = (Efx_sint64)*output + (Efx_sint64)limit_pos;                                              \
    lower = (Efx_sint64)*output - (Efx_sint64)limit_neg;                                              \
    upper = (upper > (hi)) ? (hi) : upper;                                                            \
    lower = (lower < (lo)) ? (lo) : lower;                                                            \
    *output = (MFX_T_##m)(((Efx_sint64)input <= lower) ? lower                                        \
                                                       : (((Efx_sint64)input < upper) ? input : upper)); \
  }
/* The first call, with *init at 0, copies the input so that the output does not ramp from an unset
   value. With output 100, limit_pos 10 and limit_neg 20, an input of 150 gives 110 and an input of
   50 gives 80. The bounds are formed in 64 bits because output plus limit can leave the type; lo
   and hi must be the type's own range for the final cast to keep the value. */
EFX_PRV_SLEWRATE_(s16, uint16, -32768, 32767)
EFX_PRV_SLEWRATE_(s32, uint32, -2147483647LL - 1, 2147483647LL)
EFX_PRV_SLEWRATE_(u16, uint16, 0, 65535)
EFX_PRV_SLEWRATE_(u32, uint32, 0, 4294967295LL)
#undef EFX_PRV_SLEWRATE_

/* Delay line: X is stored once per StepTime of accumulated time, moving down
 * the buffer; the result is the next element to be overwritten. A StepTime
 * of 0 or below stores nothing. */
static inline sint16 Efx_Prv_DeadTime_s16_s16_Inl(sint16 X, sint32 DelayTime, sint32 StepTime,
                                                 Efx_DeadTimeParam_Type* Param) {
  Efx_sint64 t;
  if (StepTime <= 0) {
    return *Param->lszStatic;
  }
  /* The 64-bit sum keeps all the time: the loop brings it down to StepTime
   * or below. Only a sum below the sint32 range, which writes nothing, is
   * kept at its bottom. */
  t = (Efx_sint64)DelayTime + (Efx_sint64)Param->dsintStatic;
  if (t < EFX_PRV_S32_MIN) {
    t = EFX_PRV_S32_MIN;
  }
  /* A sum equal to StepTime stays pending until the next call. With StepTime 10, 5 carried over
     and DelayTime 26, the sum 31 stores X three times and leaves 1. */
  while (t > StepTime) {
    *Param->lszStatic = X;
    Param->lszStatic--;
    /* Past the first element the position wraps to the last one, so the element next in line for
       overwriting is also the oldest. */
    if (Param->lszStatic < Param->dtbufBegStatic) {
      Param->lszStatic = Param->dtbufEndStatic;
    }
    t -= StepTime;
  }
  /* The loop leaves t at or below StepTime and the clamp above bounds it from below, so the cast
     keeps the value. */
  Param->dsintStatic = (sint32)t;
  return *Param->lszStatic;
}

/* Bubble sorts (stable, Num * (Num - 1) / 2 comparisons) and the median of
 * the sorted array. */
#define EFX_PRV_SORT_(m)                                                                        \
  static inline void Efx_Prv_SortAscend_##m##_Inl(MFX_T_##m* Array, uint16 Num) {               \
    uint32 i, j;                                                                                \
    for (i = Num; i >= 2u; i--) {                                                               \
      for (j = 0u; j <= (i - 2u); j++) {                                                        \
        if (Array[j] > Array[j + 1u]) {                                                         \
          const MFX_T_##m t = Array[j];                                                         \
          Array[j] = Array[j + 1u];                                                             \
          Array[j + 1u] = t;                                                                    \
        }                                                                                       \
      }                                                                                         \
    }                                                                                           \
  }                                                                                             \
  static inline void Efx_Prv_SortDescend_##m##_Inl(MFX_T_##m* Array, uint16 Num) {              \
    uint32 i, j;                                                                                \
    for (i = Num; i >= 2u; i--) {                                                               \
      for (j = 0u; j <= (i - 2u); j++) {                                                        \
        if (Array[j] < Array[j + 1u]) {                                                         \
          const MFX_T_##m t = Array[j];                                                         \
          Array[j] = Array[j + 1u];                                                             \
          Array[j + 1u] = t;                                                                    \
        }                                                                                       \
      }                                                                                         \
    }                                                                                           \
  }                                                                                             \
  static inline MFX_T_##m Efx_Prv_MedianSort_##m##_##m##_Inl(MFX_T_##m* Array, uint8 Num) {     \
    uint32 h;                                                                                   \
    Efx_sint64 sum;                                                                             \
    if (Num < 2u) {                                                                             \
      return Array[0];                                                                          \
    }                                                                                           \
    Efx_Prv_SortAscend_##m##_Inl(Array, Num);                                                   \
    h = Num / 2u;                                                                               \
    if ((Num & 1u) != 0u) {                                                                     \
      return Array[h];                                                                          \
    }                                                                                           \
    sum = (Efx_sint64)Array[h - 1u] + (Efx_sint64)Array[h];                                     \
    return (MFX_T_##m)(sum / 2); /* truncated toward zero; an unsigned sum is not negative */   \
  }
/* Every outer pass moves one extreme value to the end of the remaining range, and arrays of 0 or 1
   elements run no pass. The median sorts the caller's array in place: 4, 1, 3, 2 becomes 1, 2, 3,
   4 and gives (2 + 3) / 2 = 2. With Num below 2 it reads Array[0], so one element must exist. */
EFX_SORT_TYPES(EFX_PRV_SORT_)
#undef EFX_PRV_SORT_

/* sqrt(x) * 2^(w/2) rounded to the nearest integer, at most the type's
 * largest value. */
static inline uint8 Efx_Prv_Sqrt_u8_u8_Inl(uint8 x_value) {
  /* The shift by 8 becomes a factor of 16 after the root: for 2 the root of 512 is 22.6, and the
     result is 23. */
  return (uint8)Efx_Prv_SqrtNear_Inl((Efx_uint64)x_value << 8, 7u, 0xFFu);
}
static inline uint16 Efx_Prv_Sqrt_u16_u16_Inl(uint16 x_value) {
  return (uint16)Efx_Prv_SqrtNear_Inl((Efx_uint64)x_value << 16, 15u, 0xFFFFu);
}
static inline uint32 Efx_Prv_Sqrt_u32_u32_Inl(uint32 x_value) {
  return (uint32)Efx_Prv_SqrtNear_Inl((Efx_uint64)x_value << 32, 31u, 0xFFFFFFFFu);
}

/* ==== controllers ========================================================= */

/* Limits of Y1 from output limits: below -32768 and above 32767 the sint16
 * range's limits, otherwise the limit times 65536. */
static inline void Efx_Prv_CtrlSetLimits_Inl(Efx_Limits_Type* Limit_cpst, sint32 Min_s32, sint32 Max_s32) {
  /* Shifting as unsigned avoids a shift of a negative value: -5 becomes -327680. Each limit is
     clamped on its own side only, so Min_s32 must not exceed 32767 and Max_s32 must not be below
     -32768. */
  Limit_cpst->Min_C = (Min_s32 < -32768) ? EFX_PRV_Y_MIN : (sint32)((uint32)Min_s32 << 16);
  Limit_cpst->Max_C = (Max_s32 > 32767) ? EFX_PRV_Y_MAX : (sint32)((uint32)Max_s32 << 16);
}

/* x / y truncated toward zero; y = 0 gives the largest value for x >= 0 and
 * the smallest for x < 0. */
static inline Efx_sint64 Efx_Prv_Div_s64u32_s64_Inl(Efx_sint64 x_value, uint32 y_value) {
  const Efx_uint64 mag = Mfx_Prv_Abs_s64_Inl(x_value);
  Efx_uint64 q;
  if (y_value == 0u) {
    return (x_value < 0) ? EFX_PRV_S64_MIN : EFX_PRV_S64_MAX;
  }
  q = mag / y_value;
  return (Efx_sint64)((x_value < 0) ? (0u - q) : q);
}

/* Whether result * Value would leave the 64-bit range: then Max_s32 (signs
 * equal) or Min_s32 (signs differ) is written to *Y1_cps32. */
static inline boolean Efx_Prv_CtrlOFUFCheck_B_Inl(sint32* Y1_cps32, Efx_sint64u result_s64u, Efx_sint64 Value_s64,
                                                  sint32 Min_s32, sint32 Max_s32) {
  const Efx_uint64 magR = Mfx_Prv_Abs_s64_Inl(result_s64u.v);
  const Efx_uint64 magV = Mfx_Prv_Abs_s64_Inl(Value_s64);
  const boolean differ = (boolean)((result_s64u.v < 0) != (Value_s64 < 0));
  /* Finds the largest magnitude that result may have for this Value. The divisor is cut to 32
     bits, so the magnitude of Value_s64 must fit them, as it does for the sint32 inputs that the
     callers pass. */
  Efx_sint64 bound = Efx_Prv_Div_s64u32_s64_Inl(differ ? EFX_PRV_S64_MIN : EFX_PRV_S64_MAX, (uint32)magV);
  if (differ) {
    /* The quotient is negative here and is turned into a magnitude. A Value of 0 can give the
       smallest 64-bit number, which has no positive counterpart, so the largest is used instead. */
    bound = (bound == EFX_PRV_S64_MIN) ? EFX_PRV_S64_MAX : -bound;
  }
  /* Equality already counts as overflow, so a product that just fits may be reported too; the test
     errs only in that direction. */
  if (magR >= (Efx_uint64)bound) {
    *Y1_cps32 = differ ? Min_s32 : Max_s32;
    return TRUE;
  }
  return FALSE;
}

/* Pre-test on the high word of the increment: saturates when the update would
 * leave the limits anyway. */
static inline boolean Efx_Prv_CtrlPID_B_Inl(sint32* Y1_cps32, sint32 tmpH_s32, sint32 Kp_s32, sint32 Min_s32,
                                            sint32 Max_s32) {
  Efx_sint64 p;
  /* The high word of a negative increment is rounded down. Adding 1 moves it towards zero, so that
     the test does not overstate the size of the step. */
  if (tmpH_s32 < 0) {
    tmpH_s32 += 1;
  }
  p = (Efx_sint64)tmpH_s32 * Kp_s32;
  /* p counts units of 2^32, so more than 65536 means a change above 2^48. That is the whole span
     of Y1 * 65536, so the sum would pass the limit from any starting Y1. */
  if (p > 65536) {
    *Y1_cps32 = Max_s32;
    return TRUE;
  }
  if (p < -65537) {
    *Y1_cps32 = Min_s32;
    return TRUE;
  }
  return FALSE;
}

/* Y1 from S = Y1 * 65536 + K_C * increment (res_s64u holds K_C * increment),
 * limited, divided by 65536 toward zero. */
static inline void Efx_Prv_CtrlPID_Inl(sint32* Y1_cps32, Efx_sint64u res_s64u, sint32 Min_s32, sint32 Max_s32) {
  /* Y1 is raised by 65536 to the scale of the product, so the fraction counts until the final
     division: Y1 = 65536 with a product of 98304 gives 65537.5, stored as 65537. */
  const Efx_sint64 s = Efx_Prv_Add64_Inl((Efx_sint64)*Y1_cps32 * 65536, res_s64u.v);
  if (s > (Efx_sint64)Max_s32 * 65536) {
    *Y1_cps32 = Max_s32;
  } else if (s < (Efx_sint64)Min_s32 * 65536) {
    *Y1_cps32 = Min_s32;
  } else {
    *Y1_cps32 = (sint32)Efx_Prv_Div65536_Inl(s);
  }
}

/* The two stages that end every PI and PID step. */
static inline void Efx_Prv_CtrlUpdate_Inl(sint32* Y1_cps32, Efx_sint64 incr, sint32 K_C, sint32 Min_s32,
                                          sint32 Max_s32) {
  Efx_sint64u res;
  /* Once the pre-test has written a limit to Y1 the step is finished, and the full product is not
     formed. */
  if (!Efx_Prv_CtrlPID_B_Inl(Y1_cps32, (sint32)(incr >> 32), K_C, Min_s32, Max_s32)) {
    res.v = Efx_Prv_Mul64_Inl(K_C, incr);
    Efx_Prv_CtrlPID_Inl(Y1_cps32, res, Min_s32, Max_s32);
  }
}

/* A * F / 65536 toward zero, or (A / 65536) * F where the product would leave
 * 64 bits. */
static inline Efx_sint64 Efx_Prv_CtrlTerm_Inl(Efx_sint64 A, Efx_sint64 F) {
  /* The check writes a saturated value here that nobody reads; only its answer matters, as it
     picks the order of multiplying and dividing. */
  sint32 scratch = 0;
  Efx_sint64u a;
  a.v = A;
  if (!Efx_Prv_CtrlOFUFCheck_B_Inl(&scratch, a, F, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX)) {
    return Efx_Prv_Div65536_Inl(Efx_Prv_Mul64_Inl(A, F));
  }
  /* Dividing first keeps the product small but drops the low 16 bits of A before they are
     multiplied. */
  return Efx_Prv_Mul64_Inl(Efx_Prv_Div65536_Inl(A), F);
}

/* Tv / dT toward zero; dT = 0 gives the largest value for Tv >= 0 and the
 * smallest below, -2^31 / -1 the largest. */
static inline sint32 Efx_Prv_CtrlD_Inl(sint32 Tv, sint32 dT) {
  if (dT == 0) {
    return (Tv < 0) ? EFX_PRV_S32_MIN : 2147483647;
  }
  if ((Tv == EFX_PRV_S32_MIN) && (dT == -1)) {
    return 2147483647;
  }
  return Tv / dT;
}

static inline void Efx_Prv_PID_fixPart_Inl(Efx_sint64u* res_s64u, sint32 X0_s32, Efx_StatePID_Type* State_cpst,
                                           const Efx_ParamPID_Type* Param_st, sint32 dT_s32) {
  const Efx_sint64 D = Efx_Prv_CtrlD_Inl(Param_st->Tv_C, dT_s32);
  const Efx_sint64 x1 = State_cpst->X1;
  Efx_sint64 v = res_s64u->v;
  /* Together the two products give 65536 * (X0 - X1) + 256 * D * (X0 - 2 * X1 + X2), the
     proportional and the derivative part. With D = 256, X0 = 3 and X1 = X2 = 2 this adds 131072. */
  v = Efx_Prv_Add64_Inl(v, Efx_Prv_Mul64_Inl(256 * D, (Efx_sint64)State_cpst->X2 - x1));
  v = Efx_Prv_Add64_Inl(v, Efx_Prv_Mul64_Inl(256 * (D + 256), (Efx_sint64)X0_s32 - x1));
  res_s64u->v = v;
  /* X2 must take the old X1 before X1 is overwritten, and both only after the products above have
     used them. */
  State_cpst->X2 = State_cpst->X1;
  State_cpst->X1 = X0_s32;
}
static inline void Efx_Prv_PIDTyp1_Inl(Efx_sint64u* res_s64u, sint32 X0_s32, Efx_StatePID_Type* State_cpst,
                                       const Efx_ParamPID_Type* Param_st, sint32 dT_s32) {
  /* The integral part uses the previous input, so it has to be formed before the fixed part shifts
     the history. Type 2 below uses the new input instead. */
  res_s64u->v = Efx_Prv_CtrlTerm_Inl((Efx_sint64)Param_st->Tnrec_C * dT_s32, State_cpst->X1);
  Efx_Prv_PID_fixPart_Inl(res_s64u, X0_s32, State_cpst, Param_st, dT_s32);
}
static inline void Efx_Prv_PIDTyp2_Inl(Efx_sint64u* res_s64u, sint32 X0_s32, Efx_StatePID_Type* State_cpst,
                                       const Efx_ParamPID_Type* Param_st, sint32 dT_s32) {
  res_s64u->v = Efx_Prv_CtrlTerm_Inl((Efx_sint64)Param_st->Tnrec_C * dT_s32, X0_s32);
  Efx_Prv_PID_fixPart_Inl(res_s64u, X0_s32, State_cpst, Param_st, dT_s32);
}

static inline void Efx_Prv_PIDLimCalc_Inl(boolean typ2, sint32 X_s32, Efx_StatePID_Type* State_cpst,
                                          const Efx_ParamPID_Type* Param_cpst, sint32 Min_s32, sint32 Max_s32,
                                          sint32 dT_s32) {
  Efx_sint64u res;
  if (typ2) {
    Efx_Prv_PIDTyp2_Inl(&res, X_s32, State_cpst, Param_cpst, dT_s32);
  } else {
    Efx_Prv_PIDTyp1_Inl(&res, X_s32, State_cpst, Param_cpst, dT_s32);
  }
  /* The gain applies to the whole increment. The input history has already moved on by now, also
     when Y1 ends at a limit. */
  Efx_Prv_CtrlUpdate_Inl(&State_cpst->Y1, res.v, Param_cpst->K_C, Min_s32, Max_s32);
}

static inline void Efx_Prv_PILimCalc_Inl(boolean typ2, sint32 X_s32, Efx_StatePI_Type* State_cpst,
                                         const Efx_ParamPI_Type* Param_cpst, sint32 Min_s32, sint32 Max_s32,
                                         sint32 dT_s32) {
  /* On this scale 2^32 stands for 1.0, which is why both branches combine tn with 4294967296. */
  const Efx_sint64 tn = (Efx_sint64)Param_cpst->Tnrec_C * dT_s32;
  Efx_sint64 incr;
  if (typ2) {
    /* Equals 65536 * (X - X1) plus tn * X / 65536. With tn = 2^31, X = 3 and X1 = 1 the increment
       is 229376, or 3.5 * 65536. */
    incr = Efx_Prv_Sub64_Inl(Efx_Prv_CtrlTerm_Inl(4294967296LL + tn, X_s32), (Efx_sint64)State_cpst->X1 * 65536);
  } else {
    /* Here the integral part uses the old input: the same numbers give 163840, or 2.5 * 65536. */
    incr = Efx_Prv_Add64_Inl(Efx_Prv_CtrlTerm_Inl(4294967296LL - tn, -(Efx_sint64)State_cpst->X1),
                             (Efx_sint64)X_s32 * 65536);
  }
  Efx_Prv_CtrlUpdate_Inl(&State_cpst->Y1, incr, Param_cpst->K_C, Min_s32, Max_s32);
  State_cpst->X1 = X_s32;
}

/* Integrator: Y1 += K * dT * X1 (no division), limited. */
static inline void Efx_Prv_ILimCalc_Inl(sint32 X_s32, Efx_StateI_Type* State_cpst, sint32 K_s32,
                                        const Efx_Limits_Type* Limit_cpst, sint32 dT_s32) {
  const Efx_sint64 P = (Efx_sint64)K_s32 * dT_s32;
  Efx_sint64 S = P;
  if ((P >= EFX_PRV_S32_MIN) && (P <= 2147483647)) {
    /* With P inside 32 bits the product and the sum fit 64 bits. X1 is still the previous input,
       so a new input reaches the output one call later. */
    S = P * State_cpst->X1 + State_cpst->Y1;
  }
  /* The limits are compared with Y1 directly, so they must be on its scale of 65536 per output
     unit. */
  if (S < Limit_cpst->Min_C) {
    State_cpst->Y1 = Limit_cpst->Min_C;
  } else if (S > Limit_cpst->Max_C) {
    State_cpst->Y1 = Limit_cpst->Max_C;
  } else {
    State_cpst->Y1 = (sint32)S;
  }
  State_cpst->X1 = X_s32;
}

/* First-order lag: Y1 = K * X1 * (1 - TeQ / 65536) + Y1 * TeQ / 65536. */
static inline void Efx_Prv_PT1Calc_Inl(sint32 X_s32, Efx_StatePT1_Type* State_cpst, sint32 K_s32, sint32 TeQ_s32) {
  Efx_sint64u A;
  A.v = (Efx_sint64)K_s32 * (65536 - (Efx_sint64)TeQ_s32);
  /* When the product would overflow, the check itself writes the saturated output to Y1 and the
     filter step is skipped. */
  if (!Efx_Prv_CtrlOFUFCheck_B_Inl(&State_cpst->Y1, A, State_cpst->X1, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX)) {
    /* X1 is the input of the previous call. With K 65536, TeQ 32768, X1 = 10 and Y1 = 0 the output
       becomes 327680 (5.0), and with the same input the next call gives 491520 (7.5). */
    const Efx_sint64 B = Efx_Prv_Div65536_Inl(Efx_Prv_Mul64_Inl(A.v, State_cpst->X1));
    const Efx_sint64 C = Efx_Prv_Div65536_Inl((Efx_sint64)State_cpst->Y1 * TeQ_s32);
    const Efx_sint64 S = Efx_Prv_Add64_Inl(B, C);
    if (S < EFX_PRV_S32_MIN) {
      State_cpst->Y1 = EFX_PRV_Y_MIN;
    } else if (S > 2147483647) {
      State_cpst->Y1 = EFX_PRV_Y_MAX;
    } else {
      State_cpst->Y1 = (sint32)S;
    }
  }
  /* The input is stored after a saturated step as well, so the next call works with current data. */
  State_cpst->X1 = X_s32;
}

#endif
