// State of the OS and Com fakes in Rte_test.cpp, shared by the RTE's test
// sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Os_Types.h"
#include "Std_Types.h"
#include "vecu_Stub.h"

namespace rte_test {
// Nesting depth of the all-interrupts and OS-interrupt locks, and how often
// each was taken since the last Reset().
extern int g_allLockDepth;
extern int g_osLockDepth;
extern int g_allLockCount;
extern int g_osLockCount;
// Run inside Os_ResumeAllInterrupts / Os_ResumeOSInterrupts, while the lock
// is still held.
extern std::function<void()> g_onResumeAll;
extern std::function<void()> g_onResumeOs;

// Tasks given to Os_ActivateTask, and what the OS answers.
extern std::vector<TaskType> g_activated;
extern StatusType g_activateResult;
// RTE_RESOURCE taken and released.
extern int g_resourceGets;
extern int g_resourceReleases;

// Com reception: what Com answers and the value it delivers. A signal gets
// g_comValue, a group signal g_comValue + its id, each written in as many
// bytes as the signal's type in the communication matrix holds.
extern uint8 g_comResult;
extern std::uint64_t g_comValue;
struct RxCall {
  enum Kind { Signal, Group, Shadow } kind;
  int id;
};
extern std::vector<RxCall> g_rxCalls;

// Bytes of a Com signal type (the low nibble of the matrix's type field;
// a byte array holds as many bytes as its size field).
inline std::size_t ComTypeSize(std::uint32_t type, std::uint32_t bitSize) {
  switch (type & 0x0Fu) {
    case 2u: case 3u: return 2u;
    case 4u: case 5u: case 12u: return 4u;
    case 14u: return 8u;
    case 8u: return bitSize;
    default: return 1u;
  }
}
// Bytes Com writes for a received group signal.
std::size_t RxGroupSignalSize(int id);

// Clears the records above and restores the default answers.
void ResetFakes();

// The calls the recording stubs saw since the spy was last cleared.
inline std::vector<std::string> Recorded() {
  std::vector<std::string> calls;
  for (uint32 i = 0; i < VecuStubSpy_Count(); ++i) calls.emplace_back(VecuStubSpy_At(i));
  return calls;
}
}  // namespace rte_test
