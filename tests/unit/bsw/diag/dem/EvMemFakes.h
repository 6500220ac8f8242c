// Fixture and fakes for the unit tests of the event memory and the
// environmental data: the NVRAM manager's block results, the time base and
// the test layer's vehicle speed.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "DemFakes.h"
#include "TestLayer.h"

namespace evmemfake {
// NVRAM manager result per block (NVM_REQ_OK when not named).
extern std::map<uint16, NvM_RequestResultType> blockResult;
// Time base 0: seconds and nanoseconds.
extern uint32 seconds;
extern uint32 nanoseconds;
// Jobs handed to the NVRAM manager: 'W' write (with the bytes of the source
// when one is given), 'I' invalidation, 'T' write-all trigger set.
struct Job {
  char kind;
  uint16 block;
  std::vector<uint8> data;
  bool operator==(const Job&) const = default;
};
extern std::vector<Job> jobs;
// Blocks whose next requests the manager refuses.
extern std::vector<uint16> refused;
// Calls of the FiM's Dem initialisation notification.
extern int fimDemInits;
}  // namespace evmemfake

class DemEvMemTest : public DemTest {
 protected:
  void SetUp() override;
  // The request bytes of a Dem NVRAM index (shutdown, immediate, clear).
  static std::array<uint8, 3> Requests(uint8 index);
  static void ForgetRequests();
  static Dem_EvMemEventMemoryType& Rec(uint16 loc) { return Dem_EvMemEventMemory[loc]; }
};
