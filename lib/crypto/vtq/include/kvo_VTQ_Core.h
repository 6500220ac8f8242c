/* Core routines on bits, bytes and words shared by the algorithms of the
 * primitive library: small pure inline functions. Word arrays keep the most
 * significant word at index 0 unless the name says otherwise. */
#ifndef KVO_VTQ_CORE_H
#define KVO_VTQ_CORE_H

#include "kvo_VTQ_Cal.h"

/* ---- 32-bit words ---- */
static inline uint32 kvo_VTQ_Core_BitOps_Extr(uint32 x, uint32 offset, uint32 length) {
  const uint32 mask = (length >= 32u) ? 0xFFFFFFFFu : ((1u << length) - 1u);
  return (x >> (offset & 31u)) & mask;
}
static inline uint32 kvo_VTQ_Core_BitOps_Ins(uint32 target, uint32 src, uint32 offset, uint32 length) {
  const uint32 mask = ((length >= 32u) ? 0xFFFFFFFFu : ((1u << length) - 1u)) << (offset & 31u);
  return (target & ~mask) | ((src << (offset & 31u)) & mask);
}
static inline uint32 kvo_VTQ_Core_BitOps_Shl(uint32 x, uint32 i) { return x << (i & 31u); }
static inline uint32 kvo_VTQ_Core_BitOps_Shr(uint32 x, uint32 i) { return x >> (i & 31u); }
static inline uint32 kvo_VTQ_Core_BitOps_Rol(uint32 x, uint32 i) {
  i &= 31u;
  return (x << i) | (x >> ((32u - i) & 31u));
}
static inline uint32 kvo_VTQ_Core_BitOps_Ror(uint32 x, uint32 i) {
  i &= 31u;
  return (x >> i) | (x << ((32u - i) & 31u));
}
static inline uint8 kvo_VTQ_Core_BitOps_ExtrByte(uint32 x, uint32 offset8) {
  return (uint8)(x >> ((offset8 & 3u) * 8u));
}
static inline uint32 kvo_VTQ_Core_BitOps_InsByte(uint32 target, uint8 src, uint32 offset8) {
  const uint32 sh = (offset8 & 3u) * 8u;
  return (target & ~(0xFFu << sh)) | ((uint32)src << sh);
}
static inline uint32 kvo_VTQ_Core_BitOps_Rol8(uint32 x, uint32 n) { return kvo_VTQ_Core_BitOps_Rol(x, n * 8u); }
static inline uint32 kvo_VTQ_Core_BitOps_Ror8(uint32 x, uint32 n) { return kvo_VTQ_Core_BitOps_Ror(x, n * 8u); }
static inline uint32 kvo_VTQ_Core_BitOps_SwapBytes(uint32 x) { return __builtin_bswap32(x); }

/* ---- 64-bit words ---- */
static inline uint64 kvo_VTQ_Core_BitOps64_Extr(kvo_VTQ_u64_st x, uint32 offset, uint32 length) {
  const uint64 mask = (length >= 64u) ? ~(uint64)0 : (((uint64)1 << length) - 1u);
  return (x.u64_u64 >> (offset & 63u)) & mask;
}
static inline uint8 kvo_VTQ_Core_BitOps64_ExtrByte(kvo_VTQ_u64_st x, uint32 offset8) {
  return (uint8)(x.u64_u64 >> ((offset8 & 7u) * 8u));
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Shl(kvo_VTQ_u64_st x, uint32 i) {
  kvo_VTQ_u64_st r = {x.u64_u64 << (i & 63u)};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Shr(kvo_VTQ_u64_st x, uint32 i) {
  kvo_VTQ_u64_st r = {x.u64_u64 >> (i & 63u)};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Ror(kvo_VTQ_u64_st x, uint32 i) {
  i &= 63u;
  kvo_VTQ_u64_st r = {(x.u64_u64 >> i) | (x.u64_u64 << ((64u - i) & 63u))};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_And(kvo_VTQ_u64_st a, kvo_VTQ_u64_st b) {
  kvo_VTQ_u64_st r = {a.u64_u64 & b.u64_u64};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Or(kvo_VTQ_u64_st a, kvo_VTQ_u64_st b) {
  kvo_VTQ_u64_st r = {a.u64_u64 | b.u64_u64};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Xor(kvo_VTQ_u64_st a, kvo_VTQ_u64_st b) {
  kvo_VTQ_u64_st r = {a.u64_u64 ^ b.u64_u64};
  return r;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_Add(kvo_VTQ_u64_st a, kvo_VTQ_u64_st b) {
  kvo_VTQ_u64_st r = {a.u64_u64 + b.u64_u64};
  return r;
}
static inline boolean kvo_VTQ_Core_BitOps64_Eq0(kvo_VTQ_u64_st x) { return (x.u64_u64 == 0u) ? TRUE : FALSE; }
static inline boolean kvo_VTQ_Core_BitOps64_Lt(kvo_VTQ_u64_st a, kvo_VTQ_u64_st b) {
  return (a.u64_u64 < b.u64_u64) ? TRUE : FALSE;
}
static inline kvo_VTQ_u64_st kvo_VTQ_Core_BitOps64_SwapBytes(kvo_VTQ_u64_st x) {
  kvo_VTQ_u64_st r = {__builtin_bswap64(x.u64_u64)};
  return r;
}

/* ---- byte arrays ---- */
static inline void kvo_VTQ_Core_Au8Lib_Set(uint32 n, uint8* dst, const uint8* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = src[i];
}
static inline void kvo_VTQ_Core_Au8Lib_SetI(uint32 n, uint8* dst, uint8 value) {
  for (uint32 i = 0; i < n; i++) dst[i] = value;
}
static inline void kvo_VTQ_Core_Au8Lib_Xor(uint32 n, uint8* dst, const uint8* a, const uint8* b) {
  for (uint32 i = 0; i < n; i++) dst[i] = (uint8)(a[i] ^ b[i]);
}

/* 0 when equal, +1 or -1 by the first differing byte (a greater: +1). Every
 * byte pair is read and combined by arithmetic alone, without a branch or an
 * index that depends on the bytes, so the time does not tell where they
 * differ. Not inline: the callers share this one audited copy. */
#ifdef __cplusplus
extern "C" {
#endif
sint8 kvo_VTQ_Core_Au8Lib_Cmp(uint32 n, const uint8* a, const uint8* b);
#ifdef __cplusplus
}
#endif

/* Shifts the n-byte big-endian string left by one bit; returns the bit
 * shifted out of byte 0. dst may equal src. */
static inline uint8 kvo_VTQ_Core_Au8Lib_Shl1(uint32 n, uint8* dst, const uint8* src) {
  uint8 carry = 0u;
  for (uint32 i = n; i > 0u; i--) {
    const uint8 b = src[i - 1u];
    dst[i - 1u] = (uint8)((b << 1) | carry);
    carry = (uint8)(b >> 7);
  }
  return carry;
}

/* The n-byte big-endian number a against the byte value v: +1, 0 or -1.
 * Every byte is read. */
static inline sint8 kvo_VTQ_Core_Au8Lib_CmpI(uint32 n, const uint8* a, uint8 v) {
  uint32 high = 0u;
  for (uint32 i = 0; (i + 1u) < n; i++) high |= a[i];
  const uint32 last = (n > 0u) ? a[n - 1u] : 0u;
  if (high != 0u || last > v) return 1;
  return (last < v) ? (sint8)-1 : (sint8)0;
}

/* Bit bitNo of a byte string, counted from the most significant bit of byte 0. */
static inline uint8 kvo_VTQ_Core_Au8Lib_ExtractBit(const uint8* src, uint32 bitNo) {
  return (uint8)((src[bitNo >> 3] >> (7u - (bitNo & 7u))) & 1u);
}

/* Bit length of the n-byte big-endian number (0 for zero and for n = 0). */
static inline uint32 kvo_VTQ_Core_Au8Lib_GetLenBits(uint32 n, const uint8* src) {
  for (uint32 i = 0; i < n; i++) {
    if (src[i] != 0u) return (n - i - 1u) * 8u + (uint32)(32 - __builtin_clz((uint32)src[i]));
  }
  return 0u;
}

static inline boolean kvo_VTQ_Core_Au8Lib_IsAu32Aligned(uint32 n, const void* p) {
  (void)n;
  return (((uintptr_t)p & 3u) == 0u) ? TRUE : FALSE;
}
static inline boolean kvo_VTQ_Core_Au8Lib_IsAu64Aligned(uint32 n, const void* p) {
  (void)n;
  return (((uintptr_t)p & 7u) == 0u) ? TRUE : FALSE;
}

/* n bytes from an array of words, each word big-endian (B) or little-endian
 * (L); a last partial word gives its first bytes in that order. */
static inline void kvo_VTQ_Core_Au8Lib_Au32H2B(uint32 n, uint8* dst, const uint32* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = (uint8)(src[i >> 2] >> (24u - 8u * (i & 3u)));
}
static inline void kvo_VTQ_Core_Au8Lib_Au32H2L(uint32 n, uint8* dst, const uint32* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = (uint8)(src[i >> 2] >> (8u * (i & 3u)));
}
static inline void kvo_VTQ_Core_Au8Lib_Au64H2B(uint32 n, uint8* dst, const kvo_VTQ_u64_st* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = (uint8)(src[i >> 3].u64_u64 >> (56u - 8u * (i & 7u)));
}
static inline void kvo_VTQ_Core_Au8Lib_Au64H2L(uint32 n, uint8* dst, const kvo_VTQ_u64_st* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = (uint8)(src[i >> 3].u64_u64 >> (8u * (i & 7u)));
}

/* ---- 32-bit word arrays (index 0 most significant) ---- */
static inline uint32 kvo_VTQ_Core_Au32Lib_Add(uint32 n, uint32* dst, const uint32* a, const uint32* b) {
  uint64 c = 0u;
  for (uint32 i = n; i > 0u; i--) {
    c += (uint64)a[i - 1u] + b[i - 1u];
    dst[i - 1u] = (uint32)c;
    c >>= 32;
  }
  return (uint32)c;
}
static inline uint32 kvo_VTQ_Core_Au32Lib_AddI(uint32 n, uint32* dst, const uint32* a, uint32 w) {
  uint64 c = w;
  for (uint32 i = n; i > 0u; i--) {
    c += a[i - 1u];
    dst[i - 1u] = (uint32)c;
    c >>= 32;
  }
  return (uint32)c;
}
/* Add or subtract w on an n-word big-endian byte string read as one number. */
static inline uint32 kvo_VTQ_Core_Au32Lib_AddBEI(uint32 n, uint8* dst, const uint8* a, uint32 w) {
  uint64 c = w;
  for (uint32 i = n * 4u; i > 0u; i--) {
    c += a[i - 1u];
    dst[i - 1u] = (uint8)c;
    c >>= 8;
  }
  return (uint32)c;
}
static inline uint32 kvo_VTQ_Core_Au32Lib_SubBEI(uint32 n, uint8* dst, const uint8* a, uint32 w) {
  sint64 c = -(sint64)w;
  for (uint32 i = n * 4u; i > 0u; i--) {
    c += a[i - 1u];
    dst[i - 1u] = (uint8)c;
    c >>= 8; /* arithmetic: keeps the borrow */
  }
  return (c < 0) ? 1u : 0u;
}
static inline void kvo_VTQ_Core_Au32Lib_B2H(uint32 n, uint32* dst, const uint8* src) {
  for (uint32 i = 0; i < n; i++) {
    dst[i] = ((uint32)src[4u * i] << 24) | ((uint32)src[4u * i + 1u] << 16) | ((uint32)src[4u * i + 2u] << 8) |
             src[4u * i + 3u];
  }
}
static inline void kvo_VTQ_Core_Au32Lib_H2B(uint32 n, uint8* dst, const uint32* src) {
  kvo_VTQ_Core_Au8Lib_Au32H2B(n * 4u, dst, src);
}
static inline void kvo_VTQ_Core_Au32Lib_SwapB(uint32 n, uint32* dst, const uint32* src) {
  for (uint32 i = 0; i < n; i++) dst[i] = __builtin_bswap32(src[i]);
}

/* ---- 64-bit word arrays ---- */
static inline kvo_VTQ_u64_st kvo_VTQ_Core_Au64Lib_AddI(uint32 n, kvo_VTQ_u64_st* dst, const kvo_VTQ_u64_st* a,
                                                       kvo_VTQ_u64_st w) {
  uint64 c = w.u64_u64;
  for (uint32 i = n; i > 0u; i--) {
    const uint64 s = a[i - 1u].u64_u64 + c;
    c = (s < c) ? 1u : 0u;
    dst[i - 1u].u64_u64 = s;
  }
  kvo_VTQ_u64_st r = {c};
  return r;
}

#endif
