// Moving signal values between I-PDU byte buffers and the typed signal
// buffers. Bit position p is bit p mod 8 of byte p div 8; a signal's Bit_Pos
// is its least significant bit. Little-endian signals continue in the next
// higher byte, big-endian ones in the next lower byte.
#include "Com_Prv.h"

extern "C" {

// Entry n holds a mask of the low n bits, so index 5 gives 0x1F. Valid indices run from 0 to 32.
// The last entry spares callers a 32-bit shift for a full-width field, which C++ leaves undefined
// on a uint32.
const uint32 Com_BitMaskTable[33] = {
    0x00000000u, 0x00000001u, 0x00000003u, 0x00000007u, 0x0000000Fu, 0x0000001Fu, 0x0000003Fu,
    0x0000007Fu, 0x000000FFu, 0x000001FFu, 0x000003FFu, 0x000007FFu, 0x00000FFFu, 0x00001FFFu,
    0x00003FFFu, 0x00007FFFu, 0x0000FFFFu, 0x0001FFFFu, 0x0003FFFFu, 0x0007FFFFu, 0x000FFFFFu,
    0x001FFFFFu, 0x003FFFFFu, 0x007FFFFFu, 0x00FFFFFFu, 0x01FFFFFFu, 0x03FFFFFFu, 0x07FFFFFFu,
    0x0FFFFFFFu, 0x1FFFFFFFu, 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu};

// Copies upwards from index 0 and dereferences nothing when Len is 0, so a null source with a zero
// length passes through.
void Com_ByteCopy(uint8* dest, const uint8* src, uint32 Len) {
  for (uint32 i = 0u; i < Len; ++i) {
    dest[i] = src[i];
  }
}

// Lays the init value out most significant byte first, with its low byte in the last position, and
// repeats the pattern every four bytes counted from the end. 0x11223344 gives 33 44 for Len 2 and
// 33 44 11 22 33 44 for Len 6. For up to four bytes, Com_UnpackOpaqueSignal reads the same number
// back.
void Com_ByteCopyInit(uint8* dest, uint32 Init_Val, uint32 Len) {
  for (uint32 k = 0u; k < Len; ++k) {
    dest[k] = static_cast<uint8>(Init_Val >> (8u * ((Len - 1u - k) % 4u)));
  }
}

// Fills the byte holding the least significant bit first, then walks towards the more significant
// bytes. 0xABC in 12 bits at Bit_Pos 4, little-endian, puts C into the high nibble of byte 0 and
// AB into byte 1; big-endian at Bit_Pos 12, it puts C into the high nibble of byte 1 and AB into
// byte 0. Neighbouring bits survive through read-modify-write, and no exclusive area is entered
// here.
void Com_PackSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, Com_BitsizeType Bitsize, uint32 Src_Buf,
                    uint8* Dest_Buf) {
  if (Bitsize == 0u) {
    return;
  }
  // Drops bits above the field, such as the sign extension of a negative value, before they can
  // reach a neighbour.
  if (Bitsize < 32u) {
    Src_Buf &= Com_BitMaskTable[Bitsize];
  }
  // A 64-bit accumulator: sizes beyond 32 bits (the dynamic signal's zero
  // init value) write zero bits without an oversized shift.
  uint64 value = Src_Buf;
  uint32 byteIdx = Bit_Pos / 8u;
  const uint32 shift = Bit_Pos % 8u;
  uint32 remaining = Bitsize;
  // The field ends below bit 7 of its first byte, so bits on both sides need keeping. A field that
  // ends exactly at bit 7 takes the general path, where the loop then has nothing left to do.
  if (remaining < (8u - shift)) {
    const uint8 mask = static_cast<uint8>(Com_BitMaskTable[remaining] << shift);
    Dest_Buf[byteIdx] = static_cast<uint8>((Dest_Buf[byteIdx] & ~mask) | ((value << shift) & mask));
    return;
  }
  // Covers the bits from shift up to bit 7; shift 3 gives 0xF8.
  const uint8 firstMask = static_cast<uint8>(0xFFu << shift);
  Dest_Buf[byteIdx] = static_cast<uint8>((Dest_Buf[byteIdx] & ~firstMask) | ((value << shift) & firstMask));
  value >>= (8u - shift);
  remaining -= (8u - shift);
  while (remaining > 0u) {
    byteIdx = (Endianess == COM_BIGENDIAN) ? (byteIdx - 1u) : (byteIdx + 1u);
    if (remaining >= 8u) {
      Dest_Buf[byteIdx] = static_cast<uint8>(value);
      value >>= 8u;
      remaining -= 8u;
    } else {
      // The most significant part sits in the low bits of the last byte, and the bits above it
      // belong to others.
      const uint8 mask = static_cast<uint8>(Com_BitMaskTable[remaining]);
      Dest_Buf[byteIdx] = static_cast<uint8>((Dest_Buf[byteIdx] & ~mask) | (value & mask));
      remaining = 0u;
    }
  }
}

// Inverse of Com_PackSignal with the same byte walk. The result is zero-extended; callers pass it
// through Com_SignExtend for signed types.
uint32 Com_UnpackSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, Com_BitsizeType Bitsize,
                        const uint8* Src_Buf) {
  if ((Bitsize == 0u) || (Bitsize > 32u)) {
    return 0u;
  }
  uint32 byteIdx = Bit_Pos / 8u;
  const uint32 shift = Bit_Pos % 8u;
  // Unlike in packing, a field ending exactly at bit 7 is handled here, so the loop below starts
  // with at least one more byte to fetch.
  if (Bitsize <= (8u - shift)) {
    return (static_cast<uint32>(Src_Buf[byteIdx]) >> shift) & Com_BitMaskTable[Bitsize];
  }
  // No mask is needed, since the field reaches past the top of this byte.
  uint32 value = static_cast<uint32>(Src_Buf[byteIdx]) >> shift;
  uint32 done = 8u - shift;
  while (done < Bitsize) {
    byteIdx = (Endianess == COM_BIGENDIAN) ? (byteIdx - 1u) : (byteIdx + 1u);
    const uint32 remaining = Bitsize - done;
    const uint32 part = (remaining >= 8u) ? Src_Buf[byteIdx] : (Src_Buf[byteIdx] & Com_BitMaskTable[remaining]);
    // done counts the bits already collected and is the position of the next part. Bytes C0 AB at
    // Bit_Pos 4 with 12 bits give 0xC, then 0xAB shifted by 4, together 0xABC. done stays below 32
    // because Bitsize is at most 32.
    value |= part << done;
    done += (remaining >= 8u) ? 8u : remaining;
  }
  return value;
}

// SignalLength counts bytes, and Bit_Pos merely selects the first byte. The bytes are folded most
// significant first; beyond four, the earlier ones shift out, so 01 02 03 04 05 gives 0x02030405.
// A zero length gives 0.
uint32 Com_UnpackOpaqueSignal(Com_BitpositionType Bit_Pos, Com_BitsizeType SignalLength, const uint8* Src_Buf) {
  uint32 value = 0u;
  const uint8* bytes = &Src_Buf[Bit_Pos / 8u];
  for (uint32 i = 0u; i < SignalLength; ++i) {
    value = (value << 8u) | bytes[i];
  }
  return value;
}

float64 Com_UnPackFloatSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, const uint8* Src_Buf) {
  const uint32 b = Bit_Pos / 8u;
  const uint32 s = Bit_Pos % 8u;
  uint8 raw[8];
  for (uint32 i = 0u; i < 8u; ++i) {
    // An aligned value occupies exactly eight bytes. Keeping this case apart avoids reading a
    // ninth byte that may lie outside the I-PDU.
    if (s == 0u) {
      raw[i] = (Endianess == COM_BIGENDIAN) ? Src_Buf[b - i] : Src_Buf[b + i];
    } else if (Endianess == COM_BIGENDIAN) {
      raw[i] = static_cast<uint8>((Src_Buf[b - i] >> s) | (Src_Buf[b - i - 1u] << (8u - s)));
    } else {
      raw[i] = static_cast<uint8>((Src_Buf[b + i] >> s) | (Src_Buf[b + i + 1u] << (8u - s)));
    }
  }
  uint64 bits = 0u;
  for (uint32 i = 0u; i < 8u; ++i) {
    // raw[0] is the least significant byte for both byte orders, so assembling by shifts does not
    // depend on the byte order of the CPU.
    bits |= static_cast<uint64>(raw[i]) << (8u * i);
  }
  float64 result;
  static_assert(sizeof(result) == sizeof(bits));
  // Copying the representation avoids reading a uint64 through a float64 pointer, which would
  // break the aliasing rules.
  __builtin_memcpy(&result, &bits, sizeof(result));
  return result;
}

// SigBitSize counts bytes for COM_UINT8_N and bits for the other types, which is why the two paths
// cannot be merged.
void Com_InitializePduBuffWithSignalInitValue(uint8* BuffPtr, uint32 SigInitVal, Com_BitpositionType SigBitPos,
                                              Com_BitsizeType SigBitSize, uint8 SigType, uint8 SigEndianess) {
  if (SigType == COM_UINT8_N) {
    Com_ByteCopyInit(&BuffPtr[SigBitPos / 8u], SigInitVal, SigBitSize);
  } else {
    Com_PackSignal(SigEndianess, SigBitPos, SigBitSize, SigInitVal, BuffPtr);
  }
}

void Com_UpdateRxSignalBuffer(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr, uint32 RxNewVal_Sig) {
  const uint16 idx = RxSigConstPtr->SigBuff_Index;
  // Dropping the low type bit, which marks signed types where values are unpacked, lets a signed
  // and an unsigned type of one width share a buffer. The value must already be sign-extended; the
  // casts keep its low bits.
  switch (COM_GEN_TYPE(RxSigConstPtr->General) / 2u) {
    case 0u:
    case 3u:
      Com_SigType_u8[idx] = static_cast<uint8>(RxNewVal_Sig);
      break;
    case 1u:
      Com_SigType_u16[idx] = static_cast<uint16>(RxNewVal_Sig);
      break;
    case 2u:
    case 6u:
      Com_SigType_u32[idx] = RxNewVal_Sig;
      break;
    case 4u:
      Com_ByteCopyInit(&Com_SigType_u8[idx], RxNewVal_Sig, RxSigConstPtr->BitSize);
      break;
    default:  // dynamic and 64-bit float signals have their own paths
      break;
  }
}

// Writes the second buffer, which applications do not see until Com_ReceiveSignalGroup copies it
// on. Callers hold the RxGrpSigSecBuff area.
void Com_UpdateRxGroupSignalSecondBuffer(const Com_Prv_xRxGrpSigCfg_tst* RxGrpSigConstPtr, uint32 RxNewVal) {
  const uint8 idx = RxGrpSigConstPtr->RxGrpSigBuff_Index;
  switch (COM_GEN_TYPE(RxGrpSigConstPtr->rxGrpSigFields) / 2u) {
    case 0u:
    case 3u:
      Com_SecondRxGrpSigType_u8[idx] = static_cast<uint8>(RxNewVal);
      break;
    case 1u:
      Com_SecondRxGrpSigType_u16[idx] = static_cast<uint16>(RxNewVal);
      break;
    case 2u:
    case 6u:
      Com_SecondRxGrpSigType_u32[idx] = RxNewVal;
      break;
    case 4u:
      Com_ByteCopyInit(&Com_SecondRxGrpSigType_u8[idx], RxNewVal, RxGrpSigConstPtr->BitSize);
      break;
    default:
      break;
  }
}

void Com_InternalSigGrpReplaceToInit(const Com_Prv_xRxSigGrpCfg_tst* RxSigGrpConstPtr) {
  const Com_Prv_xRxGrpSigCfg_tst* grpSig = &Com_Prv_xRxGrpSigCfg_acst[RxSigGrpConstPtr->FirstGrpSig_Index];
  if (!COM_RXSG_ARRAY(RxSigGrpConstPtr->rxSignalGrpFields)) {
    SchM_Enter_Com_RxGrpSigSecBuff();
    for (uint32 i = 0u; i < RxSigGrpConstPtr->No_Of_GrpSig; ++i, ++grpSig) {
      Com_UpdateRxGroupSignalSecondBuffer(grpSig, grpSig->Init_Val);
    }
    SchM_Exit_Com_RxGrpSigSecBuff();
  } else {
    const Com_Prv_xRxSigGrpArrayCfg_tst* arr = &Com_Prv_xRxSigGrpArrayCfg_acst[RxSigGrpConstPtr->SigGrpArray_Index];
    uint8* base = &Com_RxSigGrpArrayBuf_u8[arr->RxSigGrpBuf_Index];
    SchM_Enter_Com_RxSigGrpArrayBuff();
    for (uint32 i = 0u; i < RxSigGrpConstPtr->No_Of_GrpSig; ++i, ++grpSig) {
      const uint8 fields = grpSig->rxGrpSigFields;
      // The array buffer starts at byte FirstByteNo of the I-PDU, so positions are rebased: with
      // FirstByteNo 2, Bit_Pos 20 becomes 4. Bits between the signals keep their former content.
      Com_InitializePduBuffWithSignalInitValue(base, grpSig->Init_Val,
                                               static_cast<Com_BitpositionType>(grpSig->Bit_Pos - 8u * arr->FirstByteNo),
                                               grpSig->BitSize, COM_GEN_TYPE(fields), COM_GEN_ENDIAN(fields));
    }
    SchM_Exit_Com_RxSigGrpArrayBuff();
  }
}

void Com_IpduBuffToSecondBuff(const Com_Prv_xRxSigGrpCfg_tst* RxSigGrpConstPtr, const uint8* Buffer,
                              uint8 ValidateSigGrp_u8) {
  // Result 2 of Com_ValidateRxSignalGroup asks for init values, so the received bytes are ignored
  // for the whole group.
  if (ValidateSigGrp_u8 == 2u) {
    Com_InternalSigGrpReplaceToInit(RxSigGrpConstPtr);
    return;
  }
  if (COM_RXSG_ARRAY(RxSigGrpConstPtr->rxSignalGrpFields)) {
    const Com_Prv_xRxSigGrpArrayCfg_tst* arr = &Com_Prv_xRxSigGrpArrayCfg_acst[RxSigGrpConstPtr->SigGrpArray_Index];
    SchM_Enter_Com_RxSigGrpArrayBuff();
    // lastByte_u8 is one past the group's end: with FirstByteNo 2 and lastByte_u8 6, bytes 2 to 5
    // are copied.
    Com_ByteCopy(&Com_RxSigGrpArrayBuf_u8[arr->RxSigGrpBuf_Index], &Buffer[arr->FirstByteNo],
                 static_cast<uint32>(RxSigGrpConstPtr->lastByte_u8 - arr->FirstByteNo));
    SchM_Exit_Com_RxSigGrpArrayBuff();
    return;
  }
  const Com_Prv_xRxGrpSigCfg_tst* grpSig = &Com_Prv_xRxGrpSigCfg_acst[RxSigGrpConstPtr->FirstGrpSig_Index];
  // One area spans the loop so that a group is replaced as a unit and a reader does not meet a mix
  // of two receptions.
  SchM_Enter_Com_RxGrpSigSecBuff();
  for (uint32 i = 0u; i < RxSigGrpConstPtr->No_Of_GrpSig; ++i, ++grpSig) {
    const uint8 type = COM_GEN_TYPE(grpSig->rxGrpSigFields);
    if (type == COM_UINT8_N) {
      Com_ByteCopy(&Com_SecondRxGrpSigType_u8[grpSig->RxGrpSigBuff_Index], &Buffer[grpSig->Bit_Pos / 8u],
                   grpSig->BitSize);
    } else {
      uint32 value = Com_UnpackSignal(COM_GEN_ENDIAN(grpSig->rxGrpSigFields), grpSig->Bit_Pos, grpSig->BitSize, Buffer);
      // Odd type codes are signed. Extension must precede the store: a 12-bit 0xFFE becomes
      // 0xFFFFFFFE and is kept as 0xFFFE, which is -2.
      if ((type & 1u) != 0u) {
        value = Com_SignExtend(value, grpSig->BitSize);
      }
      Com_UpdateRxGroupSignalSecondBuffer(grpSig, value);
    }
  }
  SchM_Exit_Com_RxGrpSigSecBuff();
}

// Packs the transmit shadow values of one group into its I-PDU buffer. No exclusive area is
// entered here, so a caller sharing that buffer with other contexts has to hold one.
void Com_ShadowBuffToIpduBuff(Com_SignalGroupIdType SignalGrpId) {
  const Com_Prv_xTxSigGrpCfg_tst* grp = &Com_Prv_xTxSigGrpCfg_acst[SignalGrpId];
  uint8* ipdu = Com_Prv_xTxIpduCfg_acst[grp->IpduRef].BuffPtr;
  const Com_Prv_xTxGrpSigCfg_tst* grpSig = &Com_Prv_xTxGrpSigCfg_acst[grp->FirstGrpSig_Index];
  for (uint32 i = 0u; i < grp->No_Of_GrpSig; ++i, ++grpSig) {
    const uint8 type = COM_GEN_TYPE(grpSig->txGrpSigFields);
    const uint8 idx = grpSig->TxGrpSigBuff_Index;
    if (type == COM_UINT8_N) {
      Com_ByteCopy(&ipdu[grpSig->Bit_Pos / 8u], &Com_TxGrpSigType_u8[idx], grpSig->BitSize);
      continue;
    }
    uint32 value;
    switch (type / 2u) {
      case 1u:
        value = Com_TxGrpSigType_u16[idx];
        break;
      case 2u:
      case 6u:
        value = Com_TxGrpSigType_u32[idx];
        break;
      default:
        value = Com_TxGrpSigType_u8[idx];
        break;
    }
    // Signed values need no special treatment, since Com_PackSignal masks them to BitSize: -2 held
    // as 0xFE goes out as 0xE in four bits.
    Com_PackSignal(COM_GEN_ENDIAN(grpSig->txGrpSigFields), grpSig->Bit_Pos, grpSig->BitSize, value, ipdu);
  }
}

}  // extern "C"
