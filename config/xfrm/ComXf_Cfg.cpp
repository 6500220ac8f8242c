// The COM-based transformer pair of the profile 2 pilot record: the 8-byte
// layout of the Com PDU (CRC, counter and the generic signals).
#include "Xfrm_Cfg.h"

namespace {
constexpr uint16 kLength = 8u;
}  // namespace

extern "C" {

// Bytes 0 and 4-6 are assigned, bytes 1, 2, 3 and 7 ORed into what the
// buffer holds: the caller hands in a zeroed buffer. Each field lies where the
// inverse reads its counterpart of the received record (the same member in
// declaration order), so a record copied from the received one goes out with
// every signal where it came in.
uint8 ComXf_Com_G_Eth_Pilot_UC4_Prof2_b68vzq7kop5j4vzy2jhgwj6mf(
    uint8* buffer, uint16* bufferLength, const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* dataElement) {
  const REC_G_Eth_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl& r = *dataElement;
  const uint64 reserved = r.Generic_Signal19_Rsrvd;
  buffer[0] = r.CRC_G_Eth_Pilot_UC4_Prof2;
  buffer[1] = static_cast<uint8>(buffer[1] | (r.SQC_G_Eth_Pilot_UC4_Prof2 & 0x0Fu) |
                                 ((r.Generic_Signal16 & 0x03u) << 4u) | (r.Generic_Signal17 << 6u));
  buffer[2] = static_cast<uint8>(buffer[2] | (r.Generic_Signal20 & 0x03u) | (r.Generic_Signal18_Rsrvd << 2u));
  buffer[3] = static_cast<uint8>(buffer[3] | static_cast<uint8>(reserved));
  buffer[4] = static_cast<uint8>(reserved >> 8u);
  buffer[5] = static_cast<uint8>(reserved >> 16u);
  buffer[6] = static_cast<uint8>(reserved >> 24u);
  buffer[7] = static_cast<uint8>(buffer[7] | static_cast<uint8>(reserved >> 32u));
  *bufferLength = kLength;
  return E_OK;
}

// Reads nothing unless given the whole layout; a null buffer with length 0
// (nothing received) leaves the record as it is.
uint8 ComXf_Inv_Com_IC_Pilot_UC4_Prof2_6e22x7w8czhojuzgner4ccuba(
    const uint8* buffer, uint16 bufferLength, REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl* dataElement) {
  if ((buffer == nullptr) && (bufferLength == 0u)) return E_OK;
  if ((buffer == nullptr) || (bufferLength < kLength)) return E_NOT_OK;
  REC_IC_Pilot_UC4_Prof2_5ella88r9jsc72fnnq5iugtsl& r = *dataElement;
  r.CRC_IC_Pilot_UC4_Prof2 = buffer[0];
  r.SQC_IC_Pilot_UC4_Prof2 = buffer[1] & 0x0Fu;
  r.Generic_Signal21 = (buffer[1] >> 4u) & 0x03u;
  r.Generic_Signal22 = (buffer[1] >> 6u) & 0x03u;
  r.Generic_Signal25 = buffer[2] & 0x03u;
  r.Generic_Signal23_Rsrvd = buffer[2] >> 2u;
  uint64 reserved = 0u;
  for (uint32 i = 0u; i < 5u; ++i) reserved |= static_cast<uint64>(buffer[3u + i]) << (8u * i);
  r.Generic_Signal24_Rsrvd = reserved;
  return E_OK;
}

}  // extern "C"
