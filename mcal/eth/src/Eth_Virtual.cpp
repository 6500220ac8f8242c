/*
 * Simulates Ethernet buses inside the process, with no host network involved. Controllers form
 * groups of four by hardware id, and a worker thread copies each queued frame to the controllers
 * of the sender's group that accept its destination address. IsControllerPresent starts the driver
 * if no start was attempted, and the worker sleeps on an event between passes. The provider at the
 * end creates the controller objects.
 */
#include "Eth_Virtual.h"

#include <cstdlib>

#include "VirtualDevice.h"
#include "mcal_log.h"
#include "vecu_init_order.h"
#include "woboVM.h"

VECU_INIT_ORDER(VECU_INIT_ETH_BUS) Eth_Virtual_Driver Eth_Virtual;

namespace {

// Indexed by hardware id; the last entry serves ids above 15.
const char* const Names[Eth_Bus_Driver::kMaxControllers + 1] = {
    "VirtualEth0",  "VirtualEth1",  "VirtualEth2",  "VirtualEth3",  "VirtualEth4",  "VirtualEth5",
    "VirtualEth6",  "VirtualEth7",  "VirtualEth8",  "VirtualEth9",  "VirtualEth10", "VirtualEth11",
    "VirtualEth12", "VirtualEth13", "VirtualEth14", "VirtualEth15", "?"};

}  // namespace

void Eth_Virtual_Driver::Initialise() {
  woboEnterUninterruptibleSection();
  // Failure is assumed until the worker runs, so neither error path below has to set it.
  m_InitFailed = true;
  CreateControllers();
  if (!m_ThreadEvent.Create()) {
    mcal_error("VirtualEth", "%s: CreateEvent() failed", "VirtualEth");
  } else {
    // Has to precede the spawn, since the worker resets it when it ends.
    m_ThreadRunning = true;
    // Without its worker no frame would ever be delivered: a failed start,
    // like a failed event, leaves no controller.
    if (woboSpawnThread(&Eth_Virtual_Driver::WorkerThread) == 0) {
      (void)std::atexit(&Eth_Virtual_Driver::Teardown);
      m_InitFailed = false;
      // Until this is set, ProcessControllers returns without touching a queue.
      m_Initialised = true;
    } else {
      m_ThreadRunning = false;
      mcal_error("VirtualEth", "%s: worker thread not started", "VirtualEth");
    }
  }
  woboLeaveUninterruptibleSection();
}

void Eth_Virtual_Driver::Teardown() {}

void Eth_Virtual_Driver::WorkerThread() {
  Eth_Virtual_Driver& d = Eth_Virtual;
  while (!woboIsAppFinished()) {
    // Runs before the wait, so the first pass needs no signal.
    d.ProcessControllers();
    d.m_ThreadEvent.Wait();
  }
  d.m_ThreadRunning = false;
}

bool Eth_Virtual_Driver::IsControllerPresent(uint32 hwId) {
  if (!Attempted()) Initialise();
  // No handle is checked here: once the driver runs, each id that is below both 16 and
  // m_NumControllers is present.
  return m_Initialised && hwId <= 15u && hwId < m_NumControllers;
}

void Eth_Virtual_Driver::ProcessControllers() {
  if (!m_Initialised) return;
  for (unsigned h = 0; h < m_NumControllers; ++h) {
    // The flag is tested for the sender only; whether a receiver takes the frame is decided by the
    // calls in TransmitFrames.
    if (m_Controllers[h].m_CtrlEnabled != FALSE) TransmitFrames(&m_Controllers[h], h);
  }
}

void Eth_Virtual_Driver::TransmitFrames(Eth_Bus_Controller* ctrl, unsigned int hwId) {
  static uint8 frame[ETH_FRAME_STORAGE];  // the worker's own copy
  // Integer division rounds down to the first id of the group: for hwId 6, 6 / 4 is 1 and first is
  // 4, so the frame can reach 4 to 7.
  const unsigned first = hwId / 4u * 4u;
  uint16 length = 0;
  for (unsigned i = NextQueued(*ctrl, 0, frame, &length); i < ctrl->m_NumTx;
       i = NextQueued(*ctrl, i + 1u, frame, &length)) {
    // The second limit cuts an incomplete last group: with six controllers, sender 5 reaches only
    // 4 and 5.
    for (unsigned d = first; d < first + 4u && d < m_NumControllers; ++d) {
      Eth_Bus_Controller& dst = m_Controllers[d];
      // The sender is not left out, so it receives its own frame if its address check accepts the
      // destination. The result is dropped because a refused frame is not offered again.
      if (dst.m_CtrlName[0] != '\0' && IsDstMacAddrValid(dst, frame) != FALSE) (void)ReceiveAt(dst, frame, length);
    }
    // Taken, refused or lost on the bus: the frame has left the sender.
    Transmitted(*ctrl, static_cast<uint8>(i));
  }
}

// ---- Controller and provider -----------------------------------------------------------

Eth_VirtualHw::Eth_VirtualHw(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId)
    : Eth_BusHw(Eth_Virtual, UpCall, Context, HwId, Names[HwId < 16u ? HwId : 16u]) {}

namespace {
VECU_INIT_ORDER(VECU_INIT_ETH_BUS) Eth_Virtual_HwProvider hw_provider;
}  // namespace

// Null before any constructor runs, so the assignment by hw_provider, defined above, survives.
Eth_HwProvider* Eth_Virtual_HwProviderPtr = nullptr;

Eth_Virtual_HwProvider::Eth_Virtual_HwProvider() { Eth_Virtual_HwProviderPtr = this; }
bool Eth_Virtual_HwProvider::IsHardwareHere(uint32 HwId) { return Eth_Virtual.IsControllerPresent(HwId); }
bool Eth_Virtual_HwProvider::IsHardwarePresent(uint32 HwId) { return Eth_Virtual.IsControllerPresent(HwId); }
Eth_Hw* Eth_Virtual_HwProvider::GetHardware(Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) {
  // Asked before locking, because this call may run Initialise and its section.
  if (!Eth_Virtual.IsControllerPresent(HwId)) return nullptr;
  VECUAutoLock lock;  // the heap is taken only inside the section
  return new Eth_VirtualHw(UpCall, Context, HwId);
}
