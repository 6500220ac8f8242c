// The controller model shared by the virtual Ethernet bus and the host
// adapter: up to 16 controllers, each with its transmit and receive buffers,
// MAC address, destination filter and the values tools force (hardware
// state, frame error, dropping, counters). The two drivers differ in where a
// sent frame goes and where a received one comes from.
//
// Threads: the application thread (driver services), the tool-action thread
// (tool operations) and the driver's worker use a controller. Buffers are
// claimed, filled, stored, handed out and freed under VECUAutoLock, and so is
// the receive count; every up-call is made outside the lock and carries a
// record of its own caller (no record is shared between threads).
#pragma once

#include <memory>

#include "Eth_Hw.h"

struct Eth_Bus_TxBuffer {
  volatile boolean m_TxBufferInUse;  // claimed
  uint16 m_TxFrameLen;               // bytes to send, header included
  uint16 m_TxBufferLen;              // capacity
  volatile boolean m_FromAction;
  boolean m_TxConfirmation;            // confirmation requested
  boolean m_DataTransmitted;           // sent, waiting to be freed
  boolean m_DataReadyForTransmission;  // queued for the worker
  uint8 m_TxData[ETH_FRAME_STORAGE];   // header first
};

struct Eth_Bus_RxBuffer {
  volatile boolean m_RxBufferInUse;
  uint16 m_RxBufferLen;  // capacity
  volatile boolean m_FromAction;
  Eth_Hwp_EventData m_RxFrame;
};

struct Eth_PhyAddr_Filter_Buffer {
  uint8 m_MacFilter[ETH_FILTER_ENTRIES][6];
  uint8 m_MacFilterIdx;  // entries in use, packed from entry 0
  boolean m_PromiscuousMode;
  boolean m_UnicastMode;
};

inline constexpr unsigned kEthTrcvCount = 15;
inline constexpr unsigned kEthTrcvRegisters = 255;

struct Eth_Bus_Controller {
  const char* m_CtrlName = "";
  uint8 m_CtrlPhyAddr[6] = {};
  Eth_Hwp_UpCall m_UpCall = nullptr;
  uint32 m_UpCallContext = 0;
  Eth_ControllerConfigType m_Config = {};
  bool m_Configured = false;
  volatile Eth_StateType m_CtrlState = ETH_STATE_UNINIT;
  volatile Eth_HardwareStateType m_HwState = ETH_HARDWARE_STATE_NORMAL;
  volatile Eth_FrameErrorType m_FrameError = ETH_ERR_NORMAL;
  volatile Eth_ModeType m_CtrlMode = ETH_MODE_DOWN;
  Eth_ModeType m_PrevMode = ETH_MODE_DOWN;
  boolean m_ModeChangeDetected = FALSE;
  Eth_Bus_TxBuffer* m_TxBuffer = nullptr;
  unsigned m_NumTx = 0;
  Eth_Bus_RxBuffer* m_RxBuffer = nullptr;
  unsigned m_NumRx = 0;
  // The transceivers' registers, made at the first write (a register never
  // written reads 0): 7.6 KB per controller that a start-up does not touch.
  std::unique_ptr<uint16[]> m_TrcvRegValue;
  uint32 m_Counter = 0;
  volatile boolean m_DropTransmit = FALSE;
  volatile boolean m_DropReceive = FALSE;
  volatile uint16 m_RxFrameCount = 0;
  volatile boolean m_CtrlEnabled = FALSE;
  uint16 m_NextRxDataIdx = 0;  // ring position handed out next
  Eth_PhyAddr_Filter_Buffer m_PhyAddrFilter = {};
  uint32 m_DropCounterList[ETH_DROP_COUNT_LIST_LENGTH];
  uint32 m_Statistics[ETH_ETHER_STATS_LIST_LENGTH];
  void* m_DevHandle = nullptr;  // host adapter: the open capture handle

  void UpCall(Eth_Hwp_Event event, Eth_Hwp_EventData* data, uint8 bufIdx) const {
    if (m_UpCall != nullptr) m_UpCall(m_UpCallContext, event, data, bufIdx);
  }
};

class Eth_Bus_Driver {
 public:
  static constexpr unsigned kMaxControllers = 16;

  Eth_Bus_Driver(const Eth_Bus_Driver&) = delete;
  Eth_Bus_Driver& operator=(const Eth_Bus_Driver&) = delete;

  virtual bool IsControllerPresent(uint32 hwId) = 0;
  void AddController(uint32 hwId, const char* name, const uint8* phy_addr, Eth_Hwp_UpCall upCall, uint32 context);

  void ConfigureController(uint32 hwId, const Eth_ControllerConfigType* config);
  Std_ReturnType InitController(uint8 hwId);
  void GetControllerState(uint8 hwId, Eth_StateType* state);
  void SetControllerState(uint8 hwId, Eth_StateType state);
  void SetHardwareState(uint32 hwId, Eth_HardwareStateType hwstate);
  Std_ReturnType SetControllerMode(uint8 hwId, Eth_ModeType mode);
  Std_ReturnType GetControllerMode(uint8 hwId, Eth_ModeType* mode);
  boolean HasModeChanged(uint8 hwId, Eth_ModeType* modePtr);
  boolean IsControllerIntialized(uint8 hwId);
  boolean IsControllerModeActive(uint8 hwId);

  void GetMacAddress(uint8 hwId, uint8* PhysAddrPtr);
  void SetPhysicalAddress(uint8 hwId, const uint8* PhysAddrPtr);
  Std_ReturnType UpdateFilterList(uint8 hwId, const uint8* PhysAddrPtr, Eth_FilterActionType Action);

  BufReq_ReturnType ProvideTransmitBuffer(uint8 hwId, uint8* BufIdxPtr, Eth_DataType** BufPtr, uint16* LenBytePtr);
  Std_ReturnType TxFrames(uint8 hwId, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation, uint16 LenByte,
                          const uint8* PhysAddrPtr, boolean fromAction);
  boolean TransmitConfirmation(uint8 hwId, uint8 BufIdx);

  void RxNotify(uint8 hwId, uint8 BufIdx, Eth_DataType** DataPtr, uint16* FrameLen, Eth_RxStatusType* RxStatusPtr,
                boolean fromAction);
  void ReleaseRxBuffer(uint8 hwId, uint8 BufIdx);

  Std_ReturnType WriteTrcvMii(uint8 hwId, uint8 TrcvIdx, uint8 RegIdx, uint16 RegValue);
  Std_ReturnType ReadTrcvMii(uint8 hwId, uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr);
  void GetCountervalue(uint8 hwId, uint32* CtrValPtr);
  Std_ReturnType CurrentTime(uint8 hwId, Eth_TimeStampQualType* timeQualPtr, Eth_TimeStampType* timeStampPtr);
  void GetEgressTimeStamp(uint8 hwId, uint8 BufIdx, Eth_TimeStampQualType* timeQualPtr,
                          Eth_TimeStampType* timeStampPtr);
  void GetIngressTimeStamp(uint8 hwId, Eth_DataType* DataPtr, Eth_TimeStampQualType* timeQualPtr,
                           Eth_TimeStampType* timeStampPtr);

  void DropTransmitFrames(uint8 hwId, boolean dropTransmit);
  void DropReceives(uint8 hwId, boolean dropReceives);
  BufReq_ReturnType InjectTxFrame(uint8 hwId, uint8 BufIdx, const Eth_DataType* BufPtr, uint16 LenByte);
  void InjectReceive(uint8 hwId, uint16 LenByte, const Eth_DataType* BufPtr);
  boolean InjectFrameError(uint8 hwId, Eth_FrameErrorType frameError);
  Std_ReturnType CheckFrameError(uint8 hwId, Eth_FrameErrorType* frameError);
  void WriteValueToDropCounter(uint8 hwId, uint32 ListIdx, uint32 DropCountValue);
  Std_ReturnType RetrieveDropCountList(uint8 hwId, uint32* dropCountList, uint8* countValues);
  void WriteEtherStats(uint8 hwId, uint32 StatsIdx, uint32 StatsValue);
  Std_ReturnType GetStatistics(uint8 hwId, uint32* etherStatsList);

  // The destination filter, decided on the frame's first six bytes.
  static boolean IsDstMacAddrValid(const Eth_Bus_Controller& dst, const uint8* data);

  bool IsInitialised() const { return m_Initialised; }
  // The record of a hardware id (tests and the drivers), or null.
  Eth_Bus_Controller* Controller(uint32 hwId) { return hwId < m_NumControllers ? &m_Controllers[hwId] : nullptr; }

 protected:
  // fullGivesDropped: a frame that finds the receive side full or too small
  // is reported DROPPED (host adapter) rather than NOT_OK (virtual bus).
  constexpr explicit Eth_Bus_Driver(bool fullGivesDropped) : m_FullGivesDropped(fullGivesDropped) {}
  virtual ~Eth_Bus_Driver() = default;

  // Wakes the worker after a queued transmission.
  virtual void Signal() = 0;
  // Resets the records of all controllers (start of the driver).
  void CreateControllers();
  bool Attempted() const { return m_Initialised || m_InitFailed; }
  // The controller when initialisation was attempted and hwId is valid.
  Eth_Bus_Controller* Known(uint32 hwId);
  // ... and ready: hardware state not ERROR, state INIT, buffers present.
  Eth_Bus_Controller* Ready(uint32 hwId);
  static bool IsReady(const Eth_Bus_Controller& c);
  static bool Takes(const Eth_Bus_Controller& c);

  // Receives a whole frame from the wire at dst (worker thread): the
  // destination's refusals, the full or too-small receive side, dropping,
  // then the ring. True when the frame was stored.
  bool ReceiveAt(Eth_Bus_Controller& dst, const uint8* frame, uint16 length);
  // Stores a frame in the ring; false when no buffer is free. Under the lock.
  bool StoreRx(Eth_Bus_Controller& c, const uint8* frame, uint16 length, boolean fromAction, uint8* index);
  // Hands a stored frame to an interrupt-style receiver and frees it.
  void DeliverRxInterrupt(Eth_Bus_Controller& c, uint8 index);
  // Reports a frame that the receive side did not take.
  static void ReportRx(Eth_Bus_Controller& c, const uint8* frame, uint16 length, Eth_Hwp_RxStatus status,
                       boolean fromAction);
  // A sent buffer is done: freed unless its confirmation is awaited; with
  // transmit interrupts the confirmation is up-called. Takes the lock.
  static void Transmitted(Eth_Bus_Controller& c, uint8 index);
  // Copies the next queued frame of c from index `from` on (under the lock);
  // its index, or c.m_NumTx when none is queued.
  static unsigned NextQueued(Eth_Bus_Controller& c, unsigned from, uint8* frame, uint16* length);
  static void ResetBuffers(Eth_Bus_Controller& c);

  bool m_Initialised = false;
  bool m_InitFailed = false;
  unsigned m_NumControllers = 0;
  Eth_Bus_Controller m_Controllers[kMaxControllers];
  volatile bool m_ThreadRunning = false;

 private:
  const bool m_FullGivesDropped;
  bool m_StoreAddress = true;

 protected:
  void KeepOwnAddress() { m_StoreAddress = false; }
};

// The abstract controller over one bus driver: each operation forwards to
// the driver with the hardware id first.
class Eth_BusHw : public Eth_Hw {
 public:
  Eth_BusHw(Eth_Bus_Driver& driver, Eth_Hwp_UpCall UpCall, uint32 Context, uint32 HwId, const char* name);

  void Configure(const Eth_ControllerConfigType* ctrl_config) override;
  void GetCrtlState(Eth_StateType* state) override;
  void SetCrtlState(Eth_StateType state) override;
  Std_ReturnType InitController() override;
  boolean IsCfgIdxValid(uint8 CfgIdx) override { return CfgIdx == 0u ? TRUE : FALSE; }
  void SetHwState(Eth_HardwareStateType state) override;
  Std_ReturnType SetCtrlMode(Eth_ModeType mode) override;
  Std_ReturnType GetCtrlMode(Eth_ModeType* mode) override;
  void GetPhyAddr(uint8* PhysAddrPtr) override;
  boolean IsCtrlIntialized() override;
  boolean IsCtrlActive() override;
  BufReq_ReturnType ProvideTxBuffer(uint8* BufIdxPtr, Eth_DataType** BufPtr, uint16* LenBytePtr) override;
  Std_ReturnType Tx(uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation, uint16 LenByte,
                    const uint8* PhysAddrPtr, boolean fromAction) override;
  void Rx(uint8 BufIdx, Eth_DataType** DataPtr, uint16* FrameLen, Eth_RxStatusType* RxStatusPtr,
          boolean fromAction) override;
  Std_ReturnType WriteMii(uint8 TrcvIdx, uint8 RegIdx, uint16 RegValue) override;
  Std_ReturnType ReadMii(uint8 TrcvIdx, uint8 RegIdx, uint16* RegValPtr) override;
  void ReleaseRxBuffer(uint8 BufIdx) override;
  boolean TxConfirmation(uint8 bufIdx) override;
  void GetCounterState(uint32* CtrValPtr) override;
  void DropTx(boolean dropTransmit) override;
  void DropRx(boolean dropReceives) override;
  BufReq_ReturnType InjectFrame(uint8 BufIdx, const Eth_DataType* BufPtr, uint16 LenByte) override;
  void InjectRx(uint16 LenByte, const Eth_DataType* BufPtr) override;
  Std_ReturnType ReadCurrentTime(Eth_TimeStampQualType* timeQualPtr, Eth_TimeStampType* timeStampPtr) override;
  void GetEgressTimeStamp(uint8 BufIdx, Eth_TimeStampQualType* timeQualPtr,
                          Eth_TimeStampType* timeStampPtr) override;
  void GetIngressTimeStamp(Eth_DataType* DataPtr, Eth_TimeStampQualType* timeQualPtr,
                           Eth_TimeStampType* timeStampPtr) override;
  void SetPhyAddr(const uint8* PhysAddrPtr) override;
  Std_ReturnType UpdatePhysAddrFilter(const uint8* PhysAddrPtr, Eth_FilterActionType Action) override;
  boolean HasCtrlModeChanged(Eth_ModeType* modePtr) override;
  boolean InjectFrameError(Eth_FrameErrorType frameError) override;
  Std_ReturnType CheckFrameErrors(Eth_FrameErrorType* frameError) override;
  void InjectDropCount(uint32 ListIdx, uint32 DropCountValue) override;
  Std_ReturnType GetDropCountList(uint32* dropCountList, uint8* countValues) override;
  void InjectEtherStatistics(uint32 StatsIdx, uint32 StatsValue) override;
  Std_ReturnType GetEtherStatsList(uint32* etherStatsList) override;

 protected:
  uint8 Id() const { return static_cast<uint8>(m_HwId); }
  Eth_Bus_Driver& m_Driver;
};

// Default MAC address of a hardware id: 01:11:22:33:44:00 to :09 for ids 0
// to 9, 02:11:22:33:44:00 to :05 for ids 10 to 15.
void Eth_DefaultPhyAddr(uint32 hwId, uint8* out);
