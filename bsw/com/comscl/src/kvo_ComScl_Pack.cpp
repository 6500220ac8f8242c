// Placing signals into PDU buffers and taking them out.
#include "kvo_ComScl.h"

namespace {

constexpr uint8 kMaxBits = 32u;

// From a Motorola signal's most significant bit to its least significant one:
// bitsize - 1 steps, each to the next lower bit or, from bit 0 of a byte, to
// bit 7 of the next byte. Kept wide so that the walk back by bytes always ends
// at the byte of the most significant bit.
uint32 motorolaLsb(uint32 pos, uint8 bitsize) {
  for (uint32 i = 1; i < bitsize; ++i) {
    pos = (pos % 8u == 0u) ? pos + 15u : pos - 1u;
  }
  return pos;
}

}  // namespace

extern "C" {

const uint32 kvo_ComScl_BitMaskTable[33] = {
    0x00000000u, 0x00000001u, 0x00000003u, 0x00000007u, 0x0000000Fu, 0x0000001Fu, 0x0000003Fu,
    0x0000007Fu, 0x000000FFu, 0x000001FFu, 0x000003FFu, 0x000007FFu, 0x00000FFFu, 0x00001FFFu,
    0x00003FFFu, 0x00007FFFu, 0x0000FFFFu, 0x0001FFFFu, 0x0003FFFFu, 0x0007FFFFu, 0x000FFFFFu,
    0x001FFFFFu, 0x003FFFFFu, 0x007FFFFFu, 0x00FFFFFFu, 0x01FFFFFFu, 0x03FFFFFFu, 0x07FFFFFFu,
    0x0FFFFFFFu, 0x1FFFFFFFu, 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu,
};

uint8 Convert_MotorolaFwLsb_To_MotorolaFwMsb(uint8 bitpos, uint8 bitsize) {
  return static_cast<uint8>(motorolaLsb(bitpos, bitsize));
}

uint32 kvo_ComScl_UnPackSignal(const uint8* Src_Buf, uint8 Bit_Pos, uint8 Bitsize, boolean IntelFormat,
                               uint8 MsgLength) {
  (void)MsgLength;
  if (Src_Buf == nullptr || Bitsize > kMaxBits) {
    return 0u;
  }
  const uint32 pos = IntelFormat ? Bit_Pos : motorolaLsb(Bit_Pos, Bitsize);
  uint32 index = pos / 8u;
  const uint32 shift = pos % 8u;
  const uint32 room = 8u - shift;
  if (Bitsize < room) {
    return (static_cast<uint32>(Src_Buf[index]) >> shift) & kvo_ComScl_BitMaskTable[Bitsize];
  }
  uint32 value = static_cast<uint32>(Src_Buf[index]) >> shift;
  uint32 copied = room;
  while (copied < Bitsize) {
    index = IntelFormat ? index + 1u : index - 1u;
    const uint32 missing = Bitsize - copied;
    if (missing < 8u) {
      value |= (Src_Buf[index] & kvo_ComScl_BitMaskTable[missing]) << copied;
      copied += missing;
    } else {
      value |= static_cast<uint32>(Src_Buf[index]) << copied;
      copied += 8u;
    }
  }
  return value;
}

void kvo_ComScl_PackSignal(uint8* Dest_Buf, uint32 Src_Buf, uint8 Bit_Pos, uint8 Bitsize, boolean IntelFormat,
                           uint8 MsgLength) {
  (void)MsgLength;
  if (Dest_Buf == nullptr || Bitsize > kMaxBits) {
    return;
  }
  const uint32 value = Src_Buf & kvo_ComScl_BitMaskTable[Bitsize];
  const uint32 pos = IntelFormat ? Bit_Pos : motorolaLsb(Bit_Pos, Bitsize);
  uint32 index = pos / 8u;
  const uint32 shift = pos % 8u;
  const uint32 room = 8u - shift;
  if (Bitsize <= room) {  // the signal ends in this byte
    const uint32 mask = kvo_ComScl_BitMaskTable[Bitsize] << shift;
    Dest_Buf[index] = static_cast<uint8>((Dest_Buf[index] & ~mask) | (value << shift));
    return;
  }
  Dest_Buf[index] = static_cast<uint8>((Dest_Buf[index] & kvo_ComScl_BitMaskTable[shift]) | (value << shift));
  uint32 copied = room;
  while (copied < Bitsize) {
    index = IntelFormat ? index + 1u : index - 1u;
    const uint32 missing = Bitsize - copied;
    if (missing < 8u) {
      const uint32 mask = kvo_ComScl_BitMaskTable[missing];
      Dest_Buf[index] = static_cast<uint8>((Dest_Buf[index] & ~mask) | ((value >> copied) & mask));
      copied += missing;
    } else {
      Dest_Buf[index] = static_cast<uint8>(value >> copied);
      copied += 8u;
    }
  }
}

}  // extern "C"
