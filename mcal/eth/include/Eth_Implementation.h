// The Ethernet driver's implementation: every service's checks and work, the
// driver state, the main function, the receive paths and the target of the
// hardware up-calls. The services forward here with fromAction FALSE; the
// device actions call the same functions with fromAction TRUE, so that a
// development error they cause shows only in the device's "DET" event.
#pragma once

#include "Eth.h"
#include "Eth_Hw.h"

// The driver's own records of the interrupt-style path.
typedef struct {
  volatile boolean m_FromAction;
  Eth_Hwp_Frame m_RxFrame;
  volatile boolean m_BufInUse;
  uint8 m_BufIdx;
  volatile bool m_IsrCompleted;
  volatile sint16 m_NumRxCallbacks;
  uint8 m_CtrlIdx;
} Eth_Rx_BufferType;

typedef struct {
  volatile boolean m_FromAction;
  volatile boolean m_BufInUse;
  uint8 m_BufIdx;
  volatile bool m_IsrCompleted;
  volatile sint16 m_NumTxConfirmCallbacks;
  uint8 m_CtrlIdx;
} Eth_Tx_BufferType;

// Driver state: the configuration in use (null: not initialised) and, per
// configuration position, the hardware (null: none found) and the records.
extern const Eth_ConfigType* Eth_CurrentConfigData;
extern Eth_Hw** Eth_ChannelHw;
extern Eth_Rx_BufferType** Eth_Rx_BufferInternal;
extern Eth_Tx_BufferType** Eth_Tx_BufferInternal;
extern volatile uint8 RxCtrlIdx;
extern volatile uint8 TxCtrlIdx;

// Position of the first configuration row with CtrlId ctrlId, 0xFFFF for none.
uint16 Eth_Get_Controller_Index(uint8 ctrlId);

void Eth_Init_helper(const Eth_ConfigType* CfgPtr);
Std_ReturnType Eth_SetControllerMode_helper(uint8 CtrlIdx, Eth_ModeType CtrlMode, boolean fromAction);
Std_ReturnType Eth_GetControllerMode_helper(uint8 CtrlIdx, Eth_ModeType* CtrlModePtr, boolean fromAction);
void Eth_GetPhysAddr_helper(uint8 CtrlIdx, uint8* PhysAddrPtr, boolean fromAction);
void Eth_SetPhysAddr_helper(uint8 CtrlIdx, const uint8* PhysAddrPtr, boolean fromAction);
Std_ReturnType Eth_UpdatePhysAddrFilter_helper(uint8 CtrlIdx, const uint8* PhysAddrPtr, Eth_FilterActionType Action,
                                               boolean fromAction);
Std_ReturnType Eth_WriteMii_helper(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16 RegVal);
Std_ReturnType Eth_ReadMii_helper(uint8 CtrlIdx, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr);
void Eth_GetCounterState_helper(uint8 CtrlIdx, uint32* CtrValPtr);
BufReq_ReturnType Eth_ProvideTxBuffer_helper(uint8 CtrlIdx, uint8* BufIdxPtr, Eth_DataType** BufPtr,
                                             uint16* LenBytePtr);
Std_ReturnType Eth_Transmit_helper(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                                   uint16 LenByte, const uint8* PhysAddrPtr, boolean fromAction);
void Eth_Receive_helper(uint8 CtrlIdx, Eth_RxStatusType* RxStatusPtr, boolean fromAction);
void Eth_TxConfirmation_helper(uint8 CtrlIdx);
void Eth_GetVersionInfo_helper(Std_VersionInfoType* VersionInfoPtr);
void Eth_MainFunction_helper(void);

Std_ReturnType Eth_GetDropCount_helper(uint8 CtrlIdx, uint8 CountValues, uint32* DropCount);
Std_ReturnType Eth_GetEtherStats_helper(uint8 CtrlIdx, uint32* etherStats);
Std_ReturnType Eth_GetCurrentTime_helper(uint8 CtrlIdx, Eth_TimeStampQualType* timeQualPtr,
                                         Eth_TimeStampType* timeStampPtr);
void Eth_EnableEgressTimeStamp_helper(uint8 CtrlIdx, uint8 BufIdx);
void Eth_GetEgressTimeStamp_helper(uint8 CtrlIdx, uint8 BufIdx, Eth_TimeStampQualType* timeQualPtr,
                                   Eth_TimeStampType* timeStampPtr);
void Eth_GetIngressTimeStamp_helper(uint8 CtrlIdx, Eth_DataType* DataPtr, Eth_TimeStampQualType* timeQualPtr,
                                    Eth_TimeStampType* timeStampPtr);
void Eth_SetCorrectionTime_helper(uint8 CtrlIdx, const Eth_TimeIntDiffType* timeOffsetPtr,
                                  const Eth_RateRatioType* rateRatioPtr);
Std_ReturnType Eth_SetGlobalTime_helper(uint8 CtrlIdx, const Eth_TimeStampType* timeStampPtr);

// The interrupt-style path: the records the up-calls fill and the service
// routine that hands them on (no vector leads to it).
void Eth_Rxupcall(uint32 index, const Eth_Hwp_EventData* data, uint8 bufIdx);
void Eth_TxConfirmUpcall(uint32 index, uint8 bufIdx);
void Eth_Isr_handler(void);

// Operations for tools (no development errors; nothing before Eth_Init or
// for a bad id).
Std_ReturnType Eth_SetHardwareState_Internal(uint8 ctrlId, Eth_HardwareStateType state);
Std_ReturnType Eth_DropTransmit_Internal(uint8 ctrlId, boolean dropTransmit);
Std_ReturnType Eth_DropReceives_Internal(uint8 ctrlId, boolean dropReceives);
BufReq_ReturnType Eth_InjectFrame_Internal(uint8 CtrlIdx, uint8 BufIdx, const Eth_DataType* BufPtr, uint16 LenByte);
void Eth_Inject_Rxaction_internal(uint8 CtrlIdx, uint16 LenByte, const Eth_DataType* BufPtr);
void Eth_InjectFrameError_Internal(uint8 CtrlIdx, Eth_FrameErrorType FrameError);
void Eth_InjectDropCount_Internal(uint8 CtrlIdx, uint32 ListIdx, uint32 DropCountValue);
void Eth_InjectEtherStats_Internal(uint8 CtrlIdx, uint32 StatsIdx, uint32 StatsValue);
Std_ReturnType Eth_GetControllerState_Internal(uint8 ctrlId, Eth_StateType* state);
Std_ReturnType Eth_SetControllerState_Internal(uint8 ctrlId, Eth_StateType state);

// Reports a development error (module 88): the tracer unless fromAction,
// always the "DET" event. Always E_NOT_OK.
Std_ReturnType Eth_ReportDetError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId, boolean fromAction);

// Target of the hardware up-calls.
void Eth_Callback(uint32 context, Eth_Hwp_Event event, Eth_Hwp_EventData* data, uint8 bufIdx);
