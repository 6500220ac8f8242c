/*
 * Shows the Ethernet driver to a tool as virtual devices: one for the driver with its error
 * events, and a child for a controller. Outwards, the driver calls the bridge functions at the
 * end, which look up the controller device by configuration position; its Raise method copies the
 * data into a member record and raises the event, and the event handler packs that record into the
 * answer. Inwards, an action handler unpacks the tool's payload, checks it and calls the driver.
 * Driver and tool threads share the records, so these are filled and packed under VECUAutoLock.
 */
#include "EthDevice.h"

#include <cstddef>
#include <cstring>

#include "Eth_Implementation.h"
#include "vecu_init_order.h"

// Its place in the start-up order is fixed because the constructor registers the device and
// creates the controller child, and the bridge functions below use this object directly.
VECU_INIT_ORDER(VECU_INIT_ETH_DEVICES) EthDevice Eth;

namespace {

// The values are positions in the "None|Api|Action" and "None|Network|Action" lists of the events,
// which is why they start at 1: 0 is "None".
constexpr uint32 kSourceApi = 1;  // "Api" for Tx, "Network" for Rx
constexpr uint32 kSourceAction = 2;
// Also the cap for the payload that "FrameWrite" stores and answers. It has to agree with the
// "%a:1500" in the action's declaration.
constexpr unsigned kMaxActionPayload = 1500;  // what "InjectFrame" carries

// Payload buffers: the library copies a payload after the handler returns,
// so each thread packs into its own.
thread_local uint8 t_payload[sizeof(TxEventType)];

// The length must not exceed sizeof(TxEventType), the size of the thread's buffer; a larger record
// needs a larger buffer. Callers hold the lock, so the copy is a consistent snapshot that stays
// intact after the lock is gone, until the same thread packs again.
void PackCopy(woboEvent& event, const void* record, unsigned length) {
  std::memcpy(t_payload, record, length);
  VirtualDevice::PackData(event, t_payload, static_cast<int>(length));
}

// Copies the action's payload into a zeroed record, at most size bytes;
// false when it is shorter than the fixed fields (minimum). The length of
// what was copied goes to *copied.
bool Unpack(const woboAction& action, void* record, unsigned size, unsigned minimum, unsigned* copied = nullptr) {
  // Zeroing first gives the bytes the tool left out a defined value. For a record of 100 bytes, a
  // payload of 20 fills 20 and leaves 80 zero, while one of 120 is cut to 100.
  std::memset(record, 0, size);
  // Refused before *copied is written, so the caller's initial value stays in that case.
  if (action.devActionLen < minimum) return false;
  const unsigned n = action.devActionLen < size ? action.devActionLen : size;
  if (copied != nullptr) *copied = n;
  return VirtualDevice::UnpackData(action, record, n);
}

// The value is set to 0 first, so it is defined even when unpacking fails; the callers still leave
// at once on false.
bool UnpackWord(const woboAction& action, uint32& value) {
  value = 0;
  return VirtualDevice::UnpackData(action, value);
}

// Moves a hardware status one place up, because the events' result lists begin with "None": OK 0
// becomes 1, NOT_OK 1 becomes 2, DROPPED 2 becomes 3. Any other status keeps the result already in
// the record.
uint32 FrameResult(uint8 status, uint32 previous) {
  switch (status) {
    case ETH_HWP_RX_OK: return 1;
    case ETH_HWP_RX_NOT_OK: return 2;
    case ETH_HWP_RX_DROPPED: return 3;
    default: return previous;
  }
}

// Lengths and indices of a tool: a value above the field's range stays
// above it (the driver refuses it) instead of wrapping into range.
uint16 Clamp16(uint32 v) { return static_cast<uint16>(v <= 0xFFFFu ? v : 0xFFFFu); }
// For example a buffer index of 256 becomes 255; a plain cast would make it 0 and address a real
// buffer.
uint8 Clamp8(uint32 v) { return static_cast<uint8>(v <= 0xFFu ? v : 0xFFu); }

// The caller must hold the lock. The length is stored as reported, while the copy stops at the
// frame's storage. Bytes of an earlier, longer frame stay behind the new ones, which does no harm
// because the event handlers send only as many as the length says.
void FillFrameRecord(TxEventType& r, const Eth_Hwp_Frame* frame, boolean fromAction, uint8 status) {
  r._source = fromAction != FALSE ? kSourceAction : kSourceApi;
  r._length = frame->length;
  std::memcpy(r._data, frame->data, frame->length <= ETH_FRAME_STORAGE ? frame->length : ETH_FRAME_STORAGE);
  r._result = FrameResult(status, r._result);
}

}  // namespace

// ---- Driver device ---------------------------------------------------------------------------

EthDevice::EthDevice() {
  // Handlers are added without an event name and in the order in which GetDeviceEvents declares
  // the events. Keep the two orders in step when adding one.
  AddEventHandler(&EthDevice::DetEvent);
  AddEventHandler(&EthDevice::DemEvent);
  RegisterAs("Eth");
  // Created after RegisterAs because the child takes this device's id as its parent. The two zeros
  // are the controller's CtrlId and its position in the configuration.
  _Controller = new EthControllerDevice("EthCtrlConfig_0", 0, 0, GetID());
}

EthDevice::~EthDevice() {
  // The child lives as long as the process.
}

void EthDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Eth");
  info.Add("Description", "Implementation of AUTOSAR Eth");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

// Empty because commands go to a controller: the child device offers them.
void EthDevice::GetDeviceActions(ActionList&) {}

void EthDevice::GetDeviceEvents(EventList& events) {
  // The position of a name in these lists is the value RaiseDETError stores, with "None" at 0.
  // Services 1 to 13 are followed directly by Eth_UpdatePhysAddrFilter at 14, up to
  // Eth_SetGlobalTime at 23, so a new name must go in together with a change to the mapping there.
  Mcal_DeclareDetEvent(events, MCAL_DET_DESCRIPTION("Eth"), MCAL_DET_INSTANCE_INFO("Eth"),
                       "None|Eth_Init|Eth_ControllerInit|Eth_SetControllerMode|Eth_GetControllerMode|Eth_WriteMii|"
                       "Eth_ReadMii|Eth_GetCounterState|Eth_GetPhysAddr|Eth_ProvideTxBuffer|Eth_Transmit|"
                       "Eth_Receive|Eth_TxConfirmation|Eth_GetVersionInfo|Eth_UpdatePhysAddrFilter|"
                       "Eth_SetPhysAddr|Eth_GetDropCount|Eth_GetEtherStats|Eth_GetCurrentTime|"
                       "Eth_EnableEgressTimeStamp|Eth_GetEgressTimeStamp|Eth_GetIngressTimeStamp|"
                       "Eth_SetCorrectionTime|Eth_SetGlobalTime",
                       "None|ETH_E_INV_CTRL_IDX|ETH_E_NOT_INITIALIZED|ETH_E_PARAM_POINTER|ETH_E_INV_PARAM|"
                       "ETH_E_INV_MODE",
                       true);
  Mcal_DeclareDemEvent(events, MCAL_DEM_DESCRIPTION("Eth"), true);
}

// Fills the record and raises the event under one lock, so that a second error from another thread
// cannot mix its fields into this one.
void EthDevice::RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId) {
  VECUAutoLock lock;
  _det.ctrlId = ctrlId;
  _det.instance = instanceId;
  // Service ids 1 to 13 keep their place in the list, 18 to 27 follow them.
  if (apiId >= 1u && apiId <= 13u) {
    // These ids equal their list positions and need no shift.
    _det.api = apiId;
  } else if (apiId >= 18u && apiId <= 27u) {
    // Closes the gap between 13 and 18: id 18 becomes 14 and id 27 becomes 23. An id outside both
    // ranges leaves the stored service as it was.
    _det.api = apiId - 4u;
  }
  // Error ids are used as list positions without a shift, and one outside the list does not
  // replace the stored error. The event is raised either way.
  if (errorId >= ETH_E_INV_CTRL_IDX && errorId <= ETH_E_INV_MODE) _det.error = errorId;
  Raise(&EthDevice::DetEvent);
}

void EthDevice::RaiseDemError(Dem_EventIdType EventId, Dem_EventStatusType EventStatus, uint8 ctrlId) {
  VECUAutoLock lock;
  _dem.ctrlId = ctrlId;
  _dem.eventId = EventId;
  // The status is translated to the tool's value here, once, so that a later poll only has to read
  // it.
  _dem.status = Mcal_DemStatusValue(EventStatus);
  Raise(&EthDevice::DemEvent);
}

woboErrType EthDevice::DetEvent(woboEvent& event) {
  VECUAutoLock lock;
  // The record's bytes are the answer as they stand, so the order and width of the fields in _det
  // have to match the outputs declared for the event.
  PackCopy(event, &_det, sizeof _det);
  return WOBO_OK;
}

woboErrType EthDevice::DemEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _dem.ctrlId, _dem.eventId, _dem.status); }

// ---- Controller device -------------------------------------------------------------------------

EthControllerDevice::EthControllerDevice(const char* name, uint8 id, uint8 index, woboDevID parent)
    : Mcal_ChildDevice(parent), _id(id), _index(index) {
  // Until a list has been raised by the driver, a poll of the drop counters or the statistics
  // answers 0xFFFFFFFF in its entries rather than 0.
  for (auto& v : _dropCountList) v = 0xFFFFFFFFu;
  for (auto& v : _statsList) v = 0xFFFFFFFFu;
  // The same order as in GetDeviceEvents, starting with the parent event that DeclareParentEvent
  // declares there. A handler moved here alone would no longer line up with its declaration.
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  AddEventHandler(&EthControllerDevice::FrameWriteEvent);
  AddEventHandler(&EthControllerDevice::TxEvent);
  AddEventHandler(&EthControllerDevice::RxEvent);
  AddEventHandler(&EthControllerDevice::PhysicalAddressEvent);
  AddEventHandler(&EthControllerDevice::StateEvent);
  AddEventHandler(&EthControllerDevice::HwStateEvent);
  AddEventHandler(&EthControllerDevice::ModeEvent);
  AddEventHandler(&EthControllerDevice::FilterListEvent);
  AddEventHandler(&EthControllerDevice::FrameErrorEvent);
  AddEventHandler(&EthControllerDevice::FrameDropCountEvent);
  AddEventHandler(&EthControllerDevice::EtherStatsEvent);
  // These follow the order of GetDeviceActions, from "DropTransmit" to "InjectEtherStats".
  AddActionHandler(&EthControllerDevice::DropTransmit);
  AddActionHandler(&EthControllerDevice::DropReceives);
  AddActionHandler(&EthControllerDevice::InjectFrame);
  AddActionHandler(&EthControllerDevice::Tx);
  AddActionHandler(&EthControllerDevice::InjectRx);
  AddActionHandler(&EthControllerDevice::InjectHwState);
  AddActionHandler(&EthControllerDevice::InjectMode);
  AddActionHandler(&EthControllerDevice::PhysicalAddress);
  AddActionHandler(&EthControllerDevice::UpdateFilterList);
  AddActionHandler(&EthControllerDevice::InjectFrameError);
  AddActionHandler(&EthControllerDevice::InjectDropCount);
  AddActionHandler(&EthControllerDevice::InjectEtherStats);
  // Comes last, so the device has its handlers by the time it is registered under its name.
  RegisterAs(name);
}

void EthControllerDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "EthController");
  info.Add("Description", "Implementation of AUTOSAR Ethernet Controller");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

namespace {
// Used by both the "InjectFrameError" action and the "FrameError" event. A position is cast
// straight to Eth_FrameErrorType, so "LateFrameCollision", at 8, has to be the value of
// ETH_ERR_LATECOLLISION.
const char kFrameErrors[] =
    "None|RxFrameLost|CRC|UnderSizeFrame|OverSizeFrame|FrameAlignment|SingleFrameCollision|"
    "MultipleFrameCollision|LateFrameCollision";
// Positions serve as Eth_HardwareStateType values in both directions, the action and the event;
// the last one has to be ETH_HARDWARE_CABLE_ERROR.
const char kHwStates[] = "Normal|HardwareError|CableMissing";
}  // namespace

// The inputs of an action describe the payload its handler unpacks into a record: each "%u" is a
// 32-bit word and "%a:6" is six bytes. Changing an input here means changing the record as well.
void EthControllerDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("DropTransmit", "Drop frames before transmission", "")
      .In("DropTransmit", "Drop frames from being transmitted when true", "false|true");
  actions.Add("DropReceives", "Drop received frames on a controller", "")
      .In("DropReceives", "Drop receives on the controller when true", "false|true");
  actions.Add("InjectFrame", "Injects a frame to be transmitted on a controller", "")
      .In("BufIdx", "Transmit buffer index", "%u")
      .In("Length", "Number of bytes of data", "%u")
      .In("Data", "Data payload in bytes", "%a:1500");
  actions.Add("Tx", "Initiates frame transmission on a controller", "")
      .In("BufIdx", "Transmit buffer index", "%u")
      .In("FrameType", "Ethernet frame type", "%u")
      .In("Length", "Number of bytes of data", "%u")
      .In("DestinationAddr", "Destination MAC address in bytes", "%a:6");
  // Takes a frame with its headers, hence more bytes than "InjectFrame", which carries the payload
  // alone.
  actions.Add("InjectRx", "Simulate reception of a specified frame", "")
      .In("Length", "Ethernet frame length", "%u")
      .In("Data", "Ethernet frame data bytes", "%a:1522");
  actions.Add("InjectHwState", "Force the controller to change Hardware state", "Raises the HardwareState Event")
      .In("HwState", "Option to change the hardware state of the controller", kHwStates);
  actions.Add("InjectMode", "Force the controller to a specified mode", "Raises the Mode Event")
      .In("Mode", "Controller mode", "Down|Active");
  actions.Add("PhysicalAddress", "Assign MAC address to the controller", "Raises the PhysicalAddress Event")
      .In("PhysicalAddress", "Controller MAC address in bytes", "%a:6");
  actions
      .Add("UpdateFilterList", "Add MAC address to the filter list or remove address from the list",
           "Raises the FilterList Event")
      .In("Action", "Add or remove MAC address", "Add|Remove")
      .In("PhysicalAddress", "Controller MAC address in bytes", "%a:6");
  actions.Add("InjectFrameError", "Force frame errors", "Raises the FrameError Event")
      .In("Error", "Frame error", kFrameErrors);
  // "None" holds position 0 in this list, so the counters start at 1 and the handler subtracts one
  // to get the index.
  actions
      .Add("InjectDropCount", "Inject Ethernet frame drop count values to the drop counter list",
           "Raises the FrameDropCount Event")
      .In("DropCounterList", "Drop count list",
          "None|BufOverRunPkts|CRCErrPkts|UnderSizePkts|OverSizePkts|MisAlignedPkts|SQETestErrPkts|"
          "InboundDiscardPkts|InboundErrPkts|OutboundDiscardPkts|OutboundErrPkts|SingleCollisionPkts|"
          "MultCollisionPkts|DeferredTxPkts|LateCollisionPkts")
      .In("Value", "Frame drop count value", "%u");
  actions.Add("InjectEtherStats", "Write Ethernet statistics values to the list", "Raises the EtherStats Event")
      .In("EtherStatsList", "Ethernet statistics list",
          "None|DropEvents|Octets|Packets|BroadcastPkts|MulticastPkts|CrcAlignErrors|UndersizePkts|OversizePkts|"
          "Fragments|Jabbers|Collisions|Pkts64Octets|Pkts65to127Octets|Pkts128to255Octets|Pkts256to511Octets|"
          "Pkts512to1023Octets|Pkts1024to1518Octets")
      .In("Value", "Statistics value", "%u");
}

// The controller's events as the tool sees them: the last injected, sent and
// received frames, the address, the states, the filter list, frame errors,
// drop counters and statistics.
void EthControllerDevice::GetDeviceEvents(EventList& events) {
  DeclareParentEvent(events);
  // The third result is "Busy" here and "Dropped" for "Tx" and "Rx": this one is derived from a
  // buffer request status, the others from a frame status.
  events.Add("FrameWrite", "Returns the last injected Tx frame", "Poll,Raise")
      .Out("Result", "Status of the InjectFrame action", "None|Ok|NotOk|Busy")
      .Out("BufIdx", "Transmit buffer index", "%u")
      .Out("Length", "Number of bytes of payload", "%u")
      .Out("Data", "Payload without headers", "%a");
  // The data has no fixed size: the handler sends the three words in front of it, 12 bytes, and
  // then as many bytes as the frame has.
  events.Add("Tx", "Returns the last transmitted frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Api|Action")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Result", "Status of the last transmit", "None|Ok|NotOk|Dropped")
      .Out("Data", "Data bytes", "%a");
  events.Add("Rx", "Returns the last received frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Network|Action")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Result", "Status of the last received frame", "None|Ok|NotOk|Dropped")
      .Out("Data", "Data bytes", "%a");
  events.Add("PhysicalAddress", "Physical address of the controller", "Poll,Raise")
      .Out("PhysicalAddress", "Physical address bytes", "%a:6");
  events.Add("State", "Ethernet controller state", "Poll,Raise").Out("State", "Controller state", "Uninit|Init|Active");
  events.Add("HwState", "Hardware state", "Poll,Raise").Out("HwState", "Hardware State", kHwStates);
  events.Add("Mode", "Ethernet controller mode", "Poll,Raise").Out("Mode", "Controller mode", "Down|Active");
  auto& filters = events.Add("FilterList", "Ethernet frame filter list", "Poll,Raise");
  // Sized by ETH_FILTER_ENTRIES: if that constant grows without new names here, the remaining
  // entries are null pointers and the loop below would pass them on.
  static const char* const kFilterNames[ETH_FILTER_ENTRIES] = {
      "Filter 1",  "Filter 2",  "Filter 3",  "Filter 4",  "Filter 5",  "Filter 6",  "Filter 7",  "Filter 8",
      "Filter 9",  "Filter 10", "Filter 11", "Filter 12", "Filter 13", "Filter 14", "Filter 15", "Filter 16",
      "Filter 17", "Filter 18", "Filter 19", "Filter 20", "Filter 21", "Filter 22", "Filter 23", "Filter 24",
      "Filter 25", "Filter 26", "Filter 27", "Filter 28", "Filter 29", "Filter 30", "Filter 31", "Filter 32"};
  for (const char* n : kFilterNames) filters.Out(n, "Physical address bytes", "%a:6");
  events.Add("FrameError", "Returns the frame error type", "Poll,Raise").Out("Error", "Frame error", kFrameErrors);
  // The 14 outputs are the words of _dropCountList in order. There is no "None" among them, so
  // "BufOverRunPkts" is word 0 here but choice 1 in the "InjectDropCount" action.
  events.Add("FrameDropCount", "Ethernet frames drop counter list", "Poll,Raise")
      .Out("BufOverRunPkts", "Dropped packets due to buffer overrun", "%u")
      .Out("CRCErrPkts", "Dropped packets due to CRC errors", "%u")
      .Out("UnderSizePkts", "Number of undersize packets which were less than 64 octets long", "%u")
      .Out("OverSizePkts", "Number of oversize packets which are longer than 1518 octets", "%u")
      .Out("MisAlignedPkts", "Number of alignment errors", "%u")
      .Out("SQETestErrPkts", "SQE test error packets", "%u")
      .Out("InboundDiscardPkts", "Inbound packets discarded to free up buffer space", "%u")
      .Out("InboundErrPkts", "Total number of erroneous inbound packets", "%u")
      .Out("OutboundDiscardPkts", "Outbound packets discarded to free up buffer space", "%u")
      .Out("OutboundErrPkts", "Total number of erroneous outbound packets", "%u")
      .Out("SingleCollisionPkts", "Successfully transmitted frames inhibited by exactly one collision", "%u")
      .Out("MultCollisionPkts", "Successfully transmitted frames inhibited by more than one collision", "%u")
      .Out("DeferredTxPkts", "Delayed transmitted packets because the network is busy", "%u")
      .Out("LateCollisionPkts",
           "Collision detected on a particular interface later than 512 bit-times after transmission of a packet",
           "%u");
  // The 17 outputs are the words of _statsList in order, again without the "None" that leads the
  // list of the "InjectEtherStats" action.
  events.Add("EtherStats", "Ethernet statistics list", "Poll,Raise")
      .Out("DropEvents", "Dropped packets due to buffer overrun", "%u")
      .Out("Octets", "Octets received", "%u")
      .Out("Packets", "Packets received without error", "%u")
      .Out("BroadcastPkts", "Broadcast packets received without error", "%u")
      .Out("MulticastPkts", "Multicast packets received without error", "%u")
      .Out("CrcAlignErrors", "Alignment/CRC Errors", "%u")
      .Out("UndersizePkts", "Undersize packets received", "%u")
      .Out("OversizePkts", "Oversize packets received", "%u")
      .Out("Fragments", "Fragments received", "%u")
      .Out("Jabbers", "Jabbers received", "%u")
      .Out("Collisions", "Packets discarded due to collision", "%u")
      .Out("Pkts64Octets", "Packets received 64 octets", "%u")
      .Out("Pkts65to127Octets", "Packets received 65-127 octets", "%u")
      .Out("Pkts128to255Octets", "Packets received 128-255 octets", "%u")
      .Out("Pkts256to511Octets", "Packets received 256-511 octets", "%u")
      .Out("Pkts512to1023Octets", "Packets received 512-1023 octets", "%u")
      .Out("Pkts1024to1518Octets", "Packets received 1024-1518 octets", "%u");
}

// Records are filled and raised under the lock, so that an event shows the
// record it was raised for.

void EthControllerDevice::RaiseRxEvent(const Eth_Hwp_Frame* frame, boolean fromAction) {
  VECUAutoLock lock;
  // The frame is copied, so the caller's record is needed only for the duration of the call.
  FillFrameRecord(_rx, frame, fromAction, frame->rxStatus);
  Raise(&EthControllerDevice::RxEvent);
}

void EthControllerDevice::RaiseTxEvent(const Eth_Hwp_Frame* frame, boolean fromAction) {
  VECUAutoLock lock;
  FillFrameRecord(_tx, frame, fromAction, frame->txStatus);  // the tx statuses have the rx values
  Raise(&EthControllerDevice::TxEvent);
}

void EthControllerDevice::RaiseModeEvent(Eth_ModeType mode) {
  VECUAutoLock lock;
  // Only the two modes in the event's list are stored. With another value the event is still
  // raised, but shows the mode stored before.
  if (mode == ETH_MODE_DOWN || mode == ETH_MODE_ACTIVE) _mode = mode;
  Raise(&EthControllerDevice::ModeEvent);
}

void EthControllerDevice::RaiseStateEvent(Eth_StateType state) {
  VECUAutoLock lock;
  // A state beyond "Active" has no entry in the event's list, so the earlier one is kept and
  // raised again.
  if (state <= ETH_STATE_ACTIVE) _status = state;
  Raise(&EthControllerDevice::StateEvent);
}

void EthControllerDevice::RaiseHwStateEvent(Eth_HardwareStateType hwState) {
  VECUAutoLock lock;
  if (hwState <= ETH_HARDWARE_CABLE_ERROR) _hwstatus = hwState;
  Raise(&EthControllerDevice::HwStateEvent);
}

void EthControllerDevice::RaiseEtherStatsEvent(const uint32* statsList) {
  VECUAutoLock lock;
  // The number of bytes comes from the member and not from the caller, who must therefore supply a
  // complete list.
  std::memcpy(_statsList, statsList, sizeof _statsList);
  Raise(&EthControllerDevice::EtherStatsEvent);
}

void EthControllerDevice::RaiseFilterListEvent(const uint8* filterList) {
  VECUAutoLock lock;
  // The table arrives flat: 32 addresses of six bytes, 192 in all, so "Filter 3" starts at byte
  // 12. The caller has to pass the whole table, including unused entries.
  std::memcpy(_macfilters, filterList, sizeof _macfilters);
  Raise(&EthControllerDevice::FilterListEvent);
}

void EthControllerDevice::RaiseFrameErrorEvent(Eth_FrameErrorType error) {
  VECUAutoLock lock;
  if (error <= ETH_ERR_LATECOLLISION) _frameError = error;
  Raise(&EthControllerDevice::FrameErrorEvent);
}

void EthControllerDevice::RaiseFrameWriteEvent(const Eth_Hwp_Frame* frame, BufReq_ReturnType bufStatus,
                                               uint8 bufIdx) {
  VECUAutoLock lock;
  // The length is kept as reported, even above 1500, so the tool sees the real figure; only the
  // copy below and the packing in FrameWriteEvent are capped.
  _injectedframe._length = frame->length;
  _injectedframe._bufidx = bufIdx;
  // Translates to positions in "None|Ok|NotOk|Busy". A status not tested here, such as
  // BUFREQ_E_OVFL, leaves the earlier result in place.
  if (bufStatus == BUFREQ_OK) {
    _injectedframe._result = 1;
  } else if (bufStatus == BUFREQ_E_NOT_OK) {
    _injectedframe._result = 2;
  } else if (bufStatus == BUFREQ_E_BUSY) {
    _injectedframe._result = 3;
  }
  _injectframestatus = _injectedframe._result;
  std::memcpy(_injectedframe._payload, frame->data, frame->length <= kMaxActionPayload ? frame->length : kMaxActionPayload);
  Raise(&EthControllerDevice::FrameWriteEvent);
}

void EthControllerDevice::RaiseFrameDropCountEvent(const uint32* list, uint8 countValues) {
  VECUAutoLock lock;
  // Keeps the copy within the member when more counters are announced than it holds. With fewer,
  // say 3, the first 12 bytes are replaced and the other counters keep their values.
  const unsigned n = countValues <= ETH_DROP_COUNT_LIST_LENGTH ? countValues : ETH_DROP_COUNT_LIST_LENGTH;
  std::memcpy(_dropCountList, list, n * sizeof(uint32));
  Raise(&EthControllerDevice::FrameDropCountEvent);
}

void EthControllerDevice::RaisePhysicalAddressEvent(const uint8* address) {
  VECUAutoLock lock;
  std::memcpy(_phyaddr, address, 6);
  Raise(&EthControllerDevice::PhysicalAddressEvent);
}

// ---- Events ----------------------------------------------------------------------------------

woboErrType EthControllerDevice::FrameWriteEvent(woboEvent& event) {
  VECUAutoLock lock;
  // Caps the length again because the stored one may be larger than the payload kept. The 12 are
  // the three words in front of the payload: a length of 100 gives 112 bytes, and 1600 gives 1512.
  const uint32 n = _injectedframe._length <= kMaxActionPayload ? _injectedframe._length : kMaxActionPayload;
  PackCopy(event, &_injectedframe, 12u + n);
  return WOBO_OK;
}

woboErrType EthControllerDevice::TxEvent(woboEvent& event) {
  VECUAutoLock lock;
  // Sends the three leading words and only the used part of the data. The cap matters for a stored
  // length above the storage, which would otherwise make the copy read past the record.
  PackCopy(event, &_tx, 12u + (_tx._length <= ETH_FRAME_STORAGE ? _tx._length : ETH_FRAME_STORAGE));
  return WOBO_OK;
}

woboErrType EthControllerDevice::RxEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, &_rx, 12u + (_rx._length <= ETH_FRAME_STORAGE ? _rx._length : ETH_FRAME_STORAGE));
  return WOBO_OK;
}

woboErrType EthControllerDevice::PhysicalAddressEvent(woboEvent& event) {
  // The address is read from the driver first (the host adapter's never
  // changes and raises nothing); before the driver has hardware for the
  // controller the last raised one stays.
  uint8 address[6];
  // The order of the tests matters: the configuration must exist before its count is read, and the
  // position must be in range before Eth_ChannelHw is indexed. IsCtrlIntialized is also false
  // while the hardware state is ERROR, and then the stored address is answered.
  const bool fresh = Eth_CurrentConfigData != nullptr && _index < Eth_CurrentConfigData->ControllerCount &&
                     Eth_ChannelHw[_index] != nullptr && Eth_ChannelHw[_index]->IsCtrlIntialized() != FALSE;
  // Called before the lock is taken, so this thread does not hold it while it is inside the
  // driver. TRUE keeps a development error out of the tracer.
  if (fresh) Eth_GetPhysAddr_helper(_id, address, TRUE);
  VECUAutoLock lock;
  // The local address is filled only when fresh is true; without this test the stored one would be
  // overwritten with undefined bytes.
  if (fresh) std::memcpy(_phyaddr, address, sizeof _phyaddr);
  PackCopy(event, _phyaddr, sizeof _phyaddr);
  return WOBO_OK;
}

woboErrType EthControllerDevice::StateEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _status); }
woboErrType EthControllerDevice::HwStateEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _hwstatus); }
woboErrType EthControllerDevice::ModeEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _mode); }
woboErrType EthControllerDevice::FrameErrorEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _frameError); }

woboErrType EthControllerDevice::FilterListEvent(woboEvent& event) {
  VECUAutoLock lock;
  // Sends the complete table of 32 addresses whatever the number in use, because the event
  // declares a fixed set of outputs.
  PackCopy(event, _macfilters, sizeof _macfilters);
  return WOBO_OK;
}

woboErrType EthControllerDevice::FrameDropCountEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _dropCountList, sizeof _dropCountList);
  return WOBO_OK;
}

woboErrType EthControllerDevice::EtherStatsEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _statsList, sizeof _statsList);
  return WOBO_OK;
}

// ---- Actions ----------------------------------------------------------------------------------
// A payload shorter than the action's fixed fields is answered 3 and nothing
// of it is used; data bytes are taken only as far as the payload carries them.

woboErrType EthControllerDevice::DropTransmit(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // Any value other than 0 counts as true. A refusal by the driver, for instance before Eth_Init,
  // is answered like a malformed payload, so the tool learns that the switch did not take effect.
  return Eth_DropTransmit_Internal(_index, value != 0u ? TRUE : FALSE) == E_OK ? WOBO_OK : WOBO_E_MALFORMED;
}

woboErrType EthControllerDevice::DropReceives(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  return Eth_DropReceives_Internal(_index, value != 0u ? TRUE : FALSE) == E_OK ? WOBO_OK : WOBO_E_MALFORMED;
}

woboErrType EthControllerDevice::InjectFrame(const woboAction& action) {
  // Static keeps this large record off the stack, but it also means the handler must not run on
  // two threads at once.
  static InjectFrameActionType a;  // the tool thread's own
  unsigned copied = 0;
  // The minimum ends where the data begins: BufIdx and Length must be present, while the data may
  // be shorter than Length or missing.
  if (!Unpack(action, &a, sizeof a, offsetof(InjectFrameActionType, _data), &copied)) return WOBO_E_MALFORMED;
  // The buffer is zero behind the bytes the tool sent; a Length above 1500
  // reaches the driver as it is, which refuses it.
  (void)copied;
  (void)Eth_InjectFrame_Internal(_index, Clamp8(a._bufIdx), a._data, Clamp16(a._length));
  // Answers only that the payload was well formed. Whether the driver accepted the frame is told
  // by the "Result" of the "FrameWrite" event.
  return WOBO_OK;
}

woboErrType EthControllerDevice::Tx(const woboAction& action) {
  InjectTxActionType a;
  // The minimum is the offset of the filler behind the address, since the declared inputs make 18
  // bytes, three words and six address bytes. Asking for sizeof a would refuse such a payload if
  // the record is padded.
  if (!Unpack(action, &a, sizeof a, offsetof(InjectTxActionType, _unused))) return WOBO_E_MALFORMED;
  // Refused instead of clamped, because a changed type would still be a valid one and the frame
  // would go out as something else: 0x10800 cut to 16 bits is 0x0800, the type of IPv4.
  if (a._frametype > 0xFFFFu) return WOBO_E_MALFORMED;
  (void)Eth_Transmit_helper(_id, Clamp8(a._bufIdx), static_cast<Eth_FrameType>(a._frametype), FALSE,
                            Clamp16(a._length), a._dstaddr, TRUE);
  // The driver's return value is not passed on; the tool reads the outcome of a transmission from
  // the "Tx" event.
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectRx(const woboAction& action) {
  // Static for its size, as in InjectFrame, with the same limit to one thread at a time.
  static InjectRxActionType a;
  if (!Unpack(action, &a, sizeof a, offsetof(InjectRxActionType, _data))) return WOBO_E_MALFORMED;
  // Length decides how much of the record the driver is given, not the number of bytes sent: with
  // a Length of 64 and 20 data bytes, the other 44 are zero.
  Eth_Inject_Rxaction_internal(_index, Clamp16(a._length), a._data);
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectHwState(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // A value beyond the list is ignored yet answered with WOBO_OK; only a payload that cannot be
  // unpacked counts as malformed.
  if (value <= ETH_HARDWARE_CABLE_ERROR) (void)Eth_SetHardwareState_Internal(_index, static_cast<uint8>(value));
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectMode(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // Takes the same way as the Eth_SetControllerMode service, so the driver's checks apply here
  // too. The range test comes first because the cast would accept any number.
  if (value <= ETH_MODE_ACTIVE) (void)Eth_SetControllerMode_helper(_id, static_cast<Eth_ModeType>(value), TRUE);
  return WOBO_OK;
}

woboErrType EthControllerDevice::PhysicalAddress(const woboAction& action) {
  uint8 address[6];
  // Minimum and size are equal, so fewer than six bytes are refused and extra ones are cut off.
  if (!Unpack(action, address, sizeof address, sizeof address)) return WOBO_E_MALFORMED;
  // Has no effect on a controller bound to a host interface, whose address cannot change.
  Eth_SetPhysAddr_helper(_id, address, TRUE);
  return WOBO_OK;
}

woboErrType EthControllerDevice::UpdateFilterList(const woboAction& action) {
  UpdateFilterListActionType a;
  // Needs the action word and the six address bytes, 10 in all; the filler behind them is
  // optional.
  if (!Unpack(action, &a, sizeof a, offsetof(UpdateFilterListActionType, _unused))) return WOBO_E_MALFORMED;
  // The choices "Add" and "Remove" are cast to Eth_FilterActionType, so larger numbers are dropped
  // here before the cast.
  if (a._action <= ETH_REMOVE_FROM_FILTER) {
    (void)Eth_UpdatePhysAddrFilter_helper(_id, a._mac, static_cast<Eth_FilterActionType>(a._action), TRUE);
  }
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectFrameError(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  // Choice 0, "None", is passed to the driver like the real errors; only numbers above the list
  // are held back.
  if (value <= ETH_ERR_LATECOLLISION) Eth_InjectFrameError_Internal(_index, static_cast<Eth_FrameErrorType>(value));
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectDropCount(const woboAction& action) {
  DropCountActionType a;
  if (!Unpack(action, &a, sizeof a, sizeof a)) return WOBO_E_MALFORMED;
  // Turns the tool's choice into a counter index: "BufOverRunPkts" is 1 and becomes 0,
  // "LateCollisionPkts" is 14 and becomes 13. "None" wraps around to 0xFFFFFFFF, so the function
  // called must check the index against the list's length.
  Eth_InjectDropCount_Internal(_index, a._idx - 1u, a._value);
  return WOBO_OK;
}

woboErrType EthControllerDevice::InjectEtherStats(const woboAction& action) {
  EtherStatsActionType a;
  if (!Unpack(action, &a, sizeof a, sizeof a)) return WOBO_E_MALFORMED;
  // The same shift for the statistics: "DropEvents" goes from 1 to 0 and "Pkts1024to1518Octets"
  // from 17 to 16, while "None" again wraps to 0xFFFFFFFF.
  Eth_InjectEtherStats_Internal(_index, a._idx - 1u, a._value);
  return WOBO_OK;
}

// ---- Bridge -------------------------------------------------------------------------------------

void Eth_RaiseDETError(uint32 instanceId, uint32 apiId, uint32 errorId, uint8 ctrlId) {
  Eth.RaiseDETError(instanceId, apiId, errorId, ctrlId);
}

void Eth_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus, uint8 ctrlId) {
  Eth.RaiseDemError(EventId, EventStatus, ctrlId);
  // The error goes two ways: the line above shows it on the device, and this one passes the same
  // id and the untranslated status to the common reporting function.
  Mcal_ReportDemError(EventId, EventStatus);
}

void Eth_RaiseInterrupt(void) { Eth.RaiseIsr(); }

// Relies on a parameter named index in the function that uses it. If there is no device for that
// position, nothing happens and the arguments of the call are not evaluated. It expands to an open
// if, so an else written after it would attach to that if.
#define ETH_BRIDGE(call) \
  if (EthControllerDevice* d = Eth.Controller(index)) d->call

// In this and the following functions the index is the controller's position in the configuration,
// not its CtrlId.
void Eth_RaiseModeEvent(uint32 index, Eth_ModeType mode) { ETH_BRIDGE(RaiseModeEvent(mode)); }
void Eth_RaiseStateEvent(uint32 index, Eth_StateType state) { ETH_BRIDGE(RaiseStateEvent(state)); }
void Eth_RaiseHwStateEvent(uint32 index, Eth_HardwareStateType hwState) { ETH_BRIDGE(RaiseHwStateEvent(hwState)); }
void Eth_RaiseTxEvent(uint32 index, const Eth_Hwp_Frame* frame, boolean fromAction) {
  ETH_BRIDGE(RaiseTxEvent(frame, fromAction));
}
void Eth_RaiseRxEvent(uint32 index, const Eth_Hwp_Frame* frame, boolean fromAction) {
  ETH_BRIDGE(RaiseRxEvent(frame, fromAction));
}
void Eth_RaiseFrameWriteEvent(uint32 index, const Eth_Hwp_Frame* frame, BufReq_ReturnType bufStatus, uint8 bufIdx) {
  ETH_BRIDGE(RaiseFrameWriteEvent(frame, bufStatus, bufIdx));
}
void Eth_RaisePhysicalAddressEvent(uint32 index, const uint8* physAddrPtr) {
  ETH_BRIDGE(RaisePhysicalAddressEvent(physAddrPtr));
}
// The pointer must lead to the full table of ETH_FILTER_ENTRIES addresses, as no count is passed
// along.
void Eth_RaiseFilterListEvent(uint32 index, const uint8* filterList) { ETH_BRIDGE(RaiseFilterListEvent(filterList)); }
void Eth_RaiseFrameErrorEvent(uint32 index, Eth_FrameErrorType frameError) {
  ETH_BRIDGE(RaiseFrameErrorEvent(frameError));
}
void Eth_RaiseFrameDropCountEvent(uint32 index, const uint32* dropCountList, uint8 countValues) {
  ETH_BRIDGE(RaiseFrameDropCountEvent(dropCountList, countValues));
}
void Eth_RaiseEtherStatsEvent(uint32 index, const uint32* statsList) { ETH_BRIDGE(RaiseEtherStatsEvent(statsList)); }
