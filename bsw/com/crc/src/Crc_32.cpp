// CRC-32 IEEE 802.3: reflected polynomial 0xEDB88320, LSB first, start and
// final XOR 0xFFFFFFFF. Table-driven, eight bytes a step ("slicing by eight").
#include <array>

#include "Crc.h"
#include "vecu_ByteOrder.h"

namespace {

constexpr uint32 kPoly = 0xEDB88320u;

// kTables[0][i]: byte value i shifted through the reflected register (bit by
// bit, the definition); kTables[k][i]: the same followed by k zero bytes.
constexpr std::array<std::array<uint32, 256>, 8> MakeTables() {
  std::array<std::array<uint32, 256>, 8> t{};
  for (uint32 i = 0; i < 256u; ++i) {
    uint32 reg = i;
    for (unsigned bit = 0; bit < 8u; ++bit) reg = (reg >> 1u) ^ ((0u - (reg & 1u)) & kPoly);
    t[0][i] = reg;
  }
  for (unsigned k = 1; k < 8u; ++k) {
    for (uint32 i = 0; i < 256u; ++i) t[k][i] = (t[k - 1][i] >> 8u) ^ t[0][t[k - 1][i] & 0xFFu];
  }
  return t;
}

constexpr std::array<std::array<uint32, 256>, 8> kTables = MakeTables();

}  // namespace

extern "C" uint32 Crc_CalculateCRC32(const uint8* Crc_DataPtr, uint32 Crc_Length,
                                     uint32 Crc_StartValue32, boolean Crc_IsFirstCall) {
  constexpr uint32 kXorValue = 0xFFFFFFFFu;
  uint32 reg = Crc_IsFirstCall ? CRC_INITIAL_VALUE32 : (Crc_StartValue32 ^ kXorValue);
  if (Crc_DataPtr != nullptr) {
    const uint8* p = Crc_DataPtr;
    uint32 n = Crc_Length;
    for (; n >= 8u; n -= 8u, p += 8u) {
      const uint32 one = vecu::ReadLe32(p) ^ reg;
      const uint32 two = vecu::ReadLe32(p + 4);
      reg = kTables[7][one & 0xFFu] ^ kTables[6][(one >> 8u) & 0xFFu] ^ kTables[5][(one >> 16u) & 0xFFu] ^
            kTables[4][one >> 24u] ^ kTables[3][two & 0xFFu] ^ kTables[2][(two >> 8u) & 0xFFu] ^
            kTables[1][(two >> 16u) & 0xFFu] ^ kTables[0][two >> 24u];
    }
    for (; n != 0u; --n, ++p) reg = (reg >> 8u) ^ kTables[0][(reg ^ *p) & 0xFFu];
  }
  return reg ^ kXorValue;
}
