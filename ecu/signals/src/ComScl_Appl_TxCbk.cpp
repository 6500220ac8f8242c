// Transmit I-PDU callouts: Com calls them with its finished buffer of the
// I-PDU just before handing it to the PDU router. They write the alive
// counters, XOR checksums or end-to-end headers in place and always let Com
// transmit.
//
// Bit positions are those of the packing library: byte * 8 + bit; an Intel
// field is named by its least, a Motorola field by its most significant bit.
#include "ComScl_Appl_ApplPorts.h"
#include "ComScl_Appl_Cbk.h"
#include "ComScl_Appl_TxAliveCounter.h"
#include "kvo_ComScl.h"
#include "kvo_E2EWP_P02_Inl.h"

namespace {

constexpr boolean kIntel = TRUE;
constexpr boolean kMotorola = FALSE;
constexpr uint8 kMsgLength = 8u;
constexpr uint8 kFrPdu66Length = 192u;
constexpr uint8 kFrPdu67Length = 10u;

bool BitSet(const uint8* ptr, uint8 bit) { return ((ptr[bit / 8u] >> (bit % 8u)) & 1u) != 0u; }

// Counter step: next value after the cell's, packed into the field, stored.
template <typename Cell>
void WriteCounter(uint8* ptr, uint8 msgLength, Cell (*get)(void), void (*set)(Cell), uint8 bitPos, uint8 bitSize,
                  boolean intel) {
  const uint8 next = kvo_ComScl_GenAc_Std(static_cast<uint8>(get()));
  kvo_ComScl_PackSignal(ptr, next, bitPos, bitSize, intel, msgLength);
  set(static_cast<Cell>(next));
}

// Checksum step: XOR of length bytes from ptr with the field cleared, packed
// into the field (bitPos relative to ptr).
void WriteChecksum(uint8* ptr, uint8 length, uint8 bitPos, uint8 bitSize, boolean intel) {
  const uint8 xorValue = (intel == kIntel) ? kvo_ComScl_GenChk_XOR8_Intel(ptr, length, bitPos, bitSize)
                                           : kvo_ComScl_GenChk_XOR8_Motorola(ptr, length, bitPos, bitSize);
  kvo_ComScl_PackSignal(ptr, xorValue, bitPos, bitSize, intel, length);
}

}  // namespace

extern "C" {

boolean Com_TxCbk_Msg50(PduIdType id, uint8* ptr) {
  constexpr uint8 kGroupUpdateBit = 5u;
  if (isVariant_Msg50SigGroup01_Tx_NetPort() == TRUE && BitSet(ptr, kGroupUpdateBit)) {
    // The group counter's third bit lands on the update bit.
    WriteCounter<uint8>(ptr, kMsgLength, ComScl_Appl_GetTxAliveCounter_Msg50SigGroup01,
                        ComScl_Appl_SetTxAliveCounter_Msg50SigGroup01, 3u, 3u, kIntel);
    WriteChecksum(ptr, 4u, 24u, 8u, kIntel);
  }
  WriteCounter<uint8>(ptr, kMsgLength, ComScl_Appl_GetTxAliveCounter_Msg50, ComScl_Appl_SetTxAliveCounter_Msg50, 6u,
                      4u, kIntel);
  WriteChecksum(ptr, kMsgLength, 52u, 12u, kIntel);
  (void)Msg50PduUserCallout(id, ptr);
  return TRUE;
}

boolean Com_TxCbk_Msg52(PduIdType id, uint8* ptr) {
  (void)id;
  if (isVariant_Msg52SigGroup01_Tx_NetPort() == TRUE) {
    (void)kvo_E2EWP_Write_Msg52_Msg52SigGroup01(ptr);
  }
  WriteCounter<uint8>(ptr, kMsgLength, ComScl_Appl_GetTxAliveCounter_Msg52, ComScl_Appl_SetTxAliveCounter_Msg52, 49u,
                      4u, kMotorola);
  WriteChecksum(ptr, kMsgLength, 56u, 1u, kMotorola);
  return TRUE;
}

boolean Com_TxCbk_Msg54(PduIdType id, uint8* ptr) {
  (void)id;
  (void)kvo_E2EWP_Write_Msg54(ptr);
  return TRUE;
}

boolean Com_TxCbk_Msg62(PduIdType id, uint8* ptr) {
  (void)id;
  WriteChecksum(ptr, kMsgLength, 56u, 8u, kIntel);
  return TRUE;
}

boolean Com_TxCbk_Msg69(PduIdType id, uint8* ptr) {
  (void)id;
  (void)kvo_E2EWP_Write_Msg69_Msg69SigGroup01(ptr);
  return TRUE;
}

boolean Com_TxCbk_FrPdu52(PduIdType id, uint8* ptr) {
  (void)id;
  WriteCounter<uint8>(ptr, kMsgLength, ComScl_Appl_GetTxAliveCounter_FrPdu52, ComScl_Appl_SetTxAliveCounter_FrPdu52,
                      49u, 4u, kMotorola);
  WriteChecksum(ptr, kMsgLength, 39u, 8u, kMotorola);
  return TRUE;
}

boolean Com_TxCbk_FrPdu53(PduIdType id, uint8* ptr) {
  (void)id;
  WriteCounter<uint8>(ptr, kMsgLength, ComScl_Appl_GetTxAliveCounter_FrPdu53, ComScl_Appl_SetTxAliveCounter_FrPdu53,
                      54u, 4u, kMotorola);
  return TRUE;
}

// The group starts at byte 25 and its checksum covers 67 bytes from there.
// The 16-bit checksum field lies at bit 144 of the group (PDU bytes 43 and
// 44); positions are taken relative to the group, so that they fit the
// library's 8-bit bit positions in this 192-byte PDU.
boolean Com_TxCbk_FrPdu66(PduIdType id, uint8* ptr) {
  (void)id;
  constexpr uint8 kUpdateBit = 0u;
  constexpr uint8 kGroupFirstByte = 25u;
  constexpr uint8 kGroupLength = 67u;
  constexpr uint8 kChecksumBitInGroup = 144u;
  if (BitSet(ptr, kUpdateBit)) {
    WriteCounter<uint8>(ptr, kFrPdu66Length, ComScl_Appl_GetTxAliveCounter_FrPdu66SigGroup01,
                        ComScl_Appl_SetTxAliveCounter_FrPdu66SigGroup01, 200u, 8u, kIntel);
    WriteChecksum(ptr + kGroupFirstByte, kGroupLength, kChecksumBitInGroup, 16u, kIntel);
  }
  return TRUE;
}

boolean Com_TxCbk_FrPdu67(PduIdType id, uint8* ptr) {
  (void)id;
  constexpr uint8 kUpdateBit = 0u;
  if (BitSet(ptr, kUpdateBit)) {
    // Only the counter's lowest bit is sent, in place of the update bit.
    WriteCounter<boolean>(ptr, kFrPdu67Length, ComScl_Appl_GetTxAliveCounter_FrPdu67SigGroup01,
                          ComScl_Appl_SetTxAliveCounter_FrPdu67SigGroup01, 0u, 1u, kIntel);
    WriteChecksum(ptr, kMsgLength, 50u, 8u, kMotorola);
  }
  return TRUE;
}

}  // extern "C"
