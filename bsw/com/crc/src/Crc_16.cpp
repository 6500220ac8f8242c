// CRC-16 CCITT: polynomial 0x1021, MSB first, start 0xFFFF, no final XOR.
// A later call continues from the start value as it is.
#include "Crc_Prv.h"

extern "C" uint16 Crc_CalculateCRC16(const uint8* Crc_DataPtr, uint32 Crc_Length,
                                     uint16 Crc_StartValue16, boolean Crc_IsFirstCall) {
  const uint16 reg = Crc_IsFirstCall ? CRC_INITIAL_VALUE16 : Crc_StartValue16;
  return crc_prv::msbFirst<uint16, 0x1021u>(reg, Crc_DataPtr, Crc_Length);
}
