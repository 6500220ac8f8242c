// The FlexRay interface: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "FrIf_Types.h"
#include "Fr_GeneralTypes.h"
#include "Std_Types.h"

// Callers reach the FlexRay driver and the transceiver driver through these services, which report
// rejected arguments as development errors under the service ids below. FrIf_Init comes first:
// until it has succeeded, the services that test the initialisation flag are refused.
// Communication is then started on the controller, while the interface's own state is moved
// separately, by FrIf_SetState or FrIf_SyncJob. Sending is decoupled from the bus, since
// FrIf_Transmit only counts a request or fills a frame buffer and the job list does the driver
// work.
#define FRIF_MODULE_ID 61u
#define FRIF_INSTANCE_ID 0u

// Development errors.
#define FRIF_E_PARAM_POINTER 1u
#define FRIF_E_INV_CTRL_IDX 2u
#define FRIF_E_INV_CLST_IDX 3u
#define FRIF_E_INV_CHNL_IDX 4u
#define FRIF_E_INV_TIMER_INDX 5u
#define FRIF_E_INV_TXPDUID 6u
// Takes precedence over argument errors: a service that tests the initialisation does so before it
// looks at its arguments.
#define FRIF_E_NOT_INITIALIZED 8u
#define FRIF_E_JLE_SYNC 9u

// Service ids.
#define FRIF_SID_INIT 2u
#define FRIF_SID_CONTROLLERINIT 3u
#define FRIF_SID_STARTCOMMUNICATION 4u
#define FRIF_SID_HALTCOMMUNICATION 5u
#define FRIF_SID_ABORTCOMMUNICATION 6u
#define FRIF_SID_GETSTATE 7u
#define FRIF_SID_SETSTATE 8u
#define FRIF_SID_SETWAKEUPCHANNEL 9u
#define FRIF_SID_SENDWUP 10u
#define FRIF_SID_GETPOCSTATUS 13u
#define FRIF_SID_GETGLOBALTIME 14u
#define FRIF_SID_GETNMVECTOR 15u
#define FRIF_SID_ALLOWCOLDSTART 16u
#define FRIF_SID_GETMACROTICKSPERCYCLE 17u
#define FRIF_SID_TRANSMIT 18u
#define FRIF_SID_SETTRANSCEIVERMODE 19u
#define FRIF_SID_GETTRANSCEIVERMODE 20u
#define FRIF_SID_GETTRANSCEIVERWUREASON 21u
#define FRIF_SID_GETSYNCSTATE 22u
#define FRIF_SID_SETEXTSYNC 23u
#define FRIF_SID_CLEARTRANSCEIVERWAKEUP 24u
#define FRIF_SID_SETABSOLUTETIMER 25u
#define FRIF_SID_CANCELABSOLUTETIMER 27u
#define FRIF_SID_ENABLEABSOLUTETIMERIRQ 29u
#define FRIF_SID_DISABLEABSOLUTETIMERIRQ 35u
#define FRIF_SID_GETMACROTICKDURATION 49u
#define FRIF_SID_JOBLISTEXEC 50u
#define FRIF_SID_ALLSLOTS 51u
#define FRIF_SID_GETCYCLELENGTH 58u
#define FRIF_SID_READCCCONFIG 59u

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrIf_MainFunction_0(void);
// The pointer only has to be non-null, as its contents are not read. A null pointer leaves an
// earlier initialisation in force.
void FrIf_Init(const FrIf_ConfigType* FrIf_ConfigPtr);

// The job list: executed on each event of absolute timer 0, after
// FrIf_SyncJob has aligned it to the cluster time and set the interface online.
void FrIf_JobListExec_0(void);
void FrIf_SyncJob(void);

// Controller services.
Std_ReturnType FrIf_ControllerInit(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_StartCommunication(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_HaltCommunication(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_AbortCommunication(uint8 FrIf_CtrlIdx);
// The two state services take a cluster index, where their neighbours take a controller index.
Std_ReturnType FrIf_GetState(uint8 FrIf_ClstIdx, FrIf_StateType* FrIf_StatePtr);
Std_ReturnType FrIf_SetState(FrIf_StateTransitionType FrIf_StateTransition, uint8 FrIf_ClstIdx);
Std_ReturnType FrIf_SetWakeupChannel(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx);
Std_ReturnType FrIf_SendWUP(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_GetPOCStatus(uint8 FrIf_CtrlIdx, Fr_POCStatusType* FrIf_POCStatusPtr);
Std_ReturnType FrIf_GetGlobalTime(uint8 FrIf_CtrlIdx, uint8* FrIf_CyclePtr, uint16* FrIf_MacroTickPtr);
// Both pointers must be non-null, although only the vector is written.
Std_ReturnType FrIf_GetNmVector(uint8 FrIf_CtrlIdx, uint8* FrIf_CyclePtr, uint8* FrIf_NmVectorPtr);
Std_ReturnType FrIf_AllowColdstart(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_AllSlots(uint8 FrIf_CtrlIdx);
// The three timing getters have no status to return, so a rejected call shows only as the value 1
// and in the error report.
uint16 FrIf_GetMacroticksPerCycle(uint8 FrIf_CtrlIdx);
uint16 FrIf_GetMacrotickDuration(uint8 FrIf_CtrlIdx);
uint32 FrIf_GetCycleLength(uint8 FrIf_CtrlIdx);
Std_ReturnType FrIf_GetSyncState(uint8 FrIf_CtrlIdx, Fr_SyncStateType* FrIf_SyncStatePtr);
Std_ReturnType FrIf_SetExtSync(uint8 FrIf_CtrlIdx, Fr_OffsetCorrectionType FrIf_Offset,
                               Fr_RateCorrectionType FrIf_Rate);
// Can be called before FrIf_Init, because only the controller index is checked.
Std_ReturnType FrIf_ReadCCConfig(uint8 FrIf_CtrlIdx, uint8 FrIf_ConfigParamIdx, uint32* FrIf_ConfigParamValuePtr);

// Absolute timer 0 of the controller.
Std_ReturnType FrIf_SetAbsoluteTimer(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx, uint8 FrIf_Cycle,
                                     uint16 FrIf_Offset);
Std_ReturnType FrIf_CancelAbsoluteTimer(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx);
Std_ReturnType FrIf_EnableAbsoluteTimerIRQ(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx);
Std_ReturnType FrIf_DisableAbsoluteTimerIRQ(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx);

// Transceiver services.
Std_ReturnType FrIf_SetTransceiverMode(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                       FrTrcv_TrcvModeType FrIf_TrcvMode);
Std_ReturnType FrIf_GetTransceiverMode(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                       FrTrcv_TrcvModeType* FrIf_TrcvModePtr);
Std_ReturnType FrIf_GetTransceiverWUReason(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                           FrTrcv_TrcvWUReasonType* FrIf_TrcvWUReasonPtr);
Std_ReturnType FrIf_ClearTransceiverWakeup(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx);

// Transmission: called by the PDU router, the FlexRay network management and
// transport protocol.
Std_ReturnType FrIf_Transmit(PduIdType FrIf_TxPduId, const PduInfoType* FrIf_PduInfoPtr);
// Fills the frame buffer and its length only. The caller provides the locking and keeps the
// request counter, as FrIf_Transmit does.
Std_ReturnType FrIf_DirectTransmit(uint8 FrIf_CtrlIdx, const FrIf_FrameConfig_t* FrIf_Frame,
                                   const uint8* FrIf_Data, uint8 FrIf_Length);

// Configuration lookups.
const FrIf_FrameConfig_t* FrIf_GetFrameConfig(void);
// The key is the frame's lpduId_u16, not its table position; an id out of range gives null.
const FrIf_FrameConfig_t* FrIf_GetFrameConfigByPduId(uint16 FrIf_LPduId);
// The key is the row's target_hndle_u16, not the row number that FrIf_Transmit takes; null if no
// row carries it.
const FrIf_TxIPDUConfig_t* FrIf_GetIPduIdConfig(PduIdType FrIf_PduId);
}
