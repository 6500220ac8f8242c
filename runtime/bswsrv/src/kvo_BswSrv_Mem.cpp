// Memory copy, fill and compare: whole words while both addresses allow it,
// then halfwords, then bytes.
#include <cstdint>

#include "kvo_BswSrv.h"

namespace {

// Word and halfword views that may alias any object.
typedef uint32 __attribute__((may_alias)) Word;
typedef uint16 __attribute__((may_alias)) Half;

// Tests both addresses at once, since a low bit set in either survives the OR; n must be a power
// of two. For 0x1004 and 0x1006 the OR is 0x1006, which fails for n = 4 but passes for n = 2.
inline bool Aligned(uintptr_t a, uintptr_t b, uintptr_t n) { return ((a | b) & (n - 1u)) == 0u; }

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Difference of the first unequal byte pair of two areas, 0 when equal.
inline sint32 CompareBytes(const uint8* a, const uint8* b, uint32 n) {
  for (uint32 i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      return static_cast<sint32>(a[i]) - static_cast<sint32>(b[i]);
    }
  }
  return 0;
}

}  // namespace

extern "C" {

// With both addresses word-aligned, 11 bytes go as two words, one halfword and one byte. If they
// share only halfword alignment, the same 11 bytes go as five halfwords and one byte.
void* kvo_BswSrv_MemCopy(void* xDest_pv, const void* xSrc_pcv, uint32 numBytes_u32) {
  uint8* dst = static_cast<uint8*>(xDest_pv);
  const uint8* src = static_cast<const uint8*>(xSrc_pcv);
  uint32 rest = numBytes_u32;

  if (rest >= 4u && Aligned(Addr(dst), Addr(src), 4u)) {
    for (uint32 i = rest / 4u; i != 0u; --i) {
      *reinterpret_cast<Word*>(dst) = *reinterpret_cast<const Word*>(src);
      dst += 4;
      src += 4;
    }
    rest %= 4u;
  }
  if (rest >= 2u && Aligned(Addr(dst), Addr(src), 2u)) {
    for (uint32 i = rest / 2u; i != 0u; --i) {
      *reinterpret_cast<Half*>(dst) = *reinterpret_cast<const Half*>(src);
      dst += 2;
      src += 2;
    }
    rest %= 2u;
  }
  // Takes the odd last byte, or the whole area when either address is odd.
  while (rest != 0u) {
    *dst++ = *src++;
    --rest;
  }
  return xDest_pv;
}

void* kvo_BswSrv_MemSet(void* xDest_pv, sint32 xPattern_u32, uint32 numBytes_u32) {
  uint8* dst = static_cast<uint8*>(xDest_pv);
  const uint8 byte = static_cast<uint8>(static_cast<uint32>(xPattern_u32) & 0xFFu);
  // Repeats the byte in every position, so byte order does not matter: 0xA5 gives 0xA5A5 here and
  // 0xA5A5A5A5 for the word.
  const uint16 half = static_cast<uint16>(byte * 0x0101u);
  const uint32 word = byte * 0x01010101u;
  uint32 rest = numBytes_u32;

  // Unlike the copy, the fill has one address and can step up to a word boundary. Twelve bytes at
  // 0x1001 become a byte, a halfword at 0x1002, two words from 0x1004 and a last byte.
  if (rest != 0u && (Addr(dst) & 1u) != 0u) {
    *dst++ = byte;
    --rest;
  }
  if (rest > 1u && (Addr(dst) & 2u) != 0u) {
    *reinterpret_cast<Half*>(dst) = half;
    dst += 2;
    rest -= 2u;
  }
  // The two steps above guarantee word alignment whenever four or more bytes remain.
  for (uint32 i = rest / 4u; i != 0u; --i) {
    *reinterpret_cast<Word*>(dst) = word;
    dst += 4;
  }
  rest %= 4u;
  if (rest >= 2u) {
    *reinterpret_cast<Half*>(dst) = half;
    dst += 2;
    rest -= 2u;
  }
  if (rest != 0u) {
    *dst = byte;
  }
  return xDest_pv;
}

sint32 kvo_BswSrv_MemCompare(const void* xSrc1_pcv, const void* xSrc2_pcv, uint32 numBytes_u32) {
  const uint8* a = static_cast<const uint8*>(xSrc1_pcv);
  const uint8* b = static_cast<const uint8*>(xSrc2_pcv);
  uint32 rest = numBytes_u32;

  if (rest >= 4u && Aligned(Addr(a), Addr(b), 4u)) {
    // Words are tested for equality only; ordering them as numbers would make the sign depend on
    // the processor's byte order.
    for (; rest >= 4u; rest -= 4u, a += 4, b += 4) {
      if (*reinterpret_cast<const Word*>(a) != *reinterpret_cast<const Word*>(b)) {
        // The two differing words decide; compare their bytes in address order.
        return CompareBytes(a, b, 4u);
      }
    }
  }
  if (rest >= 2u && Aligned(Addr(a), Addr(b), 2u)) {
    for (; rest >= 2u; rest -= 2u, a += 2, b += 2) {
      if (*reinterpret_cast<const Half*>(a) != *reinterpret_cast<const Half*>(b)) {
        return CompareBytes(a, b, 2u);
      }
    }
  }
  // Compares the tail, or everything when an address is odd; a length of 0 arrives here and
  // returns 0.
  return CompareBytes(a, b, rest);
}

}  // extern "C"
