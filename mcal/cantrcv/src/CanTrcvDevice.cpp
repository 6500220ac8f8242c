/*
 * Publishes the transceiver driver to tools and carries the driver's reports to them. Tool records
 * are checked for length and id range, then passed to the driver's _helper services with
 * fromAction TRUE or to its operations for tools. In the other direction the driver calls the
 * bridge functions at the end: mode and wake-up events are raised with just the transceiver id,
 * and their handlers read the value back from the driver. Errors cannot be read back, so the
 * device keeps the latest one in its members. Values travel as positions in word lists, so a list
 * and its conversion must change together.
 */
#include "CanTrcvDevice.h"

#include "vecu_init_order.h"

// The one device object, which the bridge functions use. Its constructor registers it during
// static initialisation, at the place the macro gives it.
VECU_INIT_ORDER(VECU_INIT_CANTRCV_DEVICES) static CanTrcvDevice CanTrcv;

namespace {

// "Error" of "DET": the error's position in the word list, 0 for others.
uint32 DetErrorValue(uint8 errorId) {
  // The numbers are positions in the error word list of GetDeviceEvents, where "None" is 0.
  // CANTRCV_E_UNINIT gives 3, the third word after "None". A new error code needs a case here and
  // a word there, or it shows as "None".
  switch (errorId) {
    case CANTRCV_E_INVALID_TRANSCEIVER:
      return 1;
    case CANTRCV_E_PARAM_POINTER:
      return 2;
    case CANTRCV_E_UNINIT:
      return 3;
    case CANTRCV_E_TRCV_NOT_STANDBY:
      return 4;
    case CANTRCV_E_TRCV_NOT_NORMAL:
      return 5;
    case CANTRCV_E_PARAM_TRCV_WAKEUP_MODE:
      return 6;
    case CANTRCV_E_PARAM_TRCV_OPMODE:
      return 7;
    case CANTRCV_E_BAUDRATE_NOT_SUPPORTED:
      return 8;
    case CANTRCV_E_NO_TRCV_CONTROL:
      return 9;
    default:
      return 0;
  }
}

// Values that stay unused after the word lists' last word.
constexpr uint32 kNoMode = 3;
// "None" is the first word of the reason list, not the last, so WakeupReasonEvent moves the real
// reasons up by one.
constexpr uint32 kNoReason = 0;

// The transceiver id of a poll's or a raise's input; false for a record
// shorter than one word.
bool InputId(const woboEvent& event, uint32& id) { return VirtualDevice::UnpackData(event, id); }

// A transceiver id that fits the services' uint8; tools may send any word.
bool FitsTransceiver(uint32 id) { return id <= 0xFFu; }

}  // namespace

CanTrcvDevice::CanTrcvDevice() {
  // Events and actions are added in the order in which GetDeviceEvents and GetDeviceActions
  // declare them; keep both orders in step when adding one.
  AddEventHandler(&CanTrcvDevice::DetEvent);
  AddEventHandler(&CanTrcvDevice::ModeEvent);
  AddEventHandler(&CanTrcvDevice::WakeupModeEvent);
  AddEventHandler(&CanTrcvDevice::WakeupReasonEvent);
  AddEventHandler(&CanTrcvDevice::DemEvent);
  AddActionHandler(&CanTrcvDevice::ModeAction);
  AddActionHandler(&CanTrcvDevice::WakeupModeAction);
  AddActionHandler(&CanTrcvDevice::InjectWakeupAction);
  AddActionHandler(&CanTrcvDevice::InjectBusErrorAction);
  // Comes last, so the handlers are in place when the device becomes known under its name.
  RegisterAs("CanTrcv");
}

void CanTrcvDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "CanTrcv");
  info.Add("Description", "Implementation of AUTOSAR CanTrcv");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void CanTrcvDevice::GetDeviceActions(ActionList& actions) {
  // The position of the chosen word is the value the action receives: "Normal" arrives as 0,
  // "Sleep" as 1 and "Standby" as 2.
  actions.Add("Mode", "Set operating mode", "Raises Mode Event")
      .In("Transceiver", "ID of transceiver", "%u")
      .In("Mode", "New operating mode", "Normal|Sleep|Standby");
  actions.Add("WakeupMode", "Set wakeup mode", "Raises WakeupMode Event")
      .In("Transceiver", "ID of transceiver", "%u")
      .In("Mode", "New wakeup mode", "Enable|Clear|Disable");
  actions.Add("InjectWakeup", "Inject wakeup reason", "Raises WakeupReason Event")
      .In("Transceiver", "ID of transceiver", "%u")
      .In("Reason", "Wakeup reason", "Error|Bus|Pin|Internal|Not_Supported|Power_On|Reset|Syserr");
  // "True" is the first word and so arrives as 0; InjectBusErrorAction turns this round.
  actions.Add("InjectBusError", "Inject bus error", "Raises DEM Event")
      .In("Transceiver", "ID of transceiver", "%u")
      .In("Bus Error", "Force bus error", "True|False");
}

void CanTrcvDevice::GetDeviceEvents(EventList& events) {
  // In the service list the position is the service id plus one, because "None" takes position 0.
  // The order of the error list is fixed by DetErrorValue.
  Mcal_DeclareDetEvent(events, MCAL_DET_DESCRIPTION("CanTrcv"), MCAL_DET_INSTANCE_INFO("CanTrcv"),
                       "None|CanTrcv_Init|CanTrcv_SetOpMode|CanTrcv_GetOpMode|CanTrcv_GetBusWuReason|"
                       "CanTrcv_GetVersionInfo|CanTrcv_SetWakeupMode|CanTrcv_MainFunction|CanTrcv_CheckWakeup|"
                       "CanTrcv_MainFunctionDiagnostics|CanTrcv_GetTrcvSystemData|CanTrcv_ClearTrcvWufFlag|"
                       "CanTrcv_ReadTrcvTimeoutFlag|CanTrcv_ClearTrcvTimeoutFlag|CanTrcv_ReadTrcvSilenceFlag|"
                       "CanTrcv_CheckWakeFlag|CanTrcv_SetPNActivationState",
                       "None|CANTRCV_E_INVALID_TRANSCEIVER|CANTRCV_E_PARAM_POINTER|CANTRCV_E_UNINIT|"
                       "CANTRCV_E_TRCV_NOT_STANDBY|CANTRCV_E_TRCV_NOT_NORMAL|CANTRCV_E_PARAM_TRCV_WAKEUP_MODE|"
                       "CANTRCV_E_PARAM_TRCV_OPMODE|CANTRCV_E_BAUDRATE_NOT_SUPPORTED|CANTRCV_E_NO_TRCV_CONTROL",
                       false);
  // Unlike the action's list, this one ends in "None", position 3, which is kNoMode.
  events.Add("Mode", "Operating mode", "Poll,Raise")
      .In("Transceiver", "ID of transceiver", "%u")
      .Out("Transceiver", "ID of transceiver", "%u")
      .Out("Mode", "Current operating mode", "Normal|Sleep|Standby|None");
  events.Add("WakeupMode", "Wakeup mode", "Poll,Raise")
      .In("Transceiver", "ID of transceiver", "%u")
      .Out("Transceiver", "ID of transceiver", "%u")
      .Out("Mode", "Current wakeup mode", "Enable|Clear|Disable|None");
  events.Add("WakeupReason", "Wakeup reason", "Poll,Raise")
      .In("Transceiver", "ID of transceiver", "%u")
      .Out("Transceiver", "ID of transceiver", "%u")
      .Out("Reason", "Wakeup reason", "None|Error|Bus|Pin|Internal|Not_Supported|Power_On|Reset|Syserr");
  Mcal_DeclareDemEvent(events, MCAL_DEM_DESCRIPTION("CanTrcv"), false);
}

void CanTrcvDevice::ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId) {
  // Keeps the three fields and the raise together, so a poll cannot see half of one error and half
  // of another. Driver services report from inside their own VECUAutoLock, so the lock is taken
  // nested here.
  VECUAutoLock lock;
  _det_instance = instanceId;
  // Shifted past "None": service id 0 is stored as 1, "CanTrcv_Init". The sum is formed in a wider
  // type, so even id 255 becomes 256 and does not wrap to "None".
  _det_api = apiId + 1u;
  _det_error = DetErrorValue(errorId);
  Raise(&CanTrcvDevice::DetEvent);
}

void CanTrcvDevice::ReportDEM(uint32 eventId, Dem_EventStatusType status) {
  VECUAutoLock lock;
  _dem_event = eventId;
  // Stored already converted for the event, so DemEvent can answer from the members without
  // further work.
  _dem_status = Mcal_DemStatusValue(status);
  Raise(&CanTrcvDevice::DemEvent);
}

woboErrType CanTrcvDevice::DetEvent(woboEvent& event) {
  // Serves raises and polls alike from the stored fields, so a poll gets the latest error, or
  // zeros if there has been none.
  return Mcal_AnswerLocked(event, _det_instance, _det_api, _det_error);
}

woboErrType CanTrcvDevice::DemEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _dem_event, _dem_status); }

// Polls with a transceiver id that is not configured answer the "None"
// value, as the driver's read fails; a record shorter than the id answers 3.
woboErrType CanTrcvDevice::ModeEvent(woboEvent& event) {
  uint32 id;
  if (!InputId(event, id)) return WOBO_E_MALFORMED;
  CanTrcv_TrcvModeType mode = 0;
  uint32 value = kNoMode;
  // The range is tested before the cast, as id 256 would otherwise become 0 and answer for another
  // transceiver. An id that fits but is not configured makes the driver raise a "DET" event in
  // addition to the "None" answer.
  if (FitsTransceiver(id) && CanTrcv_GetOpMode_helper(static_cast<uint8>(id), &mode, TRUE) == E_OK) value = mode;
  // Answers the id as it was received, even when no transceiver has it, so the tool can match the
  // answer to its question.
  SetValue(event, id, value);
  return WOBO_OK;
}

woboErrType CanTrcvDevice::WakeupModeEvent(woboEvent& event) {
  uint32 id;
  if (!InputId(event, id)) return WOBO_E_MALFORMED;
  CanTrcv_TrcvWakeupModeType mode = 0;
  uint32 value = kNoMode;
  // Uses the operation for tools, which fails without a report, so an unknown id gives "None" here
  // and no "DET" event.
  if (FitsTransceiver(id) && CanTrcv_GetWakeupMode(static_cast<uint8>(id), &mode) == E_OK) value = mode;
  SetValue(event, id, value);
  return WOBO_OK;
}

woboErrType CanTrcvDevice::WakeupReasonEvent(woboEvent& event) {
  uint32 id;
  if (!InputId(event, id)) return WOBO_E_MALFORMED;
  CanTrcv_TrcvWakeupReasonType reason = 0;
  uint32 value = kNoReason;
  if (FitsTransceiver(id) && CanTrcv_GetBusWuReason_helper(static_cast<uint8>(id), &reason, TRUE) == E_OK) {
    // Makes room for "None" at position 0: driver reason 0 is shown as 1, "Error", and reason 1 as
    // 2, "Bus". The inject action has no "None" in its list and passes its value on unshifted.
    value = reason + 1u;
  }
  SetValue(event, id, value);
  return WOBO_OK;
}

// ---- Actions ------------------------------------------------------------------------
// A record shorter than its two words, a transceiver id beyond the services'
// range or a value beyond the action's word list answers 3 and changes
// nothing; a refusal by the driver answers 3 after its "DET" event.

namespace {

bool Unpack(const woboAction& action, CanTrcvDevice::HwAndEnum& r) {
  // The length is tested first, as r holds nothing usable when unpacking fails.
  return VirtualDevice::UnpackData(action, r) && FitsTransceiver(r.hwId);
}

}  // namespace

woboErrType CanTrcvDevice::ModeAction(const woboAction& action) {
  HwAndEnum r;
  // Checks the byte range only. Whether the value is a mode, and whether the change is allowed
  // from the current one, is decided by the driver, which reports its refusal.
  if (!Unpack(action, r) || r.value > 0xFFu) return WOBO_E_MALFORMED;
  return CanTrcv_SetOpMode_helper(static_cast<uint8>(r.hwId), static_cast<CanTrcv_TrcvModeType>(r.value), TRUE) ==
                 E_OK
             ? WOBO_OK
             : WOBO_E_MALFORMED;
}

woboErrType CanTrcvDevice::WakeupModeAction(const woboAction& action) {
  HwAndEnum r;
  // As for the operating mode, only the byte range is checked here; the driver refuses values
  // above its last wake-up mode.
  if (!Unpack(action, r) || r.value > 0xFFu) return WOBO_E_MALFORMED;
  return CanTrcv_SetWakeupMode_helper(static_cast<uint8>(r.hwId), static_cast<CanTrcv_TrcvWakeupModeType>(r.value),
                                      TRUE) == E_OK
             ? WOBO_OK
             : WOBO_E_MALFORMED;
}

woboErrType CanTrcvDevice::InjectWakeupAction(const woboAction& action) {
  HwAndEnum r;
  // Position 7 ("Syserr") is the last word of the list.
  if (!Unpack(action, r) || r.value > 7u) return WOBO_E_MALFORMED;
  // The driver does not check the reason itself, so the limit above is the only one. Its refusal
  // means an unknown transceiver and comes without a "DET" event.
  if (CanTrcv_InjectWakeupReason(static_cast<uint8>(r.hwId), static_cast<CanTrcv_TrcvWakeupReasonType>(r.value)) !=
      E_OK) {
    return WOBO_E_MALFORMED;
  }
  return WOBO_OK;
}

woboErrType CanTrcvDevice::InjectBusErrorAction(const woboAction& action) {
  HwAndEnum r;
  if (!Unpack(action, r)) return WOBO_E_MALFORMED;
  if (r.value > 1u) return WOBO_OK;  // neither True nor False: nothing to do
  // Position 0 is "True", so 0 switches the error on and 1 switches it off.
  if (CanTrcv_InjectBusError(static_cast<uint8>(r.hwId), r.value == 0u ? TRUE : FALSE) != E_OK) {
    return WOBO_E_MALFORMED;
  }
  return WOBO_OK;
}

// ---- Bridge ---------------------------------------------------------------------------

void CanTrcv_ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId) {
  CanTrcv.ReportDETError(instanceId, apiId, errorId);
}

Std_ReturnType CanTrcv_DETError(uint8 instanceId, uint8 apiId, uint8 errorId, boolean fromAction) {
  // The device's event is raised whatever the caller; fromAction matters only to the report that
  // follows.
  CanTrcv_ReportDETError(instanceId, apiId, errorId);
  return Mcal_ReportDetError(CANTRCV_MODULE_ID, instanceId, apiId, errorId, fromAction);
}

// The id is widened because InputId unpacks a full 32-bit word; a single byte would be rejected as
// too short.
void CanTrcv_ModeChanged(uint8 Transceiver) { CanTrcv.Raise(&CanTrcvDevice::ModeEvent, static_cast<uint32>(Transceiver)); }

// The mode is left unused: the handler reads it from the transceiver, so raises and polls share
// one source.
void CanTrcv_WakeupModeChanged(uint8 Transceiver, CanTrcv_TrcvWakeupModeType) {
  CanTrcv.Raise(&CanTrcvDevice::WakeupModeEvent, static_cast<uint32>(Transceiver));
}

// Called by CanTrcv_CheckWakeup_helper after it has found a reason, which the handler then
// fetches.
void CanTrcv_WakeReason(uint8 Transceiver) {
  CanTrcv.Raise(&CanTrcvDevice::WakeupReasonEvent, static_cast<uint32>(Transceiver));
}

void CanTrcv_UpdateDem(uint32 EventId, Dem_EventStatusType EventStatus) {
  // The device is told first, then the common production error report. Both get the same id and
  // the unconverted status.
  CanTrcv.ReportDEM(EventId, EventStatus);
  Mcal_ReportDemError(static_cast<Dem_EventIdType>(EventId), EventStatus);
}
