// The FlexRay driver's implementation: every service's checks and its call of
// the controller, the driver state and the target of the hardware up-calls.
// The C services forward here with fromAction FALSE; the controller device's
// actions call the same helpers with fromAction TRUE, so that a development
// error they cause shows only in the driver device's "DET" event.
#pragma once

#include "Fr.h"
#include "Fr_Hw.h"

extern const Fr_ConfigType* Fr_CurrentConfigData;
extern Fr_Hw** Fr_ChannelHw;

void Fr_Init_helper(const Fr_ConfigType* configPtr, boolean fromAction);
Std_ReturnType Fr_ControllerInit_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_StartCommunication_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_AllowColdstart_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_AllSlots_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_HaltCommunication_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_AbortCommunication_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_SendWUP_helper(uint8 ctrlId, boolean fromAction);
Std_ReturnType Fr_SetWakeupChannel_helper(uint8 ctrlId, Fr_ChannelType channel, boolean fromAction);
Std_ReturnType Fr_GetPOCStatus_helper(uint8 ctrlId, Fr_POCStatusType* status, boolean fromAction);
Std_ReturnType Fr_TransmitTxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, const uint8* data, uint8 length,
                                        boolean fromAction);
Std_ReturnType Fr_CancelTxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction);
Std_ReturnType Fr_ReceiveRxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, uint8* data, Fr_RxLPduStatusType* status,
                                       uint8* length, boolean fromAction);
Std_ReturnType Fr_CheckTxLPduStatus_helper(uint8 ctrlId, uint16 lPduIdx, Fr_TxLPduStatusType* status,
                                           boolean fromAction);
Std_ReturnType Fr_PrepareLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction);
Std_ReturnType Fr_ReconfigLPdu_helper(uint8 ctrlId, uint16 lPduIdx, uint16 frameId, Fr_ChannelType chnlIdx,
                                      uint8 cycleRepetition, uint8 cycleOffset, uint8 payloadLength, uint16 headerCRC,
                                      boolean fromAction);
Std_ReturnType Fr_DisableLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction);
Std_ReturnType Fr_GetGlobalTime_helper(uint8 ctrlId, uint8* cycle, uint16* macrotick, boolean fromAction);
Std_ReturnType Fr_GetNmVector_helper(uint8 ctrlId, uint8* vector, boolean fromAction);
Std_ReturnType Fr_GetNumOfStartupFrames_helper(uint8 ctrlId, uint8* count, boolean fromAction);
Std_ReturnType Fr_GetChannelStatus_helper(uint8 ctrlId, uint16* a, uint16* b, boolean fromAction);
Std_ReturnType Fr_GetClockCorrection_helper(uint8 ctrlId, sint16* rate, sint32* offset, boolean fromAction);
Std_ReturnType Fr_GetSyncFrameList_helper(uint8 ctrlId, uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd,
                                          uint16* bOdd, boolean fromAction);
Std_ReturnType Fr_GetWakeupRxStatus_helper(uint8 ctrlId, uint8* status, boolean fromAction);
Std_ReturnType Fr_SetAbsoluteTimer_helper(uint8 ctrlId, uint8 timer, uint8 cycle, uint16 offset, boolean fromAction);
Std_ReturnType Fr_CancelAbsoluteTimer_helper(uint8 ctrlId, uint8 timer, boolean fromAction);
Std_ReturnType Fr_EnableAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction);
Std_ReturnType Fr_AckAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction);
Std_ReturnType Fr_DisableAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction);
Std_ReturnType Fr_GetAbsoluteTimerIRQStatus_helper(uint8 ctrlId, uint8 timer, boolean* status, boolean fromAction);
void Fr_GetVersionInfo_helper(Std_VersionInfoType* versionInfo, boolean fromAction);
Std_ReturnType Fr_ReadCCConfig_helper(uint8 ctrlId, uint8 index, uint32* value, boolean fromAction);

// Services for the devices: no development or production errors; E_NOT_OK
// when the driver is not initialised or the controller is unknown or has no
// hardware.
Std_ReturnType Fr_ChangePOCState_Internal(uint8 ctrlId, Fr_POCStateType state);
Std_ReturnType Fr_SetHardwareState_Internal(uint8 ctrlId, Fr_HardwareStateType state);
Std_ReturnType Fr_SetSlotStatusBit_Internal(uint8 ctrlId, Fr_SlotStatusType state);
Std_ReturnType Fr_SetDropWrites_Internal(uint8 ctrlId, boolean drop);
Std_ReturnType Fr_SetDropReceive_Internal(uint8 ctrlId, boolean drop);
Std_ReturnType Fr_GetHardwareState_Internal(uint8 ctrlId, Fr_HardwareStateType* state);
Std_ReturnType Fr_GetWakeupChannel_Internal(uint8 ctrlId, Fr_ChannelType* channel);
Std_ReturnType Fr_SetSynchronousFlag_Internal(uint8 ctrlId, boolean sync);
Std_ReturnType Fr_GetCtrlConfig_Internal(uint8 ctrlId, Fr_ControllerConfigType* config);
Std_ReturnType Fr_GetPOCStatus_Internal(uint8 ctrlId, Fr_POCStatusType* status);
extern "C" Std_ReturnType Fr_ModifyHwStatusReg(uint8 ctrlId, boolean active);
void Fr_ResetClock_Internal(void);
void Fr_InjectRxLpdu_helper(uint8 ctrlId, uint16 lPduIdx, const uint8* data, uint8 length, boolean payloadPreamble);

// The row of a configured LPdu of controller ctrlId (null when the driver is
// not initialised or either is unknown): the devices check tool lengths
// against it.
const Fr_LPduConfigType* Fr_LPduRow(uint8 ctrlId, uint16 lPduIdx);

// The up-call given to every controller; context is the controller index.
void Fr_Callback(int context, Fr_Hwp_Event event, const Fr_Hwp_EventData* data);
