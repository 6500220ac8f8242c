// The extended fixed-point library in the math line tool: sine to e^-x and
// the square roots directly; the controllers and the slew rate through
// wrappers that take the state in and answer the new output state Y1 (the
// input shift is plain copying).
#include "Efx.h"
#include "MathCli.h"

mathcli::MemberList mathcli::EfxMembers() {
  return {
      Fn("Efx_Sin_s16_s16", &Efx_Sin_s16_s16),
      Fn("Efx_Cos_s16_s16", &Efx_Cos_s16_s16),
      Fn("Efx_Sin_s8_s8", &Efx_Sin_s8_s8),
      Fn("Efx_Cos_s8_s8", &Efx_Cos_s8_s8),
      Fn("Efx_Sin_s32_s32", &Efx_Sin_s32_s32),
      Fn("Efx_Cos_s32_s32", &Efx_Cos_s32_s32),
      Fn("Efx_Arcsin_s32_s32", &Efx_Arcsin_s32_s32),
      Fn("Efx_Arcsin_s16_s16", &Efx_Arcsin_s16_s16),
      Fn("Efx_Arcsin_s8_s8", &Efx_Arcsin_s8_s8),
      Fn("Efx_Arccos_s32_u32", &Efx_Arccos_s32_u32),
      Fn("Efx_Arccos_s16_u16", &Efx_Arccos_s16_u16),
      Fn("Efx_Arccos_s8_u8", &Efx_Arccos_s8_u8),
      Fn("Efx_Exp_s32_s32", &Efx_Exp_s32_s32),
      Fn("Efx_Sqrt_u8_u8", &Efx_Sqrt_u8_u8),
      Fn("Efx_Sqrt_u16_u16", &Efx_Sqrt_u16_u16),
      Fn("Efx_Sqrt_u32_u32", &Efx_Sqrt_u32_u32),
      // X, X1, X2, Y1, K_C, Tv_C, Tnrec_C, Min_C, Max_C, dT -> Y1
      Fn("Efx_PIDTyp1LimCalc",
         +[](sint32 x, sint32 x1, sint32 x2, sint32 y1, sint32 k, sint32 tv, sint32 tn, sint32 mn, sint32 mx,
             sint32 dt) -> sint32 {
           Efx_StatePID_Type s{x1, x2, y1};
           const Efx_ParamPID_Type p{k, tv, tn};
           const Efx_Limits_Type l{mn, mx};
           Efx_PIDTyp1LimCalc(x, &s, &p, &l, dt);
           return s.Y1;
         }),
      Fn("Efx_PIDTyp2LimCalc",
         +[](sint32 x, sint32 x1, sint32 x2, sint32 y1, sint32 k, sint32 tv, sint32 tn, sint32 mn, sint32 mx,
             sint32 dt) -> sint32 {
           Efx_StatePID_Type s{x1, x2, y1};
           const Efx_ParamPID_Type p{k, tv, tn};
           const Efx_Limits_Type l{mn, mx};
           Efx_PIDTyp2LimCalc(x, &s, &p, &l, dt);
           return s.Y1;
         }),
      // X, X1, Y1, K_C, Tnrec_C, Min_C, Max_C, dT -> Y1
      Fn("Efx_PITyp1LimCalc",
         +[](sint32 x, sint32 x1, sint32 y1, sint32 k, sint32 tn, sint32 mn, sint32 mx, sint32 dt) -> sint32 {
           Efx_StatePI_Type s{x1, y1};
           const Efx_ParamPI_Type p{k, tn};
           const Efx_Limits_Type l{mn, mx};
           Efx_PITyp1LimCalc(x, &s, &p, &l, dt);
           return s.Y1;
         }),
      Fn("Efx_PITyp2LimCalc",
         +[](sint32 x, sint32 x1, sint32 y1, sint32 k, sint32 tn, sint32 mn, sint32 mx, sint32 dt) -> sint32 {
           Efx_StatePI_Type s{x1, y1};
           const Efx_ParamPI_Type p{k, tn};
           const Efx_Limits_Type l{mn, mx};
           Efx_PITyp2LimCalc(x, &s, &p, &l, dt);
           return s.Y1;
         }),
      // X, X1, Y1, K, Min_C, Max_C, dT -> Y1
      Fn("Efx_ILimCalc",
         +[](sint32 x, sint32 x1, sint32 y1, sint32 k, sint32 mn, sint32 mx, sint32 dt) -> sint32 {
           Efx_StateI_Type s{x1, y1};
           const Efx_Limits_Type l{mn, mx};
           Efx_ILimCalc(x, &s, k, &l, dt);
           return s.Y1;
         }),
      // X, X1, Y1, K, TeQ -> Y1
      Fn("Efx_PT1Calc",
         +[](sint32 x, sint32 x1, sint32 y1, sint32 k, sint32 teq) -> sint32 {
           Efx_StatePT1_Type s{x1, y1};
           Efx_PT1Calc(x, &s, k, teq);
           return s.Y1;
         }),
      // limit_pos, input, limit_neg, output (initialised) -> output
      Fn("Efx_SlewRate_s32",
         +[](uint32 pos, sint32 in, uint32 neg, sint32 out) -> sint32 {
           uint8 init = 1u;
           Efx_SlewRate_s32(pos, in, neg, &out, &init);
           return out;
         }),
      Fn("Efx_SlewRate_u32",
         +[](uint32 pos, uint32 in, uint32 neg, uint32 out) -> uint32 {
           uint8 init = 1u;
           Efx_SlewRate_u32(pos, in, neg, &out, &init);
           return out;
         }),
  };
}
