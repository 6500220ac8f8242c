/* Inline routines of the fixed-point interpolation library. Every user
 * carries its own static copy; the public functions of Ifx.h only forward to
 * them. */
#ifndef IFX_PRV_H
#define IFX_PRV_H

#include "Ifx.h"

/* ---- interpolation step --------------------------------------------------
 * V0 + floor((Ratio + c) * (V1 - V0) / 65536), c = 1 on a rising pair: the
 * exact interpolant rounded down with the ratio one unit larger when rising,
 * always between V0 and V1. The product is formed in 64 bits (16-bit values
 * at a ratio near 65536 exceed 32 bits); callers take the result to their
 * value type. */
static inline sint32 Ifx_Prv_IpoCalc_S32_Inl(sint32 V0_s32, sint32 V1_s32, sint32 Ratio_s32) {
  const sint64 c = (V0_s32 < V1_s32) ? 1 : 0;
  const sint64 product = ((sint64)Ratio_s32 + c) * ((sint64)V1_s32 - (sint64)V0_s32);
  return (sint32)((sint64)V0_s32 + (product >> 16));
}

/* ---- distributed-point search --------------------------------------------
 * Index of the point at or below Xin (0 below the axis, N-1 at or beyond its
 * end) and the truncated ratio towards the next point. The first guess
 * N * (Xin - X[0]) / (X[N-1] - X[0]) is corrected by walking; X[g+1] is read
 * only when Xin lies strictly between X[g] and X[g+1]. The IndexCalc routines
 * give the same index without computing the ratio. */
#define IFX_PRV_SEARCH_(t, Name, withRatio)                                                   \
  static inline void Ifx_Prv_##Name##_##t##_Inl(Ifx_DPResultU16_Type* dpResult, IFX_T_##t Xin, \
                                               IFX_T_##t N, const IFX_T_##t* X_array) {        \
    const sint32 x = Xin;                                                                      \
    const sint32 last = (sint32)N - 1;                                                         \
    sint32 g = 0;                                                                              \
    uint16 ratio = 0u;                                                                         \
    if (x <= X_array[0]) {                                                                     \
      g = 0;                                                                                   \
    } else if (x >= X_array[last]) {                                                           \
      g = last;                                                                                \
    } else {                                                                                   \
      g = (sint32)(((uint32)N * (uint32)(x - X_array[0])) /                                    \
                   (uint32)((sint32)X_array[last] - X_array[0]));                              \
      if (X_array[g] > x) {                                                                    \
        do {                                                                                   \
          --g;                                                                                 \
        } while (X_array[g] > x);                                                              \
      } else if (X_array[g] < x) {                                                             \
        do {                                                                                   \
          ++g;                                                                                 \
        } while (X_array[g] < x);                                                              \
        if (X_array[g] > x) {                                                                  \
          --g;                                                                                 \
        }                                                                                      \
      }                                                                                        \
      if ((withRatio) && X_array[g] != x) {                                                    \
        ratio = (uint16)(((uint32)(x - X_array[g]) << 16) /                                    \
                         (uint32)((sint32)X_array[g + 1] - X_array[g]));                       \
      }                                                                                        \
    }                                                                                          \
    *dpResult = Ifx_DPResultU16_Type{(uint16)g, ratio};                                        \
  }
#define IFX_PRV_DPSEARCH_(t) IFX_PRV_SEARCH_(t, DPSearch, true)
#define IFX_PRV_INDEXCALC_(t) IFX_PRV_SEARCH_(t, IndexCalc, false)
IFX_DPSEARCH_MEMBERS(IFX_PRV_DPSEARCH_)
IFX_PRV_INDEXCALC_(s8)
IFX_PRV_INDEXCALC_(u8)

/* ---- curves and maps at search results, per value type ------------------ */
#define IFX_PRV_VALUE_(v)                                                                     \
  static inline IFX_T_##v Ifx_Prv_IpoCur_##v##_Inl(const Ifx_DPResultU16_Type* dpResult,      \
                                                   const IFX_T_##v* Val_array) {              \
    const IFX_T_##v a = Val_array[dpResult->Index];                                           \
    if (dpResult->Ratio == 0u) {                                                              \
      return a;                                                                               \
    }                                                                                         \
    return (IFX_T_##v)Ifx_Prv_IpoCalc_S32_Inl(a, Val_array[dpResult->Index + 1u], dpResult->Ratio); \
  }                                                                                           \
  static inline IFX_T_##v Ifx_Prv_LkUpCur_##v##_Inl(const Ifx_DPResultU16_Type* dpResult,     \
                                                    const IFX_T_##v* Val_array) {             \
    return Val_array[dpResult->Index];                                                        \
  }                                                                                           \
  /* Along Y in row ix (and ix + 1 unless rx is 0), each taken to the value                  \
   * type, then along X. */                                                                   \
  static inline IFX_T_##v Ifx_Prv_IpoMap_##v##_Inl(const Ifx_DPResultU16_Type* dpResultX,     \
                                                   const Ifx_DPResultU16_Type* dpResultY,     \
                                                   uint16 num_value, const IFX_T_##v* Val_array) { \
    const IFX_T_##v t0 =                                                                      \
        Ifx_Prv_IpoCur_##v##_Inl(dpResultY, Val_array + (uint32)dpResultX->Index * num_value); \
    if (dpResultX->Ratio == 0u) {                                                             \
      return t0;                                                                              \
    }                                                                                         \
    const IFX_T_##v t1 = Ifx_Prv_IpoCur_##v##_Inl(                                            \
        dpResultY, Val_array + ((uint32)dpResultX->Index + 1u) * num_value);                  \
    return (IFX_T_##v)Ifx_Prv_IpoCalc_S32_Inl(t0, t1, dpResultX->Ratio);                      \
  }
IFX_TYPES4(IFX_PRV_VALUE_)

/* Flat index of the nearest point (a ratio of one half goes up) and of the
 * point below, in 16 bits. */
static inline uint16 Ifx_Prv_LkUpMapCalcIndex_Inl(const Ifx_DPResultU16_Type* dpResultX,
                                                  const Ifx_DPResultU16_Type* dpResultY, uint16 num_value) {
  uint16 index = (uint16)((uint32)dpResultX->Index * num_value);
  index = (uint16)(index + dpResultY->Index);
  if (dpResultY->Ratio >= 32768u) {
    index = (uint16)(index + 1u);
  }
  if (dpResultX->Ratio >= 32768u) {
    index = (uint16)(index + num_value);
  }
  return index;
}
static inline uint16 Ifx_Prv_LkUpBaseMapCalcIndex_Inl(const Ifx_DPResultU16_Type* dpResultX,
                                                      const Ifx_DPResultU16_Type* dpResultY, uint16 num_value) {
  return (uint16)((uint16)((uint32)dpResultX->Index * num_value) + dpResultY->Index);
}

/* ---- fixed axes -----------------------------------------------------------
 * The interval of a shift: 1 << Shift in the unsigned type of the width, 0
 * for a shift outside 0 to width - 1. */
static inline sint32 Ifx_Prv_ShiftInterval_Inl(sint32 shift, sint32 width) {
  return (shift >= 0 && shift < width) ? (sint32)(1u << shift) : 0;
}

/* Walk of a fixed curve's axis from its start, Xin above Offset: the count
 * of points at or below Xin (at most N) and in *pos the first point above. */
static inline sint32 Ifx_Prv_FixWalk_Inl(sint32 xin, sint32 n, sint32 offset, sint32 interval, sint32* pos) {
  sint32 p = offset;
  sint32 i = 0;
  while (i < n && xin >= p) {
    ++i;
    p += interval;
  }
  *pos = p;
  return i;
}

/* Fixed curves: the value below the axis and at or beyond its last point;
 * between points the interpolant rounded towards the upper point's value
 * (the lookup: the point below). */
#define IFX_PRV_FIXCUR_(t)                                                                    \
  static inline IFX_T_##t Ifx_Prv_IntIpoFixICur_##t##_Inl(IFX_T_##t Xin, sint32 N,            \
                                                          const IFX_T_##t* Val_array,         \
                                                          IFX_T_##t Offset, sint32 interval) { \
    if (Xin <= Offset) {                                                                      \
      return Val_array[0];                                                                    \
    }                                                                                         \
    sint32 pos = 0;                                                                           \
    const sint32 i = Ifx_Prv_FixWalk_Inl(Xin, N, Offset, interval, &pos);                     \
    if (i > N - 1) {                                                                          \
      return Val_array[N - 1];                                                                \
    }                                                                                         \
    const sint64 upper = Val_array[i];                                                        \
    const sint64 step = (upper - Val_array[i - 1]) * ((sint64)pos - Xin) / interval;          \
    return (IFX_T_##t)(upper - step);                                                         \
  }                                                                                           \
  static inline IFX_T_##t Ifx_Prv_IntLkUpFixICur_##t##_Inl(IFX_T_##t Xin, sint32 N,           \
                                                           const IFX_T_##t* Val_array,        \
                                                           IFX_T_##t Offset, sint32 interval) { \
    if (Xin <= Offset) {                                                                      \
      return Val_array[0];                                                                    \
    }                                                                                         \
    sint32 pos = 0;                                                                           \
    const sint32 i = Ifx_Prv_FixWalk_Inl(Xin, N, Offset, interval, &pos);                     \
    return (i > N - 1) ? Val_array[N - 1] : Val_array[i - 1];                                 \
  }
IFX_TYPES4(IFX_PRV_FIXCUR_)

/* Index and ratio on a fixed map axis: those the search finds on the axis
 * offset, offset + interval, ..., offset + (n - 1) * interval. */
static inline Ifx_DPResultU16_Type Ifx_Prv_FixAxis_Inl(sint32 in, sint32 n, sint32 offset, sint32 interval) {
  if (in <= offset || (sint64)in >= (sint64)offset + (sint64)interval * (n - 1)) {
    return Ifx_DPResultU16_Type{(uint16)(in <= offset ? 0 : n - 1), 0u};
  }
  const sint32 index = (in - offset) / interval;
  const uint32 rest = (uint32)(in - offset - interval * index);
  return Ifx_DPResultU16_Type{(uint16)index, (uint16)((rest << 16) / (uint32)interval)};
}

#define IFX_PRV_FIXMAP_(t)                                                                    \
  static inline IFX_T_##t Ifx_Prv_IntIpoFixIMap_##t##_Inl(                                    \
      IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, const IFX_T_##t* Val_array,   \
      IFX_T_##t OffsetX, sint32 intervalX, IFX_T_##t OffsetY, sint32 intervalY) {             \
    const Ifx_DPResultU16_Type x = Ifx_Prv_FixAxis_Inl(Xin, Nx, OffsetX, intervalX);          \
    const Ifx_DPResultU16_Type y = Ifx_Prv_FixAxis_Inl(Yin, Ny, OffsetY, intervalY);          \
    return Ifx_Prv_IpoMap_##t##_Inl(&x, &y, (uint16)Ny, Val_array);                           \
  }                                                                                           \
  static inline IFX_T_##t Ifx_Prv_IntLkUpFixIMap_##t##_Inl(                                   \
      IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, const IFX_T_##t* Val_array,   \
      IFX_T_##t OffsetX, sint32 intervalX, IFX_T_##t OffsetY, sint32 intervalY) {             \
    const Ifx_DPResultU16_Type x = Ifx_Prv_FixAxis_Inl(Xin, Nx, OffsetX, intervalX);          \
    const Ifx_DPResultU16_Type y = Ifx_Prv_FixAxis_Inl(Yin, Ny, OffsetY, intervalY);          \
    uint32 index = (uint32)x.Index * (uint32)Ny + y.Index;                                    \
    if (y.Ratio >= 32768u) {                                                                  \
      index += 1u;                                                                            \
    }                                                                                         \
    if (x.Ratio >= 32768u) {                                                                  \
      index += (uint32)Ny;                                                                    \
    }                                                                                         \
    return Val_array[index];                                                                  \
  }                                                                                           \
  static inline IFX_T_##t Ifx_Prv_IntLkUpFixIBaseMap_##t##_Inl(                               \
      IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, const IFX_T_##t* Val_array,   \
      IFX_T_##t OffsetX, sint32 intervalX, IFX_T_##t OffsetY, sint32 intervalY) {             \
    const Ifx_DPResultU16_Type x = Ifx_Prv_FixAxis_Inl(Xin, Nx, OffsetX, intervalX);          \
    const Ifx_DPResultU16_Type y = Ifx_Prv_FixAxis_Inl(Yin, Ny, OffsetY, intervalY);          \
    return Val_array[(uint32)x.Index * (uint32)Ny + y.Index];                                 \
  }
IFX_MAP4_MEMBERS(IFX_PRV_FIXMAP_)

#endif /* IFX_PRV_H */
