// The fixed-point library in the math line tool: its 152 public functions
// and the 64-by-32 division and minimum routines.
#include "MathCli.h"
#include "Mfx_Prv.h"

// Two steps are needed so that a macro argument is expanded before it becomes text. The string and
// the address in each row then come from the same expanded name.
#define MFX_CLI_STR_(s) #s
#define MFX_CLI_STR(s) MFX_CLI_STR_(s)
// Every row ends in its own comma, so the tables can stand side by side in the list below without
// separators.
#define MFX_CLI_XY_(Op, tx, ty, tr) Fn(MFX_CLI_STR(Mfx_##Op##_##tx##ty##_##tr), &Mfx_##Op##_##tx##ty##_##tr),
#define MFX_CLI_XYZ_(Op, tx, ty, tz, tr) \
  Fn(MFX_CLI_STR(Mfx_##Op##_##tx##ty##tz##_##tr), &Mfx_##Op##_##tx##ty##tz##_##tr),
#define MFX_CLI_CONVERTP2_(tx, tr) Fn(MFX_CLI_STR(Mfx_ConvertP2_##tx##_##tr), &Mfx_ConvertP2_##tx##_##tr),
#define MFX_CLI_P2_(Op, tx, ty, tr) Fn(MFX_CLI_STR(Mfx_##Op##_##tx##ty##_##tr), &Mfx_##Op##_##tx##ty##_##tr),
#define MFX_CLI_SHIFT_(Op, tx, ty, tr) \
  Fn(MFX_CLI_STR(Mfx_##Op##_##tx##ty##u8_##tr), &Mfx_##Op##_##tx##ty##u8_##tr),
// The text is the name exactly as written.
#define MFX_CLI_PRV_(name) Fn(#name, &name),

mathcli::MemberList mathcli::MfxMembers() {
  // Names must be unique across the libraries: main.cpp ends with exit code 2 when one comes
  // twice.
  return {
      MFX_DIV_MEMBERS(MFX_CLI_XY_) MFX_RDIV_MEMBERS(MFX_CLI_XY_) MFX_MULDIV_MEMBERS(MFX_CLI_XYZ_)
      MFX_RMULDIV_MEMBERS(MFX_CLI_XYZ_) MFX_CONVERTP2_MEMBERS(MFX_CLI_CONVERTP2_) MFX_P2_MEMBERS(MFX_CLI_P2_)
      MFX_SHIFT_MEMBERS(MFX_CLI_SHIFT_)
      MFX_CLI_PRV_(Mfx_Prv_Div_u64u32_u32_Inl) MFX_CLI_PRV_(Mfx_Prv_Div_s64s32_s32_Inl)
      MFX_CLI_PRV_(Mfx_Prv_Div_s64u32_s32_Inl) MFX_CLI_PRV_(Mfx_Prv_Div_s64s32_u32_Inl)
      MFX_CLI_PRV_(Mfx_Prv_Div_s64u32_u32_Inl) MFX_CLI_PRV_(Mfx_Prv_Min_u32_Inl) MFX_CLI_PRV_(Mfx_Prv_Min_u8_Inl)
  };
}
