/*
 * Shows the flash driver to tools as a virtual device and lets them run flash jobs and set faults
 * of their own. An action checks its payload on the tool thread and leaves one request under the
 * lock; the idle handler of core 0 takes it on the application thread, passes it to the driver's
 * helper functions and steps it with the main function until it is no longer pending. The driver's
 * hooks feed the same device with job, result and error changes, which are stored under the lock
 * and raised once it is released. Polls answer from these stored values, or directly from the
 * atomic fault switches.
 */
#include "FlsDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Fls_FakeHW.h"
#include "Fls_Implementation.h"
#include "Mcal_Device.h"
#include "woboVM.h"

namespace {

// Position of "InjectedRead" in the event table (GetDeviceEvents).
constexpr woboEventID kEventInjectedRead = 6;

// The action's payload bytes: by pointer, or embedded when short.
const uint8* PayloadOf(const woboAction& action) {
  // A payload too long to be embedded but without a pointer gives null, which the callers answer
  // as malformed.
  if (action.devActionData != nullptr) return action.devActionData;
  return action.devActionLen <= WOBO_EMBED_SIZE ? action.devEmbeddedData.bVal : nullptr;
}

// Copies instead of casting, because the word may lie at any alignment within the payload. The
// bytes are taken in the host's own order.
woboUInt Word(const uint8* p) {
  woboUInt v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A fault switch of the virtual flash for one job.
struct FaultSwitch {
  // The setter and getter of one entry must belong to the same switch, since an action uses the
  // first and a poll the second under the same index.
  void (*set)(int on);
  int (*get)(void);
};
// By the "Job" values of "InjectTimeoutError"/"TimeoutError" and of
// "InjectVerifyError"/"VerifyError".
constexpr FaultSwitch kTimeoutSwitches[] = {
    {Fls_InjectWriteTimeoutError, Fls_InternalWriteTimeoutErrorState},
    {Fls_InjectReadTimeoutError, Fls_InternalReadTimeoutErrorState},
    {Fls_InjectEraseTimeoutError, Fls_InternalEraseTimeoutErrorState},
    {Fls_InjectCompareTimeoutError, Fls_InternalCompareTimeoutErrorState},
};
// The order differs from the timeout table: job 0 is the erase here but the write there. Each
// table has to follow the value list of its own action and event.
constexpr FaultSwitch kVerifySwitches[] = {
    {Fls_InjectEraseVerifyError, Fls_InternalEraseVerifyErrorState},
    {Fls_InjectWriteVerifyError, Fls_InternalWriteVerifyErrorState},
};

// The action { Job, state } sets the job's switch; an unknown job changes nothing.
template <std::size_t N>
woboErrType SetFaultSwitch(const FaultSwitch (&switches)[N], const woboAction& action) {
  // The verify action is unpacked into the same type, as both payloads are a job followed by a
  // state.
  FlsDevice::Timeout request;
  if (!VirtualDevice::UnpackData(action, request)) return WOBO_E_MALFORMED;
  // The state is stored as it comes and not reduced to 0 or 1, so a state of 2 switches the fault
  // on and a later poll answers 2.
  if (request.job < N) switches[request.job].set(static_cast<int>(request.state));
  return WOBO_OK;
}

// The poll { Job } answers the job's switch; an unknown job is malformed.
template <std::size_t N>
woboErrType PollFaultSwitch(const FaultSwitch (&switches)[N], woboEvent& event) {
  // The event brings the job in and takes the state out, so the job has to be read before SetValue
  // writes the answer.
  woboUInt job;
  if (!VirtualDevice::UnpackData(event, job) || job >= N) return WOBO_E_MALFORMED;
  VirtualDevice::SetValue(event, static_cast<woboUInt>(switches[job].get()));
  return WOBO_OK;
}

// The per-core uninterruptible section as a scope: no interrupt, and so no
// task, runs on the core in between.
class CoreSection {
 public:
  // Enter and leave are tied to the object's lifetime, so each return path of the idle handler
  // leaves the section.
  CoreSection() { woboEnterUninterruptibleSection(); }
  ~CoreSection() { woboLeaveUninterruptibleSection(); }
  CoreSection(const CoreSection&) = delete;
  CoreSection& operator=(const CoreSection&) = delete;
};

}  // namespace

woboBoolean FlsIdleHandler::Idle(unsigned core) {
  // Injected jobs run from one core only, because m_JobPending and the job's buffer are used
  // without a lock on the application side.
  if (core == 0) device_.FlashIdleHandler();
  return 0;
}

// The handler gets a reference to the device while the device is still being built; it only calls
// back through it later, from an idle pass. Subscribing comes last, when the device is registered.
FlsDevice::FlsDevice(const char* name) : m_IdleHandler(*this) {
  RegisterAs(name);
  m_FlsBuffer[0] = 0;
  woboIdleSubscriber::Subscribe(&m_IdleHandler);
}

FlsDevice::~FlsDevice() = default;

void FlsDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Fls");
  info.Add("Description", "Implementation of AUTOSAR Flash Virtual Device");
  info.Add("Version", "1.0.38");
}

// Each handler is added just before its description, and the two sequences must keep the same
// order. The value lists in the descriptions are read by position, so "WRITE|READ|ERASE|COMPARE"
// has to match kTimeoutSwitches and "ERASE|WRITE" kVerifySwitches.
void FlsDevice::GetDeviceActions(ActionList& actions) {
  AddActionHandler(&FlsDevice::InjectWrite);
  actions.Add("InjectWrite", "Writes to Flash device", "Raises InjectedStatus and InjectedResult events")
      .In("StartAddress", "Start address for the write", "%x")
      .In("Data", "Data to be written", "%a");
  AddActionHandler(&FlsDevice::InjectRead);
  actions
      .Add("InjectRead", "Reads from a Flash device", "Raises InjectedStatus, InjectedResult and InjectedRead events")
      .In("StartAddress", "Start address for the read", "%x")
      .In("Length", "Number of bytes to read", "%u");
  AddActionHandler(&FlsDevice::InjectErase);
  actions.Add("InjectErase", "Erases Flash device", "Raises Injected Status and Injected result events")
      .In("StartAddress", "Start address for the erase", "%x")
      .In("Length", "Number of bytes to erase", "%u");
  AddActionHandler(&FlsDevice::InjectCompare);
  actions.Add("InjectCompare", "Compares data in Flash device", "Raises Injected Status and Injected result events")
      .In("StartAddress", "Start address for the compare", "%x")
      .In("Length", "Number of bytes to be compared", "%u")
      .In("Data", "Data to be compared", "%a");
  AddActionHandler(&FlsDevice::InjectHardwareState);
  actions.Add("InjectHardwareState", "Switches the Flash hardware State", "Does not raise any event")
      .In("HardwareState", "Sets Flash Hardware to Error or Normal state", "Normal|Error");
  AddActionHandler(&FlsDevice::InjectTimeoutError);
  actions.Add("InjectTimeoutError", "Switches the Timeout Error for a job", "Does not raise any event")
      .In("Job", "Job for which the Timeout Error needs to be set", "WRITE|READ|ERASE|COMPARE")
      .In("Timeout", "Switches Timeout Error", "Off|On");
  AddActionHandler(&FlsDevice::InjectVerifyError);
  actions.Add("InjectVerifyError", "Switches the Verification Error for a job", "Does not raise any event")
      .In("Job", "Job for which the Verification Error needs to be set", "ERASE|WRITE")
      .In("VerifyError", "Switches Verification Error", "Off|On");
}

// The order of the events counts: from Result as 1, InjectedRead is the sixth, which is the number
// in kEventInjectedRead. An event put in before it shifts that number, and the raise in
// RaiseInjectedEvents would then go out under another event.
void FlsDevice::GetDeviceEvents(EventList& events) {
  static const char* const kResults =
      "JOB_OK|JOB_FAILED|JOB_PENDING|JOB_CANCELLED|JOB_INCONSISTENT|JOB_INVALID|JOB_UNSUCCESSFUL";
  static const char* const kStatus = "Uninitialized|Idle|Busy|BusyInternal";
  AddEventHandler(&FlsDevice::ResultEvent);
  events.Add("Result", "This event gets raised when the job result gets updated", "Poll,Raise")
      .Out("JobResult", "Result of a Job", kResults);
  AddEventHandler(&FlsDevice::StatusEvent);
  events.Add("Status", "This event gets raised when status gets updated", "Poll,Raise")
      .Out("JobStatus", "Status of a Job", kStatus);
  AddEventHandler(&FlsDevice::CurrentJobEvent);
  events.Add("CurrentJob", "This event gets raised when a job starts", "Poll,Raise")
      .Out("CurrentJob", "Current job", "NONE|WRITE|READ|ERASE|COMPARE|CANCEL");
  AddEventHandler(&FlsDevice::InjectedResultEvent);
  events.Add("InjectedResult", "This event is raised when an injected action completes", "Poll,Raise")
      .Out("InjectedResult", "Result of an Injected job", kResults);
  AddEventHandler(&FlsDevice::InjectedStatusEvent);
  events
      .Add("InjectedStatus", "This event is raised when the status corresponding to an injected action changes",
           "Poll,Raise")
      .Out("InjectedStatus", "Status of a Injected job", kStatus);
  AddEventHandler(&FlsDevice::InjectedReadEvent);
  events.Add("InjectedRead", "This event is raised when an Injected Read completes", "Poll,Raise")
      .Out("InjectedRead", "The data read", "%a");
  AddEventHandler(&FlsDevice::HardwareStateEvent);
  events.Add("HardwareState", "Gets the State of the Hardware", "Poll")
      .Out("HardwareState", "Flash Hardware State", "Normal|Error");
  AddEventHandler(&FlsDevice::TimeoutErrorEvent);
  events.Add("TimeoutError", "Gets the Timeout Error Config for a job", "Poll")
      .Out("TimeoutState", "Gets the Injected Time out Error state", "Off|On")
      .In("Jobs", "Job for which the Timeout state needs to be checked", "WRITE|READ|ERASE|COMPARE");
  AddEventHandler(&FlsDevice::VerifyErrorEvent);
  events.Add("VerifyError", "Gets the Verification Error for a job", "Poll")
      .Out("VerifyError", "Gets the Injected Verification Error State", "Off|On")
      .In("Jobs", "Job for which the Verification Error needs to be checked", "ERASE|WRITE");
  AddEventHandler(&FlsDevice::DemEvent);
  events.Add("DEM", "DEM error raised in Fls", "Poll,Raise")
      .Out("Event", "The event ID", "NONE|FLS_E_ERASE_FAILED|FLS_E_WRITE_FAILED|FLS_E_READ_FAILED|FLS_E_COMPARE_FAILED")
      .Out("Status", "The error status", "NONE|PASSED|FAILED|PREPASSED|PREFAILED");
  AddEventHandler(&FlsDevice::DetEvent);
  events.Add("DET", "DET error raised in Fls", "Poll,Raise")
      .Out("Instance", "The Fls instance", "%u")
      .Out("API", "The API causing the error",
           "None|Fls_Init|Fls_Erase|Fls_Write|Fls_Cancel|Fls_GetStatus|Fls_GetJobResult|Fls_Mainfunction|Fls_Read|"
           "Fls_Compare|Fls_SetMode|Fls_BlankCheck|Fls_GetVersionInfo")
      .Out("Error", "The most recent error",
           "NONE|FLS_E_PARAM_CONFIG|FLS_E_PARAM_ADDRESS|FLS_E_PARAM_LENGTH|FLS_E_PARAM_DATA|FLS_E_UNINIT|FLS_E_BUSY|"
           "FLS_E_VERIFY_ERASE_FAILED|FLS_E_VERIFY_WRITE_FAILED|FLS_E_TIMEOUT|FLS_E_PARAM_POINTER");
}

// ---- Hooks (application thread) ----------------------------------------------

void FlsDevice::StartJob(uint8 api) {
  // The hardware model holds one job only, and a new one would overwrite the address, length and
  // buffer of a tool's job that is still running. That job is therefore brought to its end and its
  // result published first. A job just taken by the idle handler is not marked yet, so its own
  // start does not come in here.
  if (m_JobPending != 0) FinishInjectedJob();
  switch (api) {
    case FLS_SID_ERASE:
      UpdateCurrentJob(kErase);
      break;
    case FLS_SID_WRITE:
      UpdateCurrentJob(kWrite);
      break;
    case FLS_SID_CANCEL:
      UpdateCurrentJob(kCancel);
      break;
    case FLS_SID_READ:
      UpdateCurrentJob(kRead);
      break;
    case FLS_SID_COMPARE:
      UpdateCurrentJob(kCompare);
      break;
    // A service without an entry in the CurrentJob list, such as the blank check, raises no event
    // and leaves the shown job as it was.
    default:
      break;
  }
}

// The status goes out before the result, so a tool that waits for the result finds the matching
// status already stored.
void FlsDevice::UpdateJob() {
  UpdateJobStatus(Fls_InternalMemStatus());
  UpdateJobResult(Fls_InternalJobResult());
}

void FlsDevice::UpdateCurrentJob(woboUInt kind) {
  {
    VECUAutoLock lock;
    m_CurrentJob = kind;
    // A new job reopens both events. Two writes in a row that both end with JOB_OK thus raise
    // Result twice, although the value did not change.
    prevent_result_duplicates = 0;
    prevent_status_duplicates = 0;
  }
  Raise(&FlsDevice::CurrentJobEvent);
}

void FlsDevice::UpdateJobResult(woboUInt result) {
  {
    VECUAutoLock lock;
    // Repeated calls with the same result raise nothing after the first one. The value alone does
    // not decide: the first update after a job start passes even when it equals the old result.
    if (result == m_Result && prevent_result_duplicates != 0) return;
    prevent_result_duplicates = 1;
    m_Result = result;
  }
  Raise(&FlsDevice::ResultEvent);
}

void FlsDevice::UpdateJobStatus(woboUInt status) {
  {
    VECUAutoLock lock;
    if (status == m_Status && prevent_status_duplicates != 0) return;
    prevent_status_duplicates = 1;
    m_Status = status;
  }
  // Raised outside the block, so the lock is free again while the event goes out.
  Raise(&FlsDevice::StatusEvent);
}

void FlsDevice::UpdateDetErrors(uint32 instance, uint32 api, uint32 err) {
  {
    VECUAutoLock lock;
    m_DetInstance = instance;
    m_DetError = err;
    // Turns the service ID into a position in the API list of the DET event, where 0 is None. With
    // the AUTOSAR IDs, Fls_Init 0x00 becomes 1 and Fls_BlankCheck 0x0A becomes 11;
    // Fls_GetVersionInfo 0x10 follows after a gap in the IDs, so 16 - 4 gives 12, the next
    // position.
    m_DetApi = api <= FLS_SID_BLANKCHECK ? api + 1u : api - 4u;
  }
  Raise(&FlsDevice::DetEvent);
}

// Turns the event ID into a position in the Event list: 42 erase, 43 write, 101 read and 100
// compare become 1 to 4, and another ID shows as NONE. The numbers must stay equal to the kDem
// constants of the flash model.
void FlsDevice::DemError(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  uint32 event = 0;
  switch (EventId) {
    case 42:
      event = 1;
      break;
    case 43:
      event = 2;
      break;
    case 101:
      event = 3;
      break;
    case 100:
      event = 4;
      break;
    default:
      break;
  }
  {
    VECUAutoLock lock;
    m_DemEvent = event;
    m_DemError = Mcal_DemStatusValue(EventStatus);
  }
  Raise(&FlsDevice::DemEvent);
}

// ---- Injected jobs (application thread) ---------------------------------------

void FlsDevice::FlashIdleHandler() {
  // Most passes: no job of a tool's and none asked for.
  if (m_JobPending == 0 && !m_RequestStored.load(std::memory_order_acquire)) return;
  // An OS task that preempted the job could start a job of its own on the
  // driver while this one is half done.
  CoreSection section;
  // A job already started goes first and gets one main function step per idle pass. A request
  // stored meanwhile waits until that job has ended.
  if (m_JobPending != 0) {
    ExecuteJob();
    return;
  }
  woboUInt action;
  {
    VECUAutoLock lock;
    action = m_FlsAction;
    // Cleared under the same lock that StoreRequest holds while setting it, so a request stored
    // right after this block sets it again and is seen by the next pass.
    m_RequestStored.store(false, std::memory_order_relaxed);
    if (action == kNoRequest) return;
    m_FlsAction = kNoRequest;
    m_FlsAddress = m_RequestAddress;
    m_FlsLength = m_RequestLength;
    // The job works on its own copy, so the tool thread may store the next request while this one
    // runs. The length fits the buffer because the write and compare actions refuse more than
    // kMaxJobData bytes.
    if (action == kInjectWrite || action == kInjectCompare) std::memcpy(m_FlsBuffer, m_RequestBuffer, m_FlsLength);
  }
  Std_ReturnType accepted = E_NOT_OK;
  switch (action) {
    case kInjectWrite:
      accepted = Fls_Write_helper(m_FlsAddress, m_FlsBuffer, m_FlsLength, TRUE);
      break;
    case kInjectRead:
      // The driver reads straight into the job's buffer. InjectRead has limited the length to
      // kMaxJobData, and nothing on this path checks it against the buffer again.
      accepted = Fls_Read_helper(m_FlsAddress, m_FlsBuffer, m_FlsLength, TRUE);
      break;
    case kInjectErase:
      accepted = Fls_Erase_helper(m_FlsAddress, m_FlsLength, TRUE);
      break;
    case kInjectCompare:
      accepted = Fls_Compare_helper(m_FlsAddress, m_FlsBuffer, m_FlsLength, TRUE);
      break;
    default:
      return;
  }
  if (accepted == E_OK) {
    ExecuteJob();
  } else {
    // The driver refused the job, so its own job result still belongs to an earlier one. The mark
    // makes RaiseInjectedEvents publish kJobUnsuccessful in its place.
    m_FlsError = 1;
    RaiseInjectedEvents();
  }
}

void FlsDevice::ExecuteJob() {
  // Set before the step, so that a StartJob hook called from within it, for instance by way of a
  // job end notification, finds the job marked. If the job stays pending, the mark brings the next
  // idle pass back here.
  m_JobPending = 1;
  Fls_MainFunction_helper(TRUE);
  if (Fls_InternalJobResult() != MEMIF_JOB_PENDING) RaiseInjectedEvents();
}

void FlsDevice::FinishInjectedJob() {
  // Steps at least once, then until the job has a result. The status is tested too, because an
  // Init with a null configuration sets UNINIT but leaves a pending result in place, and the
  // result alone would keep the loop going.
  do {
    Fls_MainFunction_helper(TRUE);
  } while (Fls_InternalJobResult() == MEMIF_JOB_PENDING && Fls_InternalMemStatus() != MEMIF_UNINIT);
  RaiseInjectedEvents();
}

// Ends an injected job: sends its data, publishes result, status and data for later polls, and
// makes the device ready for the next request. A job that was refused comes through here as well.
void FlsDevice::RaiseInjectedEvents() {
  const MemIf_JobResultType result = Fls_InternalJobResult();
  // An erase carries no data of its own and may be longer than an event.
  const unsigned length = std::min<unsigned>(m_FlsLength, kMaxJobData);
  if (result == MEMIF_JOB_OK) {
    woboEvent event{};
    event.devID = GetID();
    event.devEvent = kEventInjectedRead;
    // Packed by hand from the job's buffer, since raising through InjectedReadEvent would answer
    // from the published copy, which still holds the previous job's data at this point.
    PackData(event, m_FlsBuffer, static_cast<int>(length));
    Raise(event);
  }
  {
    VECUAutoLock lock;
    m_InjectedResult = m_FlsError != 0 ? kJobUnsuccessful : result;
    m_InjectedStatus = Fls_InternalMemStatus();
    // Polls come from the tool thread and read only this copy, so the next job can fill
    // m_FlsBuffer without a poll seeing half of it.
    std::memcpy(m_PublishedBuffer, m_FlsBuffer, length);
    m_PublishedLength = length;
  }
  // Both marks are cleared before the last two events, so whoever reacts to them finds no injected
  // job open, and the refusal does not carry over to the next job.
  m_FlsError = 0;
  m_JobPending = 0;
  Raise(&FlsDevice::InjectedResultEvent);
  Raise(&FlsDevice::InjectedStatusEvent);
}

// ---- Actions (tool thread) -----------------------------------------------------

woboErrType FlsDevice::StoreRequest(Request kind, woboUInt address, woboUInt length, const uint8* data,
                                    unsigned dataLength) {
  VECUAutoLock lock;
  m_FlsAction = kind;
  m_RequestAddress = address;
  m_RequestLength = length;
  // The data is copied because the job runs later, after the action has returned. The callers keep
  // dataLength within kMaxJobData, and an action without data passes null with length 0.
  if (dataLength != 0) std::memcpy(m_RequestBuffer, data, dataLength);
  // The release store pairs with the acquire load in FlashIdleHandler, which looks at this flag
  // without the lock on every idle pass.
  m_RequestStored.store(true, std::memory_order_release);
  return WOBO_OK;
}

woboErrType FlsDevice::InjectWrite(const woboAction& action) {
  const uint8* payload = PayloadOf(action);
  // Tested before the subtraction below, which is unsigned and would turn a 3-byte payload into a
  // huge length.
  if (payload == nullptr || action.devActionLen < 4) return WOBO_E_MALFORMED;
  // The payload is the address word followed by the data: 12 bytes mean 8 bytes to write, and
  // exactly 4 bytes mean a write of length 0.
  const unsigned length = action.devActionLen - 4u;
  if (length > kMaxJobData) return WOBO_E_MALFORMED;
  return StoreRequest(kInjectWrite, Word(payload), length, payload + 4, length);
}

woboErrType FlsDevice::InjectRead(const woboAction& action) {
  AddrAndLength request;
  if (!UnpackData(action, request)) return WOBO_E_MALFORMED;
  // The bytes read have to fit m_FlsBuffer and the published copies.
  if (request.length > kMaxJobData) return WOBO_E_MALFORMED;
  return StoreRequest(kInjectRead, request.address, request.length, nullptr, 0);
}

woboErrType FlsDevice::InjectErase(const woboAction& action) {
  AddrAndLength request;
  if (!UnpackData(action, request)) return WOBO_E_MALFORMED;
  // The length is not limited here, because an erase moves no data through the buffers. Its range
  // is left to the driver's checks.
  return StoreRequest(kInjectErase, request.address, request.length, nullptr, 0);
}

woboErrType FlsDevice::InjectCompare(const woboAction& action) {
  const uint8* payload = PayloadOf(action);
  if (payload == nullptr || action.devActionLen < sizeof(AddrAndLength)) return WOBO_E_MALFORMED;
  const woboUInt address = Word(payload);
  const woboUInt length = Word(payload + 4);
  // Subtracting the header from the payload size, which is known to be large enough, avoids the
  // overflow that adding it to the tool's length could cause. With an 8-byte header, a 20-byte
  // payload allows a length up to 12; unused bytes behind it are ignored.
  if (length > action.devActionLen - sizeof(AddrAndLength) || length > kMaxJobData) return WOBO_E_MALFORMED;
  return StoreRequest(kInjectCompare, address, length, payload + sizeof(AddrAndLength), length);
}

woboErrType FlsDevice::InjectHardwareState(const woboAction& action) {
  woboUInt state;
  if (!UnpackData(action, state)) return WOBO_E_MALFORMED;
  // Takes effect at the next job step at the latest, since the model reads the switch when it
  // executes a job.
  Fls_InjectHardwareError(static_cast<int>(state));
  return WOBO_OK;
}

woboErrType FlsDevice::InjectTimeoutError(const woboAction& action) { return SetFaultSwitch(kTimeoutSwitches, action); }

woboErrType FlsDevice::InjectVerifyError(const woboAction& action) { return SetFaultSwitch(kVerifySwitches, action); }

// ---- Events (raised on the application thread, polled on the tool thread) -----

woboErrType FlsDevice::ResultEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_Result); }

woboErrType FlsDevice::StatusEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_Status); }

woboErrType FlsDevice::CurrentJobEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_CurrentJob); }

woboErrType FlsDevice::InjectedResultEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_InjectedResult); }

woboErrType FlsDevice::InjectedStatusEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_InjectedStatus); }

woboErrType FlsDevice::InjectedReadEvent(woboEvent& event) {
  // Polls only; the raise goes out from the job's own buffer.
  unsigned length;
  {
    VECUAutoLock lock;
    length = m_PublishedLength;
    // Copied out under the lock and packed after it, so a job that ends meanwhile cannot change
    // the bytes being packed. Before the first injected job ends there is no data from one to
    // answer.
    std::memcpy(m_PollBuffer, m_PublishedBuffer, length);
  }
  PackData(event, m_PollBuffer, static_cast<int>(length));
  return WOBO_OK;
}

woboErrType FlsDevice::HardwareStateEvent(woboEvent& event) {
  // Read without the lock, as the switch is an atomic of the flash model and not a stored value of
  // the device.
  SetValue(event, static_cast<woboUInt>(Fls_InternalHardwareErrorState()));
  return WOBO_OK;
}

woboErrType FlsDevice::TimeoutErrorEvent(woboEvent& event) { return PollFaultSwitch(kTimeoutSwitches, event); }

woboErrType FlsDevice::VerifyErrorEvent(woboEvent& event) { return PollFaultSwitch(kVerifySwitches, event); }

woboErrType FlsDevice::DemEvent(woboEvent& event) { return Mcal_AnswerLocked(event, m_DemEvent, m_DemError); }

woboErrType FlsDevice::DetEvent(woboEvent& event) {
  // The three values are answered together, as UpdateDetErrors stores them together, so a poll
  // does not mix two errors.
  return Mcal_AnswerLocked(event, m_DetInstance, m_DetApi, m_DetError);
}

// ---- Hooks of the driver and the virtual flash ---------------------------------

void Fls_Device_StartJob(uint8 api) { Fls.StartJob(api); }

void Fls_Device_UpdateJob(void) { Fls.UpdateJob(); }

void Fls_Device_UpdateDet(uint32 instance, uint32 api, uint32 err) { Fls.UpdateDetErrors(instance, api, err); }

void Fls_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus) {
  // The device gets the error before the event manager does, so the tool's view is up to date when
  // that report is made.
  Fls.DemError(EventId, EventStatus);
  Mcal_ReportDemError(EventId, EventStatus);
}
