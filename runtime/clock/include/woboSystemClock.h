// The master clock: the one source of simulated time. A timer thread calls
// it every millisecond; it turns those calls into system ticks according to
// its mode (automatic, directed, idle-ticked, paused) and its scale and calls
// Tick() of every subscriber on each system tick.
#pragma once

#include <atomic>
#include <cstdint>

#include "woboVM_Types.h"

class woboSystemClockSubscriber {
 public:
  woboSystemClockSubscriber() = default;
  virtual ~woboSystemClockSubscriber();
  virtual void Tick() = 0;
  bool IsSubscribed() const { return subscribed_.load(std::memory_order_acquire); }
  woboSystemClockSubscriber(const woboSystemClockSubscriber&) = delete;
  woboSystemClockSubscriber& operator=(const woboSystemClockSubscriber&) = delete;

 private:
  friend class woboSystemClockType;
  std::atomic<bool> subscribed_{false};
};

// Stateless front over the process-wide clock state.
class woboSystemClockType {
 public:
  woboSystemClockType();

  void Subscribe(woboSystemClockSubscriber* s);
  void Unsubscribe(woboSystemClockSubscriber* s);
  unsigned SubscriberCount();

  void Pause();
  void Resume();
  bool IsPaused();
  void Auto();
  bool IsAuto();
  // Directed mode with `ticks` to deliver from the idle loop; returns the
  // request's number for ManualRequestSettled. Off the application thread it
  // first waits for an automatic tick already under way.
  uint32_t Manual(unsigned ticks);
  bool IsManual();
  unsigned ManualTicksRemaining();
  // True while the idle loop delivers a directed tick that it has already
  // taken off the remaining count.
  bool ManualTickInProgress();
  // True once the idle loop has delivered every tick of request `request`
  // (or of a later one) and, back in the OS idle loop with no task or ISR
  // running, has delivered what those ticks left pending, with the tasks it
  // activated: the ECU has done the work of the ticks.
  bool ManualRequestSettled(uint32_t request);
  // Once per request: true when the last request is settled.
  bool ManualTicksCompleted();
  // For a thread that waits for directed requests (a blocking poll): a count
  // that moves when a request settles, the mode leaves directed ticks, or
  // WakeProgressWaiters is called. WaitForProgress blocks while the count
  // is still `seen`, at most `timeoutMs` (spurious returns are possible).
  uint32_t ProgressCount();
  void WaitForProgress(uint32_t seen, unsigned timeoutMs);
  void WakeProgressWaiters();
  void ManualFreezesOS(bool freeze);
  void ManualCanDoLowPower(bool enable);
  bool ManualCanDoLowPower();
  void IdleTick();
  bool IsIdleTicked();
  void Tick();
  uint32_t TickCount();
  uint32_t MillisecondsCount();
  void Scale(unsigned msPerTick);
  unsigned Scale();
  void FavourFixedInterval(bool flag);
  bool IsFavourFixedInterval();
  bool HasFrozenOS();
};

extern woboSystemClockType woboSystemClock;

// A tick count at any frequency, derived from the system ticks (and, above
// 1000 Hz, interpolated with the monotonic clock between system ticks).
class woboCustomTickSourceImplementation;
class woboCustomTickSource {
 public:
  explicit woboCustomTickSource(uint32_t hz);
  ~woboCustomTickSource();
  uint64_t TickCount();
  woboCustomTickSource(const woboCustomTickSource&) = delete;
  woboCustomTickSource& operator=(const woboCustomTickSource&) = delete;

 private:
  woboCustomTickSourceImplementation* impl_;
};

// Blocks a device thread for a number of ticks at its own rate.
class woboThreadWaitImplementation;
class woboThreadWait {
 public:
  explicit woboThreadWait(uint32_t rate);
  ~woboThreadWait();
  int WaitForTicks(unsigned n);
  woboThreadWait(const woboThreadWait&) = delete;
  woboThreadWait& operator=(const woboThreadWait&) = delete;

 private:
  woboThreadWaitImplementation* impl_;
};

// One call of the millisecond timer (the timer thread calls it; the unit
// tests call it directly).
void woboSystemClockCallback();
// One pass of the timer thread at monotonic time `nowNs` (its calls due by
// then); returns the monotonic time of its next pass. The unit tests call it
// with times of their own.
int64_t woboSystemClockTimerPass(int64_t nowNs);
// Monotonic nanoseconds, the clock's time base for rates and waits.
uint64_t woboSystemClockNowNs();

// Called on every system tick before the subscribers (clock-control device).
void SystemClockTickUpdateNotification(uint32_t tickCount);

extern "C" {
void woboSystemClock_Auto(void);
void woboSystemClock_Manual(void);
void woboSystemClock_Pause(void);
void woboSystemClock_Resume(void);
void woboSystemClock_Tick(void);
void woboSystemClock_Scale(woboUInt n);
void woboSystemClock_FavourFixedInterval(woboBoolean flag);
woboBoolean woboSystemClock_IsFavourFixedInterval(void);
woboBoolean woboSystemClock_IsIdleTicked(void);
}
