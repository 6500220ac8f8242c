// Devices that let tools watch the OS from outside: "OsMonitor" lists the
// configured OS objects and reports the application mode, the start counts
// of ISRs and tasks, task states, the counters and the schedule table;
// "OsCore0" reports the running task and ISR, the last OS error and how often
// the idle loop ran. Both only read kernel data, at the moment of the poll.
#pragma once

#include <atomic>
#include <cstdint>

#include "VirtualDevice.h"
#include "woboIdle.h"

class OsCore : public VirtualDevice {
 public:
  static constexpr woboActionID kActionIdleCount = 1;
  static constexpr woboEventID kEventParent = 1;
  static constexpr woboEventID kEventIdleCount = 2;
  static constexpr woboEventID kEventCurrentApplication = 3;
  static constexpr woboEventID kEventLastError = 4;
  static constexpr woboEventID kEventRunningTask = 5;
  static constexpr woboEventID kEventRunningISR = 6;

  OsCore(woboDevID parent, unsigned core);
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void CountIdle() { idleCount_.fetch_add(1, std::memory_order_relaxed); }
  uint32_t IdleCount() const { return idleCount_.load(std::memory_order_relaxed); }

 private:
  woboErrType OnIdleCount(const woboAction& action);
  woboErrType OnParent(woboEvent& event);
  woboErrType OnIdleCountEvent(woboEvent& event);
  woboErrType OnCurrentApplication(woboEvent& event);
  woboErrType OnLastError(woboEvent& event);
  woboErrType OnRunningTask(woboEvent& event);
  woboErrType OnRunningISR(woboEvent& event);

  uint16_t parent_;
  unsigned core_;
  char physicalCore_[12];
  std::atomic<uint32_t> idleCount_{0};
};

// Counts the passes of the idle loop on the core's monitor.
class OSIdleHandler : public woboIdleSubscriber {
 public:
  explicit OSIdleHandler(OsCore* core) : core_(core) {}
  woboBoolean Idle(unsigned core) override;

 private:
  OsCore* core_;  // one core here
};

class OsMonitor : public VirtualDevice {
 public:
  static constexpr woboEventID kEventAppMode = 1;
  static constexpr woboEventID kEventFirstIsr = 2;    // 2 to 9
  static constexpr woboEventID kEventFirstTask = 10;  // 10 to 21
  static constexpr woboEventID kEventRteTickCounter = 22;
  static constexpr woboEventID kEventPeriodicCounter = 23;
  static constexpr woboEventID kEventScheduleTable = 24;

  explicit OsMonitor(const char* name);
  ~OsMonitor() override;
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  OsCore& Core() { return *core_; }

 private:
  woboErrType OnAppMode(woboEvent& event);
  woboErrType OnIsr(woboEvent& event);
  woboErrType OnTask(woboEvent& event);
  woboErrType OnRteTickCounter(woboEvent& event);
  woboErrType OnPeriodicCounter(woboEvent& event);
  woboErrType OnScheduleTable(woboEvent& event);

  OsCore* core_;
  OSIdleHandler* idle_;
};

extern OsMonitor OsMonitorInstance;

// The address of OsMonitorInstance.
OsMonitor* EnableOsMonitor();
