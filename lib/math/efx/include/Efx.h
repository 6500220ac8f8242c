/* Extended fixed-point library: integrator, PI and PID controllers and the
 * first-order lag (one sampling step each, state in caller-owned records),
 * slew rate, dead time, sorts, median and square root, and sine, cosine,
 * arc sine, arc cosine and e^-x on integers.
 *
 * Every public function forwards to its inline routine Efx_Prv_<name>_Inl
 * (Efx_Prv.h). Controller outputs are Y1 / 65536. */
#ifndef EFX_H
#define EFX_H

#include "Mfx.h"

#define EFX_MODULE_ID         208u
#define EFX_VENDOR_ID         0x7FFFu
#define EFX_SW_MAJOR_VERSION  2u
#define EFX_SW_MINOR_VERSION  0u
#define EFX_SW_PATCH_VERSION  0u

/* 64-bit intermediates, also as a pair of 32-bit words (low word first). */
typedef sint64 Efx_sint64;
typedef uint64 Efx_uint64;
typedef union {
  Efx_sint64 v;
  struct {
    uint32 l;
    sint32 h;
  } s;
} Efx_sint64u;
typedef union {
  Efx_uint64 v;
  struct {
    uint32 l;
    uint32 h;
  } s;
} Efx_uint64u;

/* ---- controller records ---------------------------------------------- */
typedef struct {
  sint32 X1;
  sint32 Y1;
} Efx_StateI_Type;
typedef struct {
  sint32 X1;
  sint32 Y1;
} Efx_StatePI_Type;
typedef struct {
  sint32 X1;
  sint32 X2;
  sint32 Y1;
} Efx_StatePID_Type;
typedef struct {
  sint32 X1;
  sint32 Y1;
} Efx_StatePT1_Type;
typedef struct {
  sint32 K_C;
  sint32 Tnrec_C;
} Efx_ParamPI_Type;
typedef struct {
  sint32 K_C;
  sint32 Tv_C;
  sint32 Tnrec_C;
} Efx_ParamPID_Type;
typedef struct {
  sint32 Min_C;
  sint32 Max_C;
} Efx_Limits_Type;

/* ---- delay line --------------------------------------------------------- */
typedef struct {
  sint32 dsintStatic;      /* time carried over from the previous call */
  sint16* lszStatic;       /* current position, the next element written */
  sint16* dtbufBegStatic;  /* first element of the buffer */
  sint16* dtbufEndStatic;  /* last element of the buffer */
} Efx_DeadTimeParam_Type;

/* The element types of the sorts and the median: X(mnemonic). */
#define EFX_SORT_TYPES(X) X(s8) X(u8) X(s16) X(u16) X(s32) X(u32)

#ifdef __cplusplus
extern "C" {
#endif

/* ---- controllers -------------------------------------------------------- */
void Efx_ICalc(sint32 X_s32, Efx_StateI_Type* State_cpst, sint32 K_s32, sint32 dT_s32);
void Efx_ILimCalc(sint32 X_s32, Efx_StateI_Type* State_cpst, sint32 K_s32, const Efx_Limits_Type* Limit_cpst,
                  sint32 dT_s32);
void Efx_PITyp1Calc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst, sint32 dT_s32);
void Efx_PITyp2Calc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst, sint32 dT_s32);
void Efx_PITyp1LimCalc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst,
                       const Efx_Limits_Type* Limit_cpst, sint32 dT_s32);
void Efx_PITyp2LimCalc(sint32 X_s32, Efx_StatePI_Type* State_cpst, const Efx_ParamPI_Type* Param_cpst,
                       const Efx_Limits_Type* Limit_cpst, sint32 dT_s32);
void Efx_PIDTyp1Calc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                     sint32 dT_s32);
void Efx_PIDTyp2Calc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                     sint32 dT_s32);
void Efx_PIDTyp1LimCalc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                        const Efx_Limits_Type* Limit_cpst, sint32 dT_s32);
void Efx_PIDTyp2LimCalc(sint32 X_s32, Efx_StatePID_Type* State_cpst, const Efx_ParamPID_Type* Param_cpst,
                        const Efx_Limits_Type* Limit_cpst, sint32 dT_s32);
void Efx_PT1Calc(sint32 X_s32, Efx_StatePT1_Type* State_cpst, sint32 K_s32, sint32 TeQ_s32);

/* ---- signal functions --------------------------------------------------- */
void Efx_SlewRate_s16(uint16 limit_pos, sint16 input, uint16 limit_neg, sint16* output, uint8* init);
void Efx_SlewRate_s32(uint32 limit_pos, sint32 input, uint32 limit_neg, sint32* output, uint8* init);
void Efx_SlewRate_u16(uint16 limit_pos, uint16 input, uint16 limit_neg, uint16* output, uint8* init);
void Efx_SlewRate_u32(uint32 limit_pos, uint32 input, uint32 limit_neg, uint32* output, uint8* init);
sint16 Efx_DeadTime_s16_s16(sint16 X, sint32 DelayTime, sint32 StepTime, Efx_DeadTimeParam_Type* Param);
#define EFX_DECL_SORT_(m)                                        \
  void Efx_SortAscend_##m(MFX_T_##m* Array, uint16 Num);         \
  void Efx_SortDescend_##m(MFX_T_##m* Array, uint16 Num);        \
  MFX_T_##m Efx_MedianSort_##m##_##m(MFX_T_##m* Array, uint8 Num);
EFX_SORT_TYPES(EFX_DECL_SORT_)
#undef EFX_DECL_SORT_
uint8 Efx_Sqrt_u8_u8(uint8 x_value);
uint16 Efx_Sqrt_u16_u16(uint16 x_value);
uint32 Efx_Sqrt_u32_u32(uint32 x_value);
/* Fills vendor id, module id 208 and version 2.0.0; a NULL pointer is
 * ignored. */
void Efx_GetVersionInfo(Std_VersionInfoType* versionInfo);

/* ---- sine to exponential -------------------------------------------------
 * Angles: 32768 = pi (16 bits), 128 = pi (8 bits), 2^31 = pi (32 bits).
 * Arc sine inputs: 2^31 = 1 (32 bits), results 2147483647 = pi/2; arc
 * cosine results 0 .. 4294967294 = pi. Exp: e^-x, 65536 = 1.0. */
sint16 Efx_Sin_s16_s16(sint16 x_value);
sint16 Efx_Cos_s16_s16(sint16 x_value);
sint8 Efx_Sin_s8_s8(sint8 x_value);
sint8 Efx_Cos_s8_s8(sint8 x_value);
sint32 Efx_Sin_s32_s32(sint32 x_value);
sint32 Efx_Cos_s32_s32(sint32 x_value);
sint32 Efx_Arcsin_s32_s32(sint32 x_value);
sint16 Efx_Arcsin_s16_s16(sint16 x_value);
sint8 Efx_Arcsin_s8_s8(sint8 x_value);
uint32 Efx_Arccos_s32_u32(sint32 x_value);
uint16 Efx_Arccos_s16_u16(sint16 x_value);
uint8 Efx_Arccos_s8_u8(sint8 x_value);
sint32 Efx_Exp_s32_s32(sint32 Value1);

#ifdef __cplusplus
}
#endif

#endif
