/*
 * The entry points of the virtual-machine library, in the order the loader
 * resolves them: the 36 every such library has, then `_WakeIdle`, which only
 * this one has (it ends the application thread's `_IsIdle` wait; a process
 * that finds it missing does without). X(number, name, return type,
 * parameter list, required)
 * The library defines them with C linkage; the process resolves them by name.
 */
#ifndef WOBOVM_ENTRY_H
#define WOBOVM_ENTRY_H

#include "woboVM_Types.h"

/* One table serves several uses: a user passes a macro as X and gets one expansion per row, so
   declarations and name lookups cannot drift apart. The parameter list stands in its own
   parentheses so that its commas do not split it into further macro arguments. The last column is
   0 for the entries about several cores (9, 10, 15, 16, 20, 21, 27) and for 37; the other rows
   carry 1. A new row goes at the end, so that the existing numbers keep their meaning, and the row
   before it then needs a trailing backslash. */
#define WOBOVM_ENTRY_POINTS(X)                                                              \
  X(1, _SendAction, woboErrType, (woboDevID dev, woboAction* action), 1)                  \
  X(2, _RaiseEvent, woboErrType, (woboDevID dev, woboEvent* event), 1)                    \
  X(3, _GetState, woboErrType, (woboDevID dev, woboEvent* event), 1)                      \
  X(4, _EventRegister, woboInt,                                                           \
    (woboDevID dev, woboEventID event, woboEventNotify notify, void* tag), 1)             \
  X(5, _EventUnregister, woboErrType, (woboInt handle), 1)                                \
  X(6, _HookEvent, woboErrType, (woboDevID dev, woboEventID event, woboBoolean publish), 1) \
  X(7, _HookEventNotifications, woboErrType, (woboEventNotify notify, void* tag), 1)      \
  X(8, _Start, woboInt, (void), 1)                                                        \
  X(9, _StartCore, woboInt, (woboUInt core), 0)                                           \
  X(10, _GetCoreICUID, woboDevID, (woboUInt core), 0)                                     \
  X(11, _Terminate, void, (void), 1)                                                      \
  X(12, _Reset, void, (void), 1)                                                          \
  X(13, _EnterUninterruptibleSection, void, (void), 1)                                    \
  X(14, _LeaveUninterruptibleSection, void, (void), 1)                                    \
  X(15, _EnterGlobalUninterruptibleSection, void, (void), 0)                              \
  X(16, _LeaveGlobalUninterruptibleSection, void, (void), 0)                              \
  X(17, _IsIdle, woboBoolean, (wobomillisecond msecs), 1)                                 \
  X(18, _SpawnThread, woboErrType, (woboThreadFunc func), 1)                              \
  X(19, _Initialize, woboErrType,                                                         \
    (woboAppEntry entry, int argc, const woboTextPtr* argv, const woboVectorTable* table), 1) \
  X(20, _AddCore, woboInt, (woboAppEntry entry, const woboVectorTable* table), 0)         \
  X(21, _GetCoreID, woboUInt, (void), 0)                                                  \
  X(22, _RegisterVirtualDevice, woboDevID,                                                \
    (woboTextPtr name, woboTextPtr info, woboTextPtr events, woboTextPtr actions,         \
     woboActionCallback onAction, woboStateCallback onState, void* tag), 1)               \
  X(23, _IsAppThread, woboBoolean, (void), 1)                                             \
  X(24, _IsAppFinished, woboBoolean, (void), 1)                                           \
  X(25, _IsAppRunning, woboBoolean, (void), 1)                                            \
  X(26, _NoneUserThread, woboBoolean, (void), 1)                                          \
  X(27, _CoreCount, woboUInt, (void), 0)                                                  \
  X(28, _amOSGetUserStackBase, void*, (void), 1)                                          \
  X(29, _icuOsSetInterruptDeferVar, volatile woboBoolean*, (volatile woboBoolean* var), 1) \
  X(30, _icuOSSetIPL, woboIntPriority, (woboIntPriority level), 1)                        \
  X(31, _icuOSGetIPL, woboIntPriority, (void), 1)                                         \
  X(32, _icuOSSetIrqMask, void, (woboVecNumber vector), 1)                                \
  X(33, _icuOSClearIrqMask, void, (woboVecNumber vector), 1)                              \
  X(34, _icuOSSetIrqPending, void, (woboVecNumber vector), 1)                             \
  X(35, _icuOSClearIrqPending, void, (woboVecNumber vector), 1)                           \
  X(36, _icuOSIsIrqPending, woboBoolean, (woboVecNumber vector), 1)                       \
  X(37, _WakeIdle, void, (void), 0)

/* Written by hand, not derived from the table: it has to equal the number of the last row. A row
   38 added without raising this to 38 would leave anything sized or looped by the count one entry
   short. */
#define WOBOVM_ENTRY_COUNT 37

#ifdef __cplusplus
extern "C" {
#endif

/* Turns a row into a prototype and drops the number and the required flag. Row 17, for example,
   becomes woboBoolean _IsIdle(wobomillisecond msecs); with the parentheses of the parameter list
   coming from the table itself. */
#define WOBOVM_DECLARE_ENTRY(num, name, ret, params, required) ret name params;
/* Expanded inside the extern "C" block so that a C++ compiler leaves the names unmangled;
   otherwise a lookup by the plain name would not find them. No semicolon follows, because each
   expansion brings its own. */
WOBOVM_ENTRY_POINTS(WOBOVM_DECLARE_ENTRY)
#undef WOBOVM_DECLARE_ENTRY

#ifdef __cplusplus
}
#endif

#endif
