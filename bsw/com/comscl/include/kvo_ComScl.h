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

/* Fixed-point scaling factors of a conversion
 * out = (FactorA + FactorB x) / (FactorC + FactorD x), computed in single
 * precision from the descriptions of both representations of a signal. */
typedef struct {
  float32 AppN0;              /* application physical = AppN0 + AppN1 x raw */
  float32 AppN1;
  float32 Conversion_Factor;  /* unit conversion between the physical values */
  float32 Conversion_Offset;
  uint8 NetAppType;           /* 1: the internal variable may be unsigned */
  uint8 UnitConvType;         /* 0 none, 1 output = f x input + o, 2 input = f x output + o */
  uint8 FactorTableIndex;     /* row of the factor table to fill */
} ComScl_Appl_Scl_AppParam_tst;

typedef struct {
  float32 NetN0;              /* network physical = NetN0 + NetN1 x raw */
  float32 NetN1;
  float32 MinNetworkVal;      /* input range: raw value, or physical value where the raw one is 0 */
  float32 MinPhysicalVal;
  float32 MaxNetworkVal;
  float32 MaxPhysicalVal;
} ComScl_Appl_Scl_NetParam_tst;

typedef struct {
  float32 FactorA_Raw;
  float32 FactorB_Raw;
  float32 FactorC_Raw;
  float32 FactorD_Raw;
} ComScl_Appl_Scl_RawFactors_tst;

/* One row of a rational conversion. The factors were made integers by
 * scaling them with 2^ShiftFactor. */
typedef struct {
  uint8 ShiftFactor;
  sint32 FactorA;
  sint32 FactorB;
  sint32 FactorC;
  sint32 FactorD;
} ComScl_Appl_Scl_Factors_tst;

/* Entry n is 2^n. */
extern const uint32 ComScl_Power2Table[32];
/* 2^exponent from the table (base is not read); 0 for an exponent above 31. */
uint32 kvo_ComScl_Power(uint8 base, uint8 exponent);
float32 kvo_ComScl_Abs(float32 number);
/* Fill row ApplParam->FactorTableIndex of Factors: receive direction (network
 * raw value in, application raw value out) and transmit direction. */
void kvo_ComScl_getABCDFactors_Rx(ComScl_Appl_Scl_Factors_tst* Factors, const ComScl_Appl_Scl_AppParam_tst* ApplParam,
                                  const ComScl_Appl_Scl_NetParam_tst* NetParam);
void kvo_ComScl_getABCDFactors_Tx(ComScl_Appl_Scl_Factors_tst* Factors, const ComScl_Appl_Scl_AppParam_tst* ApplParam,
                                  const ComScl_Appl_Scl_NetParam_tst* NetParam);

#ifdef __cplusplus
}
#endif

#endif
