/*
 * Implements the FlexRay driver services on top of replaceable hardware objects. Fr_Init_helper
 * selects the configuration and obtains one hardware object per controller; until then the checked
 * services report that the driver is not initialised. A service call turns the controller id into
 * a table index, checks its arguments and state, calls the hardware object and passes the outcome
 * through Result, which reports a production event on failure. Errors found by the checks go
 * through DetError to the device and the common error reporter. Hardware events travel back
 * through Fr_Callback, which hands them to the device bridge.
 */
#include "Fr_Implementation.h"

#include <cstring>

#include "FrDevice.h"
#include "Mcal_Device.h"
#include "VirtualDevice.h"

// Doubles as the "initialised" flag: it is null until Fr_Init_helper has run, and the lookups
// below depend on that.
const Fr_ConfigType* Fr_CurrentConfigData = nullptr;
// Runs parallel to the Controllers table, so one index serves both. An entry is null when no
// hardware was found for that controller.
Fr_Hw** Fr_ChannelHw = nullptr;

namespace {

// Marks "not found" for both controller indexes and LPdu rows, so neither table may use 0xFFFF as
// a real position.
constexpr uint16 kNoIndex = 0xFFFFu;

// Tells the virtual device first and the common reporter second. The reporter's return value
// becomes the return value of the service, which is why callers can write "return DetError(...)".
Std_ReturnType DetError(uint8 apiId, uint8 errorId, uint8 ctrlId, boolean fromAction) {
  Fr_RaiseDETError(FR_INSTANCE_ID, apiId, errorId, ctrlId);
  return Mcal_ReportDetError(FR_MODULE_ID, FR_INSTANCE_ID, apiId, errorId, fromAction);
}

// Converts a controller id into its position in the configuration. With ids 4 and 7 in the table,
// id 7 gives 1. If an id occurs twice, the first row wins.
uint16 IndexOf(uint8 ctrlId) {
  const Fr_ConfigType* cfg = Fr_CurrentConfigData;
  if (cfg == nullptr) return kNoIndex;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (cfg->Controllers[i].CtrlId == ctrlId) return static_cast<uint16>(i);
  }
  return kNoIndex;
}

// The controller's hardware, or null: not initialised, unknown controller,
// or a controller whose hardware lookup found nothing.
Fr_Hw* HwOf(uint8 ctrlId) {
  // Quiet counterpart of Check: it reports no error, which suits the internal services used by the
  // devices.
  const uint16 index = IndexOf(ctrlId);
  if (index == kNoIndex || Fr_ChannelHw == nullptr) return nullptr;
  return Fr_ChannelHw[index];
}

// The checks every helper begins with: initialised (8), controller known (4).
// A controller without hardware answers as before initialisation. The
// controller's index, or kNoIndex after reporting.
uint16 Check(uint8 ctrlId, uint8 api, boolean fromAction) {
  // Must come before the lookup. IndexOf also returns kNoIndex without a configuration, and the
  // call would then be reported as an unknown controller instead of a missing initialisation.
  if (Fr_CurrentConfigData == nullptr) {
    (void)DetError(api, FR_E_NOT_INITIALIZED, ctrlId, fromAction);
    return kNoIndex;
  }
  const uint16 index = IndexOf(ctrlId);
  if (index == kNoIndex) {
    (void)DetError(api, FR_E_INV_CTRL_IDX, ctrlId, fromAction);
    return kNoIndex;
  }
  // Callers dereference Fr_ChannelHw[index] directly after a successful Check, so both the array
  // and the entry have to be present here.
  if (Fr_ChannelHw == nullptr || Fr_ChannelHw[index] == nullptr) {
    (void)DetError(api, FR_E_NOT_INITIALIZED, ctrlId, fromAction);
    return kNoIndex;
  }
  return index;
}

// Valid only with an index that Check or IndexOf has returned as found; neither the configuration
// pointer nor the range is tested again.
const Fr_ControllerConfigType& Row(uint16 index) { return Fr_CurrentConfigData->Controllers[index]; }

// Position of the LPdu's row in the controller's table, or kNoIndex.
uint16 LPduRowOf(uint16 index, uint16 lPduIdx) {
  // Separates the LPdu's id from its place in the table. Ids need not be consecutive: if the rows
  // hold ids 3 and 9, id 9 yields row 1.
  const Fr_ControllerConfigType& c = Row(index);
  if (c.LPduConfig == nullptr) return kNoIndex;
  for (uint32 i = 0; i < c.LPduCount; ++i) {
    if (c.LPduConfig[i].LpduIdx == lPduIdx) return static_cast<uint16>(i);
  }
  return kNoIndex;
}

// The row of an LPdu configured in the given direction, or kNoIndex: a
// receive LPdu has nothing to send and a transmit LPdu nothing to hand out.
uint16 LPduRowOf(uint16 index, uint16 lPduIdx, Fr_LPduDirectionType direction) {
  const uint16 row = LPduRowOf(index, lPduIdx);
  // The kNoIndex test has to stand first, because the row is used as an index in the second half
  // of the condition.
  return row != kNoIndex && Row(index).LPduConfig[row].Direction == direction ? row : kNoIndex;
}

// Compares against the configured timer ids, not their positions. A controller without a timer
// table has no valid timer.
bool TimerConfigured(uint16 index, uint8 timer) {
  const Fr_ControllerConfigType& c = Row(index);
  if (c.AbsTimerConfig == nullptr) return false;
  for (uint32 i = 0; i < c.AbsTimerCount; ++i) {
    if (c.AbsTimerConfig[i].AbsTimerIdx == timer) return true;
  }
  return false;
}

const FrIfClusterType* ClusterOf(uint16 index) {
  const Fr_ControllerConfigType& c = Row(index);
  // Null means that the controller has no cluster table, and callers must handle that. ClusterIdx
  // is used unchecked, so the configuration has to keep it within the table.
  return c.Cluster != nullptr ? &c.Cluster[c.ClusterIdx] : nullptr;
}

bool ChannelValid(uint16 index, Fr_ChannelType channel) {
  // A controller on both channels accepts every channel value, while one on a single channel
  // accepts just its own. FR_CHANNEL_AB is therefore refused for a controller attached to one
  // channel.
  const Fr_ChannelType p = Row(index).FrPChannel;
  return channel == p || p == FR_CHANNEL_AB;
}

bool RepetitionValid(uint16 index, uint8 repetition) {
  // A repetition has to be in this list and also fit into the cluster's cycle count.
  static constexpr uint8 kValid[] = {1, 2, 4, 5, 8, 10, 16, 20, 32, 40, 50, 64};
  const FrIfClusterType* cl = ClusterOf(index);
  // GCycleCountMax is the highest cycle number, so the number of cycles is one more. With a
  // maximum of 15, a repetition of 16 is accepted and 20 is refused although the list contains it.
  if (cl == nullptr || repetition > cl->GCycleCountMax + 1u) return false;
  for (uint8 v : kValid) {
    if (v == repetition) return true;
  }
  return false;
}

Fr_POCStateType PocState(uint16 index) {
  Fr_POCStatusType s{};
  // Preset so that a read which fills in nothing cannot look like READY or NORMAL_ACTIVE to the
  // callers that require those states.
  s.State = FR_POCSTATE_UNDEFINED;
  Fr_ChannelHw[index]->ReadFrCtrlPOCStatus(&s);
  return s.State;
}

boolean Synchronous(uint16 index) { return Fr_ChannelHw[index]->GetSynchronousFlag(); }

// A failed hardware operation reports the controller's production event.
Std_ReturnType Result(uint16 index, Std_ReturnType hw) {
  // Success is returned without any report. Every other hardware result is reduced to E_NOT_OK,
  // after reporting the controller's event if one is configured; id 0 stands for none.
  if (hw == E_OK) return E_OK;
  const uint32 dem = Row(index).DemEventId;
  if (dem != 0u) Fr_Device_UpdateDem(static_cast<Dem_EventIdType>(dem), DEM_EVENT_STATUS_FAILED);
  return E_NOT_OK;
}

// Unlike Result, this reports good outcomes too, so a frame event that failed earlier can be
// reported as passed by a later call. Just FR_SLOT_STATUS_ERROR counts as failed.
void FrameTriggerReport(uint16 index, uint16 row, Fr_SlotStatusType slot) {
  const uint32 dem = Row(index).LPduConfig[row].FrameTrigDemEventId;
  if (dem == 0u) return;
  Fr_Device_UpdateDem(static_cast<Dem_EventIdType>(dem),
                      slot == FR_SLOT_STATUS_ERROR ? DEM_EVENT_STATUS_FAILED : DEM_EVENT_STATUS_PASSED);
}

// Helpers that take only the controller and a hardware operation.
template <class Op>
Std_ReturnType Simple(uint8 ctrlId, uint8 api, boolean fromAction, Op op) {
  // The operation receives the hardware by reference, which is sound because Check has already
  // ruled out a null entry.
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  return Result(index, op(*Fr_ChannelHw[index]));
}

// Helpers on a configured absolute timer.
template <class Op>
Std_ReturnType Timer(uint8 ctrlId, uint8 timer, uint8 api, boolean fromAction, Op op) {
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // The timer id is tested before the operation runs, so the lambdas passed in need no check of
  // their own.
  if (!TimerConfigured(index, timer)) return DetError(api, FR_E_INV_TIMER_IDX, ctrlId, fromAction);
  return Result(index, op(*Fr_ChannelHw[index]));
}

// Helpers that read status only while the controller is synchronised.
template <class Op>
Std_ReturnType WhileSync(uint16 index, Op op) {
  // Lack of synchronisation is an ordinary refusal here: the caller gets E_NOT_OK, with neither a
  // development error nor a production event.
  if (Synchronous(index) == FALSE) return E_NOT_OK;
  return Result(index, op(*Fr_ChannelHw[index]));
}

}  // namespace

// ---- Initialisation -----------------------------------------------------------

void Fr_Init_helper(const Fr_ConfigType* configPtr, boolean fromAction) {
  // Both null and the address of Fr_ConfigData select the same built-in configuration. A different
  // pointer is reported and leaves the present state untouched.
  if (configPtr != nullptr && configPtr != &Fr_ConfigData) {
    (void)DetError(FR_SID_INIT, FR_E_INV_POINTER, 0, fromAction);
    return;
  }
  const Fr_ConfigType* cfg = &Fr_ConfigData;
  {
    VECUAutoLock lock;  // the heap is taken only inside the section
    // The trailing parentheses set the entries to null, so a controller the loop below has not
    // reached yet counts as having no hardware.
    Fr_ChannelHw = new Fr_Hw*[cfg->ControllerCount]();
  }
  // Set before the loop because Fr_Callback drops events while there is no configuration, and the
  // hardware may already call back while it is being configured.
  Fr_CurrentConfigData = cfg;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    const Fr_ControllerConfigType& c = cfg->Controllers[i];
    // The loop index is handed over as the context and comes back in Fr_Callback, where it selects
    // the controller.
    Fr_Hw* hw = Fr_GetHw(&Fr_Callback, static_cast<int>(i), c.ProviderId, c.HwId, c.FallbackProviderId, c.FallbackHwId);
    // Stored before Configure runs, since Fr_Callback ignores events for an entry that is still
    // null.
    Fr_ChannelHw[i] = hw;
    if (hw == nullptr) continue;  // the controller stays unusable
    hw->Configure(&c);
    // A key slot id of 0 means that none is configured, so the slot mode is left alone. The result
    // is dropped; initialisation does not fail because of it.
    if (c.KeySlotId != 0u) (void)hw->SetFrCtrlSlotMode(FR_SLOTMODE_KEYSLOT);
  }
}

Std_ReturnType Fr_ControllerInit_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_CONTROLLER_INIT, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Hands over the controller's own configuration row. No POC state is demanded, in contrast to
  // the start and wake-up services.
  return Result(index, Fr_ChannelHw[index]->FrInitController(&Row(index)));
}

Std_ReturnType Fr_StartCommunication_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_START_COMMUNICATION, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Start is accepted from READY alone; a call in another state is reported and does not reach the
  // hardware.
  if (PocState(index) != FR_POCSTATE_READY) {
    return DetError(FR_SID_START_COMMUNICATION, FR_E_INV_POCSTATE, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->StartCommunication());
}

Std_ReturnType Fr_AllowColdstart_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_ALLOW_COLDSTART, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (Row(index).TwoKeySlotMode == FALSE) {
    return DetError(FR_SID_ALLOW_COLDSTART, FR_E_INV_CTRL_IDX, ctrlId, fromAction);
  }
  const Fr_POCStateType s = PocState(index);
  // Lists the refused states instead of the permitted ones, so cold start may be requested in the
  // remaining states, READY among them.
  if (s == FR_POCSTATE_CONFIG || s == FR_POCSTATE_DEFAULT_CONFIG || s == FR_POCSTATE_HALT) {
    return DetError(FR_SID_ALLOW_COLDSTART, FR_E_INV_POCSTATE, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->ColdStart());
}

Std_ReturnType Fr_AllSlots_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_ALL_SLOTS, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Missing synchronisation is reported as an invalid POC state here, whereas the WhileSync
  // readers return E_NOT_OK without a report.
  if (Synchronous(index) == FALSE) return DetError(FR_SID_ALL_SLOTS, FR_E_INV_POCSTATE, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->SetFrCtrlSlotMode(FR_SLOTMODE_ALL));
}

Std_ReturnType Fr_HaltCommunication_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_HALT_COMMUNICATION, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Halting needs a synchronised controller. Fr_AbortCommunication_helper has no such condition
  // and is the way to stop one that is not synchronised.
  if (Synchronous(index) == FALSE) {
    return DetError(FR_SID_HALT_COMMUNICATION, FR_E_INV_POCSTATE, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->HaltCommunication());
}

Std_ReturnType Fr_AbortCommunication_helper(uint8 ctrlId, boolean fromAction) {
  // Checks just that the controller is usable, so an abort is passed on from whatever state the
  // controller is in.
  return Simple(ctrlId, FR_SID_ABORT_COMMUNICATION, fromAction, [](Fr_Hw& hw) { return hw.AbortCommunication(); });
}

Std_ReturnType Fr_SendWUP_helper(uint8 ctrlId, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_SEND_WUP, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Same precondition as setting the wake-up channel, so both steps have to be done while the
  // controller is in READY.
  if (PocState(index) != FR_POCSTATE_READY) return DetError(FR_SID_SEND_WUP, FR_E_INV_POCSTATE, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->SendWakup());
}

Std_ReturnType Fr_SetWakeupChannel_helper(uint8 ctrlId, Fr_ChannelType channel, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_SET_WAKEUP_CHANNEL, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // A wake-up pattern goes out on one channel only.
  if (channel == FR_CHANNEL_AB || !ChannelValid(index, channel)) {
    return DetError(FR_SID_SET_WAKEUP_CHANNEL, FR_E_INV_CHNL_IDX, ctrlId, fromAction);
  }
  // Follows the channel test, so a call with both a bad channel and a wrong state is reported as a
  // channel error.
  if (PocState(index) != FR_POCSTATE_READY) {
    return DetError(FR_SID_SET_WAKEUP_CHANNEL, FR_E_INV_POCSTATE, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->SetWakupChannel(channel));
}

Std_ReturnType Fr_GetPOCStatus_helper(uint8 ctrlId, Fr_POCStatusType* status, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_POC_STATUS, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Comes after Check, so a null pointer passed to an uninitialised driver is reported as "not
  // initialised". The other services with output pointers keep this order.
  if (status == nullptr) return DetError(FR_SID_GET_POC_STATUS, FR_E_INV_POINTER, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->GetFrCtrlPOCStatus(status));
}

// ---- LPdus -----------------------------------------------------------------------

Std_ReturnType Fr_TransmitTxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, const uint8* data, uint8 length,
                                        boolean fromAction) {
  constexpr uint8 api = FR_SID_TRANSMIT_TX_LPDU;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // The order of the checks determines which error is reported when several apply: LPdu, length,
  // pointer, then state. An LPdu configured for reception is refused as if its id were unknown.
  if (LPduRowOf(index, lPduIdx, FR_TRANSMIT_LPDU) == kNoIndex) {
    return DetError(api, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  }
  // Covers the two ends of the range, 0 and 255. Whether a length between them suits the LPdu is
  // left to the hardware object.
  if (length == 0u || length == 255u) return DetError(api, FR_E_INV_LENGTH, ctrlId, fromAction);
  if (data == nullptr) return DetError(api, FR_E_INV_POINTER, ctrlId, fromAction);
  // Sending requires NORMAL_ACTIVE; NORMAL_PASSIVE is enough for reception but not here.
  if (PocState(index) != FR_POCSTATE_NORMAL_ACTIVE) return DetError(api, FR_E_INV_POCSTATE, ctrlId, fromAction);
  // The origin of the call is passed down as well, so the hardware object knows whether an action
  // or the API started the transmission.
  return Result(index, Fr_ChannelHw[index]->TransmitLpdu(lPduIdx, data, length, fromAction));
}

Std_ReturnType Fr_CancelTxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_CANCEL_TX_LPDU, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // The LPdu has to be a transmit one, but no POC state is checked, so a pending request can be
  // cancelled after the controller has left NORMAL_ACTIVE.
  if (LPduRowOf(index, lPduIdx, FR_TRANSMIT_LPDU) == kNoIndex) {
    return DetError(FR_SID_CANCEL_TX_LPDU, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->CancelTxLpdu(lPduIdx));
}

Std_ReturnType Fr_ReceiveRxLPdu_helper(uint8 ctrlId, uint16 lPduIdx, uint8* data, Fr_RxLPduStatusType* status,
                                       uint8* length, boolean fromAction) {
  constexpr uint8 api = FR_SID_RECEIVE_RX_LPDU;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // The row is kept, not just tested, because FrameTriggerReport needs it to find the event of
  // this LPdu.
  const uint16 row = LPduRowOf(index, lPduIdx, FR_RECEIVE_LPDU);
  if (row == kNoIndex) return DetError(api, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  if (data == nullptr || status == nullptr || length == nullptr) {
    return DetError(api, FR_E_INV_POINTER, ctrlId, fromAction);
  }
  const Fr_POCStateType s = PocState(index);
  // Reception goes on in the passive state, so both normal states are accepted.
  if (s != FR_POCSTATE_NORMAL_ACTIVE && s != FR_POCSTATE_NORMAL_PASSIVE) {
    return DetError(api, FR_E_INV_POCSTATE, ctrlId, fromAction);
  }
  // Preset to OK, so a hardware object that leaves it untouched leads to a "passed" report.
  Fr_SlotStatusType slot = FR_SLOT_STATUS_OK;
  // On failure Result has already reported the controller's event, and the frame event is skipped
  // because the slot status would carry no meaning.
  if (Result(index, Fr_ChannelHw[index]->ReceiveLpdu(lPduIdx, data, status, length, &slot)) != E_OK) {
    return E_NOT_OK;
  }
  FrameTriggerReport(index, row, slot);
  return E_OK;
}

Std_ReturnType Fr_CheckTxLPduStatus_helper(uint8 ctrlId, uint16 lPduIdx, Fr_TxLPduStatusType* status,
                                           boolean fromAction) {
  constexpr uint8 api = FR_SID_CHECK_TX_LPDU_STATUS;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Uses the lookup without a direction, so a receive LPdu is not refused at this point.
  const uint16 row = LPduRowOf(index, lPduIdx);
  if (row == kNoIndex) return DetError(api, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  if (status == nullptr) return DetError(api, FR_E_INV_POINTER, ctrlId, fromAction);
  Fr_SlotStatusType slot = FR_SLOT_STATUS_OK;
  // As in reception, the frame event is reported after a successful hardware call and not after a
  // failed one.
  if (Result(index, Fr_ChannelHw[index]->CheckTxLpduStatus(lPduIdx, status, &slot)) != E_OK) return E_NOT_OK;
  FrameTriggerReport(index, row, slot);
  return E_OK;
}

Std_ReturnType Fr_PrepareLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_PREPARE_LPDU, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // Preparation applies to both directions, so it is enough that the LPdu has a row.
  if (LPduRowOf(index, lPduIdx) == kNoIndex) {
    return DetError(FR_SID_PREPARE_LPDU, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  }
  return Result(index, Fr_ChannelHw[index]->PrepareLpdu(lPduIdx));
}

Std_ReturnType Fr_ReconfigLPdu_helper(uint8 ctrlId, uint16 lPduIdx, uint16 frameId, Fr_ChannelType chnlIdx,
                                      uint8 cycleRepetition, uint8 cycleOffset, uint8 payloadLength, uint16 headerCRC,
                                      boolean fromAction) {
  constexpr uint8 api = FR_SID_RECONFIG_LPDU;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  const uint16 row = LPduRowOf(index, lPduIdx);
  if (row == kNoIndex) return DetError(api, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  if (!ChannelValid(index, chnlIdx)) return DetError(api, FR_E_INV_CHNL_IDX, ctrlId, fromAction);
  // The offset picks one cycle within a repetition, so it must be smaller: a repetition of 4
  // permits offsets 0 to 3. Since 0 is no valid repetition, the comparison has a usable upper
  // bound.
  if (!RepetitionValid(index, cycleRepetition) || cycleOffset >= cycleRepetition) {
    return DetError(api, FR_E_INV_CYCLE, ctrlId, fromAction);
  }
  // Excluding 255 also protects the rounding below: 253 becomes 254, whereas 255 would become 256
  // and wrap to 0 in a uint8.
  if (payloadLength == 0u || payloadLength == 255u) return DetError(api, FR_E_INV_LENGTH, ctrlId, fromAction);
  // The header CRC of a FlexRay frame has 11 bits, so 0x7FF is the largest value accepted.
  if (headerCRC >= 0x800u) return DetError(api, FR_E_INV_HEADERCRC, ctrlId, fromAction);
  // Payloads are counted in two-byte words on the bus.
  const uint8 even = static_cast<uint8>(payloadLength + (payloadLength & 1u));
  // The table row goes along with the LPdu id, which spares the hardware object a second search.
  return Result(index, Fr_ChannelHw[index]->ReconfigLPdu(lPduIdx, frameId, chnlIdx, cycleRepetition, cycleOffset, even,
                                                         headerCRC, row));
}

Std_ReturnType Fr_DisableLPdu_helper(uint8 ctrlId, uint16 lPduIdx, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_DISABLE_LPDU, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  const uint16 row = LPduRowOf(index, lPduIdx);
  if (row == kNoIndex) return DetError(FR_SID_DISABLE_LPDU, FR_E_INV_LPDU_IDX, ctrlId, fromAction);
  // An LPdu not marked as reconfigurable is refused without an error report; the caller sees just
  // E_NOT_OK.
  if (Row(index).LPduConfig[row].LpduReconfigurable == FALSE) return E_NOT_OK;
  return Result(index, Fr_ChannelHw[index]->DisableLpdu(lPduIdx));
}

// ---- Status ------------------------------------------------------------------------

Std_ReturnType Fr_GetGlobalTime_helper(uint8 ctrlId, uint8* cycle, uint16* macrotick, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_GLOBAL_TIME, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (cycle == nullptr || macrotick == nullptr) {
    return DetError(FR_SID_GET_GLOBAL_TIME, FR_E_INV_POINTER, ctrlId, fromAction);
  }
  // The pointers are checked before synchronisation, so a null pointer is reported even while the
  // controller is not synchronised. In that state the outputs are not written.
  return WhileSync(index, [&](Fr_Hw& hw) { return hw.GetGlobalTime(cycle, macrotick); });
}

Std_ReturnType Fr_GetNmVector_helper(uint8 ctrlId, uint8* vector, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_NM_VECTOR, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (vector == nullptr) return DetError(FR_SID_GET_NM_VECTOR, FR_E_INV_POINTER, ctrlId, fromAction);
  return WhileSync(index, [&](Fr_Hw& hw) { return hw.GetNmVector(vector); });
}

Std_ReturnType Fr_GetNumOfStartupFrames_helper(uint8 ctrlId, uint8* count, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_NUM_OF_STARTUP_FRAMES, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (count == nullptr) return DetError(FR_SID_GET_NUM_OF_STARTUP_FRAMES, FR_E_INV_POINTER, ctrlId, fromAction);
  // While unsynchronised, the count keeps the caller's value, so it must not be read unless the
  // result is E_OK.
  return WhileSync(index, [&](Fr_Hw& hw) { return hw.NumStartupFrames(count); });
}

Std_ReturnType Fr_GetChannelStatus_helper(uint8 ctrlId, uint16* a, uint16* b, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_CHANNEL_STATUS, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (a == nullptr || b == nullptr) return DetError(FR_SID_GET_CHANNEL_STATUS, FR_E_INV_POINTER, ctrlId, fromAction);
  return WhileSync(index, [&](Fr_Hw& hw) { return hw.GetChannelStatus(a, b); });
}

Std_ReturnType Fr_GetClockCorrection_helper(uint8 ctrlId, sint16* rate, sint32* offset, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_CLOCK_CORRECTION, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (rate == nullptr || offset == nullptr) {
    return DetError(FR_SID_GET_CLOCK_CORRECTION, FR_E_INV_POINTER, ctrlId, fromAction);
  }
  // Passes straight to the hardware without the synchronisation test that the readers above go
  // through.
  return Result(index, Fr_ChannelHw[index]->GetClockCorrection(rate, offset));
}

Std_ReturnType Fr_GetSyncFrameList_helper(uint8 ctrlId, uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd,
                                          uint16* bOdd, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_SYNC_FRAME_LIST, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (aEven == nullptr || bEven == nullptr || aOdd == nullptr || bOdd == nullptr) {
    return DetError(FR_SID_GET_SYNC_FRAME_LIST, FR_E_INV_POINTER, ctrlId, fromAction);
  }
  // The size is not examined here. It goes to the hardware object together with the four arrays,
  // which the caller must provide in matching length.
  return Result(index, Fr_ChannelHw[index]->GetSyncFrameList(size, aEven, bEven, aOdd, bOdd));
}

Std_ReturnType Fr_GetWakeupRxStatus_helper(uint8 ctrlId, uint8* status, boolean fromAction) {
  const uint16 index = Check(ctrlId, FR_SID_GET_WAKEUP_RX_STATUS, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (status == nullptr) return DetError(FR_SID_GET_WAKEUP_RX_STATUS, FR_E_INV_POINTER, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->GetWakeupRxStatus(status));
}

// ---- Absolute timer -------------------------------------------------------------------

Std_ReturnType Fr_SetAbsoluteTimer_helper(uint8 ctrlId, uint8 timer, uint8 cycle, uint16 offset, boolean fromAction) {
  constexpr uint8 api = FR_SID_SET_ABSOLUTE_TIMER;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  if (!TimerConfigured(index, timer)) return DetError(api, FR_E_INV_TIMER_IDX, ctrlId, fromAction);
  const FrIfClusterType* cl = ClusterOf(index);
  // A controller without a cluster is reported as a cycle error. This test also has to precede the
  // next line, which dereferences the cluster.
  if (cl == nullptr || cycle > cl->GCycleCountMax) return DetError(api, FR_E_INV_CYCLE, ctrlId, fromAction);
  if (offset > cl->GMacroPerCycle) return DetError(api, FR_E_INV_OFFSET, ctrlId, fromAction);
  // Checked last, so wrong arguments are reported even if the controller is not synchronised.
  if (Synchronous(index) == FALSE) return DetError(api, FR_E_INV_POCSTATE, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->SetAbsoluteTimer(timer, cycle, offset));
}

Std_ReturnType Fr_CancelAbsoluteTimer_helper(uint8 ctrlId, uint8 timer, boolean fromAction) {
  // Cancelling needs neither synchronisation nor a certain POC state, unlike setting the timer.
  // The interrupt services below also go through Timer with the same conditions.
  return Timer(ctrlId, timer, FR_SID_CANCEL_ABSOLUTE_TIMER, fromAction,
               [timer](Fr_Hw& hw) { return hw.CancelAbsoluteTimer(timer); });
}

Std_ReturnType Fr_EnableAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction) {
  return Timer(ctrlId, timer, FR_SID_ENABLE_ABSOLUTE_TIMER_IRQ, fromAction,
               [timer](Fr_Hw& hw) { return hw.EnableAbsoluteTimerIrq(timer); });
}

Std_ReturnType Fr_AckAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction) {
  return Timer(ctrlId, timer, FR_SID_ACK_ABSOLUTE_TIMER_IRQ, fromAction,
               [timer](Fr_Hw& hw) { return hw.AckAbsoluteTimerIrq(timer); });
}

Std_ReturnType Fr_DisableAbsoluteTimerIRQ_helper(uint8 ctrlId, uint8 timer, boolean fromAction) {
  return Timer(ctrlId, timer, FR_SID_DISABLE_ABSOLUTE_TIMER_IRQ, fromAction,
               [timer](Fr_Hw& hw) { return hw.DisableAbsoluteTimerIrq(timer); });
}

Std_ReturnType Fr_GetAbsoluteTimerIRQStatus_helper(uint8 ctrlId, uint8 timer, boolean* status, boolean fromAction) {
  constexpr uint8 api = FR_SID_GET_ABSOLUTE_TIMER_IRQ_STATUS;
  const uint16 index = Check(ctrlId, api, fromAction);
  if (index == kNoIndex) return E_NOT_OK;
  // The shared Timer helper has no place for a pointer check, so this service makes its checks one
  // by one, with the timer id before the pointer.
  if (!TimerConfigured(index, timer)) return DetError(api, FR_E_INV_TIMER_IDX, ctrlId, fromAction);
  if (status == nullptr) return DetError(api, FR_E_INV_POINTER, ctrlId, fromAction);
  return Result(index, Fr_ChannelHw[index]->GetAbsoluteTimerIrqStatus(timer, status));
}

// ---- Version and configuration ----------------------------------------------------------

void Fr_GetVersionInfo_helper(Std_VersionInfoType* versionInfo, boolean fromAction) {
  // Does not go through Check, so the version can be read before initialisation. With no
  // controller involved, an error is reported for controller 0.
  if (versionInfo == nullptr) {
    (void)DetError(FR_SID_GET_VERSION_INFO, FR_E_INV_POINTER, 0, fromAction);
    return;
  }
  *versionInfo =
      Std_VersionInfoType{FR_VENDOR_ID, FR_MODULE_ID, FR_SW_MAJOR_VERSION, FR_SW_MINOR_VERSION, FR_SW_PATCH_VERSION};
}

// Reads one of the 63 communication-controller configuration values by index,
// from the cluster's and the controller's configuration (the cycle in
// nanoseconds, flags as 0 or 1). Refused for a bad index or pointer and while
// the hardware is in its error state.
Std_ReturnType Fr_ReadCCConfig_helper(uint8 ctrlId, uint8 index, uint32* value, boolean fromAction) {
  constexpr uint8 api = FR_SID_READ_CC_CONFIG;
  const uint16 ctrl = Check(ctrlId, api, fromAction);
  if (ctrl == kNoIndex) return E_NOT_OK;
  // Keeps the index within the table below, whose last position is 62.
  if (index >= 63u) return DetError(api, FR_E_INV_CONFIG_IDX, ctrlId, fromAction);
  if (value == nullptr) return DetError(api, FR_E_INV_POINTER, ctrlId, fromAction);
  Fr_HardwareStateType hw = FR_HARDWARE_STATE_NORMAL;
  // The error state blocks the read only if it could be determined; a failed query lets the read
  // go on.
  if (Fr_GetHardwareState_Internal(ctrlId, &hw) == E_OK && hw == FR_HARDWARE_STATE_ERROR) {
    // Going through Result, rather than returning directly, reports the controller's production
    // event.
    return Result(ctrl, E_NOT_OK);
  }
  const Fr_ControllerConfigType& c = Row(ctrl);
  const FrIfClusterType* cl = ClusterOf(ctrl);
  // Static storage with empty braces gives zeros. A controller without a cluster therefore reads 0
  // for the cluster values and still gets its own values.
  static const FrIfClusterType kNoCluster{};
  const FrIfClusterType& k = cl != nullptr ? *cl : kNoCluster;
  // The position of an entry is the index callers pass, so entries must not be reordered or
  // inserted in the middle. Index 0 is the cycle converted to nanoseconds, for example 5000 us to
  // 5000000; positions 55 to 62 hold the flags. The cast-free list relies on each value fitting
  // into a uint32.
  const uint32 table[63] = {k.GdCycleInUs * 1000u,
                            c.MicroPerCycle,
                            c.ListenTimeout,
                            k.GMacroPerCycle,
                            k.GdMacrotick,
                            k.GNumberOfMinislots,
                            k.GNumberOfStaticSlots,
                            k.GdNit,
                            k.GdStaticSlotDuration,
                            k.GdWakeupRxWindow,
                            c.KeySlotId,
                            c.LatestTx,
                            c.OffsetCorrectionOut,
                            c.OffsetCorrectionStart,
                            c.RateCorrectionOut,
                            c.SecondKeySlotId,
                            c.AcceptedStartupRange,
                            k.GColdStartAttempts,
                            k.GCycleCountMax,
                            k.GListenNoise,
                            k.GMaxWithoutClockCorrectFatal,
                            k.GMaxWithoutClockCorrectPassive,
                            k.GNetworkManagementVectorLength,
                            k.GPayloadLengthStatic,
                            k.GSyncFrameIDCountMax,
                            k.GdActionPointOffset,
                            k.GdBit,
                            k.GdCasRxLowMax,
                            k.GdDynamicSlotIdlePhase,
                            k.GdMiniSlotActionPointOffset,
                            k.GdMinislot,
                            k.GdSampleClockPeriod,
                            k.GdSymbolWindow,
                            k.GdSymbolWindowActionPointOffset,
                            k.GdTssTransmitter,
                            k.GdWakeupRxIdle,
                            k.GdWakeupRxLow,
                            k.GdWakeupTxActive,
                            k.GdWakeupTxIdle,
                            c.AllowPassiveToActive,
                            c.FrPChannel,
                            c.ClusterDriftDamping,
                            c.DecodingCorrection,
                            c.DelayCompensationA,
                            c.DelayCompensationB,
                            c.MacroInitialOffsetA,
                            c.MacroInitialOffsetB,
                            c.MicroInitialOffsetA,
                            c.MicroInitialOffsetB,
                            c.DynamicPayloadLength,
                            c.SamplesPerMicrotick,
                            c.WakeUpChannel,
                            c.WakeupPattern,
                            c.Microtick,
                            k.GdIgnoreAfterTx,
                            c.AllowHaltDueToClock != FALSE ? 1u : 0u,
                            c.ExternalSync != FALSE ? 1u : 0u,
                            c.FallBackInternal != FALSE ? 1u : 0u,
                            c.KeySlotOnlyEnabled != FALSE ? 1u : 0u,
                            c.KeySlotUsedForStartup != FALSE ? 1u : 0u,
                            c.KeySlotUsedForSync != FALSE ? 1u : 0u,
                            c.NmVectorEarlyUpdate != FALSE ? 1u : 0u,
                            c.TwoKeySlotMode != FALSE ? 1u : 0u};
  *value = table[index];
  return E_OK;
}

// ---- Internal services for the devices ---------------------------------------------------

namespace {
// Bypasses the argument checks and error reports of the services. E_OK means that a hardware
// object was found and called; it says nothing about what the operation did.
template <class Op>
Std_ReturnType Internal(uint8 ctrlId, Op op) {
  Fr_Hw* hw = HwOf(ctrlId);
  if (hw == nullptr) return E_NOT_OK;
  op(*hw);
  return E_OK;
}
}  // namespace

// Forces the state without looking at the present one, so it can produce transitions that the
// regular services would refuse.
Std_ReturnType Fr_ChangePOCState_Internal(uint8 ctrlId, Fr_POCStateType state) {
  return Internal(ctrlId, [state](Fr_Hw& hw) { hw.SetFrCtrlPOCState(state); });
}
Std_ReturnType Fr_SetHardwareState_Internal(uint8 ctrlId, Fr_HardwareStateType state) {
  return Internal(ctrlId, [state](Fr_Hw& hw) { hw.SetFrCtrlHardwareState(state); });
}
Std_ReturnType Fr_SetSlotStatusBit_Internal(uint8 ctrlId, Fr_SlotStatusType state) {
  return Internal(ctrlId, [state](Fr_Hw& hw) { hw.SetFrCtrlSlotStatus(state); });
}
Std_ReturnType Fr_SetDropWrites_Internal(uint8 ctrlId, boolean drop) {
  return Internal(ctrlId, [drop](Fr_Hw& hw) { hw.SetFrCtrlDropWrites(drop); });
}
Std_ReturnType Fr_SetDropReceive_Internal(uint8 ctrlId, boolean drop) {
  return Internal(ctrlId, [drop](Fr_Hw& hw) { hw.SetFrCtrlDropReceive(drop); });
}
// The pointer is tested here because Internal knows nothing of what the operation captures. On
// E_NOT_OK the output is not written, so callers should preset it, as Fr_ReadCCConfig_helper does.
Std_ReturnType Fr_GetHardwareState_Internal(uint8 ctrlId, Fr_HardwareStateType* state) {
  if (state == nullptr) return E_NOT_OK;
  return Internal(ctrlId, [state](Fr_Hw& hw) { hw.GetFrCtrlHardwareState(state); });
}
Std_ReturnType Fr_GetWakeupChannel_Internal(uint8 ctrlId, Fr_ChannelType* channel) {
  if (channel == nullptr) return E_NOT_OK;
  return Internal(ctrlId, [channel](Fr_Hw& hw) { hw.GetWakeupChannel(channel); });
}
Std_ReturnType Fr_SetSynchronousFlag_Internal(uint8 ctrlId, boolean sync) {
  const Std_ReturnType r = Internal(ctrlId, [sync](Fr_Hw& hw) { hw.SetSynchronousFlag(sync); });
  // The event follows the change and is left out if there was no hardware to change. The device is
  // found by table position, not by controller id, hence the second lookup.
  if (r == E_OK) Fr_RaiseSyncEvent(IndexOf(ctrlId), sync != FALSE);
  return r;
}
// Fills a structure supplied by the caller, which stays the caller's property.
Std_ReturnType Fr_GetCtrlConfig_Internal(uint8 ctrlId, Fr_ControllerConfigType* config) {
  if (config == nullptr) return E_NOT_OK;
  return Internal(ctrlId, [config](Fr_Hw& hw) { hw.GetFrCtrlConfig(config); });
}
// Uses the same read call as PocState, while the public service calls GetFrCtrlPOCStatus on the
// hardware object.
Std_ReturnType Fr_GetPOCStatus_Internal(uint8 ctrlId, Fr_POCStatusType* status) {
  if (status == nullptr) return E_NOT_OK;
  return Internal(ctrlId, [status](Fr_Hw& hw) { hw.ReadFrCtrlPOCStatus(status); });
}
// C linkage keeps the symbol name unmangled, so the function can be declared and called from C
// code.
extern "C" Std_ReturnType Fr_ModifyHwStatusReg(uint8 ctrlId, boolean active) {
  return Internal(ctrlId, [active](Fr_Hw& hw) { hw.ModifyHwStatusReg(active); });
}
void Fr_ResetClock_Internal(void) {
  const Fr_ConfigType* cfg = Fr_CurrentConfigData;
  // Before initialisation there is no clock to reset, so the call simply returns.
  if (cfg == nullptr || Fr_ChannelHw == nullptr) return;
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    // Entries can be null for controllers without hardware; they are skipped and the rest are
    // still reset.
    if (Fr_ChannelHw[i] != nullptr) Fr_ChannelHw[i]->ResetFrClock();
  }
}
// Checks neither the LPdu nor the length and gives no result back, so the caller has to validate
// both first. Without hardware the call has no effect.
void Fr_InjectRxLpdu_helper(uint8 ctrlId, uint16 lPduIdx, const uint8* data, uint8 length, boolean payloadPreamble) {
  (void)Internal(ctrlId, [&](Fr_Hw& hw) { hw.InjectRxLpdu(lPduIdx, data, length, payloadPreamble); });
}

// Returns a pointer into the configuration table, which the caller must not free. Null covers
// three cases: not initialised, unknown controller and unknown LPdu.
const Fr_LPduConfigType* Fr_LPduRow(uint8 ctrlId, uint16 lPduIdx) {
  const uint16 index = IndexOf(ctrlId);
  if (index == kNoIndex) return nullptr;
  const uint16 row = LPduRowOf(index, lPduIdx);
  return row == kNoIndex ? nullptr : &Row(index).LPduConfig[row];
}

// ---- Up-call ------------------------------------------------------------------------------

void Fr_Callback(int context, Fr_Hwp_Event event, const Fr_Hwp_EventData* data) {
  const Fr_ConfigType* cfg = Fr_CurrentConfigData;
  // Drops events that cannot be assigned to a controller. The sign test precedes the cast, and the
  // range test precedes the array access, so a bad context does not reach the table.
  if (cfg == nullptr || data == nullptr || context < 0 || static_cast<uint32>(context) >= cfg->ControllerCount ||
      Fr_ChannelHw == nullptr || Fr_ChannelHw[context] == nullptr) {
    return;
  }
  // Taken from the hardware object on each event; of the cases below, the POC state and hardware
  // state ones pass it on.
  const char* name = Fr_ChannelHw[context]->Name();
  // The event kind decides which member of the data is read. A kind without a case is ignored.
  switch (event) {
    case FR_HWP_EVENT_POCSTATE:
      Fr_RaisePocStateEvent(context, data->pocState, name);
      break;
    case FR_HWP_EVENT_HARDWARESTATE:
      Fr_RaiseHwStateEvent(context, data->hwState, name);
      break;
    case FR_HWP_EVENT_RAISEISR:
      // The one event addressed by cluster: the context is not passed on, since an interrupt is
      // raised for the cluster as a whole.
      Fr_RaiseInterrupt(data->clstIdx);
      break;
    case FR_HWP_EVENT_WRITE:
      Fr_RaiseWriteEvent(context, data->frame);
      break;
    case FR_HWP_EVENT_TX:
      Fr_RaiseTxEvent(context, data->frame);
      break;
    case FR_HWP_EVENT_RX:
      Fr_RaiseRxEvent(context, data->frame);
      break;
  }
}
