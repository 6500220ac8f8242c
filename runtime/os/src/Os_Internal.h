// Kernel-internal helpers shared by the kernel's source files.
#pragma once

#include "Os.h"
#include "woboVM.h"

namespace os {

// IPLs of the virtual interrupt controller.
inline constexpr Os_imaskType kTaskLevel = 0;
inline constexpr Os_imaskType kOsLevel = 6;
inline constexpr Os_imaskType kAllMasked = 19;

// Debugger service ids: the entry id while a service runs, entry - 1 on exit.
enum ApiId : uint8 {
  kApiActivateTask = 3,
  kApiDisableAllInterrupts = 25,
  kApiGetCounterValue = 39,
  kApiGetElapsedCounterValue = 41,
  kApiGetISRID = 45,
  kApiGetResource = 47,
  kApiGetTaskID = 51,
  kApiIncrementCounter = 57,
  kApiGetTaskActivationTime = 65,
  kApiGetElapsedTime = 73,
  kApiGetTaskElapsedTime = 75,
  kApiGetISRElapsedTime = 77,
  kApiGetIdleElapsedTime = 79,
  kApiResetTaskElapsedTime = 81,
  kApiResetISRElapsedTime = 83,
  kApiResetIdleElapsedTime = 85,
  kApiGetStackValue = 91,
  kApiReleaseResource = 101,
  kApiResumeAllInterrupts = 105,
  kApiResumeOSInterrupts = 107,
  kApiShutdownOS = 119,
  kApiStartOS = 121,
  kApiStartScheduleTableRel = 125,
  kApiStopScheduleTable = 135,
  kApiSuspendAllInterrupts = 137,
  kApiSuspendOSInterrupts = 139,
};

inline void ApiEnter(ApiId id) { Os_OrtiApiID = id; }
inline void ApiExit(ApiId id) { Os_OrtiApiID = static_cast<uint8>(id - 1u); }

// Raises the IPL to the OS level and returns the IPL found. The IPL is never
// lowered: a caller above the OS level (an interrupt lock) keeps its level.
// An interrupt between the read and the raise returns with the IPL it found,
// so the value returned is the IPL in force when the raise happened.
inline Os_imaskType RaiseToOsLevel() {
  const Os_imaskType previous = woboOSGetIPL();
  if (previous < kOsLevel) {
    return woboOSSetIPL(kOsLevel);
  }
  return previous;
}

inline void RestoreLevel(Os_imaskType level) { (void)woboOSSetIPL(level); }

// A service that runs whole at the OS level: raises the IPL and marks the
// service's entry; on leaving, restores the IPL found and marks the exit.
class OsLevelService {
 public:
  explicit OsLevelService(ApiId id) : id_(id), previous_(RaiseToOsLevel()) { ApiEnter(id_); }
  ~OsLevelService() {
    RestoreLevel(previous_);
    ApiExit(id_);
  }
  OsLevelService(const OsLevelService&) = delete;
  OsLevelService& operator=(const OsLevelService&) = delete;

 private:
  const ApiId id_;
  const Os_imaskType previous_;
};

// Charges now - previous to a meter.
inline void Charge(Os_MeterInfoType* meter, Os_StopwatchTickType now) {
  const Os_StopwatchTickType delta = now - meter->previous;
  meter->elapsed += delta;
  meter->cumulative += delta;
}

// Charges the end of a run and keeps the longest one.
inline void ChargeRunEnd(Os_MeterInfoType* meter, Os_StopwatchTickType now) {
  Charge(meter, now);
  meter->previous = now;
  if (meter->elapsed > meter->max) {
    meter->max = meter->elapsed;
  }
}

// Kernel data that Os_StartOS zeroes besides its own (counters, table).
void ResetCounterData();

}  // namespace os
