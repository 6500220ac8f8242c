/* Signal conversion library: alive counters, XOR8 and SAE J1850 checksums and
 * the placement of signals in PDU buffers in Intel (little-endian) or Motorola
 * (big-endian) bit layout. Pure functions on caller-owned buffers.
 *
 * Bit positions: bit 0 is the least significant bit of byte 0, bit 8 that of
 * byte 1 and so on. An Intel signal is given by the position of its least
 * significant bit, a Motorola signal by that of its most significant bit. */
#ifndef KVO_COMSCL_H
#define KVO_COMSCL_H

#include "Std_Types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* CRC-8 SAE J1850 table (polynomial 0x1D, MSB first). */
extern const uint8 kvo_ComScl_J1850_CrcTable[256];
/* Entry n is 2^n - 1. */
extern const uint32 kvo_ComScl_BitMaskTable[33];

/* Alive counters running 0 to 15. */
uint8 kvo_ComScl_GenAc_Std(uint8 lastAliveCounter);
boolean kvo_ComScl_EvalAc_Std(uint8 receivedAliveCounter, uint8 lastAliveCounter);

/* XOR8 checksum. */
uint8 kvo_ComScl_XOR8(const uint8* byteArray, uint8 byteArrayLen);
uint8 kvo_ComScl_GenChk_XOR8_Intel(uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen);
uint8 kvo_ComScl_GenChk_XOR8_Motorola(uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen);
boolean kvo_ComScl_EvalChk_XOR8(const uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen,
                                uint8* checksumPtr);

/* SAE J1850 checksum over a PDU without its checksum byte (sigStartbit / 8). */
uint8 kvo_ComScl_J1850(const uint8* byteArray, uint8 byteArrayLen, uint8 sigStartbit, uint8 startUpValue);
uint8 kvo_ComScl_GenChk_J1850(uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen);
uint8 kvo_ComScl_GenChk_J1850_Startup(uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen,
                                      uint8 startUpValue);
boolean kvo_ComScl_EvalChk_J1850(const uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen,
                                 uint8* checksumPtr);
boolean kvo_ComScl_EvalChk_J1850_Startup(const uint8* pduPtr, uint8 pduLen, uint8 sigStartbit, uint8 sigLen,
                                         uint8* checksumPtr, uint8 startUpValue);

/* Signal packing. MsgLength is not read: the signal must lie inside the buffer.
 * Bitsize is 0 to 32. */
uint32 kvo_ComScl_UnPackSignal(const uint8* Src_Buf, uint8 Bit_Pos, uint8 Bitsize, boolean IntelFormat,
                               uint8 MsgLength);
void kvo_ComScl_PackSignal(uint8* Dest_Buf, uint32 Src_Buf, uint8 Bit_Pos, uint8 Bitsize, boolean IntelFormat,
                           uint8 MsgLength);
/* Position of a Motorola signal's least significant bit from that of its most
 * significant bit. */
uint8 Convert_MotorolaFwLsb_To_MotorolaFwMsb(uint8 bitpos, uint8 bitsize);

#ifdef __cplusplus
}
#endif

#endif
