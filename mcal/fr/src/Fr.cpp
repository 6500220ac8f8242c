// The FlexRay driver's services: each forwards to its helper as a call from
// the basic software (fromAction FALSE).
#include "Fr.h"

#include "Fr_Implementation.h"

extern "C" {

// Gives the basic software its C entry points to the FlexRay driver. The wrappers keep no state
// and test nothing: they pass index, pointers and lengths on as received and return the helper's
// result unchanged. A check added here would therefore be bypassed by the device actions, which
// call the helpers directly. Fr_Init has to run before the rest, since it hands over the
// configuration that the controller indexes refer to. The last few functions have no helper behind
// them and answer on the spot.
void Fr_Init(const Fr_ConfigType* Fr_ConfigPtr) { Fr_Init_helper(Fr_ConfigPtr, FALSE); }
Std_ReturnType Fr_ControllerInit(uint8 Fr_CtrlIdx) { return Fr_ControllerInit_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_StartCommunication(uint8 Fr_CtrlIdx) { return Fr_StartCommunication_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_AllowColdstart(uint8 Fr_CtrlIdx) { return Fr_AllowColdstart_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_AllSlots(uint8 Fr_CtrlIdx) { return Fr_AllSlots_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_HaltCommunication(uint8 Fr_CtrlIdx) { return Fr_HaltCommunication_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_AbortCommunication(uint8 Fr_CtrlIdx) { return Fr_AbortCommunication_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_SendWUP(uint8 Fr_CtrlIdx) { return Fr_SendWUP_helper(Fr_CtrlIdx, FALSE); }
Std_ReturnType Fr_SetWakeupChannel(uint8 Fr_CtrlIdx, Fr_ChannelType Fr_ChnlIdx) {
  return Fr_SetWakeupChannel_helper(Fr_CtrlIdx, Fr_ChnlIdx, FALSE);
}
// The helper can report development errors for this call; code that only wants to look at the
// state without that effect has Fr_GetPOCStatus_Internal.
Std_ReturnType Fr_GetPOCStatus(uint8 Fr_CtrlIdx, Fr_POCStatusType* Fr_POCStatusPtr) {
  return Fr_GetPOCStatus_helper(Fr_CtrlIdx, Fr_POCStatusPtr, FALSE);
}
// Here the FALSE travels beyond the error checks: Fr_Hw::TransmitLpdu takes it too, and the frame
// record has a field for it, so that application writes can be told from tool writes.
Std_ReturnType Fr_TransmitTxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, const uint8* Fr_LSduPtr, uint8 Fr_LSduLength) {
  return Fr_TransmitTxLPdu_helper(Fr_CtrlIdx, Fr_LPduIdx, Fr_LSduPtr, Fr_LSduLength, FALSE);
}
// A written frame can wait several cycles in its buffer, which is what gives a cancel something to
// act on.
Std_ReturnType Fr_CancelTxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx) {
  return Fr_CancelTxLPdu_helper(Fr_CtrlIdx, Fr_LPduIdx, FALSE);
}
// No buffer size is passed, so the caller must provide room for the longest frame the LPdu can
// deliver; FR_HWP_MAX_DATA bytes cover any frame. The return value answers for the service, the
// status for the LPdu.
Std_ReturnType Fr_ReceiveRxLPdu(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, uint8* Fr_LSduPtr,
                                Fr_RxLPduStatusType* Fr_LPduStatusPtr, uint8* Fr_LSduLengthPtr) {
  return Fr_ReceiveRxLPdu_helper(Fr_CtrlIdx, Fr_LPduIdx, Fr_LSduPtr, Fr_LPduStatusPtr, Fr_LSduLengthPtr, FALSE);
}
Std_ReturnType Fr_CheckTxLPduStatus(uint8 Fr_CtrlIdx, uint16 Fr_LPduIdx, Fr_TxLPduStatusType* Fr_TxLPduStatusPtr) {
  return Fr_CheckTxLPduStatus_helper(Fr_CtrlIdx, Fr_LPduIdx, Fr_TxLPduStatusPtr, FALSE);
}
// The virtual hardware keeps time per cluster, so this reads the clock of the cluster the
// controller belongs to.
Std_ReturnType Fr_GetGlobalTime(uint8 Fr_CtrlIdx, uint8* Fr_CyclePtr, uint16* Fr_MacroTickPtr) {
  return Fr_GetGlobalTime_helper(Fr_CtrlIdx, Fr_CyclePtr, Fr_MacroTickPtr, FALSE);
}
Std_ReturnType Fr_GetNmVector(uint8 Fr_CtrlIdx, uint8* Fr_NmVectorPtr) {
  return Fr_GetNmVector_helper(Fr_CtrlIdx, Fr_NmVectorPtr, FALSE);
}
Std_ReturnType Fr_GetNumOfStartupFrames(uint8 Fr_CtrlIdx, uint8* Fr_NumOfStartupFramesPtr) {
  return Fr_GetNumOfStartupFrames_helper(Fr_CtrlIdx, Fr_NumOfStartupFramesPtr, FALSE);
}
Std_ReturnType Fr_GetChannelStatus(uint8 Fr_CtrlIdx, uint16* Fr_ChannelAStatusPtr, uint16* Fr_ChannelBStatusPtr) {
  return Fr_GetChannelStatus_helper(Fr_CtrlIdx, Fr_ChannelAStatusPtr, Fr_ChannelBStatusPtr, FALSE);
}
Std_ReturnType Fr_GetClockCorrection(uint8 Fr_CtrlIdx, sint16* Fr_RateCorrectionPtr, sint32* Fr_OffsetCorrectionPtr) {
  return Fr_GetClockCorrection_helper(Fr_CtrlIdx, Fr_RateCorrectionPtr, Fr_OffsetCorrectionPtr, FALSE);
}
// The order is A even, B even, A odd, B odd. All four are uint16 pointers, so swapping two of them
// still compiles. The one list size applies to each array.
Std_ReturnType Fr_GetSyncFrameList(uint8 Fr_CtrlIdx, uint8 Fr_ListSize, uint16* Fr_ChannelAEvenListPtr,
                                   uint16* Fr_ChannelBEvenListPtr, uint16* Fr_ChannelAOddListPtr,
                                   uint16* Fr_ChannelBOddListPtr) {
  return Fr_GetSyncFrameList_helper(Fr_CtrlIdx, Fr_ListSize, Fr_ChannelAEvenListPtr, Fr_ChannelBEvenListPtr,
                                    Fr_ChannelAOddListPtr, Fr_ChannelBOddListPtr, FALSE);
}
Std_ReturnType Fr_GetWakeupRxStatus(uint8 Fr_CtrlIdx, uint8* Fr_WakeupRxStatusPtr) {
  return Fr_GetWakeupRxStatus_helper(Fr_CtrlIdx, Fr_WakeupRxStatusPtr, FALSE);
}
// Timer index and cycle are both uint8, so the compiler does not notice if they are exchanged.
Std_ReturnType Fr_SetAbsoluteTimer(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx, uint8 Fr_Cycle, uint16 Fr_Offset) {
  return Fr_SetAbsoluteTimer_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, Fr_Cycle, Fr_Offset, FALSE);
}
Std_ReturnType Fr_CancelAbsoluteTimer(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx) {
  return Fr_CancelAbsoluteTimer_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, FALSE);
}
Std_ReturnType Fr_EnableAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx) {
  return Fr_EnableAbsoluteTimerIRQ_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, FALSE);
}
// The virtual controller holds pending and enabled as two separate flags, so acknowledging an
// expiry is a different step from disabling the interrupt.
Std_ReturnType Fr_AckAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx) {
  return Fr_AckAbsoluteTimerIRQ_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, FALSE);
}
Std_ReturnType Fr_DisableAbsoluteTimerIRQ(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx) {
  return Fr_DisableAbsoluteTimerIRQ_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, FALSE);
}
// FrDevice::RaiseIsr does nothing, so the driver device turns no expiry into an interrupt;
// software that waits for the timer can poll this instead.
Std_ReturnType Fr_GetAbsoluteTimerIRQStatus(uint8 Fr_CtrlIdx, uint8 Fr_AbsTimerIdx, boolean* Fr_IRQStatusPtr) {
  return Fr_GetAbsoluteTimerIRQStatus_helper(Fr_CtrlIdx, Fr_AbsTimerIdx, Fr_IRQStatusPtr, FALSE);
}
Std_ReturnType Fr_ReadCCConfig(uint8 Fr_CtrlIdx, uint8 Fr_ConfigParamIdx, uint32* Fr_ConfigParamValuePtr) {
  return Fr_ReadCCConfig_helper(Fr_CtrlIdx, Fr_ConfigParamIdx, Fr_ConfigParamValuePtr, FALSE);
}

// The simulated controller has no absolute-timer block of its own, no
// transmit control buffers and no external clock synchronisation.
void Fr_AbsTmrInit(uint8) {}
// Fails without writing through the pointer, so the caller's variable keeps its old value and must
// not be read as a sync state.
Std_ReturnType Fr_GetSyncState(uint8, Fr_SyncStateType*) { return E_NOT_OK; }
// Empty so that callers link and run unchanged; there is no buffer to update.
void Fr_updateTXCBfromTSMO(void) {}
void Fr_ClearTXCB(uint32) {}
// Both corrections are ignored and every request is refused, without a development error being
// raised.
Std_ReturnType Fr_SetExtSync(uint8, Fr_OffsetCorrectionType, Fr_RateCorrectionType) { return E_NOT_OK; }
void Fr_ClearTXCBReg(void) {}

}  // extern "C"
