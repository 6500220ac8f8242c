/* Fixed-point arithmetic library: saturating division, multiply-divide,
 * radix-point and shift functions on 8-, 16- and 32-bit integers.
 *
 * Names: Mfx_<Op>_<input mnemonics in parameter order>_<result mnemonic>,
 * mnemonics u8 s8 u16 s16 u32 s32 (in the shift families the u8 before the
 * result is the type of the shift). Every result is the exact value of the
 * operation (quotients truncated toward zero, rounded half away from zero by
 * the R families, floored by MulShRight), clamped to the result type; nothing
 * wraps. A zero divisor gives the largest value of the result type when the
 * dividend (the product for the multiply-divide families) is zero or
 * positive, the smallest when it is negative. Exponents and shifts of any
 * value give the exact saturated result.
 *
 * Each public function forwards to its inline routine Mfx_Prv_<name>_Inl
 * (Mfx_Prv.h), which the other math libraries compile into their own code.
 * The members are listed once, in the tables below. */
#ifndef MFX_H
#define MFX_H

#include "Std_Types.h"

#define MFX_MODULE_ID         211u
#define MFX_VENDOR_ID         0x7FFFu
#define MFX_SW_MAJOR_VERSION  2u
#define MFX_SW_MINOR_VERSION  0u
#define MFX_SW_PATCH_VERSION  0u

/* 64-bit intermediates, also as a pair of 32-bit words (low word first). */
typedef sint64 Mfx_sint64;
typedef uint64 Mfx_uint64;
typedef struct {
  uint32 l;
  sint32 h;
} Mfx_sint64s;
typedef struct {
  uint32 l;
  uint32 h;
} Mfx_uint64s;
typedef union {
  Mfx_sint64 v;
  Mfx_sint64s s;
} Mfx_sint64u;
typedef union {
  Mfx_uint64 v;
  Mfx_uint64s s;
} Mfx_uint64u;

/* The type of a mnemonic: MFX_T_##m expands to it. */
#define MFX_T_u8  uint8
#define MFX_T_s8  sint8
#define MFX_T_u16 uint16
#define MFX_T_s16 sint16
#define MFX_T_u32 uint32
#define MFX_T_s32 sint32

/* ---- member tables ------------------------------------------------------
 * Two inputs x_value, y_value: X(Op, x, y, result). */
#define MFX_R6_(X, Op, x, y) X(Op, x, y, s8) X(Op, x, y, u8) X(Op, x, y, s16) \
  X(Op, x, y, u16) X(Op, x, y, s32) X(Op, x, y, u32)

#define MFX_DIV_MEMBERS(X)                                                  \
  MFX_R6_(X, Div, s32, s32) MFX_R6_(X, Div, s32, u32)                       \
  MFX_R6_(X, Div, u32, s32) MFX_R6_(X, Div, u32, u32)

#define MFX_RDIV_MEMBERS(X)                                                 \
  X(RDiv, s16, u16, s8) X(RDiv, s16, u16, u8) X(RDiv, s32, s16, s16)        \
  MFX_R6_(X, RDiv, s32, s32) MFX_R6_(X, RDiv, s32, u32)                     \
  X(RDiv, u16, s16, s8) X(RDiv, u16, s16, u8)                               \
  X(RDiv, u16, u16, s8) X(RDiv, u16, u16, u8) X(RDiv, u16, u16, s16)        \
  MFX_R6_(X, RDiv, u32, s32) X(RDiv, u32, u16, u32)                         \
  MFX_R6_(X, RDiv, u32, u32) X(RDiv, u8, u8, s8)

/* Three inputs x_value, y_value, z_value: X(Op, x, y, z, result). */
#define MFX_MULDIV12_(X, Op)                                                \
  X(Op, s32, s32, s32, s16) X(Op, s32, s32, s32, s32)                       \
  X(Op, s32, s32, s32, u16) X(Op, s32, s32, u32, s32)                       \
  X(Op, s32, u32, s32, s32) X(Op, s32, u32, u32, s32)                       \
  X(Op, u32, s32, s32, u32) X(Op, u32, s32, u32, u32)                       \
  X(Op, u32, u32, s32, u32) X(Op, u32, u32, u16, u16)                       \
  X(Op, u32, u32, u32, u16) X(Op, u32, u32, u32, u32)

#define MFX_MULDIV_MEMBERS(X) MFX_MULDIV12_(X, MulDiv)

#define MFX_RMULDIV_MEMBERS(X)                                              \
  MFX_MULDIV12_(X, RMulDiv)                                                 \
  X(RMulDiv, u16, s16, s16, s16) X(RMulDiv, u16, s16, s16, u16)             \
  X(RMulDiv, u16, s16, u16, s16) X(RMulDiv, u16, s16, u16, u16)             \
  X(RMulDiv, u32, s32, s32, s32) X(RMulDiv, u32, s32, u32, s32)

/* x, sint16 a, sint16 c: X(x, result). */
#define MFX_CONVERTP2_MEMBERS(X)                                            \
  X(s16, s32) X(s16, s8) X(s32, s16) X(s8, s16)                             \
  X(u16, u32) X(u16, u8) X(u32, u16) X(u8, u16)

/* x, y, sint16 a, b, c: X(Op, x, y, result). */
#define MFX_P2_MEMBERS(X)                                                   \
  X(DivP2, s32, s32, s32) X(DivP2, s32, s32, u32)                           \
  X(DivP2, s32, u32, s32) X(DivP2, s32, u32, u32)                           \
  X(DivP2, u32, s32, s32) X(DivP2, u32, s32, u32)                           \
  X(DivP2, u32, u32, s32) X(DivP2, u32, u32, u32)                           \
  X(MulP2, s32, s32, s32) X(MulP2, s32, s32, u32)                           \
  X(MulP2, u32, s32, s32) X(MulP2, u32, s32, u32)                           \
  X(MulP2, u32, u32, s32) X(MulP2, u32, u32, u32)

/* x_value, y_value, uint8 shift: X(Op, x, y, result). */
#define MFX_SHIFT_MEMBERS(X)                                                \
  MFX_R6_(X, DivShLeft, s32, s32) MFX_R6_(X, DivShLeft, s32, u32)           \
  MFX_R6_(X, DivShLeft, u32, s32) MFX_R6_(X, DivShLeft, u32, u32)           \
  MFX_R6_(X, MulShRight, s32, s32) MFX_R6_(X, MulShRight, u32, s32)         \
  MFX_R6_(X, MulShRight, u32, u32)

/* ---- public functions --------------------------------------------------- */
#define MFX_DECL_XY_(Op, tx, ty, tr) \
  MFX_T_##tr Mfx_##Op##_##tx##ty##_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value);
#define MFX_DECL_XYZ_(Op, tx, ty, tz, tr)                          \
  MFX_T_##tr Mfx_##Op##_##tx##ty##tz##_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value, \
                                            MFX_T_##tz z_value);
#define MFX_DECL_CONVERTP2_(tx, tr) \
  MFX_T_##tr Mfx_ConvertP2_##tx##_##tr(MFX_T_##tx x, sint16 a, sint16 c);
#define MFX_DECL_P2_(Op, tx, ty, tr) \
  MFX_T_##tr Mfx_##Op##_##tx##ty##_##tr(MFX_T_##tx x, MFX_T_##ty y, sint16 a, sint16 b, sint16 c);
#define MFX_DECL_SHIFT_(Op, tx, ty, tr) \
  MFX_T_##tr Mfx_##Op##_##tx##ty##u8_##tr(MFX_T_##tx x_value, MFX_T_##ty y_value, uint8 shift);

#ifdef __cplusplus
extern "C" {
#endif

MFX_DIV_MEMBERS(MFX_DECL_XY_)
MFX_RDIV_MEMBERS(MFX_DECL_XY_)
MFX_MULDIV_MEMBERS(MFX_DECL_XYZ_)
MFX_RMULDIV_MEMBERS(MFX_DECL_XYZ_)
MFX_CONVERTP2_MEMBERS(MFX_DECL_CONVERTP2_)
MFX_P2_MEMBERS(MFX_DECL_P2_)
MFX_SHIFT_MEMBERS(MFX_DECL_SHIFT_)

/* Fills vendor id, module id 211 and version 2.0.0; a NULL pointer is
 * ignored. */
void Mfx_GetVersionInfo(Std_VersionInfoType* versionInfo);

#ifdef __cplusplus
}
#endif

#endif
