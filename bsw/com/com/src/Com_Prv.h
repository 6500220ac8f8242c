// Internals shared by the sources of the signal-based communication module.
#pragma once

#include "Com.h"
#include "Com_Cfg.h"

#define COM_MODULE_ID 50u
#define COM_INSTANCE_ID 0u

// Development errors.
#define COM_E_PARAM 1u
// Reported when Com_Uninit_Flag differs from COM_INIT, for example by Com_MainFunctionRx.
#define COM_E_UNINIT 2u
#define COM_E_PARAM_POINTER 3u

// Service ids.
#define COMServiceId_IpduGroupControl 0x03u
#define COMServiceId_ReceptionDMControl 0x06u
#define COMServiceId_GetConfigurationId 0x08u
#define COMServiceId_SendSignal 0x0Au
#define COMServiceId_UpdateShadowSignal 0x0Cu
#define COMServiceId_SendSignalGroup 0x0Du
#define COMServiceId_InvalidateSignal 0x10u
#define COMServiceId_InvalidateShadowSignal 0x16u
#define COMServiceId_TriggerIPDUSend 0x17u
#define COMServiceId_InvalidateSignalGroup 0x1Bu
#define COMServiceId_SendDynSignal 0x21u
#define COMServiceId_SendSignalGroupArray 0x23u
#define COMServiceId_SwitchIpduTxMode 0x27u
#define COMServiceId_TriggerIPDUSendWithMetaData 0x28u
#define COMServiceId_ReceiveSignal 0x0Bu
#define COMServiceId_ReceiveSignalGroup 0x0Eu
#define COMServiceId_ReceiveShadowSignal 0x0Fu
#define COMServiceId_MainFunctionRx 0x18u
#define COMServiceId_MainFunctionTx 0x19u
// Also the id under which a full gateway queue is reported, although that write happens during
// reception.
#define COMServiceId_MainFunctionRouteSignals 0x1Au
#define COMServiceId_ReceiveDynSignal 0x22u
#define COMServiceId_ReceiveSignalGroupArray 0x24u
#define COMServiceId_TxConfirmation 0x40u
#define COMServiceId_TriggerTransmit 0x41u
#define COMServiceId_RxIndication 0x42u

// RxFlags bits.
#define COM_RX_STARTED 0x01u
// Lets Com_MainFunctionRx call Com_RxDeadlineMonitoring and lets a set update bit reload its
// object's timer.
#define COM_RX_DM_ACTIVE 0x02u
// Set by Com_RxIndication and cleared by Com_MainFunctionRx. For a deferred I-PDU it means the
// buffer holds unprocessed data; for an immediate one it merely tells deadline monitoring that a
// reception took place.
#define COM_RX_INDICATED 0x04u
// Marks an I-PDU whose id is already in the gateway queue, which keeps duplicates out. It is
// tested and set inside the RxSigGwQueueProtArea area.
#define COM_RX_GW_QUEUED 0x08u

// rxIPduFields bits.
#define COM_RXIPDU_DEFERRED 0x01u
// Enables the callbacks of individual signals and groups; the I-PDU's own RxNotification_Cbk does
// not depend on it.
#define COM_RXIPDU_NOTIFY 0x02u
#define COM_RXIPDU_GWSRC 0x04u

// Flag bytes of Rx signals and groups.
#define COM_RXSIG_UPDATED 0x01u
// Kept apart from COM_RXSIG_UPDATED because the notification loops clear that bit, which must not
// take the gateway's mark with it.
#define COM_RXSIG_GWUPDATED 0x02u

// General bits (signals); group-signal fields use the same low five bits.
#define COM_GEN_TYPE(g) static_cast<uint8>((g) & 0x0Fu)
#define COM_GEN_ENDIAN(g) static_cast<uint8>(((g) >> 4) & 1u)
// Applies to the General byte of signals. In group-signal fields the same bit 5 means something
// else, see COM_RXGS_INVALID and COM_TXGS_TRIGONCHANGE.
#define COM_GEN_UPDATEBIT(g) (((g) & 0x20u) != 0u)

// rxSignalFields bits.
#define COM_RXSIG_INVACTION(f) static_cast<uint8>((f) & 0x03u)
#define COM_RXSIG_TOREPLACE(f) (((f) & 0x40u) != 0u)
#define COM_RXSIG_GWSRC(f) (((f) & 0x80u) != 0u)

// rxSignalGrpFields bits.
#define COM_RXSG_INVACTION(f) static_cast<uint8>((f) & 0x03u)
#define COM_RXSG_TOREPLACE(f) (((f) & 0x04u) != 0u)
#define COM_RXSG_GWSRC(f) (((f) & 0x08u) != 0u)
#define COM_RXSG_UPDATEBIT(f) (((f) & 0x10u) != 0u)
// The group is held as raw bytes in Com_RxSigGrpArrayBuf_u8 instead of as unpacked group signals.
#define COM_RXSG_ARRAY(f) (((f) & 0x20u) != 0u)

// rxGrpSigFields bit 5: a data-invalid value is configured.
#define COM_RXGS_INVALID(f) (((f) & 0x20u) != 0u)

// Com_TxFlags bits.
#define COM_TX_STARTED 0x0001u
#define COM_TX_CONFIRMED 0x0002u
#define COM_TX_DM_RUNNING 0x0004u
#define COM_TX_DEFERRED 0x0008u
#define COM_TX_GW_REQUESTED 0x0020u
#define COM_TX_GW_TIMEOUT 0x0040u
#define COM_TX_GW_SENT 0x0080u
// Lies above bit 7, so Com_TxFlags must not be narrowed to uint8 on the way.
#define COM_TX_BUSY 0x0100u

// txIPduFields bits.
#define COM_TXIPDU_TMSLAYOUT(f) static_cast<uint8>(((f) >> 1) & 0x03u)
#define COM_TXIPDU_DM_INDEPENDENT(f) (((f) & 0x0008u) != 0u)
// Yields 0 to 3, to be compared with the COM_UBPOLICY_ values below; 0 matches none of them.
#define COM_TXIPDU_UBPOLICY(f) static_cast<uint8>(((f) >> 4) & 0x03u)
#define COM_TXIPDU_NOTIFY_DEFERRED(f) (((f) & 0x0001u) != 0u)
#define COM_TXIPDU_FILTERED(f) (((f) & 0x0040u) != 0u)
#define COM_TXIPDU_DYNAMIC(f) (((f) & 0x0080u) != 0u)
// This bit and the ones above it need the full 16-bit field; a uint8 copy of it would read as
// clear.
#define COM_TXIPDU_GWDEST(f) (((f) & 0x0100u) != 0u)
#define COM_TXIPDU_CALLOUT_ON_TRIGGER(f) (((f) & 0x0200u) != 0u)
#define COM_TXIPDU_METADATA(f) (((f) & 0x1000u) != 0u)
#define COM_UBPOLICY_ON_TRANSMIT 1u
#define COM_UBPOLICY_ON_TRIGGERTRANSMIT 2u
#define COM_UBPOLICY_ON_CONFIRMATION 3u

// txSignalFields / txSignalGrpFields.
#define COM_TXSIG_TRANSPROP(f) static_cast<uint8>((f) & 0x03u)
// Four bits from bit 2 upwards, giving 0 to 15: fields 0x94 yield 5.
#define COM_TXSIG_FILTER(f) static_cast<uint8>(((f) >> 2) & 0x0Fu)
#define COM_TXSIG_INVALID(f) (((f) & 0x40u) != 0u)
#define COM_TXSIG_TIMEOUT(f) (((f) & 0x80u) != 0u)
// Signals carry their timeout flag in bit 7, groups in bit 3, so the COM_TXSIG_ and COM_TXSG_
// macros are not interchangeable.
#define COM_TXSG_TIMEOUT(f) (((f) & 0x08u) != 0u)
#define COM_TXSG_FILTERED(f) (((f) & 0x10u) != 0u)
#define COM_TXSG_UPDATEBIT(f) (((f) & 0x20u) != 0u)
#define COM_TXGS_INVALID(f) (((f) & 0x40u) != 0u)
#define COM_TRANSPROP_TRIGGERED 1u
// Bit 6 has three readings: array access for a group here, but an invalid value for signals and
// group signals. Choose the macro by the field it is applied to.
#define COM_TXSG_ARRAY(f) (((f) & 0x40u) != 0u)
#define COM_TXGS_TRIGONCHANGE(f) (((f) & 0x20u) != 0u)
#define COM_TRANSPROP_TRIGGERED_ON_CHANGE 2u

// Com_TransMode: bits 0-1 mode, 2-3 selector, 4 MixedPhaseShift.
#define COM_TRANSMODE_MODE_MASK 0x03u
#define COM_TRANSMODE_SEL_MASK 0x0Cu
// Com_TransMode 0x16 splits into mode 2, selector (0x16 & 0x0C) >> 2 = 1, and phase shift set.
#define COM_TRANSMODE_SEL_SHIFT 2u
#define COM_TRANSMODE_PHASESHIFT 0x10u

extern "C" {
// Despite its name, it holds COM_INIT once the module is ready; that is the value services compare
// against.
extern Com_StatusType Com_Uninit_Flag;
extern Com_IpduGroupVector Com_IpduGrpVector;
extern Com_IpduGroupVector Com_IpduGrpVector_DM;
extern const uint32 Com_BitMaskTable[33];

// Exclusive areas: each pair suspends and resumes all interrupts.
#define COM_DECLARE_AREA(name) \
  void SchM_Enter_Com_##name(void); \
  void SchM_Exit_Com_##name(void);
// List of area names to be expanded with any one-argument macro. The list stays defined after
// COM_DECLARE_AREA is gone, so a source can expand it again in another way. A new area is added
// here once and gets its declarations from it.
#define COM_EXCLUSIVE_AREAS(X) \
  X(RxPduBuffer)               \
  X(RxSigBuff_RXINDICATION)    \
  X(RxSigBuff_RECEIVESIGNAL)   \
  X(RxSigBuff_MAINFUNCTIONRX)  \
  X(RxSigDynBuff)              \
  X(RxGrpSigBuff)              \
  X(RxGrpSigSecBuff)           \
  X(RxSigGrpArrayBuff)         \
  X(RxSigToTicks)              \
  X(RxSigGrpToTicks)           \
  X(RxSigGwQueueProtArea)      \
  X(RxSigGwMcLockProtArea)     \
  X(TxGrpSigBuffer)                                     \
  X(TxIpduProtArea_SENDSIGNAL)                         \
  X(TxIpduProtArea_SENDSIGNALGRP)                      \
  X(TxIpduProtArea_SENDDYNSIGNAL)                      \
  X(TxIpduProtArea_INVALIDATESIGNAL)                   \
  X(TxIpduProtArea_SENDIPDU_TXFLAGS)                   \
  X(TxIpduProtArea_SENDIPDU_DATA)                      \
  X(TxIpduProtArea_SIGTXCHANGEMODE)                    \
  X(TxIpduProtArea_TRIGGERTRANSMIT)                    \
  X(TxIpduProtArea_TRIGGERIPDUSENDWITHMETADATA)        \
  X(TxIpduProtArea_TXCONFIRMATION)                     \
  X(TxIpduProtArea_MAINFUNCTIONTX)                     \
  X(TxIpduProtArea_MAINFUNCTIONROUTESIGNALS)
// X(RxPduBuffer) becomes the declarations of SchM_Enter_Com_RxPduBuffer and
// SchM_Exit_Com_RxPduBuffer.
COM_EXCLUSIVE_AREAS(COM_DECLARE_AREA)
#undef COM_DECLARE_AREA

// Shared byte operations.
void Com_ByteCopy(uint8* dest, const uint8* src, uint32 Len);
// Len counts bytes; the low byte of Init_Val ends up in the last one.
void Com_ByteCopyInit(uint8* dest, uint32 Init_Val, uint32 Len);

// Packing and unpacking.
void Com_PackSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, Com_BitsizeType Bitsize, uint32 Src_Buf,
                    uint8* Dest_Buf);
uint32 Com_UnpackSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, Com_BitsizeType Bitsize,
                        const uint8* Src_Buf);
// Mixed units: Bit_Pos is in bits, SignalLength in bytes.
uint32 Com_UnpackOpaqueSignal(Com_BitpositionType Bit_Pos, Com_BitsizeType SignalLength, const uint8* Src_Buf);
float64 Com_UnPackFloatSignal(uint8 Endianess, Com_BitpositionType Bit_Pos, const uint8* Src_Buf);
// SigBitSize is a byte count for COM_UINT8_N and a bit count otherwise. SigBitPos is relative to
// BuffPtr, which need not be the start of an I-PDU.
void Com_InitializePduBuffWithSignalInitValue(uint8* BuffPtr, uint32 SigInitVal, Com_BitpositionType SigBitPos,
                                              Com_BitsizeType SigBitSize, uint8 SigType, uint8 SigEndianess);
void Com_UpdateRxSignalBuffer(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr, uint32 RxNewVal_Sig);
void Com_UpdateRxGroupSignalSecondBuffer(const Com_Prv_xRxGrpSigCfg_tst* RxGrpSigConstPtr, uint32 RxNewVal);
// ValidateSigGrp_u8 takes the result of Com_ValidateRxSignalGroup: 2 stores init values, other
// values store the received data. The caller filters out 0 beforehand.
void Com_IpduBuffToSecondBuff(const Com_Prv_xRxSigGrpCfg_tst* RxSigGrpConstPtr, const uint8* Buffer,
                              uint8 ValidateSigGrp_u8);
void Com_InternalSigGrpReplaceToInit(const Com_Prv_xRxSigGrpCfg_tst* RxSigGrpConstPtr);
void Com_ShadowBuffToIpduBuff(Com_SignalGroupIdType SignalGrpId);

// Reception internals shared with deadline monitoring and group control.
void Com_EnableRxDeadlineMonitoring_Inline(Com_IpduIdType IpduId, boolean Initialize);
// Called from Com_MainFunctionRx after any deferred processing, with Indicated telling whether a
// reception came in since the previous pass.
void Com_RxDeadlineMonitoring(PduIdType RxPduId, boolean Indicated);
void Com_ReplaceRxSignalByInit(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr);
// Does no locking of its own; the reception path calls it inside the RxSigGwQueueProtArea area.
Std_ReturnType Com_WriteSigGwReceiveQueue(PduIdType ComRxPduId);
// The second argument is the write index to stop at. Taking it once from Com_GwQueueWriteIndex
// before a read loop bounds that loop, even if ids are queued meanwhile.
Std_ReturnType Com_ReadSigGwReceiveQueue(PduIdType* ComRxPduId, Com_RxGwQueueIndexType l_Com_RxGwQueueWrite_ux);
void Com_InitGwQueue(void);
Com_RxGwQueueIndexType Com_GwQueueWriteIndex(void);

// Transmit-side pieces that the group control and the initialisation use.
void Com_TxChangeMode(Com_IpduIdType TxIpduId);
const Com_TransModeInfo* Com_SetCurrentTxModePtr(Com_IpduIdType TxIpduId, boolean selector);
boolean Com_Filter(uint32 NewVal, uint8 Algorithm, Com_FilterType FilterIndex, uint8 callContext_u8);
boolean Com_SigTxChangeMode(Com_SignalIdType SignalId, uint32 TxNewVal);
boolean Com_SigGrpTxChangeMode(Com_SignalGroupIdType SignalGroupId);
void Com_ClearUpdateBits(const Com_Prv_xTxIpduInfoCfg_tst* TxIPduConstPtr);
void Com_PackRxSignalGwBufferData(const Com_Prv_xRxSigCfg_tst* RxSigConstPtr, Com_SignalIdType l_TxGwDestId);
void Com_PackRxSignalGrpGwBufferData(const Com_Prv_xRxGrpSigCfg_tst* RxGrpSigConstPtr,
                                     Com_TxIntGrpSignalIdType l_TxGwDestId);
}

// Internal send request (one bit per request flag).
typedef uint16 Com_SendIpduInfo;
// The request flags are separate bits, so several reasons can travel in one Com_SendIpdu call.
#define COM_SEND_EVENT 0x01u
#define COM_SEND_TRIGGERIPDU 0x02u
#define COM_SEND_TRIGGERIPDU_METADATA 0x04u
#define COM_SEND_GW 0x08u
#define COM_SEND_MODECHANGED 0x10u
#define COM_SEND_TRANSPROP 0x20u
#define COM_SEND_TIMEOUT 0x40u
extern "C" void Com_SendIpdu(PduIdType ComTxPduId, Com_SendIpduInfo sendIpduFlag_u16);

// Strips the selector and phase-shift bits, leaving the plain mode. The id is not checked here and
// must be below Com_NumTxIpdu.
inline uint8 Com_TxMode(PduIdType tx) {
  return static_cast<uint8>(Com_TxIpduRam_s[tx].Com_TransMode & COM_TRANSMODE_MODE_MASK);
}
inline boolean Com_TxStarted(PduIdType tx) {
  return ((Com_TxIpduRam_s[tx].Com_TxFlags & COM_TX_STARTED) != 0u) ? TRUE : FALSE;
}

// Sign extension of a field of BitSize bits (1 to 32).
inline uint32 Com_SignExtend(uint32 value, Com_BitsizeType bitSize) {
  // Size 0 would shift by a wrapped count, and a 32-bit field already has its sign in place, so
  // both are left out.
  if ((bitSize > 0u) && (bitSize < 32u) && (((value >> (bitSize - 1u)) & 1u) != 0u)) {
    // With 5 bits, 0x1E has its sign bit 4 set and becomes 0xFFFFFFFE, which is -2; 0x0E stays
    // unchanged.
    value |= ~Com_BitMaskTable[bitSize];
  }
  return value;
}

// Bytes per element of a type. Byte arrays and dynamic signals fall to the default of 1; their
// element count comes from BitSize.
inline uint32 Com_SigTypeSize(uint8 type) {
  switch (type) {
    case COM_UINT16:
    case COM_SINT16:
      return 2u;
    case COM_UINT32:
    case COM_SINT32:
    case COM_FLOAT32:
      return 4u;
    case COM_FLOAT64:
      return 8u;
    default:
      return 1u;
  }
}

// Exclusive bound: valid Rx ids run from 0 to one less than this.
inline PduIdType Com_NumRxIpdu() { return Com_Prv_xCfgSizes.numRxIpdu; }
inline PduIdType Com_NumTxIpdu() { return Com_Prv_xCfgSizes.numTxIpdu; }

// Development error report; always ends the calling service.
void Com_ReportDevError(uint8 serviceId, uint8 errorId);

// Development checks that open most services, in this order: the module is
// initialised, the id is below `count`, the pointers are present. Reports the
// first that fails; true when all pass.
bool Com_CheckService(uint8 serviceId, uint32 id, uint32 count, bool pointersPresent = true);
