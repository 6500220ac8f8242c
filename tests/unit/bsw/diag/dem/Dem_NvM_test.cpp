// The Dem's NVRAM handling: requests become jobs of the NVRAM manager in the
// main function (at most two buffered writes in flight, a refused index
// retried first), clear results, and the write-all triggers at shutdown.
#include <cstring>

#include "EvMemFakes.h"

using evmemfake::Job;
using evmemfake::jobs;

namespace {
// Two numberings meet in these tests. The Dem functions take an index, while a job carries the
// block number of the NVRAM manager. Index 0 is block 3, and record indexes start at 1 for
// location 0 in block 5, so a record's block is its index plus 4.
constexpr uint16 kGenericBlock = 3u;
constexpr uint16 kDistBlock = 4u;
constexpr uint16 kStatusBlock = 13u;
constexpr uint16 kIndicatorBlock = 14u;
// NVRAM block of record location n.
constexpr uint16 RecordBlock(uint8 loc) { return static_cast<uint16>(5u + loc); }

std::vector<uint8> RecordBytes(uint8 loc) {
  const auto* p = reinterpret_cast<const uint8*>(&Dem_EvMemEventMemory[loc]);
  return {p, p + sizeof(Dem_EvMemEventMemoryType)};
}
// Reads the first element of the index's double buffer. The tests look at it after
// Dem_NvMMainFunction or Dem_NvMShutdown has processed the requests.
uint8 Status(uint8 index) { return Dem_NvMBlockStatusDoubleBuffer[index][0]; }
}  // namespace

class NvMHandling : public DemEvMemTest {
 protected:
  void SetUp() override {
    DemEvMemTest::SetUp();
    for (uint8 loc = 0u; loc < DEM_EVMEM_LOCATIONS; ++loc) {
      // Each location gets its own byte, 0x10 for location 0 up to 0x17 for location 7, so a job
      // that carries another location's record fails the comparison of its data.
      std::memset(&Dem_EvMemEventMemory[loc], 0x10 + loc, sizeof(Dem_EvMemEventMemoryType));
    }
    std::memset(&Dem_GenericNvData, 0x5A, sizeof Dem_GenericNvData);
  }
};

TEST_F(NvMHandling, ThreeChangedRecordsGoOutTwoAtATimeAndTheThirdOnceABufferIsFree) {
  // Indexes 1 to 3 stand for locations 0 to 2. The first two take both buffers, so index 3 keeps
  // its request in the first main function.
  for (uint8 index = 1u; index <= 3u; ++index) Dem_NvMWriteBlockImmediate(index);
  Dem_NvMMainFunction();
  EXPECT_EQ(jobs, (std::vector<Job>{{'W', RecordBlock(0u), RecordBytes(0u)}, {'W', RecordBlock(1u), RecordBytes(1u)}}));
  EXPECT_EQ(Status(1u), DEM_NVM_BLOCKSTATUS_IMMEDIATE_RUNNING);
  EXPECT_EQ(Status(3u), DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE);
  EXPECT_TRUE(Dem_NvMIsImmediatePending());

  // Both writes still running: the third waits, and the walk stays on it.
  evmemfake::blockResult[RecordBlock(0u)] = NVM_REQ_PENDING;
  evmemfake::blockResult[RecordBlock(1u)] = NVM_REQ_PENDING;
  jobs.clear();
  Dem_NvMMainFunction();
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(Dem_NvMLastIndexPreviousMain, 3u);

  // Only the write of location 1 ends, location 0 is still pending. One free buffer is enough for
  // the third record to go out.
  evmemfake::blockResult[RecordBlock(1u)] = NVM_REQ_OK;
  Dem_NvMMainFunction();
  EXPECT_EQ(jobs, (std::vector<Job>{{'W', RecordBlock(2u), RecordBytes(2u)}}));
  EXPECT_EQ(Status(2u), 0u);

  evmemfake::blockResult.clear();
  Dem_NvMMainFunction();
  EXPECT_FALSE(Dem_NvMIsImmediatePending());
}

TEST_F(NvMHandling, TheGeneralDataIsWrittenFromASnapshotAndTheOtherBlocksFromTheirRam) {
  Dem_NvMWriteBlockImmediate(DEM_NVM_ID_GENERIC);
  Dem_NvMWriteBlockImmediate(DEM_NVM_ID_EVENT_STATUS);
  Dem_NvMMainFunction();
  const auto* g = reinterpret_cast<const uint8*>(&Dem_GenericNvData);
  // An empty data list in a job stands for a write without a buffer of its own. The general data
  // and the records carry their bytes because they are written from a copy.
  EXPECT_EQ(jobs, (std::vector<Job>{{'W', kGenericBlock, {g, g + 16}}, {'W', kStatusBlock, {}}}));
}

TEST_F(NvMHandling, ARefusedRequestIsRetriedFirstInTheNextMainFunction) {
  Dem_NvMWriteBlockImmediate(2u);
  Dem_NvMWriteBlockImmediate(3u);
  Dem_NvMWriteBlockImmediate(DEM_NVM_ID_DISTMEM);
  Dem_NvMWriteBlockImmediate(DEM_NVM_ID_EVENT_STATUS);
  // The refused blocks are those of index 2 and index 9, so each stands before another requested
  // index that must wait behind it.
  evmemfake::refused = {RecordBlock(1u), kDistBlock};
  Dem_NvMMainFunction();
  // Index 2 refused stops the walk before index 3; index 9 stops 10.
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(Status(2u), DEM_NVM_BLOCKSTATUS_WRITE_IMMEDIATE);
  EXPECT_EQ(Dem_NvMLastIndexPreviousMain, 2u);
  // The refused write had a buffer, which must be given back. Otherwise repeated refusals would
  // use up both buffers and block all record writes.
  EXPECT_FALSE(Dem_NvMStorageBuffer[0].busy);

  evmemfake::refused.clear();
  Dem_NvMMainFunction();
  // The retry starts at index 2 and keeps the order of the indexes: 2, 3, 9 and 10, which are the
  // blocks 6, 7, 4 and 13.
  EXPECT_EQ(jobs, (std::vector<Job>{{'W', RecordBlock(1u), RecordBytes(1u)},
                                    {'W', RecordBlock(2u), RecordBytes(2u)},
                                    {'W', kDistBlock, {}},
                                    {'W', kStatusBlock, {}}}));
}

TEST_F(NvMHandling, AClearJobEndingNotOkSetsTheClearFailedFlag) {
  struct Case {
    const char* what;
    void (*request)(uint8);
    char kind;
    NvM_RequestResultType end;
    boolean failed;
  };
  const Case cases[] = {
      {"write, NOT_OK", Dem_NvMClearBlockByWrite, 'W', NVM_REQ_NOT_OK, TRUE},
      {"write, OK", Dem_NvMClearBlockByWrite, 'W', NVM_REQ_OK, FALSE},
      {"invalidate, NOT_OK", Dem_NvMClearBlockByInvalidate, 'I', NVM_REQ_NOT_OK, TRUE},
      {"invalidate, OK", Dem_NvMClearBlockByInvalidate, 'I', NVM_REQ_OK, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // A shutdown write is requested before the clear to show how the two ways differ. The clear by
    // writing uses it up, while the invalidation leaves it standing.
    Dem_NvMWriteBlockOnShutdown(5u);
    c.request(5u);
    EXPECT_TRUE(Dem_NvMIsBlockClearPending(5u));
    Dem_NvMMainFunction();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].kind, c.kind);
    EXPECT_EQ(jobs[0].block, RecordBlock(4u));
    EXPECT_EQ(Status(5u) & DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING, DEM_NVM_BLOCKSTATUS_CLEAR_RUNNING);
    EXPECT_FALSE(Dem_NvMIsBlockAllowedToBeExcluded(5u));

    // While the job is pending, the result is open: the clear still counts as pending and no
    // failure may be flagged yet.
    evmemfake::blockResult[RecordBlock(4u)] = NVM_REQ_PENDING;
    Dem_NvMMainFunction();
    EXPECT_TRUE(Dem_NvMIsClearPending());
    EXPECT_FALSE(Dem_NvMAnyClearFailed);

    evmemfake::blockResult[RecordBlock(4u)] = c.end;
    Dem_NvMMainFunction();
    EXPECT_FALSE(Dem_NvMIsClearPending());
    EXPECT_EQ(Dem_NvMAnyClearFailed, c.failed);
    // A clear by writing is the block's write: nothing is left for shutdown.
    EXPECT_EQ(Status(5u), c.kind == 'W' ? 0u : DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN);
  }
}

// Four indexes have something open, each for another reason: 0, 1, 3 and 6. The disturbance
// memory, the status bytes and the indicator attributes are triggered without any request.
// Triggers follow the index, so block 4 comes after block 10.
TEST_F(NvMHandling, ShutdownTriggersTheWriteAllForEveryBlockStillToBeWritten) {
  Dem_NvMWriteBlockOnShutdown(1u);
  Dem_NvMWriteBlockImmediate(6u);
  evmemfake::refused = {RecordBlock(5u)};
  Dem_NvMMainFunction();  // the write of index 6 is refused and stays requested
  // The refusal must end before the shutdown, since it would also refuse the trigger of the same
  // block.
  evmemfake::refused.clear();
  Dem_NvMClearBlockByWrite(0u);
  Dem_NvMClearBlockByInvalidate(3u);  // not started yet: written at shutdown instead
  Dem_NvMShutdown();
  EXPECT_EQ(jobs, (std::vector<Job>{{'T', kGenericBlock, {}},
                                    {'T', RecordBlock(0u), {}},
                                    {'T', RecordBlock(2u), {}},
                                    {'T', RecordBlock(5u), {}},
                                    {'T', kDistBlock, {}},
                                    {'T', kStatusBlock, {}},
                                    {'T', kIndicatorBlock, {}}}));
  for (uint8 i = 0u; i < DEM_CFG_NVM_BLOCKS; ++i) EXPECT_EQ(Status(i), 0u) << "index " << int(i);
  EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(NvMHandling, ARefusedTriggerIsReportedAndTheBlockKeepsItsRequest) {
  evmemfake::refused = {kStatusBlock};
  Dem_NvMShutdown();
  // A refused trigger does not end the walk: the indicator block, which comes after the status
  // block, is still triggered.
  EXPECT_EQ(jobs, (std::vector<Job>{{'T', kDistBlock, {}}, {'T', kIndicatorBlock, {}}}));
  EXPECT_EQ(TakeErrors(), (std::vector<demfake::Error>{{DEM_SID_SHUTDOWN, 0x50u}}));
  EXPECT_EQ(Status(DEM_NVM_ID_EVENT_STATUS), DEM_NVM_BLOCKSTATUS_WRITE_SHUTDOWN);
}
