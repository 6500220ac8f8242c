// Public functions of the extended fixed-point library: each forwards to its
// inline routine (Efx_Prv.h).
#include "Efx_Prv.h"

extern "C" {

// Unlimited integrator that shares the routine of Efx_ILimCalc by supplying the sint16 range as
// its limits.
void Efx_ICalc(sint32 X_s32, Efx_StateI_Type* State_cpst, sint32 K_s32, sint32 dT_s32) {
  Efx_Limits_Type lim;
  // Must come before the calculation, since lim is an uninitialised local. It lives only for this
  // call, so the limits are set again each time.
  Efx_Prv_CtrlSetLimits_Inl(&lim, -32768, 32767);
  Efx_Prv_ILimCalc_Inl(X_s32, State_cpst, K_s32, &lim, dT_s32);
}
// Here the caller's limit structure is passed on by pointer, unread at this level.
void Efx_ILimCalc(sint32 X_s32, Efx_StateI_Type* State_cpst, sint32 K_s32, const Efx_Limits_Type* Limit_cpst,
                  sint32 dT_s32) {
  Efx_Prv_ILimCalc_Inl(X_s32, State_cpst, K_s32, Limit_cpst, dT_s32);
}
// The leading flag of the shared PI routine picks the variant: FALSE for type 1, TRUE for type 2.
// Without caller limits the bounds are EFX_PRV_Y_MIN and EFX_PRV_Y_MAX.
void Efx_PITyp1Calc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst, sint32 dT_s32) {
  Efx_Prv_PILimCalc_Inl(FALSE, X_s32, State_cpst, Param_cpst, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX, dT_s32);
}
void Efx_PITyp2Calc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst, sint32 dT_s32) {
  Efx_Prv_PILimCalc_Inl(TRUE, X_s32, State_cpst, Param_cpst, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX, dT_s32);
}
void Efx_PITyp1LimCalc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst,
                       const Efx_Limits_Type* Limit_cpst, sint32 dT_s32) {
  // Limit_cpst is dereferenced here, before the shared routine runs, so it must not be null. Both
  // bounds are read anew on each call, so changed limits apply from the next one.
  Efx_Prv_PILimCalc_Inl(FALSE, X_s32, State_cpst, Param_cpst, Limit_cpst->Min_C, Limit_cpst->Max_C, dT_s32);
}
void Efx_PITyp2LimCalc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst,
                       const Efx_Limits_Type* Limit_cpst, sint32 dT_s32) {
  Efx_Prv_PILimCalc_Inl(TRUE, X_s32, State_cpst, Param_cpst, Limit_cpst->Min_C, Limit_cpst->Max_C, dT_s32);
}
// Same scheme as the PI functions, but with the PID state and parameter types; the flag again
// separates type 1 from type 2.
void Efx_PIDTyp1Calc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                     sint32 dT_s32) {
  Efx_Prv_PIDLimCalc_Inl(FALSE, X_s32, State_cpst, Param_cpst, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX, dT_s32);
}
void Efx_PIDTyp2Calc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                     sint32 dT_s32) {
  Efx_Prv_PIDLimCalc_Inl(TRUE, X_s32, State_cpst, Param_cpst, EFX_PRV_Y_MIN, EFX_PRV_Y_MAX, dT_s32);
}
void Efx_PIDTyp1LimCalc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                        const Efx_Limits_Type* Limit_cpst, sint32 dT_s32) {
  Efx_Prv_PIDLimCalc_Inl(FALSE, X_s32, State_cpst, Param_cpst, Limit_cpst->Min_C, Limit_cpst->Max_C, dT_s32);
}
void Efx_PIDTyp2LimCalc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                        const Efx_Limits_Type* Limit_cpst, sint32 dT_s32) {
  Efx_Prv_PIDLimCalc_Inl(TRUE, X_s32, State_cpst, Param_cpst, Limit_cpst->Min_C, Limit_cpst->Max_C, dT_s32);
}
// Takes TeQ_s32 where the controllers above take dT_s32, and passes no limits.
void Efx_PT1Calc(sint32 X_s32, Efx_StatePT1_Type* State_cpst, sint32 K_s32, sint32 TeQ_s32) {
  Efx_Prv_PT1Calc_Inl(X_s32, State_cpst, K_s32, TeQ_s32);
}

// The limits are unsigned even for a signed signal, and the positive one comes before the input,
// the negative one after it. Both have the same type, so the compiler does not notice a swap.
// output and init belong to the caller.
void Efx_SlewRate_s16(uint16 limit_pos, sint16 input, uint16 limit_neg, sint16* output, uint8* init) {
  Efx_Prv_SlewRate_s16_Inl(limit_pos, input, limit_neg, output, init);
}
void Efx_SlewRate_s32(uint32 limit_pos, sint32 input, uint32 limit_neg, sint32* output, uint8* init) {
  Efx_Prv_SlewRate_s32_Inl(limit_pos, input, limit_neg, output, init);
}
void Efx_SlewRate_u16(uint16 limit_pos, uint16 input, uint16 limit_neg, uint16* output, uint8* init) {
  Efx_Prv_SlewRate_u16_Inl(limit_pos, input, limit_neg, output, init);
}
void Efx_SlewRate_u32(uint32 limit_pos, uint32 input, uint32 limit_neg, uint32* output, uint8* init) {
  Efx_Prv_SlewRate_u32_Inl(limit_pos, input, limit_neg, output, init);
}
// DelayTime and StepTime share a type, so their order needs care at the call.
sint16 Efx_DeadTime_s16_s16(sint16 X, sint32 DelayTime, sint32 StepTime, Efx_DeadTimeParam_Type* Param) {
  return Efx_Prv_DeadTime_s16_s16_Inl(X, DelayTime, StepTime, Param);
}
// Defines three functions per type mnemonic: m = u8 would give Efx_SortAscend_u8 on an MFX_T_u8
// array. The sorts return nothing and work on the caller's array. The median takes a non-const
// array too, so do not count on its order afterwards, and its Num is only uint8: a count of 300
// would arrive as 44.
#define EFX_DEF_SORT_(m)                                                        \
  void Efx_SortAscend_##m(MFX_T_##m* Array, uint16 Num) {                        \
    Efx_Prv_SortAscend_##m##_Inl(Array, Num);                                    \
  }                                                                              \
  void Efx_SortDescend_##m(MFX_T_##m* Array, uint16 Num) {                       \
    Efx_Prv_SortDescend_##m##_Inl(Array, Num);                                   \
  }                                                                              \
  MFX_T_##m Efx_MedianSort_##m##_##m(MFX_T_##m* Array, uint8 Num) {              \
    return Efx_Prv_MedianSort_##m##_##m##_Inl(Array, Num);                       \
  }
// A type added to this list needs its MFX_T_ name and three inline routines, or the expansion does
// not compile.
EFX_SORT_TYPES(EFX_DEF_SORT_)
uint8 Efx_Sqrt_u8_u8(uint8 x_value) { return Efx_Prv_Sqrt_u8_u8_Inl(x_value); }
// A wider argument is cut to the parameter type before the call: 65536 arrives here as 0.
uint16 Efx_Sqrt_u16_u16(uint16 x_value) { return Efx_Prv_Sqrt_u16_u16_Inl(x_value); }
uint32 Efx_Sqrt_u32_u32(uint32 x_value) { return Efx_Prv_Sqrt_u32_u32_Inl(x_value); }

void Efx_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  // A null pointer is ignored. Otherwise the whole structure is overwritten, its values given by
  // position, so they must follow the member order of Std_VersionInfoType.
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{EFX_VENDOR_ID, EFX_MODULE_ID, EFX_SW_MAJOR_VERSION, EFX_SW_MINOR_VERSION,
                                     EFX_SW_PATCH_VERSION};
}

sint16 Efx_Sin_s16_s16(sint16 x_value) { return Efx_Prv_Sin_s16_s16_Inl(x_value); }
sint16 Efx_Cos_s16_s16(sint16 x_value) { return Efx_Prv_Cos_s16_s16_Inl(x_value); }
sint8 Efx_Sin_s8_s8(sint8 x_value) { return Efx_Prv_Sin_s8_s8_Inl(x_value); }
sint8 Efx_Cos_s8_s8(sint8 x_value) { return Efx_Prv_Cos_s8_s8_Inl(x_value); }
sint32 Efx_Sin_s32_s32(sint32 x_value) { return Efx_Prv_Sin_s32_s32_Inl(x_value); }
sint32 Efx_Cos_s32_s32(sint32 x_value) { return Efx_Prv_Cos_s32_s32_Inl(x_value); }
sint32 Efx_Arcsin_s32_s32(sint32 x_value) { return Efx_Prv_Arcsin_s32_s32_Inl(x_value); }
sint16 Efx_Arcsin_s16_s16(sint16 x_value) { return Efx_Prv_Arcsin_s16_s16_Inl(x_value); }
sint8 Efx_Arcsin_s8_s8(sint8 x_value) { return Efx_Prv_Arcsin_s8_s8_Inl(x_value); }
// Unsigned result, unlike the arcsine: an arccosine lies between 0 and pi, while an arcsine can be
// negative.
uint32 Efx_Arccos_s32_u32(sint32 x_value) { return Efx_Prv_Arccos_s32_u32_Inl(x_value); }
uint16 Efx_Arccos_s16_u16(sint16 x_value) { return Efx_Prv_Arccos_s16_u16_Inl(x_value); }
uint8 Efx_Arccos_s8_u8(sint8 x_value) { return Efx_Prv_Arccos_s8_u8_Inl(x_value); }
sint32 Efx_Exp_s32_s32(sint32 Value1) { return Efx_Prv_Exp_s32_s32_Inl(Value1); }

}  // extern "C"
