// State of the OS fakes in Rte_test.cpp, shared by the RTE's test sources.
#pragma once

#include <functional>

namespace rte_test {
// Nesting depth of the all-interrupts and OS-interrupt locks.
extern int g_allLockDepth;
extern int g_osLockDepth;
// Runs inside Os_ResumeAllInterrupts, while the lock is still held.
extern std::function<void()> g_onResumeAll;
}  // namespace rte_test
