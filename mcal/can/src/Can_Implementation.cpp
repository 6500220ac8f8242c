/*
 * Carries out the CAN driver services on top of one hardware object per configured controller.
 * Service calls check their arguments and drive that object; its worker answers through
 * Can_Callback, which only records flags and frames in the shared controller and mailbox tables.
 * The main functions later take those records and turn them into CanIf calls, either polled or
 * from Can_Isr_handler. Can_Init_helper has to run first, because it allocates the tables and sets
 * the ready state that the services test. Short VECUAutoLock sections guard the mailbox contents,
 * the re-entry flags and the interrupt-disable count.
 */
#include "Can_Implementation.h"

#include <cstring>

#include "CanDevice.h"
#include "CanIf.h"
#include "Mcal_Device.h"
#include "VirtualDevice.h"
#include "woboVM.h"

const Can_ConfigType* Can_CurrentConfigData = nullptr;
// Set to CAN_READY as the last step of initialisation, so a service that finds it ready also finds
// the tables filled.
volatile Can_DriverStatus Can_DriverState = CAN_UNINIT;
// Indexed by the controller's position in Controllers, not by its ControllerId. A null entry marks
// a controller whose hardware lookup failed.
Can_Hw** Can_ChannelHw = nullptr;
Can_ChannelStateType* Can_ChannelState = nullptr;
uint16 Can_hwobj_maxcount = 0;
// One box per hardware handle, shared by both directions: the worker stores a received or sent
// frame here and sets inuse, and the read or write pass empties it. A box holds a single receive
// frame, so a second one arriving before the read pass is lost.
Can_HwobjStateType* Can_HwobjState = nullptr;

namespace {

// Also works as a map entry: a handle mapped to 0xFFFF fails the range check against
// ControllerCount and so belongs to no controller.
constexpr uint16 kNoIndex = 0xFFFFu;

// Re-entry flags of the main functions.
volatile bool Can_global_read_running = false;
// Each kind of main function has its own flag, so a mode pass can run while a read pass is calling
// CanIf, but a second mode pass returns without doing anything.
volatile bool Can_global_mode_running = false;
volatile bool Can_global_wakeup_running = false;
volatile bool Can_global_busoff_running = false;
volatile bool Can_global_write_running = false;

// Must hold before Controllers is dereferenced. The configuration pointer is set earlier than the
// state during initialisation, so testing the pointer alone would let services in too soon.
bool Ready() { return Can_DriverState == CAN_READY && Can_CurrentConfigData != nullptr; }

// Controller id -> index, 0xFFFF when not configured.
uint16 IndexOf(uint8 controller) {
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  if (cfg == nullptr) return kNoIndex;
  // Linear search; if two entries carried the same ControllerId, the first would win.
  for (uint32 i = 0; i < cfg->ControllerCount; ++i) {
    if (cfg->Controllers[i].ControllerId == controller) return static_cast<uint16>(i);
  }
  return kNoIndex;
}

uint16 MapHandle(const uint16* map, uint16 length, uint32 handle) {
  // With a map of length 4, handles 0 to 3 are looked up and handle 4 gives 0xFFFF. The main
  // functions rely on this, since they run over all mailboxes and so past the end of the shorter
  // map.
  if (map == nullptr || handle >= length) return kNoIndex;
  return map[handle];
}

// Controller index of a transmit or receive handle, 0xFFFF for none.
uint16 TxController(uint32 hth) {
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  if (cfg == nullptr) return kNoIndex;
  const uint16 index = MapHandle(cfg->TxObjectIdToControllerIndex, cfg->TxObjectIdToControllerIndexLength, hth);
  // The range check makes the result usable as an index into the controller tables without a
  // further test.
  return index < cfg->ControllerCount ? index : kNoIndex;
}

uint16 RxController(uint32 hrh) {
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  if (cfg == nullptr) return kNoIndex;
  const uint16 index = MapHandle(cfg->RxObjectIdToControllerIndex, cfg->RxObjectIdToControllerIndexLength, hrh);
  return index < cfg->ControllerCount ? index : kNoIndex;
}

// A controller whose hardware lookup found nothing stays unusable: its
// services answer as before initialisation.
bool HasHardware(uint16 index) { return Can_ChannelHw != nullptr && Can_ChannelHw[index] != nullptr; }

// The common first checks: ready, controller configured, hardware present.
// The index, or 0xFFFF after reporting the error.
uint16 CheckController(uint8 controller, uint8 api, boolean fromAction) {
  // The order matters: the lookup needs the configuration, and the hardware test needs a valid
  // index. Missing hardware is reported with the same error as a driver that is not initialised.
  if (!Ready()) {
    (void)Can_DETError(CAN_INSTANCE_ID, api, CAN_E_UNINIT, fromAction);
    return kNoIndex;
  }
  const uint16 index = IndexOf(controller);
  if (index == kNoIndex) {
    (void)Can_DETError(CAN_INSTANCE_ID, api, CAN_E_PARAM_CONTROLLER, fromAction);
    return kNoIndex;
  }
  if (!HasHardware(index)) {
    (void)Can_DETError(CAN_INSTANCE_ID, api, CAN_E_UNINIT, fromAction);
    return kNoIndex;
  }
  return index;
}

// Takes a main function's re-entry flag; false when it is taken already.
bool Enter(volatile bool& flag) {
  // Test and set happen under one lock, so two threads cannot both find the flag free. The lock
  // ends on return; the pass itself runs without it and may call CanIf.
  VECUAutoLock lock;
  if (flag) return false;
  flag = true;
  return true;
}

void Leave(volatile bool& flag) {
  VECUAutoLock lock;
  flag = false;
}

// Enters a main function: false when it runs already or the driver is not
// ready (reported under the main function's service id).
bool EnterMain(volatile bool& flag, uint8 api) {
  // When this returns false the caller must not call Leave: the flag either belongs to another
  // pass or has been given back here. Without that release, a call made before initialisation
  // would block this main function for good.
  if (!Enter(flag)) return false;
  if (!Ready()) {
    (void)Can_DETError(CAN_INSTANCE_ID, api, CAN_E_UNINIT, FALSE);
    Leave(flag);
    return false;
  }
  return true;
}

// Whether an interrupt-call main function serves this part of a controller.
bool Selected(boolean fromIsr, Can_Mode processing, uint16 index) {
  // A polling call serves parts configured as CAN_POLLING. An interrupt call serves CAN_INTERRUPT
  // parts, and only while the disable count is 0; after two disable calls it skips the controller
  // until two enable calls have followed.
  if (fromIsr == FALSE) return processing == CAN_POLLING;
  return processing == CAN_INTERRUPT && Can_ChannelState[index].disableinterruptcount == 0u;
}

// Translates the table index back to the configured ControllerId, which is what CanIf is given.
void Indicate(uint16 index, CanIf_ControllerModeType mode) {
  CanIf_ControllerModeIndication(static_cast<uint8>(Can_CurrentConfigData->Controllers[index].ControllerId), mode);
}

Can_Hwp_BaudrateConfig ToHwp(const Can_ControllerBaudrateConfigType& row) {
  // The values are matched by position, so their order must follow the field order of
  // Can_Hwp_BaudrateConfig.
  return {row.Baudrate, row.PropSeg, row.Seg1, row.Seg2, row.SyncJumpWidth};
}

void Can_Rxupcall(uint32 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  // The event is raised before the drop test, so the tool also sees frames the driver then
  // discards. With drop_receive set, a bus frame ends here while an injected one still reaches its
  // mailbox.
  Can_RaiseRxEvent(index, handle, frame);
  if (Can_ChannelState[index].drop_receive != FALSE && frame->injected == FALSE) return;
  if (handle >= Can_hwobj_maxcount) return;
  VECUAutoLock lock;
  Can_HwobjStateType& box = Can_HwobjState[handle];
  // Checking and filling share one lock with the emptying in the read pass, so a frame is never
  // overwritten while it is copied out. The deterror mark makes the next pass over this box report
  // CAN_E_DATALOST.
  if (box.inuse) {
    box.deterror = true;  // the older frame is kept
    return;
  }
  box.rxHandle = handle;
  box.rxFrame = *frame;
  box.inuse = true;
}

}  // namespace

// Reports the error on two paths and returns the result of the second, which some services hand on
// directly as their own return value.
Std_ReturnType Can_DETError(uint8 instanceId, uint8 apiId, uint8 errorId, boolean fromAction) {
  Can_ReportDETError(instanceId, apiId, errorId);
  return Mcal_ReportDetError(CAN_MODULE_ID, instanceId, apiId, errorId, fromAction);
}

// ---- Initialisation ---------------------------------------------------------

void Can_Init_helper(const Can_ConfigType* configData) {
  // Refusing a repeated call also protects the tables: running on would replace them with fresh
  // ones and lose the old allocations and the controller states.
  if (Can_DriverState == CAN_READY) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_INIT, CAN_E_TRANSITION, FALSE);
    return;
  }
  // Null selects the built-in Can_ConfigData, and the only other pointer accepted is the address
  // of that same object.
  if (configData != nullptr && configData != &Can_ConfigData) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_INIT, CAN_E_PARAM_POINTER, FALSE);
    return;
  }
  const Can_ConfigType* cfg = &Can_ConfigData;
  const uint32 count = cfg->ControllerCount;
  // The heap is taken only inside the section on the application thread.
  VECUAutoLock lock;
  // The trailing parentheses zero the tables, so HasHardware is false for a controller until its
  // lookup has succeeded. They must exist before the hardware is fetched below, because
  // Can_Callback reads them.
  Can_ChannelHw = new Can_Hw*[count]();
  Can_ChannelState = new Can_ChannelStateType[count]();
  // Stopped is the state from which CAN_T_START is accepted, so a controller can be started
  // directly after initialisation.
  for (uint32 i = 0; i < count; ++i) Can_ChannelState[i].state = CAN_HWP_EVENT_STOPPED;
  const uint16 longest = cfg->RxObjectIdToControllerIndexLength > cfg->TxObjectIdToControllerIndexLength
                             ? cfg->RxObjectIdToControllerIndexLength
                             : cfg->TxObjectIdToControllerIndexLength;
  // Sized by the longer of the two handle maps plus one: with 12 receive and 8 transmit entries
  // there are 13 boxes, and handles 0 to 11 can be mapped.
  Can_hwobj_maxcount = static_cast<uint16>(longest + 1u);
  Can_HwobjState = new Can_HwobjStateType[Can_hwobj_maxcount]();
  // Published before the hardware loop because Can_Callback ignores up-calls while it is null.
  // Services stay shut out meanwhile, as the driver state is not yet ready.
  Can_CurrentConfigData = cfg;

  for (uint32 i = 0; i < count; ++i) {
    const Can_ControllerConfigType& c = cfg->Controllers[i];
    // The loop index goes in as the context, since Can_Callback takes its first argument as a
    // position in the controller tables.
    Can_Hw* hw = Can_GetHw(&Can_Callback, i, c.providerId, c.hwId, c.fallbackProviderId, c.fallbackHwId);
    Can_ChannelHw[i] = hw;
    if (hw == nullptr) {
      // No hardware: the controller stays unusable and shows Uninit.
      Can_RaiseStateEvent(i, CAN_EVENTSTATE_UNINIT, nullptr);
      continue;
    }
    hw->Configure(c.HwpConfig);
    Can_RaiseStateEvent(i, CAN_EVENTSTATE_STOPPED, hw->Name());
    // DefaultBaudrateRefId is a position in the row table, not a BaudrateConfigId. If it is out of
    // range, no baud rate is set here and no baud rate event is raised.
    if (c.BaudrateConfigs != nullptr && c.DefaultBaudrateRefId < c.BaudrateConfigCount) {
      const Can_Hwp_BaudrateConfig rate = ToHwp(c.BaudrateConfigs[c.DefaultBaudrateRefId]);
      hw->SetBaudrate(&rate);
      Can_RaiseBaudrateEvent(i, rate.baudrate);
    }
  }
  Can_DriverState = CAN_READY;
  Can_RaiseCanState(CAN_READY);
}

void Can_GetVersionInfo_helper(Std_VersionInfoType* versionInfo) {
  // There is no ready check, so the version can be read before initialisation.
  if (versionInfo == nullptr) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_GET_VERSION_INFO, CAN_E_PARAM_POINTER, FALSE);
    return;
  }
  *versionInfo = Std_VersionInfoType{CAN_VENDOR_ID, CAN_MODULE_ID, CAN_SW_MAJOR_VERSION,
                                     CAN_SW_MINOR_VERSION, CAN_SW_PATCH_VERSION};
}

// ---- Baud rate --------------------------------------------------------------

namespace {

// The first row that matches: by BaudrateConfigId for Can_SetBaudrate, else
// by kbit/s. Null when there is none.
const Can_ControllerBaudrateConfigType* FindRate(uint16 index, uint16 value, uint8 apiId) {
  const Can_ControllerConfigType& c = Can_CurrentConfigData->Controllers[index];
  if (c.BaudrateConfigs == nullptr) return nullptr;
  for (uint32 i = 0; i < c.BaudrateConfigCount; ++i) {
    const Can_ControllerBaudrateConfigType& row = c.BaudrateConfigs[i];
    // The same number means different things per service: 500 sent with CAN_SID_SET_BAUDRATE looks
    // for the row with id 500, while with another service id it looks for 500 kbit/s.
    if ((apiId == CAN_SID_SET_BAUDRATE ? row.BaudrateConfigId : row.Baudrate) == value) return &row;
  }
  return nullptr;
}

}  // namespace

// apiId picks both the lookup rule and the service id in error reports. The row is searched before
// the state is tested, so an unknown rate on a running controller is reported as
// CAN_E_PARAM_BAUDRATE, not as a transition error.
Std_ReturnType Can_ChangeBaudrate_helper(uint8 controller, uint16 value, uint8 apiId) {
  const uint16 index = CheckController(controller, apiId, FALSE);
  if (index == kNoIndex) return E_NOT_OK;
  const Can_ControllerBaudrateConfigType* row = FindRate(index, value, apiId);
  if (row == nullptr) return Can_DETError(CAN_INSTANCE_ID, apiId, CAN_E_PARAM_BAUDRATE, FALSE);
  if (Can_ChannelState[index].state != CAN_HWP_EVENT_STOPPED) {
    return Can_DETError(CAN_INSTANCE_ID, apiId, CAN_E_TRANSITION, FALSE);
  }
  const Can_Hwp_BaudrateConfig rate = ToHwp(*row);
  Can_ChannelHw[index]->SetBaudrate(&rate);
  Can_RaiseBaudrateEvent(index, rate.baudrate);
  return E_OK;
}

Std_ReturnType Can_CheckBaudrate_helper(uint8 controller, uint16 baudrate) {
  const uint16 index = CheckController(controller, CAN_SID_CHECK_BAUDRATE, FALSE);
  if (index == kNoIndex) return E_NOT_OK;
  // Only looks the rate up; the controller may be in any state and its setting is left alone.
  if (FindRate(index, baudrate, CAN_SID_CHECK_BAUDRATE) == nullptr) {
    return Can_DETError(CAN_INSTANCE_ID, CAN_SID_CHECK_BAUDRATE, CAN_E_PARAM_BAUDRATE, FALSE);
  }
  return E_OK;
}

void Can_InitController_helper(uint8 controller, const Can_ControllerBaudrateConfigType* config) {
  // Only the Baudrate of the passed structure is used. The segment and jump width values come from
  // the configured row with that rate, and the outcome shows only in the error reports.
  if (config == nullptr) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_INIT_CONTROLLER, CAN_E_PARAM_POINTER, FALSE);
    return;
  }
  (void)Can_ChangeBaudrate_helper(controller, config->Baudrate, CAN_SID_INIT_CONTROLLER);
}

// ---- Mode -------------------------------------------------------------------

// Requests a controller transition: start from stopped, stop, sleep from
// stopped, wake-up from sleep; a stop, sleep or wake-up already reached only
// repeats the indication, anything else is refused. Waits, yielding, until the
// controller's worker has completed it and the indication has gone out.
Can_ReturnType Can_SetControllerMode_helper(uint8 controller, Can_StateTransitionType transition,
                                            boolean fromAction) {
  const uint16 index = CheckController(controller, CAN_SID_SET_CONTROLLER_MODE, fromAction);
  if (index == kNoIndex) return CAN_NOT_OK;
  Can_ChannelStateType& s = Can_ChannelState[index];
  Can_Hw* hw = Can_ChannelHw[index];
  // Read once, so that all branches judge the same state even if the worker changes it meanwhile.
  const Can_Hwp_Event state = s.state;
  bool refused = false;
  switch (transition) {
    case CAN_T_START:
      if (state == CAN_HWP_EVENT_STOPPED) {
        // Set before the hardware is called: the worker may finish at once and a mode pass on
        // another thread may clear the flag. Setting it afterwards could leave the wait below
        // without an end.
        s.awaiting_completion = true;
        hw->Start();
        s.state = CAN_HWP_EVENT_RUNNING;
      } else {
        refused = true;
      }
      break;
    case CAN_T_STOP:
      if (state == CAN_HWP_EVENT_STOPPED) {
        // If a stop is still under way, nothing is indicated here; the wait below lets the mode
        // pass send the indication when the worker reports.
        if (!s.awaiting_completion) Indicate(index, CANIF_CS_STOPPED);
      } else {
        s.awaiting_completion = true;
        hw->Stop();
        s.state = CAN_HWP_EVENT_STOPPED;
      }
      break;
    case CAN_T_SLEEP:
      if (state == CAN_HWP_EVENT_STOPPED) {
        s.awaiting_completion = true;
        // Forgets earlier wake-ups, so Can_CheckWakeup_helper answers for the time since this
        // sleep request.
        s.has_wokenup = false;
        // Written before the hardware call, so that a wake-up reported right after it, which sets
        // the state to stopped, is not overwritten.
        s.state = CAN_HWP_EVENT_SLEEPING;
        hw->Sleep();
      } else if (state == CAN_HWP_EVENT_SLEEPING) {
        if (!s.awaiting_completion) Indicate(index, CANIF_CS_SLEEP);
      } else {
        refused = true;
      }
      break;
    case CAN_T_WAKEUP:
      if (state == CAN_HWP_EVENT_STOPPED) {
        if (!s.awaiting_completion) Indicate(index, CANIF_CS_STOPPED);
      } else if (state == CAN_HWP_EVENT_SLEEPING) {
        s.awaiting_completion = true;
        // Waking up is done as a stop: it completes with the stopped event and is indicated as
        // CANIF_CS_STOPPED.
        hw->Stop();
        s.state = CAN_HWP_EVENT_STOPPED;
      } else {
        refused = true;
      }
      break;
    default:
      refused = true;
      break;
  }
  if (refused) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_SET_CONTROLLER_MODE, CAN_E_TRANSITION, fromAction);
    return CAN_NOT_OK;
  }
  // The transition completes on the controller's worker; the mode main
  // function turns its up-call into the indication.
  while (s.awaiting_completion) {
    // Runs the mode pass itself, so the wait does not depend on a cyclic call. If another thread
    // is inside that pass, the call returns at once and the loop yields and tries again. The pass
    // covers all controllers, so indications for others may go out here too.
    Can_MainFunction_Mode_helper();
    if (!s.awaiting_completion) break;
    woboYield(0);
  }
  return CAN_OK;
}

// ---- Interrupt disabling ------------------------------------------------------

void Can_DisableControllerInterrupts_helper(uint8 controller) {
  const uint16 index = CheckController(controller, CAN_SID_DISABLE_CONTROLLER_INTERRUPTS, FALSE);
  if (index == kNoIndex) return;
  VECUAutoLock lock;
  // Calls nest, and the lock keeps this read and write together when several threads count.
  Can_ChannelState[index].disableinterruptcount = Can_ChannelState[index].disableinterruptcount + 1u;
}

void Can_EnableControllerInterrupts_helper(uint8 controller) {
  const uint16 index = CheckController(controller, CAN_SID_ENABLE_CONTROLLER_INTERRUPTS, FALSE);
  if (index == kNoIndex) return;
  Can_ChannelStateType& s = Can_ChannelState[index];
  if (s.disableinterruptcount == 0u) return;
  VECUAutoLock lock;
  s.disableinterruptcount = s.disableinterruptcount - 1u;
  // Only the call that brings the count back to 0 goes on to the clean-up.
  if (s.disableinterruptcount != 0u) return;
  // What arrived meanwhile for the parts processed by interrupt is dropped.
  const Can_ControllerConfigType& c = Can_CurrentConfigData->Controllers[index];
  // Transmit and receive handles share the boxes, so each handle is tested in both maps. The lock
  // is held throughout, so a frame the worker delivers now is stored either before its box is
  // cleared or after the whole clean-up.
  for (uint32 h = 0; h < Can_hwobj_maxcount; ++h) {
    if ((c.TxProcessing == CAN_INTERRUPT && TxController(h) == index) ||
        (c.RxProcessing == CAN_INTERRUPT && RxController(h) == index)) {
      Can_HwobjState[h].inuse = false;
    }
  }
  if (c.BusoffProcessing == CAN_INTERRUPT) s.busoff = false;
  // has_wokenup is left as it is, so Can_CheckWakeup_helper still knows of the wake-up.
  if (c.WakeupProcessing == CAN_INTERRUPT) s.wakeup = false;
}

Can_ReturnType Can_CheckWakeup_helper(uint8 controller) {
  const uint16 index = CheckController(controller, CAN_SID_CHECK_WAKEUP, FALSE);
  if (index == kNoIndex) return CAN_NOT_OK;
  // Reading does not clear the mark; it stays until the next accepted sleep request, so repeated
  // calls give the same answer.
  return Can_ChannelState[index].has_wokenup ? CAN_OK : CAN_NOT_OK;
}

// ---- Write --------------------------------------------------------------------

Can_ReturnType Can_Write_helper(Can_HwHandleType hth, const Can_PduType* pduInfo, boolean txConfirmFlag,
                                boolean fromAction) {
  if (!Ready()) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_WRITE, CAN_E_UNINIT, fromAction);
    return CAN_NOT_OK;
  }
  const uint16 index = TxController(hth);
  if (index == kNoIndex) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_WRITE, CAN_E_PARAM_HANDLE, fromAction);
    return CAN_NOT_OK;
  }
  if (pduInfo == nullptr || pduInfo->sdu == nullptr) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_WRITE, CAN_E_PARAM_POINTER, fromAction);
    return CAN_NOT_OK;
  }
  // This limit also bounds the copy into frame.data below.
  if (pduInfo->length > 8u) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_WRITE, CAN_E_PARAM_DLC, fromAction);
    return CAN_NOT_OK;
  }
  if (!HasHardware(index)) {
    (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_WRITE, CAN_E_UNINIT, fromAction);
    return CAN_NOT_OK;
  }
  // Starts zeroed, so with a length of 3 the data bytes after the third are 0 rather than stack
  // contents.
  Can_Hwp_Frame frame{};
  frame.injected = fromAction;
  frame.txConfirm = txConfirmFlag;
  frame.swPduHandle = pduInfo->swPduHandle;
  frame.id = pduInfo->id;
  frame.length = pduInfo->length;
  std::memcpy(frame.data, pduInfo->sdu, pduInfo->length);
  // drop_write holds back the application's frames only; a write made by an action still goes out.
  if (Can_ChannelState[index].drop_write == FALSE || fromAction != FALSE) {
    const Can_ReturnType result = Can_ChannelHw[index]->Write(hth, &frame);
    Can_RaiseWriteEvent(index, fromAction, result, hth, &frame);
    Can_ChannelHw[index]->HandOn();
    return result;
  }
  // A dropped write looks successful to the caller, but nothing reaches the hardware, so it leads
  // to no transmit confirmation. Only the event shows that it was dropped.
  Can_RaiseWriteEvent(index, fromAction, CAN_WRITE_DROPPED, hth, &frame);
  return CAN_OK;
}

// ---- Main functions -----------------------------------------------------------

void Can_MainFunction_Write_helper(boolean fromIsr) {
  if (!EnterMain(Can_global_write_running, CAN_SID_MAINFUNCTION_WRITE)) return;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  for (uint32 h = 0; h < Can_hwobj_maxcount; ++h) {
    const uint16 index = TxController(h);
    if (index == kNoIndex || !Selected(fromIsr, cfg->Controllers[index].TxProcessing, index)) continue;
    Can_HwobjStateType& box = Can_HwobjState[h];
    if (!box.inuse) continue;
    Can_Hwp_Frame frame;
    bool cancelled;
    {
      // The frame is copied and the box freed before CanIf is called, so the callback runs without
      // the lock and a further completion can already use the box.
      VECUAutoLock lock;
      frame = box.txFrame;
      cancelled = box.txcancel;
      box.txcancel = false;
      box.inuse = false;
    }
    // A cancelled frame empties its box like a sent one but is not confirmed.
    if (!cancelled && frame.txConfirm != FALSE) CanIf_TxConfirmation(frame.swPduHandle);
  }
  Leave(Can_global_write_running);
}

void Can_MainFunction_Read_helper(boolean fromIsr) {
  if (!EnterMain(Can_global_read_running, CAN_SID_MAINFUNCTION_READ)) return;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  for (uint32 h = 0; h < Can_hwobj_maxcount; ++h) {
    const uint16 index = RxController(h);
    if (index == kNoIndex) continue;
    // A polling call reads the mailboxes of all controllers, even those set to CAN_INTERRUPT. With
    // a disable count of 1, an interrupt call skips such a controller while a polling call still
    // delivers its frames.
    if (fromIsr != FALSE && !Selected(fromIsr, cfg->Controllers[index].RxProcessing, index)) continue;
    Can_HwobjStateType& box = Can_HwobjState[h];
    // Several frames lost since the last pass give one report. The older frame that kept the box
    // is still delivered below.
    if (box.deterror) {
      box.deterror = false;
      (void)Can_DETError(CAN_INSTANCE_ID, CAN_SID_MAINFUNCTION_READ, CAN_E_DATALOST, FALSE);
    }
    if (!box.inuse) continue;
    Can_Hwp_Frame frame;
    uint16 handle;
    {
      VECUAutoLock lock;
      frame = box.rxFrame;
      handle = box.rxHandle;
      box.inuse = false;
    }
    // The callout may reject a frame by returning FALSE. Its box is free by then, so the frame is
    // simply gone.
    if (cfg->CanLPduReceiveCalloutFunction != nullptr &&
        cfg->CanLPduReceiveCalloutFunction(static_cast<uint8>(handle), frame.id, frame.length, frame.data) == FALSE) {
      continue;
    }
    CanIf_RxIndication(handle, frame.id, frame.length, frame.data);
  }
  // Released before the read pass is announced, so a new read pass started in response is not
  // turned away.
  Leave(Can_global_read_running);
  // The mailboxes just read take the bus frames that waited for them.
  Can_RaiseReadPassDone();
}

void Can_MainFunction_BusOff_helper(boolean fromIsr) {
  if (!EnterMain(Can_global_busoff_running, CAN_SID_MAINFUNCTION_BUSOFF)) return;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  for (uint16 i = 0; i < cfg->ControllerCount; ++i) {
    // Every pending bus-off is taken; an interrupt call reports only those of
    // the controllers it serves.
    if (!Can_ChannelState[i].busoff) continue;
    // Cleared before CanIf is called, so a bus-off that occurs during the call is kept for the
    // next pass.
    Can_ChannelState[i].busoff = false;
    if (fromIsr != FALSE && !Selected(fromIsr, cfg->Controllers[i].BusoffProcessing, i)) continue;
    CanIf_ControllerBusOff(static_cast<uint8>(cfg->Controllers[i].ControllerId));
  }
  Leave(Can_global_busoff_running);
}

void Can_MainFunction_Wakeup_helper(boolean fromIsr) {
  if (!EnterMain(Can_global_wakeup_running, CAN_SID_MAINFUNCTION_WAKEUP)) return;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  (void)fromIsr;  // polling or interrupt call alike: every flag is taken
  for (uint16 i = 0; i < cfg->ControllerCount; ++i) {
    Can_ChannelState[i].wakeup = false;  // nothing is reported
  }
  Leave(Can_global_wakeup_running);
}

void Can_MainFunction_Mode_helper(void) {
  if (!EnterMain(Can_global_mode_running, CAN_SID_MAINFUNCTION_MODE)) return;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  for (uint16 i = 0; i < cfg->ControllerCount; ++i) {
    Can_ChannelStateType& s = Can_ChannelState[i];
    // The three marks are handled in this fixed order, not in order of arrival: with started and
    // stopped both pending, CanIf hears started first. Each is cleared before its indication, so
    // an event arriving during the call is kept for the next pass.
    if (s.started) {
      s.awaiting_completion = false;
      s.started = false;
      Indicate(i, CANIF_CS_STARTED);
    }
    if (s.stopped) {
      s.awaiting_completion = false;
      s.stopped = false;
      Indicate(i, CANIF_CS_STOPPED);
    }
    if (s.sleeping) {
      s.awaiting_completion = false;
      s.sleeping = false;
      Indicate(i, CANIF_CS_SLEEP);
    }
  }
  Leave(Can_global_mode_running);
}

void Can_Isr_handler(void) {
  // There is no mode pass here; mode indications come from the mode main function, which
  // Can_SetControllerMode_helper also runs while it waits.
  Can_MainFunction_BusOff_helper(TRUE);
  Can_MainFunction_Wakeup_helper(TRUE);
  Can_MainFunction_Read_helper(TRUE);
  Can_MainFunction_Write_helper(TRUE);
}

// ---- Up-calls ---------------------------------------------------------------------

// The controller worker's up-call: records the state reached (started,
// stopped, sleeping, woken up, bus-off) for the mode main function and a sent
// or cancelled frame for the write pass, passes received frames on and notes
// lost data. The tool hears of state changes and sent frames as events.
void Can_Callback(uint32 index, Can_Hwp_Event event, Can_HwHandleType handle, Can_Hwp_Frame* frame) {
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  if (cfg == nullptr || index >= cfg->ControllerCount || Can_ChannelState == nullptr) return;
  Can_ChannelStateType& s = Can_ChannelState[index];
  // The table entry is still null if an up-call arrives while initialisation is inside the
  // hardware lookup; the events then carry no name.
  const char* name = Can_ChannelHw[index] != nullptr ? Can_ChannelHw[index]->Name() : nullptr;
  switch (event) {
    case CAN_HWP_EVENT_RUNNING:
      s.state = CAN_HWP_EVENT_RUNNING;
      Can_RaiseStateEvent(index, CAN_EVENTSTATE_STARTED, name);
      // Set after the event is raised, so the tool learns of the new state before the mode pass
      // can indicate it.
      s.started = true;
      break;
    case CAN_HWP_EVENT_STOPPED:
      s.state = CAN_HWP_EVENT_STOPPED;
      Can_RaiseStateEvent(index, CAN_EVENTSTATE_STOPPED, name);
      s.stopped = true;
      break;
    case CAN_HWP_EVENT_SLEEPING:
      s.state = CAN_HWP_EVENT_SLEEPING;
      Can_RaiseStateEvent(index, CAN_EVENTSTATE_SLEEP, name);
      s.sleeping = true;
      break;
    case CAN_HWP_EVENT_TX_CANCELLED:
      if (frame == nullptr || handle >= Can_hwobj_maxcount) break;
      {
        VECUAutoLock lock;
        Can_HwobjState[handle].txFrame = *frame;
        Can_HwobjState[handle].txcancel = true;
        // inuse is set although nothing was sent, because the write pass has to visit the box to
        // take the cancel mark.
        Can_HwobjState[handle].inuse = true;
      }
      break;
    case CAN_HWP_EVENT_TX_COMPLETED:
      if (frame == nullptr || handle >= Can_hwobj_maxcount) break;
      // Recorded before it is reported: whoever has seen the "Tx" event
      // (a test stepping the directed clock) finds the frame confirmed in
      // the driver's next write pass, however late this thread runs on.
      {
        VECUAutoLock lock;
        Can_HwobjState[handle].txFrame = *frame;
        Can_HwobjState[handle].inuse = true;
        Can_HwobjState[handle].txcancel = false;
      }
      Can_RaiseTxEvent(index, handle, frame);
      break;
    case CAN_HWP_EVENT_RX:
      if (frame != nullptr) Can_Rxupcall(index, handle, frame);
      break;
    case CAN_HWP_EVENT_DATALOST:
      // Only marks the box; the error is reported from the read pass, not on the worker's thread.
      if (handle < Can_hwobj_maxcount) Can_HwobjState[handle].deterror = true;
      break;
    case CAN_HWP_EVENT_WAKEUP:
      s.state = CAN_HWP_EVENT_STOPPED;
      Can_RaiseStateEvent(index, CAN_EVENTSTATE_STOPPED, name);
      // The stopped mark is not set, so a wake-up leads to no mode indication. The controller is
      // now stopped and needs CAN_T_START to run again.
      s.wakeup = true;
      s.has_wokenup = true;
      break;
    case CAN_HWP_EVENT_BUSOFF:
      s.state = CAN_HWP_EVENT_STOPPED;
      Can_RaiseStateEvent(index, CAN_EVENTSTATE_STOPPED, name);
      // Like a wake-up, this leaves the controller stopped without a mode indication; CanIf hears
      // of it from the bus-off pass.
      s.busoff = true;
      break;
    default:
      break;
  }
}

// ---- Operations for tools and devices --------------------------------------------

namespace {
// Ready, configured and with hardware: the controller's index, else 0xFFFF.
uint16 UsableController(uint8 controller) {
  // Makes the same tests as CheckController but reports no error, so a tool's request that cannot
  // be served shows up only in the return value.
  if (!Ready()) return kNoIndex;
  const uint16 index = IndexOf(controller);
  return index != kNoIndex && HasHardware(index) ? index : kNoIndex;
}
}  // namespace

Std_ReturnType Can_Force_Wakeup(uint8 controller) {
  const uint16 index = UsableController(controller);
  if (index == kNoIndex) return E_NOT_OK;
  // The driver's own state is not touched here; it changes when the hardware reports through
  // Can_Callback.
  Can_ChannelHw[index]->ForceWakeup();
  return E_OK;
}

Std_ReturnType Can_Force_Busoff(uint8 controller) {
  const uint16 index = UsableController(controller);
  if (index == kNoIndex) return E_NOT_OK;
  Can_ChannelHw[index]->ForceBusOff();
  return E_OK;
}

Std_ReturnType Can_Enable_Transmit_Processing_helper(uint8 controller, boolean enable) {
  const uint16 index = UsableController(controller);
  if (index == kNoIndex) return E_NOT_OK;
  Can_ChannelHw[index]->EnableTransmitProcessing(enable != FALSE);
  return E_OK;
}

void Can_Drop_Write_Action_helper(uint8 index, boolean dropWrite) {
  if (Can_ChannelState == nullptr || Can_CurrentConfigData == nullptr ||
      index >= Can_CurrentConfigData->ControllerCount) {
    return;
  }
  // Selected by table position, not ControllerId: a controller with id 5 in the first entry is
  // addressed as 0. Takes effect with the next write.
  Can_ChannelState[index].drop_write = dropWrite;
}

void Can_Drop_Receive_Action_helper(uint8 index, boolean dropReceive) {
  if (Can_ChannelState == nullptr || Can_CurrentConfigData == nullptr ||
      index >= Can_CurrentConfigData->ControllerCount) {
    return;
  }
  // Applies to frames arriving from now on; one already in a mailbox is still delivered by the
  // read pass.
  Can_ChannelState[index].drop_receive = dropReceive;
}

Can_ReturnType Can_Inject_Write_helper(uint8, Can_HwHandleType hth, const Can_PduType* pduInfo, boolean txConfirmFlag,
                                       boolean fromAction) {
  // The first parameter is not used, since the handle alone determines the controller.
  return Can_Write_helper(hth, pduInfo, txConfirmFlag, fromAction);
}

void Can_Inject_Rxaction_helper(uint8 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  if (Can_ChannelState == nullptr || Can_HwobjState == nullptr || Can_CurrentConfigData == nullptr ||
      index >= Can_CurrentConfigData->ControllerCount || frame == nullptr || RxController(handle) == kNoIndex ||
      frame->length > 8u) {
    return;
  }
  // Takes the same path as a bus frame, so a full mailbox loses it too. It gets past drop_receive
  // only if the caller has set injected in the frame.
  Can_Rxupcall(index, handle, frame);
}

boolean Can_Rx_Mailbox_Full(Can_HwHandleType handle) {
  if (Can_HwobjState == nullptr || handle >= Can_hwobj_maxcount || RxController(handle) == kNoIndex) return FALSE;
  // A momentary answer read without the lock: the worker may fill the box right after FALSE. A
  // full box empties through a read pass or through the clean-up when interrupts are enabled
  // again.
  return Can_HwobjState[handle].inuse ? TRUE : FALSE;
}
