/* Floating-point library: elementary functions, rounding and conversions,
 * controllers, filters and signal functions, all in float32 arithmetic with
 * small constant tables and no mathematics library.
 *
 * Each public function forwards to its inline routine Mfl_Prv_<name>_Inl
 * (Mfl_Prv.h). */
#ifndef MFL_H
#define MFL_H

#include "Std_Types.h"

#define MFL_MODULE_ID         210u
#define MFL_VENDOR_ID         0x7FFFu
#define MFL_SW_MAJOR_VERSION  2u
#define MFL_SW_MINOR_VERSION  0u
#define MFL_SW_PATCH_VERSION  0u

/* Gives access to the bit pattern of a float32 without a numeric conversion: 1.0f reads as
   0x3F800000 through u32, whereas a cast would give 1. */
typedef union {
  float32 f32;
  uint32 u32;
} Mfl_f32u32u;

/* The state types hold what a function carries from one call to the next, so each controller or
   filter instance needs its own object. No initialiser is declared here; the caller sets the
   starting values. Types with equal layout are still distinct, which lets the compiler notice a
   state passed to the wrong function. */
typedef struct { float32 X1; float32 Y1; } Mfl_StateI_Type;
typedef struct { float32 X1; float32 Y1; } Mfl_StatePD_Type;
typedef struct { float32 X1; float32 Y1; } Mfl_StatePI_Type;
typedef struct { float32 X1; float32 Y1; } Mfl_StatePT1_Type;
typedef struct { float32 X1; float32 Y1; } Mfl_StateDT1Typ2_Type;
typedef struct { float32 X1; float32 X2; float32 Y1; } Mfl_StatePID_Type;
/* One value larger than the Typ2 state, so the two DT1 forms cannot share a state object. */
typedef struct { float32 X1; float32 X2; float32 Y1; } Mfl_StateDT1Typ1_Type;
/* Parameter sets are passed to the controllers as pointers to const, so several instances can
   share one set. */
typedef struct { float32 K_C; float32 Tv_C; } Mfl_ParamPD_Type;
typedef struct { float32 K_C; float32 Tnrec_C; } Mfl_ParamPI_Type;
/* Tnrec_C is third here but second in Mfl_ParamPI_Type, so a positional initialiser does not carry
   over: {2.0f, 0.1f, 0.5f} sets Tv_C to 0.1 and Tnrec_C to 0.5. */
typedef struct { float32 K_C; float32 Tv_C; float32 Tnrec_C; } Mfl_ParamPID_Type;
typedef struct { float32 Min_C; float32 Max_C; } Mfl_Limits_Type;
typedef struct { float32 State; sint8 Dir; sint8 Switch; } Mfl_StateRamp_Type;
typedef struct { float32 SlopePos; float32 SlopeNeg; } Mfl_ParamRamp_Type;
/* Holds pointers, not samples: the caller owns the memory behind them and must keep it alive as
   long as the structure is used. Copying the structure copies the pointers only, so both copies
   work on the same memory. */
typedef struct {
  float32 dsintStatic;
  float32* lszStatic;
  float32* dtbufBegStatic;
  float32* dtbufEndStatic;
} Mfl_DeadTimeParam_Type;
typedef struct { boolean XOld; float32 Timer; } Mfl_DebounceState_Type;
typedef struct { float32 TimeHighLow; float32 TimeLowHigh; } Mfl_DebounceParam_Type;

/* Conversion members: X(in, out) for the radix-point and the truncating
 * families. */
#define MFL_CVRT_F2I_MEMBERS(X) X(f32, u32) X(f32, s32) X(f32, u16) X(f32, s16)
/* The lists with a radix point stop at 16 bits; the 8-bit types appear only in the truncating
   families below. */
#define MFL_CVRT_I2F_MEMBERS(X) X(u32, f32) X(s32, f32) X(u16, f32) X(s16, f32)
#define MFL_F2I_MEMBERS(X) X(f32, u32) X(f32, s32) X(f32, u16) X(f32, s16) X(f32, u8) X(f32, s8)
#define MFL_I2F_MEMBERS(X) X(u32, f32) X(s32, f32) X(u16, f32) X(s16, f32) X(u8, f32) X(s8, f32)

/* Maps a member suffix to its type, so one list entry yields both name and signature: (f32, u16)
   in MFL_F2I_MEMBERS declares uint16 Mfl_FloatToIntCvrt_f32_u16(float32 ValFloat). A suffix added
   to a list needs an alias here. */
#define MFL_T_u8  uint8
#define MFL_T_s8  sint8
#define MFL_T_u16 uint16
#define MFL_T_s16 sint16
#define MFL_T_u32 uint32
#define MFL_T_s32 sint32
#define MFL_T_f32 float32

#ifdef __cplusplus
extern "C" {
#endif

float32 Mfl_Sin_f32(float32 value);
float32 Mfl_Cos_f32(float32 value);
float32 Mfl_Tan_f32(float32 value);
float32 Mfl_ArcSin_f32(float32 value);
float32 Mfl_ArcCos_f32(float32 value);
float32 Mfl_ArcTan_f32(float32 value);
float32 Mfl_ArcTan2_f32(float32 X1_f32, float32 X2_f32);
float32 Mfl_Exp_f32(float32 ValValue);
float32 Mfl_Log_f32(float32 ValValue);
float32 Mfl_Pow_f32(float32 ValBase, float32 ValExp);
float32 Mfl_Sqrt_f32(float32 ValValue);
float32 Mfl_Hypot_f32f32_f32(float32 x_value, float32 y_value);
/* The four rounding functions return float32; an integer type comes only from the conversion
   functions. */
float32 Mfl_Ceil_f32(float32 ValValue);
float32 Mfl_Floor_f32(float32 ValValue);
float32 Mfl_Trunc_f32(float32 ValValue);
float32 Mfl_Round_f32(float32 ValValue);
sint8 Mfl_Sign_f32(float32 ValValue);

/* The semicolon belongs to the macro, because the member lists put nothing between their entries. */
#define MFL_DECL_CVRT_F2I_(i, o) MFL_T_##o Mfl_Cvrt_##i##_##o(float32 ValFloat, sint16 ValFixedExponent);
#define MFL_DECL_CVRT_I2F_(i, o) float32 Mfl_Cvrt_##i##_##o(MFL_T_##i ValFixedInteger, sint16 ValFixedExponent);
#define MFL_DECL_F2I_(i, o) MFL_T_##o Mfl_FloatToIntCvrt_##i##_##o(float32 ValFloat);
#define MFL_DECL_I2F_(i, o) float32 Mfl_IntToFloatCvrt_##i##_##o(MFL_T_##i ValInteger);
MFL_CVRT_F2I_MEMBERS(MFL_DECL_CVRT_F2I_)
MFL_CVRT_I2F_MEMBERS(MFL_DECL_CVRT_I2F_)
MFL_F2I_MEMBERS(MFL_DECL_F2I_)
MFL_I2F_MEMBERS(MFL_DECL_I2F_)

void Mfl_GetVersionInfo(Std_VersionInfoType* versionInfo);

/* Keeps no state: the result goes to *P_pf32. The other Calc functions return nothing either and
   can hand back their result only through State_cpst. */
void Mfl_PCalc(float32 X_f32, float32* P_pf32, float32 K_f32);
/* The step dT_f32 is an argument of each call and is not kept in the state structure. */
void Mfl_ICalc(float32 X_f32, Mfl_StateI_Type* State_cpst, float32 K_f32, float32 dT_f32);
void Mfl_ILimCalc(float32 X_f32, Mfl_StateI_Type* State_cpst, float32 K_f32, const Mfl_Limits_Type* Limit_cpst,
                  float32 dT_f32);
void Mfl_PDCalc(float32 X_f32, Mfl_StatePD_Type* State_cpst, const Mfl_ParamPD_Type* Param_cpst, float32 dT_f32);
void Mfl_PITyp1Calc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                    float32 dT_f32);
void Mfl_PITyp2Calc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                    float32 dT_f32);
/* Takes the same state and parameter types as the form without limits, so only the limits argument
   is added. */
void Mfl_PITyp1LimCalc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                       const Mfl_Limits_Type* Limit_cpst, float32 dT_f32);
void Mfl_PITyp2LimCalc(float32 X_f32, Mfl_StatePI_Type* State_cpst, const Mfl_ParamPI_Type* Param_cpst,
                       const Mfl_Limits_Type* Limit_cpst, float32 dT_f32);
void Mfl_PIDTyp1Calc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                     float32 dT_f32);
void Mfl_PIDTyp2Calc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                     float32 dT_f32);
void Mfl_PIDTyp1LimCalc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                        const Mfl_Limits_Type* Limit_cpst, float32 dT_f32);
void Mfl_PIDTyp2LimCalc(float32 X_f32, Mfl_StatePID_Type* State_cpst, const Mfl_ParamPID_Type* Param_cpst,
                        const Mfl_Limits_Type* Limit_cpst, float32 dT_f32);
/* Has no dT_f32, unlike the DT1 functions, so the effect of the step time must already be
   contained in the arguments. */
void Mfl_PT1Calc(float32 X_f32, Mfl_StatePT1_Type* State_cpst, float32 K_f32, float32 TeQ_f32);
/* K_f32, TeQ_f32 and dT_f32 are neighbours of one type; the compiler cannot notice a swap. */
void Mfl_DT1Typ1Calc(float32 X_f32, Mfl_StateDT1Typ1_Type* State_cpst, float32 K_f32, float32 TeQ_f32,
                     float32 dT_f32);
void Mfl_DT1Typ2Calc(float32 X_f32, Mfl_StateDT1Typ2_Type* State_cpst, float32 K_f32, float32 TeQ_f32,
                     float32 dT_f32);
void Mfl_RampCalc(float32 X_f32, Mfl_StateRamp_Type* State_cpst, const Mfl_ParamRamp_Type* Param_cpst,
                  float32 dT_f32);
float32 Mfl_DeadTime_f32_f32(float32 X, float32 DelayTime, float32 StepTime, Mfl_DeadTimeParam_Type* Param);
boolean Mfl_Debounce_u8_u8(boolean X, Mfl_DebounceState_Type* State, Mfl_DebounceParam_Type* Param, float32 dT);
/* Sorts in place, overwriting the caller's order; Num is limited to 65535 elements. */
void Mfl_SortAscend_f32(float32* Array, uint16 Num);
void Mfl_SortDescend_f32(float32* Array, uint16 Num);
/* Array is not const, so pass a copy where the order of the samples still matters. N is limited to
   255. */
float32 Mfl_MedianSort_f32_f32(float32* Array, uint8 N);

#ifdef __cplusplus
}
#endif

#endif /* MFL_H */
