// Table-driven CRC core shared by the CRC-8, CRC-8H2F and CRC-16 routines.
#pragma once

#include <array>

#include "Crc.h"

namespace crc_prv {

// MSB-first register of width W (8 or 16 bits), bit by bit: the byte enters
// the top eight bits, then eight shifts, XORing the polynomial when a 1 drops
// out. This is the definition; the tables below are built from it.
template <typename T, T Poly>
constexpr T msbFirstByte(T reg, uint8 byte) {
  constexpr unsigned kWidth = sizeof(T) * 8u;
  constexpr T kTop = static_cast<T>(T{1} << (kWidth - 1u));
  reg = static_cast<T>(reg ^ static_cast<T>(static_cast<T>(byte) << (kWidth - 8u)));
  for (unsigned bit = 0; bit < 8u; ++bit) {
    const T mask = static_cast<T>(0u - static_cast<unsigned>((reg & kTop) != 0u));
    reg = static_cast<T>(static_cast<T>(reg << 1u) ^ (Poly & mask));
  }
  return reg;
}

constexpr unsigned kSlice = 8u;  // bytes a step of the sliced loop

template <typename T>
using Tables = std::array<std::array<T, 256>, kSlice>;

// tables[0][i]: the register that byte i leaves when it enters a zero
// register; tables[k][i]: the same followed by k zero bytes. The register is
// linear in its input bytes, so eight bytes give the XOR of eight look-ups.
template <typename T, T Poly>
constexpr Tables<T> msbFirstTables() {
  constexpr unsigned kWidth = sizeof(T) * 8u;
  Tables<T> t{};
  for (unsigned i = 0; i < 256u; ++i) t[0][i] = msbFirstByte<T, Poly>(T{0}, static_cast<uint8>(i));
  for (unsigned k = 1; k < kSlice; ++k) {
    for (unsigned i = 0; i < 256u; ++i) {
      const T prev = t[k - 1][i];
      const T top = static_cast<T>(prev >> (kWidth - 8u));
      if constexpr (kWidth == 8u) {
        t[k][i] = t[0][top];
      } else {
        t[k][i] = static_cast<T>(static_cast<T>(prev << 8u) ^ t[0][top]);
      }
    }
  }
  return t;
}

template <typename T, T Poly>
inline constexpr Tables<T> kMsbFirstTables = msbFirstTables<T, Poly>();

// The same result as msbFirstByte over every byte: eight bytes a step, the
// register folded into the first one (CRC-8) or two (CRC-16), then a byte a
// step for the tail.
template <typename T, T Poly>
inline T msbFirst(T reg, const uint8* data, uint32 length) {
  constexpr unsigned kWidth = sizeof(T) * 8u;
  const Tables<T>& t = kMsbFirstTables<T, Poly>;
  if (data == nullptr) {
    return reg;  // a missing block reads as an empty one
  }
  const uint8* p = data;
  uint32 n = length;
  for (; n >= kSlice; n -= kSlice, p += kSlice) {
    unsigned b0 = p[0];
    unsigned b1 = p[1];
    if constexpr (kWidth == 8u) {
      b0 ^= reg;
    } else {
      b0 ^= static_cast<unsigned>(reg >> 8u);
      b1 ^= static_cast<unsigned>(reg & 0xFFu);
    }
    reg = static_cast<T>(t[7][b0] ^ t[6][b1] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                         t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; n != 0u; --n, ++p) {
    const unsigned index = static_cast<unsigned>(static_cast<uint8>((reg >> (kWidth - 8u)) ^ *p));
    if constexpr (kWidth == 8u) {
      reg = t[0][index];
    } else {
      reg = static_cast<T>(static_cast<T>(reg << 8u) ^ t[0][index]);
    }
  }
  return reg;
}

}  // namespace crc_prv
