/* Floating-point interpolation library: characteristic curves and maps on
 * float32 tables, and a linear interpolation between two values.
 *
 * A search (Ifl_DPSearch_f32) gives the index of the axis point at or below
 * the input (0 below the axis and for an input that is not a number, N-1 at
 * or beyond its end) and the fraction towards the next point; curves and
 * maps interpolate at such a result. Nothing is checked: axes strictly
 * increasing, counts of at least 1 and arrays of the stated length are the
 * caller's duty. Every operation is a float32 operation.
 *
 * Each public function forwards to its inline routine Ifl_Prv_<name>_Inl
 * (Ifl_Prv.h). */
#ifndef IFL_H
#define IFL_H

#include "Std_Types.h"

#define IFL_MODULE_ID         209u
#define IFL_VENDOR_ID         0x7FFFu
#define IFL_SW_MAJOR_VERSION  2u
#define IFL_SW_MINOR_VERSION  0u
#define IFL_SW_PATCH_VERSION  0u

/* Result of a search. */
typedef struct {
  uint32 Index;  /* point at or below the input, 0 to N-1 */
  float32 Ratio; /* towards point Index+1, from 0 up to below 1; 0 on a point */
} Ifl_DPResultF32_Type;

#ifdef __cplusplus
extern "C" {
#endif

void Ifl_DPSearch_f32(Ifl_DPResultF32_Type* dpResult, float32 Xin, uint32 N, const float32* X_array);
float32 Ifl_IpoCur_f32(const Ifl_DPResultF32_Type* dpResult, const float32* Val_array);
float32 Ifl_IpoMap_f32(const Ifl_DPResultF32_Type* dpResultX, const Ifl_DPResultF32_Type* dpResultY,
                       uint32 num_value, const float32* Val_array);
float32 Ifl_IntIpoCur_f32_f32(float32 X_in, uint32 N, const float32* X_array, const float32* Val_array);
float32 Ifl_IntIpoMap_f32f32_f32(float32 Xin, float32 Yin, uint32 Nx, uint32 Ny, const float32* X_array,
                                 const float32* Y_array, const float32* Val_array);
float32 Ifl_Interpolate_f32(float32 Value1, float32 Value2, float32 Coef);
void Ifl_GetVersionInfo(Std_VersionInfoType* versionInfo);

#ifdef __cplusplus
}
#endif

#endif /* IFL_H */
