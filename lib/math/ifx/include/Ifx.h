/* Fixed-point interpolation library: characteristic curves and maps on 8- and
 * 16-bit integer tables.
 *
 * Distributed axes are searched (Ifx_DPSearch_<T>: the index of the point at
 * or below the input, clamped to the axis, and the position towards the next
 * point in units of 1/65536); curves and maps interpolate, look up the point
 * below or the nearest point. Fixed axes are equidistant: point k is
 * Offset + k * interval, the interval given directly (FixI) or as 1 << Shift
 * (Fix). Nothing is checked: axes strictly increasing, counts of at least 1,
 * intervals of at least 1 and arrays of the stated length are the caller's
 * duty. A Shift outside 0 to width - 1 gives the interval 0: every input
 * above the offset then selects the last point.
 *
 * Each public function forwards to its inline routine (Ifx_Prv.h). The
 * members are listed once, in the tables below. */
#ifndef IFX_H
#define IFX_H

#include "Std_Types.h"

#define IFX_MODULE_ID         213u
#define IFX_VENDOR_ID         0x7FFFu
#define IFX_SW_MAJOR_VERSION  2u
#define IFX_SW_MINOR_VERSION  0u
#define IFX_SW_PATCH_VERSION  0u

/* Result of a distributed-point search. */
typedef struct {
  uint16 Index; /* point at or below the input, 0 to N-1 */
  uint16 Ratio; /* towards point Index+1, in 1/65536; 0 on a point */
} Ifx_DPResultU16_Type;

/* The type of a mnemonic, and the unsigned type of its width. */
#define IFX_T_u8  uint8
#define IFX_T_s8  sint8
#define IFX_T_u16 uint16
#define IFX_T_s16 sint16
#define IFX_W_u8  uint8
#define IFX_W_s8  uint8
#define IFX_W_u16 uint16
#define IFX_W_s16 uint16

/* ---- member tables ------------------------------------------------------ */
/* One type: X(t). */
#define IFX_TYPES4(X) X(s16) X(s8) X(u16) X(u8)
#define IFX_DPSEARCH_MEMBERS(X) IFX_TYPES4(X)
#define IFX_FIXCUR_MEMBERS(X) IFX_TYPES4(X)  /* IntIpoFixCur, IntIpoFixICur */
#define IFX_LKUPFIXCUR_MEMBERS(X) X(s8) X(u8) /* IntLkUpFixCur, IntLkUpFixICur */
#define IFX_MAP4_MEMBERS(X) IFX_TYPES4(X)    /* LkUpMap, LkUpBaseMap, the fixed maps */

/* Axis and value type: X(x, v). */
#define IFX_INTIPOCUR_MEMBERS(X)                                             \
  X(s16, s16) X(s16, s8) X(s16, u16) X(s8, s16) X(s8, s8) X(s8, u16)         \
  X(u16, s8) X(u8, s16)

/* Axis type, value type and the search giving the index: X(x, v, search). */
#define IFX_INTLKUPCUR_MEMBERS(X)                                            \
  X(s16, s16, DPSearch) X(s16, s8, DPSearch) X(s16, u16, DPSearch)           \
  X(s16, u8, DPSearch) X(s8, s16, DPSearch) X(s8, s8, DPSearch)              \
  X(s8, u16, IndexCalc) X(s8, u8, DPSearch) X(u16, s16, DPSearch)            \
  X(u16, s8, DPSearch) X(u16, u16, DPSearch) X(u16, u8, DPSearch)            \
  X(u8, s16, DPSearch) X(u8, s8, DPSearch) X(u8, u16, DPSearch)              \
  X(u8, u8, IndexCalc)

/* X axis, Y axis and value type: X(x, y, v). */
#define IFX_INTIPOMAP_MEMBERS(X)                                             \
  X(s16, s16, s8) X(s16, s8, s16) X(s16, s8, s8) X(s16, s8, u16)             \
  X(s16, s8, u8) X(s16, u8, s16) X(s16, u8, s8) X(s8, s8, s16)               \
  X(s8, s8, s8) X(s8, s8, u16) X(s8, s8, u8) X(u16, s16, s16)                \
  X(u16, s16, s8) X(u16, s16, u8) X(u16, s8, s16) X(u16, s8, s8)             \
  X(u16, s8, u16) X(u16, s8, u8) X(u16, u16, s8) X(u16, u16, u8)             \
  X(u16, u8, s8) X(u16, u8, u16) X(u8, s8, s16) X(u8, s8, s8)                \
  X(u8, s8, u16) X(u8, s8, u8) X(u8, u8, s16) X(u8, u8, s8) X(u8, u8, u16)

/* ---- declarations ------------------------------------------------------- */
#define IFX_DECL_DPSEARCH_(t)                                                \
  void Ifx_DPSearch_##t(Ifx_DPResultU16_Type* dpResult, IFX_T_##t Xin, IFX_T_##t N, \
                        const IFX_T_##t* X_array);
#define IFX_DECL_CUR_(Op, x, v)                                              \
  IFX_T_##v Ifx_##Op##_##x##_##v(IFX_T_##x Xin, IFX_T_##x N, const IFX_T_##x* X_array, \
                                 const IFX_T_##v* Val_array);
#define IFX_DECL_IPOCUR_(x, v) IFX_DECL_CUR_(IntIpoCur, x, v)
#define IFX_DECL_LKUPCUR_(x, v, s) IFX_DECL_CUR_(IntLkUpCur, x, v)
#define IFX_DECL_FIXCUR_(Op, t, Step)                                        \
  IFX_T_##t Ifx_##Op##_##t##_##t(IFX_T_##t Xin, IFX_T_##t N, const IFX_T_##t* Val_array, \
                                 IFX_T_##t Offset, IFX_T_##t Step);
#define IFX_DECL_IPOFIXCUR_(t) IFX_DECL_FIXCUR_(IntIpoFixCur, t, Shift) \
  IFX_DECL_FIXCUR_(IntIpoFixICur, t, Interval)
#define IFX_DECL_LKUPFIXCUR_(t) IFX_DECL_FIXCUR_(IntLkUpFixCur, t, Shift) \
  IFX_DECL_FIXCUR_(IntLkUpFixICur, t, Interval)
#define IFX_DECL_DMAP_(Op, x, y, v)                                          \
  IFX_T_##v Ifx_##Op##_##x##y##_##v(IFX_T_##x Xin, IFX_T_##y Yin, IFX_T_##x Nx, IFX_T_##x Ny, \
                                    const IFX_T_##x* X_array, const IFX_T_##y* Y_array, \
                                    const IFX_T_##v* Val_array);
#define IFX_DECL_IPOMAP_(x, y, v) IFX_DECL_DMAP_(IntIpoMap, x, y, v)
#define IFX_DECL_FMAP_(Op, t, SX, SY)                                        \
  IFX_T_##t Ifx_##Op##_##t##t##_##t(IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, \
                                    const IFX_T_##t* Val_array, IFX_T_##t OffsetX, IFX_T_##t SX, \
                                    IFX_T_##t OffsetY, IFX_T_##t SY);
#define IFX_DECL_MAP4_(t)                                                    \
  IFX_DECL_DMAP_(IntLkUpMap, t, t, t) IFX_DECL_DMAP_(IntLkUpBaseMap, t, t, t) \
  IFX_DECL_FMAP_(IntIpoFixIMap, t, IntervalX, IntervalY)                     \
  IFX_DECL_FMAP_(IntIpoFixMap, t, ShiftX, ShiftY)                            \
  IFX_DECL_FMAP_(IntLkUpFixIMap, t, IntervalX, IntervalY)                    \
  IFX_DECL_FMAP_(IntLkUpFixMap, t, ShiftX, ShiftY)                           \
  IFX_DECL_FMAP_(IntLkUpFixIBaseMap, t, IntervalX, IntervalY)                \
  IFX_DECL_FMAP_(IntLkUpFixBaseMap, t, ShiftX, ShiftY)

#ifdef __cplusplus
extern "C" {
#endif

IFX_DPSEARCH_MEMBERS(IFX_DECL_DPSEARCH_)
IFX_INTIPOCUR_MEMBERS(IFX_DECL_IPOCUR_)
IFX_INTLKUPCUR_MEMBERS(IFX_DECL_LKUPCUR_)
IFX_FIXCUR_MEMBERS(IFX_DECL_IPOFIXCUR_)
IFX_LKUPFIXCUR_MEMBERS(IFX_DECL_LKUPFIXCUR_)
IFX_INTIPOMAP_MEMBERS(IFX_DECL_IPOMAP_)
IFX_MAP4_MEMBERS(IFX_DECL_MAP4_)

void Ifx_GetVersionInfo(Std_VersionInfoType* versionInfo);

#ifdef __cplusplus
}
#endif

#endif /* IFX_H */
