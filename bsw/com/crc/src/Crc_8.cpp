// CRC-8 SAE J1850: polynomial 0x1D, MSB first, start 0xFF, final XOR 0xFF.
#include "Crc_Prv.h"

extern "C" uint8 Crc_CalculateCRC8(const uint8* Crc_DataPtr, uint32 Crc_Length,
                                   uint8 Crc_StartValue8, boolean Crc_IsFirstCall) {
  constexpr uint8 kXorValue = 0xFFu;
  const uint8 reg = Crc_IsFirstCall ? CRC_INITIAL_VALUE8 : static_cast<uint8>(Crc_StartValue8 ^ kXorValue);
  return static_cast<uint8>(crc_prv::msbFirst<uint8, 0x1Du>(reg, Crc_DataPtr, Crc_Length) ^ kXorValue);
}
