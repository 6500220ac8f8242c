/* Bit-function library: the version service, and the bit routines that
 * Com and the signal layer compile into their own code.
 *
 * Bit 0 is the least significant bit. A field is BitLn bits starting at bit
 * BitStartPn; the part of a field beyond the width of the data does not
 * exist: a position at or beyond the width reads 0 and is not written, a
 * field reaching past the top is cut there, and a length of 0 reads 0 and
 * writes nothing. A written field takes the low bits of the pattern. */
#ifndef BFX_H
#define BFX_H

#include "Std_Types.h"

#define BFX_MODULE_ID         205u
#define BFX_VENDOR_ID         0x7FFFu
#define BFX_SW_MAJOR_VERSION  2u
#define BFX_SW_MINOR_VERSION  0u
#define BFX_SW_PATCH_VERSION  0u

#ifdef __cplusplus
extern "C" {
#endif

/* Fills vendor id, module id 205 and version 2.0.0; a NULL pointer is
 * ignored. */
void Bfx_GetVersionInfo(Std_VersionInfoType* versionInfo);

#ifdef __cplusplus
}
#endif

/* Mask of the field within a value of width bits (0 for an empty field). */
static inline uint32 Bfx_Prv_FieldMask_Inl(uint8 width, uint8 BitStartPn, uint8 BitLn) {
  const uint32 all = (1u << width) - 1u;
  if ((BitStartPn >= width) || (BitLn == 0u)) {
    return 0u;
  }
  return (BitLn >= width) ? (all & (all << BitStartPn)) : (all & (((1u << BitLn) - 1u) << BitStartPn));
}

/* Bit BitPn of Data, as 0 or 1. */
static inline boolean Bfx_Prv_GetBit_u8u8_u8_Inl(uint8 Data, uint8 BitPn) {
  return (boolean)((BitPn < 8u) ? ((Data >> BitPn) & 1u) : 0u);
}
static inline boolean Bfx_Prv_GetBit_u16u8_u8_Inl(uint16 Data, uint8 BitPn) {
  return (boolean)((BitPn < 16u) ? ((Data >> BitPn) & 1u) : 0u);
}

/* The field, shifted down to bit 0. */
static inline uint8 Bfx_Prv_GetBits_u8u8u8_u8_Inl(uint8 Data, uint8 BitStartPn, uint8 BitLn) {
  return (uint8)((Data & Bfx_Prv_FieldMask_Inl(8u, BitStartPn, BitLn)) >> (BitStartPn & 7u));
}
static inline uint16 Bfx_Prv_GetBits_u16u8u8_u16_Inl(uint16 Data, uint8 BitStartPn, uint8 BitLn) {
  return (uint16)((Data & Bfx_Prv_FieldMask_Inl(16u, BitStartPn, BitLn)) >> (BitStartPn & 15u));
}

/* Bit BitPn of *Data set when Status is nonzero, cleared otherwise. */
static inline void Bfx_Prv_PutBit_u8u8u8_Inl(uint8* Data, uint8 BitPn, boolean Status) {
  const uint32 m = Bfx_Prv_FieldMask_Inl(8u, BitPn, 1u);
  *Data = (uint8)((Status != 0u) ? (*Data | m) : (*Data & ~m));
}
static inline void Bfx_Prv_PutBit_u16u8u8_Inl(uint16* Data, uint8 BitPn, boolean Status) {
  const uint32 m = Bfx_Prv_FieldMask_Inl(16u, BitPn, 1u);
  *Data = (uint16)((Status != 0u) ? (*Data | m) : (*Data & ~m));
}

/* The field of *Data replaced by the low bits of Pattern. */
static inline void Bfx_Prv_PutBits_u8u8u8u8_Inl(uint8* Data, uint8 BitStartPn, uint8 BitLn, uint8 Pattern) {
  const uint32 m = Bfx_Prv_FieldMask_Inl(8u, BitStartPn, BitLn);
  *Data = (uint8)((*Data & ~m) | (((uint32)Pattern << (BitStartPn & 7u)) & m));
}
static inline void Bfx_Prv_PutBits_u16u8u8u16_Inl(uint16* Data, uint8 BitStartPn, uint8 BitLn, uint16 Pattern) {
  const uint32 m = Bfx_Prv_FieldMask_Inl(16u, BitStartPn, BitLn);
  *Data = (uint16)((*Data & ~m) | (((uint32)Pattern << (BitStartPn & 15u)) & m));
}

/* Bit BitPn of *Data set or cleared. */
static inline void Bfx_Prv_SetBit_u8u8_Inl(uint8* Data, uint8 BitPn) {
  *Data = (uint8)(*Data | Bfx_Prv_FieldMask_Inl(8u, BitPn, 1u));
}
static inline void Bfx_Prv_ClrBit_u8u8_Inl(uint8* Data, uint8 BitPn) {
  *Data = (uint8)(*Data & ~Bfx_Prv_FieldMask_Inl(8u, BitPn, 1u));
}

#endif
