// The FlexRay interface of the single cluster: controller, timer and
// transceiver services forwarded to the FlexRay driver and transceiver
// driver, the interface state, and transmit requests accepted into the
// frame buffers. Frames reach the driver only through the job list, which
// works on the same state (FrIf_Prv.h). Every id that selects a table row
// is checked before the row is read.
#include <cstring>

#include "FrIf_Prv.h"
#include "kvo_Trcv.h"

extern "C" {
// The services share the initialisation flag, the online/offline state, the request counters and
// the frame lookup defined here. FrIf_Init resets them, builds the lookup and sets the flag last;
// the services then validate their arguments, stop at the first failure and hand the call to a
// driver. FrIf_Transmit follows a chain of table rows from the I-PDU to its frame and either
// copies the data at once or only counts the request, leaving the data to be fetched later.
// Controller initialisation, halt and abort also take the interface offline, but only once the
// driver has accepted them.
boolean FrIf_stInit = FALSE;
FrIf_StateType FrIf_CC_States = FRIF_STATE_OFFLINE;
// Pending transmit requests, indexed by the transmit I-PDU id. FrIf_Transmit refuses a request
// once the count has reached the row's cnttrigglmt_u8.
uint8 FrIf_ipdu_cnttrigg[FRIF_NUM_IPDU_COUNTERS];
uint8 FrIf_ipdu_TxConfCounter[FRIF_NUM_IPDU_COUNTERS];
uint8 FrIf_IPdu_TrigCntperFrm[FRIF_MAX_PDUS_PER_FRAME];
uint8 FrIf_IPdu_TxConfperFrm[FRIF_MAX_PDUS_PER_FRAME];
uint8 FrIf_cntJob_u8;
uint32 FrIf_ReSyncCnt_u32;
// Maps a frame's lpduId_u16 to its position in FrIf_FrameConfig_a. Placement rows name their frame
// by that id, so the frame table cannot be indexed with it directly.
uint32 FrIf_FrameTriggeringLookUp[FRIF_NUM_FRAMES];
}

namespace {

// Returns E_NOT_OK whatever the error handler answers, so a service can report and leave in one
// statement.
Std_ReturnType Report(uint8 sid, uint8 error) {
  (void)Det_ReportError(FRIF_MODULE_ID, FRIF_INSTANCE_ID, sid, error);
  return E_NOT_OK;
}

// The checks shared by the services: each reports and answers false.
bool Initialised(uint8 sid) {
  if (FrIf_stInit == FALSE) {
    (void)Report(sid, FRIF_E_NOT_INITIALIZED);
    return false;
  }
  return true;
}
bool CtrlOk(uint8 sid, uint8 ctrl) {
  if (ctrl >= FRIF_NUM_CTRL) {
    (void)Report(sid, FRIF_E_INV_CTRL_IDX);
    return false;
  }
  return true;
}
// The upper-bound test relies on FR_CHANNEL_AB being the highest enumerator, after A and B. On a
// cluster that uses only A, both B and AB are refused.
bool ChannelOk(uint8 sid, Fr_ChannelType channel) {
  // A cluster on both channels takes A, B or both; one on a single channel only that one.
  const bool ok = (FRIF_CLST_CHANNEL == FR_CHANNEL_AB) ? (channel <= FR_CHANNEL_AB) : (channel == FRIF_CLST_CHANNEL);
  if (!ok) {
    (void)Report(sid, FRIF_E_INV_CHNL_IDX);
  }
  return ok;
}
bool TimerOk(uint8 sid, uint8 timer) {
  if (timer >= FRIF_NUM_ABS_TIMERS) {
    (void)Report(sid, FRIF_E_INV_TIMER_INDX);
    return false;
  }
  return true;
}
bool PointerOk(uint8 sid, const void* p) {
  if (p == nullptr) {
    (void)Report(sid, FRIF_E_PARAM_POINTER);
    return false;
  }
  return true;
}
// The short-circuit order means a rejected call reports one error only: with the interface
// uninitialised, a bad controller index goes unmentioned.
bool CtrlService(uint8 sid, uint8 ctrl) { return Initialised(sid) && CtrlOk(sid, ctrl); }
bool TrcvService(uint8 sid, uint8 ctrl, Fr_ChannelType channel) {
  return Initialised(sid) && CtrlOk(sid, ctrl) && ChannelOk(sid, channel);
}

// Returns the run-time state to its start values. Clearing the flag makes the services that test
// it refuse calls until FrIf_Init has finished. The frame buffers, their records and the lookup
// are not touched here; FrIf_Init deals with them.
void FrIf_DeInit() {
  FrIf_WriteState(FRIF_STATE_OFFLINE);
  FrIf_stInit = FALSE;
  FrIf_cntJob_u8 = 0u;
  FrIf_ReSyncCnt_u32 = 0u;
  std::memset(FrIf_IPdu_TrigCntperFrm, 0, sizeof FrIf_IPdu_TrigCntperFrm);
  std::memset(FrIf_IPdu_TxConfperFrm, 0, sizeof FrIf_IPdu_TxConfperFrm);
  std::memset(FrIf_ipdu_cnttrigg, 0, sizeof FrIf_ipdu_cnttrigg);
  std::memset(FrIf_ipdu_TxConfCounter, 0, sizeof FrIf_ipdu_TxConfCounter);
}

}  // namespace

extern "C" {

// Has no cyclic work to do, but the OS task bodies call it, so the symbol has to exist.
void FrIf_MainFunction_0(void) {}

void FrIf_Init(const FrIf_ConfigType* FrIf_ConfigPtr) {
  // Tested before anything is reset, so a rejected call does not disturb a running interface.
  if (FrIf_ConfigPtr == nullptr) {
    (void)Report(FRIF_SID_INIT, FRIF_E_PARAM_POINTER);
    return;
  }
  FrIf_DeInit();
  FrIf_WriteState(FRIF_STATE_OFFLINE);
  Fr_AbsTmrInit(0u);  // the controller's one absolute timer
  std::memset(FrIf_ipdu_cnttrigg, 0, sizeof FrIf_ipdu_cnttrigg);
  std::memset(FrIf_ipdu_TxConfCounter, 0, sizeof FrIf_ipdu_TxConfCounter);
  for (const FrIf_FrameConfig_t& f : FrIf_FrameConfig_a) {
    // Frames without a buffer record are left out; the record pointer may be null in the table.
    if (f.FrmBuff_ps != nullptr) {
      f.FrmBuff_ps->new_u8 = 0u;
      // The full frame length is the default; a later transmit may shorten it.
      f.FrmBuff_ps->payloadlen_u8 = f.pl_bytes_u8;
    }
  }
  // The update-bit byte of each padded frame's first I-PDU starts clear.
  for (const FrIf_PaddingUnusedBit_t& p : FrIf_PadUpdateBit_a) {
    // The padding table holds frame numbers, and one outside the frame table is skipped instead of
    // being used as an index.
    if (p.index_Frame_u8 >= FRIF_NUM_FRAMES) {
      continue;
    }
    const FrIf_FrameConfig_t& f = FrIf_FrameConfig_a[p.index_Frame_u8];
    // Only the first placement row of the frame is looked at. The offset counts bits from the
    // start of the payload: 17 lies in byte 17 / 8 = 2.
    const sint16 bit = FrIf_PDUsperFrameConfig_as[f.idxstart_pdusperframe].ipdu_updatebit_offset_s16;
    // The sign test is needed because -1 means no update bit and -1 / 8 is 0 in C++, which would
    // otherwise clear the first payload byte. The last test keeps the write inside the frame.
    if (f.buffer_pau8 != nullptr && bit >= 0 && (bit / 8) < f.pl_bytes_u8) {
      // Clears the whole byte, not just the update bit.
      f.buffer_pau8[bit / 8] = 0u;
    }
  }
  for (uint32 i = 0u; i < FRIF_NUM_FRAMES; ++i) {
    const uint16 lpdu = FrIf_FrameConfig_a[i].lpduId_u16;
    // Keeps the write inside the lookup. For example, a frame at position 7 with id 3 sets entry 3
    // to 7; if two frames shared an id, the later position would win.
    if (lpdu < FRIF_NUM_FRAMES) {
      FrIf_FrameTriggeringLookUp[lpdu] = i;
    }
  }
  // Set last, so that no service that tests the flag works on a half-filled lookup or on old
  // buffer records.
  FrIf_stInit = TRUE;
}

Std_ReturnType FrIf_ControllerInit(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_CONTROLLERINIT, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  const Std_ReturnType r = Fr_ControllerInit(FrIf_CtrlIdx);
  // If the driver refuses, the interface state stays as it was, and the caller gets the driver's
  // answer.
  if (r == E_OK) {
    FrIf_WriteState(FRIF_STATE_OFFLINE);
  }
  return r;
}

Std_ReturnType FrIf_StartCommunication(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_STARTCOMMUNICATION, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  // Starting the controller does not put the interface online; that takes FrIf_SetState or the job
  // list's synchronisation.
  return Fr_StartCommunication(FrIf_CtrlIdx);
}

Std_ReturnType FrIf_HaltCommunication(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_HALTCOMMUNICATION, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  const Std_ReturnType r = Fr_HaltCommunication(FrIf_CtrlIdx);
  // The state follows the driver: a refused halt leaves the interface online if it was online
  // before.
  if (r == E_OK) {
    FrIf_WriteState(FRIF_STATE_OFFLINE);
  }
  return r;
}

Std_ReturnType FrIf_AbortCommunication(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_ABORTCOMMUNICATION, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  const Std_ReturnType r = Fr_AbortCommunication(FrIf_CtrlIdx);
  // As with a halt, only an accepted abort takes the interface offline.
  if (r == E_OK) {
    FrIf_WriteState(FRIF_STATE_OFFLINE);
  }
  return r;
}

Std_ReturnType FrIf_GetState(uint8 FrIf_ClstIdx, FrIf_StateType* FrIf_StatePtr) {
  if (!Initialised(FRIF_SID_GETSTATE)) {
    return E_NOT_OK;
  }
  if (FrIf_ClstIdx >= FRIF_NUM_CLST) {
    return Report(FRIF_SID_GETSTATE, FRIF_E_INV_CLST_IDX);
  }
  if (!PointerOk(FRIF_SID_GETSTATE, FrIf_StatePtr)) {
    return E_NOT_OK;
  }
  *FrIf_StatePtr = FrIf_ReadState();
  return E_OK;
}

// Changes the interface's own state only. The controller is neither started nor stopped, so the
// caller has to coordinate the two.
Std_ReturnType FrIf_SetState(FrIf_StateTransitionType FrIf_StateTransition, uint8 FrIf_ClstIdx) {
  if (!Initialised(FRIF_SID_SETSTATE)) {
    return E_NOT_OK;
  }
  if (FrIf_ClstIdx >= FRIF_NUM_CLST) {
    return Report(FRIF_SID_SETSTATE, FRIF_E_INV_CLST_IDX);
  }
  // A transition names the state it leads to; anything else leaves the state.
  if (FrIf_StateTransition == FRIF_GOTO_ONLINE) {
    FrIf_WriteState(FRIF_STATE_ONLINE);
  } else if (FrIf_StateTransition == FRIF_GOTO_OFFLINE) {
    FrIf_WriteState(FRIF_STATE_OFFLINE);
  } else {
    // An unknown transition is refused without a development error.
    return E_NOT_OK;
  }
  return E_OK;
}

Std_ReturnType FrIf_SetWakeupChannel(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx) {
  if (!TrcvService(FRIF_SID_SETWAKEUPCHANNEL, FrIf_CtrlIdx, FrIf_ChnlIdx)) {
    return E_NOT_OK;
  }
  return Fr_SetWakeupChannel(FrIf_CtrlIdx, FrIf_ChnlIdx);
}

Std_ReturnType FrIf_SendWUP(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_SENDWUP, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  // A wake-up pattern goes out only from a controller that is not online.
  if (FrIf_ReadState() != FRIF_STATE_OFFLINE) {
    // A wrong state is an ordinary refusal, so nothing is reported to the error handler.
    return E_NOT_OK;
  }
  return Fr_SendWUP(FrIf_CtrlIdx);
}

Std_ReturnType FrIf_GetPOCStatus(uint8 FrIf_CtrlIdx, Fr_POCStatusType* FrIf_POCStatusPtr) {
  if (!CtrlService(FRIF_SID_GETPOCSTATUS, FrIf_CtrlIdx) || !PointerOk(FRIF_SID_GETPOCSTATUS, FrIf_POCStatusPtr)) {
    return E_NOT_OK;
  }
  return Fr_GetPOCStatus(FrIf_CtrlIdx, FrIf_POCStatusPtr);
}

Std_ReturnType FrIf_GetGlobalTime(uint8 FrIf_CtrlIdx, uint8* FrIf_CyclePtr, uint16* FrIf_MacroTickPtr) {
  // The pointers are checked one after the other, so the driver is called only when it can write
  // both halves of the time.
  if (!CtrlService(FRIF_SID_GETGLOBALTIME, FrIf_CtrlIdx) || !PointerOk(FRIF_SID_GETGLOBALTIME, FrIf_CyclePtr) ||
      !PointerOk(FRIF_SID_GETGLOBALTIME, FrIf_MacroTickPtr)) {
    return E_NOT_OK;
  }
  return Fr_GetGlobalTime(FrIf_CtrlIdx, FrIf_CyclePtr, FrIf_MacroTickPtr);
}

Std_ReturnType FrIf_GetNmVector(uint8 FrIf_CtrlIdx, uint8* FrIf_CyclePtr, uint8* FrIf_NmVectorPtr) {
  // The cycle pointer is still required to be non-null, although nothing is written through it.
  if (!CtrlService(FRIF_SID_GETNMVECTOR, FrIf_CtrlIdx) || !PointerOk(FRIF_SID_GETNMVECTOR, FrIf_CyclePtr) ||
      !PointerOk(FRIF_SID_GETNMVECTOR, FrIf_NmVectorPtr)) {
    return E_NOT_OK;
  }
  // The driver gives the vector only; the cycle is left as it was.
  return Fr_GetNmVector(FrIf_CtrlIdx, FrIf_NmVectorPtr);
}

Std_ReturnType FrIf_AllowColdstart(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_ALLOWCOLDSTART, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_AllowColdstart(FrIf_CtrlIdx);
}

Std_ReturnType FrIf_AllSlots(uint8 FrIf_CtrlIdx) {
  if (!CtrlService(FRIF_SID_ALLSLOTS, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_AllSlots(FrIf_CtrlIdx);
}

// The cluster's timing constants; 1 after an error.
uint16 FrIf_GetMacroticksPerCycle(uint8 FrIf_CtrlIdx) {
  // The value 1 after an error means that a caller dividing by the result does not divide by zero.
  // The braces make the compiler reject a constant that does not fit the return type; the two
  // getters below work the same way.
  return CtrlService(FRIF_SID_GETMACROTICKSPERCYCLE, FrIf_CtrlIdx) ? uint16{FRIF_MACROTICKS_PER_CYCLE} : uint16{1u};
}
uint16 FrIf_GetMacrotickDuration(uint8 FrIf_CtrlIdx) {
  return CtrlService(FRIF_SID_GETMACROTICKDURATION, FrIf_CtrlIdx) ? uint16{FRIF_MACROTICK_DURATION_NS} : uint16{1u};
}
uint32 FrIf_GetCycleLength(uint8 FrIf_CtrlIdx) {
  return CtrlService(FRIF_SID_GETCYCLELENGTH, FrIf_CtrlIdx) ? uint32{FRIF_CYCLE_LENGTH_NS} : uint32{1u};
}

Std_ReturnType FrIf_GetSyncState(uint8 FrIf_CtrlIdx, Fr_SyncStateType* FrIf_SyncStatePtr) {
  if (!CtrlService(FRIF_SID_GETSYNCSTATE, FrIf_CtrlIdx) || !PointerOk(FRIF_SID_GETSYNCSTATE, FrIf_SyncStatePtr)) {
    return E_NOT_OK;
  }
  return Fr_GetSyncState(FrIf_CtrlIdx, FrIf_SyncStatePtr);
}

Std_ReturnType FrIf_SetExtSync(uint8 FrIf_CtrlIdx, Fr_OffsetCorrectionType FrIf_Offset,
                               Fr_RateCorrectionType FrIf_Rate) {
  if (!CtrlService(FRIF_SID_SETEXTSYNC, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_SetExtSync(FrIf_CtrlIdx, FrIf_Offset, FrIf_Rate);
}

Std_ReturnType FrIf_ReadCCConfig(uint8 FrIf_CtrlIdx, uint8 FrIf_ConfigParamIdx, uint32* FrIf_ConfigParamValuePtr) {
  // The initialisation flag is deliberately absent from this check, unlike in the other controller
  // services, so the configuration can be read early.
  if (!CtrlOk(FRIF_SID_READCCCONFIG, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_ReadCCConfig(FrIf_CtrlIdx, FrIf_ConfigParamIdx, FrIf_ConfigParamValuePtr);
}

// Absolute timers: the timer index is checked before the controller.
Std_ReturnType FrIf_SetAbsoluteTimer(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx, uint8 FrIf_Cycle,
                                     uint16 FrIf_Offset) {
  const uint8 sid = FRIF_SID_SETABSOLUTETIMER;
  // When both indices are wrong, only the timer error is reported. The other three timer services
  // keep the same order.
  if (!Initialised(sid) || !TimerOk(sid, FrIf_AbsTimerIdx) || !CtrlOk(sid, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_SetAbsoluteTimer(FrIf_CtrlIdx, FrIf_AbsTimerIdx, FrIf_Cycle, FrIf_Offset);
}

Std_ReturnType FrIf_CancelAbsoluteTimer(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx) {
  const uint8 sid = FRIF_SID_CANCELABSOLUTETIMER;
  if (!Initialised(sid) || !TimerOk(sid, FrIf_AbsTimerIdx) || !CtrlOk(sid, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_CancelAbsoluteTimer(FrIf_CtrlIdx, FrIf_AbsTimerIdx);
}

Std_ReturnType FrIf_EnableAbsoluteTimerIRQ(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx) {
  const uint8 sid = FRIF_SID_ENABLEABSOLUTETIMERIRQ;
  if (!Initialised(sid) || !TimerOk(sid, FrIf_AbsTimerIdx) || !CtrlOk(sid, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_EnableAbsoluteTimerIRQ(FrIf_CtrlIdx, FrIf_AbsTimerIdx);
}

Std_ReturnType FrIf_DisableAbsoluteTimerIRQ(uint8 FrIf_CtrlIdx, uint8 FrIf_AbsTimerIdx) {
  const uint8 sid = FRIF_SID_DISABLEABSOLUTETIMERIRQ;
  if (!Initialised(sid) || !TimerOk(sid, FrIf_AbsTimerIdx) || !CtrlOk(sid, FrIf_CtrlIdx)) {
    return E_NOT_OK;
  }
  return Fr_DisableAbsoluteTimerIRQ(FrIf_CtrlIdx, FrIf_AbsTimerIdx);
}

// The cluster's one transceiver is transceiver 0 of the FlexRay transceiver driver.
Std_ReturnType FrIf_SetTransceiverMode(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                       FrTrcv_TrcvModeType FrIf_TrcvMode) {
  // The controller and channel are only validated; neither is passed on, since the transceiver
  // number is fixed.
  if (!TrcvService(FRIF_SID_SETTRANSCEIVERMODE, FrIf_CtrlIdx, FrIf_ChnlIdx)) {
    return E_NOT_OK;
  }
  // The transceiver's answer is not passed on: the state manager reads the mode back.
  (void)FrTrcv_SetTransceiverMode(0u, FrIf_TrcvMode);
  // E_OK means that the arguments were accepted, not that the transceiver has reached the mode.
  return E_OK;
}

Std_ReturnType FrIf_GetTransceiverMode(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                       FrTrcv_TrcvModeType* FrIf_TrcvModePtr) {
  if (!TrcvService(FRIF_SID_GETTRANSCEIVERMODE, FrIf_CtrlIdx, FrIf_ChnlIdx)) {
    return E_NOT_OK;
  }
  // Here the transceiver driver's own answer is returned, unlike in the mode request above.
  return FrTrcv_GetTransceiverMode(0u, FrIf_TrcvModePtr);
}

Std_ReturnType FrIf_GetTransceiverWUReason(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx,
                                           FrTrcv_TrcvWUReasonType* FrIf_TrcvWUReasonPtr) {
  if (!TrcvService(FRIF_SID_GETTRANSCEIVERWUREASON, FrIf_CtrlIdx, FrIf_ChnlIdx)) {
    return E_NOT_OK;
  }
  return FrTrcv_GetTransceiverWUReason(0u, FrIf_TrcvWUReasonPtr);
}

Std_ReturnType FrIf_ClearTransceiverWakeup(uint8 FrIf_CtrlIdx, Fr_ChannelType FrIf_ChnlIdx) {
  if (!TrcvService(FRIF_SID_CLEARTRANSCEIVERWAKEUP, FrIf_CtrlIdx, FrIf_ChnlIdx)) {
    return E_NOT_OK;
  }
  return FrTrcv_ClearTransceiverWakeup(0u);
}

// Writes from the first byte of the frame buffer, whatever the placement offset of an I-PDU. It
// takes no exclusive area and leaves the request counter alone; FrIf_Transmit does both around the
// call. The controller index plays no part.
Std_ReturnType FrIf_DirectTransmit(uint8 FrIf_CtrlIdx, const FrIf_FrameConfig_t* FrIf_Frame, const uint8* FrIf_Data,
                                   uint8 FrIf_Length) {
  (void)FrIf_CtrlIdx;
  if (FrIf_Frame == nullptr || FrIf_Frame->buffer_pau8 == nullptr || FrIf_Frame->FrmBuff_ps == nullptr ||
      FrIf_Data == nullptr) {
    return E_NOT_OK;
  }
  // Never more than the frame holds.
  const uint8 n = (FrIf_Length < FrIf_Frame->pl_bytes_u8) ? FrIf_Length : FrIf_Frame->pl_bytes_u8;
  // With a 16-byte frame, a length of 20 copies 16 bytes. A length of 8 copies 8 and leaves the
  // older bytes behind them, which the recorded payload length then excludes.
  std::memcpy(FrIf_Frame->buffer_pau8, FrIf_Data, n);
  FrIf_Frame->FrmBuff_ps->payloadlen_u8 = n;
  return E_OK;
}

// Accepts a request without calling the driver, so E_OK means queued, not sent. Rows with a
// trigger-transmit callback only have the request counted; for the others the data is copied
// before the call returns.
Std_ReturnType FrIf_Transmit(PduIdType FrIf_TxPduId, const PduInfoType* FrIf_PduInfoPtr) {
  const uint8 sid = FRIF_SID_TRANSMIT;
  if (!Initialised(sid) || !PointerOk(sid, FrIf_PduInfoPtr)) {
    return E_NOT_OK;
  }
  // Must come before the table reads below, because the id is used directly as a row number and as
  // a counter index.
  if (FrIf_TxPduId >= FRIF_NUM_TX_IPDUS) {
    return Report(sid, FRIF_E_INV_TXPDUID);
  }
  const FrIf_TxIPDUConfig_t& tx = FrIf_TxIPDUConfig_as[FrIf_TxPduId];
  const FrIf_PDUsperFrameConfig_t& row = FrIf_PDUsperFrameConfig_as[tx.indx_pdufrmref_u16];
  // For example, I-PDU 5 with placement row 12, whose frame id is 3, reaches the frame at position
  // 7 if lookup entry 3 holds 7.
  const FrIf_FrameConfig_t& frame = FrIf_FrameConfig_a[FrIf_FrameTriggeringLookUp[row.frmref_u8]];

  SchM_Enter_FrIf_IpduCntTrigNoNest();
  const uint8 count = FrIf_ipdu_cnttrigg[FrIf_TxPduId];
  SchM_Exit_FrIf_IpduCntTrigNoNest();
  // With a limit of 1, a second request is refused while the first is still counted. Neither this
  // nor a frame without a buffer is reported as a development error.
  if (frame.buffer_pau8 == nullptr || count >= tx.cnttrigglmt_u8) {
    return E_NOT_OK;
  }

  if (tx.callbackIdx2_u8 != 0u) {
    // Fetched later by trigger transmit; a frame that carries only this
    // I-PDU and follows its length takes the requested length.
    if (frame.bufferBits.adl_b != 0u && frame.idxstart_pdusperframe == frame.idxend_pdusperframe) {
      const PduLengthType len = FrIf_PduInfoPtr->SduLength;
      SchM_Enter_FrIf_PayloadNoNest();
      // The length is compared before it is narrowed: 300 cast straight to uint8 would become 44
      // instead of being limited to the frame length.
      frame.FrmBuff_ps->payloadlen_u8 =
          (len < frame.pl_bytes_u8) ? static_cast<uint8>(len) : frame.pl_bytes_u8;
      SchM_Exit_FrIf_PayloadNoNest();
    }
    SchM_Enter_FrIf_IpduCntTrigNoNest();
    // Only the count records the request. The caller's data pointer is not read on this path, so
    // it may be null.
    FrIf_ipdu_cnttrigg[FrIf_TxPduId] = static_cast<uint8>(count + 1u);
    SchM_Exit_FrIf_IpduCntTrigNoNest();
    return E_OK;
  }

  // Only the direct path needs the data itself, which is why the pointer is checked here and not
  // at the top.
  if (FrIf_PduInfoPtr->SduDataPtr == nullptr) {
    return E_NOT_OK;
  }
  const PduLengthType len = FrIf_PduInfoPtr->SduLength;
  // Limits the copy to the I-PDU's configured length, so a request of 12 bytes for an 8-byte I-PDU
  // copies 8. FrIf_DirectTransmit applies the frame's limit on top.
  const uint8 n = (len < tx.pl_len_u8) ? static_cast<uint8>(len) : tx.pl_len_u8;
  // One exclusive area spans the copy, the payload length and the counter, so that the new data
  // and its request become visible together.
  SchM_Enter_FrIf_BufferAndCntTrigNoNest();
  (void)FrIf_DirectTransmit(0u, &frame, FrIf_PduInfoPtr->SduDataPtr, n);
  FrIf_ipdu_cnttrigg[FrIf_TxPduId] = static_cast<uint8>(count + 1u);
  SchM_Exit_FrIf_BufferAndCntTrigNoNest();
  return E_OK;
}

// Gives the first row of the frame table; a caller that indexes it must stay below
// FRIF_NUM_FRAMES.
const FrIf_FrameConfig_t* FrIf_GetFrameConfig(void) { return FrIf_FrameConfig_a; }

const FrIf_FrameConfig_t* FrIf_GetFrameConfigByPduId(uint16 FrIf_LPduId) {
  if (FrIf_LPduId >= FRIF_NUM_FRAMES) {
    return nullptr;
  }
  const uint32 i = FrIf_FrameTriggeringLookUp[FrIf_LPduId];
  // The stored position is checked as well, so a lookup entry outside the frame table gives null
  // instead of a stray pointer.
  return (i < FRIF_NUM_FRAMES) ? &FrIf_FrameConfig_a[i] : nullptr;
}

const FrIf_TxIPDUConfig_t* FrIf_GetIPduIdConfig(PduIdType FrIf_PduId) {
  const FrIf_TxIPDUConfig_t* found = nullptr;
  // The whole table is searched with no early exit, so if several rows share a handle the last one
  // is returned.
  for (const FrIf_TxIPDUConfig_t& tx : FrIf_TxIPDUConfig_as) {
    if (tx.target_hndle_u16 == FrIf_PduId) {
      found = &tx;
    }
  }
  return found;
}

}  // extern "C"
