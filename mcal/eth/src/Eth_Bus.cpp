/*
 * Keeps a fixed array of simulated Ethernet controllers, each with its own transmit buffers,
 * receive ring, address filter and counters, and lets a tool inject frames, drops and errors. A
 * controller must be configured before frames can move. To send, a caller claims a transmit
 * buffer, fills in the payload and queues it; the sender side then copies the frame out and
 * reports it as transmitted, which frees the buffer or leaves it waiting for a confirmation poll.
 * Received frames enter a ring and leave either through an immediate interrupt upcall or through a
 * poll followed by a release. Buffer state is changed under VECUAutoLock, while the upcalls are
 * made after the lock scope has closed. The abstract controller at the end only forwards to the
 * driver under its hardware id.
 */
#include "Eth_Bus.h"

#include <cstring>

#include "VirtualDevice.h"

namespace {

const uint8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8 kZero[6] = {};

bool SameAddr(const uint8* a, const uint8* b) { return std::memcmp(a, b, 6) == 0; }

void WriteHeader(uint8* data, const uint8* dst, const uint8* src, Eth_FrameType type) {
  std::memcpy(data, dst, 6);
  std::memcpy(data + 6, src, 6);
  // The type goes high byte first, as on the wire: 0x0800 becomes 0x08, then 0x00.
  data[12] = static_cast<uint8>(type >> 8);
  data[13] = static_cast<uint8>(type & 0xFFu);
}

// Takes no lock itself, so callers must hold it. The capacity in m_TxBufferLen stays, because only
// CreateBuffers sets it.
void FreeTx(Eth_Bus_TxBuffer& b) {
  b.m_TxBufferInUse = FALSE;
  b.m_DataTransmitted = FALSE;
  b.m_DataReadyForTransmission = FALSE;
  b.m_TxConfirmation = FALSE;
  std::memset(b.m_TxData, 0, sizeof b.m_TxData);
}

}  // namespace

// Ids below 10 and ids from 10 up differ in the first byte, so the last byte can restart at 0. Id
// 3 starts with 0x01 and ends in 3; id 12 starts with 0x02 and ends in 2.
void Eth_DefaultPhyAddr(uint32 hwId, uint8* out) {
  const uint8 base[6] = {hwId < 10u ? uint8{0x01} : uint8{0x02}, 0x11, 0x22, 0x33, 0x44, 0x00};
  std::memcpy(out, base, 6);
  out[5] = static_cast<uint8>(hwId < 10u ? hwId : hwId - 10u);
}

// ---- Records and guards ------------------------------------------------------------

void Eth_Bus_Driver::CreateControllers() {
  m_NumControllers = kMaxControllers;
  for (auto& c : m_Controllers) {
    c = Eth_Bus_Controller{};
    // A counter that nobody has written reads back as all ones, not as zero.
    for (auto& v : c.m_DropCounterList) v = 0xFFFFFFFFu;
    for (auto& v : c.m_Statistics) v = 0xFFFFFFFFu;
  }
}

// The weaker of the two guards: it checks only that the controller exists, not its state. Calls
// that must work before configuration, such as ConfigureController and the drop switches, use it.
Eth_Bus_Controller* Eth_Bus_Driver::Known(uint32 hwId) {
  if (!Attempted() || hwId >= m_NumControllers) return nullptr;
  return &m_Controllers[hwId];
}

// The state must be exactly ETH_STATE_INIT; any other value, ETH_STATE_ACTIVE included, makes
// Ready return null and the calls built on it refuse.
bool Eth_Bus_Driver::IsReady(const Eth_Bus_Controller& c) {
  return c.m_HwState != ETH_HARDWARE_STATE_ERROR && c.m_CtrlState == ETH_STATE_INIT && c.m_Configured;
}

Eth_Bus_Controller* Eth_Bus_Driver::Ready(uint32 hwId) {
  Eth_Bus_Controller* c = Known(hwId);
  return c != nullptr && IsReady(*c) ? c : nullptr;
}

// Whether a controller takes frames from the wire at all.
bool Eth_Bus_Driver::Takes(const Eth_Bus_Controller& c) {
  // An injected frame error therefore blocks reception from the wire until ETH_ERR_NORMAL is set
  // again. InjectReceive tests IsReady instead, so neither the mode nor a frame error stops a
  // tool's frame.
  return c.m_HwState == ETH_HARDWARE_STATE_NORMAL && c.m_CtrlMode == ETH_MODE_ACTIVE &&
         c.m_FrameError == ETH_ERR_NORMAL && c.m_Configured;
}

void Eth_Bus_Driver::AddController(uint32 hwId, const char* name, const uint8* phy_addr, Eth_Hwp_UpCall upCall,
                                   uint32 context) {
  // The answer is discarded; the call is made for its effect, and m_Initialised is read only after
  // it.
  if (!Attempted()) (void)IsControllerPresent(hwId);
  if (!m_Initialised || hwId >= m_NumControllers) return;
  Eth_Bus_Controller& c = m_Controllers[hwId];
  c.m_CtrlName = name;
  c.m_UpCall = upCall;
  c.m_UpCallContext = context;
  // With m_StoreAddress off, the caller's address is ignored and the record keeps the one it has.
  if (m_StoreAddress && phy_addr != nullptr) std::memcpy(c.m_CtrlPhyAddr, phy_addr, 6);
}

// ---- Configuration and state ---------------------------------------------------------

namespace {

// Creates (or, with the same counts, reuses) the buffers; the worker may
// still hold old ones, so they are never released. Under the lock.
void CreateBuffers(Eth_Bus_Controller& c) {
  const Eth_ControllerConfigType& cfg = c.m_Config;
  // A configured count of zero gives a null array together with a count of zero, so the loops
  // below never touch the pointer.
  if (c.m_TxBuffer == nullptr || c.m_NumTx != cfg.NumTxBuffers) {
    c.m_TxBuffer = cfg.NumTxBuffers != 0u ? new Eth_Bus_TxBuffer[cfg.NumTxBuffers] : nullptr;
    c.m_NumTx = cfg.NumTxBuffers;
  }
  if (c.m_RxBuffer == nullptr || c.m_NumRx != cfg.NumRxBuffers) {
    c.m_RxBuffer = cfg.NumRxBuffers != 0u ? new Eth_Bus_RxBuffer[cfg.NumRxBuffers] : nullptr;
    c.m_NumRx = cfg.NumRxBuffers;
  }
  for (unsigned i = 0; i < c.m_NumTx; ++i) {
    // Reused buffers are wiped too, which ends every claim and discards every queued frame. The
    // capacity has to be set after this, since it is wiped as well.
    std::memset(&c.m_TxBuffer[i], 0, sizeof c.m_TxBuffer[i]);
    // Capping the capacity at the storage size is what lets later code compare a length with
    // m_TxBufferLen alone before copying.
    c.m_TxBuffer[i].m_TxBufferLen = cfg.TxBufSize <= ETH_FRAME_STORAGE ? cfg.TxBufSize : ETH_FRAME_STORAGE;
  }
  for (unsigned i = 0; i < c.m_NumRx; ++i) {
    std::memset(&c.m_RxBuffer[i], 0, sizeof c.m_RxBuffer[i]);
    // All receive buffers get the same capacity, so ReceiveAt and InjectReceive can check a frame
    // against buffer 0 on behalf of the whole ring.
    c.m_RxBuffer[i].m_RxBufferLen = cfg.RxBufSize <= ETH_FRAME_STORAGE ? cfg.RxBufSize : ETH_FRAME_STORAGE;
  }
  c.m_RxFrameCount = 0;
  c.m_NextRxDataIdx = 0;
}

void UpCallState(const Eth_Bus_Controller& c, Eth_StateType state) {
  Eth_Hwp_EventData ev{};
  ev.state = state;
  c.UpCall(ETH_HWP_EVENT_CONTROLLER_STATUS, &ev, 0);
}

}  // namespace

void Eth_Bus_Driver::ConfigureController(uint32 hwId, const Eth_ControllerConfigType* config) {
  Eth_Bus_Controller* c = Known(hwId);
  // A controller in hardware error cannot be configured; SetHardwareState has to lift the error
  // first.
  if (c == nullptr || config == nullptr || c->m_HwState == ETH_HARDWARE_STATE_ERROR) return;
  {
    VECUAutoLock lock;
    c->m_CtrlEnabled = FALSE;
    // Must come before CreateBuffers, which takes counts and sizes from the stored copy and not
    // from the argument.
    c->m_Config = *config;
    CreateBuffers(*c);
    c->m_Configured = true;
    c->m_CtrlState = ETH_STATE_INIT;
    c->m_Counter = 0;
  }
  // Called after the lock scope ends, so the receiver of the event does not run inside the
  // section.
  UpCallState(*c, ETH_STATE_INIT);
}

// Works only on a configured controller, since Ready demands it. Address, filter and mode are
// kept; buffers, ring position and the counter start afresh.
Std_ReturnType Eth_Bus_Driver::InitController(uint8 hwId) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr) return E_NOT_OK;
  {
    VECUAutoLock lock;
    c->m_CtrlEnabled = FALSE;
    // With unchanged counts this allocates nothing and only clears the existing arrays.
    CreateBuffers(*c);
    c->m_CtrlState = ETH_STATE_ACTIVE;
    c->m_Counter = 0;
  }
  UpCallState(*c, ETH_STATE_ACTIVE);
  return E_OK;
}

// Uses Known, so the state can be read before configuration. For an unknown controller the output
// is left as it was.
void Eth_Bus_Driver::GetControllerState(uint8 hwId, Eth_StateType* state) {
  Eth_Bus_Controller* c = Known(hwId);
  if (c != nullptr && state != nullptr) *state = c->m_CtrlState;
}

// Sets the state directly: no buffers are touched and no event is raised, unlike in
// ConfigureController and InitController.
void Eth_Bus_Driver::SetControllerState(uint8 hwId, Eth_StateType state) {
  if (Eth_Bus_Controller* c = Known(hwId)) c->m_CtrlState = state;
}

void Eth_Bus_Driver::SetHardwareState(uint32 hwId, Eth_HardwareStateType hwstate) {
  // Readiness is deliberately not required here, as this is the way out of
  // ETH_HARDWARE_STATE_ERROR, in which Ready returns null.
  if (!m_Initialised || hwId >= m_NumControllers) return;
  Eth_Bus_Controller& c = m_Controllers[hwId];
  c.m_HwState = hwstate;
  Eth_Hwp_EventData ev{};
  ev.hwState = hwstate;
  c.UpCall(ETH_HWP_EVENT_HARDWARESTATE, &ev, 0);
}

void Eth_Bus_Driver::ResetBuffers(Eth_Bus_Controller& c) {
  VECUAutoLock lock;
  // Does nothing while the controller is enabled. ProvideTransmitBuffer calls this first, so on a
  // disabled controller each new claim frees the earlier ones: two claims in a row both return
  // buffer 0.
  if (c.m_CtrlEnabled != FALSE) return;
  for (unsigned i = 0; i < c.m_NumTx; ++i) {
    if (c.m_TxBuffer[i].m_TxBufferInUse != FALSE) FreeTx(c.m_TxBuffer[i]);
  }
  for (unsigned i = 0; i < c.m_NumRx; ++i) {
    Eth_Bus_RxBuffer& b = c.m_RxBuffer[i];
    if (b.m_RxBufferInUse != FALSE) {
      b.m_RxBufferInUse = FALSE;
      std::memset(&b.m_RxFrame.frame, 0, sizeof b.m_RxFrame.frame);
    }
  }
  // Count and read position go back to zero together with the in-use flags; StoreRx computes its
  // slot from these two and refuses a slot still marked in use.
  c.m_RxFrameCount = 0;
  c.m_NextRxDataIdx = 0;
}

Std_ReturnType Eth_Bus_Driver::SetControllerMode(uint8 hwId, Eth_ModeType mode) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr) return E_NOT_OK;
  c->m_CtrlMode = mode;
  if (mode == ETH_MODE_ACTIVE) {
    c->m_CtrlEnabled = TRUE;
  } else {
    // Has to be cleared before ResetBuffers, which returns at once for an enabled controller.
    c->m_CtrlEnabled = FALSE;
    ResetBuffers(*c);
  }
  {
    VECUAutoLock lock;
    // Only a real change sets the latch that HasModeChanged reads; setting the same mode again
    // leaves it alone. The event below is sent in both cases.
    if (mode != c->m_PrevMode) {
      c->m_ModeChangeDetected = TRUE;
      c->m_PrevMode = mode;
    }
  }
  Eth_Hwp_EventData ev{};
  ev.mode = mode;
  c->UpCall(ETH_HWP_EVENT_MODE_STATUS, &ev, 0);
  return E_OK;
}

Std_ReturnType Eth_Bus_Driver::GetControllerMode(uint8 hwId, Eth_ModeType* mode) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || mode == nullptr) return E_NOT_OK;
  *mode = c->m_CtrlMode;
  return E_OK;
}

// Reports a change once, because reading clears the latch. Several changes between two polls
// collapse into one answer carrying the latest mode; on FALSE the output is not written.
boolean Eth_Bus_Driver::HasModeChanged(uint8 hwId, Eth_ModeType* modePtr) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || modePtr == nullptr) return FALSE;
  VECUAutoLock lock;
  if (c->m_ModeChangeDetected == FALSE) return FALSE;
  c->m_ModeChangeDetected = FALSE;
  *modePtr = c->m_PrevMode;
  return TRUE;
}

boolean Eth_Bus_Driver::IsControllerIntialized(uint8 hwId) { return Ready(hwId) != nullptr ? TRUE : FALSE; }

boolean Eth_Bus_Driver::IsControllerModeActive(uint8 hwId) {
  Eth_Bus_Controller* c = Ready(hwId);
  return c != nullptr && c->m_CtrlMode == ETH_MODE_ACTIVE ? TRUE : FALSE;
}

// ---- Address and filter --------------------------------------------------------------

void Eth_Bus_Driver::GetMacAddress(uint8 hwId, uint8* PhysAddrPtr) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || PhysAddrPtr == nullptr) return;
  VECUAutoLock lock;
  std::memcpy(PhysAddrPtr, c->m_CtrlPhyAddr, 6);
}

// The record is updated under the lock, then the new address is announced. The address filter
// needs no update, because IsDstMacAddrValid compares with the record's current address.
void Eth_Bus_Driver::SetPhysicalAddress(uint8 hwId, const uint8* PhysAddrPtr) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || PhysAddrPtr == nullptr) return;
  Eth_Hwp_EventData ev{};
  {
    VECUAutoLock lock;
    std::memcpy(c->m_CtrlPhyAddr, PhysAddrPtr, 6);
  }
  std::memcpy(ev.PhysAddr, PhysAddrPtr, 6);
  c->UpCall(ETH_HWP_EVENT_MAC_UPDATE, &ev, 0);
}

// Any action other than ETH_ADD_TO_FILTER removes. Adding an address already listed, adding to a
// full list or removing an unknown address leaves the list as it is, yet still raises the event
// and returns E_OK.
Std_ReturnType Eth_Bus_Driver::UpdateFilterList(uint8 hwId, const uint8* PhysAddrPtr, Eth_FilterActionType Action) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || PhysAddrPtr == nullptr) return E_NOT_OK;
  Eth_Hwp_EventData ev{};
  {
    VECUAutoLock lock;
    Eth_PhyAddr_Filter_Buffer& f = c->m_PhyAddrFilter;
    // The entry count serves as the "not found" value, since valid positions are all below it.
    unsigned found = f.m_MacFilterIdx;
    for (unsigned i = 0; i < f.m_MacFilterIdx; ++i) {
      if (SameAddr(f.m_MacFilter[i], PhysAddrPtr)) {
        found = i;
        break;
      }
    }
    if (Action == ETH_ADD_TO_FILTER) {
      if (SameAddr(PhysAddrPtr, kZero)) {
        // Unicast mode: broadcast and the own address only, list cleared.
        f = Eth_PhyAddr_Filter_Buffer{};
        f.m_UnicastMode = TRUE;
        return E_OK;
      }
      // A full list refuses only additions.
      if (found == f.m_MacFilterIdx && f.m_MacFilterIdx < ETH_FILTER_ENTRIES) {
        std::memcpy(f.m_MacFilter[f.m_MacFilterIdx], PhysAddrPtr, 6);
        ++f.m_MacFilterIdx;
        if (SameAddr(PhysAddrPtr, kBroadcast)) {
          // The broadcast address takes up a list entry and also opens the filter to every
          // destination, until it is removed again.
          f.m_PromiscuousMode = TRUE;
          f.m_UnicastMode = FALSE;
        }
      }
    } else if (found < f.m_MacFilterIdx) {
      // Closes the gap so that used entries stay contiguous. With three entries and found = 1,
      // entry 2 moves to slot 1, the count drops to 2 and slot 2 is zeroed.
      for (unsigned i = found; i + 1u < f.m_MacFilterIdx; ++i) std::memcpy(f.m_MacFilter[i], f.m_MacFilter[i + 1u], 6);
      --f.m_MacFilterIdx;
      std::memset(f.m_MacFilter[f.m_MacFilterIdx], 0, 6);
      if (SameAddr(PhysAddrPtr, kBroadcast)) f.m_PromiscuousMode = FALSE;
    }
    // The whole table goes into the event, not just the used entries; zeroing the freed slot above
    // keeps a removed address from showing up here.
    std::memcpy(ev.FilterList, f.m_MacFilter, sizeof ev.FilterList);
  }
  c->UpCall(ETH_HWP_EVENT_UPDATE_FILTER, &ev, 0);
  return E_OK;
}

// Reads the first six bytes of the frame, so the caller must have checked the length. Broadcast
// and the own address pass in every mode; unicast mode ignores the list, and promiscuous mode
// accepts everything. ReceiveAt makes no address check of its own.
boolean Eth_Bus_Driver::IsDstMacAddrValid(const Eth_Bus_Controller& dst, const uint8* data) {
  const Eth_PhyAddr_Filter_Buffer& f = dst.m_PhyAddrFilter;
  if (SameAddr(data, kBroadcast)) return TRUE;
  if (f.m_PromiscuousMode != FALSE) return TRUE;
  if (f.m_UnicastMode != FALSE) return SameAddr(data, dst.m_CtrlPhyAddr) ? TRUE : FALSE;
  if (SameAddr(data, dst.m_CtrlPhyAddr)) return TRUE;
  for (unsigned i = 0; i < f.m_MacFilterIdx && i < ETH_FILTER_ENTRIES; ++i) {
    if (SameAddr(data, f.m_MacFilter[i])) return TRUE;
  }
  return FALSE;
}

// ---- Transmission ----------------------------------------------------------------------

BufReq_ReturnType Eth_Bus_Driver::ProvideTransmitBuffer(uint8 hwId, uint8* BufIdxPtr, Eth_DataType** BufPtr,
                                                        uint16* LenBytePtr) {
  (void)LenBytePtr;  // the length is compared with the capacity at transmission
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || BufIdxPtr == nullptr || BufPtr == nullptr) return BUFREQ_E_NOT_OK;
  // Takes and releases the lock by itself, before the claim below takes it again.
  ResetBuffers(*c);
  // Tested and claimed in one step: a tool may inject into the same buffer.
  VECUAutoLock lock;
  // The lowest free index wins. The claim lasts until the frame is sent or confirmed, TxFrames
  // gives it back, or the buffers are reset.
  for (unsigned i = 0; i < c->m_NumTx; ++i) {
    Eth_Bus_TxBuffer& b = c->m_TxBuffer[i];
    if (b.m_TxBufferInUse != FALSE) continue;
    std::memset(b.m_TxData, 0, sizeof b.m_TxData);
    b.m_TxBufferInUse = TRUE;
    b.m_DataTransmitted = FALSE;
    b.m_DataReadyForTransmission = FALSE;
    *BufIdxPtr = static_cast<uint8>(i);
    *BufPtr = b.m_TxData + ETH_HEADER_LENGTH;
    return BUFREQ_OK;
  }
  // Reached when every buffer is claimed, and also when the controller was configured with none.
  return BUFREQ_E_BUSY;
}

// Sends a frame from a claimed transmit buffer: writes the Ethernet header and
// marks the buffer ready for the sender thread. Refused while the controller
// is not ready, for a buffer not claimed or too short, and when the tool drops
// transmissions; length 0 releases the buffer. Every attempt is a Tx event.
Std_ReturnType Eth_Bus_Driver::TxFrames(uint8 hwId, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                                        uint16 LenByte, const uint8* PhysAddrPtr, boolean fromAction) {
  Eth_Bus_Controller* c = Known(hwId);
  if (c == nullptr || PhysAddrPtr == nullptr) return E_NOT_OK;
  Eth_Hwp_EventData ev{};
  ev.fromAction = fromAction;
  const uint32 frameLen = static_cast<uint32>(LenByte) + ETH_HEADER_LENGTH;  // never wraps
  // The event shows the requested length (at most 65535); the data it
  // carries is what the storage holds.
  ev.frame.length = static_cast<uint16>(frameLen <= 0xFFFFu ? frameLen : 0xFFFFu);
  const uint32 copied = frameLen <= ETH_FRAME_STORAGE ? frameLen : ETH_FRAME_STORAGE;
  // An index out of range does not return here, so that the attempt is still reported as an event,
  // with a header and no payload.
  Eth_Bus_TxBuffer* b = BufIdx < c->m_NumTx ? &c->m_TxBuffer[BufIdx] : nullptr;
  // Ends the refusing paths: it sends the event with the given status and passes the return value
  // through, as the two need not agree.
  auto report = [&](Eth_Hwp_TxStatus status, Std_ReturnType result) {
    ev.frame.txStatus = status;
    c->UpCall(ETH_HWP_EVENT_TX, &ev, BufIdx);
    return result;
  };
  if (b != nullptr) {
    VECUAutoLock lock;
    // The payload is saved before any check because giveBack clears the buffer; otherwise the
    // event for a dropped frame would show only zeros.
    std::memcpy(ev.frame.data, b->m_TxData, copied);
  }
  WriteHeader(ev.frame.data, PhysAddrPtr, c->m_CtrlPhyAddr, FrameType);

  // Stricter than IsReady, which refuses only the error state: here the hardware must be in the
  // normal state. A claimed buffer stays claimed on this path.
  if (c->m_HwState != ETH_HARDWARE_STATE_NORMAL || c->m_CtrlState != ETH_STATE_INIT || b == nullptr) {
    return report(ETH_HWP_TX_NOT_OK, E_NOT_OK);
  }
  // Dereferences b, so it may be used only after the null check above.
  auto giveBack = [&] {
    VECUAutoLock lock;
    FreeTx(*b);
  };
  // The drop switch applies to the software's own frames; those sent by a tool action still go
  // out.
  if (c->m_DropTransmit != FALSE && fromAction == FALSE) {
    giveBack();
    return report(ETH_HWP_TX_DROPPED, E_NOT_OK);
  }
  if (LenByte == 0u) {
    giveBack();
    // The event says nothing was sent, but the caller gets E_OK because releasing the buffer
    // succeeded.
    return report(ETH_HWP_TX_NOT_OK, E_OK);
  }
  // The capacity covers header and payload: with a 14-byte header and a capacity of 100, a LenByte
  // of 86 fits and 87 is refused. As capacities never exceed the storage, frameLen is also a valid
  // size for the copies below.
  if (b->m_TxBufferLen < frameLen) {
    giveBack();
    return report(ETH_HWP_TX_NOT_OK, E_NOT_OK);
  }
  {
    // The claim is tested under the same lock that queues the frame, so a reset cannot slip in
    // between. A buffer already queued is refused too, which protects a frame the sender has yet
    // to take.
    VECUAutoLock lock;
    // A request for a buffer nobody claimed sends nothing and is refused.
    if (b->m_TxBufferInUse == FALSE || b->m_DataReadyForTransmission != FALSE) {
      ev.frame.txStatus = ETH_HWP_TX_NOT_OK;
    } else {
      b->m_TxConfirmation = TxConfirmation;
      b->m_TxFrameLen = static_cast<uint16>(frameLen);
      WriteHeader(b->m_TxData, PhysAddrPtr, c->m_CtrlPhyAddr, FrameType);
      b->m_DataTransmitted = FALSE;
      b->m_DataReadyForTransmission = TRUE;
      // Copied while still locked: once the lock is released, the sender may take the frame and
      // clear the buffer.
      std::memcpy(ev.frame.data, b->m_TxData, frameLen);
      ev.frame.txStatus = ETH_HWP_TX_OK;
    }
  }
  c->UpCall(ETH_HWP_EVENT_TX, &ev, BufIdx);
  if (ev.frame.txStatus != ETH_HWP_TX_OK) return E_NOT_OK;
  // Wakes the sender only for a frame that was really queued, and after the Tx event has been
  // delivered.
  Signal();
  return E_OK;
}

// Copies the next waiting frame at or after index from and returns its index, or m_NumTx when
// there is none. The caller's array needs ETH_FRAME_STORAGE bytes. No flag changes here, so a
// frame is found again by a new scan until Transmitted is called for it.
unsigned Eth_Bus_Driver::NextQueued(Eth_Bus_Controller& c, unsigned from, uint8* frame, uint16* length) {
  VECUAutoLock lock;
  // Frames leave in index order, not in the order they were queued: if buffer 2 was filled before
  // buffer 0, a scan from 0 still returns buffer 0 first.
  for (unsigned i = from; i < c.m_NumTx; ++i) {
    Eth_Bus_TxBuffer& b = c.m_TxBuffer[i];
    if (b.m_TxBufferInUse != FALSE && b.m_DataReadyForTransmission != FALSE && b.m_DataTransmitted == FALSE) {
      *length = b.m_TxFrameLen <= ETH_FRAME_STORAGE ? b.m_TxFrameLen : ETH_FRAME_STORAGE;
      std::memcpy(frame, b.m_TxData, *length);
      return i;
    }
  }
  return c.m_NumTx;
}

// Finishes a sent frame in one of three ways: without confirmation the buffer is freed; with the
// transmit interrupt it is freed and confirmed by an upcall; otherwise it stays claimed until
// TransmitConfirmation polls it.
void Eth_Bus_Driver::Transmitted(Eth_Bus_Controller& c, uint8 index) {
  bool confirm = false;
  {
    VECUAutoLock lock;
    if (index >= c.m_NumTx) return;
    Eth_Bus_TxBuffer& b = c.m_TxBuffer[index];
    if (b.m_TxBufferInUse == FALSE || b.m_DataReadyForTransmission == FALSE) return;  // reset meanwhile
    b.m_DataReadyForTransmission = FALSE;
    b.m_DataTransmitted = TRUE;
    if (b.m_TxConfirmation == FALSE) {
      FreeTx(b);
    } else if (c.m_Config.EnableTxInterrupt != FALSE) {
      FreeTx(b);
      // Only noted here, so that the upcall can run after the lock is released.
      confirm = true;
    }
  }
  if (confirm) c.UpCall(ETH_HWP_EVENT_TX_CONFIRMATION, nullptr, index);
}

// The polling counterpart of the confirmation upcall. It answers TRUE once per frame, since
// freeing the buffer clears the flags it tests. With the transmit interrupt enabled, Transmitted
// has already freed the buffer and the answer is FALSE.
boolean Eth_Bus_Driver::TransmitConfirmation(uint8 hwId, uint8 BufIdx) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || BufIdx >= c->m_NumTx) return FALSE;
  VECUAutoLock lock;
  Eth_Bus_TxBuffer& b = c->m_TxBuffer[BufIdx];
  if (b.m_TxBufferInUse == FALSE || b.m_DataTransmitted == FALSE || b.m_TxConfirmation == FALSE) return FALSE;
  FreeTx(b);
  return TRUE;
}

// ---- Reception -------------------------------------------------------------------------

void Eth_Bus_Driver::ReportRx(Eth_Bus_Controller& c, const uint8* frame, uint16 length, Eth_Hwp_RxStatus status,
                              boolean fromAction) {
  // Used for refused frames only. They occupy no ring slot, so the index 0 passed to the upcall
  // does not point to a stored frame.
  Eth_Hwp_EventData ev{};
  ev.fromAction = fromAction;
  ev.frame.length = length;  // as it came; the data as far as the storage holds it
  if (frame != nullptr) std::memcpy(ev.frame.data, frame, length <= ETH_FRAME_STORAGE ? length : ETH_FRAME_STORAGE);
  ev.frame.rxStatus = status;
  ev.raiseInterrupt = FALSE;
  c.UpCall(ETH_HWP_EVENT_RX_INDICATION, &ev, 0);
}

// The caller must hold the lock and must have checked that length fits the buffer; the copy below
// does not test it. False means the ring has no room.
bool Eth_Bus_Driver::StoreRx(Eth_Bus_Controller& c, const uint8* frame, uint16 length, boolean fromAction,
                             uint8* index) {
  // The ring is a FIFO: the next frame goes behind the ones waiting.
  if (c.m_NumRx == 0u || c.m_RxFrameCount >= c.m_NumRx) return false;
  // Read position plus waiting frames, wrapped round. With 4 slots, read position 3 and 2 frames
  // waiting in slots 3 and 0, the new frame goes to (3 + 2) % 4 = 1.
  const unsigned i = (c.m_NextRxDataIdx + c.m_RxFrameCount) % c.m_NumRx;
  Eth_Bus_RxBuffer& b = c.m_RxBuffer[i];
  if (b.m_RxBufferInUse != FALSE) return false;
  std::memset(&b.m_RxFrame, 0, sizeof b.m_RxFrame);
  std::memcpy(b.m_RxFrame.frame.data, frame, length);
  b.m_RxFrame.frame.length = length;
  b.m_RxFrame.fromAction = fromAction;
  b.m_FromAction = fromAction;
  b.m_RxBufferInUse = TRUE;
  c.m_RxFrameCount = static_cast<uint16>(c.m_RxFrameCount + 1u);
  *index = static_cast<uint8>(i);
  return true;
}

// Hands a frame to the upcall and then frees its slot. The upcall works on a copy, so the lock
// need not be held while it runs.
void Eth_Bus_Driver::DeliverRxInterrupt(Eth_Bus_Controller& c, uint8 index) {
  Eth_Hwp_EventData ev;
  {
    VECUAutoLock lock;
    ev = c.m_RxBuffer[index].m_RxFrame;
  }
  ev.raiseInterrupt = TRUE;
  ev.frame.rxStatus = ETH_HWP_RX_OK;
  c.UpCall(ETH_HWP_EVENT_RX_INDICATION, &ev, index);
  VECUAutoLock lock;
  Eth_Bus_RxBuffer& b = c.m_RxBuffer[index];
  // The upcall may already have released the slot through ReleaseRxBuffer; without this test the
  // frame would be counted off twice.
  if (b.m_RxBufferInUse != FALSE) {
    b.m_RxBufferInUse = FALSE;
    if (c.m_RxFrameCount > 0u) c.m_RxFrameCount = static_cast<uint16>(c.m_RxFrameCount - 1u);
    // The interrupt path takes the frames in order: the slot is the oldest.
    if (index == c.m_NextRxDataIdx) c.m_NextRxDataIdx = static_cast<uint16>((index + 1u) % c.m_NumRx);
  }
}

// Returns true only if the frame was stored. A controller that takes no frames refuses silently;
// every later refusal raises an event.
bool Eth_Bus_Driver::ReceiveAt(Eth_Bus_Controller& dst, const uint8* frame, uint16 length) {
  if (!Takes(dst)) return false;
  if (length < ETH_HEADER_LENGTH) {
    ReportRx(dst, frame, length, ETH_HWP_RX_DROPPED, FALSE);
    return false;
  }
  bool full;
  {
    VECUAutoLock lock;
    // With no receive buffers, 0 >= 0 is already true, so the null array is never indexed.
    full = dst.m_RxFrameCount >= dst.m_NumRx || length > dst.m_RxBuffer[0].m_RxBufferLen;
  }
  if (full) {
    // Room is checked before the drop switch, so a frame that does not fit gets this status even
    // while reception is being dropped.
    ReportRx(dst, frame, length, m_FullGivesDropped ? ETH_HWP_RX_DROPPED : ETH_HWP_RX_NOT_OK, FALSE);
    return false;
  }
  if (dst.m_DropReceive != FALSE) {
    ReportRx(dst, frame, length, ETH_HWP_RX_DROPPED, FALSE);
    return false;
  }
  uint8 index = 0;
  bool stored;
  {
    VECUAutoLock lock;
    // The lock was released after the first check, so the ring may have filled up meanwhile;
    // StoreRx checks again and its answer decides.
    stored = StoreRx(dst, frame, length, FALSE, &index);
  }
  if (!stored) {
    ReportRx(dst, frame, length, m_FullGivesDropped ? ETH_HWP_RX_DROPPED : ETH_HWP_RX_NOT_OK, FALSE);
    return false;
  }
  if (dst.m_Config.EnableRxInterrupt != FALSE) DeliverRxInterrupt(dst, index);
  return true;
}

void Eth_Bus_Driver::RxNotify(uint8 hwId, uint8 BufIdx, Eth_DataType** DataPtr, uint16* FrameLen,
                              Eth_RxStatusType* RxStatusPtr, boolean fromAction) {
  (void)BufIdx;  // frames are handed out in ring order
  (void)fromAction;
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || DataPtr == nullptr || FrameLen == nullptr || RxStatusPtr == nullptr || c->m_NumRx == 0u) return;
  Eth_Hwp_EventData* record = nullptr;
  unsigned count;
  uint8 index = 0;
  {
    VECUAutoLock lock;
    // The frame handed out is the oldest one. It is not consumed: until ReleaseRxBuffer runs,
    // another poll returns the same frame.
    index = static_cast<uint8>(c->m_NextRxDataIdx < c->m_NumRx ? c->m_NextRxDataIdx : 0u);
    Eth_Bus_RxBuffer& b = c->m_RxBuffer[index];
    if (b.m_RxBufferInUse != FALSE) {
      *DataPtr = b.m_RxFrame.frame.data;
      *FrameLen = static_cast<uint16>(b.m_RxFrame.frame.length - ETH_HEADER_LENGTH);  // stored frames hold a header
      // The data pointer set above addresses the start of the header, while the length counts the
      // payload only: a stored frame of 60 bytes with a 14-byte header is reported as 46.
      b.m_RxFrame.raiseInterrupt = FALSE;
      b.m_RxFrame.frame.rxStatus = ETH_HWP_RX_OK;
      // Points into the ring and not to a copy, so the upcall works on the slot itself.
      record = &b.m_RxFrame;
    }
    // Includes the frame just handed out, hence 1 means nothing more is waiting and 2 or more
    // means further data.
    count = c->m_RxFrameCount;
  }
  // The buffer stays the caller's until it releases it.
  if (record != nullptr) c->UpCall(ETH_HWP_EVENT_RX_INDICATION, record, index);
  *RxStatusPtr = count == 0u ? ETH_NOT_RECEIVED : count == 1u ? ETH_RECEIVED : ETH_RECEIVED_MORE_DATA_AVAILABLE;
}

// Releases the oldest frame whatever index is passed, matching the order in which RxNotify hands
// frames out. An empty ring is left unchanged.
void Eth_Bus_Driver::ReleaseRxBuffer(uint8 hwId, uint8 BufIdx) {
  (void)BufIdx;
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || c->m_NumRx == 0u) return;
  VECUAutoLock lock;
  Eth_Bus_RxBuffer& b = c->m_RxBuffer[c->m_NextRxDataIdx];
  if (b.m_RxBufferInUse == FALSE) return;
  b.m_RxBufferInUse = FALSE;
  // Position and count move together, so the slot for the next frame stays the same: position 3
  // with count 2 in a ring of 4 becomes position 0 with count 1, and both lead to slot 1.
  c->m_NextRxDataIdx = static_cast<uint16>((c->m_NextRxDataIdx + 1u) % c->m_NumRx);
  if (c->m_RxFrameCount > 0u) c->m_RxFrameCount = static_cast<uint16>(c->m_RxFrameCount - 1u);
}

// ---- Simulated extras --------------------------------------------------------------------

Std_ReturnType Eth_Bus_Driver::WriteTrcvMii(uint8 hwId, uint8 TrcvIdx, uint8 RegIdx, uint16 RegValue) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || RegIdx >= kEthTrcvRegisters) return E_NOT_OK;  // register 255 would be the next transceiver's
  // A transceiver index out of range is ignored but still returns E_OK; only a bad register index
  // is an error.
  if (TrcvIdx < kEthTrcvCount) {
    if (!c->m_TrcvRegValue) {
      VECUAutoLock lock;  // the heap is taken only inside the section
      // Allocated on the first write; the trailing parentheses zero the table, so registers never
      // written read as 0.
      c->m_TrcvRegValue.reset(new uint16[kEthTrcvCount * kEthTrcvRegisters]());
    }
    // One flat table holds all transceivers in turn. At 255 registers each, register 2 of
    // transceiver 1 is entry 257.
    c->m_TrcvRegValue[TrcvIdx * kEthTrcvRegisters + RegIdx] = RegValue;
  }
  return E_OK;
}

// Reads 0 while no table exists yet. For a transceiver index out of range it returns E_OK without
// writing the output.
Std_ReturnType Eth_Bus_Driver::ReadTrcvMii(uint8 hwId, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || RegValPtr == nullptr || RegIdx >= kEthTrcvRegisters) return E_NOT_OK;
  if (TrcvIdx < kEthTrcvCount) {
    *RegValPtr = c->m_TrcvRegValue ? c->m_TrcvRegValue[TrcvIdx * kEthTrcvRegisters + RegIdx] : 0u;
  }
  return E_OK;
}

// Counts calls, not time: the first call after ConfigureController or InitController yields 1, the
// next 2.
void Eth_Bus_Driver::GetCountervalue(uint8 hwId, uint32* CtrValPtr) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || CtrValPtr == nullptr) return;
  *CtrValPtr = ++c->m_Counter;
}

namespace {
// No clock is simulated, so every time query gives a zero stamp marked ETH_INVALID. Either pointer
// may be null.
void NoTime(Eth_TimeStampQualType* q, Eth_TimeStampType* t) {
  if (q != nullptr) *q = ETH_INVALID;
  if (t != nullptr) *t = Eth_TimeStampType{};
}
}  // namespace

// E_OK says only that the controller is ready; the caller must look at the quality value to see
// that the time is not valid.
Std_ReturnType Eth_Bus_Driver::CurrentTime(uint8 hwId, Eth_TimeStampQualType* timeQualPtr,
                                           Eth_TimeStampType* timeStampPtr) {
  if (Ready(hwId) == nullptr) return E_NOT_OK;
  NoTime(timeQualPtr, timeStampPtr);
  return E_OK;
}

void Eth_Bus_Driver::GetEgressTimeStamp(uint8 hwId, uint8, Eth_TimeStampQualType* timeQualPtr,
                                        Eth_TimeStampType* timeStampPtr) {
  if (Ready(hwId) != nullptr) NoTime(timeQualPtr, timeStampPtr);
}

void Eth_Bus_Driver::GetIngressTimeStamp(uint8 hwId, Eth_DataType*, Eth_TimeStampQualType* timeQualPtr,
                                         Eth_TimeStampType* timeStampPtr) {
  if (Ready(hwId) != nullptr) NoTime(timeQualPtr, timeStampPtr);
}

// ---- Tool injection ------------------------------------------------------------------------

void Eth_Bus_Driver::DropTransmitFrames(uint8 hwId, boolean dropTransmit) {
  if (Eth_Bus_Controller* c = Known(hwId)) c->m_DropTransmit = dropTransmit;
}

// Affects frames arriving through ReceiveAt; those from InjectReceive are stored regardless.
void Eth_Bus_Driver::DropReceives(uint8 hwId, boolean dropReceives) {
  if (Eth_Bus_Controller* c = Known(hwId)) c->m_DropReceive = dropReceives;
}

// Claims a free buffer and fills in its payload but sends nothing; a later TxFrames call with the
// same index adds the header and queues it. For a known controller, refusals raise the event too.
BufReq_ReturnType Eth_Bus_Driver::InjectTxFrame(uint8 hwId, uint8 BufIdx, const Eth_DataType* BufPtr,
                                                uint16 LenByte) {
  Eth_Bus_Controller* c = Known(hwId);
  if (c == nullptr) return BUFREQ_E_NOT_OK;
  // With a 14-byte header, 1500 + 14 + 8 makes the storage size 1522.
  constexpr uint16 kMaxPayload = ETH_FRAME_STORAGE - ETH_HEADER_LENGTH - 8u;  // 1500: what a tool's buffer holds
  Eth_Hwp_EventData ev{};
  ev.frame.length = LenByte;
  // The event carries the payload from byte 0, without a header, and at most kMaxPayload bytes of
  // it, while its length field keeps the requested value.
  if (BufPtr != nullptr) std::memcpy(ev.frame.data, BufPtr, LenByte <= kMaxPayload ? LenByte : kMaxPayload);
  BufReq_ReturnType result;
  // The index is tested before the capacity of that buffer is read; the order of these conditions
  // matters.
  if (!IsReady(*c) || BufIdx >= c->m_NumTx || BufPtr == nullptr || LenByte > kMaxPayload ||
      static_cast<uint32>(LenByte) + ETH_HEADER_LENGTH > c->m_TxBuffer[BufIdx].m_TxBufferLen) {
    result = BUFREQ_E_NOT_OK;
  } else {
    VECUAutoLock lock;
    Eth_Bus_TxBuffer& b = c->m_TxBuffer[BufIdx];
    if (b.m_TxBufferInUse != FALSE) {
      result = BUFREQ_E_BUSY;
    } else {
      std::memset(b.m_TxData, 0, sizeof b.m_TxData);
      b.m_TxBufferInUse = TRUE;
      b.m_DataTransmitted = FALSE;
      b.m_DataReadyForTransmission = FALSE;
      std::memcpy(b.m_TxData + ETH_HEADER_LENGTH, BufPtr, LenByte);
      result = BUFREQ_OK;
    }
  }
  ev.bufStatus = result;
  c->UpCall(ETH_HWP_EVENT_FRAME_WRITE, &ev, BufIdx);
  return result;
}

// Feeds a complete frame, header included, into the same ring as ReceiveAt, but applies the
// address filter itself and marks the frame as coming from a tool.
void Eth_Bus_Driver::InjectReceive(uint8 hwId, uint16 LenByte, const Eth_DataType* BufPtr) {
  Eth_Bus_Controller* c = Known(hwId);
  if (c == nullptr || BufPtr == nullptr || !IsReady(*c)) return;
  Eth_Hwp_RxStatus refusal = ETH_HWP_RX_OK;
  uint8 index = 0;
  {
    VECUAutoLock lock;
    // The length test comes first because the filter reads six bytes of the frame.
    if (LenByte < ETH_HEADER_LENGTH || IsDstMacAddrValid(*c, BufPtr) == FALSE) {
      refusal = ETH_HWP_RX_NOT_OK;
    } else if (c->m_RxFrameCount >= c->m_NumRx || LenByte > c->m_RxBuffer[0].m_RxBufferLen ||
               !StoreRx(*c, BufPtr, LenByte, TRUE, &index)) {
      refusal = m_FullGivesDropped ? ETH_HWP_RX_DROPPED : ETH_HWP_RX_NOT_OK;
    }
  }
  if (refusal != ETH_HWP_RX_OK) {
    ReportRx(*c, BufPtr, LenByte, refusal, TRUE);
    return;
  }
  // Runs outside the lock scope above, as DeliverRxInterrupt locks for itself and makes an upcall.
  if (c->m_Config.EnableRxInterrupt != FALSE) DeliverRxInterrupt(*c, index);
}

// Stays in force until another value is injected; it blocks reception through Takes but does not
// affect sending.
boolean Eth_Bus_Driver::InjectFrameError(uint8 hwId, Eth_FrameErrorType frameError) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr) return FALSE;
  c->m_FrameError = frameError;
  return TRUE;
}

Std_ReturnType Eth_Bus_Driver::CheckFrameError(uint8 hwId, Eth_FrameErrorType* frameError) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || frameError == nullptr) return E_NOT_OK;
  *frameError = c->m_FrameError;
  return E_OK;
}

namespace {
// Sets counter idx of a controller's list of n counters; nothing for an index out of range.
template <std::size_t N>
void WriteCounter(Eth_Bus_Controller* c, uint32 (Eth_Bus_Controller::*list)[N], uint32 idx, uint32 value) {
  // The size N is deduced from the member array, so the bound always fits the list passed in. A
  // null controller is expected, as callers pass the result of Ready straight on.
  if (c == nullptr || idx >= N) return;
  VECUAutoLock lock;
  (c->*list)[idx] = value;
}
}  // namespace

void Eth_Bus_Driver::WriteValueToDropCounter(uint8 hwId, uint32 ListIdx, uint32 DropCountValue) {
  WriteCounter(Ready(hwId), &Eth_Bus_Controller::m_DropCounterList, ListIdx, DropCountValue);
}

// countValues works both ways: the caller gives the room in its array, and gets back the number of
// values copied.
Std_ReturnType Eth_Bus_Driver::RetrieveDropCountList(uint8 hwId, uint32* dropCountList, uint8* countValues) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || dropCountList == nullptr || countValues == nullptr) return E_NOT_OK;
  if (*countValues > ETH_DROP_COUNT_LIST_LENGTH) *countValues = ETH_DROP_COUNT_LIST_LENGTH;
  VECUAutoLock lock;
  std::memcpy(dropCountList, c->m_DropCounterList, *countValues * sizeof(uint32));
  return E_OK;
}

void Eth_Bus_Driver::WriteEtherStats(uint8 hwId, uint32 StatsIdx, uint32 StatsValue) {
  WriteCounter(Ready(hwId), &Eth_Bus_Controller::m_Statistics, StatsIdx, StatsValue);
}

// The whole list is copied without a size argument, so the caller's array must hold as many values
// as m_Statistics.
Std_ReturnType Eth_Bus_Driver::GetStatistics(uint8 hwId, uint32* etherStatsList) {
  Eth_Bus_Controller* c = Ready(hwId);
  if (c == nullptr || etherStatsList == nullptr) return E_NOT_OK;
  VECUAutoLock lock;
  std::memcpy(etherStatsList, c->m_Statistics, sizeof c->m_Statistics);
  return E_OK;
}

// ---- The abstract controller ----------------------------------------------------------------

Eth_BusHw::Eth_BusHw(Eth_Bus_Driver& driver, Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId, const char* name)
    : Eth_Hw(UpCall, Context), m_Driver(driver) {
  m_Name = name;
  m_HwId = HwId;
  // The address must be derived before the registration below, which may copy it into the driver's
  // record.
  Eth_DefaultPhyAddr(HwId, m_Phy_addr);
  m_Driver.AddController(HwId, m_Name, m_Phy_addr, UpCall, Context);
}

// Passes the full 32-bit hardware id, as SetHwState does, because these driver methods take a
// uint32; the other forwarders go through Id().
void Eth_BusHw::Configure(const Eth_ControllerConfigType* c) { m_Driver.ConfigureController(m_HwId, c); }
void Eth_BusHw::GetCrtlState(Eth_StateType* s) { m_Driver.GetControllerState(Id(), s); }
void Eth_BusHw::SetCrtlState(Eth_StateType s) { m_Driver.SetControllerState(Id(), s); }
Std_ReturnType Eth_BusHw::InitController() { return m_Driver.InitController(Id()); }
void Eth_BusHw::SetHwState(Eth_HardwareStateType s) { m_Driver.SetHardwareState(m_HwId, s); }
Std_ReturnType Eth_BusHw::SetCtrlMode(Eth_ModeType m) { return m_Driver.SetControllerMode(Id(), m); }
Std_ReturnType Eth_BusHw::GetCtrlMode(Eth_ModeType* m) { return m_Driver.GetControllerMode(Id(), m); }
void Eth_BusHw::GetPhyAddr(uint8* a) { m_Driver.GetMacAddress(Id(), a); }
boolean Eth_BusHw::IsCtrlIntialized() { return m_Driver.IsControllerIntialized(Id()); }
boolean Eth_BusHw::IsCtrlActive() { return m_Driver.IsControllerModeActive(Id()); }
BufReq_ReturnType Eth_BusHw::ProvideTxBuffer(uint8* i, Eth_DataType** p, uint16* l) {
  return m_Driver.ProvideTransmitBuffer(Id(), i, p, l);
}
Std_ReturnType Eth_BusHw::Tx(uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation, uint16 LenByte,
                             const uint8* PhysAddrPtr, boolean fromAction) {
  return m_Driver.TxFrames(Id(), BufIdx, FrameType, TxConfirmation, LenByte, PhysAddrPtr, fromAction);
}
void Eth_BusHw::Rx(uint8 BufIdx, Eth_DataType** DataPtr, uint16* FrameLen, Eth_RxStatusType* RxStatusPtr,
                   boolean fromAction) {
  m_Driver.RxNotify(Id(), BufIdx, DataPtr, FrameLen, RxStatusPtr, fromAction);
}
Std_ReturnType Eth_BusHw::WriteMii(uint8 t, uint8 r, uint16 v) { return m_Driver.WriteTrcvMii(Id(), t, r, v); }
Std_ReturnType Eth_BusHw::ReadMii(uint8 t, uint8 r, uint16* v) { return m_Driver.ReadTrcvMii(Id(), t, r, v); }
// The driver ignores the index and releases the oldest frame.
void Eth_BusHw::ReleaseRxBuffer(uint8 b) { m_Driver.ReleaseRxBuffer(Id(), b); }
boolean Eth_BusHw::TxConfirmation(uint8 b) { return m_Driver.TransmitConfirmation(Id(), b); }
void Eth_BusHw::GetCounterState(uint32* v) { m_Driver.GetCountervalue(Id(), v); }
void Eth_BusHw::DropTx(boolean on) { m_Driver.DropTransmitFrames(Id(), on); }
void Eth_BusHw::DropRx(boolean on) { m_Driver.DropReceives(Id(), on); }
BufReq_ReturnType Eth_BusHw::InjectFrame(uint8 b, const Eth_DataType* p, uint16 l) {
  return m_Driver.InjectTxFrame(Id(), b, p, l);
}
// Length comes before the pointer here, the reverse of InjectFrame.
void Eth_BusHw::InjectRx(uint16 l, const Eth_DataType* p) { m_Driver.InjectReceive(Id(), l, p); }
Std_ReturnType Eth_BusHw::ReadCurrentTime(Eth_TimeStampQualType* q, Eth_TimeStampType* t) {
  return m_Driver.CurrentTime(Id(), q, t);
}
void Eth_BusHw::GetEgressTimeStamp(uint8 b, Eth_TimeStampQualType* q, Eth_TimeStampType* t) {
  m_Driver.GetEgressTimeStamp(Id(), b, q, t);
}
void Eth_BusHw::GetIngressTimeStamp(Eth_DataType* d, Eth_TimeStampQualType* q, Eth_TimeStampType* t) {
  m_Driver.GetIngressTimeStamp(Id(), d, q, t);
}
// Changes only the driver's record, which GetPhyAddr reads; m_Phy_addr keeps the default derived
// from the id.
void Eth_BusHw::SetPhyAddr(const uint8* a) { m_Driver.SetPhysicalAddress(Id(), a); }
Std_ReturnType Eth_BusHw::UpdatePhysAddrFilter(const uint8* a, Eth_FilterActionType action) {
  return m_Driver.UpdateFilterList(Id(), a, action);
}
// Asking consumes the change, so two callers polling the same controller would take it from each
// other.
boolean Eth_BusHw::HasCtrlModeChanged(Eth_ModeType* m) { return m_Driver.HasModeChanged(Id(), m); }
boolean Eth_BusHw::InjectFrameError(Eth_FrameErrorType e) { return m_Driver.InjectFrameError(Id(), e); }
Std_ReturnType Eth_BusHw::CheckFrameErrors(Eth_FrameErrorType* e) { return m_Driver.CheckFrameError(Id(), e); }
// An index out of range is dropped without notice, here and in InjectEtherStatistics.
void Eth_BusHw::InjectDropCount(uint32 i, uint32 v) { m_Driver.WriteValueToDropCounter(Id(), i, v); }
Std_ReturnType Eth_BusHw::GetDropCountList(uint32* l, uint8* n) { return m_Driver.RetrieveDropCountList(Id(), l, n); }
void Eth_BusHw::InjectEtherStatistics(uint32 i, uint32 v) { m_Driver.WriteEtherStats(Id(), i, v); }
Std_ReturnType Eth_BusHw::GetEtherStatsList(uint32* l) { return m_Driver.GetStatistics(Id(), l); }
