/*
 * Simulates FlexRay controllers in memory, with no bus hardware behind them. A controller is
 * added, configured, initialised and started in that order, since the later calls test what the
 * earlier ones set. Clock ticks advance the cycle counter of each running cluster, send the
 * buffers that are due and fire absolute timers. A written frame waits in its LPdu buffer until
 * its cycle comes, is then copied into the buffers or FIFOs of matching receivers, and stays there
 * until read. Events go back to the owner through an up-call, and cluster time in gFrGlobalTime is
 * shared by the controllers of a cluster.
 */
#include "Fr_Virtual.h"

#include <time.h>

#include <cstring>

#include "VirtualDevice.h"
#include "vecu_init_order.h"
#include "woboVM.h"

// The single driver instance behind the Fr_VirtualHw objects. They hold no bus state of their own
// and pass their hardware id with each call.
Fr_Virtual_Driver Fr_Virtual;

namespace {

// Indexed by hardware id. A non-empty name is also the mark of an added controller: loops over the
// controller array skip entries whose name starts with the terminator.
const char* const Names[kFrMaxControllers] = {"VirtualFr0",  "VirtualFr1",  "VirtualFr2",  "VirtualFr3",
                                              "VirtualFr4",  "VirtualFr5",  "VirtualFr6",  "VirtualFr7",
                                              "VirtualFr8",  "VirtualFr9",  "VirtualFr10", "VirtualFr11",
                                              "VirtualFr12", "VirtualFr13", "VirtualFr14", "VirtualFr15"};

// The millisecond of the current wall-clock minute.
uint32 WallClockMs() {
  // Zeroed first so that a failed clock read yields 0 instead of stack contents.
  timespec ts{};
  (void)clock_gettime(CLOCK_REALTIME, &ts);
  // Ranges from 0 to 59999 (60999 is never reached because of the modulo). For example 61 s and
  // 250000000 ns give 1 * 1000 + 250 = 1250. ProcessFrClock compares the value for equality only,
  // so the jump back to 0 at the minute does no harm.
  return static_cast<uint32>((ts.tv_sec % 60) * 1000 + ts.tv_nsec / 1000000);
}

// Default for the manual-clock test, used when SetClockSources supplied no function.
bool ClockIsDirected() { return woboSystemClock.IsManual(); }

// Runs synchronously on the caller's stack. The event record is a local of the caller, so a
// receiver that needs it later has to copy it. TX events, and RX events caused by a transmission,
// arrive while the section is held.
void UpCall(const Fr_Virtual_Controller& c, Fr_Hwp_Event event, const Fr_Hwp_EventData& data) {
  if (c.m_UpCall != nullptr) c.m_UpCall(c.m_UpCallContext, event, &data);
}

// The record of a frame up-call.
Fr_Hwp_EventData FrameRecord(uint16 lpdu, const uint8* data, unsigned length, boolean fromAction) {
  // Value-initialised, so payload bytes past the frame's length read as zero and the write status
  // has a defined start value.
  Fr_Hwp_EventData ev{};
  ev.frame.lPduIdx = lpdu;
  ev.frame.length = static_cast<uint8>(length);
  ev.frame.fromAction = fromAction;
  if (data != nullptr) std::memcpy(ev.frame.data, data, length <= FR_HWP_MAX_DATA ? length : FR_HWP_MAX_DATA);
  return ev;
}

// Both normal states count here, so a passive controller still receives. Sending is stricter:
// TransmitOnChannel asks for NORMAL_ACTIVE.
bool Normal(const Fr_Virtual_Controller& c) {
  return c.m_POCstatus.State == FR_POCSTATE_NORMAL_ACTIVE || c.m_POCstatus.State == FR_POCSTATE_NORMAL_PASSIVE;
}

// AB on either side matches anything; A against B is the one pairing that fails among A, B and AB.
bool ChannelsMatch(Fr_ChannelType a, Fr_ChannelType b) { return a == b || a == FR_CHANNEL_AB || b == FR_CHANNEL_AB; }

// With repetition 4 and base 1 the cycles 1, 5, 9 and so on match. A repetition of 0 never
// matches, and testing it first also keeps the modulo from dividing by zero.
bool CycleMatches(uint8 cycle, uint8 repetition, uint8 base) {
  return repetition != 0u && cycle % repetition == base % repetition;
}

// Callers hold the section, because data, length and empty flag must change together. An unread or
// unsent frame in the buffer is replaced.
void Store(FrLpduBuffer& b, const uint8* data, unsigned length, boolean fromAction) {
  // The clamp bounds m_SduLength as well as this copy, and the later copies out of the buffer rely
  // on that length.
  const unsigned n = length <= FR_HWP_MAX_DATA ? length : FR_HWP_MAX_DATA;
  // Null data reaches this point only with length 0, which stores a valid empty frame: the buffer
  // counts as full with zero bytes.
  if (data != nullptr) std::memcpy(b.m_Data, data, n);
  b.m_SduLength = static_cast<int>(n);
  b.m_FromAction = fromAction;
  b.m_BufferEmpty = false;
}

}  // namespace

// ---- Clock ------------------------------------------------------------------------

void FrClock::Tick() { m_FrDriver->ProcessFrClock(); }
// From here on the clock's ticks reach ProcessFrClock through Tick, so the driver has to be marked
// initialised beforehand.
void FrClock::Start() { woboSystemClock.Subscribe(this); }

// Replaces the time source and the directed-mode test independently. Passing null for either one
// brings back its built-in default, as the choice is made at every tick.
void Fr_Virtual_Driver::SetClockSources(NowFn now, ManualFn manual) {
  m_Now = now;
  m_Manual = manual;
}

// Returns the live structure, not a snapshot, so its fields can change between two reads. An index
// without a cluster gives null.
const FrGlobalTimeType* Fr_Virtual_Driver::ClusterTime(uint8 cluster) const {
  return cluster < kFrMaxClusters ? &gFrGlobalTime[cluster] : nullptr;
}

// One call is one millisecond of cluster time. Timers and frames of the current cycle are handled
// first, then the clusters advance, and a cluster that enters a new cycle is checked again at
// once.
void Fr_Virtual_Driver::ProcessFrClock() {
  if (!m_Initialized) return;
  const uint32 t = (m_Now != nullptr ? m_Now : &WallClockMs)();
  // Outside directed mode a cluster advances at most once per wall-clock
  // millisecond; a directed tick always counts.
  if (t == m_PreviousTime && !(m_Manual != nullptr ? m_Manual : &ClockIsDirected)()) return;
  // Remembered before the work begins, so further ticks within the same millisecond return early
  // unless the clock is directed.
  m_PreviousTime = t;
  // Catches what became due since the last tick without a cycle change, such as a timer set for
  // the cycle already running.
  Check_RaiseISR();
  for (uint8 k = 0; k < kFrMaxClusters; ++k) {
    FrGlobalTimeType& g = gFrGlobalTime[k];
    // Clusters are served in index order and the walk ends at the first one not started, so
    // cluster 1 advances only while cluster 0 is running.
    if (!g.Initialized) break;
    // A cluster with a timer interrupt outstanding does not advance in this tick; its time stands
    // still until the up-call below has been made.
    if (!g.raiseIsr) {
      VECUAutoLock lock;
      g.tick += 1u;
      // With CycleTimeinMs 5, the ticks count 1 to 4 within the cycle and the fifth one starts the
      // next cycle.
      if (g.tick >= g.CycleTimeinMs) {
        // The counter runs from 0 to CycleMax inclusive: with CycleMax 63, cycle 63 is followed by
        // 0.
        g.cycle = static_cast<uint8>(g.cycle >= g.CycleMax ? 0u : g.cycle + 1u);
        // Cleared before the check below, which may set the offset to that of a timer firing in
        // the new cycle. In the other order the timer's offset would be lost.
        g.offset = 0;
        g.tick = 0;
        // Sends the frames and raises the timers of the new cycle in the same tick that began it,
        // so they do not wait another millisecond.
        Check_RaiseISR();
      }
    }
    // Made outside the section taken above. It covers both an interrupt found before the advance
    // and one found on entering the new cycle.
    if (g.raiseIsr) {
      if (g.hwId < m_NumControllers) {
        Fr_Hwp_EventData ev{};
        ev.clstIdx = k;
        UpCall(m_Controllers[g.hwId], FR_HWP_EVENT_RAISEISR, ev);
      }
      g.raiseIsr = false;
    }
  }
}

// Walks the controllers that are added, configured and in a running cluster. Each sends its due
// frames before its timer is tested, so those frames are already out when the timer's up-call
// comes. Interrupts are only recorded in the cluster here; ProcessFrClock delivers them.
void Fr_Virtual_Driver::Check_RaiseISR() {
  for (uint32 i = 0; i < m_NumControllers; ++i) {
    Fr_Virtual_Controller& c = m_Controllers[i];
    if (c.m_CtrlName[0] == '\0' || c.m_ConfigPtr == nullptr || c.m_ClstIdx >= kFrMaxClusters) continue;
    FrGlobalTimeType& g = gFrGlobalTime[c.m_ClstIdx];
    if (!g.Initialized) continue;
    TransmitOnChannel(i);
    // Five conditions have to hold together: not cancelled, interrupt enabled, not halted, a
    // request outstanding, and the cluster in the requested cycle. The offset takes no part in the
    // decision.
    if (!c.m_IsTimerStopped && c.m_IrqEnabled && !c.m_IsCtrlHalted && c.m_timerReq && g.cycle == c.m_cycle) {
      // Becomes the macrotick that GetTime reports, so a handler asking for the time sees the
      // moment it set the timer for. It stays until the next cycle change, timer or ResetClock.
      g.offset = c.m_offset;
      g.hwId = i;
      g.raiseIsr = true;
      // The timer is one-shot. Without this it would fire on each tick of the matching cycle;
      // SetTimer arms it again.
      c.m_timerReq = FALSE;
    }
  }
}

// ---- Start --------------------------------------------------------------------------

void Fr_Virtual_Driver::Initialize() {
  // Covers the whole setup, including the allocation of the clock object.
  woboEnterUninterruptibleSection();
  // Held true while setup runs: the lazy callers start Initialize only when both flags are false.
  m_InitFailed = true;
  m_NumControllers = kFrMaxControllers;
  // The controllers hold their initial state since construction (this runs
  // once, before any controller is used): they are not written again here.
  m_InitFailed = false;
  // Precedes the subscription, because ProcessFrClock ignores ticks until this flag is set.
  m_Initialized = true;
  m_FrClockPtr = new FrClock(this);
  m_FrClockPtr->Start();
  woboLeaveUninterruptibleSection();
}

// A query with a side effect: the first one initialises the driver and starts its clock.
bool Fr_Virtual_Driver::IsControllerPresent(uint32 hwId) {
  if (!m_Initialized && !m_InitFailed) Initialize();
  return m_Initialized && hwId <= 15u && hwId < m_NumControllers;
}

// Registers the receiver of the up-calls. Adding the same id again replaces name, up-call and
// context but leaves the configuration and the buffers as they are. A null name becomes empty,
// which keeps the controller out of the driver's loops.
void Fr_Virtual_Driver::AddController(uint32 hwId, const char* name, Fr_Hwp_UpCall upCall, int context) {
  if (!m_Initialized && !m_InitFailed) Initialize();
  if (!m_Initialized || hwId >= m_NumControllers) return;
  Fr_Virtual_Controller& c = m_Controllers[hwId];
  c.m_CtrlName = name != nullptr ? name : "";
  c.m_UpCall = upCall;
  c.m_UpCallContext = context;
  c.m_HwId = hwId;
}

// The weakest of three access checks: the driver is initialised and the id is in range. Setters
// that must work before configuration use this one.
Fr_Virtual_Controller* Fr_Virtual_Driver::Ctrl(uint32 hwId) {
  return m_Initialized && hwId < m_NumControllers ? &m_Controllers[hwId] : nullptr;
}

// Adds that ConfigureController has accepted a row. m_ClstIdx is then below kFrMaxClusters, so
// callers index gFrGlobalTime without testing it again.
Fr_Virtual_Controller* Fr_Virtual_Driver::Configured(uint32 hwId) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  return c != nullptr && c->m_ConfigPtr != nullptr ? c : nullptr;
}

// Adds that the simulated hardware is not in the error state. This is how an injected hardware
// error makes most service calls return E_NOT_OK.
Fr_Virtual_Controller* Fr_Virtual_Driver::Usable(uint32 hwId) {
  Fr_Virtual_Controller* c = Configured(hwId);
  return c != nullptr && c->m_HwState != FR_HARDWARE_STATE_ERROR ? c : nullptr;
}

// ---- Configuration --------------------------------------------------------------------

void Fr_Virtual_Driver::ConfigureController(uint32 hwId, const Fr_ControllerConfigType* config) {
  // Needs no earlier AddController, only an initialised driver and a valid id.
  Fr_Virtual_Controller* c = Ctrl(hwId);
  // A cluster index above 1 has no clock: such a row configures nothing.
  if (c == nullptr || config == nullptr || config->ClusterIdx >= kFrMaxClusters || config->Cluster == nullptr) return;
  {
    VECUAutoLock lock;
    // The row is copied and m_ConfigPtr points at the copy, so the caller's structure may go away.
    // The tables it points to, such as LPduConfig and Fifo, are not copied and must stay alive.
    c->m_Config = *config;
    c->m_ConfigPtr = &c->m_Config;
    c->m_ClstIdx = config->ClusterIdx;
    const FrIfClusterType& cl = config->Cluster[config->ClusterIdx];
    FrGlobalTimeType& g = gFrGlobalTime[config->ClusterIdx];
    // Whole milliseconds, rounded down: 5000 us gives 5 and 5500 us also gives 5. A cycle shorter
    // than 1 ms is raised to 1, the smallest step the tick can count.
    const uint32 ms = cl.GdCycleInUs / 1000u;
    g.CycleTimeinMs = ms != 0u ? ms : 1u;
    g.CycleMax = cl.GCycleCountMax;
    c->m_MaxLpduCount = static_cast<uint16>(config->LPduCount);
    c->m_WakeupChannel = config->WakeUpChannel;
    // Empties the whole buffer array, not just the LPdus named in the row, so no frame survives
    // from an earlier configuration.
    for (auto& b : c->m_LpduBuffers) {
      b.m_BufferEmpty = true;
      b.m_LpduDisabled = false;
      b.m_SduLength = 0;
    }
    // Limited to the largest payload, since this length sizes the copies into and out of the NM
    // vector.
    c->m_NMVectorLength = cl.GNetworkManagementVectorLength <= FR_HWP_MAX_DATA ? cl.GNetworkManagementVectorLength
                                                                               : static_cast<uint8>(FR_HWP_MAX_DATA);
    c->m_NumStaticSlots = cl.GNumberOfStaticSlots;
    // Done here and not in InitController, so a later re-initialisation keeps the rings and the
    // entries can go on pointing at them.
    AllocateFifo(*c);
  }
  // Called after the section has ended because it makes an up-call. It also clears an error state,
  // so configuring is a way back to working hardware.
  SetHardwareState(hwId, FR_HARDWARE_STATE_NORMAL);
}

// Builds one ring per FIFO row. Pointer and count are reset first, so a configuration without
// FIFOs leaves a count of 0 and the map builder attaches none.
void Fr_Virtual_Driver::AllocateFifo(Fr_Virtual_Controller& c) {
  c.m_Fifo = nullptr;
  c.m_FifoCount = 0;
  if (c.m_Config.FifoCount == 0u || c.m_Config.Fifo == nullptr) return;
  c.m_Fifo = new FrFifo[c.m_Config.FifoCount]();
  c.m_FifoCount = c.m_Config.FifoCount;
  for (uint16 i = 0; i < c.m_FifoCount; ++i) {
    const Fr_FifoType& row = c.m_Config.Fifo[i];
    FrFifo& f = c.m_Fifo[i];
    // A depth of 0 becomes 1, so the ring has at least one slot for the read and write positions
    // to stand on.
    f.m_BufferDepth = row.FifoDepth != 0u ? row.FifoDepth : 1;
    f.m_Slots = new FrLpduBuffer[f.m_BufferDepth]();
    // Emptiness is tracked per slot, not by comparing positions: an empty slot at the read
    // position means that nothing is waiting.
    for (int s = 0; s < f.m_BufferDepth; ++s) f.m_Slots[s].m_BufferEmpty = true;
    f.m_AdmitWithoutMsgId = row.AdmitWithoutMsgId != FALSE;
    f.m_MsgIdMask = row.MsgIdMask;
    f.m_MsgIdMatch = row.MsgIdMatch;
    f.m_FrChannel = row.FrChannel;
    f.m_BaseCycle = row.BaseCycle;
    f.m_CycleRepetition = row.CycleRepetition;
  }
}

// Splits the LPdu table into a receive list and a transmit list, which the frame paths scan
// instead of the table. Callers hold the section, as both lists are rewritten in place, and the
// counts are stored last. It runs after any change to the rows.
void Fr_Virtual_Driver::StoreTxRxMapInfoPtr(Fr_Virtual_Controller& c) {
  uint16 rx = 0;
  uint16 tx = 0;
  const Fr_ControllerConfigType& cfg = c.m_Config;
  for (uint32 i = 0; i < cfg.LPduCount && cfg.LPduConfig != nullptr; ++i) {
    const Fr_LPduConfigType& row = cfg.LPduConfig[i];
    // This test is what lets the frame paths use m_LpduIdx as a buffer index without checking it
    // again.
    if (row.LpduIdx >= kFrMaxLpdus) continue;  // no buffer for it
    Fr_LpduInfo e{};
    e.m_SlotId = row.SlotId;
    e.m_BaseCycle = row.BaseCycle;
    e.m_CycleRepetition = row.CycleRepetition;
    e.m_LpduIdx = row.LpduIdx;
    e.m_ClstId = c.m_ClstIdx;
    e.m_Channel = cfg.FrPChannel;
    e.m_LSduLength = row.LSduLength;
    if (row.Direction == FR_RECEIVE_LPDU) {
      if (rx >= kFrMaxLpdus) continue;
      // The first FIFO whose first frame id range contains the slot takes the LPdu. With a range
      // of 10 to 20, slot 15 goes to the FIFO and slot 21 keeps its own buffer. Further ranges of
      // a FIFO row are not looked at.
      for (uint16 f = 0; f < c.m_FifoCount && e.m_FifoPtr == nullptr; ++f) {
        const Fr_FifoType& fr = cfg.Fifo[f];
        if (fr.RangeCount >= 1u && fr.FrameIdRange[0].FrameIdMin <= row.SlotId &&
            row.SlotId <= fr.FrameIdRange[0].FrameIdMax) {
          e.m_FifoPtr = &c.m_Fifo[f];
        }
      }
      c.m_RxLpdu[rx++] = e;
    } else {
      if (tx >= kFrMaxLpdus) continue;
      e.m_PayloadPreamble = row.PayloadPreamble != FALSE;
      c.m_TxLpdu[tx++] = e;
    }
  }
  c.m_RxLpduCount = rx;
  c.m_TxLpduCount = tx;
}

void Fr_Virtual_Driver::GetConfig(uint32 hwId, Fr_ControllerConfigType* config) {
  // Hands out a copy; the caller's structure stays untouched if the controller has no
  // configuration.
  Fr_Virtual_Controller* c = Configured(hwId);
  if (c != nullptr && config != nullptr) *config = c->m_Config;
}

// ---- POC ---------------------------------------------------------------------------------

void Fr_Virtual_Driver::ChangePoc(Fr_Virtual_Controller& c, Fr_POCStateType state) {
  // Before InitController has run, state changes are dropped without an up-call, so SetPOCState
  // has no effect on a controller that is merely configured.
  if (c.m_CtrlInitialized == FALSE) return;
  c.m_POCstatus.State = state;
  Fr_Hwp_EventData ev{};
  ev.pocState = state;
  UpCall(c, FR_HWP_EVENT_POCSTATE, ev);
}

// Brings a configured controller to READY. The row has to name the same cluster as the one given
// to ConfigureController. The rings built there are reused, so the row must also carry the FIFO
// table they were built from.
Std_ReturnType Fr_Virtual_Driver::InitController(uint32 hwId, const Fr_ControllerConfigType* row) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || row == nullptr || row->ClusterIdx != c->m_ClstIdx || row->Cluster == nullptr) return E_NOT_OK;
  {
    VECUAutoLock lock;
    c->m_Config = *row;
    for (uint32 i = 0; i < row->LPduCount && row->LPduConfig != nullptr; ++i) {
      const Fr_LPduConfigType& r = row->LPduConfig[i];
      if (r.LpduIdx >= kFrMaxLpdus) continue;
      c->m_LpduBuffers[r.LpduIdx].m_BufferEmpty = true;
      // A reconfigurable LPdu starts disabled: it neither sends nor delivers from its buffer until
      // ReconfigLPdu gives it a slot and enables it.
      c->m_LpduBuffers[r.LpduIdx].m_LpduDisabled = r.LpduReconfigurable != FALSE;
    }
  }
  // Has to come before the first ChangePoc, which does nothing while this is FALSE.
  c->m_CtrlInitialized = TRUE;
  ChangePoc(*c, FR_POCSTATE_CONFIG);
  {
    VECUAutoLock lock;
    // Rebuilt between CONFIG and READY, so the lists match the new row before communication can be
    // started.
    StoreTxRxMapInfoPtr(*c);
  }
  // Timer and halt flags return to their start values. The interrupt is off afterwards, so
  // EnableTimerIrq has to follow each initialisation.
  c->m_IsTimerStopped = FALSE;
  c->m_IsCtrlHalted = FALSE;
  c->m_timerReq = FALSE;
  c->m_IrqPending = FALSE;
  c->m_IrqEnabled = FALSE;
  ChangePoc(*c, FR_POCSTATE_READY);
  c->m_POCstatus.CHIHaltRequest = FALSE;
  c->m_POCstatus.Freeze = FALSE;
  // Starts the cluster's clock, last of all, once the lists are ready. The flag belongs to the
  // cluster, so the first controller initialised starts time for the others too, and the cycle
  // count is not reset.
  gFrGlobalTime[c->m_ClstIdx].Initialized = true;
  return E_OK;
}

void Fr_Virtual_Driver::SetPOCState(uint32 hwId, Fr_POCStateType state) {
  if (Fr_Virtual_Controller* c = Configured(hwId)) ChangePoc(*c, state);
}

// Passes through STARTUP, with an up-call for each of the two states, and settles at once: active
// if HwStatus was last given a true value, otherwise passive. A passive controller receives but
// does not send.
Std_ReturnType Fr_Virtual_Driver::StartComms(uint32 hwId) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  ChangePoc(*c, FR_POCSTATE_STARTUP);
  ChangePoc(*c, c->m_HwStateRegUpdated != FALSE ? FR_POCSTATE_NORMAL_ACTIVE : FR_POCSTATE_NORMAL_PASSIVE);
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::HaltComms(uint32 hwId) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  // The status flag is set before the state change, so an up-call that reads the POC status sees
  // it together with HALT. AbortComms differs in setting Freeze instead.
  c->m_POCstatus.CHIHaltRequest = TRUE;
  // Stops timer interrupts in Check_RaiseISR until InitController clears it; StartComms does not.
  c->m_IsCtrlHalted = TRUE;
  ChangePoc(*c, FR_POCSTATE_HALT);
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::AbortComms(uint32 hwId) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  c->m_POCstatus.Freeze = TRUE;
  c->m_IsCtrlHalted = TRUE;
  ChangePoc(*c, FR_POCSTATE_HALT);
  return E_OK;
}

// The pattern reaches the other configured controllers of the cluster at once, whatever their
// state. They get status flags but no up-call, while the sender goes through WAKEUP and ends in
// READY.
Std_ReturnType Fr_Virtual_Driver::Wakeup(uint32 hwId) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  ChangePoc(*c, FR_POCSTATE_WAKEUP);
  c->m_POCstatus.WakeupStatus = FR_WAKEUP_TRANSMITTED;
  for (uint32 i = 0; i < m_NumControllers; ++i) {
    Fr_Virtual_Controller& o = m_Controllers[i];
    // A controller that was added but never configured has no cluster yet.
    if (i == hwId || o.m_CtrlName[0] == '\0' || o.m_ConfigPtr == nullptr || o.m_ClstIdx != c->m_ClstIdx) continue;
    o.m_POCstatus.WakeupStatus = FR_WAKEUP_RECEIVED_WUP;
    // Bit 0 stands for channel A and bit 1 for channel B, so a controller on both channels gets 3.
    // The receiver's own channel decides, not the channel the sender chose.
    o.m_WakeupRxStatus = o.m_Config.FrPChannel == FR_CHANNEL_A ? 1u : o.m_Config.FrPChannel == FR_CHANNEL_B ? 2u : 3u;
  }
  ChangePoc(*c, FR_POCSTATE_READY);
  return E_OK;
}

// The channel is changed between CONFIG and READY, and the controller is left in READY whatever
// state it was in before, so a running one has to be started again.
Std_ReturnType Fr_Virtual_Driver::WakeupChannel(uint32 hwId, Fr_ChannelType channel) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  ChangePoc(*c, FR_POCSTATE_CONFIG);
  c->m_WakeupChannel = channel;
  ChangePoc(*c, FR_POCSTATE_READY);
  return E_OK;
}

// ---- Simple state ---------------------------------------------------------------------------

void Fr_Virtual_Driver::SetSynchronousFlag(uint32 hwId, boolean sync) {
  // The two fields are kept as opposites. Losing sync makes TransmitFrame refuse new frames,
  // ReceiveFrame report nothing from plain buffers, and GetTime lag one cycle behind.
  if (Fr_Virtual_Controller* c = Ctrl(hwId)) {
    c->m_Sync = sync != FALSE ? TRUE : FALSE;
    c->m_IsCtrlOutofSync = sync != FALSE ? FALSE : TRUE;
  }
}

// Sync is reported only in a normal state, so a flag set earlier stays hidden until communication
// has started.
boolean Fr_Virtual_Driver::GetSynchronousFlag(uint32 hwId) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  return c != nullptr && Normal(*c) && c->m_Sync != FALSE ? TRUE : FALSE;
}

Std_ReturnType Fr_Virtual_Driver::GetPOCStatus(uint32 hwId, Fr_POCStatusType* status) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c == nullptr || c->m_HwState == FR_HARDWARE_STATE_ERROR || status == nullptr) return E_NOT_OK;
  *status = c->m_POCstatus;
  return E_OK;
}

// Differs from GetPOCStatus in ignoring the hardware error state, so the status can still be
// inspected while an error is being simulated.
void Fr_Virtual_Driver::ReadPOCStatus(uint32 hwId, Fr_POCStatusType* status) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c != nullptr && status != nullptr) *status = c->m_POCstatus;
}

Std_ReturnType Fr_Virtual_Driver::SetSlotMode(uint32 hwId, Fr_SlotModeType mode) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c == nullptr || c->m_HwState == FR_HARDWARE_STATE_ERROR) return E_NOT_OK;
  c->m_POCstatus.SlotMode = mode;
  return E_OK;
}

// Needs no configuration and sends its up-call even when the state stays the same.
void Fr_Virtual_Driver::SetHardwareState(uint32 hwId, Fr_HardwareStateType state) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c == nullptr) return;
  c->m_HwState = state;
  Fr_Hwp_EventData ev{};
  ev.hwState = state;
  UpCall(*c, FR_HWP_EVENT_HARDWARESTATE, ev);
}

void Fr_Virtual_Driver::SetSlotStatus(uint32 hwId, Fr_SlotStatusType status) {
  if (Fr_Virtual_Controller* c = Ctrl(hwId)) c->m_SlotStatus = status;
}

void Fr_Virtual_Driver::GetHardwareState(uint32 hwId, Fr_HardwareStateType* state) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c != nullptr && state != nullptr) *state = c->m_HwState;
}

void Fr_Virtual_Driver::GetWakeChannel(uint32 hwId, Fr_ChannelType* channel) {
  Fr_Virtual_Controller* c = Ctrl(hwId);
  if (c != nullptr && channel != nullptr) *channel = c->m_WakeupChannel;
}

// Takes effect at the next StartComms; the current POC state is not changed here.
void Fr_Virtual_Driver::HwStatus(uint32 hwId, boolean active) {
  if (Fr_Virtual_Controller* c = Ctrl(hwId)) c->m_HwStateRegUpdated = active != FALSE ? TRUE : FALSE;
}

void Fr_Virtual_Driver::DropWrites(uint32 hwId, boolean drop) {
  if (Fr_Virtual_Controller* c = Ctrl(hwId)) c->m_DropWrites = drop != FALSE ? TRUE : FALSE;
}

void Fr_Virtual_Driver::DropReceive(uint32 hwId, boolean drop) {
  if (Fr_Virtual_Controller* c = Ctrl(hwId)) c->m_DropReceive = drop != FALSE ? TRUE : FALSE;
}

// Reports a fixed count of 2 for any usable controller; no start-up frames are simulated.
Std_ReturnType Fr_Virtual_Driver::StartUpFrames(uint32 hwId, uint8* count) {
  if (Usable(hwId) == nullptr || count == nullptr) return E_NOT_OK;
  *count = 2;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::ChannelStatus(uint32 hwId, uint16* a, uint16* b) {
  if (Usable(hwId) == nullptr || a == nullptr || b == nullptr) return E_NOT_OK;
  *a = 0x0081u;
  *b = 0x0081u;
  return E_OK;
}

// Simulated controllers share one cluster clock, so there is no drift to correct and both values
// are 0.
Std_ReturnType Fr_Virtual_Driver::ClockCorrection(uint32 hwId, sint16* rate, sint32* offset) {
  if (Usable(hwId) == nullptr || rate == nullptr || offset == nullptr) return E_NOT_OK;
  *rate = 0;
  *offset = 0;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::GetSyncFrameList(uint32 hwId, uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd,
                                                   uint16* bOdd) {
  if (Usable(hwId) == nullptr) return E_NOT_OK;
  // Clears the given number of entries, so each non-null list must hold at least size elements.
  // Null lists are skipped.
  for (uint16* list : {aEven, bEven, aOdd, bOdd}) {
    if (list != nullptr) std::memset(list, 0, size * sizeof(uint16));
  }
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::WakeupRxStatus(uint32 hwId, uint8* status) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || status == nullptr) return E_NOT_OK;
  *status = c->m_WakeupRxStatus;
  // Reading consumes the status: a second call gives 0 until another controller wakes the cluster.
  c->m_WakeupRxStatus = 0;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::GetNmVector(uint32 hwId, uint8* vector) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || vector == nullptr) return E_NOT_OK;
  VECUAutoLock lock;
  // The caller's buffer must hold the configured vector length. Copying and clearing share one
  // section, so a vector arriving in between cannot be wiped unread. Until a new one arrives,
  // further reads give zeros.
  std::memcpy(vector, c->m_NMVectorData, c->m_NMVectorLength);
  std::memset(c->m_NMVectorData, 0, sizeof c->m_NMVectorData);
  return E_OK;
}

// This and the next two calls have nothing to simulate and only tell whether the controller is
// usable.
Std_ReturnType Fr_Virtual_Driver::ColdStartInitiated(uint32 hwId) { return Usable(hwId) != nullptr ? E_OK : E_NOT_OK; }
Std_ReturnType Fr_Virtual_Driver::PrepareLpdu(uint32 hwId, uint16) { return Usable(hwId) != nullptr ? E_OK : E_NOT_OK; }
Std_ReturnType Fr_Virtual_Driver::AckTimerIrq(uint32 hwId, uint8) { return Usable(hwId) != nullptr ? E_OK : E_NOT_OK; }

// ---- Absolute timer and global time -------------------------------------------------------------
// One timer per controller: the timer index is not used.

Std_ReturnType Fr_Virtual_Driver::SetTimer(uint32 hwId, uint8, uint8 cycle, uint16 offset) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  c->m_cycle = cycle;
  c->m_offset = offset;
  // Undoes an earlier CancelTimer. Setting the timer again before it fires replaces the cycle and
  // offset of the outstanding request.
  c->m_IsTimerStopped = FALSE;
  c->m_timerReq = TRUE;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::CancelTimer(uint32 hwId, uint8) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  // The request itself stays recorded but is blocked; SetTimer is the way to run the timer again
  // without initialising the controller.
  c->m_IsTimerStopped = TRUE;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::EnableTimerIrq(uint32 hwId, uint8) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  // A timer set before this call is not lost: its request waits and fires at the next check made
  // in its cycle.
  c->m_IrqEnabled = TRUE;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::DisableTimerIrq(uint32 hwId, uint8) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr) return E_NOT_OK;
  c->m_IrqEnabled = FALSE;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::GeTimerIrqStatus(uint32 hwId, uint8, boolean* status) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || status == nullptr) return E_NOT_OK;
  *status = c->m_IrqPending;
  return E_OK;
}

// The macrotick does not run with the clock. It is 0 from the start of a cycle and takes a timer's
// offset when that timer fires. Out of sync, the cycle is reported one behind: 5 becomes 4, and 0
// becomes CycleMax.
Std_ReturnType Fr_Virtual_Driver::GetTime(uint32 hwId, uint8* cycle, uint16* macrotick) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || cycle == nullptr || macrotick == nullptr) return E_NOT_OK;
  VECUAutoLock lock;
  const FrGlobalTimeType& g = gFrGlobalTime[c->m_ClstIdx];
  *cycle = c->m_IsCtrlOutofSync != FALSE ? static_cast<uint8>(g.cycle == 0u ? g.CycleMax : g.cycle - 1u) : g.cycle;
  *macrotick = g.offset;
  return E_OK;
}

// Restarts the whole cluster at cycle 0, so the other controllers in it see the jump too.
void Fr_Virtual_Driver::ResetClock(uint32 hwId) {
  Fr_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr) return;
  VECUAutoLock lock;
  FrGlobalTimeType& g = gFrGlobalTime[c->m_ClstIdx];
  g.cycle = 0;
  g.offset = 0;
  g.tick = 0;
}

// ---- Frames -----------------------------------------------------------------------------------

Std_ReturnType Fr_Virtual_Driver::TransmitFrame(uint32 hwId, uint16 lpdu, const uint8* data, uint8 length,
                                                boolean fromAction) {
  // Configured and not Usable, so that a hardware error still produces a WRITE event with the
  // failed status before E_NOT_OK is returned.
  Fr_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || lpdu >= kFrMaxLpdus || (data == nullptr && length != 0u)) return E_NOT_OK;
  const unsigned n = length <= FR_HWP_MAX_DATA ? length : FR_HWP_MAX_DATA;
  Fr_Hwp_EventData ev = FrameRecord(lpdu, data, n, fromAction);
  if (c->m_HwState == FR_HARDWARE_STATE_ERROR) {
    ev.frame.writeStatus = FR_HWP_WRITE_NOTOK;
    UpCall(*c, FR_HWP_EVENT_WRITE, ev);
    return E_NOT_OK;
  }
  // Dropping applies to writes from the software alone; frames written by an action still pass.
  // The caller gets E_OK, and only the event tells that the frame went nowhere.
  if (c->m_DropWrites != FALSE && fromAction == FALSE) {
    ev.frame.writeStatus = FR_HWP_WRITE_DROPPED;
    UpCall(*c, FR_HWP_EVENT_WRITE, ev);
    return E_OK;
  }
  FrLpduBuffer& b = c->m_LpduBuffers[lpdu];
  // A disabled LPdu or a controller out of sync stores nothing. The event then carries the failed
  // status while the return value stays E_OK.
  if (!b.m_LpduDisabled && c->m_IsCtrlOutofSync == FALSE) {
    {
      VECUAutoLock lock;
      Store(b, data, n, fromAction);
    }
    // Announced before the send attempt below, so the WRITE event of a frame precedes its TX
    // event.
    ev.frame.writeStatus = FR_HWP_WRITE_OK;
    UpCall(*c, FR_HWP_EVENT_WRITE, ev);
    // Sends at once if the controller is active and the current cycle suits the LPdu; otherwise
    // the frame waits for a later tick. The section is released first, as this call takes its own.
    TransmitOnChannel(hwId);
    return E_OK;
  }
  ev.frame.writeStatus = FR_HWP_WRITE_NOTOK;
  UpCall(*c, FR_HWP_EVENT_WRITE, ev);
  return E_OK;
}

// Sends the waiting frames whose cycle pattern matches the cluster's present cycle. It is reached
// from Check_RaiseISR and from TransmitFrame, and the caller guarantees a valid hwId.
void Fr_Virtual_Driver::TransmitOnChannel(uint32 hwId) {
  Fr_Virtual_Controller& c = m_Controllers[hwId];
  if (c.m_ConfigPtr == nullptr || c.m_POCstatus.State != FR_POCSTATE_NORMAL_ACTIVE) return;
  const uint8 cycle = gFrGlobalTime[c.m_ClstIdx].cycle;
  for (uint16 i = 0; i < c.m_TxLpduCount; ++i) {
    const Fr_LpduInfo& e = c.m_TxLpdu[i];
    if (e.m_ClstId != c.m_ClstIdx || !CycleMatches(cycle, e.m_CycleRepetition, e.m_BaseCycle)) continue;
    // Every tick looks at every due entry: the section is taken only for a
    // buffer that holds a frame (and the test is made again under it).
    if (c.m_LpduBuffers[e.m_LpduIdx].m_BufferEmpty) continue;
    VECUAutoLock lock;
    FrLpduBuffer& b = c.m_LpduBuffers[e.m_LpduIdx];
    if (b.m_BufferEmpty || b.m_LpduDisabled) continue;
    const unsigned length = static_cast<unsigned>(b.m_SduLength);
    const Fr_Hwp_EventData ev = FrameRecord(e.m_LpduIdx, b.m_Data, length, b.m_FromAction);
    // The sender's TX event comes before the RX events of the receivers, all within the one
    // section.
    UpCall(c, FR_HWP_EVENT_TX, ev);
    ReceiveDataOnChannel(e.m_SlotId, e.m_ClstId, cycle, &b, e.m_Channel, e.m_PayloadPreamble,
                         static_cast<uint16>(length));
    // Emptied after delivery because the receivers copy straight from this buffer. It makes the
    // send happen once, and TxLpduStatus reads it as transmitted.
    b.m_BufferEmpty = true;
  }
}

// Takes a vector from a static slot with the preamble set, and only from a frame long enough: with
// a vector length of 8, a 16-byte frame gives its first 8 bytes and a 6-byte frame is ignored. The
// newest vector replaces the one before.
void Fr_Virtual_Driver::UpdateNmVector(Fr_Virtual_Controller& c, const Fr_LpduInfo& entry, const uint8* data,
                                       unsigned length, bool preamble) {
  if (entry.m_SlotId <= c.m_NumStaticSlots && preamble && c.m_NMVectorLength != 0u && length >= c.m_NMVectorLength) {
    std::memcpy(c.m_NMVectorData, data, c.m_NMVectorLength);
  }
}

// Returns whether the frame passed the filter, which callers use to decide on the RX event. The
// section must be held, and the entry must have a FIFO.
bool Fr_Virtual_Driver::StoreInFifo(Fr_Virtual_Controller& c, const Fr_LpduInfo& entry, const uint8* data,
                                    unsigned length, bool preamble) {
  FrFifo& f = *entry.m_FifoPtr;
  bool admit = f.m_AdmitWithoutMsgId;
  // A message id is read only from a dynamic slot with the preamble set and at least two bytes;
  // without one, just m_AdmitWithoutMsgId can let the frame in.
  if (!admit && preamble && entry.m_SlotId > c.m_NumStaticSlots && length >= 2u) {
    // High byte first. With mask 0xFF00 and match 0x1200, the bytes 0x12 0x34 form 0x1234 and are
    // admitted, since the low byte is masked out; 0x1334 differs under the mask and is refused. A
    // mask of 0 admits any id.
    const uint16 msgId = static_cast<uint16>((data[0] << 8) | data[1]);
    admit = ((msgId ^ f.m_MsgIdMatch) & f.m_MsgIdMask) == 0u;
  }
  if (!admit) return false;
  // A full ring is overwritten.
  Store(f.m_Slots[f.m_Write], data, length, FALSE);
  f.m_Write = f.m_Write + 1 < f.m_BufferDepth ? f.m_Write + 1 : 0;
  return true;
}

// Offers one frame to all controllers in a normal state, the sender included if it has a matching
// receive entry. Cluster, channel, cycle and slot must all agree. TransmitOnChannel calls it with
// the section held, so the stores here take none.
void Fr_Virtual_Driver::ReceiveDataOnChannel(uint16 txSlotId, uint8 txClstIdx, uint8 txCycle,
                                             const FrLpduBuffer* txLpduPtr, Fr_ChannelType txChannel,
                                             bool payloadPreamble, uint16 txLength) {
  for (uint32 r = 0; r < m_NumControllers; ++r) {
    Fr_Virtual_Controller& c = m_Controllers[r];
    if (c.m_CtrlName[0] == '\0' || c.m_ConfigPtr == nullptr || !Normal(c)) continue;
    for (uint16 i = 0; i < c.m_RxLpduCount; ++i) {
      const Fr_LpduInfo& e = c.m_RxLpdu[i];
      if (e.m_ClstId != txClstIdx || !ChannelsMatch(e.m_Channel, txChannel) ||
          !CycleMatches(txCycle, e.m_CycleRepetition, e.m_BaseCycle) || e.m_SlotId != txSlotId) {
        continue;
      }
      // A receive LPdu keeps no frame longer than its configured length.
      if (txLength > e.m_LSduLength) continue;
      // Comes before the drop test, so the NM vector is updated even while reception is being
      // dropped.
      UpdateNmVector(c, e, txLpduPtr->m_Data, txLength, payloadPreamble);
      // With reception dropped, the RX event is still sent but nothing is stored, so ReceiveFrame
      // will not find the frame.
      bool report = c.m_DropReceive != FALSE;
      if (!report) {
        if (e.m_FifoPtr == nullptr) {
          Store(c.m_LpduBuffers[e.m_LpduIdx], txLpduPtr->m_Data, txLength, txLpduPtr->m_FromAction);
          // The FIFO applies its own channel and cycle filter on top of the entry's. A frame it
          // refuses causes no RX event.
          report = true;
        } else if (ChannelsMatch(e.m_FifoPtr->m_FrChannel, txChannel) &&
                   CycleMatches(txCycle, e.m_FifoPtr->m_CycleRepetition, e.m_FifoPtr->m_BaseCycle)) {
          report = StoreInFifo(c, e, txLpduPtr->m_Data, txLength, payloadPreamble);
        }
      }
      if (report) {
        UpCall(c, FR_HWP_EVENT_RX, FrameRecord(e.m_LpduIdx, txLpduPtr->m_Data, txLength, txLpduPtr->m_FromAction));
      }
    }
  }
}

// Places a frame directly in a receive LPdu, as if it had come from the bus. Slot, channel and
// cycle are not checked and the drop flag is not consulted, but the normal state, the configured
// length and the FIFO's message id filter still apply.
void Fr_Virtual_Driver::InjectRx(uint32 hwId, uint16 lpdu, const uint8* data, uint8 length, boolean payloadPreamble) {
  Fr_Virtual_Controller* c = Configured(hwId);
  if (c == nullptr || !Normal(*c) || (data == nullptr && length != 0u)) return;
  const unsigned n = length <= FR_HWP_MAX_DATA ? length : FR_HWP_MAX_DATA;
  const bool preamble = payloadPreamble != FALSE;
  for (uint16 i = 0; i < c->m_RxLpduCount; ++i) {
    const Fr_LpduInfo& e = c->m_RxLpdu[i];
    // A match also proves that lpdu is below kFrMaxLpdus, as the list holds no larger index.
    if (e.m_LpduIdx != lpdu || n > e.m_LSduLength) continue;
    bool stored = false;
    {
      VECUAutoLock lock;
      UpdateNmVector(*c, e, data, n, preamble);
      if (e.m_FifoPtr == nullptr) {
        Store(c->m_LpduBuffers[lpdu], data, n, TRUE);
        stored = true;
      } else {
        stored = StoreInFifo(*c, e, data, n, preamble);
      }
    }
    // Sent after the section has been left, unlike the RX event of a transmitted frame.
    if (stored) UpCall(*c, FR_HWP_EVENT_RX, FrameRecord(lpdu, data, n, TRUE));
  }
}

Std_ReturnType Fr_Virtual_Driver::ReceiveFrame(uint32 hwId, uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status,
                                               uint8* length, Fr_SlotStatusType* slotStatus) {
  Fr_Virtual_Controller* c = Configured(hwId);
  // Slot status is filled in before the checks, so a caller gets it even when the call fails on a
  // hardware error.
  if (slotStatus != nullptr && c != nullptr) {
    *slotStatus = c->m_SlotStatus == FR_SLOT_STATUS_ERROR ? FR_SLOT_STATUS_ERROR : FR_SLOT_STATUS_OK;
  }
  if (c == nullptr || c->m_HwState == FR_HARDWARE_STATE_ERROR) return E_NOT_OK;
  if (data == nullptr || status == nullptr || length == nullptr) return E_NOT_OK;
  // An LPdu without a receive entry leaves status and length as the caller set them, and the
  // result is still E_OK.
  for (uint16 i = 0; i < c->m_RxLpduCount; ++i) {
    const Fr_LpduInfo& e = c->m_RxLpdu[i];
    if (e.m_LpduIdx != lpdu) continue;
    VECUAutoLock lock;
    if (e.m_FifoPtr != nullptr) {
      FrFifo& f = *e.m_FifoPtr;
      FrLpduBuffer& s = f.m_Slots[f.m_Read];
      if (s.m_BufferEmpty) {
        *status = FR_NOT_RECEIVED;
        *length = 0;
        continue;
      }
      // The caller's buffer has to take up to FR_HWP_MAX_DATA bytes; its size is not passed in.
      std::memcpy(data, s.m_Data, static_cast<std::size_t>(s.m_SduLength));
      *length = static_cast<uint8>(s.m_SduLength);
      s.m_BufferEmpty = true;
      f.m_Read = f.m_Read + 1 < f.m_BufferDepth ? f.m_Read + 1 : 0;
      *status = f.m_Slots[f.m_Read].m_BufferEmpty ? FR_RECEIVED : FR_RECEIVED_MORE_DATA_AVAILABLE;
      continue;
    }
    FrLpduBuffer& b = c->m_LpduBuffers[lpdu];
    if (b.m_BufferEmpty || b.m_LpduDisabled || c->m_IsCtrlOutofSync != FALSE) {
      *status = FR_NOT_RECEIVED;
      *length = 0;
      continue;
    }
    std::memcpy(data, b.m_Data, static_cast<std::size_t>(b.m_SduLength));
    *length = static_cast<uint8>(b.m_SduLength);
    // A frame can be read once; the next call reports FR_NOT_RECEIVED until another arrives.
    b.m_BufferEmpty = true;
    *status = FR_RECEIVED;
  }
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::TxLpduStatus(uint32 hwId, uint16 lpdu, Fr_TxLPduStatusType* status,
                                               Fr_SlotStatusType* slot) {
  Fr_Virtual_Controller* c = Configured(hwId);
  if (slot != nullptr && c != nullptr) {
    *slot = c->m_SlotStatus == FR_SLOT_STATUS_ERROR ? FR_SLOT_STATUS_ERROR : FR_SLOT_STATUS_OK;
  }
  // The status is derived from the buffer's empty flag alone, so an LPdu that was never written or
  // was cancelled also reads as transmitted.
  if (c == nullptr || c->m_HwState == FR_HARDWARE_STATE_ERROR || lpdu >= kFrMaxLpdus || status == nullptr) {
    return E_NOT_OK;
  }
  *status = c->m_LpduBuffers[lpdu].m_BufferEmpty ? FR_TRANSMITTED : FR_NOT_TRANSMITTED;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::CancelTx(uint32 hwId, uint16 lpdu) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || lpdu >= kFrMaxLpdus) return E_NOT_OK;
  VECUAutoLock lock;
  c->m_LpduBuffers[lpdu].m_BufferEmpty = true;
  return E_OK;
}

Std_ReturnType Fr_Virtual_Driver::DisableLpdu(uint32 hwId, uint16 lpdu) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || lpdu >= kFrMaxLpdus) return E_NOT_OK;
  VECUAutoLock lock;
  // The stored frame is kept but held back: TransmitOnChannel skips it and ReceiveFrame reports
  // nothing from the buffer. ReconfigLPdu lifts this.
  c->m_LpduBuffers[lpdu].m_LpduDisabled = true;
  return E_OK;
}

// Gives an LPdu a new slot, cycle pattern and length at run time. lpdu selects the buffer and row
// selects the table entry; the two are checked separately.
Std_ReturnType Fr_Virtual_Driver::ReconfigLPdu(uint32 hwId, uint16 lpdu, uint16 frameId, Fr_ChannelType channel,
                                               uint8 repetition, uint8 offset, uint8 payloadLength, uint16,
                                               uint16 row) {
  Fr_Virtual_Controller* c = Usable(hwId);
  if (c == nullptr || lpdu >= kFrMaxLpdus || c->m_Config.LPduConfig == nullptr || row >= c->m_Config.LPduCount) {
    return E_NOT_OK;
  }
  VECUAutoLock lock;
  FrLpduBuffer& b = c->m_LpduBuffers[lpdu];
  // Disabled while its row and the lists change, and enabled again at the end, which is also how a
  // reconfigurable LPdu first comes into use.
  b.m_LpduDisabled = true;
  // The generated row is shared with the driver: the header CRC is not kept.
  Fr_LPduConfigType& r = c->m_Config.LPduConfig[row];
  r.FrIfChannel = channel;
  r.LSduLength = payloadLength;
  r.SlotId = frameId;
  r.CycleRepetition = repetition;
  r.BaseCycle = offset;
  // The frame paths work from the lists and not from the rows, so without this rebuild the new
  // slot would have no effect.
  StoreTxRxMapInfoPtr(*c);
  b.m_LpduDisabled = false;
  return E_OK;
}

// ---- Hardware objects and provider -------------------------------------------------------------

Fr_VirtualHw::Fr_VirtualHw(Fr_Hwp_UpCall upCall, int context, uint32 hwId) : Fr_Hw(upCall, context) {
  // The fallback text is for an id outside the table; AddController then registers nothing.
  m_Name = hwId < kFrMaxControllers ? Names[hwId] : "?";
  m_HwId = hwId;
  // Makes the controller visible to the driver. Creating a second object for the same id redirects
  // the up-calls to the newer one.
  Fr_Virtual.AddController(hwId, m_Name, upCall, context);
}

// Defines one Fr_VirtualHw method that calls the driver. params and args are passed in their own
// parentheses so their commas do not split the macro arguments, and args must begin with m_HwId.
#define FR_FORWARD(ret, op, target, params, args) \
  ret Fr_VirtualHw::op params { return Fr_Virtual.target args; }
// Interface names and driver names often differ, and two may share a target: StartCommunication
// and StartNormalOperation both end in StartComms.
FR_FORWARD(void, Configure, ConfigureController, (const Fr_ControllerConfigType* config), (m_HwId, config))
FR_FORWARD(void, GetFrCtrlConfig, GetConfig, (Fr_ControllerConfigType * config), (m_HwId, config))
FR_FORWARD(void, SetSynchronousFlag, SetSynchronousFlag, (boolean sync), (m_HwId, sync))
FR_FORWARD(boolean, GetSynchronousFlag, GetSynchronousFlag, (), (m_HwId))
FR_FORWARD(Std_ReturnType, GetFrCtrlPOCStatus, GetPOCStatus, (Fr_POCStatusType * status), (m_HwId, status))
FR_FORWARD(void, ReadFrCtrlPOCStatus, ReadPOCStatus, (Fr_POCStatusType * status), (m_HwId, status))
FR_FORWARD(Std_ReturnType, SetFrCtrlSlotMode, SetSlotMode, (Fr_SlotModeType mode), (m_HwId, mode))
FR_FORWARD(void, SetFrCtrlHardwareState, SetHardwareState, (Fr_HardwareStateType state), (m_HwId, state))
FR_FORWARD(void, SetFrCtrlSlotStatus, SetSlotStatus, (Fr_SlotStatusType status), (m_HwId, status))
FR_FORWARD(void, GetFrCtrlHardwareState, GetHardwareState, (Fr_HardwareStateType * state), (m_HwId, state))
FR_FORWARD(void, SetFrCtrlPOCState, SetPOCState, (Fr_POCStateType state), (m_HwId, state))
FR_FORWARD(Std_ReturnType, StartCommunication, StartComms, (), (m_HwId))
FR_FORWARD(Std_ReturnType, HaltCommunication, HaltComms, (), (m_HwId))
FR_FORWARD(Std_ReturnType, AbortCommunication, AbortComms, (), (m_HwId))
FR_FORWARD(Std_ReturnType, SendWakup, Wakeup, (), (m_HwId))
FR_FORWARD(Std_ReturnType, SetWakupChannel, WakeupChannel, (Fr_ChannelType channel), (m_HwId, channel))
FR_FORWARD(void, GetWakeupChannel, GetWakeChannel, (Fr_ChannelType * channel), (m_HwId, channel))
FR_FORWARD(Std_ReturnType, NumStartupFrames, StartUpFrames, (uint8 * count), (m_HwId, count))
FR_FORWARD(Std_ReturnType, GetChannelStatus, ChannelStatus, (uint16 * a, uint16* b), (m_HwId, a, b))
FR_FORWARD(Std_ReturnType, GetClockCorrection, ClockCorrection, (sint16 * rate, sint32* offset), (m_HwId, rate, offset))
FR_FORWARD(Std_ReturnType, SetAbsoluteTimer, SetTimer, (uint8 timer, uint8 cycle, uint16 offset),
           (m_HwId, timer, cycle, offset))
FR_FORWARD(Std_ReturnType, FrInitController, InitController, (const Fr_ControllerConfigType* config), (m_HwId, config))
FR_FORWARD(Std_ReturnType, TransmitLpdu, TransmitFrame,
           (uint16 lpdu, const uint8* data, uint8 length, boolean fromAction), (m_HwId, lpdu, data, length, fromAction))
FR_FORWARD(void, InjectRxLpdu, InjectRx, (uint16 lpdu, const uint8* data, uint8 length, boolean preamble),
           (m_HwId, lpdu, data, length, preamble))
FR_FORWARD(Std_ReturnType, ReceiveLpdu, ReceiveFrame,
           (uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status, uint8* length, Fr_SlotStatusType* slot),
           (m_HwId, lpdu, data, status, length, slot))
FR_FORWARD(void, ModifyHwStatusReg, HwStatus, (boolean active), (m_HwId, active))
FR_FORWARD(Std_ReturnType, ColdStart, ColdStartInitiated, (), (m_HwId))
FR_FORWARD(Std_ReturnType, StartNormalOperation, StartComms, (), (m_HwId))
FR_FORWARD(Std_ReturnType, CancelAbsoluteTimer, CancelTimer, (uint8 timer), (m_HwId, timer))
FR_FORWARD(Std_ReturnType, EnableAbsoluteTimerIrq, EnableTimerIrq, (uint8 timer), (m_HwId, timer))
FR_FORWARD(Std_ReturnType, DisableAbsoluteTimerIrq, DisableTimerIrq, (uint8 timer), (m_HwId, timer))
FR_FORWARD(Std_ReturnType, AckAbsoluteTimerIrq, AckTimerIrq, (uint8 timer), (m_HwId, timer))
FR_FORWARD(Std_ReturnType, GetAbsoluteTimerIrqStatus, GeTimerIrqStatus, (uint8 timer, boolean* status),
           (m_HwId, timer, status))
FR_FORWARD(Std_ReturnType, GetGlobalTime, GetTime, (uint8 * cycle, uint16* macrotick), (m_HwId, cycle, macrotick))
FR_FORWARD(void, ResetFrClock, ResetClock, (), (m_HwId))
FR_FORWARD(Std_ReturnType, CheckTxLpduStatus, TxLpduStatus,
           (uint16 lpdu, Fr_TxLPduStatusType* status, Fr_SlotStatusType* slot), (m_HwId, lpdu, status, slot))
FR_FORWARD(Std_ReturnType, CancelTxLpdu, CancelTx, (uint16 lpdu), (m_HwId, lpdu))
FR_FORWARD(Std_ReturnType, PrepareLpdu, PrepareLpdu, (uint16 lpdu), (m_HwId, lpdu))
FR_FORWARD(Std_ReturnType, DisableLpdu, DisableLpdu, (uint16 lpdu), (m_HwId, lpdu))
FR_FORWARD(Std_ReturnType, GetNmVector, GetNmVector, (uint8 * vector), (m_HwId, vector))
FR_FORWARD(Std_ReturnType, ReconfigLPdu, ReconfigLPdu,
           (uint16 lpdu, uint16 frameId, Fr_ChannelType channel, uint8 repetition, uint8 offset, uint8 payloadLength,
            uint16 headerCRC, uint16 row),
           (m_HwId, lpdu, frameId, channel, repetition, offset, payloadLength, headerCRC, row))
FR_FORWARD(Std_ReturnType, GetWakeupRxStatus, WakeupRxStatus, (uint8 * status), (m_HwId, status))
FR_FORWARD(Std_ReturnType, GetSyncFrameList, GetSyncFrameList,
           (uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd, uint16* bOdd),
           (m_HwId, size, aEven, bEven, aOdd, bOdd))
FR_FORWARD(void, SetFrCtrlDropWrites, DropWrites, (boolean drop), (m_HwId, drop))
FR_FORWARD(void, SetFrCtrlDropReceive, DropReceive, (boolean drop), (m_HwId, drop))
#undef FR_FORWARD

Fr_HwProvider* Fr_Virtual_HwProviderPtr = nullptr;

// Publishes the object through the global pointer. That pointer has a constant initialiser, set
// before constructors run, so it cannot overwrite this value later.
Fr_Virtual_HwProvider::Fr_Virtual_HwProvider() { Fr_Virtual_HwProviderPtr = this; }
bool Fr_Virtual_HwProvider::IsHardwareHere(uint32 HwId) { return Fr_Virtual.IsControllerPresent(HwId); }
bool Fr_Virtual_HwProvider::IsHardwarePresent(uint32 HwId) { return Fr_Virtual.IsControllerPresent(HwId); }
Fr_Hw* Fr_Virtual_HwProvider::GetHardware(Fr_Hwp_UpCall UpCall, int Context, uint32 HwId) {
  // The presence test also initialises the driver on first use, so the constructor below finds it
  // ready.
  if (HwId >= kFrMaxControllers || !Fr_Virtual.IsControllerPresent(HwId)) return nullptr;
  VECUAutoLock lock;  // the heap is taken only inside the section
  // The provider keeps no pointer to the new object; it passes to the caller.
  return new Fr_VirtualHw(UpCall, Context, HwId);
}

namespace {
// Nothing refers to this object by name. Its constructor does the work during static
// initialisation, and the order macro places it among the other global objects.
VECU_INIT_ORDER(VECU_INIT_FR_CLUSTER) Fr_Virtual_HwProvider Fr_Virtual_HwProviderObject;
}  // namespace
