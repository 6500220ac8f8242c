// CRC-8H2F: polynomial 0x2F, MSB first, start 0xFF, final XOR 0xFF.
#include "Crc_Prv.h"

extern "C" uint8 Crc_CalculateCRC8H2F(const uint8* Crc_DataPtr, uint32 Crc_Length,
                                      uint8 Crc_StartValue8, boolean Crc_IsFirstCall) {
  constexpr uint8 kXorValue = 0xFFu;
  const uint8 reg =
      Crc_IsFirstCall ? CRC_INITIAL_VALUE8H2F : static_cast<uint8>(Crc_StartValue8 ^ kXorValue);
  return static_cast<uint8>(crc_prv::msbFirst<uint8, 0x2Fu>(reg, Crc_DataPtr, Crc_Length) ^ kXorValue);
}
