// The FlexRay driver: configuration types and the services that the FlexRay
// interface, state manager, network management and time synchronisation call.
#pragma once

#include "Fr_GeneralTypes.h"
#include "Std_Types.h"

#define FR_MODULE_ID 81u
#define FR_INSTANCE_ID 0u
#define FR_VENDOR_ID 0x7FFFu
#define FR_SW_MAJOR_VERSION 1u
#define FR_SW_MINOR_VERSION 0u
#define FR_SW_PATCH_VERSION 38u

// Service ids.
#define FR_SID_INIT 0x1Cu
// Ids follow the service, not the position in this list; each value is used once, so an id
// identifies its service in an error report.
#define FR_SID_CONTROLLER_INIT 0x00u
#define FR_SID_START_COMMUNICATION 0x03u
#define FR_SID_ALLOW_COLDSTART 0x23u
#define FR_SID_ALL_SLOTS 0x24u
#define FR_SID_HALT_COMMUNICATION 0x04u
#define FR_SID_ABORT_COMMUNICATION 0x05u
#define FR_SID_SEND_WUP 0x06u
#define FR_SID_SET_WAKEUP_CHANNEL 0x07u
#define FR_SID_GET_POC_STATUS 0x0Au
#define FR_SID_TRANSMIT_TX_LPDU 0x0Bu
#define FR_SID_CANCEL_TX_LPDU 0x2Du
#define FR_SID_RECEIVE_RX_LPDU 0x0Cu
#define FR_SID_CHECK_TX_LPDU_STATUS 0x0Du
#define FR_SID_PREPARE_LPDU 0x1Fu
#define FR_SID_RECONFIG_LPDU 0x25u
#define FR_SID_DISABLE_LPDU 0x26u
#define FR_SID_GET_GLOBAL_TIME 0x10u
#define FR_SID_GET_NM_VECTOR 0x22u
#define FR_SID_GET_NUM_OF_STARTUP_FRAMES 0x27u
#define FR_SID_GET_CHANNEL_STATUS 0x28u
#define FR_SID_GET_CLOCK_CORRECTION 0x29u
#define FR_SID_GET_SYNC_FRAME_LIST 0x2Au
#define FR_SID_GET_WAKEUP_RX_STATUS 0x2Bu
#define FR_SID_SET_ABSOLUTE_TIMER 0x11u
#define FR_SID_CANCEL_ABSOLUTE_TIMER 0x13u
#define FR_SID_ENABLE_ABSOLUTE_TIMER_IRQ 0x15u
#define FR_SID_ACK_ABSOLUTE_TIMER_IRQ 0x17u
#define FR_SID_DISABLE_ABSOLUTE_TIMER_IRQ 0x19u
#define FR_SID_GET_ABSOLUTE_TIMER_IRQ_STATUS 0x20u
#define FR_SID_GET_VERSION_INFO 0x1Bu
#define FR_SID_READ_CC_CONFIG 0x2Eu

// Development errors.
#define FR_E_INV_TIMER_IDX 0x01u
#define FR_E_INV_POINTER 0x02u
#define FR_E_INV_OFFSET 0x03u
#define FR_E_INV_CTRL_IDX 0x04u
#define FR_E_INV_CHNL_IDX 0x05u
#define FR_E_INV_CYCLE 0x06u
#define FR_E_NOT_INITIALIZED 0x08u
#define FR_E_INV_POCSTATE 0x09u
#define FR_E_INV_LENGTH 0x0Au
#define FR_E_INV_LPDU_IDX 0x0Bu
#define FR_E_INV_HEADERCRC 0x0Cu
#define FR_E_INV_CONFIG_IDX 0x0Du

typedef uint8 Fr_LPduDirectionType;
// Zero means transmit, so a row whose direction is left zero-initialised describes a transmit
// LPdu.
#define FR_TRANSMIT_LPDU 0u
#define FR_RECEIVE_LPDU 1u

typedef uint8 Fr_PSamplesPerMicrotickType;
// The code is the power of two of the sample count: N4SAMPLES is 2, and 1 << 2 gives 4.
#define N1SAMPLES 0u
#define N2SAMPLES 1u
#define N4SAMPLES 2u

typedef uint8 Fr_PdMicrotickType;
// Each step doubles the length, so code n stands for 12.5 ns times 2 to the n: T200NS is 4, and
// 12.5 * 16 = 200.
#define T12_5NS 0u
#define T25NS 1u
#define T50NS 2u
#define T100NS 3u
#define T200NS 4u

// Timing and protocol limits that all nodes of a cluster must agree on. Positional initialisers
// depend on the field order, so inserting or moving a field shifts the values behind it.
typedef struct {
  uint8 ClusterIdx;
  Fr_ChannelType FrIfGChannel;
  // The highest cycle number, not the number of cycles: 63 means 64 cycles, counted from 0.
  uint8 GCycleCountMax;
  uint16 GNumberOfMinislots;
  uint16 GNumberOfStaticSlots;
  uint16 GPayloadLengthStatic;
  uint32 GdCycleInUs;
  uint8 GColdStartAttempts;
  uint8 GListenNoise;
  // The segments have to add up to this: 60 static slots of 50 macroticks, 200 minislots of 8 and
  // an idle time of 400, with no symbol window, make 3000 + 1600 + 400 = 5000.
  uint16 GMacroPerCycle;
  uint8 GMaxWithoutClockCorrectFatal;
  // Must not exceed the fatal limit above, or a node would halt before it ever turned passive.
  // Both count pairs of an even and an odd cycle.
  uint8 GMaxWithoutClockCorrectPassive;
  uint8 GNetworkManagementVectorLength;
  uint8 GSyncFrameIDCountMax;
  uint8 GdActionPointOffset;
  uint8 GdCasRxLowMax;
  uint8 GdDynamicSlotIdlePhase;
  uint8 GdIgnoreAfterTx;
  uint32 GdMacrotick;
  uint8 GdMiniSlotActionPointOffset;
  uint32 GdMinislot;
  uint16 GdNit;
  uint32 GdSampleClockPeriod;
  uint16 GdStaticSlotDuration;
  uint8 GdSymbolWindow;
  uint8 GdSymbolWindowActionPointOffset;
  uint8 GdTssTransmitter;
  uint8 GdWakeupRxIdle;
  uint8 GdWakeupRxLow;
  uint16 GdWakeupRxWindow;
  uint8 GdWakeupTxActive;
  uint8 GdWakeupTxIdle;
  uint32 MainFunctionPeriod;
  uint32 MaxIsrDelay;
  uint32 SafetyMargin;
  uint32 GdBit;
} FrIfClusterType;

// One frame: where it sits in the schedule and how it is filled. Slot, channel and cycle filter
// together decide when it is on the bus.
typedef struct {
  uint16 LpduIdx;
  boolean LpduReconfigurable;
  Fr_LPduDirectionType Direction;
  // In a static slot the preamble flag announces a network management vector, in a dynamic slot a
  // message id in the first two payload bytes.
  boolean PayloadPreamble;
  Fr_ChannelType FrIfChannel;
  // Counts bytes; a FlexRay payload has at most 254, so it fits in eight bits.
  uint8 LSduLength;
  uint16 MessageId;
  // FlexRay numbers slots from 1 to 2047; 0 is no valid frame id.
  uint16 SlotId;
  boolean AllowDynamicLSduLength;
  uint8 CycleRepetition;
  // Must be below CycleRepetition. The frame is due when cycle % CycleRepetition equals it:
  // repetition 4 and base 1 select cycles 1, 5, 9 and so on.
  uint8 BaseCycle;
  uint32 FrameTrigDemEventId;
} Fr_LPduConfigType;

typedef struct {
  uint8 AbsTimerIdx;
} Fr_AbsTimerType;

// The upper bound comes first, so a positional initialiser lists the maximum before the minimum.
typedef struct {
  uint16 FrameIdMax;
  uint16 FrameIdMin;
} Fr_FrameIdRangeType;

typedef struct {
  boolean AdmitWithoutMsgId;
  uint8 BaseCycle;
  Fr_ChannelType FrChannel;
  uint8 CycleRepetition;
  uint16 FifoDepth;
  // Bits set here are compared with MsgIdMatch: mask 0xFF00 with match 0x1200 lets 0x1234 through.
  uint16 MsgIdMask;
  uint16 MsgIdMatch;
  uint32 RangeCount;
  // Holds a single range, so RangeCount may not exceed 1 unless this array is enlarged too.
  Fr_FrameIdRangeType FrameIdRange[1];
} Fr_FifoType;

// Settings of one node's controller. Each table is a pointer with its own count, and the two must
// be changed together.
typedef struct {
  uint8 CtrlId;
  Fr_ChannelType FrPChannel;
  uint16 KeySlotId;
  uint8 DynamicPayloadLength;
  Fr_ChannelType WakeUpChannel;
  uint8 AbsTimerCount;
  const Fr_AbsTimerType* AbsTimerConfig;
  uint16 FifoCount;
  const Fr_FifoType* Fifo;
  uint32 HwId;
  uint32 ProviderId;
  uint32 FallbackHwId;
  uint32 FallbackProviderId;
  // Services address rows with a 16-bit index, so rows beyond 65536 could not be reached.
  uint32 LPduCount;
  Fr_LPduConfigType* LPduConfig;  // writable: LPdu reconfiguration rewrites rows
  // The cluster pointed to below carries an index of its own; keep the two equal.
  uint8 ClusterIdx;
  const FrIfClusterType* Cluster;
  boolean TwoKeySlotMode;
  boolean AllowHaltDueToClock;
  boolean AllowPassiveToActive;
  uint8 ClusterDriftDamping;
  uint8 DecodingCorrection;
  uint8 DelayCompensationA;
  uint8 DelayCompensationB;
  boolean ExternalSync;
  boolean FallBackInternal;
  boolean KeySlotOnlyEnabled;
  // A startup frame is also a sync frame in FlexRay, so setting this calls for KeySlotUsedForSync
  // as well.
  boolean KeySlotUsedForStartup;
  boolean KeySlotUsedForSync;
  // The last minislot in which a dynamic transmission may still begin.
  uint16 LatestTx;
  uint16 MacroInitialOffsetA;
  uint16 MacroInitialOffsetB;
  uint16 MicroInitialOffsetA;
  uint16 MicroInitialOffsetB;
  // Needs 32 bits: a 5 ms cycle with 25 ns microticks has 200000 of them.
  uint32 MicroPerCycle;
  boolean NmVectorEarlyUpdate;
  uint16 OffsetCorrectionOut;
  uint16 OffsetCorrectionStart;
  uint32 RateCorrectionOut;
  Fr_PSamplesPerMicrotickType SamplesPerMicrotick;
  uint16 SecondKeySlotId;
  uint16 WakeupPattern;
  uint16 AcceptedStartupRange;
  // In microticks and somewhat over two cycles long, so above 400000 for a cycle of 200000.
  uint32 ListenTimeout;
  Fr_PdMicrotickType Microtick;
  uint32 DemEventId;
} Fr_ControllerConfigType;

// Services select a controller with a uint8 index, which limits the usable count to 256. The const
// here does not reach the LPdu rows, which stay writable.
typedef struct Fr_ConfigType_s {
  uint32 ControllerCount;
  const Fr_ControllerConfigType* Controllers;
} Fr_ConfigType;

// The generated configuration (config/fr).
extern const Fr_ConfigType Fr_ConfigData;

extern "C" {
// Comes before the other services; each controller then needs Fr_ControllerInit before its
// communication is started.
void Fr_Init(const Fr_ConfigType* Fr_ConfigPtr);
Std_ReturnType Fr_ControllerInit(uint8 Fr_CtrlIdx);
Std_ReturnType Fr_StartCommunication(uint8 Fr_CtrlIdx);
Std_ReturnType Fr_AllowColdstart(uint8 Fr_CtrlIdx);
Std_ReturnType Fr_AllSlots(uint8 Fr_CtrlIdx);
// Takes effect at the end of the running cycle, whereas Fr_AbortCommunication stops at once.
Std_ReturnType Fr_HaltCommunication(uint8 Fr_CtrlIdx);
Std_ReturnType Fr_AbortCommunication(uint8 Fr_CtrlIdx);
Std_ReturnType Fr_SendWUP(uint8 Fr_CtrlIdx);
// Choose the channel before Fr_SendWUP. A node wakes one channel at a time, so A and B together is
// no valid choice.
Std_ReturnType Fr_SetWakeupChannel(uint8 Fr_CtrlIdx, Fr_ChannelType Fr_ChnlIdx);
Std_ReturnType Fr_GetPOCStatus(uint8 Fr_CtrlIdx, Fr_POCStatusType* Fr_POCStatusPtr);
Std_ReturnType Fr_TransmitTxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, const uint8* Fr_LSduPtr, uint8 Fr_LSduLength);
Std_ReturnType Fr_CancelTxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx);
// No buffer size is passed, so the caller's buffer must have room for the longest payload of this
// LPdu.
Std_ReturnType Fr_ReceiveRxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, uint8* Fr_LSduPtr,
                                Fr_RxLPduStatusType* Fr_LPduStatusPtr, uint8* Fr_LSduLengthPtr);
Std_ReturnType Fr_CheckTxLPduStatus(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, Fr_TxLPduStatusType* Fr_TxLPduStatusPtr);
Std_ReturnType Fr_GetGlobalTime(uint8 Fr_CtrlIdx, uint8* Fr_CyclePtr, uint16* Fr_MacroTickPtr);
// Has no length argument: size the buffer from the cluster's GNetworkManagementVectorLength.
Std_ReturnType Fr_GetNmVector(uint8 Fr_CtrlIdx, uint8* Fr_NmVectorPtr);
Std_ReturnType Fr_GetNumOfStartupFrames(uint8 Fr_CtrlIdx, uint8* Fr_NumOfStartupFramesPtr);
Std_ReturnType Fr_GetChannelStatus(uint8 Fr_CtrlIdx, uint16* Fr_ChannelAStatusPtr, uint16* Fr_ChannelBStatusPtr);
Std_ReturnType Fr_GetClockCorrection(uint8 Fr_CtrlIdx, sint16* Fr_RateCorrectionPtr, sint32* Fr_OffsetCorrectionPtr);
// Fr_ListSize applies to all four arrays, so each needs room for that many entries.
Std_ReturnType Fr_GetSyncFrameList(uint8 Fr_CtrlIdx, uint8 Fr_ListSize, uint16* Fr_ChannelAEvenListPtr,
                                   uint16* Fr_ChannelBEvenListPtr, uint16* Fr_ChannelAOddListPtr,
                                   uint16* Fr_ChannelBOddListPtr);
Std_ReturnType Fr_GetWakeupRxStatus(uint8 Fr_CtrlIdx, uint8* Fr_WakeupRxStatusPtr);
// The offset counts macroticks within the given cycle, so it has to stay below GMacroPerCycle.
Std_ReturnType Fr_SetAbsoluteTimer(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx, uint8 Fr_Cycle, uint16 Fr_Offset);
Std_ReturnType Fr_CancelAbsoluteTimer(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx);
Std_ReturnType Fr_EnableAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx);
Std_ReturnType Fr_AckAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx);
Std_ReturnType Fr_DisableAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx);
Std_ReturnType Fr_GetAbsoluteTimerIRQStatus(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx, boolean* Fr_IRQStatusPtr);
Std_ReturnType Fr_ReadCCConfig(uint8 Fr_CtrlIdx, uint8 Fr_ConfigParamIdx, uint32* Fr_ConfigParamValuePtr);

// Controller-specific functions the FlexRay interface expects of its driver;
// the simulated controller has none of these features.
void Fr_AbsTmrInit(uint8 Fr_AbsTmrIdx);
Std_ReturnType Fr_GetSyncState(uint8 Fr_CtrlIdx, Fr_SyncStateType* Fr_SyncStatePtr);
void Fr_updateTXCBfromTSMO(void);
void Fr_ClearTXCB(uint32 msgBufIdx);
Std_ReturnType Fr_SetExtSync(uint8 Fr_CtrlIdx, Fr_OffsetCorrectionType Fr_Offset, Fr_RateCorrectionType Fr_Rate);
void Fr_ClearTXCBReg(void);
}
