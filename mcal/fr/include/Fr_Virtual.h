// The virtual FlexRay cluster behind Fr_Hw: up to 16 communication
// controllers (hardware ids 0 to 15) on up to two clusters, kept by one
// process-wide driver object. Each cluster counts cycles on the master clock;
// a controller's POC status changes at once on each command. A written frame
// waits in its LPdu buffer until its cycle filter matches the cluster's
// cycle, then goes to every controller of the cluster (the sender included)
// with a matching receive LPdu. Frames never leave the process: tools read
// the transmit events and inject frames.
//
// Threads: the master clock's tick (transmissions, deliveries, the timer),
// the application thread (services) and the tool thread (actions).
// VECUAutoLock guards the frame buffers, each due transmission with its
// deliveries and up-calls, and the cluster time. Every up-call carries a
// record of its own, filled by the call that makes it.
#pragma once

#include "Fr_Hw.h"
#include "woboSystemClock.h"

inline constexpr unsigned kFrMaxControllers = 16;
inline constexpr unsigned kFrMaxLpdus = 45;
inline constexpr unsigned kFrMaxClusters = 2;

struct FrLpduBuffer {
  uint8 m_Data[FR_HWP_MAX_DATA];
  int m_SduLength;
  volatile bool m_BufferEmpty = true;
  volatile bool m_LpduDisabled;
  volatile boolean m_FromAction;
};

// A receive FIFO: a ring of frame buffers.
struct FrFifo {
  FrLpduBuffer* m_Slots;
  int m_BufferDepth;
  int m_Write;
  int m_Read;
  bool m_AdmitWithoutMsgId;
  uint16 m_MsgIdMask;
  uint16 m_MsgIdMatch;
  Fr_ChannelType m_FrChannel;
  uint8 m_BaseCycle;
  uint8 m_CycleRepetition;
};

struct Fr_LpduInfo {
  uint16 m_SlotId;
  uint8 m_BaseCycle;
  uint8 m_CycleRepetition;
  uint16 m_LpduIdx;
  FrFifo* m_FifoPtr;
  uint8 m_ClstId;
  Fr_ChannelType m_Channel;
  bool m_PayloadPreamble;
  uint8 m_LSduLength;  // a receive LPdu keeps no longer frame
};

struct FrGlobalTimeType {
  volatile bool Initialized;  // the cluster clock runs
  volatile bool raiseIsr;     // a timer expired and its up-call is due
  uint8 cycle;
  uint32 tick;  // clock ticks counted in the current cycle
  uint16 offset;
  uint32 CycleTimeinMs;  // clock ticks per cycle
  uint8 CycleMax;
  uint32 hwId;  // the controller whose timer expired
};

// A controller's state before its first use. The driver object is constant-
// initialised with it, so a start touches the records of the controllers it
// uses only (16 records of 14 KB).
constexpr Fr_POCStatusType Fr_InitialPocStatus() {
  Fr_POCStatusType s{};
  s.State = FR_POCSTATE_CONFIG;
  s.ColdstartNoise = TRUE;
  s.SlotMode = FR_SLOTMODE_ALL;
  s.ErrorMode = FR_ERRORMODE_ACTIVE;
  s.WakeupStatus = FR_WAKEUP_UNDEFINED;
  s.StartupState = FR_STARTUP_UNDEFINED;
  return s;
}

struct Fr_Virtual_Controller {
  const char* m_CtrlName = "";
  uint32 m_HwId;
  Fr_Hwp_UpCall m_UpCall;
  int m_UpCallContext;
  Fr_ControllerConfigType* m_ConfigPtr;  // null until configured; else &m_Config
  Fr_ControllerConfigType m_Config;
  Fr_POCStatusType m_POCstatus = Fr_InitialPocStatus();
  volatile Fr_HardwareStateType m_HwState = FR_HARDWARE_STATE_NORMAL;
  volatile Fr_SlotStatusType m_SlotStatus = FR_SLOT_STATUS_OK;
  volatile boolean m_Sync = TRUE;
  volatile boolean m_IsCtrlOutofSync = FALSE;
  volatile boolean m_HwStateRegUpdated = TRUE;
  volatile boolean m_CtrlInitialized;
  uint8 m_cycle;
  uint16 m_offset;
  volatile boolean m_timerReq;
  volatile boolean m_IsTimerStopped = TRUE;
  volatile boolean m_IrqEnabled;
  volatile boolean m_IrqPending;
  volatile boolean m_IsCtrlHalted;
  Fr_ChannelType m_WakeupChannel;
  volatile uint8 m_WakeupRxStatus;
  uint8 m_ClstIdx;
  uint16 m_MaxLpduCount;
  FrLpduBuffer m_LpduBuffers[kFrMaxLpdus];
  FrFifo* m_Fifo;
  uint16 m_FifoCount;
  Fr_LpduInfo m_RxLpdu[kFrMaxLpdus];
  Fr_LpduInfo m_TxLpdu[kFrMaxLpdus];
  uint16 m_RxLpduCount;
  uint16 m_TxLpduCount;
  uint8 m_NMVectorData[FR_HWP_MAX_DATA];
  uint8 m_NMVectorLength;
  uint16 m_NumStaticSlots;
  volatile boolean m_DropWrites;
  volatile boolean m_DropReceive;
};

class Fr_Virtual_Driver;

class FrClock : public woboSystemClockSubscriber {
 public:
  explicit FrClock(Fr_Virtual_Driver* driver) : m_FrDriver(driver) {}
  void Tick() override;
  void Start();

 private:
  Fr_Virtual_Driver* m_FrDriver;
};

class Fr_Virtual_Driver {
 public:
  // The wall-clock millisecond of the current minute, and whether the master
  // clock is directed; replaceable for tests.
  using NowFn = uint32 (*)();
  using ManualFn = bool (*)();

  constexpr Fr_Virtual_Driver() = default;
  Fr_Virtual_Driver(const Fr_Virtual_Driver&) = delete;
  Fr_Virtual_Driver& operator=(const Fr_Virtual_Driver&) = delete;

  bool IsControllerPresent(uint32 hwId);
  void AddController(uint32 hwId, const char* name, Fr_Hwp_UpCall upCall, int context);

  void ConfigureController(uint32 hwId, const Fr_ControllerConfigType* config);
  void GetConfig(uint32 hwId, Fr_ControllerConfigType* config);
  void SetSynchronousFlag(uint32 hwId, boolean sync);
  boolean GetSynchronousFlag(uint32 hwId);
  Std_ReturnType GetPOCStatus(uint32 hwId, Fr_POCStatusType* status);
  void ReadPOCStatus(uint32 hwId, Fr_POCStatusType* status);
  Std_ReturnType SetSlotMode(uint32 hwId, Fr_SlotModeType mode);
  void SetHardwareState(uint32 hwId, Fr_HardwareStateType state);
  void SetSlotStatus(uint32 hwId, Fr_SlotStatusType status);
  void GetHardwareState(uint32 hwId, Fr_HardwareStateType* state);
  void SetPOCState(uint32 hwId, Fr_POCStateType state);
  Std_ReturnType StartComms(uint32 hwId);
  Std_ReturnType HaltComms(uint32 hwId);
  Std_ReturnType AbortComms(uint32 hwId);
  Std_ReturnType Wakeup(uint32 hwId);
  Std_ReturnType WakeupChannel(uint32 hwId, Fr_ChannelType channel);
  void GetWakeChannel(uint32 hwId, Fr_ChannelType* channel);
  Std_ReturnType StartUpFrames(uint32 hwId, uint8* count);
  Std_ReturnType ChannelStatus(uint32 hwId, uint16* a, uint16* b);
  Std_ReturnType ClockCorrection(uint32 hwId, sint16* rate, sint32* offset);
  Std_ReturnType SetTimer(uint32 hwId, uint8 timer, uint8 cycle, uint16 offset);
  Std_ReturnType InitController(uint32 hwId, const Fr_ControllerConfigType* row);
  Std_ReturnType TransmitFrame(uint32 hwId, uint16 lpdu, const uint8* data, uint8 length, boolean fromAction);
  void InjectRx(uint32 hwId, uint16 lpdu, const uint8* data, uint8 length, boolean payloadPreamble);
  Std_ReturnType ReceiveFrame(uint32 hwId, uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status, uint8* length,
                              Fr_SlotStatusType* slotStatus);
  void HwStatus(uint32 hwId, boolean active);
  Std_ReturnType ColdStartInitiated(uint32 hwId);
  Std_ReturnType CancelTimer(uint32 hwId, uint8 timer);
  Std_ReturnType EnableTimerIrq(uint32 hwId, uint8 timer);
  Std_ReturnType DisableTimerIrq(uint32 hwId, uint8 timer);
  Std_ReturnType AckTimerIrq(uint32 hwId, uint8 timer);
  Std_ReturnType GeTimerIrqStatus(uint32 hwId, uint8 timer, boolean* status);
  Std_ReturnType GetTime(uint32 hwId, uint8* cycle, uint16* macrotick);
  void ResetClock(uint32 hwId);
  Std_ReturnType TxLpduStatus(uint32 hwId, uint16 lpdu, Fr_TxLPduStatusType* status, Fr_SlotStatusType* slot);
  Std_ReturnType CancelTx(uint32 hwId, uint16 lpdu);
  Std_ReturnType PrepareLpdu(uint32 hwId, uint16 lpdu);
  Std_ReturnType DisableLpdu(uint32 hwId, uint16 lpdu);
  Std_ReturnType GetNmVector(uint32 hwId, uint8* vector);
  Std_ReturnType ReconfigLPdu(uint32 hwId, uint16 lpdu, uint16 frameId, Fr_ChannelType channel, uint8 repetition,
                              uint8 offset, uint8 payloadLength, uint16 headerCRC, uint16 row);
  Std_ReturnType WakeupRxStatus(uint32 hwId, uint8* status);
  Std_ReturnType GetSyncFrameList(uint32 hwId, uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd, uint16* bOdd);
  void DropWrites(uint32 hwId, boolean drop);
  void DropReceive(uint32 hwId, boolean drop);

  // One master-clock tick.
  void ProcessFrClock();
  void SetClockSources(NowFn now, ManualFn manual);
  // The cluster's time entry (tests and benchmarks), null for an index above 1.
  const FrGlobalTimeType* ClusterTime(uint8 cluster) const;
  bool IsInitialized() const { return m_Initialized; }

 private:
  void Initialize();
  Fr_Virtual_Controller* Ctrl(uint32 hwId);
  Fr_Virtual_Controller* Configured(uint32 hwId);
  Fr_Virtual_Controller* Usable(uint32 hwId);  // configured and not in ERROR
  void ChangePoc(Fr_Virtual_Controller& c, Fr_POCStateType state);
  void Check_RaiseISR();
  void TransmitOnChannel(uint32 hwId);
  void ReceiveDataOnChannel(uint16 txSlotId, uint8 txClstIdx, uint8 txCycle, const FrLpduBuffer* txLpduPtr,
                            Fr_ChannelType txChannel, bool payloadPreamble, uint16 txLength);
  void StoreTxRxMapInfoPtr(Fr_Virtual_Controller& c);
  void AllocateFifo(Fr_Virtual_Controller& c);
  void UpdateNmVector(Fr_Virtual_Controller& c, const Fr_LpduInfo& entry, const uint8* data, unsigned length,
                      bool preamble);
  bool StoreInFifo(Fr_Virtual_Controller& c, const Fr_LpduInfo& entry, const uint8* data, unsigned length,
                   bool preamble);

  bool m_Initialized = false;
  bool m_InitFailed = false;
  uint32 m_NumControllers = 0;
  Fr_Virtual_Controller m_Controllers[kFrMaxControllers] = {};
  uint32 m_PreviousTime = 0xFFFFFFFFu;
  FrClock* m_FrClockPtr = nullptr;
  NowFn m_Now = nullptr;
  ManualFn m_Manual = nullptr;
  FrGlobalTimeType gFrGlobalTime[kFrMaxClusters] = {};
};

// The process-wide cluster.
extern Fr_Virtual_Driver Fr_Virtual;

class Fr_VirtualHw : public Fr_Hw {
 public:
  Fr_VirtualHw(Fr_Hwp_UpCall upCall, int context, uint32 hwId);
  void Configure(const Fr_ControllerConfigType* config) override;
  void GetFrCtrlConfig(Fr_ControllerConfigType* config) override;
  void SetSynchronousFlag(boolean sync) override;
  boolean GetSynchronousFlag() override;
  Std_ReturnType GetFrCtrlPOCStatus(Fr_POCStatusType* status) override;
  void ReadFrCtrlPOCStatus(Fr_POCStatusType* status) override;
  Std_ReturnType SetFrCtrlSlotMode(Fr_SlotModeType mode) override;
  void SetFrCtrlHardwareState(Fr_HardwareStateType state) override;
  void SetFrCtrlSlotStatus(Fr_SlotStatusType status) override;
  void GetFrCtrlHardwareState(Fr_HardwareStateType* state) override;
  void SetFrCtrlPOCState(Fr_POCStateType state) override;
  Std_ReturnType StartCommunication() override;
  Std_ReturnType HaltCommunication() override;
  Std_ReturnType AbortCommunication() override;
  Std_ReturnType SendWakup() override;
  Std_ReturnType SetWakupChannel(Fr_ChannelType channel) override;
  void GetWakeupChannel(Fr_ChannelType* channel) override;
  Std_ReturnType NumStartupFrames(uint8* count) override;
  Std_ReturnType GetChannelStatus(uint16* a, uint16* b) override;
  Std_ReturnType GetClockCorrection(sint16* rate, sint32* offset) override;
  Std_ReturnType SetAbsoluteTimer(uint8 timer, uint8 cycle, uint16 offset) override;
  Std_ReturnType FrInitController(const Fr_ControllerConfigType* config) override;
  Std_ReturnType TransmitLpdu(uint16 lpdu, const uint8* data, uint8 length, boolean fromAction) override;
  void InjectRxLpdu(uint16 lpdu, const uint8* data, uint8 length, boolean payloadPreamble) override;
  Std_ReturnType ReceiveLpdu(uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status, uint8* length,
                             Fr_SlotStatusType* slotStatus) override;
  void ModifyHwStatusReg(boolean active) override;
  Std_ReturnType ColdStart() override;
  Std_ReturnType StartNormalOperation() override;
  Std_ReturnType CancelAbsoluteTimer(uint8 timer) override;
  Std_ReturnType EnableAbsoluteTimerIrq(uint8 timer) override;
  Std_ReturnType DisableAbsoluteTimerIrq(uint8 timer) override;
  Std_ReturnType AckAbsoluteTimerIrq(uint8 timer) override;
  Std_ReturnType GetAbsoluteTimerIrqStatus(uint8 timer, boolean* status) override;
  Std_ReturnType GetGlobalTime(uint8* cycle, uint16* macrotick) override;
  void ResetFrClock() override;
  Std_ReturnType CheckTxLpduStatus(uint16 lpdu, Fr_TxLPduStatusType* status, Fr_SlotStatusType* slot) override;
  Std_ReturnType CancelTxLpdu(uint16 lpdu) override;
  Std_ReturnType PrepareLpdu(uint16 lpdu) override;
  Std_ReturnType DisableLpdu(uint16 lpdu) override;
  Std_ReturnType GetNmVector(uint8* vector) override;
  Std_ReturnType ReconfigLPdu(uint16 lpdu, uint16 frameId, Fr_ChannelType channel, uint8 repetition, uint8 offset,
                              uint8 payloadLength, uint16 headerCRC, uint16 row) override;
  Std_ReturnType GetWakeupRxStatus(uint8* status) override;
  Std_ReturnType GetSyncFrameList(uint8 size, uint16* aEven, uint16* bEven, uint16* aOdd, uint16* bOdd) override;
  void SetFrCtrlDropWrites(boolean drop) override;
  void SetFrCtrlDropReceive(boolean drop) override;
};

class Fr_Virtual_HwProvider : public Fr_HwProvider {
 public:
  Fr_Virtual_HwProvider();
  bool IsHardwareHere(uint32 HwId) override;
  bool IsHardwarePresent(uint32 HwId) override;
  Fr_Hw* GetHardware(Fr_Hwp_UpCall UpCall, int Context, uint32 HwId) override;
};
