// The flash device "Fls": tools watch every job of the flash driver on it
// (job kind, status, result, development and production errors), inject
// erase, write, read and compare jobs that run through the driver's own
// services, and switch the virtual flash's faults.
//
// Threads: action handlers and polls run on the library's tool thread; the
// driver, its hooks and the injected jobs run on the application thread. A
// tool's request is handed over under VECUAutoLock: the action handler only
// fills the request, the idle handler takes a copy and runs the job on it, so
// a request that arrives meanwhile waits for the next idle pass. Every value a
// poll reads is written under the same lock.
#pragma once

#include <atomic>

#include "Dem_Types.h"
#include "Fls.h"
#include "VirtualDevice.h"
#include "woboIdle.h"

class FlsDevice;

// Runs the tool-injected flash jobs on core 0's idle pass. Reports no work,
// even after running a job.
class FlsIdleHandler : public woboIdleSubscriber {
 public:
  explicit FlsIdleHandler(FlsDevice& device) : device_(device) {}
  woboBoolean Idle(unsigned core) override;

 private:
  FlsDevice& device_;
};

class FlsDevice : public VirtualDevice {
 public:
  // The device's buffer, and the most data an injected job may carry: what one
  // event (and one action) can carry over the tool link.
  static constexpr unsigned kBufferSize = 65536;
  static constexpr unsigned kMaxJobData = 60000;

  // Values of the "CurrentJob" event.
  enum Job : woboUInt { kNone = 0, kWrite = 1, kRead = 2, kErase = 3, kCompare = 4, kCancel = 5 };
  // Pending tool requests.
  enum Request : woboUInt { kNoRequest = 0, kInjectWrite = 1, kInjectRead = 2, kInjectErase = 3, kInjectCompare = 4 };
  // "InjectedResult" of a request the driver refused.
  static constexpr woboUInt kJobUnsuccessful = 6;

  struct AddrAndLength {
    woboUInt address;
    woboUInt length;
  };
  struct Timeout {
    woboUInt job;
    woboUInt state;
  };

  explicit FlsDevice(const char* name);
  ~FlsDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  // Hooks of the driver and the virtual flash.
  void StartJob(uint8 api);
  void UpdateJob();
  void UpdateDetErrors(uint32 instance, uint32 api, uint32 err);
  void DemError(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);

  // One idle pass: runs a pending tool request.
  void FlashIdleHandler();

  // Actions.
  woboErrType InjectWrite(const woboAction& action);
  woboErrType InjectRead(const woboAction& action);
  woboErrType InjectErase(const woboAction& action);
  woboErrType InjectCompare(const woboAction& action);
  woboErrType InjectHardwareState(const woboAction& action);
  woboErrType InjectTimeoutError(const woboAction& action);
  woboErrType InjectVerifyError(const woboAction& action);

  // Events.
  woboErrType ResultEvent(woboEvent& event);
  woboErrType StatusEvent(woboEvent& event);
  woboErrType CurrentJobEvent(woboEvent& event);
  woboErrType InjectedResultEvent(woboEvent& event);
  woboErrType InjectedStatusEvent(woboEvent& event);
  woboErrType InjectedReadEvent(woboEvent& event);
  woboErrType HardwareStateEvent(woboEvent& event);
  woboErrType TimeoutErrorEvent(woboEvent& event);
  woboErrType VerifyErrorEvent(woboEvent& event);
  woboErrType DemEvent(woboEvent& event);
  woboErrType DetEvent(woboEvent& event);

 private:
  void UpdateCurrentJob(woboUInt kind);
  void UpdateJobResult(woboUInt result);
  void UpdateJobStatus(woboUInt status);
  woboErrType StoreRequest(Request kind, woboUInt address, woboUInt length, const uint8* data, unsigned dataLength);
  void ExecuteJob();
  void FinishInjectedJob();
  void RaiseInjectedEvents();

  // Last development and production errors, as the "DET" and "DEM" events show them.
  woboUInt m_DetInstance = 0;
  woboUInt m_DetApi = 0;
  woboUInt m_DetError = 0;
  uint32 m_DemEvent = 0;
  uint32 m_DemError = 0;
  // Last job of the driver, as "Result", "Status" and "CurrentJob" show it.
  woboUInt m_Result = 0;
  woboUInt m_Status = 0;
  woboUInt m_CurrentJob = 0;
  woboBoolean prevent_result_duplicates = 0;
  woboBoolean prevent_status_duplicates = 0;
  // Outcome of the last injected job.
  woboUInt m_InjectedResult = 0;
  woboUInt m_InjectedStatus = 0;

  // The four 64 KiB buffers have no initialiser: each is read only up to the
  // length last written into it, and construction does not touch them (the
  // device is a static object, so they start zero anyway).
  // The tool's pending request (tool thread, under the lock).
  woboUInt m_FlsAction = kNoRequest;
  // Set with a request, cleared when the idle handler takes it: the idle
  // pass looks here first and takes no section while nothing is asked.
  std::atomic<bool> m_RequestStored{false};
  woboUInt m_RequestAddress = 0;
  woboUInt m_RequestLength = 0;
  uint8 m_RequestBuffer[kBufferSize];

  // The injected job (application thread only).
  woboUInt m_FlsAddress = 0;
  woboUInt m_FlsLength = 0;
  woboBoolean m_FlsError = 0;   // the driver refused the request
  woboBoolean m_JobPending = 0;  // started on the driver, not yet finished
  uint8 m_FlsBuffer[kBufferSize];

  // "InjectedRead" as a poll answers it: the data of the last injected job,
  // published under the lock, and the poll's own copy.
  woboUInt m_PublishedLength = 0;
  uint8 m_PublishedBuffer[kBufferSize];
  uint8 m_PollBuffer[kBufferSize];

  FlsIdleHandler m_IdleHandler;
};

// The process's flash device.
extern FlsDevice Fls;

void Fls_Device_StartJob(uint8 api);
void Fls_Device_UpdateJob(void);
void Fls_Device_UpdateDet(uint32 instance, uint32 api, uint32 err);
void Fls_Device_UpdateDem(Dem_EventIdType EventId, Dem_EventStatusType EventStatus);
