// CRC-32 IEEE 802.3: reflected polynomial 0xEDB88320, LSB first, start and
// final XOR 0xFFFFFFFF. Bit by bit, without a table.
#include "Crc.h"

extern "C" uint32 Crc_CalculateCRC32(const uint8* Crc_DataPtr, uint32 Crc_Length,
                                     uint32 Crc_StartValue32, boolean Crc_IsFirstCall) {
  constexpr uint32 kXorValue = 0xFFFFFFFFu;
  constexpr uint32 kPoly = 0xEDB88320u;
  uint32 reg = Crc_IsFirstCall ? CRC_INITIAL_VALUE32 : (Crc_StartValue32 ^ kXorValue);
  if (Crc_DataPtr != nullptr) {
    for (uint32 i = 0; i < Crc_Length; ++i) {
      reg ^= Crc_DataPtr[i];
      for (unsigned bit = 0; bit < 8u; ++bit) {
        reg = (reg >> 1u) ^ ((0u - (reg & 1u)) & kPoly);
      }
    }
  }
  return reg ^ kXorValue;
}
