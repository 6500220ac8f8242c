/*
 * Runs SPI sequences as state machines against simulated slaves. A start function puts a sequence
 * at the head of the transmit list, and ProcessRxTx advances the listed sequences until each has
 * to wait for a slave's answer, a notification or its turn. TxChannel shows the bytes to the tool,
 * and ChannelAction stores the answer, moves the sequence on and requests another pass. One
 * synchronous sequence can run beside the asynchronous ones, which share a single turn handed out
 * by Reschedule. Initialize must build the tables before anything can be started, and Teardown
 * frees them.
 */
#include "SpiDevice.h"

#include <cstring>
#include <memory>

#include "Det.h"
#include "vecu_init_order.h"

VECU_INIT_ORDER(VECU_INIT_SPI_DEVICES) SpiDevice Spi("Spi", &Spi_DriverState);

namespace {

// A job's DeviceId is the index into this table, so the order matters: DeviceId 3 talks to
// "Loopback".
const char* const kSlaveNames[SpiDevice::kSlaveCount] = {
    "EEPROM", "CanTrcv0", "CanTrcv1", "Loopback", "SpiExternalDevice_0", "SpiExternalDevice_1", "SpiExternalDevice_2"};

// "Status" and the "HwStatus" words: IDLE 1, BUSY 2, anything else 0.
uint32 StatusValue(Spi_StatusType s) { return s == SPI_IDLE || s == SPI_BUSY ? s : 0u; }

// "Error" of "DET": the error's position in the word list, 0 for others.
uint32 DetErrorValue(uint32 errorId) {
  // The numbers must follow the order of the "Error" words in GetDeviceEvents: SPI_E_UNINIT gives
  // 7, the seventh word after "None".
  switch (errorId) {
    case SPI_E_PARAM_CHANNEL:
      return 1;
    case SPI_E_PARAM_JOB:
      return 2;
    case SPI_E_PARAM_SEQ:
      return 3;
    case SPI_E_PARAM_LENGTH:
      return 4;
    case SPI_E_PARAM_UNIT:
      return 5;
    case SPI_E_PARAM_POINTER:
      return 6;
    case SPI_E_UNINIT:
      return 7;
    case SPI_E_SEQ_PENDING:
      return 8;
    case SPI_E_SEQ_IN_PROCESS:
      return 9;
    case SPI_E_ALREADY_INITIALIZED:
      return 10;
    default:
      return 0;
  }
}

// Bytes a channel transfers, within what a slave can show.
uint32 TransferLength(uint32 length) { return length <= SPI_SLAVE_RECORD_SIZE ? length : SPI_SLAVE_RECORD_SIZE; }

// The library copies an event's payload after the handler returns, so each
// thread packs a long payload into its own buffer.
uint8* PayloadBuffer() {
  thread_local std::unique_ptr<uint8[]> buffer;
  // Made on a thread's first use and freed when the thread ends. It holds the 4-byte count and the
  // longest record, 32772 bytes.
  if (!buffer) buffer.reset(new uint8[4u + SPI_SLAVE_RECORD_SIZE]);
  return buffer.get();
}

}  // namespace

// ---- Run-time state objects -----------------------------------------------------------

Spi_ChannelState::Spi_ChannelState(const Spi_ChannelConfigType* config) : m_Config(config) {
  // External-buffer channels skip this and keep null buffers and length 0 until SetupEB fills them
  // in.
  if (config->UseEB == FALSE && config->NumIBBuffers > 0u) {
    m_RxTxLength = TransferLength(config->NumIBBuffers);
    // The parentheses zero the buffers, so ReadIB before the first reception gives zeros rather
    // than random bytes.
    m_IBTx = new SPI_DATATYPE[m_RxTxLength]();
    m_IBRx = new SPI_DATATYPE[m_RxTxLength]();
    m_TxBuffer = m_IBTx;
    m_RxBuffer = m_IBRx;
  }
}

Spi_ChannelState::~Spi_ChannelState() {
  delete[] m_IBTx;
  delete[] m_IBRx;
}

void Spi_ChannelState::GetTxData(SPI_DATATYPE* out) const {
  const uint32 n = TransferLength(m_RxTxLength);
  if (m_UseDefaultTxData || m_TxBuffer == nullptr) {
    // Only the low byte of the configured default is sent: 0x1FF goes out as 0xFF.
    std::memset(out, static_cast<int>(m_Config->DefaultData & 0xFFu), n);
  } else {
    std::memcpy(out, m_TxBuffer, n);
  }
}

void Spi_ChannelState::PutRxData(const SPI_DATATYPE* in) {
  // Without a receive buffer the data is dropped; a transmit-only channel is no error.
  if (m_RxBuffer != nullptr) std::memcpy(m_RxBuffer, in, TransferLength(m_RxTxLength));
}

void Spi_ChannelState::WriteIB(const SPI_DATATYPE* data) {
  if (data == nullptr) {
    // The buffer keeps its earlier content, but GetTxData ignores it until data is written again.
    m_UseDefaultTxData = true;
  } else {
    if (m_IBTx != nullptr) std::memcpy(m_IBTx, data, m_RxTxLength);
    m_UseDefaultTxData = false;
  }
  // Set for the default byte as well, since the sequence's BuffersReady only asks whether the
  // channel was set up at all.
  m_BuffersReady = true;
}

void Spi_ChannelState::ReadIB(SPI_DATATYPE* data) const {
  if (data != nullptr && m_IBRx != nullptr) std::memcpy(data, m_IBRx, m_RxTxLength);
}

// The array has room for the whole configured list and starts with no channels in it; Initialize
// adds those it finds. The channels belong to the device's table and can be shared by jobs, so the
// destructor frees only the array.
Spi_JobState::Spi_JobState(const Spi_JobConfigType* config)
    : m_Config(config),
      m_Channels(new Spi_ChannelState*[config->ChannelListLength > 0u ? config->ChannelListLength : 1u]()),
      m_MaxChannelCount(config->ChannelListLength) {}

Spi_JobState::~Spi_JobState() { delete[] m_Channels; }

// A true answer is kept. That holds because a channel's ready flag, once set, is not cleared
// before Teardown deletes the channel. A job without channels counts as ready.
bool Spi_JobState::BuffersReady() {
  if (m_BuffersReady) return true;
  for (uint32 i = 0; i < m_ChannelCount; ++i) {
    if (!m_Channels[i]->m_BuffersReady) return false;
  }
  m_BuffersReady = true;
  return true;
}

Spi_SequenceState::Spi_SequenceState(const Spi_SequenceConfigType* config)
    : m_Config(config),
      m_Jobs(new Spi_JobState*[config->JobListLength > 0u ? config->JobListLength : 1u]()),
      m_MaxJobCount(config->JobListLength) {}

Spi_SequenceState::~Spi_SequenceState() { delete[] m_Jobs; }

// Works as the job's version does, one level up: the first job that is not ready ends the search,
// and only a true answer is kept.
bool Spi_SequenceState::BuffersReady() {
  if (m_BuffersReady) return true;
  for (uint32 i = 0; i < m_JobCount; ++i) {
    if (!m_Jobs[i]->BuffersReady()) return false;
  }
  m_BuffersReady = true;
  return true;
}

// Null once the channel index is past the job's last channel or the job index past the last job.
// Advance uses this to recognise a job without channels.
Spi_ChannelState* Spi_SequenceState::CurrentChannel() const {
  Spi_JobState* job = CurrentJob();
  return job != nullptr && m_CurrentChannel < job->m_ChannelCount ? job->m_Channels[m_CurrentChannel] : nullptr;
}

// ---- Controller device --------------------------------------------------------------

SpiDevice::SpiDevice(const char* name, Spi_StatusType* driverState) : m_DriverState(driverState) {
  *m_DriverState = SPI_UNINIT;
  for (auto& s : m_HWUnitState) s = SPI_UNINIT;
  AddActionHandler(&SpiDevice::InjectTxStatusRegister);
  AddEventHandler(&SpiDevice::StatusEvent);
  AddEventHandler(&SpiDevice::HwStatusEvent);
  AddEventHandler(&SpiDevice::JobResultEvent);
  AddEventHandler(&SpiDevice::SequenceResultEvent);
  AddEventHandler(&SpiDevice::DetEvent);
  AddEventHandler(&SpiDevice::DemEvent);
  AddEventHandler(&SpiDevice::TxStatusRegisterEvent);
  RegisterAs(name);
  for (unsigned i = 0; i < kSlaveCount; ++i) {
    // The slaves get this device's id for their "_Parent" event and a pointer to its request flag,
    // through which their actions ask for a pass of the engine.
    m_ExternalDevices[i] = new SpiEndPointDevice(kSlaveNames[i], GetID(), &m_NeedRxTxProcessing, &m_GenerateIrq);
  }
}

SpiDevice::~SpiDevice() {
  // The slaves live as long as the process.
}

void SpiDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Spi");
  info.Add("Description", "Implementation of AUTOSAR Spi");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void SpiDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("InjectTxStatusRegister", "Set the transmit status register", "Raises the Transmit Status Register Event")
      .In("state", "option to change the transmit status register", "Normal|Error");
}

void SpiDevice::GetDeviceEvents(EventList& events) {
  events.Add("Status", "Describe the status of the driver", "Poll,Raise")
      .Out("Status", "The status of the driver", "UNINIT|IDLE|BUSY");
  events.Add("HwStatus", "Describe the status of a hardware unit", "Poll,Raise")
      .Out("CSIB0", "The status of the hardware unit CSIB0", "UNINIT|IDLE|BUSY")
      .Out("CSIB1", "The status of the hardware unit CSIB1", "UNINIT|IDLE|BUSY")
      .Out("CSIB2", "The status of the hardware unit CSIB2", "UNINIT|IDLE|BUSY")
      .Out("CSIB3", "The status of the hardware unit CSIB3", "UNINIT|IDLE|BUSY");
  events.Add("JobResult", "Describe the status of a job", "Poll,Raise")
      .In("JobId", "The job identifier", "%u")
      .Out("JobId", "The job identifier", "%u")
      .Out("Status", "The status of the job", "OK|PENDING|FAILED|QUEUED");
  events.Add("SequenceResult", "Describe the status of a sequence", "Poll,Raise")
      .In("SequenceId", "The sequence identifier", "%u")
      .Out("SequenceId", "The sequence identifier", "%u")
      .Out("Status", "The status of the sequence", "OK|PENDING|FAILED|CANCELED");
  events.Add("DET", MCAL_DET_DESCRIPTION("Spi"), "Poll,Raise")
      .Out("Instance", "The instance", "%u")
      .Out("API", "The API causing the error",
           "None|Init|DeInit|WriteIB|AsyncTransmit|ReadIB|SetupEB|GetStatus|GetJobResult|GetSequenceResult|"
           "GetVersionInfo|SyncTransmit|GetHWUnitStatus|Cancel|SetAsyncMode|MainFunction_Handling")
      .Out("Error", "The most recent error",
           "None|SPI_E_PARAM_CHANNEL|SPI_E_PARAM_JOB|SPI_E_PARAM_SEQ|SPI_E_PARAM_LENGTH|SPI_E_PARAM_UNIT|"
           "SPI_E_PARAM_POINTER|SPI_E_UNINIT|SPI_E_SEQ_PENDING|SPI_E_SEQ_IN_PROCESS|SPI_E_ALREADY_INITIALIZED");
  events.Add("DEM", MCAL_DEM_DESCRIPTION("Spi"), "Poll,Raise")
      .Out("Event", "The event ID", "None|SPI_E_HARDWARE_ERROR")
      .Out("Status", "The error status", "None|PASSED|FAILED|PREPASSED|PREFAILED");
  events.Add("TxStatusRegister", "Transmit Status Register State", "Poll,Raise")
      .Out("State", "Transmit Status Register state", "Normal|Error");
}

// DET is told before the section is entered; the section only guards the three values that a poll
// of the "DET" event reads together.
void SpiDevice::ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId) {
  (void)Det_ReportError(SPI_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                        static_cast<uint8>(errorId));
  VECUAutoLock lock;
  m_DetInstance = instanceId;
  // Word 0 of the "API" list is "None", so service ids are shifted by one: id 0 is shown as word
  // 1, "Init".
  m_DetApi = apiId + 1u;
  m_DetError = DetErrorValue(errorId);
  Raise(&SpiDevice::DetEvent);
}

void SpiDevice::RaiseStatusRegisterEvent(Spi_StatusRegisterType status) {
  VECUAutoLock lock;
  // Any other value leaves the stored status as it was, yet the event is still raised with the old
  // one.
  if (status == SPI_STATUS_REGISTER_NORMAL || status == SPI_STATUS_REGISTER_ERROR) m_Status = status;
  Raise(&SpiDevice::TxStatusRegisterEvent);
}

// The id goes along as the event's input, so JobResultEvent answers a raise and a poll in the same
// way.
void SpiDevice::RaiseJobResultEvent(uint32 jobId) { Raise(&SpiDevice::JobResultEvent, jobId); }

void SpiDevice::RaiseSequenceResultEvent(uint32 seqId) { Raise(&SpiDevice::SequenceResultEvent, seqId); }

void SpiDevice::SetState(Spi_StatusType state) {
  VECUAutoLock lock;
  *m_DriverState = state;
  Raise(&SpiDevice::StatusEvent);
}

void SpiDevice::SetHWState(uint32 unit, Spi_StatusType state) {
  VECUAutoLock lock;
  // An unknown unit changes nothing, but the event is raised all the same.
  if (unit < SPI_HW_UNIT_COUNT) m_HWUnitState[unit] = state;
  Raise(&SpiDevice::HwStatusEvent);
}

void SpiDevice::SetAllHWState(Spi_StatusType state) {
  VECUAutoLock lock;
  for (auto& s : m_HWUnitState) s = state;
  Raise(&SpiDevice::HwStatusEvent);
}

// A short record answers 3; a value other than Normal or Error changes nothing.
woboErrType SpiDevice::InjectTxStatusRegister(const woboAction& action) {
  woboUInt value;
  if (!UnpackData(action, value)) return WOBO_E_MALFORMED;
  if (value == 0u) Spi_SetStatusRegister_Internal(SPI_STATUS_REGISTER_NORMAL);
  if (value == 1u) Spi_SetStatusRegister_Internal(SPI_STATUS_REGISTER_ERROR);
  return WOBO_OK;
}

woboErrType SpiDevice::StatusEvent(woboEvent& event) {
  VECUAutoLock lock;
  SetValue(event, StatusValue(*m_DriverState));
  return WOBO_OK;
}

woboErrType SpiDevice::HwStatusEvent(woboEvent& event) {
  VECUAutoLock lock;
  uint32 v[SPI_HW_UNIT_COUNT];
  // Unit i fills word i, so the units must keep the order CSIB0 to CSIB3 in which the event
  // declares them.
  for (unsigned i = 0; i < SPI_HW_UNIT_COUNT; ++i) v[i] = StatusValue(m_HWUnitState[i]);
  SetValue(event, v, sizeof v);
  return WOBO_OK;
}

// Polls name the job or sequence in their input; an id that is not
// configured (or no configuration) answers 3.
woboErrType SpiDevice::JobResultEvent(woboEvent& event) {
  uint32 id;
  if (!UnpackData(event, id)) return WOBO_E_MALFORMED;
  VECUAutoLock lock;
  Spi_JobState* job = GetJob(id);
  if (job == nullptr) return WOBO_E_MALFORMED;
  // The result goes out as its plain number, so the enumeration and the event's word list have to
  // keep the same order.
  SetValue(event, id, job->m_Result);
  return WOBO_OK;
}

woboErrType SpiDevice::SequenceResultEvent(woboEvent& event) {
  uint32 id;
  if (!UnpackData(event, id)) return WOBO_E_MALFORMED;
  VECUAutoLock lock;
  Spi_SequenceState* seq = GetSequence(id);
  if (seq == nullptr) return WOBO_E_MALFORMED;
  SetValue(event, id, seq->m_Result);
  return WOBO_OK;
}

woboErrType SpiDevice::DetEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_DetInstance, m_DetApi, m_DetError); }

woboErrType SpiDevice::DemEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_DemEvent, m_DemStatus); }

woboErrType SpiDevice::TxStatusRegisterEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_Status); }

// ---- Engine: tables -----------------------------------------------------------------

void SpiDevice::Initialize(const Spi_ConfigType* config) {
  VECUAutoLock lock;
  // Set before the tables are filled, because GetChannel and GetJob below return null without a
  // configuration.
  m_Config = config;
  // Tables are indexed by id, so the highest id needs one more slot. With ids 0 and 5 there are 6
  // slots, and 1 to 4 stay null, which the getters return as "not configured".
  const uint32 nc = config->HighestChannelId + 1u;
  const uint32 nj = config->HighestJobId + 1u;
  const uint32 ns = config->HighestSequenceId + 1u;
  m_Channels = new Spi_ChannelState*[nc]();
  m_Jobs = new Spi_JobState*[nj]();
  m_Sequences = new Spi_SequenceState*[ns]();
  for (uint32 i = 0; i < config->ChannelCount; ++i) {
    const Spi_ChannelConfigType& c = config->Channels[i];
    // The first entry with an id wins; a later duplicate or an id beyond the table is skipped.
    if (c.Id < nc && m_Channels[c.Id] == nullptr) m_Channels[c.Id] = new Spi_ChannelState(&c);
  }
  for (uint32 i = 0; i < config->JobCount; ++i) {
    const Spi_JobConfigType& c = config->Jobs[i];
    if (c.Id >= nj || m_Jobs[c.Id] != nullptr) continue;
    auto* job = new Spi_JobState(&c);
    for (uint32 k = 0; k < c.ChannelListLength; ++k) {
      // Ids that are not found leave no gap: the count grows only with channels that exist, so it
      // cannot exceed the list length the array was sized for. Jobs need the finished channel
      // table, and sequences the finished job table.
      if (Spi_ChannelState* ch = GetChannel(c.ChannelList[k])) job->m_Channels[job->m_ChannelCount++] = ch;
    }
    m_Jobs[c.Id] = job;
  }
  for (uint32 i = 0; i < config->SequenceCount; ++i) {
    const Spi_SequenceConfigType& c = config->Sequences[i];
    if (c.Id >= ns || m_Sequences[c.Id] != nullptr) continue;
    auto* seq = new Spi_SequenceState(&c);
    for (uint32 k = 0; k < c.JobListLength; ++k) {
      if (Spi_JobState* job = GetJob(c.JobList[k])) seq->m_Jobs[seq->m_JobCount++] = job;
    }
    m_Sequences[c.Id] = seq;
  }
  m_TxSequences = nullptr;
  m_SyncTxSequenceCount = 0;
  m_AsyncTxSequenceCount = 0;
  m_HwUnitsInUse = 0;
  m_CurrentAsyncSequence = nullptr;
  m_InRxTxProcessing = false;
  m_NeedRxTxProcessing = false;
  m_NotificationsDue = false;
  m_GenerateIrq = false;
  // Done last, so that the driver leaves SPI_UNINIT only when tables and counters are complete.
  SetState(SPI_IDLE);
  SetAllHWState(SPI_IDLE);
}

void SpiDevice::Teardown() {
  VECUAutoLock lock;
  // The state changes first, but the whole teardown is one section, so a tool's action sees either
  // everything or nothing.
  SetState(SPI_UNINIT);
  SetAllHWState(SPI_UNINIT);
  if (m_Config == nullptr) return;
  // Each object is deleted once through its own table. Sequences and jobs free only their pointer
  // arrays, since the jobs and channels in them may be shared.
  for (uint32 i = 0; i <= m_Config->HighestSequenceId; ++i) delete m_Sequences[i];
  for (uint32 i = 0; i <= m_Config->HighestJobId; ++i) delete m_Jobs[i];
  for (uint32 i = 0; i <= m_Config->HighestChannelId; ++i) delete m_Channels[i];
  delete[] m_Sequences;
  delete[] m_Jobs;
  delete[] m_Channels;
  m_Sequences = nullptr;
  m_Jobs = nullptr;
  m_Channels = nullptr;
  m_Config = nullptr;
  // Otherwise a late "Channel" action would reach a deleted sequence through the slave.
  for (SpiEndPointDevice* d : m_ExternalDevices) d->SetCurrentSequence(nullptr);
}

Spi_ChannelState* SpiDevice::GetChannel(uint32 id) const {
  return m_Config != nullptr && id <= m_Config->HighestChannelId ? m_Channels[id] : nullptr;
}

Spi_JobState* SpiDevice::GetJob(uint32 id) const {
  return m_Config != nullptr && id <= m_Config->HighestJobId ? m_Jobs[id] : nullptr;
}

Spi_SequenceState* SpiDevice::GetSequence(uint32 id) const {
  return m_Config != nullptr && id <= m_Config->HighestSequenceId ? m_Sequences[id] : nullptr;
}

// ---- Engine: starting ---------------------------------------------------------------

void SpiDevice::SetJobResult(Spi_JobState* job, Spi_JobResultType result) {
  job->m_Result = result;
  RaiseJobResultEvent(job->m_Config->Id);
}

void SpiDevice::SetSequenceResult(Spi_SequenceState* seq, Spi_SeqResultType result) {
  seq->m_Result = result;
  RaiseSequenceResultEvent(seq->m_Config->Id);
}

void SpiDevice::AddToTxList(Spi_SequenceState* seq) {
  const bool wasEmpty = m_TxSequences == nullptr;
  // New sequences go to the head, so the list runs from newest to oldest. Reschedule depends on
  // this order to settle equal priorities.
  seq->m_Next = m_TxSequences;
  m_TxSequences = seq;
  // m_Synchronous must be set before this call and stay unchanged until RemoveFromTxList, or the
  // wrong counter goes down.
  if (seq->m_Synchronous) {
    ++m_SyncTxSequenceCount;
  } else {
    ++m_AsyncTxSequenceCount;
  }
  if (wasEmpty) SetState(SPI_BUSY);
}

void SpiDevice::RemoveFromTxList(Spi_SequenceState* seq) {
  // Walks the links rather than the objects, so the head and a later entry are unlinked in the
  // same way.
  for (Spi_SequenceState** p = &m_TxSequences; *p != nullptr; p = &(*p)->m_Next) {
    if (*p != seq) continue;
    *p = seq->m_Next;
    seq->m_Next = nullptr;
    if (seq->m_Synchronous) {
      --m_SyncTxSequenceCount;
    } else {
      --m_AsyncTxSequenceCount;
    }
    // The driver becomes idle only with the last sequence, whether synchronous or asynchronous.
    if (m_TxSequences == nullptr) SetState(SPI_IDLE);
    return;
  }
}

bool SpiDevice::StartSyncTx(Spi_SequenceState* seq, Spi_TxObserver* observer) {
  VECUAutoLock lock;
  // Only one synchronous sequence runs at a time, but asynchronous ones in the list do not block
  // it.
  if (seq->m_State != SPI_RXTX_IDLE || m_SyncTxSequenceCount != 0u) return false;
  SetSequenceResult(seq, SPI_SEQ_PENDING);
  for (uint32 i = 0; i < seq->m_JobCount; ++i) SetJobResult(seq->m_Jobs[i], SPI_JOB_PENDING);
  m_HwUnitsInUse |= seq->m_Config->HwUnitsUsed;
  seq->m_Synchronous = true;
  seq->m_Cancel = false;
  observer->m_Complete = false;
  observer->m_Success = true;
  seq->m_Observer = observer;
  seq->m_CurrentJob = 0;
  seq->m_CurrentChannel = 0;
  // The state is set before the sequence enters the list; in SPI_RXTX_IDLE the engine would pass
  // over it.
  seq->m_State = SPI_RXTX_JOB_START;
  AddToTxList(seq);
  m_NeedRxTxProcessing = true;
  return true;
}

bool SpiDevice::StartAsyncTx(Spi_SequenceState* seq) {
  VECUAutoLock lock;
  if (seq->m_State != SPI_RXTX_IDLE) return false;
  // All jobs are checked before the first is locked, so a refused start leaves no lock behind.
  for (uint32 i = 0; i < seq->m_JobCount; ++i) {
    if (seq->m_Jobs[i]->m_Locked) return false;
  }
  // The locks keep other asynchronous sequences from using these jobs until SPI_RXTX_SEQ_FINISHED,
  // after the notifications have been called.
  for (uint32 i = 0; i < seq->m_JobCount; ++i) seq->m_Jobs[i]->m_Locked = true;
  SetSequenceResult(seq, SPI_SEQ_PENDING);
  // Queued, not pending: Advance marks each job pending when it really starts on its slave.
  for (uint32 i = 0; i < seq->m_JobCount; ++i) SetJobResult(seq->m_Jobs[i], SPI_JOB_QUEUED);
  seq->m_Synchronous = false;
  seq->m_Cancel = false;
  seq->m_Observer = nullptr;
  seq->m_CurrentJob = 0;
  seq->m_CurrentChannel = 0;
  // Another sequence has the turn, so this one waits even if its priority is higher. No pass is
  // requested, as there is nothing to do until Reschedule picks it.
  if (m_CurrentAsyncSequence != nullptr) {
    seq->m_State = SPI_RXTX_ASYNC_WAIT;
  } else {
    seq->m_State = SPI_RXTX_JOB_START;
    m_CurrentAsyncSequence = seq;
    m_NeedRxTxProcessing = true;
  }
  AddToTxList(seq);
  return true;
}

// ---- Engine: processing ---------------------------------------------------------------

bool SpiDevice::Reschedule() {
  Spi_SequenceState* before = m_CurrentAsyncSequence;
  Spi_SequenceState* best = nullptr;
  uint8 bestPriority = 0;
  for (Spi_SequenceState* s = m_TxSequences; s != nullptr; s = s->m_Next) {
    if (s->m_Synchronous || (s->m_State != SPI_RXTX_JOB_NOTIFY && s->m_State != SPI_RXTX_ASYNC_WAIT)) continue;
    Spi_JobState* job = s->CurrentJob();
    // The priority belongs to the next job, not to the sequence, so a sequence can rank
    // differently after each job.
    const uint8 priority = job != nullptr ? job->m_Config->Priority : 0u;
    // Walking from the newest, a later one of equal priority is older: it wins.
    if (best == nullptr || priority >= bestPriority) {
      best = s;
      bestPriority = priority;
    }
  }
  m_CurrentAsyncSequence = best;
  return best != nullptr && best != before;
}

void SpiDevice::FailJobsFromCurrent(Spi_SequenceState* seq) {
  // Finished jobs keep their result: if the second of three jobs fails, the first stays SPI_JOB_OK
  // and the other two become SPI_JOB_FAILED.
  for (uint32 i = seq->m_CurrentJob; i < seq->m_JobCount; ++i) SetJobResult(seq->m_Jobs[i], SPI_JOB_FAILED);
}

// Steps one sequence's state machine until it must wait (for a reception, a
// notification or its turn): starts each job on its slave, sends its channels,
// ends jobs and the sequence, or fails or cancels the jobs left. Returns true
// when it rescheduled the asynchronous queue on the way.
bool SpiDevice::Advance(Spi_SequenceState* seq) {
  bool rescheduled = false;
  for (;;) {
    // Looked up anew in each round, because SPI_RXTX_JOB_END moves on to the next job, which may
    // use another slave.
    Spi_JobState* job = seq->CurrentJob();
    SpiEndPointDevice* dev = job != nullptr ? Slave(job->m_Config->DeviceId) : nullptr;
    const bool ready = dev != nullptr && dev->IsReady();
    const uint32 seqId = seq->m_Config->Id;
    switch (seq->m_State) {
      case SPI_RXTX_JOB_START:
        // Kept aside because SPI_RXTX_JOB_END advances m_CurrentJob before CallNotifications runs;
        // by then the current job is already the next one.
        seq->m_JobNotification = job != nullptr ? job->m_Config->EndNotification : nullptr;
        if (job == nullptr) {
          seq->m_State = SPI_RXTX_SEQ_END;  // a sequence without jobs
        } else if (!ready) {
          // A slave that is not ready fails the sequence at once; the engine does not wait for it.
          // This test comes before the cancel test, so a cancelled sequence with such a slave ends
          // as failed.
          seq->m_State = SPI_RXTX_ERROR;
        } else if (seq->m_Cancel) {
          // Cancelling is looked at only here and in SPI_RXTX_ASYNC_WAIT. A started job runs to
          // its end, and a cancel that arrives during the last job no longer has an effect.
          seq->m_State = SPI_RXTX_CANCELLED;
        } else {
          SetHWState(job->m_Config->HwUnit, SPI_BUSY);
          // The jobs of a synchronous sequence were already set to pending by StartSyncTx.
          if (!seq->m_Synchronous) SetJobResult(job, SPI_JOB_PENDING);
          dev->JobStart(seqId, job->m_Config->Id);
          seq->m_State = SPI_RXTX_TX_READY;
        }
        break;
      case SPI_RXTX_TX_READY:
        if (!ready) {
          seq->m_State = SPI_RXTX_ERROR;
        } else if (Spi_ChannelState* ch = seq->CurrentChannel()) {
          // The slave needs the sequence to find the state and buffer for its answer. The section
          // is held for the whole pass, so the answer cannot be handled before SPI_RXTX_RX_WAIT is
          // set below.
          dev->SetCurrentSequence(seq);
          dev->TxChannel(ch);
          seq->m_State = SPI_RXTX_RX_WAIT;
        } else {
          seq->m_State = SPI_RXTX_JOB_END;  // a job without channels
        }
        break;
      case SPI_RXTX_RX_WAIT:
        // NotReadyAction requests a pass for this check; without it a sequence would wait for an
        // answer that may not come.
        if (!ready) {
          seq->m_State = SPI_RXTX_ERROR;
          break;
        }
        return rescheduled;
      case SPI_RXTX_RX_READY:
        // Even after a good answer the slave must still be ready when the pass comes; the sequence
        // fails although the bytes are already in the receive buffer.
        if (!ready) {
          seq->m_State = SPI_RXTX_ERROR;
          break;
        }
        ++seq->m_CurrentChannel;
        // With two channels the index goes from 0 to 1 and the second one is sent; at 2 the job
        // ends.
        seq->m_State = seq->m_CurrentChannel < job->m_ChannelCount ? SPI_RXTX_TX_READY : SPI_RXTX_JOB_END;
        break;
      case SPI_RXTX_JOB_END:
        SetHWState(job->m_Config->HwUnit, SPI_IDLE);
        SetJobResult(job, SPI_JOB_OK);
        if (dev != nullptr) dev->JobEnd(seqId, job->m_Config->Id);
        // Must come before the Reschedule below, which compares the priority of this sequence's
        // next job with those of the waiting sequences.
        ++seq->m_CurrentJob;
        seq->m_CurrentChannel = 0;
        if (seq->m_Synchronous) {
          seq->m_State = SPI_RXTX_JOB_FINISHED;
        } else {
          m_NotificationsDue = true;
          // Both states lead to the same notification call, but only SPI_RXTX_JOB_NOTIFY lets the
          // sequence compete for the turn again, since after the last job it has nothing left to
          // send.
          seq->m_State = seq->m_CurrentJob < seq->m_JobCount ? SPI_RXTX_JOB_NOTIFY : SPI_RXTX_LAST_JOB_NOTIFY;
          // An interruptible sequence can lose its turn between jobs: if its next job has priority
          // 1 and a waiting one has 3, the waiting sequence takes over. Others keep the turn until
          // they end.
          if (seq->m_Config->Interruptible != FALSE && Reschedule()) rescheduled = true;
        }
        break;
      case SPI_RXTX_JOB_FINISHED:
        if (seq->m_CurrentJob < seq->m_JobCount) {
          // A sequence that lost its turn in the meantime queues up again, with m_CurrentJob
          // already at the job to resume with.
          seq->m_State = seq->m_Synchronous || seq == m_CurrentAsyncSequence ? SPI_RXTX_JOB_START
                                                                             : SPI_RXTX_ASYNC_WAIT;
        } else {
          seq->m_State = SPI_RXTX_SEQ_END;
        }
        break;
      case SPI_RXTX_ASYNC_WAIT:
        if (seq->m_Cancel) {
          seq->m_State = SPI_RXTX_CANCELLED;
        } else if (seq == m_CurrentAsyncSequence) {
          seq->m_State = SPI_RXTX_JOB_START;
        } else {
          return rescheduled;
        }
        break;
      case SPI_RXTX_SEQ_END:
        // The turn is passed on before the end notification, so the next sequence can start
        // sending without waiting for that call. This sequence is no longer in a state that
        // Reschedule considers.
        if (seq == m_CurrentAsyncSequence && Reschedule()) rescheduled = true;
        SetSequenceResult(seq, SPI_SEQ_OK);
        if (seq->m_Observer != nullptr) seq->m_Observer->m_Success = true;
        if (seq->m_Synchronous) {
          seq->m_State = SPI_RXTX_SEQ_FINISHED;
        } else {
          m_NotificationsDue = true;
          seq->m_State = SPI_RXTX_SEQ_NOTIFY;
        }
        break;
      case SPI_RXTX_CANCELLED:
      case SPI_RXTX_ERROR: {
        // Remembered here because m_State is overwritten below, while the choice between failed
        // and cancelled is still needed.
        const bool error = seq->m_State == SPI_RXTX_ERROR;
        if (error) {
          // An answer that arrives late then finds no sequence at the slave and is ignored.
          if (dev != nullptr) dev->SetCurrentSequence(nullptr);
          // Only an error can strike in the middle of a job and leave its unit busy; a cancelled
          // sequence is always between jobs.
          if (job != nullptr) SetHWState(job->m_Config->HwUnit, SPI_IDLE);
        }
        if (seq == m_CurrentAsyncSequence && Reschedule()) rescheduled = true;
        FailJobsFromCurrent(seq);
        SetSequenceResult(seq, error ? SPI_SEQ_FAILED : SPI_SEQ_CANCELED);
        if (seq->m_Observer != nullptr) seq->m_Observer->m_Success = false;
        if (seq->m_Synchronous) {
          seq->m_State = SPI_RXTX_SEQ_FINISHED;
        } else {
          m_NotificationsDue = true;
          // After a failure the notifications of the jobs left are called as well as the
          // sequence's; after a cancel only the sequence's.
          seq->m_State = error ? SPI_RXTX_ASYNC_FAILED : SPI_RXTX_SEQ_NOTIFY;
        }
        break;
      }
      case SPI_RXTX_SEQ_FINISHED: {
        if (seq->m_Synchronous) {
          m_HwUnitsInUse &= ~static_cast<uint32>(seq->m_Config->HwUnitsUsed);
        } else {
          for (uint32 i = 0; i < seq->m_JobCount; ++i) seq->m_Jobs[i]->m_Locked = false;
        }
        RemoveFromTxList(seq);
        Spi_TxObserver* observer = seq->m_Observer;
        seq->m_Observer = nullptr;
        seq->m_State = SPI_RXTX_IDLE;
        // The last access to the observer, which lives on the stack of the waiting
        // Spi_Impl_SyncTransmit. The sequence is already off the list and idle, so it can be
        // started again as soon as the wait ends.
        if (observer != nullptr) observer->m_Complete = true;
        return rescheduled;
      }
      default:  // the notification states and IDLE wait
        return rescheduled;
    }
  }
}

bool SpiDevice::Walk() {
  bool rescheduled = false;
  for (Spi_SequenceState* s = m_TxSequences; s != nullptr;) {
    // Fetched beforehand, because Advance may take the sequence off the list and clear its m_Next.
    Spi_SequenceState* next = s->m_Next;
    if (Advance(s)) rescheduled = true;
    s = next;
  }
  return rescheduled;
}

void SpiDevice::Pass() {
  // The sequence that got the turn may stand earlier in the list than the one that gave it up, and
  // was then already passed in this walk. Repeating until no turn changes hands gets it started.
  while (Walk()) {
  }
}

void SpiDevice::CallNotifications() {
  constexpr unsigned kMax = 64;
  Spi_NotificationType calls[kMax];
  unsigned n = 0;
  {
    VECUAutoLock lock;
    bool left = false;
    for (Spi_SequenceState* s = m_TxSequences; s != nullptr; s = s->m_Next) {
      const Spi_RxTxState st = s->m_State;
      if (st != SPI_RXTX_JOB_NOTIFY && st != SPI_RXTX_LAST_JOB_NOTIFY && st != SPI_RXTX_SEQ_NOTIFY &&
          st != SPI_RXTX_ASYNC_FAILED) {
        continue;
      }
      // Counts the most calls the sequence could add, so that its notifications are taken together
      // or not at all.
      const unsigned need = st == SPI_RXTX_ASYNC_FAILED ? s->m_JobCount + 1u : 1u;
      // With 60 calls collected, a failed sequence of 5 jobs needs up to 6 more, which makes 66
      // and is too many. Its state stays as it is for the next round.
      if (n + need > kMax) {
        left = true;  // the next round takes it
        continue;
      }
      if (st == SPI_RXTX_JOB_NOTIFY || st == SPI_RXTX_LAST_JOB_NOTIFY) {
        if (s->m_JobNotification != nullptr) calls[n++] = s->m_JobNotification;
        s->m_State = SPI_RXTX_JOB_FINISHED;
      } else {
        if (st == SPI_RXTX_ASYNC_FAILED) {
          // m_CurrentJob still points at the job that failed, so finished jobs, which have had
          // their notification, are not called again.
          for (uint32 i = s->m_CurrentJob; i < s->m_JobCount; ++i) {
            if (Spi_NotificationType f = s->m_Jobs[i]->m_Config->EndNotification) calls[n++] = f;
          }
        }
        if (s->m_Config->EndNotification != nullptr) calls[n++] = s->m_Config->EndNotification;
        // Set before the call is made, but not yet idle: a notification that tries to start its
        // own sequence again is refused, and its jobs stay locked until the next pass.
        s->m_State = SPI_RXTX_SEQ_FINISHED;
      }
    }
    // Tells ProcessRxTx whether another round is needed for the sequences left out.
    m_NotificationsDue = left;
  }
  // Called from the local copy with the section released, so a notification may use the driver's
  // services and tools are not held up meanwhile.
  for (unsigned i = 0; i < n; ++i) calls[i]();
}

void SpiDevice::ProcessRxTx() {
  // A cheap test without the section. A request that arrives just after it stays set and is served
  // by the next call.
  if (!m_NeedRxTxProcessing) return;
  {
    VECUAutoLock lock;
    // Called back from a notification: the outer loop makes the pass.
    if (m_InRxTxProcessing) return;
    m_InRxTxProcessing = true;
    Pass();
    // Cleared in the same section as the pass. The slaves' actions set the flag inside the section
    // too, so none of their requests can slip in between and get lost.
    m_NeedRxTxProcessing = false;
    // Without notifications one pass is enough. Otherwise m_InRxTxProcessing stays set across the
    // loop below, so that calls from notifications do not start a nested pass.
    if (!m_NotificationsDue) {
      m_InRxTxProcessing = false;
      return;
    }
  }
  for (;;) {
    CallNotifications();
    VECUAutoLock lock;
    Pass();
    // Set when a notification started or cancelled a sequence, or a slave answered during the
    // calls. It leads to one more round before the engine is released.
    const bool again = m_NeedRxTxProcessing;
    m_NeedRxTxProcessing = false;
    if (!m_NotificationsDue && !again) {
      m_InRxTxProcessing = false;
      return;
    }
  }
}

// ---- Slave devices ------------------------------------------------------------------

SpiEndPointDevice::SpiEndPointDevice(const char* name, woboDevID parent, volatile bool* needRxTxProcessing,
                                     bool* generateIrq)
    : m_Parent(parent), m_NeedRxTxProcessing(needRxTxProcessing), m_GenerateIrq(generateIrq) {
  AddActionHandler(&SpiEndPointDevice::ChannelAction);
  AddActionHandler(&SpiEndPointDevice::ReadyAction);
  AddActionHandler(&SpiEndPointDevice::NotReadyAction);
  AddEventHandler(&SpiEndPointDevice::JobStartEvent);
  AddEventHandler(&SpiEndPointDevice::JobEndEvent);
  AddEventHandler(&SpiEndPointDevice::ChannelEvent);
  AddEventHandler(&SpiEndPointDevice::ParentEvent);
  RegisterAs(name);
}

void SpiEndPointDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "SpiExternalDevice");
  info.Add("Description", "Implementation of AUTOSAR Spi External Device");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void SpiEndPointDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("Channel", "Channel reception", "").In("Data", "Channel data", "%a");
  actions.Add("Ready", "Signal that the device is ready for communication", "");
  actions.Add("NotReady", "Signal that the device is not ready for communication", "");
}

void SpiEndPointDevice::GetDeviceEvents(EventList& events) {
  events.Add("JobStart", "Signal the start of a job", "Poll,Raise")
      .Out("SequenceId", "Identifier of the sequence containing the job", "%u")
      .Out("JobId", "Job identifier", "%u");
  events.Add("JobEnd", "Signal the end of a job", "Poll,Raise")
      .Out("SequenceId", "Identifier of the sequence containing the job", "%u")
      .Out("JobId", "Job identifier", "%u");
  events.Add("Channel", "Channel transmission", "Poll,Raise")
      .Out("Count", "Count of channels transmitted", "%u")
      .Out("Data", "Channel data", "%a");
  events.Add("_Parent", "ID of the Device that owns this device", "Poll").Out("Id", "Parent ID", "%u");
}

void SpiEndPointDevice::JobStart(uint32 seqId, uint32 jobId) {
  VECUAutoLock lock;
  // The ids are kept so that a later poll of the event still gives the last job started; before
  // the first job it gives 0xFFFFFFFF for both.
  m_LastSequenceStartId = seqId;
  m_LastJobStartId = jobId;
  Raise(&SpiEndPointDevice::JobStartEvent);
}

void SpiEndPointDevice::JobEnd(uint32 seqId, uint32 jobId) {
  VECUAutoLock lock;
  m_LastSequenceEndId = seqId;
  m_LastJobEndId = jobId;
  Raise(&SpiEndPointDevice::JobEndEvent);
}

void SpiEndPointDevice::TxChannel(Spi_ChannelState* chan) {
  VECUAutoLock lock;
  m_ChannelSize = TransferLength(chan->m_RxTxLength);
  // Counts each channel sent, so a tool can tell two transmissions with the same bytes apart.
  ++m_Channel.txCount;
  // The bytes are copied at this moment; a later change to the transmit buffer does not alter what
  // the event shows.
  chan->GetTxData(m_Channel.data);
  Raise(&SpiEndPointDevice::ChannelEvent);
}

// The received bytes of the channel on the bus: taken only while a sequence
// waits for this slave's reception and only with exactly the channel's
// transfer length; a wrong length fails the sequence, a reception while
// nothing waits is ignored.
woboErrType SpiEndPointDevice::ChannelAction(const woboAction& action) {
  VECUAutoLock lock;
  Spi_SequenceState* seq = m_CurrentSequence;
  // Also drops a second answer to the same channel, because the first one cleared
  // m_CurrentSequence.
  if (seq == nullptr || seq->m_State != SPI_RXTX_RX_WAIT) return WOBO_OK;
  Spi_ChannelState* ch = seq->CurrentChannel();
  bool received = false;
  if (ch != nullptr && action.devActionLen == ch->m_RxTxLength) {
    // A channel without a receive buffer accepts the answer and drops the bytes, but the length
    // still has to match: for a 4-byte channel, 5 bytes are an error.
    received = ch->m_RxBuffer == nullptr || UnpackData(action, ch->m_RxBuffer, ch->m_RxTxLength);
  }
  seq->m_State = received ? SPI_RXTX_RX_READY : SPI_RXTX_ERROR;
  m_CurrentSequence = nullptr;
  *m_NeedRxTxProcessing = true;
  return WOBO_OK;
}

woboErrType SpiEndPointDevice::ReadyAction(const woboAction&) {
  // No pass is requested, since no sequence waits for a slave to become ready: one that finds it
  // not ready has already failed.
  m_IsReady = true;
  return WOBO_OK;
}

woboErrType SpiEndPointDevice::NotReadyAction(const woboAction&) {
  // The flag and the request change together, so a pass cannot clear the request without having
  // seen the new flag.
  VECUAutoLock lock;
  m_IsReady = false;
  *m_NeedRxTxProcessing = true;
  return WOBO_OK;
}

woboErrType SpiEndPointDevice::JobStartEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, m_LastSequenceStartId, m_LastJobStartId);
}

woboErrType SpiEndPointDevice::JobEndEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, m_LastSequenceEndId, m_LastJobEndId);
}

woboErrType SpiEndPointDevice::ChannelEvent(woboEvent& event) {
  VECUAutoLock lock;
  uint8* out = PayloadBuffer();
  std::memcpy(out, &m_Channel.txCount, 4);
  // The count takes the first 4 bytes and the data follows: a 3-byte channel gives 7 bytes in all.
  // Before the first transmission the size is 0, so only the count goes out and the unset record
  // is not read.
  std::memcpy(out + 4, m_Channel.data, m_ChannelSize);
  PackData(event, out, static_cast<int>(m_ChannelSize + 4u));
  return WOBO_OK;
}

woboErrType SpiEndPointDevice::ParentEvent(woboEvent& event) {
  // The parent id does not change after construction, so it is read without the section.
  SetValue(event, m_Parent);
  return WOBO_OK;
}
