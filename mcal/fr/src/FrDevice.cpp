/*
 * Connects the FlexRay driver to the virtual-device library: one device stands for the driver and
 * one child device for each configured controller. Driver calls enter through the free functions
 * at the end, which pick the target device, store the data in its record and raise an event; the
 * matching handler then packs that record as the payload. In the other direction, an action
 * handler unpacks its payload, checks it and calls a driver helper or internal service. Word lists
 * declared for events and actions fix the numbers used in the records, so the mapping tables and
 * those lists must change together. Controller records are written and read under VECUAutoLock.
 */
#include "FrDevice.h"

#include <cstddef>
#include <cstring>

#include "FrDevice_Cfg.h"
#include "Fr_Implementation.h"
#include "vecu_init_order.h"

// Constructing this object registers the driver device and creates its controller devices, so the
// init-order slot decides when both come into being.
VECU_INIT_ORDER(VECU_INIT_FR_DEVICES) FrDevice Fr;

namespace {

// Bound for the LPdu ids of the two inject actions: 0 to 44 are accepted, and 45 is answered as
// malformed.
constexpr uint32 kMaxLpdus = 45;

// "API" value of a service id: its position in the API word list.
uint32 ApiValue(uint32 serviceId) {
  // The order must match the API word list in GetDeviceEvents. Position 0 there is "None", so a
  // match gives its array index plus one: 0x03 sits at index 2 and yields 3, the word
  // Fr_StartCommunication. An id that is not listed yields 0.
  static constexpr uint8 kServices[] = {0x1C, 0x00, 0x03, 0x23, 0x24, 0x04, 0x05, 0x06, 0x07, 0x0A, 0x0B,
                                        0x2D, 0x0C, 0x0D, 0x1F, 0x25, 0x26, 0x10, 0x22, 0x27, 0x28, 0x29,
                                        0x2A, 0x2B, 0x11, 0x13, 0x15, 0x17, 0x19, 0x20, 0x1B, 0x2E};
  // The sizeof works as an element count because the entries are one byte wide.
  for (uint32 i = 0; i < sizeof kServices; ++i) {
    if (kServices[i] == serviceId) return i + 1u;
  }
  return 0;
}

// "Error" value of an error id (7 is not an error of this driver).
uint32 ErrorValue(uint32 errorId) {
  // Ids up to 6 equal their position in the error word list. The list has no word for 7, so later
  // ids move down by one: 8 becomes 7 (FR_E_NOT_INITIALIZED) and 13 becomes 12
  // (FR_E_INV_CONFIG_IDX).
  if (errorId >= 1u && errorId <= 6u) return errorId;
  if (errorId >= 8u && errorId <= 13u) return errorId - 1u;
  return 0;
}

bool UnpackWord(const woboAction& action, uint32& value) {
  // Gives the caller a defined value even if unpacking fails.
  value = 0;
  return VirtualDevice::UnpackData(action, value);
}

// Copies at most size bytes of an action's payload into a zeroed record;
// false when the payload is shorter than minimum.
bool UnpackRecord(const woboAction& action, void* record, unsigned size, unsigned minimum) {
  // Clearing first means that fields or data bytes the payload does not reach read as zero.
  std::memset(record, 0, size);
  if (action.devActionLen < minimum) return false;
  // Limits the copy to the record, so a payload longer than the record cannot write past its end.
  const unsigned n = action.devActionLen < size ? action.devActionLen : size;
  return VirtualDevice::UnpackData(action, record, n);
}

// Payload buffers: the library copies a payload after the handler returns,
// so each thread packs into its own.
thread_local uint8 t_payload[sizeof(FrHwStatusRecord)];

// The length is not checked here: callers must keep it within t_payload. Copying into the thread's
// buffer lets a handler release its lock before the library reads the payload.
void PackCopy(woboEvent& event, const void* record, unsigned length) {
  std::memcpy(t_payload, record, length);
  VirtualDevice::PackData(event, t_payload, static_cast<int>(length));
}

template <class Record>
void CopyFrame(Record& r, const Fr_Hwp_Frame& frame) {
  // These are positions in the Source word list: 2 is "Action", and 1 is "Api" for Write and Tx
  // but "Network" for Rx.
  r._source = frame.fromAction != FALSE ? 2u : 1u;
  // The stored length is capped because it later sets both the copy below and the size of the
  // event payload.
  r._length = frame.length <= FR_HWP_MAX_DATA ? frame.length : FR_HWP_MAX_DATA;
  // Removes bytes of an earlier, longer frame, since the record is reused from event to event.
  std::memset(r._data, 0, sizeof r._data);
  std::memcpy(r._data, frame.data, r._length);
}

}  // namespace

// ---- Driver device ----------------------------------------------------------------

FrDevice::FrDevice() {
  AddEventHandler(&FrDevice::DetEvent);
  AddEventHandler(&FrDevice::DemEvent);
  RegisterAs("Fr");
  for (uint8 i = 0; i < Fr_DeviceControllerCount; ++i) {
    const Fr_DeviceControllerConfig& c = Fr_DeviceControllers[i];
    // A row whose index does not fit the array gets no device. The child receives this device's id
    // as its parent, and its own index is the one the bridge functions use to find it.
    if (c.index < kMaxControllers) _Controller[c.index] = new FrControllerDevice(c.name, c.id, c.index, GetID());
  }
}

FrDevice::~FrDevice() {
  // The controller devices live as long as the process.
}

void FrDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Fr");
  info.Add("Description", "Implementation of AUTOSAR Fr");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void FrDevice::GetDeviceActions(ActionList&) {}

void FrDevice::GetDeviceEvents(EventList& events) {
  // ApiValue and ErrorValue return positions in these two lists, counted from "None" as 0. A word
  // added, removed or moved here needs the same change there.
  Mcal_DeclareDetEvent(
      events, MCAL_DET_DESCRIPTION("Fr"), MCAL_DET_INSTANCE_INFO("Fr"),
      "None|Fr_Init|Fr_ControllerInit|Fr_StartCommunication|Fr_AllowColdstart|Fr_AllSlots|Fr_HaltCommunication|"
      "Fr_AbortCommunication|Fr_SendWUP|Fr_SetWakeupChannel|Fr_GetPOCStatus|Fr_TransmitTxLPdu|Fr_CancelTxLPdu|"
      "Fr_ReceiveRxLPdu|Fr_CheckTxLPduStatus|Fr_PrepareLPdu|Fr_ReconfigLPdu|Fr_DisableLPdu|Fr_GetGlobalTime|"
      "Fr_GetNmVector|Fr_GetNumOfStartupFrames|Fr_GetChannelStatus|Fr_GetClockCorrection|Fr_GetSyncFrameList|"
      "Fr_GetWakeupRxStatus|Fr_SetAbsoluteTimer|Fr_CancelAbsoluteTimer|Fr_EnableAbsoluteTimerIRQ|"
      "Fr_AckAbsoluteTimerIRQ|Fr_DisableAbsoluteTimerIRQ|Fr_GetAbsoluteTimerIRQStatus|Fr_GetVersionInfo|"
      "Fr_ReadCCConfig",
      "None|FR_E_INV_TIMER_IDX|FR_E_INV_POINTER|FR_E_INV_OFFSET|FR_E_INV_CTRL_IDX|FR_E_INV_CHNL_IDX|FR_E_INV_CYCLE|"
      "FR_E_NOT_INITIALIZED|FR_E_INV_POCSTATE|FR_E_INV_LENGTH|FR_E_INV_LPDU_IDX|FR_E_INV_HEADERCRC|"
      "FR_E_INV_CONFIG_IDX",
      true);
  Mcal_DeclareDemEvent(events, MCAL_DEM_DESCRIPTION("Fr"), false);
}

void FrDevice::RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId) {
  _det.instance = instanceId;
  _det.ctrlId = ctrlId;
  // An id without a word in the list leaves the earlier value in _det; the event is raised all the
  // same.
  if (const uint32 api = ApiValue(apiId); api != 0u) _det.api = api;
  if (const uint32 error = ErrorValue(errorId); error != 0u) _det.error = error;
  Raise(&FrDevice::DetEvent);
}

void FrDevice::RaiseDemError(Dem_EventIdType eventId, Dem_EventStatusType status) {
  _dem_event = eventId;
  // The event carries the converted status, while the bridge function passes the original one on
  // to Mcal_ReportDemError.
  _dem_status = Mcal_DemStatusValue(status);
  Raise(&FrDevice::DemEvent);
}

FrControllerDevice* FrDevice::Controller(int index) const {
  // Gives null for an index outside the array, which the bridge functions take as "no device, drop
  // the event". This also covers the driver's 0xFFFF "not found" index.
  return index >= 0 && index < kMaxControllers ? _Controller[index] : nullptr;
}

woboErrType FrDevice::DetEvent(woboEvent& event) {
  PackCopy(event, &_det, sizeof _det);
  return WOBO_OK;
}

woboErrType FrDevice::DemEvent(woboEvent& event) {
  VirtualDevice::SetValue(event, _dem_event, _dem_status);
  return WOBO_OK;
}

// ---- Controller device -------------------------------------------------------------

FrControllerDevice::FrControllerDevice(const char* name, uint8 id, uint8 index, woboDevID parent)
    : Mcal_ChildDevice(parent), _id(id), _index(index) {
  // Placeholder so that a poll of HwState before the first hardware event still returns a
  // terminated name.
  std::strcpy(_hwStatus.name, "?");
  // Handlers are added without a name, in the same sequence in which GetDeviceEvents and
  // GetDeviceActions declare their entries. Keep both sides in step when adding one.
  AddEventHandler(&FrControllerDevice::PocStateEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  AddEventHandler(&FrControllerDevice::WriteEvent);
  AddEventHandler(&FrControllerDevice::TxEvent);
  AddEventHandler(&FrControllerDevice::RxEvent);
  AddEventHandler(&FrControllerDevice::HwStateEvent);
  AddEventHandler(&FrControllerDevice::SyncStateEvent);
  AddActionHandler(&FrControllerDevice::DropWrites);
  AddActionHandler(&FrControllerDevice::DropReceives);
  AddActionHandler(&FrControllerDevice::InjectWrite);
  AddActionHandler(&FrControllerDevice::InjectRx);
  AddActionHandler(&FrControllerDevice::InjectPocState);
  AddActionHandler(&FrControllerDevice::InjectHwState);
  AddActionHandler(&FrControllerDevice::Sync);
  RegisterAs(name);
}

void FrControllerDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "FrController");
  info.Add("Description", "Implementation of AUTOSAR Flexray Controller");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void FrControllerDevice::GetDeviceActions(ActionList& actions) {
  // The handlers receive an option as its position in the word list, so here "false" arrives as 0
  // and "true" as 1.
  actions.Add("DropWrites", "Drop frames before transmission", "")
      .In("DropWrites", "Drop Writes with Fr_TransmitTxLPdu API when true", "false|true");
  actions.Add("DropReceives", "Drop received frames on a controller", "")
      .In("DropReceives", "Drop receives on the controller when true", "false|true");
  actions.Add("InjectWrite", "Injects a frame to be transmitted on a controller", "")
      .In("TxLPduId", "Tx LpduId", "%u")
      .In("Length", "Number of bytes of data", "%u")
      .In("Data", "Data bytes", "%a:254");
  actions.Add("InjectRx", "Simulate reception of a specified frame", "")
      .In("RxLPduId", "Rx LpduId", "%u")
      .In("PayloadPreamble", "Switching the payload preamble bit", "OFF|ON")
      .In("Length", "Number of bytes of data", "%u")
      .In("Data", "Data bytes", "%a:254");
  actions.Add("InjectPocState", "Force the controller to change Pocstate", "Raises the PocState event")
      .In("PocState", "Option to change the Pocstate of the controller", "NormalActive|NormalPassive|Halt");
  actions.Add("InjectHwState", "Force the controller to change Hardware state", "Raises the HardwareState Event")
      .In("HwState", "Option to change the Hardwarestate of the controller", "Normal|Error");
  // The list starts with "True", so 0 means synchronise and 1 means desynchronise, the reverse of
  // the drop actions.
  actions
      .Add("Sync", "Force the controller to synchronize or desynchronize to global time", "Raises the SyncState Event")
      .In("SyncFlag", "Option to control the synchronicity of the controller", "True|False");
}

void FrControllerDevice::GetDeviceEvents(EventList& events) {
  // The positions of these words are the values stored in _pocState; kValue in RaisePocStateEvent
  // depends on this order.
  events.Add("PocState", "Pocstate of controller", "Poll,Raise")
      .Out("PocState", "Pocstate of controller", "UnInit|Config|Ready|Startup|Wakeup|NormalActive|NormalPassive|Halt");
  DeclareParentEvent(events);
  events.Add("Write", "Returns the last written frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Api|Action")
      .Out("Result", "Last Transmit result", "None|Ok|NotOk|Dropped")
      .Out("TxLPduId", "Transmit LPdu Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("Tx", "Returns the last completed transmit frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Api|Action")
      .Out("TxLPduId", "Tramsmit LPdu Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("Rx", "Returns the last received frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Network|Action")
      .Out("RxLpduId", "Receive Lpdu Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("HwState", "Hardware state", "Poll,Raise")
      .Out("HwState", "Hardware State", "Uninit|Normal|Error")
      .Out("Name", "Controller Name", "%s");
  events.Add("SyncState", "Synchronous state", "Poll,Raise").Out("SyncState", "Synchronous State", "True|False");
}

void FrControllerDevice::RaisePocStateEvent(Fr_POCStateType state) {
  // Translates the driver's state number into a position in the PocState word list. State 3, for
  // example, gives 5, which is "NormalActive".
  static constexpr uint32 kValue[] = {1, 0, 7, 5, 6, 2, 3, 4, 0};  // by Fr_POCStateType; 0: unchanged
  VECUAutoLock lock;
  // The size test comes first so that a state number beyond the table is not used as an index. The
  // event is raised even when the stored value stays as it was.
  if (state < sizeof kValue / sizeof kValue[0] && kValue[state] != 0u) _pocState = kValue[state];
  Raise(&FrControllerDevice::PocStateEvent);
}

void FrControllerDevice::RaiseHwStateEvent(Fr_HardwareStateType state, const char* hardwareName) {
  VECUAutoLock lock;
  // 1 and 2 are the positions of "Normal" and "Error" in the HwState list; another state keeps the
  // previous value.
  if (state == FR_HARDWARE_STATE_NORMAL) _hwStatus.state = 1;
  if (state == FR_HARDWARE_STATE_ERROR) _hwStatus.state = 2;
  // The strict comparison leaves room for the terminating zero. A missing or overlong name is
  // replaced by "?" rather than cut short.
  if (hardwareName != nullptr && std::strlen(hardwareName) < sizeof _hwStatus.name) {
    std::strcpy(_hwStatus.name, hardwareName);
  } else {
    std::strcpy(_hwStatus.name, "?");
  }
  Raise(&FrControllerDevice::HwStateEvent);
}

void FrControllerDevice::RaiseWriteEvent(const Fr_Hwp_Frame& frame) {
  VECUAutoLock lock;
  CopyFrame(_write, frame);
  // Shifted by one because position 0 of the Result list is "None": a writeStatus of 0 is shown as
  // "Ok".
  _write._result = static_cast<uint32>(frame.writeStatus) + 1u;
  _write._txLpduId = frame.lPduIdx;
  Raise(&FrControllerDevice::WriteEvent);
}

void FrControllerDevice::RaiseTxEvent(const Fr_Hwp_Frame& frame) {
  VECUAutoLock lock;
  CopyFrame(_tx, frame);
  _tx._lpduId = frame.lPduIdx;
  Raise(&FrControllerDevice::TxEvent);
}

void FrControllerDevice::RaiseRxEvent(const Fr_Hwp_Frame& frame) {
  VECUAutoLock lock;
  CopyFrame(_rx, frame);
  _rx._lpduId = frame.lPduIdx;
  Raise(&FrControllerDevice::RxEvent);
}

void FrControllerDevice::RaiseSyncEvent(bool syncState) {
  VECUAutoLock lock;
  // Inverted on purpose of the word list "True|False", where synchronous is position 0.
  _syncStatus = syncState ? 0u : 1u;
  Raise(&FrControllerDevice::SyncStateEvent);
}

woboErrType FrControllerDevice::PocStateEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _pocState); }

woboErrType FrControllerDevice::WriteEvent(woboEvent& event) {
  VECUAutoLock lock;
  // Sends the header fields and just the used data bytes, so a frame of 8 bytes does not carry the
  // rest of the array. CopyFrame has already capped _length.
  PackCopy(event, &_write, offsetof(FrWriteRecord, _data) + _write._length);
  return WOBO_OK;
}

woboErrType FrControllerDevice::TxEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, &_tx, offsetof(FrFrameRecord, _data) + _tx._length);
  return WOBO_OK;
}

woboErrType FrControllerDevice::RxEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, &_rx, offsetof(FrFrameRecord, _data) + _rx._length);
  return WOBO_OK;
}

woboErrType FrControllerDevice::HwStateEvent(woboEvent& event) {
  VECUAutoLock lock;
  // State word, name and terminating zero: with the name "?" that is 4 + 1 + 1 = 6 bytes.
  PackCopy(event, &_hwStatus, static_cast<unsigned>(sizeof(uint32) + std::strlen(_hwStatus.name) + 1u));
  return WOBO_OK;
}

woboErrType FrControllerDevice::SyncStateEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _syncStatus); }

// ---- Actions -----------------------------------------------------------------------
// A payload shorter than its fields, a length the frame cannot hold or an
// LPdu index the controller has no buffer for is answered 3.

woboErrType FrControllerDevice::DropWrites(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // Values above 1 are ignored but still answered WOBO_OK; the malformed answer is kept for
  // payloads that cannot be unpacked.
  if (value <= 1u) (void)Fr_SetDropWrites_Internal(_index, value == 1u ? TRUE : FALSE);
  return WOBO_OK;
}

woboErrType FrControllerDevice::DropReceives(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  if (value <= 1u) (void)Fr_SetDropReceive_Internal(_index, value == 1u ? TRUE : FALSE);
  return WOBO_OK;
}

woboErrType FrControllerDevice::InjectWrite(const woboAction& action) {
  FrInjectWriteRecord w;
  constexpr unsigned head = offsetof(FrInjectWriteRecord, data);
  if (!UnpackRecord(action, &w, sizeof w, head)) return WOBO_E_MALFORMED;
  // 255 reaches the driver's length check; a longer length is no frame.
  if (w.length > 255u) return WOBO_E_MALFORMED;
  // The frame buffer limits how many data bytes must be present. A length of 10 needs 10 bytes
  // after the header, whereas 255 needs no more than FR_HWP_MAX_DATA.
  const unsigned n = w.length <= FR_HWP_MAX_DATA ? w.length : FR_HWP_MAX_DATA;
  if (action.devActionLen < head + n) return WOBO_E_MALFORMED;
  // Saturates instead of truncating: a plain cast would turn id 0x10005 into 5 and address a
  // different LPdu.
  const uint16 lpdu = static_cast<uint16>(w.txLpduId <= 0xFFFFu ? w.txLpduId : 0xFFFFu);
  (void)Fr_TransmitTxLPdu_helper(_index, lpdu, w.data, static_cast<uint8>(w.length), TRUE);
  // The range test follows the driver call, so an id of 45 or more still runs through the driver's
  // own checks and error reports before the action is answered as malformed. The driver's result
  // does not change the answer.
  return w.txLpduId < kMaxLpdus ? WOBO_OK : WOBO_E_MALFORMED;
}

woboErrType FrControllerDevice::InjectRx(const woboAction& action) {
  FrInjectRxRecord r;
  constexpr unsigned head = offsetof(FrInjectRxRecord, data);
  if (!UnpackRecord(action, &r, sizeof r, head)) return WOBO_E_MALFORMED;
  // Unlike InjectWrite, this rejects a bad length or id before the driver is touched, because the
  // injection path behind it makes no such checks and reports no errors.
  if (r.length > FR_HWP_MAX_DATA || action.devActionLen < head + r.length || r.rxLpduId >= kMaxLpdus) {
    return WOBO_E_MALFORMED;
  }
  const uint16 lpdu = static_cast<uint16>(r.rxLpduId);
  // A receive LPdu holds no more than its configured length.
  const Fr_LPduConfigType* row = Fr_LPduRow(_index, lpdu);
  // The limit applies to configured receive LPdus; an id without a row, or a transmit LPdu, passes
  // on to the helper.
  if (row != nullptr && row->Direction == FR_RECEIVE_LPDU && r.length > row->LSduLength) return WOBO_E_MALFORMED;
  Fr_InjectRxLpdu_helper(_index, lpdu, r.data, static_cast<uint8>(r.length), r.payloadPreamble == 1u ? TRUE : FALSE);
  return WOBO_OK;
}

woboErrType FrControllerDevice::InjectPocState(const woboAction& action) {
  // Ordered like the PocState options of the action, so the unpacked value indexes it directly
  // once it is known to be below 3.
  static constexpr Fr_POCStateType kState[] = {FR_POCSTATE_NORMAL_ACTIVE, FR_POCSTATE_NORMAL_PASSIVE, FR_POCSTATE_HALT};
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  if (value < 3u) (void)Fr_ChangePOCState_Internal(_index, kState[value]);
  return WOBO_OK;
}

woboErrType FrControllerDevice::InjectHwState(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  if (value <= 1u) {
    (void)Fr_SetHardwareState_Internal(_index, value == 0u ? FR_HARDWARE_STATE_NORMAL : FR_HARDWARE_STATE_ERROR);
  }
  return WOBO_OK;
}

woboErrType FrControllerDevice::Sync(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // Position 0 is "True" in this action's list, hence the test for 0 rather than 1.
  if (value <= 1u) (void)Fr_SetSynchronousFlag_Internal(_index, value == 0u ? TRUE : FALSE);
  return WOBO_OK;
}

// ---- Bridge --------------------------------------------------------------------------

void Fr_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId) {
  Fr.RaiseDETError(instanceId, apiId, errorId, ctrlId);
}

void Fr_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  // The device event goes out first, then the same event id and status are handed to the common
  // reporting function.
  Fr.RaiseDemError(EventId, EventStatus);
  Mcal_ReportDemError(EventId, EventStatus);
}

void Fr_RaisePocStateEvent(int index, Fr_POCStateType state, const char*) {
  // An index without a device drops the event silently; the other controller bridge functions
  // follow the same rule.
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaisePocStateEvent(state);
}

void Fr_RaiseHwStateEvent(int index, Fr_HardwareStateType state, const char* hardwarename) {
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaiseHwStateEvent(state, hardwarename);
}

void Fr_RaiseWriteEvent(int index, Fr_Hwp_Frame frame) {
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaiseWriteEvent(frame);
}

void Fr_RaiseTxEvent(int index, Fr_Hwp_Frame frame) {
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaiseTxEvent(frame);
}

void Fr_RaiseRxEvent(int index, Fr_Hwp_Frame frame) {
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaiseRxEvent(frame);
}

void Fr_RaiseSyncEvent(int index, bool syncstate) {
  if (FrControllerDevice* d = Fr.Controller(index)) d->RaiseSyncEvent(syncstate);
}

// Interrupts belong to a cluster, not to a controller, so this goes to the driver device and needs
// no controller lookup.
void Fr_RaiseInterrupt(uint8 cluster) { Fr.RaiseIsr(cluster); }
