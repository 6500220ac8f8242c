/* Inline routines of the floating-point interpolation library. Every user
 * carries its own static copy; the public functions of Ifl.h only forward to
 * them. */
#ifndef IFL_PRV_H
#define IFL_PRV_H

#include <string.h>

#include "Ifl.h"

/* The bit pattern of a float32: the search and the curve tell a point hit
 * and a zero ratio by it, not by value. */
static inline uint32 Ifl_Prv_Bits_Inl(float32 v) {
  uint32 bits;
  memcpy(&bits, &v, sizeof bits);
  return bits;
}

/* Value1 + (Value2 - Value1) * Coef; any Coef (outside 0 to 1 extrapolates). */
static inline float32 Ifl_Prv_Interpolate_f32_Inl(float32 Value1, float32 Value2, float32 Coef) {
  const float32 diff = Value2 - Value1;
  const float32 scaled = diff * Coef;
  return Value1 + scaled;
}

/* First guess (Xin - X[0]) * (N-1) / (X[N-1] - X[0]), truncated, then a walk
 * to the point at or below Xin. X[g+1] is read only when Xin lies strictly
 * between X[g] and X[g+1]. */
static inline void Ifl_Prv_DPSearch_f32_Inl(Ifl_DPResultF32_Type* dpResult, float32 Xin, uint32 N,
                                            const float32* X_array) {
  const uint32 last = N - 1u;
  uint32 g = 0u;
  float32 ratio = 0.0f;
  if (!(Xin > X_array[0])) {
    g = 0u; /* also a Xin that is not a number */
  } else if (!(X_array[last] > Xin)) {
    g = last;
  } else {
    const float32 num = (Xin - X_array[0]) * (float32)last;
    const float32 span = X_array[last] - X_array[0];
    const float32 guess = num / span;
    g = (uint32)guess;
    if (g > last) {
      g = last; /* rounding cannot carry the guess past the end of the axis */
    }
    if (Ifl_Prv_Bits_Inl(X_array[g]) != Ifl_Prv_Bits_Inl(Xin)) {
      if (X_array[g] > Xin) {
        do {
          --g;
        } while (X_array[g] > Xin);
      } else {
        do {
          ++g;
        } while (Xin > X_array[g]);
        if (X_array[g] > Xin) {
          --g;
        }
      }
      if (Ifl_Prv_Bits_Inl(X_array[g]) != Ifl_Prv_Bits_Inl(Xin)) {
        const float32 above = Xin - X_array[g];
        const float32 width = X_array[g + 1u] - X_array[g];
        ratio = above / width;
      }
    }
  }
  *dpResult = Ifl_DPResultF32_Type{g, ratio};
}

/* Val[Index] at a ratio of +0.0, otherwise (Val[Index+1] - Val[Index]) *
 * Ratio + Val[Index]. */
static inline float32 Ifl_Prv_IpoCur_f32_Inl(const Ifl_DPResultF32_Type* dpResult, const float32* Val_array) {
  const float32 a = Val_array[dpResult->Index];
  if (Ifl_Prv_Bits_Inl(dpResult->Ratio) == 0u) {
    return a;
  }
  const float32 diff = Val_array[dpResult->Index + 1u] - a;
  const float32 scaled = diff * dpResult->Ratio;
  return scaled + a;
}

/* Along Y in row ix (and ix + 1 unless the X ratio is 0), then along X. */
static inline float32 Ifl_Prv_IpoMap_f32_Inl(const Ifl_DPResultF32_Type* dpResultX,
                                             const Ifl_DPResultF32_Type* dpResultY, uint32 num_value,
                                             const float32* Val_array) {
  const float32 t0 = Ifl_Prv_IpoCur_f32_Inl(dpResultY, Val_array + (size_t)dpResultX->Index * num_value);
  if (dpResultX->Ratio == 0.0f) {
    return t0;
  }
  const float32 t1 =
      Ifl_Prv_IpoCur_f32_Inl(dpResultY, Val_array + ((size_t)dpResultX->Index + 1u) * num_value);
  const float32 pair[2] = {t0, t1};
  const Ifl_DPResultF32_Type along = {0u, dpResultX->Ratio};
  return Ifl_Prv_IpoCur_f32_Inl(&along, pair);
}

static inline float32 Ifl_Prv_IntIpoCur_f32_f32_Inl(float32 X_in, uint32 N, const float32* X_array,
                                                    const float32* Val_array) {
  Ifl_DPResultF32_Type r;
  Ifl_Prv_DPSearch_f32_Inl(&r, X_in, N, X_array);
  return Ifl_Prv_IpoCur_f32_Inl(&r, Val_array);
}

static inline float32 Ifl_Prv_IntIpoMap_f32f32_f32_Inl(float32 Xin, float32 Yin, uint32 Nx, uint32 Ny,
                                                       const float32* X_array, const float32* Y_array,
                                                       const float32* Val_array) {
  Ifl_DPResultF32_Type rx;
  Ifl_DPResultF32_Type ry;
  Ifl_Prv_DPSearch_f32_Inl(&rx, Xin, Nx, X_array);
  Ifl_Prv_DPSearch_f32_Inl(&ry, Yin, Ny, Y_array);
  return Ifl_Prv_IpoMap_f32_Inl(&rx, &ry, Ny, Val_array);
}

#endif /* IFL_PRV_H */
