// Public functions of the fixed-point library: each forwards to its inline
// routine (Mfx_Prv.h).
#include "Mfx_Prv.h"

// Turns the member tables of Mfx.h into the exported functions. Each macro pastes a row's
// mnemonics into both the public name and the inline routine's name, so a row added to a table
// gains declaration, routine and definition together. No state is kept; saturation and zero
// divisors are settled in the routine called.
#define MFX_DEF_XY_(Op, tx, ty, tr)                                                       \
  MFX_T_##tr Mfx_##Op##_##tx##ty##_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value) {         \
    return Mfx_Prv_##Op##_##tx##ty##_##tr##_Inl(x_value, y_value);                         \
  }
// Operand order matters: x_value * y_value / z_value with 7, 3, 2 gives 10 for MulDiv and 11 for
// RMulDiv.
#define MFX_DEF_XYZ_(Op, tx, ty, tz, tr)                                                  \
  MFX_T_##tr Mfx_##Op##_##tx##ty##tz##_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value,       \
                                            MFX_T_##tz z_value) {                          \
    return Mfx_Prv_##Op##_##tx##ty##tz##_##tr##_Inl(x_value, y_value, z_value);            \
  }
#define MFX_DEF_CONVERTP2_(tx, tr)                                                        \
  MFX_T_##tr Mfx_ConvertP2_##tx##_##tr(MFX_T_##tx x, sint16 a, sint16 c) {                \
    return Mfx_Prv_ConvertP2_##tx##_##tr##_Inl(x, a, c);                                   \
  }
// a, b and c share one type, so a swap would compile unnoticed; DivP2 scales by 2^(c + b - a),
// MulP2 by 2^(c - a - b).
#define MFX_DEF_P2_(Op, tx, ty, tr)                                                       \
  MFX_T_##tr Mfx_##Op##_##tx##ty##_##tr(MFX_T_##tx x, MFX_T_##ty y, sint16 a, sint16 b,   \
                                        sint16 c) {                                        \
    return Mfx_Prv_##Op##_##tx##ty##_##tr##_Inl(x, y, a, b, c);                            \
  }
#define MFX_DEF_SHIFT_(Op, tx, ty, tr)                                                    \
  MFX_T_##tr Mfx_##Op##_##tx##ty##u8_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value,         \
                                          uint8 shift) {                                   \
    return Mfx_Prv_##Op##_##tx##ty##u8_##tr##_Inl(x_value, y_value, shift);                \
  }

extern "C" {

// Expanded inside extern "C" to match the header's linkage; X(Div, s32, s32, s8) becomes
// Mfx_Div_s32s32_s8.
MFX_DIV_MEMBERS(MFX_DEF_XY_)
MFX_RDIV_MEMBERS(MFX_DEF_XY_)
MFX_MULDIV_MEMBERS(MFX_DEF_XYZ_)
MFX_RMULDIV_MEMBERS(MFX_DEF_XYZ_)
MFX_CONVERTP2_MEMBERS(MFX_DEF_CONVERTP2_)
MFX_P2_MEMBERS(MFX_DEF_P2_)
MFX_SHIFT_MEMBERS(MFX_DEF_SHIFT_)

void Mfx_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  // The values below are assigned by position, so their order must follow the fields of
  // Std_VersionInfoType.
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{MFX_VENDOR_ID, MFX_MODULE_ID, MFX_SW_MAJOR_VERSION, MFX_SW_MINOR_VERSION,
                                     MFX_SW_PATCH_VERSION};
}

}  // extern "C"
