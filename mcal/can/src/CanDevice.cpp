#include "CanDevice.h"

#include <cstring>

#include "Can_Implementation.h"
#include "Can_Virtual.h"
#include "vecu_init_order.h"

VECU_INIT_ORDER(VECU_INIT_CAN_DEVICES) CanDevice Can;

namespace {

// "Result" of the "Write" event.
uint32 WriteResultValue(Can_ReturnType result) {
  switch (result) {
    case CAN_OK:
      return 1;
    case CAN_NOT_OK:
      return 2;
    case CAN_BUSY:
      return 3;
    case CAN_WRITE_DROPPED:
      return 4;
    default:
      return 0;
  }
}

constexpr uint32 kSourceApi = 1;
constexpr uint32 kSourceAction = 2;
constexpr uint32 kSourceNetwork = 1;

// Copies up to size bytes of an action's payload into a zeroed record; false,
// with nothing copied, when the payload is shorter than minimum (the fixed
// fields before the data bytes, which a tool may send fewer of).
bool UnpackRecord(const woboAction& action, void* record, unsigned size, unsigned minimum) {
  std::memset(record, 0, size);
  if (action.devActionLen < minimum) return false;
  const unsigned n = action.devActionLen < size ? action.devActionLen : size;
  return VirtualDevice::UnpackData(action, record, n);
}

bool UnpackWord(const woboAction& action, uint32& value) {
  value = 0;
  return VirtualDevice::UnpackData(action, value);
}

// Payload buffers: the library copies a payload after the handler returns,
// so each thread packs into its own.
thread_local uint8 t_payload[sizeof(StatusEventType)];

template <class T>
void PackCopy(woboEvent& event, const T& record, unsigned length = sizeof(T)) {
  std::memcpy(t_payload, &record, length);
  VirtualDevice::PackData(event, t_payload, static_cast<int>(length));
}

// The frame's fields that every Write, Tx and Rx record ends with.
template <class Record>
void CopyFrame(Record& record, const Can_Hwp_Frame& frame) {
  record._id = frame.id;
  record._length = frame.length;
  std::memcpy(record._data, frame.data, frame.length <= 8u ? frame.length : 8u);
}

}  // namespace

// ---- Driver device ----------------------------------------------------------------

CanDevice::CanDevice() {
  AddEventHandler(&CanDevice::DetEvent);
  AddEventHandler(&CanDevice::StateEvent);
  RegisterAs("Can");
  for (uint8 i = 0; i < Can_DeviceControllerCount && i < kMaxControllers; ++i) {
    const Can_DeviceControllerConfig& c = Can_DeviceControllers[i];
    if (c.index < kMaxControllers) _Controller[c.index] = new CanControllerDevice(c, GetID());
  }
}

CanDevice::~CanDevice() {
  // The children live as long as the process.
}

void CanDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Can");
  info.Add("Description", "Implementation of AUTOSAR Can");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void CanDevice::GetDeviceActions(ActionList&) {}

void CanDevice::GetDeviceEvents(EventList& events) {
  Mcal_DeclareDetEvent(events, MCAL_DET_DESCRIPTION("Can"), MCAL_DET_INSTANCE_INFO("Can"),
                       "None|Can_Init|Can_MainfunctionWrite|Can_InitController|Can_SetMode|Can_DisableInterrupts|"
                       "Can_EnableInterrupts|Can_Write|Can_GetVersionInfo|Can_MainfunctionRead|"
                       "Can_MainfunctionBusoff|Can_MainfunctionWakeup|Can_CheckWakeup|Can_MainfunctionMode|"
                       "Can_ChangeBaudrate|Can_CheckBaudrate",
                       "None|CAN_E_PARAM_POINTER|CAN_E_PARAM_HANDLE|CAN_E_PARAM_DLC|CAN_E_PARAM_CONTROLLER|"
                       "CAN_E_UNINIT|CAN_E_TRANSITION|CAN_E_DATALOST|CAN_E_PARAM_BAUDRATE",
                       false);
  events.Add("State", "Can Driver State", "Poll,Raise").Out("State", "Can Driver State", "Uninit|Ready");
}

void CanDevice::ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId) {
  VECUAutoLock lock;
  _det_instance = instanceId;
  _det_api = apiId + 1u;
  if (errorId >= CAN_E_PARAM_POINTER && errorId <= CAN_E_PARAM_BAUDRATE) _det_error = errorId;
  Raise(&CanDevice::DetEvent);
}

void CanDevice::RaiseCanState(Can_DriverStatus state) {
  VECUAutoLock lock;
  if (state == CAN_UNINIT || state == CAN_READY) _can_state = state;
  Raise(&CanDevice::StateEvent);
}

CanControllerDevice* CanDevice::Controller(uint32 index) const {
  return index < kMaxControllers ? _Controller[index] : nullptr;
}

woboErrType CanDevice::DetEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, _det_instance, _det_api, _det_error);
}

woboErrType CanDevice::StateEvent(woboEvent& event) { return Mcal_AnswerLocked(event, _can_state); }

// ---- Controller devices --------------------------------------------------------------

CanControllerDevice::CanControllerDevice(const Can_DeviceControllerConfig& config, woboDevID parent)
    : Mcal_ChildDevice(parent),
      _id(config.id),
      _index(config.index),
      _waiting(config.waiting),
      _objects(config.waiting != nullptr && config.objects <= kMaxQueuedObjects ? config.objects : 0u) {
  std::strcpy(_status.name, "?");
  AddEventHandler(&CanControllerDevice::StateEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  AddEventHandler(&CanControllerDevice::WriteEvent);
  AddEventHandler(&CanControllerDevice::TxEvent);
  AddEventHandler(&CanControllerDevice::RxEvent);
  AddEventHandler(&CanControllerDevice::BusFrameEvent);
  AddEventHandler(&CanControllerDevice::BaudrateEvent);
  AddEventHandler(&CanControllerDevice::LostFramesEvent);
  AddActionHandler(&CanControllerDevice::DropWrites);
  AddActionHandler(&CanControllerDevice::DropReceives);
  AddActionHandler(&CanControllerDevice::InjectWrite);
  AddActionHandler(&CanControllerDevice::InjectRx);
  AddActionHandler(&CanControllerDevice::ReceiveCanFrame);
  AddActionHandler(&CanControllerDevice::ForceBusOff);
  AddActionHandler(&CanControllerDevice::ForceWakeup);
  AddActionHandler(&CanControllerDevice::InjectState);
  AddActionHandler(&CanControllerDevice::ReceiveBusFrame);
  RegisterAs(config.name);
}

void CanControllerDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "CanController");
  info.Add("Description", "Implementation of AUTOSAR Can Controller");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void CanControllerDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("DropWrites", "Drop frames before transmission", "")
      .In("Dropwrites", "Drop Writes with Can_Write API when true", "false|true");
  actions.Add("DropReceives", "Drop received frames on a controller", "")
      .In("Dropreceives", "Drop receives on the controller when true", "false|true");
  actions.Add("InjectWrite", "Injects a CAN frame to be transmitted on a controller", "")
      .In("TxConfirmation", "Option to enable or disable txconfirmation", "false|true")
      .In("Hth", "Transmit object handle", "%u")
      .In("CanTxPduId", "Pdu Handle Id", "%u")
      .In("Id", "Frame Id", "%u")
      .In("Length", "Number of bytes of data", "%u")
      .In("Data", "Data bytes", "%a:8");
  actions.Add("InjectRx", "Simulate reception of a specified frame", "")
      .In("Hrh", "Received object handle", "%u")
      .In("Id", "Frame Id", "%u")
      .In("Length", "Number of bytes of data", "%u")
      .In("Data", "Data bytes", "%a:8");
  actions.Add("ReceiveCanFrame", "", "").In("MsgID", "", "%u").In("DLC", "", "%u:8").In("data", "", "%a:8");
  actions.Add("ForceBusOff", "Force the controller to go bus-off", "");
  actions.Add("ForceWakeup", "Force the controller to wakeup", "");
  actions.Add("InjectState", "Force the controller to change state", "Raises the state event")
      .In("State", "Option to change the state of the controller", "Start|Stop|Sleep|Wakeup");
  actions.Add("ReceiveBusFrame", "A frame another tool put on the bus",
              "Received as ReceiveCanFrame receives it, and raised as the BusFrame event for the tools that share "
              "the bus")
      .In("MsgID", "", "%u")
      .In("DLC", "", "%u:8")
      .In("data", "", "%a:8");
}

void CanControllerDevice::GetDeviceEvents(EventList& events) {
  events.Add("State", "Can controller state", "Poll,Raise")
      .Out("State", "Can controller State", "Uninit|Stopped|Started|Sleep")
      .Out("Name", "Can controller name", "%s");
  DeclareParentEvent(events);
  events.Add("Write", "Returns the last written frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Api|Action")
      .Out("Result", "Last Transmit result", "None|Ok|NotOk|Busy|Dropped")
      .Out("Hth", "Transmit object handle", "%u")
      .Out("CanTxPduId", "Pdu Handle Id", "%u")
      .Out("Id", "Frame Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("Tx", "Returns the last completed transmit frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Api|Action")
      .Out("Hth", "Transmit object handle", "%u")
      .Out("CanTxPduId", "Pdu Handle Id", "%u")
      .Out("Id", "Frame Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("Rx", "Returns the last received frame", "Poll,Raise")
      .Out("Source", "Raised from an action or API", "None|Network|Action")
      .Out("Hrh", "Receive object handle", "%u")
      .Out("Id", "Frame Id", "%u")
      .Out("Length", "Number of bytes of data", "%u")
      .Out("Data", "Data bytes", "%a");
  events.Add("BusFrame", "The last frame another tool put on the bus (ReceiveBusFrame)", "Poll,Raise")
      .Out("MsgID", "Frame Id", "%u")
      .Out("DLC", "Number of bytes of data", "%u:8")
      .Out("data", "Data bytes", "%a:8");
  events.Add("Baudrate", "The controller's bit rate, raised as the driver sets it", "Poll,Raise")
      .Out("Baudrate", "kbit/s (0: not set yet)", "%u");
  events.Add("LostFrames", "Bus frames lost by a receive object that too many waited for", "Poll")
      .Out("Count", "Frames lost since the start", "%u");
}

// Records are filled and raised under the lock, so that an event shows the
// record it was raised for.

void CanControllerDevice::RaiseState(Can_EventState state, const char* hardwareName) {
  VECUAutoLock lock;
  _status.state = state;
  if (hardwareName != nullptr && std::strlen(hardwareName) < sizeof _status.name) {
    std::strcpy(_status.name, hardwareName);
  } else {
    std::strcpy(_status.name, "?");
  }
  Raise(&CanControllerDevice::StateEvent);
}

void CanControllerDevice::RaiseWrite(boolean fromAction, Can_ReturnType result, Can_HwHandleType hth,
                                     const Can_Hwp_Frame* frame) {
  VECUAutoLock lock;
  _write = WriteEventType{};
  _write._source = fromAction != FALSE ? kSourceAction : kSourceApi;
  _write._result = WriteResultValue(result);
  _write._hth = hth;
  if (frame != nullptr) {
    _write._txpduid = frame->swPduHandle;
    CopyFrame(_write, *frame);
  }
  Raise(&CanControllerDevice::WriteEvent);
}

void CanControllerDevice::RaiseTx(Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  VECUAutoLock lock;
  _tx = TxEventType{};
  _tx._source = frame->injected != FALSE ? kSourceAction : kSourceApi;
  _tx._hth = handle;
  _tx._txpduid = frame->swPduHandle;
  CopyFrame(_tx, *frame);
  Raise(&CanControllerDevice::TxEvent);
}

void CanControllerDevice::RaiseRx(Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  VECUAutoLock lock;
  _rx = RxEventType{};
  _rx._source = frame->injected != FALSE ? kSourceAction : kSourceNetwork;
  _rx._hrh = handle;
  CopyFrame(_rx, *frame);
  Raise(&CanControllerDevice::RxEvent);
}

void CanControllerDevice::RaiseBaudrate(uint16 kbps) {
  VECUAutoLock lock;
  _baudrate = kbps;
  Raise(&CanControllerDevice::BaudrateEvent);
}

woboErrType CanControllerDevice::BaudrateEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _baudrate);
  return WOBO_OK;
}

woboErrType CanControllerDevice::StateEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _status, static_cast<unsigned>(std::strlen(_status.name) + 5u));
  return WOBO_OK;
}

woboErrType CanControllerDevice::WriteEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _write);
  return WOBO_OK;
}

woboErrType CanControllerDevice::TxEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _tx);
  return WOBO_OK;
}

woboErrType CanControllerDevice::RxEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _rx);
  return WOBO_OK;
}

// ---- Actions -----------------------------------------------------------------------
// A payload that names nothing that exists (a length above 8, a handle that is
// not one of the driver's objects, a controller the virtual hardware does not
// have) is answered 3 and nothing of it is copied.

woboErrType CanControllerDevice::DropWrites(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  Can_Drop_Write_Action_helper(_index, value != 0u ? TRUE : FALSE);
  return WOBO_OK;
}

woboErrType CanControllerDevice::DropReceives(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  Can_Drop_Receive_Action_helper(_index, value != 0u ? TRUE : FALSE);
  return WOBO_OK;
}

woboErrType CanControllerDevice::InjectWrite(const woboAction& action) {
  WriteActionType w;
  if (!UnpackRecord(action, &w, sizeof w, offsetof(WriteActionType, data))) return WOBO_E_MALFORMED;
  Can_PduType pdu{};
  pdu.sdu = w.data;
  pdu.id = w.id;
  pdu.swPduHandle = static_cast<PduIdType>(w.txpduid);
  // A length above 8 stays above 8 (the write refuses it), whatever its low byte.
  pdu.length = static_cast<uint8>(w.length <= 0xFFu ? w.length : 0xFFu);
  (void)Can_Inject_Write_helper(_index, static_cast<Can_HwHandleType>(w.hth <= 0xFFFFu ? w.hth : 0xFFFFu), &pdu,
                                w.txconfirmation != 0u ? TRUE : FALSE, TRUE);
  if (w.length > 8u) return WOBO_E_MALFORMED;
  if (Can_CurrentConfigData != nullptr &&
      (w.hth >= Can_CurrentConfigData->TxObjectIdToControllerIndexLength ||
       Can_CurrentConfigData->TxObjectIdToControllerIndex[w.hth] == 0xFFFFu)) {
    return WOBO_E_MALFORMED;
  }
  return WOBO_OK;
}

woboErrType CanControllerDevice::InjectRx(const woboAction& action) {
  RxActionType r;
  if (!UnpackRecord(action, &r, sizeof r, offsetof(RxActionType, data))) return WOBO_E_MALFORMED;
  if (r.length > 8u) return WOBO_E_MALFORMED;
  const Can_ConfigType* cfg = Can_CurrentConfigData;
  if (cfg == nullptr) return WOBO_OK;  // before the driver is initialised nothing happens
  if (r.hrh >= cfg->RxObjectIdToControllerIndexLength || cfg->RxObjectIdToControllerIndex[r.hrh] == 0xFFFFu) {
    return WOBO_E_MALFORMED;
  }
  Can_Hwp_Frame frame{};
  frame.injected = TRUE;
  frame.txConfirm = FALSE;
  frame.swPduHandle = 0;
  frame.id = r.id;
  frame.length = static_cast<uint8>(r.length);
  std::memcpy(frame.data, r.data, r.length);
  Can_Inject_Rxaction_helper(_index, static_cast<Can_HwHandleType>(r.hrh), &frame);
  return WOBO_OK;
}

// A frame whose "wait" byte is set takes the bus frames' way in (below),
// without their BusFrame event: the tool that puts it on the bus tells the
// bus of it itself. Unset, a frame for a receive object that still holds an
// unread frame overruns it.
woboErrType CanControllerDevice::ReceiveCanFrame(const woboAction& action) {
  VECU_RxActionType r;
  if (!UnpackRecord(action, &r, sizeof r, offsetof(VECU_RxActionType, data))) return WOBO_E_MALFORMED;
  if (r.wait != 0u) {
    if (r.length > 8u) return WOBO_E_MALFORMED;
    VECUAutoLock lock;
    return ReceiveWaiting(r);
  }
  bool received;
  {
    VECUAutoLock lock;
    received = Can_Virtual.ReceiveFrameWrapper(_id, r.id, r.length, r.data);
  }
  return received ? WOBO_OK : WOBO_E_MALFORMED;
}

// A frame another tool put on the bus. It is on the bus whether the
// controller takes it or not: the event tells the other tools on the bus of
// it at once. The controller takes it into its receive objects as a
// controller with a receive queue per object does: a frame for a receive
// object that still holds a frame the driver has not read, or that other
// frames wait for, waits in that object's queue, in order, until the
// driver's read passes have emptied the object for it, one frame per pass;
// so a peer that sends back to back (an ISO-TP tester at separation time 0)
// loses nothing to the 10 ms between the driver's reads. Each object waits
// on its own: frames for other objects, and frames no filter takes, pass at
// once, whatever waits elsewhere. Past kMaxWaitingPerObject frames waiting
// for an object it overruns as its mailbox would: the new frame is kept,
// the frames that waited before it are dropped and counted ("LostFrames").
woboErrType CanControllerDevice::ReceiveBusFrame(const woboAction& action) {
  VECU_RxActionType r;
  if (!UnpackRecord(action, &r, sizeof r, offsetof(VECU_RxActionType, data))) return WOBO_E_MALFORMED;
  if (r.length > 8u) return WOBO_E_MALFORMED;
  VECUAutoLock lock;
  _bus = r;
  Raise(&CanControllerDevice::BusFrameEvent);
  return ReceiveWaiting(r);
}

woboErrType CanControllerDevice::ReceiveWaiting(const VECU_RxActionType& r) {
  if (!Can_Virtual.HasController(_id)) return WOBO_E_MALFORMED;
  Can_HwHandleType handles[kMaxTrackedHandles];
  unsigned positions[kMaxTrackedHandles];
  const unsigned count = Can_Virtual.ReceiveObjects(_id, r.id, handles, kMaxTrackedHandles, positions);
  if (count == 0) {
    // No object takes it now: a sleeping controller wakes up, a stopped one drops it.
    (void)Can_Virtual.ReceiveFrameWrapper(_id, r.id, r.length, r.data);
    return WOBO_OK;
  }
  for (unsigned i = 0; i < count; ++i) {
    const unsigned p = positions[i];
    const bool full = Can_Rx_Mailbox_Full(handles[i]) != FALSE;
    if (p >= _objects) {
      // An object without a queue (one the configuration gave no room):
      // the mailbox's own overrun.
      if (full) ++_lostFrames;
      (void)Can_Virtual.ReceiveFrameIn(_id, p, r.id, r.length, r.data);
    } else if (full || _waitCount[p] != 0u) {
      Enqueue(p, handles[i], r);
    } else {
      (void)Can_Virtual.ReceiveFrameIn(_id, p, r.id, r.length, r.data);
    }
  }
  return WOBO_OK;
}

void CanControllerDevice::Enqueue(unsigned p, Can_HwHandleType handle, const VECU_RxActionType& r) {
  _waitHandle[p] = handle;
  if (_waitCount[p] == kMaxWaitingPerObject) {
    // Overrun: the older waiting frames go, the newest is kept.
    _lostFrames += _waitCount[p];
    _waitTotal -= _waitCount[p];
    _waitCount[p] = 0;
    _waitHead[p] = 0;
  }
  Can_WaitingFrame& w = _waiting[p * kMaxWaitingPerObject + (_waitHead[p] + _waitCount[p]) % kMaxWaitingPerObject];
  w.id = r.id;
  w.length = r.length;
  std::memcpy(w.data, r.data, sizeof w.data);
  ++_waitCount[p];
  ++_waitTotal;
}

// Each object whose mailbox the pass emptied takes its first waiting frame.
// A controller that no longer runs takes what waited as it takes any frame
// now: a sleeping one wakes up, a stopped one drops it.
void CanControllerDevice::TakeWaitingFrames() {
  VECUAutoLock lock;
  if (_waitTotal == 0) return;
  const bool running = Can_Virtual.IsRunning(_id);
  for (unsigned p = 0; p < _objects; ++p) {
    while (_waitCount[p] != 0u) {
      if (running && Can_Rx_Mailbox_Full(_waitHandle[p]) != FALSE) break;
      const Can_WaitingFrame r = _waiting[p * kMaxWaitingPerObject + _waitHead[p]];
      _waitHead[p] = static_cast<uint16>((_waitHead[p] + 1u) % kMaxWaitingPerObject);
      --_waitCount[p];
      --_waitTotal;
      if (running) {
        (void)Can_Virtual.ReceiveFrameIn(_id, p, r.id, r.length, r.data);
      } else {
        (void)Can_Virtual.ReceiveFrameWrapper(_id, r.id, r.length, r.data);
      }
    }
    if (_waitCount[p] == 0u) _waitHead[p] = 0;
  }
}

woboErrType CanControllerDevice::LostFramesEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _lostFrames);
  return WOBO_OK;
}

woboErrType CanControllerDevice::BusFrameEvent(woboEvent& event) {
  VECUAutoLock lock;
  PackCopy(event, _bus);
  return WOBO_OK;
}

woboErrType CanControllerDevice::ForceBusOff(const woboAction&) {
  (void)Can_Force_Busoff(_id);
  return WOBO_OK;
}

woboErrType CanControllerDevice::ForceWakeup(const woboAction&) {
  (void)Can_Force_Wakeup(_id);
  return WOBO_OK;
}

woboErrType CanControllerDevice::InjectState(const woboAction& action) {
  uint32 value;
  if (!UnpackWord(action, value)) return WOBO_E_MALFORMED;
  (void)Can_SetControllerMode_helper(_id, static_cast<Can_StateTransitionType>(value <= 0xFFu ? value : 0xFFu), TRUE);
  return WOBO_OK;
}

// ---- Bridge --------------------------------------------------------------------------

void Can_ReportDETError(uint8 instanceId, uint8 apiId, uint8 errorId) { Can.ReportDETError(instanceId, apiId, errorId); }

void Can_RaiseCanState(Can_DriverStatus state) { Can.RaiseCanState(state); }

void Can_RaiseStateEvent(uint32 index, Can_EventState state, const char* hardwarename) {
  if (CanControllerDevice* d = Can.Controller(index)) d->RaiseState(state, hardwarename);
}

void Can_RaiseWriteEvent(uint32 index, boolean fromAction, Can_ReturnType result, Can_HwHandleType Hth,
                         const Can_Hwp_Frame* frame) {
  if (CanControllerDevice* d = Can.Controller(index)) d->RaiseWrite(fromAction, result, Hth, frame);
}

void Can_RaiseTxEvent(uint32 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  if (CanControllerDevice* d = Can.Controller(index)) d->RaiseTx(handle, frame);
}

void Can_RaiseRxEvent(uint32 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  if (CanControllerDevice* d = Can.Controller(index)) d->RaiseRx(handle, frame);
}

void Can_RaiseBaudrateEvent(uint32 index, uint16 kbps) {
  if (CanControllerDevice* d = Can.Controller(index)) d->RaiseBaudrate(kbps);
}

void Can_RaiseInterrupt(void) { Can.RaiseIsr(); }

void Can_RaiseReadPassDone(void) {
  for (uint32 i = 0; i < CanDevice::kMaxControllers; ++i) {
    if (CanControllerDevice* d = Can.Controller(i)) d->TakeWaitingFrames();
  }
}
