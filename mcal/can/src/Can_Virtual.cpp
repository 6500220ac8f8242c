/*
 * Simulates a set of CAN controllers behind the Can_Hw interface and reports their events through
 * the up-call registered for each controller. Start, stop, sleep and force requests only record
 * what is wanted; a pass over the configured controllers applies them and then confirms the frames
 * written. A worker thread makes that pass in automatic time, the requesting thread under the
 * directed clock. Received frames do not wait for a pass: they go up on the caller's thread. A
 * controller is added, configured and started, in that order, before it carries frames.
 */
#include "Can_Virtual.h"

#include <cstdlib>
#include <cstring>

#include "VirtualDevice.h"
#include "mcal_log.h"
#include "vecu_init_order.h"
#include "woboSystemClock.h"
#include "woboVM.h"

Can_Virtual_Driver Can_Virtual;

namespace {

// Constant data, ready before any static constructor runs, so a Can_VirtualHw may be built that
// early. The extra last entry "?" is the name for a hardware id out of range.
const char* const Names[Can_Virtual_Driver::kMaxControllers + 1] = {
    "VirtualCan0",  "VirtualCan1",  "VirtualCan2",  "VirtualCan3",  "VirtualCan4",  "VirtualCan5",
    "VirtualCan6",  "VirtualCan7",  "VirtualCan8",  "VirtualCan9",  "VirtualCan10", "VirtualCan11",
    "VirtualCan12", "VirtualCan13", "VirtualCan14", "VirtualCan15", "?"};

// The frame belongs to the driver and is good only during the call: it is a local copy or a shadow
// object that a later Transmit overwrites. A receiver copies what it wants to keep.
void UpCall(const Can_Virtual_Controller& c, Can_Hwp_Event event, Can_HwHandleType handle, Can_Hwp_Frame* frame) {
  if (c.m_UpCall != nullptr) c.m_UpCall(c.m_UpCallContext, event, handle, frame);
}

// A state, WAKEUP or BUSOFF up-call: handle 0 and a frame nobody reads.
void UpCall(const Can_Virtual_Controller& c, Can_Hwp_Event event) {
  Can_Hwp_Frame none{};
  UpCall(c, event, 0, &none);
}

// Whether a receive object's filter takes a frame of this identifier (bit 31: extended).
bool Accepts(const Can_Virtual_RxObject& o, uint32 id) {
  // Worked example for a masked object with m_RxId 0x100 and m_RxFilterMask 0x7F0: identifier
  // 0x10A differs only in bits 1 and 3, which the mask ignores, so it is accepted; 0x110 differs
  // in bit 4, which the mask checks, so it is refused. A FULL object ignores the mask and compares
  // the whole identifier without bit 31, so its m_RxId is held without that flag.
  const bool extended = (id & CAN_ID_EXTENDED_FLAG) != 0u;
  const bool typeAccepted = o.m_IdType == CAN_HWP_IDTYPE_MIXED ||
                            (o.m_IdType == CAN_HWP_IDTYPE_STANDARD && !extended) ||
                            (o.m_IdType == CAN_HWP_IDTYPE_EXTENDED && extended);
  if (!typeAccepted) return false;
  return o.m_RxType == CAN_HWP_RXTYPE_FULL ? o.m_RxId == (id & ~CAN_ID_EXTENDED_FLAG)
                                           : ((o.m_RxId ^ id) & o.m_RxFilterMask) == 0u;
}

}  // namespace

// ---- Start -----------------------------------------------------------------

void Can_Virtual_Driver::Initialise() {
  woboEnterUninterruptibleSection();
  // Failure is assumed until the worker has started. The callers start the driver only while
  // neither flag is set, so a failed start is not tried again and later calls find no controller.
  m_InitFailed = true;
  m_NumControllers = kMaxControllers;
  for (auto& c : m_Controllers) c = Can_Virtual_Controller{};
  // Set before the thread exists, because the worker clears it when it ends; set afterwards, it
  // could overwrite that.
  m_ThreadRunning = true;
  // Without its worker no controller could ever change state or confirm a
  // frame: a failed start leaves no controller.
  if (woboSpawnThread(&Can_Virtual_Driver::Worker) == 0) {
    (void)std::atexit(&Can_Virtual_Driver::Teardown);
    m_InitFailed = false;
    m_Initialised = true;
  } else {
    m_ThreadRunning = false;
    mcal_error("VirtualCan", "%s: worker thread not started", "VirtualCan");
  }
  woboLeaveUninterruptibleSection();
}

void Can_Virtual_Driver::Teardown() {}

void Can_Virtual_Driver::Worker() {
  Can_Virtual_Driver& d = Can_Virtual;
  while (!woboIsAppFinished()) {
    {
      VECUAutoLock lock;  // not while a pass runs on another thread
      // Raised inside the section, so a thread that holds the section and reads false knows that
      // no worker pass can begin until it lets go. The pass itself runs outside the section.
      d.m_WorkerInPass.store(true, std::memory_order_relaxed);
    }
    d.Pass();
    // The release store pairs with the acquire load in PassHere: the thread that sees false also
    // sees everything this pass wrote.
    d.m_WorkerInPass.store(false, std::memory_order_release);
    d.m_WorkerWake.Wait();
  }
  d.m_ThreadRunning = false;
}

// Under the directed clock a request must be served before the tick that
// made it goes on (a frame completed in host time could find the next tick's
// write to its transmit object refused as busy, or its confirmation late),
// and the worker's wakes are the costliest part of a directed tick: the
// requesting thread makes the pass itself.
void Can_Virtual_Driver::Signal() {
  if (!woboSystemClock.IsManual()) {
    m_WorkerWake.Signal();
    return;
  }
  PassHere();
}

// A worker pass still running from before the switch to directed time is
// waited for, outside the section, which the worker needs. A caller that
// holds the section itself would wait for ever: after that many rounds the
// request is left to the worker, as in automatic time.
void Can_Virtual_Driver::PassHere() {
  constexpr unsigned kWaitRounds = 100000;
  for (unsigned round = 0;; ++round) {
    {
      VECUAutoLock lock;  // one pass at a time; the up-calls nest in it
      if (!m_WorkerInPass.load(std::memory_order_acquire)) {
        // Cleared before the pass, not after: an up-call may write another frame and set the flag
        // again, and clearing it later would lose that request.
        m_HandOnDue.store(false, std::memory_order_relaxed);
        Pass();
        return;
      }
    }
    if (round == kWaitRounds) {
      m_WorkerWake.Signal();
      return;
    }
    woboYield(0);
  }
}

// One flag serves all controllers, since a pass visits every configured one. With no write waiting
// the call costs a single load.
void Can_Virtual_Driver::HandOn() {
  if (m_HandOnDue.load(std::memory_order_relaxed)) PassHere();
}

// The first question about any controller starts the driver, so no separate start call is needed.
// After a failed start the answer is false for every id.
bool Can_Virtual_Driver::IsControllerPresent(uint32 hwId) {
  if (!m_Initialised && !m_InitFailed) Initialise();
  return m_Initialised && hwId <= 15u && hwId < m_NumControllers;
}

// Registering the same id again replaces the name, up-call and context; the last caller gets the
// events.
void Can_Virtual_Driver::AddController(uint32 hwId, const char* name, Can_Hwp_UpCall upCall, uint32 context) {
  if (!m_Initialised && !m_InitFailed) Initialise();
  if (!m_Initialised || hwId >= m_NumControllers) return;
  Can_Virtual_Controller& c = m_Controllers[hwId];
  c.m_CtrlName = name;
  c.m_UpCall = upCall;
  c.m_UpCallContext = context;
}

// The common gate of the requests: null for a driver not started, an id out of range or a
// controller without configuration. The callers then ignore the request or return their neutral
// answer.
Can_Virtual_Controller* Can_Virtual_Driver::Configured(uint32 hwId) {
  if (!m_Initialised || hwId >= m_NumControllers || !m_Controllers[hwId].m_Configured) return nullptr;
  return &m_Controllers[hwId];
}

// Only the recorded value, 0 if the controller does not exist. No timing in this driver is derived
// from it.
unsigned Can_Virtual_Driver::Baudrate(uint32 hwId) const {
  if (!m_Initialised || hwId >= m_NumControllers) return 0;
  return m_Controllers[hwId].m_Baudrate;
}

// ---- Configuration and requests ----------------------------------------------

void Can_Virtual_Driver::ConfigureController(uint32 hwId, const Can_Hwp_ChannelConfig* config) {
  // A configuration without at least one transmit and one receive object is ignored as a whole;
  // the controller stays unconfigured and Configured goes on returning null for it.
  if (!m_Initialised || hwId >= m_NumControllers || config == nullptr) return;
  if (config->numTxHwObjects == 0 || config->numRxHwObjects == 0 || config->txHwObjects == nullptr ||
      config->rxHwObjects == nullptr) {
    return;
  }
  Can_Virtual_Controller& c = m_Controllers[hwId];
  if (c.m_Configured) return;  // the objects stay as the first configuration made them
  VECUAutoLock lock;           // the heap is taken only inside the section
  c.m_CancelTxLowerPriority = config->txCancelLowerPriorityEnabled != FALSE;
  c.m_CancelTxEqualPriority = config->txCancelEqualPriorityEnabled != FALSE;
  c.m_NumTxObjects = config->numTxHwObjects;
  c.m_TxObjects = new Can_Virtual_TxObject[c.m_NumTxObjects]();
  c.m_ShadowTxObjects = new Can_Virtual_TxObject[c.m_NumTxObjects]();
  c.m_LowestTxHandle = kCanVirtualNone;
  c.m_HighestTxHandle = 0;
  for (unsigned i = 0; i < c.m_NumTxObjects; ++i) {
    const unsigned h = config->txHwObjects[i].handle;
    c.m_TxObjects[i].m_Handle = static_cast<Can_HwHandleType>(h);
    c.m_ShadowTxObjects[i].m_Handle = static_cast<Can_HwHandleType>(h);
    if (h < c.m_LowestTxHandle) c.m_LowestTxHandle = h;
    if (h > c.m_HighestTxHandle) c.m_HighestTxHandle = h;
  }
  // The map turns a handle into an object index without a search. With handles 4, 6 and 7 the
  // lowest is 4, the span is 4 and the map reads 0, none, 1, 2; a write to handle 5 finds
  // 0xFFFFFFFF and is refused. Widely scattered handles make a large map.
  const unsigned span = c.m_HighestTxHandle - c.m_LowestTxHandle + 1u;
  c.m_TxObjectsMap = new unsigned[span];
  for (unsigned i = 0; i < span; ++i) c.m_TxObjectsMap[i] = 0xFFFFFFFFu;
  for (unsigned i = 0; i < c.m_NumTxObjects; ++i) c.m_TxObjectsMap[c.m_TxObjects[i].m_Handle - c.m_LowestTxHandle] = i;
  ResetTxObjects(c);
  c.m_NumRxObjects = config->numRxHwObjects;
  c.m_RxObjects = new Can_Virtual_RxObject[c.m_NumRxObjects]();
  for (unsigned i = 0; i < c.m_NumRxObjects; ++i) {
    const Can_Hwp_RxHwObject& o = config->rxHwObjects[i];
    c.m_RxObjects[i] = {o.handle, o.rxType, o.idType, o.rxId, o.rxFilterMask};
  }
  // Set last, because Pass and Configured test it without the lock and go on to use the arrays
  // built above.
  c.m_Configured = true;
}

void Can_Virtual_Driver::SetControllerBaudrate(uint32 hwId, const Can_Hwp_BaudrateConfig* baudrate) {
  if (!m_Initialised || hwId >= m_NumControllers || baudrate == nullptr) return;
  m_Controllers[hwId].m_Baudrate = baudrate->baudrate;
}

// Only the wish is stored; State reports the old state until a pass has applied it. The last wish
// wins: in automatic time a start and a stop of a stopped controller, both made before the next
// pass, cancel out and cause no up-call.
void Can_Virtual_Driver::StartController(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  c->m_NewState = CAN_HWP_EVENT_RUNNING;
  Signal();
}

void Can_Virtual_Driver::StopController(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  c->m_NewState = CAN_HWP_EVENT_STOPPED;
  Signal();
}

void Can_Virtual_Driver::SleepController(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  // Cleared with the request, so that the flag afterwards speaks of a wake-up from this sleep and
  // not from an earlier one.
  c->m_CausedWakeup = false;
  c->m_NewState = CAN_HWP_EVENT_SLEEPING;
  Signal();
}

bool Can_Virtual_Driver::ControllerCausedWakeup(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  return c != nullptr && c->m_CausedWakeup;
}

Can_Hwp_Event Can_Virtual_Driver::State(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  return c == nullptr ? CAN_HWP_EVENT_STOPPED : c->m_CurrentState;
}

// Takes effect only in a running controller. Asked for in another state, the flag waits, and the
// next state change, a start included, clears it without a bus-off.
void Can_Virtual_Driver::ForceBusOff(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  c->m_ForceBusOff = true;
  Signal();
}

void Can_Virtual_Driver::ForceWakeup(uint32 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  c->m_ForceWakeup = true;
  Signal();
}

// While processing is off, written frames stay in their objects, and another write to the same
// object gets CAN_BUSY. Switching it on asks for a pass, so that the waiting frames are confirmed
// without a further write.
void Can_Virtual_Driver::EnableTransmitProcessing(uint32 hwId, bool enable) {
  if (!m_Initialised || hwId >= m_NumControllers) return;
  m_Controllers[hwId].m_EnableTxProcessing = enable;
  if (enable) Signal();
}

// ---- Transmission -----------------------------------------------------------

Can_ReturnType Can_Virtual_Driver::Write(uint32 hwId, Can_HwHandleType handle, const Can_Hwp_Frame* frame) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || frame == nullptr || frame->length > 8u || handle < c->m_LowestTxHandle ||
      handle > c->m_HighestTxHandle) {
    return CAN_NOT_OK;
  }
  const unsigned index = c->m_TxObjectsMap[handle - c->m_LowestTxHandle];
  if (index == 0xFFFFFFFFu) return CAN_NOT_OK;
  Can_ReturnType result = CAN_OK;
  {
    VECUAutoLock lock;
    if (c->m_CurrentState == CAN_HWP_EVENT_RUNNING) {
      Can_Virtual_TxObject& o = c->m_TxObjects[index];
      if (!o.m_InUse) {
        o.m_InUse = true;
        o.m_Cancel = false;
        o.m_Frame = *frame;
      } else {
        // The new frame is not stored, so the caller has to write it again. A lower identifier has
        // the higher priority on CAN: with 0x300 waiting and 0x100 offered, the waiting frame is
        // marked for cancelling if the configuration allows it, and the next Transmit reports it
        // as TX_CANCELLED.
        result = CAN_BUSY;
        if ((o.m_Frame.id > frame->id && c->m_CancelTxLowerPriority) ||
            (o.m_Frame.id == frame->id && c->m_CancelTxEqualPriority)) {
          o.m_Cancel = true;
        }
      }
      // The two indices bound the objects Transmit has to look at. Writes to indices 5 and 2 give
      // the range 2 to 5; 3 and 4 are skipped there because they are not in use.
      if (index < c->m_LowestTxIndex) c->m_LowestTxIndex = index;
      if (index > c->m_HighestTxIndex) c->m_HighestTxIndex = index;
      c->m_TxPending = true;
    }
  }
  // Under the directed clock the frame is completed once the driver has
  // reported the write (HandOn), so that its "Tx" event follows "Write".
  if (woboSystemClock.IsManual()) {
    m_HandOnDue.store(true, std::memory_order_relaxed);
  } else {
    m_WorkerWake.Signal();
  }
  return result;
}

// Drops waiting frames without a confirmation or a cancellation up-call. The empty range has its
// low end at kCanVirtualNone, so that the first write sets both ends.
void Can_Virtual_Driver::ResetTxObjects(Can_Virtual_Controller& c) {
  for (unsigned i = 0; i < c.m_NumTxObjects; ++i) c.m_TxObjects[i].m_InUse = false;
  c.m_LowestTxIndex = kCanVirtualNone;
  c.m_HighestTxIndex = 0;
  c.m_TxPending = false;
}

// Works in two steps: under the lock the waiting frames move to the shadow objects and their
// originals become free, then the up-calls are made from the shadows. An up-call can therefore
// write the next frame to the object it is being told about. Confirmations come in order of object
// index, not of identifier.
void Can_Virtual_Driver::Transmit(Can_Virtual_Controller& c) {
  unsigned low;
  unsigned high;
  {
    VECUAutoLock lock;
    low = c.m_LowestTxIndex;
    high = c.m_HighestTxIndex;
    for (unsigned i = low; i <= high && i < c.m_NumTxObjects; ++i) {
      Can_Virtual_TxObject& o = c.m_TxObjects[i];
      Can_Virtual_TxObject& s = c.m_ShadowTxObjects[i];
      if (o.m_InUse) {
        s.m_Handle = o.m_Handle;
        s.m_Frame = o.m_Frame;
        s.m_InUse = true;
        s.m_Cancel = o.m_Cancel;
        o.m_InUse = false;
      } else {
        s.m_InUse = false;
      }
    }
    c.m_LowestTxIndex = kCanVirtualNone;
    c.m_HighestTxIndex = 0;
    c.m_TxPending = false;
  }
  for (unsigned i = low; i <= high && i < c.m_NumTxObjects; ++i) {
    Can_Virtual_TxObject& s = c.m_ShadowTxObjects[i];
    if (!s.m_InUse) continue;
    UpCall(c, s.m_Cancel ? CAN_HWP_EVENT_TX_CANCELLED : CAN_HWP_EVENT_TX_COMPLETED, s.m_Handle, &s.m_Frame);
  }
}

// ---- Worker -----------------------------------------------------------------

void Can_Virtual_Driver::ChangeState(Can_Virtual_Controller& c) {
  c.m_CurrentState = c.m_NewState;
  if (c.m_CurrentState != CAN_HWP_EVENT_RUNNING) ResetTxObjects(c);
  c.m_ForceBusOff = false;
  c.m_ForceWakeup = false;
}

void Can_Virtual_Driver::WakeUp(Can_Virtual_Controller& c) {
  // The wanted state has to change too; left at SLEEPING, it would send the controller back to
  // sleep in the next pass.
  c.m_NewState = CAN_HWP_EVENT_STOPPED;
  ChangeState(c);
  c.m_CausedWakeup = true;
}

// The order matters: the wanted state first, then bus-off, then wake-up, and transmission last, so
// that frames dropped by a stop or a bus-off in this pass are not confirmed.
void Can_Virtual_Driver::Process(Can_Virtual_Controller& c) {
  bool changed = false;
  bool busOff = false;
  bool wokenUp = false;
  Can_Hwp_Event state = CAN_HWP_EVENT_STOPPED;
  // A reception on the tool thread may wake the controller meanwhile: every
  // state change is made under the lock, the up-calls after it. The lock is
  // taken only when a change is asked for: a request is stored before the
  // worker is signalled, so a pass that reads none here gets another pass,
  // and the test is made again under the lock.
  if (c.m_NewState != c.m_CurrentState) {
    VECUAutoLock lock;
    if (c.m_NewState != c.m_CurrentState) {
      ChangeState(c);
      changed = true;
    }
    // Read under the lock, so that the up-call names the state this pass found or made, even if a
    // reception changes it before the call.
    state = c.m_CurrentState;
  }
  if (changed) UpCall(c, state);
  if (c.m_ForceBusOff) {
    VECUAutoLock lock;
    if (c.m_ForceBusOff && c.m_CurrentState == CAN_HWP_EVENT_RUNNING) {
      // Without this the wanted state would still be RUNNING, and the next pass would restart the
      // controller after its bus-off.
      c.m_NewState = CAN_HWP_EVENT_STOPPED;
      ChangeState(c);
      busOff = true;
    }
  }
  if (busOff) UpCall(c, CAN_HWP_EVENT_BUSOFF);
  if (c.m_ForceWakeup) {
    VECUAutoLock lock;
    if (c.m_ForceWakeup && c.m_CurrentState == CAN_HWP_EVENT_SLEEPING) {
      WakeUp(c);
      wokenUp = true;
    }
  }
  if (wokenUp) UpCall(c, CAN_HWP_EVENT_WAKEUP);
  if (c.m_TxPending && c.m_EnableTxProcessing) Transmit(c);
}

void Can_Virtual_Driver::ProcessControllers() { Pass(); }

void Can_Virtual_Driver::Pass() {
  if (!m_Initialised) return;
  for (unsigned i = 0; i < m_NumControllers; ++i) {
    if (m_Controllers[i].m_Configured) Process(m_Controllers[i]);
  }
}

// ---- Reception --------------------------------------------------------------

void Can_Virtual_Driver::ReceiveFrame(uint8 hwId, const Can_Hwp_Frame* frame) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || frame == nullptr) return;
  VECUAutoLock lock;  // the caller holds it already; the up-calls nest in it
  // The frame that wakes a controller is used up by doing so and reaches no receive object. The
  // controller is then stopped, so later frames are dropped until it is started.
  if (c->m_CurrentState == CAN_HWP_EVENT_SLEEPING) {
    WakeUp(*c);
    UpCall(*c, CAN_HWP_EVENT_WAKEUP);
    return;
  }
  if (c->m_CurrentState != CAN_HWP_EVENT_RUNNING) return;
  for (unsigned i = 0; i < c->m_NumRxObjects; ++i) {
    const Can_Virtual_RxObject& o = c->m_RxObjects[i];
    if (!Accepts(o, frame->id)) continue;
    // Each accepting object gets its own copy, because the up-call takes a writable frame and
    // could change what the next object sees. A frame matching two filters goes up twice, in
    // object order.
    Can_Hwp_Frame copy = *frame;
    copy.injected = FALSE;
    copy.txConfirm = FALSE;
    UpCall(*c, CAN_HWP_EVENT_RX, o.m_Handle, &copy);
  }
}

// Answers which objects would take the identifier, without delivering anything. At most max
// handles are written, and further matches are not counted. A position is an index into the
// receive objects, as ReceiveFrameIn expects it; positions may be null.
unsigned Can_Virtual_Driver::ReceiveObjects(uint8 hwId, uint32 id, Can_HwHandleType* handles, unsigned max,
                                            unsigned* positions) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || c->m_CurrentState != CAN_HWP_EVENT_RUNNING) return 0;
  unsigned n = 0;
  for (unsigned i = 0; i < c->m_NumRxObjects && n < max; ++i) {
    if (!Accepts(c->m_RxObjects[i], id)) continue;
    if (positions != nullptr) positions[n] = i;
    handles[n++] = c->m_RxObjects[i].m_Handle;
  }
  return n;
}

bool Can_Virtual_Driver::IsRunning(uint8 hwId) {
  Can_Virtual_Controller* c = Configured(hwId);
  return c != nullptr && c->m_CurrentState == CAN_HWP_EVENT_RUNNING;
}

// Delivers to one object chosen by position and does not test its filter. False means the
// arguments were refused; true is also returned when the frame only woke the controller or was
// dropped because it was stopped.
bool Can_Virtual_Driver::ReceiveFrameIn(uint8 hwId, unsigned position, uint32 id, uint8 length, const uint8* data) {
  Can_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || position >= c->m_NumRxObjects || length > 8u || (length > 0u && data == nullptr)) return false;
  VECUAutoLock lock;  // the caller holds it already; the up-calls nest in it
  if (c->m_CurrentState == CAN_HWP_EVENT_SLEEPING) {
    WakeUp(*c);
    UpCall(*c, CAN_HWP_EVENT_WAKEUP);
    return true;
  }
  if (c->m_CurrentState != CAN_HWP_EVENT_RUNNING) return true;
  Can_Hwp_Frame frame{};
  frame.injected = FALSE;
  frame.txConfirm = FALSE;
  frame.id = static_cast<Can_IdType>(id);
  frame.length = length;
  // With length 0 the data pointer may be null, and memcpy must not be given a null pointer even
  // for no bytes.
  if (length > 0u) std::memcpy(frame.data, data, length);
  UpCall(*c, CAN_HWP_EVENT_RX, c->m_RxObjects[position].m_Handle, &frame);
  return true;
}

bool Can_Virtual_Driver::ReceiveFrameWrapper(uint8 ctrlNo, unsigned long MsgId, uint8 length, const uint8* data) {
  // The frame holds 8 data bytes: a longer frame is refused, not cut.
  if (length > 8u || !m_Initialised || ctrlNo >= m_NumControllers) return false;
  if (length > 0u && data == nullptr) return false;
  Can_Hwp_Frame frame{};
  frame.injected = TRUE;
  frame.txConfirm = FALSE;
  frame.swPduHandle = 0;
  frame.id = static_cast<Can_IdType>(MsgId);
  frame.length = length;
  if (length > 0u) std::memcpy(frame.data, data, length);
  // The result of the wrapper tells only that the arguments were accepted; ReceiveFrame may still
  // drop the frame because of the controller's state or the filters.
  ReceiveFrame(ctrlNo, &frame);
  return true;
}

// ---- Hardware objects and provider -------------------------------------------

Can_VirtualHw::Can_VirtualHw(Can_Hwp_UpCall upCall, uint32 context, uint32 hwId) : Can_Hw(upCall, context) {
  m_Name = Names[hwId < Can_Virtual_Driver::kMaxControllers ? hwId : Can_Virtual_Driver::kMaxControllers];
  m_HwId = hwId;
  Can_Virtual.AddController(hwId, m_Name, upCall, context);
}

void Can_VirtualHw::Configure(const Can_Hwp_ChannelConfig* config) { Can_Virtual.ConfigureController(m_HwId, config); }
void Can_VirtualHw::SetBaudrate(const Can_Hwp_BaudrateConfig* baudrate) {
  Can_Virtual.SetControllerBaudrate(m_HwId, baudrate);
}
void Can_VirtualHw::Start() { Can_Virtual.StartController(m_HwId); }
void Can_VirtualHw::Sleep() { Can_Virtual.SleepController(m_HwId); }
void Can_VirtualHw::Stop() { Can_Virtual.StopController(m_HwId); }
Can_ReturnType Can_VirtualHw::Write(Can_HwHandleType handle, Can_Hwp_Frame* frame) {
  return Can_Virtual.Write(m_HwId, handle, frame);
}
bool Can_VirtualHw::CausedWakeup() { return Can_Virtual.ControllerCausedWakeup(m_HwId); }
Can_Hwp_Event Can_VirtualHw::State() { return Can_Virtual.State(m_HwId); }
void Can_VirtualHw::ForceBusOff() { Can_Virtual.ForceBusOff(m_HwId); }
void Can_VirtualHw::ForceWakeup() { Can_Virtual.ForceWakeup(m_HwId); }
void Can_VirtualHw::EnableTransmitProcessing(bool enable) { Can_Virtual.EnableTransmitProcessing(m_HwId, enable); }
void Can_VirtualHw::HandOn() { Can_Virtual.HandOn(); }

// Initialised as a constant, before any constructor runs, so the null cannot overwrite what the
// provider's constructor stores here.
Can_HwProvider* Can_Virtual_HwProviderPtr = nullptr;

Can_Virtual_HwProvider::Can_Virtual_HwProvider() { Can_Virtual_HwProviderPtr = this; }
bool Can_Virtual_HwProvider::IsHardwareHere(uint32 HwId) { return Can_Virtual.IsControllerPresent(HwId); }
bool Can_Virtual_HwProvider::IsHardwarePresent(uint32 HwId) { return Can_Virtual.IsControllerPresent(HwId); }
// Null if the controller is not present. Each call makes a new object, of which the provider keeps
// no pointer, and its constructor takes over the controller's up-call.
Can_Hw* Can_Virtual_HwProvider::GetHardware(Can_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) {
  if (!Can_Virtual.IsControllerPresent(HwId)) return nullptr;
  VECUAutoLock lock;  // the heap is taken only inside the section
  return new Can_VirtualHw(UpCall, Context, HwId);
}

namespace {
// Nothing refers to this object by name; its constructor publishes it through
// Can_Virtual_HwProviderPtr.
VECU_INIT_ORDER(VECU_INIT_CAN_BUS) Can_Virtual_HwProvider Can_Virtual_HwProviderObject;
}  // namespace
