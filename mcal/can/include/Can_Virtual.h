// The virtual CAN controllers behind Can_Hw: up to 16 controllers kept by
// one process-wide driver object with one worker thread. A controller
// confirms written frames on the worker, filters the frames that tools
// inject through its receive objects, and simulates bus-off and wake-up.
// There is no bus between controllers: tools close the loop.
//
// Threads: writes and requests come from the application thread or tool
// actions, receptions from the tool thread (which holds VECUAutoLock for the
// whole reception); the worker makes the state changes, forced events and
// completions. VECUAutoLock guards the transmit objects, the pending range
// and the state changes; the worker's up-calls are made outside it.
//
// While the master clock is directed the controllers do not run in host
// time: the thread that makes a request runs the controllers' pass itself
// before the request returns (a written frame once the driver has reported
// the write, see HandOn), so a directed tick's frames are completed within
// the tick's work, as a worker that ran at once would have completed them.
// The worker then sleeps; no pass ever runs on two threads at once.
#pragma once

#include <atomic>

#include "Can_Hw.h"
#include "Mcal_WakeWord.h"

struct Can_Virtual_TxObject {
  Can_HwHandleType m_Handle;
  Can_Hwp_Frame m_Frame;
  volatile bool m_InUse;
  volatile bool m_Cancel;
};

struct Can_Virtual_RxObject {
  Can_HwHandleType m_Handle;
  Can_Hwp_CanRxType m_RxType;
  Can_Hwp_CanIdType m_IdType;
  uint32 m_RxId;
  uint32 m_RxFilterMask;
};

// 1000000 in m_LowestTxHandle and m_LowestTxIndex: no (pending) object.
inline constexpr unsigned kCanVirtualNone = 1000000u;

struct Can_Virtual_Controller {
  const char* m_CtrlName = "";
  Can_Hwp_UpCall m_UpCall = nullptr;
  uint32 m_UpCallContext = 0;
  bool m_Configured = false;
  bool m_CancelTxLowerPriority = false;
  bool m_CancelTxEqualPriority = false;
  unsigned m_NumTxObjects = 0;
  unsigned m_LowestTxHandle = kCanVirtualNone;
  unsigned m_HighestTxHandle = 0;
  Can_Virtual_TxObject* m_TxObjects = nullptr;
  Can_Virtual_TxObject* m_ShadowTxObjects = nullptr;
  unsigned* m_TxObjectsMap = nullptr;
  unsigned m_NumRxObjects = 0;
  Can_Virtual_RxObject* m_RxObjects = nullptr;
  unsigned m_Baudrate = 1000;
  volatile Can_Hwp_Event m_CurrentState = CAN_HWP_EVENT_STOPPED;
  volatile Can_Hwp_Event m_NewState = CAN_HWP_EVENT_STOPPED;
  volatile unsigned m_LowestTxIndex = kCanVirtualNone;
  volatile unsigned m_HighestTxIndex = 0;
  volatile bool m_TxPending = false;
  volatile bool m_CausedWakeup = false;
  volatile bool m_EnableTxProcessing = true;
  volatile bool m_ForceBusOff = false;
  volatile bool m_ForceWakeup = false;
};

class Can_Virtual_Driver {
 public:
  static constexpr unsigned kMaxControllers = 16;

  constexpr Can_Virtual_Driver() = default;
  Can_Virtual_Driver(const Can_Virtual_Driver&) = delete;
  Can_Virtual_Driver& operator=(const Can_Virtual_Driver&) = delete;

  // Both start the object on first use.
  bool IsControllerPresent(uint32 hwId);
  void AddController(uint32 hwId, const char* name, Can_Hwp_UpCall upCall, uint32 context);

  void ConfigureController(uint32 hwId, const Can_Hwp_ChannelConfig* config);
  void SetControllerBaudrate(uint32 hwId, const Can_Hwp_BaudrateConfig* baudrate);
  void StartController(uint32 hwId);
  void StopController(uint32 hwId);
  void SleepController(uint32 hwId);
  Can_ReturnType Write(uint32 hwId, Can_HwHandleType handle, const Can_Hwp_Frame* frame);
  bool ControllerCausedWakeup(uint32 hwId);
  Can_Hwp_Event State(uint32 hwId);
  void ForceBusOff(uint32 hwId);
  void ForceWakeup(uint32 hwId);
  void EnableTransmitProcessing(uint32 hwId, bool enable);

  // Reception into controller hwId through its receive filters.
  void ReceiveFrame(uint8 hwId, const Can_Hwp_Frame* frame);
  // The entry of a tool's reception by identifier. False, with nothing
  // received or copied, when the length is above 8 or the controller does
  // not exist (object not started, id out of range).
  bool ReceiveFrameWrapper(uint8 ctrlNo, unsigned long MsgId, uint8 length, const uint8* data);
  // The handles of the receive objects (at most max) whose filters take a
  // frame of this identifier now: none unless the controller runs.
  // positions, when given, get each object's position in the controller's
  // configuration.
  unsigned ReceiveObjects(uint8 hwId, uint32 id, Can_HwHandleType* handles, unsigned max,
                          unsigned* positions = nullptr);
  // Reception into the one receive object at this position of controller
  // hwId, as ReceiveFrame receives into each object it takes (a sleeping
  // controller wakes up instead). False when there is no such object.
  bool ReceiveFrameIn(uint8 hwId, unsigned position, uint32 id, uint8 length, const uint8* data);
  // Whether controller hwId is configured and runs.
  bool IsRunning(uint8 hwId);
  // Whether controller ctrlNo exists (the object started, the id in range).
  bool HasController(uint8 ctrlNo) const { return m_Initialised && ctrlNo < m_NumControllers; }

  // After the driver has reported a write: the pass that completes it, on
  // the calling thread, when the write was made under the directed clock.
  void HandOn();

  // One pass of the worker over every configured controller.
  void ProcessControllers();

  unsigned Baudrate(uint32 hwId) const;
  bool IsInitialised() const { return m_Initialised; }

 private:
  void Initialise();
  static void Worker();
  static void Teardown();
  // A request: the worker's pass in host time, or under the directed clock
  // the pass on this thread.
  void Signal();
  void PassHere();
  Can_Virtual_Controller* Configured(uint32 hwId);
  void Pass();
  void Process(Can_Virtual_Controller& c);
  // Under VECUAutoLock.
  void ChangeState(Can_Virtual_Controller& c);
  void ResetTxObjects(Can_Virtual_Controller& c);
  void Transmit(Can_Virtual_Controller& c);
  void WakeUp(Can_Virtual_Controller& c);

  bool m_Initialised = false;
  bool m_InitFailed = false;
  // Set under VECUAutoLock while the worker runs a pass; a pass on another
  // thread holds the section for its whole length and waits for this.
  std::atomic<bool> m_WorkerInPass{false};
  // A frame written under the directed clock waits for HandOn.
  std::atomic<bool> m_HandOnDue{false};
  unsigned m_NumControllers = 0;
  Can_Virtual_Controller m_Controllers[kMaxControllers];
  volatile bool m_ThreadRunning = false;
  Mcal_WakeWord m_WorkerWake;
};

// The process-wide driver object.
extern Can_Virtual_Driver Can_Virtual;

class Can_VirtualHw : public Can_Hw {
 public:
  Can_VirtualHw(Can_Hwp_UpCall upCall, uint32 context, uint32 hwId);
  void Configure(const Can_Hwp_ChannelConfig* config) override;
  void SetBaudrate(const Can_Hwp_BaudrateConfig* baudrate) override;
  void Start() override;
  void Sleep() override;
  void Stop() override;
  Can_ReturnType Write(Can_HwHandleType handle, Can_Hwp_Frame* frame) override;
  bool CausedWakeup() override;
  Can_Hwp_Event State() override;
  void ForceBusOff() override;
  void ForceWakeup() override;
  void EnableTransmitProcessing(bool enable) override;
  void HandOn() override;
};

class Can_Virtual_HwProvider : public Can_HwProvider {
 public:
  Can_Virtual_HwProvider();
  bool IsHardwareHere(uint32 HwId) override;
  bool IsHardwarePresent(uint32 HwId) override;
  Can_Hw* GetHardware(Can_Hwp_UpCall UpCall, uint32 Context, uint32 HwId) override;
};
