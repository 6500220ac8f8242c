// Public functions of the floating-point library: each forwards to its
// inline routine (Mfl_Prv.h).
#include "Mfl_Prv.h"

// Defines one exported scaled conversion per pair of type tags. The tags are pasted into the
// public name, the return type MFL_T_ and the name of the inline routine, so a new pair needs a
// matching inline routine in Mfl_Prv.h.
#define MFL_DEF_CVRT_F2I_(i, o)                                                           \
  MFL_T_##o Mfl_Cvrt_##i##_##o(float32 ValFloat, sint16 ValFixedExponent) {               \
    return Mfl_Prv_Cvrt_##i##_##o##_Inl(ValFloat, ValFixedExponent);                      \
  }
// Here the integer is the input, so the type comes from the first tag and the result is float32.
#define MFL_DEF_CVRT_I2F_(i, o)                                                           \
  float32 Mfl_Cvrt_##i##_##o(MFL_T_##i ValFixedInteger, sint16 ValFixedExponent) {        \
    return Mfl_Prv_Cvrt_##i##_##o##_Inl(ValFixedInteger, ValFixedExponent);               \
  }
// The unscaled conversions take no exponent argument; values cut toward zero and saturate at the
// ends of the target type.
#define MFL_DEF_F2I_(i, o) \
  MFL_T_##o Mfl_FloatToIntCvrt_##i##_##o(float32 v) { return Mfl_Prv_FloatToIntCvrt_##i##_##o##_Inl(v); }
#define MFL_DEF_I2F_(i, o) \
  float32 Mfl_IntToFloatCvrt_##i##_##o(MFL_T_##i v) { return Mfl_Prv_IntToFloatCvrt_##i##_##o##_Inl(v); }

extern "C" {

// Sine and cosine each run the full rotation and drop the other result.
float32 Mfl_Sin_f32(float32 value) { return Mfl_Prv_Sin_f32_Inl(value); }
float32 Mfl_Cos_f32(float32 value) { return Mfl_Prv_Cos_f32_Inl(value); }
// The quotient of both results grows steeply near odd multiples of pi/2. NaN or infinity as input
// gives NaN.
float32 Mfl_Tan_f32(float32 value) { return Mfl_Prv_Tan_f32_Inl(value); }
float32 Mfl_ArcSin_f32(float32 value) { return Mfl_Prv_ArcSin_f32_Inl(value); }
float32 Mfl_ArcCos_f32(float32 value) { return Mfl_Prv_ArcCos_f32_Inl(value); }
float32 Mfl_ArcTan_f32(float32 value) { return Mfl_Prv_ArcTan_f32_Inl(value); }
// The first argument is the ordinate y and the second the abscissa x; swapping them mirrors the
// angle about the diagonal.
float32 Mfl_ArcTan2_f32(float32 X1_f32, float32 X2_f32) { return Mfl_Prv_ArcTan2_f32_Inl(X1_f32, X2_f32); }
float32 Mfl_Exp_f32(float32 ValValue) { return Mfl_Prv_Exp_f32_Inl(ValValue); }
float32 Mfl_Log_f32(float32 ValValue) { return Mfl_Prv_Log_f32_Inl(ValValue); }
float32 Mfl_Pow_f32(float32 ValBase, float32 ValExp) { return Mfl_Prv_Pow_f32_Inl(ValBase, ValExp); }
// Negative input and NaN give 0 rather than NaN.
float32 Mfl_Sqrt_f32(float32 ValValue) { return Mfl_Prv_Sqrt_f32_Inl(ValValue); }
float32 Mfl_Hypot_f32f32_f32(float32 x_value, float32 y_value) {
  return Mfl_Prv_Hypot_f32f32_f32_Inl(x_value, y_value);
}
float32 Mfl_Ceil_f32(float32 ValValue) { return Mfl_Prv_Ceil_f32_Inl(ValValue); }
float32 Mfl_Floor_f32(float32 ValValue) { return Mfl_Prv_Floor_f32_Inl(ValValue); }
float32 Mfl_Trunc_f32(float32 ValValue) { return Mfl_Prv_Trunc_f32_Inl(ValValue); }
// Ties above 1 go toward zero, so 2.5 gives 2.
float32 Mfl_Round_f32(float32 ValValue) { return Mfl_Prv_Round_f32_Inl(ValValue); }
sint8 Mfl_Sign_f32(float32 ValValue) { return Mfl_Prv_Sign_f32_Inl(ValValue); }

// The member lists call the given macro once per type pair. They are expanded inside the extern
// "C" block so that the generated functions get C linkage like the others.
MFL_CVRT_F2I_MEMBERS(MFL_DEF_CVRT_F2I_)
MFL_CVRT_I2F_MEMBERS(MFL_DEF_CVRT_I2F_)
MFL_F2I_MEMBERS(MFL_DEF_F2I_)
MFL_I2F_MEMBERS(MFL_DEF_I2F_)

void Mfl_GetVersionInfo(Std_VersionInfoType* versionInfo) {
  // A null pointer makes the call a no-op; otherwise the whole structure is overwritten.
  if (versionInfo == nullptr) {
    return;
  }
  *versionInfo = Std_VersionInfoType{MFL_VENDOR_ID, MFL_MODULE_ID, MFL_SW_MAJOR_VERSION, MFL_SW_MINOR_VERSION,
                                     MFL_SW_PATCH_VERSION};
}

// The proportional part has no memory: the output is written through the pointer on each call,
// which must therefore be valid.
void Mfl_PCalc(float32 X_f32, float32* P_pf32, float32 K_f32) { Mfl_Prv_PCalc_Inl(X_f32, P_pf32, K_f32); }
// The state carries the sum and the last input between calls, so each controller instance needs
// its own, set to start values before the first call.
void Mfl_ICalc(float32 X_f32, Mfl_StateI_Type* State_cpst, float32 K_f32, float32 dT_f32) {
  Mfl_Prv_ICalc_Inl(X_f32, State_cpst, K_f32, dT_f32);
}
void Mfl_ILimCalc(float32 X_f32, Mfl_StateI_Type* State_cpst, float32 K_f32, const Mfl_Limits_Type* Limit_cpst,
                  float32 dT_f32) {
  // The limits come after the gain here and before the step time, in the same order as in the
  // other limited controllers.
  Mfl_Prv_ILimCalc_Inl(X_f32, State_cpst, K_f32, Limit_cpst, dT_f32);
}
// The step time is a divisor in the derivative part and must not be 0.
void Mfl_PDCalc(float32 X_f32, Mfl_StatePD_Type* State_cpst, const Mfl_ParamPD_Type* Param_cpst, float32 dT_f32) {
  Mfl_Prv_PDCalc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
void Mfl_PITyp1Calc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                    float32 dT_f32) {
  // Typ1 integrates the previous input, Typ2 the current one; both work on the same state type.
  Mfl_Prv_PITyp1Calc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
void Mfl_PITyp2Calc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                    float32 dT_f32) {
  Mfl_Prv_PITyp2Calc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
void Mfl_PITyp1LimCalc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                       const Mfl_Limits_Type* Limit_cpst, float32 dT_f32) {
  // The limited value is what stays in the state, so the next increment starts from the limit.
  Mfl_Prv_PITyp1LimCalc_Inl(X_f32, State_cpst, Param_cpst, Limit_cpst, dT_f32);
}
void Mfl_PITyp2LimCalc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                       const Mfl_Limits_Type* Limit_cpst, float32 dT_f32) {
  Mfl_Prv_PITyp2LimCalc_Inl(X_f32, State_cpst, Param_cpst, Limit_cpst, dT_f32);
}
void Mfl_PIDTyp1Calc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                     float32 dT_f32) {
  // The output is built from increments, so the state must keep the last two inputs as well as the
  // output.
  Mfl_Prv_PIDTyp1Calc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
void Mfl_PIDTyp2Calc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                     float32 dT_f32) {
  Mfl_Prv_PIDTyp2Calc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
void Mfl_PIDTyp1LimCalc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                        const Mfl_Limits_Type* Limit_cpst, float32 dT_f32) {
  Mfl_Prv_PIDTyp1LimCalc_Inl(X_f32, State_cpst, Param_cpst, Limit_cpst, dT_f32);
}
void Mfl_PIDTyp2LimCalc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                        const Mfl_Limits_Type* Limit_cpst, float32 dT_f32) {
  Mfl_Prv_PIDTyp2LimCalc_Inl(X_f32, State_cpst, Param_cpst, Limit_cpst, dT_f32);
}
// The caller passes the weight of the old output, not a time constant, so it has to match the call
// interval.
void Mfl_PT1Calc(float32 X_f32, Mfl_StatePT1_Type* State_cpst, float32 K_f32, float32 TeQ_f32) {
  Mfl_Prv_PT1Calc_Inl(X_f32, State_cpst, K_f32, TeQ_f32);
}
void Mfl_DT1Typ1Calc(float32 X_f32, Mfl_StateDT1Typ1_Type* State_cpst, float32 K_f32, float32 TeQ_f32,
                     float32 dT_f32) {
  Mfl_Prv_DT1Typ1Calc_Inl(X_f32, State_cpst, K_f32, TeQ_f32, dT_f32);
}
void Mfl_DT1Typ2Calc(float32 X_f32, Mfl_StateDT1Typ2_Type* State_cpst, float32 K_f32, float32 TeQ_f32,
                     float32 dT_f32) {
  Mfl_Prv_DT1Typ2Calc_Inl(X_f32, State_cpst, K_f32, TeQ_f32, dT_f32);
}
// The state moves toward X by at most one slope step per call, and its direction flag reads 1, -1
// or 0 for rising, falling or arrived.
void Mfl_RampCalc(float32 X_f32, Mfl_StateRamp_Type* State_cpst, const Mfl_ParamRamp_Type* Param_cpst,
                  float32 dT_f32) {
  Mfl_Prv_RampCalc_Inl(X_f32, State_cpst, Param_cpst, dT_f32);
}
// Param is more than a parameter set: its write pointer and leftover time change with the calls,
// so each delayed signal needs its own structure and buffer.
float32 Mfl_DeadTime_f32_f32(float32 X, float32 DelayTime, float32 StepTime, Mfl_DeadTimeParam_Type* Param) {
  return Mfl_Prv_DeadTime_f32_f32_Inl(X, DelayTime, StepTime, Param);
}
// Param is only read, although it is not declared const here. State holds the accepted level and
// the running timer.
boolean Mfl_Debounce_u8_u8(boolean X, Mfl_DebounceState_Type* State, Mfl_DebounceParam_Type* Param, float32 dT) {
  return Mfl_Prv_Debounce_u8_u8_Inl(X, State, Param, dT);
}
// The array is reordered in place, with a cost that grows with the square of Num.
void Mfl_SortAscend_f32(float32* Array, uint16 Num) { Mfl_Prv_SortAscend_f32_Inl(Array, Num); }
void Mfl_SortDescend_f32(float32* Array, uint16 Num) { Mfl_Prv_SortDescend_f32_Inl(Array, Num); }
// The caller's array is left sorted, so a sample history that must keep its order should be passed
// as a copy.
float32 Mfl_MedianSort_f32_f32(float32* Array, uint8 N) { return Mfl_Prv_MedianSort_f32_f32_Inl(Array, N); }

}  // extern "C"
