// Bit-by-bit CRC core shared by the CRC-8, CRC-8H2F and CRC-16 routines.
#pragma once

#include "Crc.h"

namespace crc_prv {

// MSB-first register of width W (8 or 16 bits): each byte enters the top
// eight bits, then eight shifts, XORing the polynomial when a 1 drops out.
template <typename T, T Poly>
inline T msbFirst(T reg, const uint8* data, uint32 length) {
  constexpr unsigned kWidth = sizeof(T) * 8u;
  constexpr T kTop = static_cast<T>(T{1} << (kWidth - 1u));
  if (data == nullptr) {
    return reg;  // a missing block reads as an empty one
  }
  for (uint32 i = 0; i < length; ++i) {
    reg = static_cast<T>(reg ^ static_cast<T>(static_cast<T>(data[i]) << (kWidth - 8u)));
    for (unsigned bit = 0; bit < 8u; ++bit) {
      const T mask = static_cast<T>(0u - static_cast<unsigned>((reg & kTop) != 0u));
      reg = static_cast<T>(static_cast<T>(reg << 1u) ^ (Poly & mask));
    }
  }
  return reg;
}

}  // namespace crc_prv
