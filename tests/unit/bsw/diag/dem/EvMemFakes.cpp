// Fakes of the NVRAM manager, the time base and the test layer around the
// event memory and the environmental data.
#include "EvMemFakes.h"

#include <algorithm>
#include <cstring>

#include "Dem_ClearPrv.h"
#include "NvM.h"
#include "StbM.h"
#include "TestLayer.h"

namespace evmemfake {
std::map<uint16, NvM_RequestResultType> blockResult;
uint32 seconds = 0u;
uint32 nanoseconds = 0u;
std::vector<Job> jobs;
std::vector<uint16> refused;
int fimDemInits = 0;
namespace {
// Common path of the write, invalidate and trigger fakes. A refused block returns before anything
// is recorded, so jobs holds accepted requests only. The block stays in refused after the refusal
// and is turned down again until the test takes it out or SetUp clears the list.
Std_ReturnType TakeJob(char kind, NvM_BlockIdType block, const void* src, std::size_t size) {
  if (std::find(refused.begin(), refused.end(), block) != refused.end()) {
    return E_NOT_OK;
  }
  const auto* bytes = static_cast<const uint8*>(src);
  // The bytes are copied at the call, so the job keeps what was written even if the source buffer
  // changes later. Without a source the job carries an empty vector and the pointer is not
  // touched.
  jobs.push_back({kind, block, src == nullptr ? std::vector<uint8>{} : std::vector<uint8>(bytes, bytes + size)});
  return E_OK;
}
}  // namespace
}  // namespace evmemfake

using namespace evmemfake;

uint8 SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
uint16 SBTLwoRte_Dem_SpeedValidity;

extern "C" {
Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType BlockId, NvM_RequestResultType* RequestResultPtr) {
  // A lookup with find leaves the map as it is; operator[] would add an entry for each block asked
  // about.
  const auto it = blockResult.find(BlockId);
  *RequestResultPtr = (it == blockResult.end()) ? NVM_REQ_OK : it->second;
  return E_OK;
}
// The interface passes no length, so the size follows from the block number. TakeJob reads that
// many bytes from the source, so these sizes must not exceed the real objects.
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType BlockId, const void* NvM_SrcPtr) {
  // The general data is 16 bytes, a record 48.
  return evmemfake::TakeJob('W', BlockId, NvM_SrcPtr, BlockId == 3u ? 16u : 48u);
}
Std_ReturnType NvM_InvalidateNvBlock(NvM_BlockIdType BlockId) { return evmemfake::TakeJob('I', BlockId, nullptr, 0u); }
Std_ReturnType NvM_Qx_SetWriteAllTrigger(NvM_BlockIdType BlockId, boolean WriteAllTrigger) {
  EXPECT_TRUE(WriteAllTrigger);
  return evmemfake::TakeJob('T', BlockId, nullptr, 0u);
}
Std_ReturnType StbM_GetCurrentTime(StbM_SynchronizedTimeBaseType timeBaseId, StbM_TimeStampType* timeStampPtr,
                                   StbM_UserDataType*) {
  EXPECT_EQ(timeBaseId, 0u);
  timeStampPtr->seconds = seconds;
  timeStampPtr->nanoseconds = nanoseconds;
  return E_OK;
}
Std_ReturnType SBTLwiRte_Dem_DemReadVehicleSpeed(uint8* Buffer) {
  Buffer[0] = SBTLwiRte_Dem_DemReadVehicleSpeed__DATA;
  return E_OK;
}
// Low byte first: a validity of 0x1234 arrives as 0x34, 0x12.
Std_ReturnType SBTLwoRte_DemSignalValidate_Speed(uint8* Buffer) {
  Buffer[0] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity);
  Buffer[1] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity >> 8u);
  return E_OK;
}
}

// The module keeps its state in globals that outlive a test, so each one is put back by hand after
// the base fixture has run. State added to these parts needs its reset here, or results depend on
// the order of the tests.
void DemEvMemTest::SetUp() {
  DemTest::SetUp();
  std::memset(&Dem_EvtBuffer, 0, sizeof Dem_EvtBuffer);
  Dem_isDistributionRunning = FALSE;
  Dem_DtcStateManagerPosition = 1u;
  std::memset(Dem_EvMemEventMemory, 0, sizeof Dem_EvMemEventMemory);
  std::memset(&Dem_GenericNvData, 0, sizeof Dem_GenericNvData);
  Dem_EvMemIsLocked = FALSE;
  ForgetRequests();
  blockResult.clear();
  jobs.clear();
  refused.clear();
  fimDemInits = 0;
  std::memset(Dem_NvMStorageBuffer, 0, sizeof Dem_NvMStorageBuffer);
  Dem_NvMAnyClearFailed = FALSE;
  std::memset(Dem_DistMemLocations, 0, sizeof Dem_DistMemLocations);
  std::memset(Dem_DistMemLocationsStatus, 0, sizeof Dem_DistMemLocationsStatus);
  Dem_DistMemNextEmptyIndex = DEM_DISTMEM_TOP;
  Dem_DistMemReadIndex = 0u;
  Dem_DistMemIsLocked = FALSE;
  std::memset(Dem_AllIndicatorStatus, 0, sizeof Dem_AllIndicatorStatus);
  std::memset(Dem_AllEventsIndicatorState, 0, sizeof Dem_AllEventsIndicatorState);
  Dem_NvMLastIndexPreviousMain = 0u;
  std::memset(Dem_Clients, 0, sizeof Dem_Clients);
  std::memset(&Dem_ClientClearMachine, 0, sizeof Dem_ClientClearMachine);
  Dem_ClearResult = DEM_CLEAR_OK;
  Dem_PendingClearEventId = 0u;
  seconds = 0u;
  nanoseconds = 0u;
  SBTLwiRte_Dem_DemReadVehicleSpeed__DATA = 0u;
  SBTLwoRte_Dem_SpeedValidity = 0u;
}

std::array<uint8, 3> DemEvMemTest::Requests(uint8 index) {
  const uint8* row = Dem_NvMBlockStatusDoubleBuffer[index];
  return {row[DEM_NVM_REQ_SHUTDOWN], row[DEM_NVM_REQ_IMMEDIATE], row[DEM_NVM_REQ_CLEAR]};
}

void DemEvMemTest::ForgetRequests() { std::memset(Dem_NvMBlockStatusDoubleBuffer, 0, sizeof Dem_NvMBlockStatusDoubleBuffer); }

// LifeCycleFakes.cpp defines this function too, so a test binary can link only one of the two
// files.
extern "C" void FiM_DemInit(void) { ++evmemfake::fimDemInits; }
