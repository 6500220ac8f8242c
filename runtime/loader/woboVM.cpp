// Loader of the virtual-machine library and the call layer over its entry
// points.
#include "woboVM.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "woboClock.h"
#include "woboIdle.h"
#include "woboTimeAfter.h"
#include "woboVMLoader.h"

namespace woboloader {

// Binds the virtual-machine library at run time and forwards the wobo calls to it through one
// shared table of function pointers. woboLoadVM opens the library and fills the table; the
// forwarding calls use required entries without a check, so it has to run before them. Where an
// optional entry is null, the wrapper falls back to a single-core answer, a plainer call or no
// action. Time readings count from the load on the process's monotonic clock, and woboYield also
// ends a run that has finished.
EntryPoints entries;

// A refusal leaves buf as an empty string, whether dir is null, empty or too long; with size 0 buf
// is not touched at all.
bool BuildLibraryPath(char* buf, std::size_t size, const char* dir) {
  if (size == 0) {
    return false;
  }
  buf[0] = '\0';
  if (dir == nullptr || dir[0] == '\0') {
    return false;
  }
  const std::size_t dir_len = std::strlen(dir);
  // sizeof counts the terminator, hence the minus one. In the check below, dir_len >= size is
  // tested first so that size - dir_len cannot wrap. With a 12-character name and size 32, the
  // longest dir is 18 characters: 18 + 1 + 12 + 1 = 32.
  const std::size_t name_len = sizeof(kLibraryName) - 1;
  // dir, the separator, the name and the terminator.
  if (dir_len >= size || size - dir_len < name_len + 2) {
    return false;
  }
  std::memcpy(buf, dir, dir_len);
  buf[dir_len] = '/';
  // The extra byte copies the name's terminator, which ends the whole path.
  std::memcpy(buf + dir_len + 1, kLibraryName, name_len + 1);
  return true;
}

// Does not stop at the first missing symbol: each entry is assigned, so an absent optional one
// becomes null, which is what the wrappers test. Only a missing required entry makes the result
// false, and out then stays partly filled.
bool ResolveEntryPoints(SymbolLookup lookup, void* context, EntryPoints& out) {
  bool complete = true;
// The listed name serves twice: as text it is the symbol looked up, and with DLL in front it is
// the table member, so _Start fills DLL_Start.
#define WOBOLOADER_RESOLVE(num, name, ret, params, required)          \
  out.DLL##name = reinterpret_cast<name##_fn>(lookup(context, #name)); \
  if ((required) && out.DLL##name == nullptr) {                        \
    complete = false;                                                  \
  }
  WOBOVM_ENTRY_POINTS(WOBOLOADER_RESOLVE)
#undef WOBOLOADER_RESOLVE
  return complete;
}

// Rounds down and keeps the low 32 bits, so the result wraps: 5000000000 elapsed ticks at
// 1000000000 per second, asked for in 1000 per second, give 5000, and that count wraps after about
// 49.7 days.
std::uint32_t ScaleTicks(std::uint64_t elapsed_ticks, std::uint32_t desired_ticks_per_s,
                         std::uint64_t ticks_per_s) {
  if (ticks_per_s == 0) {
    return 0;
  }
  // The product needs more than 64 bits: at nanosecond ticks and a desired rate of 1000000000, it
  // would overflow after about 18 seconds.
  const unsigned __int128 product =
      static_cast<unsigned __int128>(elapsed_ticks) * desired_ticks_per_s;
  return static_cast<std::uint32_t>(product / ticks_per_s);
}

}  // namespace woboloader

using woboloader::entries;

namespace {

void* dllHandle = nullptr;
// The time base: CLOCK_MONOTONIC in nanoseconds, read when the library is loaded.
std::int64_t ticks_per_s = 0;
std::int64_t ticks_at_start = 0;
// Gates woboLowPowerIdle alone; woboIsIdle and woboYield idle the library whatever its value.
woboBoolean woboAllowLowPowerIdle = 1;

constexpr const char* kLibraryDirVariables[] = {"WOBO-OS-ROOT", "OXU-OS-ROOT"};
constexpr wobomillisecond kFinishedGraceMs = 5000;
constexpr wobomillisecond kLowPowerIdleMs = 4660;

std::int64_t ReadCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Needs a loaded library, since the section calls go through the table, and the origin that
// woboLoadVM stores.
std::uint64_t TicksSinceLoad() {
  woboEnterUninterruptibleSection();
  const std::int64_t now = ReadCounter();
  woboLeaveUninterruptibleSection();
  return static_cast<std::uint64_t>(now - ticks_at_start);
}

// The deadline is absolute, so a wait interrupted by a signal resumes without growing longer.
// clock_nanosleep returns its error instead of setting errno, hence the direct comparison.
void SleepMs(wobomillisecond ms) {
  const timespec until = woboTimeAfter(CLOCK_MONOTONIC, ms);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void* LookupSymbol(void* handle, const char* name) { return dlsym(handle, name); }

// The dynamic loader's search for the library by name, as this process
// sees it: the executable's RUNPATH (the folder of vecu), LD_LIBRARY_PATH,
// then the system's folders.
std::string LoaderSearchText() {
  std::string text = std::string("the loader's search for ") + woboloader::kLibraryName + ": the folder of vecu";
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    // readlink writes no terminator, so the string is built from the returned length.
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    text += " (" + dir + ")";
  }
  const char* libraryPath = std::getenv("LD_LIBRARY_PATH");
  text += libraryPath != nullptr && libraryPath[0] != '\0' ? std::string(", LD_LIBRARY_PATH (") + libraryPath + ")"
                                                            : std::string(", LD_LIBRARY_PATH not set");
  text += ", the system's library folders";
  return text;
}

// RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_NODELETE keeps
// the code mapped after dlclose, so the pointers in entries do not dangle once woboCoreCleanup has
// run.
void* OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE); }

// A wait that idles the library ends a finished run: some waits (a driver's
// for its worker during the start-up, one in a task) may never come back in
// it. The ECU is shut down in order by core 0's application thread, in the OS
// idle hook. A wait on that thread ends the run at once: nothing else shuts
// the ECU down while it waits here, and a stop during the start-up ends the
// process without finishing the start. A wait on any other thread leaves that
// shutdown its time first, so that the NVRAM write-all is not cut short.
void EndIfAppFinished() {
  if (!woboIsAppFinished()) {
    return;
  }
  // A library without DLL_GetCoreID reports core 0 for every thread, so there each application
  // thread skips the grace time.
  if (woboIsAppThread() == 0 || woboGetCoreID() != 0) {
    SleepMs(kFinishedGraceMs);
  }
  woboTerminate();
}

}  // namespace

woboCoreCleanup::~woboCoreCleanup() {
  if (dllHandle != nullptr) {
    dlclose(dllHandle);
    dllHandle = nullptr;
  }
}

extern "C" {

// Returns only with the required entries resolved: the process exits with code 1 when no library
// opens and with code 2 when a required entry is missing. A filled table marks the library as
// loaded, so a repeated call keeps the handle and the time origin.
void woboLoadVM() {
  if (entries.DLL_RegisterVirtualDevice != nullptr) {
    return;
  }
  ticks_per_s = 1000000000;
  ticks_at_start = ReadCounter();
  dllHandle = nullptr;

  // Each place tried, in order, for the message when none of them serves.
  std::string tried;
  const auto note = [&tried](const std::string& place) {
    if (!tried.empty()) tried += "; ";
    tried += place;
  };
  char path[woboloader::kPathBufferSize];
  for (const char* variable : kLibraryDirVariables) {
    if (dllHandle != nullptr) {
      break;
    }
    const char* dir = std::getenv(variable);
    if (woboloader::BuildLibraryPath(path, sizeof(path), dir)) {
      dllHandle = OpenLibrary(path);
      if (dllHandle == nullptr) {
        // dlerror clears the message it returns, so it is read once, before another dl call can
        // replace it.
        const char* reason = dlerror();
        note(std::string(variable) + ": " + (reason != nullptr ? reason : path));
      }
    } else if (dir == nullptr) {
      // BuildLibraryPath gives the same false for each refusal, so dir is examined again to name
      // the reason.
      note(std::string(variable) + " not set");
    } else if (dir[0] == '\0') {
      note(std::string(variable) + " empty, skipped");
    } else {
      note(std::string(variable) + " too long for a path, skipped");
    }
  }
  if (dllHandle == nullptr) {
    // A name without a slash makes dlopen run the loader's own search. It comes last, so a folder
    // set in the environment wins.
    dllHandle = OpenLibrary(woboloader::kLibraryName);
  }
  if (dllHandle == nullptr) {
    const char* reason = dlerror();
    std::fprintf(stderr, "Failed to load woboVM.dll: %s\n", reason != nullptr ? reason : "");
    note(LoaderSearchText());
    std::fprintf(stderr, "vecu: places tried for %s, in order: %s\n", woboloader::kLibraryName, tried.c_str());
    std::fflush(stderr);
    std::exit(1);
  }
  if (!woboloader::ResolveEntryPoints(LookupSymbol, dllHandle, entries)) {
    std::exit(2);
  }
}

void woboUnloadVM() {}

woboErrType woboSendAction(woboDevID dev, woboAction* action) {
  return entries.DLL_SendAction(dev, action);
}

woboErrType woboRaiseEvent(woboDevID dev, woboEvent* event) {
  return entries.DLL_RaiseEvent(dev, event);
}

woboErrType woboGetState(woboDevID dev, woboEvent* event) {
  return entries.DLL_GetState(dev, event);
}

woboInt woboEventRegister(woboDevID dev, woboEventID event, woboEventNotify notify, void* tag) {
  return entries.DLL_EventRegister(dev, event, notify, tag);
}

woboErrType woboEventUnregister(woboInt handle) { return entries.DLL_EventUnregister(handle); }

woboErrType woboHookEvent(woboDevID dev, woboEventID event, woboBoolean publish) {
  return entries.DLL_HookEvent(dev, event, publish);
}

woboErrType woboHookEventNotifications(woboEventNotify notify, void* tag) {
  return entries.DLL_HookEventNotifications(notify, tag);
}

woboInt woboStart() { return entries.DLL_Start(); }

// Without DLL_StartCore only core 0 can be started: the result is then 1 whatever DLL_Start
// returned, and -1 for another core. main treats the return of this call as the end of the run.
woboInt woboStartCore(woboUInt core) {
  if (entries.DLL_StartCore != nullptr) {
    return entries.DLL_StartCore(core);
  }
  if (core == 0) {
    (void)entries.DLL_Start();
    return 1;
  }
  return -1;
}

woboDevID woboGetCoreICUID(woboUInt core) {
  if (entries.DLL_GetCoreICUID != nullptr) {
    return entries.DLL_GetCoreICUID(core);
  }
  return WOBO_ICU_CORE0_ID;
}

// An exception from the library stops here, and the caller carries on as after a normal return.
void woboTerminate() {
  try {
    entries.DLL_Terminate();
  } catch (...) {
  }
}

void woboReset() { entries.DLL_Reset(); }

void woboEnterUninterruptibleSection() { entries.DLL_EnterUninterruptibleSection(); }

void woboLeaveUninterruptibleSection() { entries.DLL_LeaveUninterruptibleSection(); }

// Enter and leave each choose by their own entry, so the pair matches only if the library has both
// or neither.
void woboEnterGlobalUninterruptibleSection() {
  if (entries.DLL_EnterGlobalUninterruptibleSection != nullptr) {
    entries.DLL_EnterGlobalUninterruptibleSection();
  } else {
    entries.DLL_EnterUninterruptibleSection();
  }
}

void woboLeaveGlobalUninterruptibleSection() {
  if (entries.DLL_LeaveGlobalUninterruptibleSection != nullptr) {
    entries.DLL_LeaveGlobalUninterruptibleSection();
  } else {
    entries.DLL_LeaveUninterruptibleSection();
  }
}

// The priority level is lowered to 0 first, unless the clock has frozen the OS, so that a raised
// level does not hold back interrupts during the idle. The library waits only when no idle
// subscriber had work; otherwise the call returns without waiting, so the caller can come round
// again.
void woboIsIdle(wobomillisecond msecs) {
  if (!woboSystemClock_HasFrozenOS() && woboOSGetIPL() != 0) {
    (void)woboOSSetIPL(0);
  }
  if (!woboRunIdleHandlers()) {
    (void)entries.DLL_IsIdle(msecs);
  }
  // A finished run is ended by the OS idle hook, after the orderly shutdown.
}

// Unlike woboIsIdle, this leaves the priority level and the idle subscribers alone, so it also
// suits waits inside a task or on another thread.
void woboYield(wobomillisecond msecs) {
  (void)entries.DLL_IsIdle(msecs);
  EndIfAppFinished();
}

void woboLowPowerIdleEnable(woboBoolean flag) { woboAllowLowPowerIdle = flag; }

woboBoolean woboLowPowerIdleEnabled() { return woboAllowLowPowerIdle; }

void woboLowPowerIdle() {
  if (woboAllowLowPowerIdle) {
    (void)entries.DLL_IsIdle(kLowPowerIdleMs);
  }
}

// Without the entry this has no effect; woboCanWakeIdle tells a caller so beforehand.
void woboWakeIdle() {
  if (entries.DLL_WakeIdle != nullptr) entries.DLL_WakeIdle();
}

woboBoolean woboCanWakeIdle() { return entries.DLL_WakeIdle != nullptr ? 1 : 0; }

woboErrType woboSpawnThread(woboThreadFunc func) { return entries.DLL_SpawnThread(func); }

void woboInitialize(int argc, const woboTextPtr* argv, const woboVectorTable* vecTable) {
  (void)entries.DLL_Initialize(startApp, argc, argv, vecTable);
}

// The added core enters at startSlaveCore, which blocks the stop signals and so leaves them to
// core 0's application thread. The result is 0 when the library cannot add cores, in line with the
// fallbacks of woboGetCoreID (0) and woboCoreCount (1).
woboInt woboAddCore(const woboVectorTable* vecTable) {
  if (entries.DLL_AddCore != nullptr) {
    return entries.DLL_AddCore(startSlaveCore, vecTable);
  }
  return 0;
}

woboUInt woboGetCoreID() {
  if (entries.DLL_GetCoreID != nullptr) {
    return entries.DLL_GetCoreID();
  }
  return 0;
}

woboDevID woboRegisterVirtualDevice(woboTextPtr name, woboTextPtr info, woboTextPtr events,
                                    woboTextPtr actions, woboActionCallback onAction,
                                    woboStateCallback onState, void* tag) {
  return entries.DLL_RegisterVirtualDevice(name, info, events, actions, onAction, onState, tag);
}

woboBoolean woboIsAppThread() { return entries.DLL_IsAppThread(); }

woboBoolean woboIsAppFinished() { return entries.DLL_IsAppFinished(); }

woboBoolean woboIsAppRunning() { return entries.DLL_IsAppRunning(); }

woboBoolean woboNoneUserThread() { return entries.DLL_NoneUserThread(); }

woboUInt woboCoreCount() {
  if (entries.DLL_CoreCount != nullptr) {
    return entries.DLL_CoreCount();
  }
  return 1;
}

void* woboOSGetUserStackBase() { return entries.DLL_amOSGetUserStackBase(); }

volatile woboBoolean* woboOSSetInterruptDeferVar(volatile woboBoolean* var) {
  return entries.DLL_icuOsSetInterruptDeferVar(var);
}

woboIntPriority woboOSSetIPL(woboIntPriority level) { return entries.DLL_icuOSSetIPL(level); }

woboIntPriority woboOSGetIPL() { return entries.DLL_icuOSGetIPL(); }

void woboOSSetIrqMask(woboVecNumber vector) { entries.DLL_icuOSSetIrqMask(vector); }

void woboOSClearIrqMask(woboVecNumber vector) { entries.DLL_icuOSClearIrqMask(vector); }

void woboOSSetIrqPending(woboVecNumber vector) { entries.DLL_icuOSSetIrqPending(vector); }

void woboOSClearIrqPending(woboVecNumber vector) { entries.DLL_icuOSClearIrqPending(vector); }

woboBoolean woboOSIsIrqPending(woboVecNumber vector) { return entries.DLL_icuOSIsIrqPending(vector); }

// 2.5 seconds after the load, a rate of 1000000 gives 2500000; at that rate the 32-bit value wraps
// after about 71.6 minutes.
woboUInt woboReadHPTime(woboUInt desired_ticks_per_s) {
  return woboloader::ScaleTicks(TicksSinceLoad(), desired_ticks_per_s,
                                static_cast<std::uint64_t>(ticks_per_s));
}

// Counts nanoseconds; with a 32-bit woboUInt it wraps about every 4.29 seconds, so only
// differences over shorter spans are meaningful.
woboUInt woboReadHPCycles() { return static_cast<woboUInt>(TicksSinceLoad()); }

}  // extern "C"
