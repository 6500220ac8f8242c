// Public functions of the floating-point interpolation library: each forwards
// to its inline routine (Ifl_Prv.h).
#include "Ifl_Prv.h"

extern "C" {

// On the axis {0, 10, 20} an input of 15 gives the guess 1.5, cut to 1, and ends as index 1 with
// ratio 0.5.
void Ifl_DPSearch_f32(Ifl_DPResultF32_Type* dpResult, float32 Xin, uint32 N, const float32* X_array) {
  Ifl_Prv_DPSearch_f32_Inl(dpResult, Xin, N, X_array);
}

// A ratio of +0.0 reads only Val_array[Index], so a result at the last point stays inside the
// table.
float32 Ifl_IpoCur_f32(const Ifl_DPResultF32_Type* dpResult, const float32* Val_array) {
  return Ifl_Prv_IpoCur_f32_Inl(dpResult, Val_array);
}

// num_value is the row length: X index 2 with 4 values per row starts at element 8.
float32 Ifl_IpoMap_f32(const Ifl_DPResultF32_Type* dpResultX, const Ifl_DPResultF32_Type* dpResultY,
                       uint32 num_value, const float32* Val_array) {
  return Ifl_Prv_IpoMap_f32_Inl(dpResultX, dpResultY, num_value, Val_array);
}

// Inputs beyond the axis return the first or last table value.
float32 Ifl_IntIpoCur_f32_f32(float32 X_in, uint32 N, const float32* X_array, const float32* Val_array) {
  return Ifl_Prv_IntIpoCur_f32_f32_Inl(X_in, N, X_array, Val_array);
}

float32 Ifl_IntIpoMap_f32f32_f32(float32 Xin, float32 Yin, uint32 Nx, uint32 Ny, const float32* X_array,
                                 const float32* Y_array, const float32* Val_array) {
  // Ny doubles as the row length, so Val_array holds Nx * Ny values with Y running fastest.
  return Ifl_Prv_IntIpoMap_f32f32_f32_Inl(Xin, Yin, Nx, Ny, X_array, Y_array, Val_array);
}

float32 Ifl_Interpolate_f32(float32 Value1, float32 Value2, float32 Coef) {
  return Ifl_Prv_Interpolate_f32_Inl(Value1, Value2, Coef);
}

void Ifl_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  // A null pointer leaves without writing.
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{IFL_VENDOR_ID, IFL_MODULE_ID, IFL_SW_MAJOR_VERSION, IFL_SW_MINOR_VERSION,
                                     IFL_SW_PATCH_VERSION};
}

}  // extern "C"
