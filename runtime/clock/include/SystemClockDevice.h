// The clock-control device "SystemClock": tools pause, resume, scale and
// direct the master clock through it, run batches of actions and directed
// ticks, and read monitored events back after each directed request, also
// through a shared-memory command channel ("CSLIF").
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "VirtualDevice.h"
#include "woboIdle.h"

// Layout of the shared-memory block that the tool creates.
namespace cslif {
constexpr std::size_t kSem1Name = 0;
constexpr std::size_t kSem2Name = 260;
constexpr std::size_t kNameSize = 260;
constexpr std::size_t kCommandOffset = 520;
constexpr std::size_t kCommandCount = 528;
constexpr std::size_t kRounds = 532;
constexpr std::size_t kResultOffset = 536;
constexpr std::size_t kResultCount = 548;
constexpr std::size_t kHandshake = 552;
constexpr std::size_t kHeaderSize = 556;
constexpr std::size_t kRecordSize = 12;
constexpr std::size_t kCommandSkip = 8;
}  // namespace cslif

class SystemClockDevice : public VirtualDevice {
 public:
  SystemClockDevice();
  ~SystemClockDevice() override;

  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;
  woboDataLen GetPersistentDataSize() override;
  woboByte* GetPersistentData() override;
  void SetPersistentData(woboByte* data, woboDataLen size) override;

  // Called by the master clock on every system tick.
  void TickUpdate(uint32_t tickCount);
  // Completion of a directed request (idle loop, application thread).
  woboBoolean IdleStep(unsigned core);
  // Executes `count` 12-byte command records.
  void ExecuteRecords(const woboByte* records, std::size_t count);
  // One round of the channel thread: waits up to timeoutMs for semaphore 1
  // and executes the batch; false when nothing came.
  bool ChannelRound(unsigned timeoutMs);
  bool ChannelAttached() const { return channel_.load(std::memory_order_acquire) != nullptr; }
  void Detach();
  // The poll worker's loop (its own thread, until the application ends).
  void RunPollWorker();
  // Polls the monitored events of a completion that the idle loop waits for;
  // run by the poll worker, and by an EventedDirectTick poll while it waits.
  // True when it completed one.
  bool ServeMonitorPolls();
  bool PollWorkerRunning() const { return pollWorkerRunning_.load(); }
  // A collection is posted and not yet served.
  bool CollectionPending() const { return (pollJob_.load() & kPollPhase) == kPollPosted; }

  // Actions.
  woboErrType OnScaleAction(const woboAction& a);
  woboErrType OnPause(const woboAction& a);
  woboErrType OnResume(const woboAction& a);
  woboErrType OnStrategyAction(const woboAction& a);
  woboErrType OnAutoTick(const woboAction& a);
  woboErrType OnDirectTick(const woboAction& a);
  woboErrType OnDirectTickFreezesOS(const woboAction& a);
  woboErrType OnDirectTickYieldAction(const woboAction& a);
  woboErrType OnIdleTick(const woboAction& a);
  woboErrType OnUpdateAndTick(const woboAction& a);
  woboErrType OnMonitorEvents(const woboAction& a);
  woboErrType OnCSLIFAction(const woboAction& a);
  // Events.
  woboErrType OnScale(woboEvent& e);
  woboErrType OnMode(woboEvent& e);
  woboErrType OnTicks(woboEvent& e);
  woboErrType OnMilliseconds(woboEvent& e);
  woboErrType OnRemaining(woboEvent& e);
  woboErrType OnPostTickData(woboEvent& e);
  woboErrType OnEventedDirectTick(woboEvent& e);
  woboErrType OnDirectTickYield(woboEvent& e);
  woboErrType OnStrategy(woboEvent& e);
  woboErrType OnCSLIF(woboEvent& e);

 private:
  struct MonitorEntry {
    woboDevID device;
    woboEventID event;
  };
  // Replaced as a whole; each reader keeps the one it loaded. The idle loop
  // has its own result buffer so that it never allocates on the application
  // thread and never shares a buffer with a tool's poll.
  struct Monitor {
    explicit Monitor(std::size_t n) : entries(n), results(n, 0), idleResults(n, 0) {}
    std::vector<MonitorEntry> entries;
    std::vector<uint64_t> results;
    std::vector<uint64_t> idleResults;
  };
  // Polls the listed events; the first 8 payload bytes of each.
  static void PollInto(const Monitor& m, uint64_t* results);
  // The monitored values after a directed request, into m.idleResults.
  void CollectMonitored(const std::shared_ptr<Monitor>& m);
  bool Attach(const char* name, std::size_t size);
  // A list of n 4-byte entries that fits the PostTickData answer and names
  // none of the clock's own poll-driven events.
  bool MonitorListAcceptable(const woboByte* data, std::size_t n) const;
  static constexpr std::size_t kMaxMonitorEntries = 0xFFFFu / 8u;

  std::atomic<uint32_t> tickCount_{0};
  std::atomic<std::shared_ptr<Monitor>> monitor_;
  // Polling goes through the library's dispatcher, which an EventedDirectTick
  // poll holds while it waits for the idle loop to deliver its ticks. So the
  // application thread never polls itself while the poll worker runs: it
  // posts the collection (pollJob_: sequence * 4 + phase) and waits until the
  // worker, or that waiting poll, has done it.
  std::atomic<std::shared_ptr<Monitor>> pollMonitor_;
  static constexpr uint64_t kPollPosted = 1;
  static constexpr uint64_t kPollWriting = 2;
  static constexpr uint64_t kPollDone = 3;
  static constexpr uint64_t kPollPhase = 3;
  std::atomic<uint64_t> pollJob_{0};
  std::atomic<bool> pollWorkerRunning_{false};
  sem_t pollWake_;
  char channelName_[260];
  // An attached channel, unchanged once published by the attaching tool
  // thread; read by the channel thread and the idle loop. The tool owns the
  // block and may shrink it at any time: every access is guarded, and a
  // channel whose block shrank is ended (no longer published) but stays
  // mapped until Detach, so a thread still inside a round never touches an
  // unmapped page.
  struct Channel {
    woboByte* block;
    std::size_t size;
    sem_t* sem1;
    sem_t* sem2;
  };
  // The monitored values and their count into c's block; false when the
  // block shrank.
  bool WriteResults(const Channel& c, const uint64_t* results, std::size_t n);
  // Ends c when it is still the attached channel; logs why.
  void EndChannel(Channel* c, const char* why);
  std::atomic<Channel*> channel_{nullptr};
  std::mutex endedLock_;
  std::vector<Channel*> ended_;
  std::atomic<bool> channelThread_{false};
};

class SystemClockIdleHandler : public woboIdleSubscriber {
 public:
  explicit SystemClockIdleHandler(SystemClockDevice& device) : device_(device) {}
  woboBoolean Idle(unsigned core) override { return device_.IdleStep(core); }

 private:
  SystemClockDevice& device_;
};

// The one instance.
SystemClockDevice& TheSystemClockDevice();
