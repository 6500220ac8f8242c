// The stack's shared helpers: Internet checksum, the xorshift random source,
// byte copy and big-endian field access.
#include <cstring>

#include "Det.h"
#include "TcpIp.h"
#include "TcpIp_Util.h"
#include "vecu_ByteOrder.h"

namespace {
constexpr uint16 kModuleId = 170u;
constexpr uint8 kSidChkSum = 0x1Au;
constexpr uint8 kSidMemCopy = 0x31u;
constexpr uint8 kSidReadU16 = 0x32u;
constexpr uint8 kSidReadU32 = 0x33u;
constexpr uint8 kSidWriteU16 = 0x34u;
constexpr uint8 kSidWriteU32 = 0x35u;
constexpr uint8 kErrParamPointer = 2u;
constexpr uint8 kErrInvArg = 3u;
// Fixed seeds, so TcpIp_RandNumXor64 repeats the same sequence after each TcpIp_UtilReset. They
// must not both be 0, or it would return 0 for ever.
constexpr uint32 kSeed1 = 100u;
constexpr uint32 kSeed2 = 200u;

uint32 seed1 = kSeed1;
uint32 seed2 = kSeed2;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(kModuleId, 0u, sid, err); }

// Adds the carries above bit 15 back in until none is left, as one's complement addition needs:
// 0x1FFFF becomes 0x10000 and then 1.
uint32 Fold(uint32 sum) {
  while ((sum >> 16) != 0u) sum = (sum & 0xFFFFu) + (sum >> 16);
  return sum;
}
}  // namespace

void TcpIp_UtilReset(void) {
  seed1 = kSeed1;
  seed2 = kSeed2;
}

// A null PseudoHdr_pcst sums the data alone. To create a checksum, its field in the data has to be
// 0 beforehand; over data that already holds a correct one, the result is 0.
extern "C" Std_ReturnType TcpIp_OnesComplChkSum(const void* Data_pcv, const TcpIp_PseudoHdr_tst* PseudoHdr_pcst,
                                                uint16 Length_u16, uint16* OutputChkSum_pu16) {
  if (Data_pcv == nullptr || OutputChkSum_pu16 == nullptr) {
    Report(kSidChkSum, kErrParamPointer);
    return E_NOT_OK;
  }
  const uint8* d = static_cast<const uint8*>(Data_pcv);
  // At most 32768 words of 0xFFFF: the 32-bit sum cannot overflow before
  // the fold.
  uint32 sum = 0u;
  uint32 i = 0u;
  for (; i + 1u < Length_u16; i += 2u) sum += vecu::ReadBe16(d + i);
  // An odd last byte is the high half of a word padded with 0: for length 3, d[0] and d[1] form
  // one word and d[2] << 8 is added.
  if (i < Length_u16) sum += static_cast<uint32>(d[i]) << 8;
  if (PseudoHdr_pcst != nullptr) {
    const uint32 l = PseudoHdr_pcst->LocalIPv4Addr_u32;
    const uint32 r = PseudoHdr_pcst->RemoteIPv4Addr_u32;
    const uint32 pseudo = (l >> 16) + (l & 0xFFFFu) + (r >> 16) + (r & 0xFFFFu) + Length_u16 +
                          static_cast<uint32>(PseudoHdr_pcst->ProtoType_en);
    sum = Fold(sum) + Fold(pseudo);
  }
  *OutputChkSum_pu16 = static_cast<uint16>(~Fold(sum) & 0xFFFFu);
  return E_OK;
}

// The two seeds are the whole state, and the old seed2 moves into seed1. From 100 and 200, t is
// 0x32000064 and the first result is 0x339000AF.
extern "C" uint32 TcpIp_RandNumXor64(void) {
  const uint32 t = seed1 ^ (seed1 << 23);
  seed1 = seed2;
  seed2 = seed2 ^ (seed2 >> 17) ^ t ^ (t >> 5);
  return seed2;
}

extern "C" BufReq_ReturnType TcpIp_MemCopy(const uint8* SrcDataPtr_pu8, uint8* DestDataPtr_pu8,
                                           uint16 DataLength_u16) {
  if (SrcDataPtr_pu8 == nullptr || DestDataPtr_pu8 == nullptr) {
    Report(kSidMemCopy, kErrParamPointer);
    return BUFREQ_E_NOT_OK;
  }
  // An empty copy counts as an error, so callers have to skip it themselves.
  if (DataLength_u16 == 0u) {
    Report(kSidMemCopy, kErrInvArg);
    return BUFREQ_E_NOT_OK;
  }
  // memmove rather than memcpy semantics: source and destination may overlap.
  memmove(DestDataPtr_pu8, SrcDataPtr_pu8, DataLength_u16);
  return BUFREQ_OK;
}

extern "C" void TcpIp_ReadU16(const uint8* Data_pu8, uint16* Data_pu16) {
  if (Data_pu8 == nullptr || Data_pu16 == nullptr) {
    Report(kSidReadU16, kErrParamPointer);
    return;
  }
  *Data_pu16 = vecu::ReadBe16(Data_pu8);
}

extern "C" void TcpIp_ReadU32(const uint8* Data_pu8, uint32* Data_pu32) {
  if (Data_pu8 == nullptr || Data_pu32 == nullptr) {
    Report(kSidReadU32, kErrParamPointer);
    return;
  }
  *Data_pu32 = vecu::ReadBe32(Data_pu8);
}

extern "C" void TcpIp_WriteU16(uint8* Data_pu8, const uint16 Data_u16) {
  if (Data_pu8 == nullptr) {
    Report(kSidWriteU16, kErrParamPointer);
    return;
  }
  vecu::WriteBe16(Data_pu8, Data_u16);
}

extern "C" void TcpIp_WriteU32(uint8* Data_pu8, const uint32 Data_u32) {
  if (Data_pu8 == nullptr) {
    Report(kSidWriteU32, kErrParamPointer);
    return;
  }
  vecu::WriteBe32(Data_pu8, Data_u32);
}

// Swaps the bytes whatever the host's byte order: 0x11223344 becomes 0x44332211, and a second call
// restores it.
extern "C" uint32 TcpIp_HostToNet_U32(const uint32 Data_u32) {
  return ((Data_u32 & 0xFFu) << 24) | ((Data_u32 & 0xFF00u) << 8) | ((Data_u32 >> 8) & 0xFF00u) | (Data_u32 >> 24);
}
