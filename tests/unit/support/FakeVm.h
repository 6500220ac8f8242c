// A recording stand-in for the virtual-machine call layer, shared by the unit
// tests: devices register with it, actions and polls are dispatched to their
// handlers under a dispatcher lock like the library's, raised events and
// interrupt-controller actions are recorded, sections are counted, spawned
// threads follow a policy the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "woboVM_Types.h"

namespace fakevm {

struct Device {
  std::string name, info, events, actions;
  woboActionCallback onAction;
  woboStateCallback onState;
  void* tag;
};

struct Raised {
  woboDevID dev;
  woboEventID event;
  std::vector<uint8_t> payload;
  // The leading bytes (up to four) as a 32-bit value.
  uint32_t u32() const;
  // The four bytes at a byte offset (0 where the payload is shorter).
  uint32_t U32(std::size_t offset) const;
  // The 32-bit word at a word index (0 where the payload is shorter).
  uint32_t Word(unsigned index = 0) const { return U32(4u * index); }
};

struct IcuAction {
  woboActionID action;
  uint32_t vector;
};

// Thrown by vAssertCalled.
struct Halted {
  unsigned long line;
};

// Registered devices by id (0 and 1 belong to the library); the latest
// registration of a name counts (a repeated test registers again).
const Device* Find(const std::string& name);
woboDevID IdOf(const std::string& name);
std::size_t DeviceCount();

std::vector<Raised> RaisedEvents();
std::vector<Raised> RaisedOf(woboDevID dev);
std::vector<Raised> RaisedOf(woboDevID dev, woboEventID event);
std::vector<IcuAction> IcuActions();
void RecordIcuAction(woboActionID action, uint32_t vector);
// Forgets raised events and interrupt-controller actions (pending vectors
// included).
void ClearRecords();
// The application thread has taken every pending interrupt: raises of the
// interrupt controller leave their vector pending (woboOSIsIrqPending) until
// a clear action or this.
void TakeInterrupts();
// Whether raised events are kept (benchmarks switch it off).
void SetRecording(bool on);
// Called with every raised event on the raising thread, after it is recorded
// (empty: none).
void SetRaiseHook(std::function<void(const Raised&)> hook);

// Held, like the library's dispatcher, while a device's action or state
// handler runs; a test holds it to stand for a tool request in progress.
std::recursive_mutex& Dispatcher();

// woboSpawnThread: record only, run the thread detached, or fail.
enum class Spawn { kRecord, kRun, kFail };
void SetSpawnMode(Spawn mode);
void SetRunSpawned(bool run);
unsigned SpawnCount();

// Sends the control action with a command to a device.
woboErrType Control(woboDevID dev, uint8_t command, woboDataLen* size = nullptr, woboByte** data = nullptr);
// Action with a payload (embedded up to 16 bytes and always by pointer, as a tool sends it).
woboErrType ToolAction(woboDevID dev, woboActionID id, const void* payload, std::size_t len);
// The first four bytes of an answer as a 32-bit value (0 for a shorter one).
uint32_t AsU32(const std::vector<uint8_t>& bytes);
// Poll with an input payload; the answer's bytes.
woboErrType ToolPoll(woboDevID dev, woboEventID id, const void* input, std::size_t len, std::vector<uint8_t>& out);

// Whether this thread is the application thread; threads that never set it
// answer the default (false unless changed).
void SetAppThread(bool on);
void SetAppThreadDefault(bool on);
void SetAppFinished(bool on);
void SetAppRunning(bool on);
void SetTimeMs(uint64_t ms);
// The time base follows the monotonic clock instead of SetTimeMs.
void UseRealTime(bool on);
uint64_t TimeMs();
woboIntPriority Ipl();
// The global section is counted per thread; with the lock on it is also a
// real recursive lock across threads, as in the library.
void SetGlobalSectionLock(bool on);
int GlobalSectionDepth();
// Nesting depth of the per-core uninterruptible section on this thread.
int CoreSectionDepth();
unsigned LowPowerIdleCalls();
// woboWakeIdle calls so far; whether woboCanWakeIdle says yes (default yes,
// as the library built here).
unsigned IdleWakes();
void SetCanWakeIdle(bool can);
// Runs on every woboYield instead of a plain thread yield (empty: none).
void SetYieldHook(std::function<void()> hook);

}  // namespace fakevm
