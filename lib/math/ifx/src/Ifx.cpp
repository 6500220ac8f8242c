// Public functions of the fixed-point interpolation library: each forwards to
// its inline routines (Ifx_Prv.h).
#include "Ifx_Prv.h"

// Bit width that bounds a shift amount. For an 8-bit type a shift of 7 gives the interval 128,
// while 8, or a negative shift, gives 0 in Ifx_Prv_ShiftInterval_Inl.
#define IFX_WIDTH_(t) ((sint32)(8 * sizeof(IFX_W_##t)))

// Hands index and ratio to the caller, so one search can serve several curves or maps on the same
// axis. X_array must ascend and N must be at least 1, as X_array[0] and X_array[N - 1] are the
// clamping ends. On the axis {0, 10, 40}, Xin 25 first guesses 3 * 25 / 40 = 1, walks up to 2,
// steps back to 1 and gets the ratio (15 << 16) / 30 = 32768.
#define IFX_DEF_DPSEARCH_(t)                                                                   \
  void Ifx_DPSearch_##t(Ifx_DPResultU16_Type* dpResult, IFX_T_##t Xin, IFX_T_##t N,              \
                        const IFX_T_##t* X_array) {                                              \
    Ifx_Prv_DPSearch_##t##_Inl(dpResult, Xin, N, X_array);                                       \
  }
// Search and interpolation in one call, with the result held on the stack. Outside the axis the
// ratio is 0, so the end value comes back and no value past it is read. With index 1, ratio 32768
// and the values {0, 100, 200} the result is 100 + (32769 * 100 >> 16) = 150.
#define IFX_DEF_IPOCUR_(x, v)                                                                   \
  IFX_T_##v Ifx_IntIpoCur_##x##_##v(IFX_T_##x Xin, IFX_T_##x N, const IFX_T_##x* X_array,       \
                                    const IFX_T_##v* Val_array) {                               \
    Ifx_DPResultU16_Type r;                                                                      \
    Ifx_Prv_DPSearch_##x##_Inl(&r, Xin, N, X_array);                                             \
    return Ifx_Prv_IpoCur_##v##_Inl(&r, Val_array);                                              \
  }
// The third argument picks the search routine. IndexCalc exists only for s8 and u8 axes, so a
// member with another axis type has to name DPSearch. Either gives the same result, because the
// lookup reads the index alone: between two points the value of the lower one is returned.
#define IFX_DEF_LKUPCUR_(x, v, search)                                                          \
  IFX_T_##v Ifx_IntLkUpCur_##x##_##v(IFX_T_##x Xin, IFX_T_##x N, const IFX_T_##x* X_array,      \
                                     const IFX_T_##v* Val_array) {                              \
    Ifx_DPResultU16_Type r;                                                                      \
    Ifx_Prv_##search##_##x##_Inl(&r, Xin, N, X_array);                                           \
    return Ifx_Prv_LkUpCur_##v##_Inl(&r, Val_array);                                             \
  }
// Makes two functions over one routine: the FixICur form takes the distance between points
// directly, the FixCur form takes its power of two. A shift out of range becomes interval 0, which
// is never divided by: above Offset the walk runs to N and the last value is returned. With Offset
// 10, Shift 2 and the values {0, 10, 21}, Xin 16 lies between the points 14 and 18; interpolation
// gives 21 - 11 * 2 / 4 = 16, the lookup gives 10.
#define IFX_DEF_FIXCUR_(Op, t)                                                                  \
  IFX_T_##t Ifx_##Op##FixICur_##t##_##t(IFX_T_##t Xin, IFX_T_##t N, const IFX_T_##t* Val_array, \
                                        IFX_T_##t Offset, IFX_T_##t Interval) {                 \
    return Ifx_Prv_##Op##FixICur_##t##_Inl(Xin, N, Val_array, Offset, Interval);                \
  }                                                                                             \
  IFX_T_##t Ifx_##Op##FixCur_##t##_##t(IFX_T_##t Xin, IFX_T_##t N, const IFX_T_##t* Val_array,  \
                                       IFX_T_##t Offset, IFX_T_##t Shift) {                     \
    return Ifx_Prv_##Op##FixICur_##t##_Inl(Xin, N, Val_array, Offset,                           \
                                           Ifx_Prv_ShiftInterval_Inl(Shift, IFX_WIDTH_(t)));     \
  }
// Binds the operation name, so that a member list passing only a type can drive the two-argument
// macro.
#define IFX_DEF_IPOFIXCUR_(t) IFX_DEF_FIXCUR_(IntIpo, t)
#define IFX_DEF_LKUPFIXCUR_(t) IFX_DEF_FIXCUR_(IntLkUp, t)
// Val_array holds Nx rows of Ny values: X picks the row, Y the place in it, so with Ny = 5 the row
// of X index 2 starts at element 10. Ny comes in the X type and is cast to the Y type for the
// search, while the row stride uses it without that cast; it must therefore fit both types.
#define IFX_DEF_IPOMAP_(x, y, v)                                                                \
  IFX_T_##v Ifx_IntIpoMap_##x##y##_##v(IFX_T_##x Xin, IFX_T_##y Yin, IFX_T_##x Nx, IFX_T_##x Ny, \
                                       const IFX_T_##x* X_array, const IFX_T_##y* Y_array,      \
                                       const IFX_T_##v* Val_array) {                            \
    Ifx_DPResultU16_Type rx;                                                                     \
    Ifx_DPResultU16_Type ry;                                                                     \
    Ifx_Prv_DPSearch_##x##_Inl(&rx, Xin, Nx, X_array);                                           \
    Ifx_Prv_DPSearch_##y##_Inl(&ry, Yin, (IFX_T_##y)Ny, Y_array);                                \
    return Ifx_Prv_IpoMap_##v##_Inl(&rx, &ry, (uint16)Ny, Val_array);                            \
  }
// Kind is pasted into both the public and the inline name, so the two must keep the same spelling.
// An interval of 0 puts each input above its offset on the last point of that axis, before any
// division.
#define IFX_DEF_FMAPI_(Kind, t)                                                                 \
  IFX_T_##t Ifx_Int##Kind##_##t##t##_##t(IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, \
                                         const IFX_T_##t* Val_array, IFX_T_##t OffsetX,          \
                                         IFX_T_##t IntervalX, IFX_T_##t OffsetY,                 \
                                         IFX_T_##t IntervalY) {                                  \
    return Ifx_Prv_Int##Kind##_##t##_Inl(Xin, Yin, Nx, Ny, Val_array, OffsetX, IntervalX, OffsetY, \
                                         IntervalY);                                             \
  }
// Needs two names, since the shift form has no inline routine of its own: Kind is the public name,
// KindI the interval routine it runs after turning each shift into an interval, such as ShiftX 3
// into 8.
#define IFX_DEF_FMAPS_(Kind, KindI, t)                                                          \
  IFX_T_##t Ifx_Int##Kind##_##t##t##_##t(IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, \
                                         const IFX_T_##t* Val_array, IFX_T_##t OffsetX,          \
                                         IFX_T_##t ShiftX, IFX_T_##t OffsetY, IFX_T_##t ShiftY) { \
    return Ifx_Prv_Int##KindI##_##t##_Inl(Xin, Yin, Nx, Ny, Val_array, OffsetX,                  \
                                          Ifx_Prv_ShiftInterval_Inl(ShiftX, IFX_WIDTH_(t)), OffsetY, \
                                          Ifx_Prv_ShiftInterval_Inl(ShiftY, IFX_WIDTH_(t)));     \
  }
// The first function takes the nearest point, the second the point below. With Ny = 4, X index 1
// at ratio 40000 and Y index 2 at ratio 10000, the base lookup reads element 1 * 4 + 2 = 6, and
// the nearest lookup adds one row and reads 10. The last point of an axis has ratio 0, so rounding
// up cannot leave the map. Both flat indexes are 16 bits wide, which limits these maps to 65536
// values; the fixed-axis lookups index in 32 bits.
#define IFX_DEF_MAP4_(t)                                                                        \
  IFX_T_##t Ifx_IntLkUpMap_##t##t##_##t(IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx, IFX_T_##t Ny, \
                                        const IFX_T_##t* X_array, const IFX_T_##t* Y_array,     \
                                        const IFX_T_##t* Val_array) {                           \
    Ifx_DPResultU16_Type rx;                                                                     \
    Ifx_DPResultU16_Type ry;                                                                     \
    Ifx_Prv_DPSearch_##t##_Inl(&rx, Xin, Nx, X_array);                                           \
    Ifx_Prv_DPSearch_##t##_Inl(&ry, Yin, Ny, Y_array);                                           \
    return Val_array[Ifx_Prv_LkUpMapCalcIndex_Inl(&rx, &ry, (uint16)Ny)];                        \
  }                                                                                             \
  IFX_T_##t Ifx_IntLkUpBaseMap_##t##t##_##t(IFX_T_##t Xin, IFX_T_##t Yin, IFX_T_##t Nx,          \
                                            IFX_T_##t Ny, const IFX_T_##t* X_array,             \
                                            const IFX_T_##t* Y_array, const IFX_T_##t* Val_array) { \
    Ifx_DPResultU16_Type rx;                                                                     \
    Ifx_DPResultU16_Type ry;                                                                     \
    Ifx_Prv_DPSearch_##t##_Inl(&rx, Xin, Nx, X_array);                                           \
    Ifx_Prv_DPSearch_##t##_Inl(&ry, Yin, Ny, Y_array);                                           \
    return Val_array[Ifx_Prv_LkUpBaseMapCalcIndex_Inl(&rx, &ry, (uint16)Ny)];                    \
  }                                                                                             \
  IFX_DEF_FMAPI_(IpoFixIMap, t) IFX_DEF_FMAPI_(LkUpFixIMap, t) IFX_DEF_FMAPI_(LkUpFixIBaseMap, t) \
  IFX_DEF_FMAPS_(IpoFixMap, IpoFixIMap, t) IFX_DEF_FMAPS_(LkUpFixMap, LkUpFixIMap, t)             \
  IFX_DEF_FMAPS_(LkUpFixBaseMap, LkUpFixIBaseMap, t)

extern "C" {

// The lists are expanded inside extern "C", so the functions get unmangled names that C callers
// can link. A new member also needs its inline routines: a search for the axis type and the curve
// or map routines for the value type.
IFX_DPSEARCH_MEMBERS(IFX_DEF_DPSEARCH_)
IFX_INTIPOCUR_MEMBERS(IFX_DEF_IPOCUR_)
IFX_INTLKUPCUR_MEMBERS(IFX_DEF_LKUPCUR_)
IFX_FIXCUR_MEMBERS(IFX_DEF_IPOFIXCUR_)
IFX_LKUPFIXCUR_MEMBERS(IFX_DEF_LKUPFIXCUR_)
IFX_INTIPOMAP_MEMBERS(IFX_DEF_IPOMAP_)
IFX_MAP4_MEMBERS(IFX_DEF_MAP4_)

void Ifx_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  // A null pointer is accepted and nothing is written. Otherwise the whole structure is replaced,
  // its members filled by position.
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{IFX_VENDOR_ID, IFX_MODULE_ID, IFX_SW_MAJOR_VERSION, IFX_SW_MINOR_VERSION,
                                     IFX_SW_PATCH_VERSION};
}

}  // extern "C"
