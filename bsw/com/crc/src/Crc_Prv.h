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

// Entry i: the register's top byte i shifted through eight times (the rest 0).
template <typename T, T Poly>
constexpr std::array<T, 256> msbFirstTable() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256u; ++i) table[i] = msbFirstByte<T, Poly>(T{0}, static_cast<uint8>(i));
  return table;
}

template <typename T, T Poly>
inline constexpr std::array<T, 256> kMsbFirstTable = msbFirstTable<T, Poly>();

// The same result as msbFirstByte over every byte, one table look-up a byte.
template <typename T, T Poly>
inline T msbFirst(T reg, const uint8* data, uint32 length) {
  constexpr unsigned kWidth = sizeof(T) * 8u;
  const std::array<T, 256>& table = kMsbFirstTable<T, Poly>;
  if (data == nullptr) {
    return reg;  // a missing block reads as an empty one
  }
  for (uint32 i = 0; i < length; ++i) {
    const unsigned index = static_cast<unsigned>(static_cast<uint8>((reg >> (kWidth - 8u)) ^ data[i]));
    if constexpr (kWidth == 8u) {
      reg = table[index];
    } else {
      reg = static_cast<T>(static_cast<T>(reg << 8u) ^ table[index]);
    }
  }
  return reg;
}

}  // namespace crc_prv
