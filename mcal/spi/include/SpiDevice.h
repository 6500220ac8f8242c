// The SPI driver's run-time state and transmission engine, published to
// tools as the controller device "Spi" and one slave device per end point
// of the simulated bus. A transmission does not complete by itself: each
// channel's transmit bytes are shown on the slave's "Channel" event and the
// tool answers with the received bytes ("Channel" action).
//
// Threads: the services and the processing run on the application thread;
// the slaves' actions arrive on the library's tool thread and only change
// state and request processing. Every pass of the engine, every start, every
// buffer set-up and every request runs inside the global uninterruptible
// section (VECUAutoLock); notification functions are called outside it.
#pragma once

#include "Mcal_Device.h"
#include "Spi.h"

// The bytes a slave keeps of the last transmitted channel.
#define SPI_SLAVE_RECORD_SIZE 32768u

// The state of one sequence in transmission.
typedef enum {
  SPI_RXTX_JOB_START = 0,
  SPI_RXTX_TX_READY = 1,
  SPI_RXTX_RX_WAIT = 2,
  SPI_RXTX_RX_READY = 3,
  SPI_RXTX_JOB_END = 4,
  SPI_RXTX_JOB_NOTIFY = 5,
  SPI_RXTX_LAST_JOB_NOTIFY = 6,
  SPI_RXTX_JOB_FINISHED = 7,
  SPI_RXTX_ASYNC_WAIT = 8,
  SPI_RXTX_SEQ_END = 9,
  SPI_RXTX_SEQ_NOTIFY = 10,
  SPI_RXTX_CANCELLED = 11,
  SPI_RXTX_ERROR = 12,
  SPI_RXTX_ASYNC_FAILED = 13,
  SPI_RXTX_SEQ_FINISHED = 14,
  SPI_RXTX_IDLE = 15
} Spi_RxTxState;

class Spi_ChannelState {
 public:
  explicit Spi_ChannelState(const Spi_ChannelConfigType* config);
  virtual ~Spi_ChannelState();
  Spi_ChannelState(const Spi_ChannelState&) = delete;
  Spi_ChannelState& operator=(const Spi_ChannelState&) = delete;

  // The next transmit data: the buffer's bytes, or copies of the default byte.
  void GetTxData(SPI_DATATYPE* out) const;
  // Received data into the receive buffer, when there is one.
  void PutRxData(const SPI_DATATYPE* in);
  // Internal buffers: new transmit data (null: the default byte), and the
  // received data out.
  void WriteIB(const SPI_DATATYPE* data);
  void ReadIB(SPI_DATATYPE* data) const;

  const Spi_ChannelConfigType* m_Config;
  bool m_BuffersReady = false;
  const SPI_DATATYPE* m_TxBuffer = nullptr;
  SPI_DATATYPE* m_RxBuffer = nullptr;
  uint32 m_RxTxLength = 0;
  bool m_UseDefaultTxData = true;

 private:
  SPI_DATATYPE* m_IBTx = nullptr;  // owned by internal-buffer channels
  SPI_DATATYPE* m_IBRx = nullptr;
};

class Spi_JobState {
 public:
  explicit Spi_JobState(const Spi_JobConfigType* config);
  virtual ~Spi_JobState();
  Spi_JobState(const Spi_JobState&) = delete;
  Spi_JobState& operator=(const Spi_JobState&) = delete;
  bool BuffersReady();

  const Spi_JobConfigType* m_Config;
  Spi_ChannelState** m_Channels;
  uint32 m_ChannelCount = 0;
  uint32 m_MaxChannelCount;
  Spi_JobResultType m_Result = SPI_JOB_OK;
  bool m_Locked = false;
  bool m_BuffersReady = false;
};

struct Spi_TxObserver {
  volatile bool m_Complete = false;
  volatile bool m_Success = true;
};

class Spi_SequenceState {
 public:
  explicit Spi_SequenceState(const Spi_SequenceConfigType* config);
  virtual ~Spi_SequenceState();
  Spi_SequenceState(const Spi_SequenceState&) = delete;
  Spi_SequenceState& operator=(const Spi_SequenceState&) = delete;
  bool BuffersReady();
  Spi_JobState* CurrentJob() const { return m_CurrentJob < m_JobCount ? m_Jobs[m_CurrentJob] : nullptr; }
  Spi_ChannelState* CurrentChannel() const;

  const Spi_SequenceConfigType* m_Config;
  Spi_JobState** m_Jobs;
  uint32 m_JobCount = 0;
  uint32 m_MaxJobCount;
  bool m_BuffersReady = false;
  Spi_RxTxState m_State = SPI_RXTX_IDLE;
  Spi_SeqResultType m_Result = SPI_SEQ_OK;
  Spi_SequenceState* m_Next = nullptr;
  bool m_Synchronous = false;
  bool m_Cancel = false;
  Spi_TxObserver* m_Observer = nullptr;
  uint32 m_CurrentJob = 0;
  uint32 m_CurrentChannel = 0;
  Spi_NotificationType m_JobNotification = nullptr;
};

// A slave on the simulated bus, played by a tool.
class SpiEndPointDevice : public VirtualDevice {
 public:
  // Only the first m_ChannelSize bytes of data are ever read, and they are
  // written first: the 32 KiB are left unset (untouched memory costs no
  // page until a channel is sent).
  struct Spi_ChannelParams {
    woboUInt txCount = 0;
    uint8 data[SPI_SLAVE_RECORD_SIZE];
  };

  SpiEndPointDevice(const char* name, woboDevID parent, volatile bool* needRxTxProcessing, bool* generateIrq);

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  // Used by the engine, inside the section.
  bool IsReady() const { return m_IsReady; }
  void JobStart(uint32 seqId, uint32 jobId);
  void JobEnd(uint32 seqId, uint32 jobId);
  void SetCurrentSequence(Spi_SequenceState* seq) { m_CurrentSequence = seq; }
  void TxChannel(Spi_ChannelState* chan);

  woboErrType ChannelAction(const woboAction& action);
  woboErrType ReadyAction(const woboAction& action);
  woboErrType NotReadyAction(const woboAction& action);

  woboErrType JobStartEvent(woboEvent& event);
  woboErrType JobEndEvent(woboEvent& event);
  woboErrType ChannelEvent(woboEvent& event);
  woboErrType ParentEvent(woboEvent& event);

 private:
  woboDevID m_Parent;
  uint32 m_LastSequenceStartId = 0xFFFFFFFFu;
  uint32 m_LastJobStartId = 0xFFFFFFFFu;
  uint32 m_LastSequenceEndId = 0xFFFFFFFFu;
  uint32 m_LastJobEndId = 0xFFFFFFFFu;
  volatile bool m_IsReady = false;
  Spi_SequenceState* m_CurrentSequence = nullptr;
  Spi_ChannelParams m_Channel;
  uint32 m_ChannelSize = 0;
  volatile bool* m_NeedRxTxProcessing;
  bool* m_GenerateIrq;
};

class SpiDevice : public VirtualDevice {
 public:
  static constexpr unsigned kSlaveCount = 7;

  SpiDevice(const char* name, Spi_StatusType* driverState);
  ~SpiDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  // ---- Engine -------------------------------------------------------------
  Spi_StatusType GetState() const { return *m_DriverState; }
  Spi_StatusType GetHWState(uint32 unit) const { return unit < SPI_HW_UNIT_COUNT ? m_HWUnitState[unit] : SPI_UNINIT; }
  void Initialize(const Spi_ConfigType* config);
  void Teardown();
  Spi_ChannelState* GetChannel(uint32 id) const;
  Spi_JobState* GetJob(uint32 id) const;
  Spi_SequenceState* GetSequence(uint32 id) const;
  bool StartSyncTx(Spi_SequenceState* seq, Spi_TxObserver* observer);
  bool StartAsyncTx(Spi_SequenceState* seq);
  void ProcessRxTx();
  void NeedRxTxProcessing() { m_NeedRxTxProcessing = true; }
  void SetGenerateIrq(bool on) { m_GenerateIrq = on; }
  bool AsyncTxInProgress() const { return m_AsyncTxSequenceCount != 0u; }
  SpiEndPointDevice* Slave(uint32 index) const { return index < kSlaveCount ? m_ExternalDevices[index] : nullptr; }

  // ---- Device -------------------------------------------------------------
  void ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId);
  void RaiseStatusRegisterEvent(Spi_StatusRegisterType status);
  void RaiseJobResultEvent(uint32 jobId);
  void RaiseSequenceResultEvent(uint32 seqId);
  void SetState(Spi_StatusType state);
  void SetHWState(uint32 unit, Spi_StatusType state);
  void SetAllHWState(Spi_StatusType state);

  woboErrType InjectTxStatusRegister(const woboAction& action);
  woboErrType StatusEvent(woboEvent& event);
  woboErrType HwStatusEvent(woboEvent& event);
  woboErrType JobResultEvent(woboEvent& event);
  woboErrType SequenceResultEvent(woboEvent& event);
  woboErrType DetEvent(woboEvent& event);
  woboErrType DemEvent(woboEvent& event);
  woboErrType TxStatusRegisterEvent(woboEvent& event);

 private:
  void SetJobResult(Spi_JobState* job, Spi_JobResultType result);
  void SetSequenceResult(Spi_SequenceState* seq, Spi_SeqResultType result);
  void AddToTxList(Spi_SequenceState* seq);
  void RemoveFromTxList(Spi_SequenceState* seq);
  bool Reschedule();
  // One pass over the transmit list; true when a reschedule asks for another.
  bool Walk();
  void Pass();
  // Advances one sequence until it must wait; true when it rescheduled.
  bool Advance(Spi_SequenceState* seq);
  void FailJobsFromCurrent(Spi_SequenceState* seq);
  // Takes the due notifications (under the section) and calls them outside it.
  void CallNotifications();

  Spi_StatusType* m_DriverState;
  Spi_StatusType m_HWUnitState[SPI_HW_UNIT_COUNT];
  const Spi_ConfigType* m_Config = nullptr;
  Spi_ChannelState** m_Channels = nullptr;
  Spi_JobState** m_Jobs = nullptr;
  Spi_SequenceState** m_Sequences = nullptr;
  Spi_SequenceState* m_TxSequences = nullptr;
  uint32 m_SyncTxSequenceCount = 0;
  uint32 m_AsyncTxSequenceCount = 0;
  uint32 m_HwUnitsInUse = 0;
  Spi_SequenceState* m_CurrentAsyncSequence = nullptr;
  volatile bool m_InRxTxProcessing = false;
  volatile bool m_NeedRxTxProcessing = false;
  bool m_NotificationsDue = false;
  bool m_GenerateIrq = false;
  SpiEndPointDevice* m_ExternalDevices[kSlaveCount] = {};

  woboUInt m_DetInstance = 0;
  woboUInt m_DetApi = 0;
  woboUInt m_DetError = 0;
  woboUInt m_DemEvent = 0;
  woboUInt m_DemStatus = 0;
  uint32 m_Status = 0;
};

// The process's SPI controller device.
extern SpiDevice Spi;
