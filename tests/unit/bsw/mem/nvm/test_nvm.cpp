// The NVRAM manager over a recording fake Fee: the tables against the Fee's,
// the request checks and queues, the passes and the job results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Det.h"
#include "EcuM.h"
#include "Fee.h"
#include "NvM_Prv.h"
#include "NvM_TestData.h"

namespace {

std::vector<std::string> g_fee;                      // Fee calls in order
// Keyed by Fee block number like g_stored. An entry applies to every later job on that block,
// whether read, write or invalidation, until a test changes it.
std::map<uint16, MemIf_JobResultType> g_feeResult;   // per Fee block, default OK
std::map<uint16, std::vector<uint8>> g_stored;        // what the fake Fee holds
MemIf_JobResultType g_jobResult = MEMIF_JOB_OK;
int g_pollsLeft = 0;
std::vector<std::pair<uint8, uint8>> g_det;          // (service, error)
// Filled by the job-finished callbacks, in the order they arrive: "2:12,5" is block 2, service 12,
// result 5.
std::vector<std::string> g_single;                   // "block:service,result"
// What the mirror-write callback of Dem_EvMemNvMWriteRamBlockToNvCallback0 returns; the other
// mirror callbacks always return E_OK.
Std_ReturnType g_mirrorWrite = E_OK;
// Lets a test call back into the manager from within its own callback; empty means nothing extra
// happens.
std::function<void()> g_onEcuMCallback;

// Every Fee job is pending for one poll, then ends with the block's result.
void Job(uint16 block) {
  g_jobResult = MEMIF_JOB_PENDING;
  // The first poll finds 1, counts down to 0 and still answers pending; the second finds 0 and
  // delivers the result. The manager therefore has to cope with a job that does not end at once.
  g_pollsLeft = 1;
  // Adds an empty entry for a block not seen before and leaves stored data alone.
  g_stored.try_emplace(block);
}

}  // namespace

extern "C" {
void Os_SuspendAllInterrupts(void) {}
void Os_ResumeAllInterrupts(void) {}
// The module number is checked here once for all tests, so the records need only the service and
// the error.
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 sid, uint8 err) {
  EXPECT_EQ(m, NVM_MODULE_ID);
  g_det.emplace_back(sid, err);
  return E_OK;
}

// The offset is ignored, and stored data must be at least len bytes long. With nothing stored the
// buffer keeps its contents, yet the job still ends with E_OK's counterpart MEMIF_JOB_OK unless
// g_feeResult says otherwise.
Std_ReturnType Fee_Read(uint16 b, uint16, uint8* buf, uint16 len) {
  g_fee.push_back("R" + std::to_string(b));
  Job(b);
  const auto& s = g_stored[b];
  if (!s.empty()) std::memcpy(buf, s.data(), len);
  return E_OK;
}
Std_ReturnType Fee_Write(uint16 b, const uint8* buf) {
  g_fee.push_back("W" + std::to_string(b));
  Job(b);
  // Copies the whole configured length of the Fee block, whatever the caller meant to write, so a
  // test's buffer must be at least that long. The data is stored at once, even when g_feeResult
  // lets the job fail later.
  g_stored[b].assign(buf, buf + Fee_BlockProperties_st[b].Length_u16);
  return E_OK;
}
Std_ReturnType Fee_InvalidateBlock(uint16 b) {
  g_fee.push_back("I" + std::to_string(b));
  Job(b);
  return E_OK;
}
Std_ReturnType Fee_Qx_BlockMaintenance(uint16 b) {
  g_fee.push_back("M" + std::to_string(b));
  Job(b);
  return E_OK;
}
// The variable-length services refuse and leave no trace in g_fee.
Std_ReturnType Fee_Qx_VarLenRead(uint16, uint16, uint8*, uint16) { return E_NOT_OK; }
Std_ReturnType Fee_Qx_VarLenWrite(uint16, const uint8*, uint16) { return E_NOT_OK; }
uint8 Fee_Qx_GetMigrationResult(uint16) { return 1u; }
MemIf_JobResultType Fee_GetJobResult(void) {
  // The countdown runs only while a job is pending, because the && stops before the decrement
  // otherwise; Job sets it again for the next one.
  if (g_jobResult == MEMIF_JOB_PENDING && g_pollsLeft-- == 0) {
    const std::string& last = g_fee.back();
    // Drops the service letter: "R47" gives 47, the key for g_feeResult.
    const uint16 b = static_cast<uint16>(std::stoi(last.substr(1)));
    const auto it = g_feeResult.find(b);
    g_jobResult = it == g_feeResult.end() ? MEMIF_JOB_OK : it->second;
  }
  return g_jobResult;
}

EcuM_ShutdownTargetInfoType EcuM_Qx_dataShutdownInfo_st;
Std_ReturnType EcuM_Qx_NvMSingleBlockCallbackFunction(uint8 sid, uint8 result) {
  // The callback is not told a block number; the 2 is put in here so that its entries have the
  // same form as those of the other blocks.
  g_single.push_back("2:" + std::to_string(sid) + "," + std::to_string(result));
  // Runs while the manager is still inside the call that reported the result, which is what makes
  // a request from here a reentrant one.
  if (g_onEcuMCallback) g_onEcuMCallback();
  return E_OK;
}

uint8 SBTLwiRte_NvM_RamBlock1_Byte1[1];
uint8 SBTLwiRte_NvM_RamBlock2_Byte2[2];
uint8 SBTLwiRte_NvM_RamBlock3_Byte4[4];
uint8 SBTLwiRte_NvM_RamBlock4_maxSectorSize[2050];
uint8 SBTLwiRte_NvM_Block_Redundant[2];
uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];
// The bytes after the first three are zero. The tests of block 15 look for 0x22 at index 1 and
// 0x33 at index 2 after a restore.
const uint8 NvmTestDataDefault[NVM_TEST_DATA_SIZE] = {0x11u, 0x22u, 0x33u};

// Defines one job-finished callback and ties its name to the user block number, which becomes the
// text before the colon. A failed read-all of block 46 thus records "46:12,1".
#define JOB_FINISHED(name, block)                                                                  \
  Std_ReturnType Rte_Call_NvM_SBTLwiRte_NvM_##name##_Finished_JobFinished(uint8 s, NvM_RequestResultType r) { \
    g_single.push_back(#block ":" + std::to_string(s) + "," + std::to_string(r));                  \
    return E_OK;                                                                                   \
  }
JOB_FINISHED(Block1_Byte1, 45)
JOB_FINISHED(Block2_Byte2, 46)
JOB_FINISHED(Block3_Byte4, 47)
JOB_FINISHED(Block4_MaxSectorSize, 48)
JOB_FINISHED(Block_Dataset, 49)
JOB_FINISHED(Block_Redundant, 50)

#define MIRROR(name) \
  Std_ReturnType name(void*) { return E_OK; }
#define MIRROR_WRITE(name) \
  Std_ReturnType name(void* p) { std::memset(p, 0x5A, 48); return g_mirrorWrite; }
MIRROR(Dem_GenericNVDataReadRamBlockFromNvCallback)
MIRROR(Dem_GenericNVDataWriteRamBlockToNvCallback)
MIRROR(Dem_DistMemReadRamBlockFromNvCallback)
MIRROR(Dem_DistMemWriteRamBlockToNvCallback)
MIRROR(Dem_EventStatusByteReadRamBlockFromNvCallback)
MIRROR(Dem_EventStatusByteWriteRamBlockToNvCallback)
MIRROR(Dem_EventIndicatorReadRamBlockFromNvCallback)
MIRROR(Dem_EventIndicatorWriteRamBlockToNvCallback)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback0)
MIRROR_WRITE(Dem_EvMemNvMWriteRamBlockToNvCallback0)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback1)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback1)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback2)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback2)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback3)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback3)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback4)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback4)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback5)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback5)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback6)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback6)
MIRROR(Dem_EvMemNvmReadRamBlockFromNvCallback7)
MIRROR(Dem_EvMemNvMWriteRamBlockToNvCallback7)
}  // extern "C"

namespace {

uint8 Result(NvM_BlockIdType id) {
  // Preset to a value none of the tests expects, so that a service which leaves the result
  // unwritten is noticed.
  NvM_RequestResultType r = 0xFFu;
  EXPECT_EQ(NvM_GetErrorStatus(id, &r), E_OK);
  return r;
}

// Runs the main function until the manager is idle with nothing queued.
int RunIdle() {
  // The main function runs at least once, since a request just queued needs a turn to start. The
  // limit keeps a manager that never becomes idle from hanging the test run.
  int turns = 0;
  NvM_Qx_StatusType st = NVM_QX_STATUS_BUSY;
  do {
    NvM_MainFunction();
    ++turns;
    (void)NvM_Qx_GetStatus(&st);
  } while (st != NVM_QX_STATUS_IDLE && turns < 100000);
  return turns;
}

class NvMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fee.clear();
    g_feeResult.clear();
    g_stored.clear();
    g_jobResult = MEMIF_JOB_OK;
    g_single.clear();
    g_mirrorWrite = E_OK;
    g_onEcuMCallback = nullptr;
    // An all-zero state is the uninitialised one, as NvMUninit shows, so each test begins with a
    // real NvM_Init and no job left over from the test before. The RAM blocks themselves are not
    // reset here.
    std::memset(&NvM_Prv_Main_st, 0, sizeof NvM_Prv_Main_st);
    NvM_Init();
    NvM_Cfg_ReadAllPending = TRUE;
    // Cleared after NvM_Init, so that the tests see only the errors of their own calls.
    g_det.clear();
  }
};

TEST(NvMTables, EveryRowMatchesItsFeeBlockAndIsFoundByItsPersistentId) {
  uint16 len = 0u;
  EXPECT_EQ(NvM_Qx_GetNvBlockLength(48u, &len), E_OK);  // before NvM_Init
  EXPECT_EQ(len, 2050u);
  // Block numbers 0 and 1 are left out: 0 carries the result of the multi-block services, and 1 is
  // refused as out of range by the read service.
  for (NvM_BlockIdType id = 2u; id < NVM_CFG_NUM_BLOCKS; ++id) {
    const NvM_Prv_BlockDescriptor_tst& d = NvM_Prv_BlockDescriptors_acst[id];
    const Fee_BlockPropertiesType_tst& f = Fee_BlockProperties_st[d.idBlockMemIf_u16];
    SCOPED_TRACE(id);
    EXPECT_EQ(*d.nrBlockBytes_pu16, f.Length_u16);
    EXPECT_EQ(d.nrNvBlocks_u8 == 2u, (f.Flags_u16 & 0x0001u) != 0u);  // redundant = stored twice
    NvM_BlockIdType found = 0u;
    ASSERT_EQ(NvM_Qx_GetBlockId(f.BlockPersistentId_u16, &found), E_OK);
    // If two rows shared a persistent id, the lookup would return the same block for both and this
    // would fail for one of them.
    EXPECT_EQ(found, id);
  }
  NvM_BlockIdType found = 0u;
  EXPECT_EQ(NvM_Qx_GetBlockId(1u, &found), E_NOT_OK);
  EXPECT_EQ(NvM_Qx_GetBlockId(65535u, &found), E_NOT_OK);
}

TEST_F(NvMTest, DevelopmentErrorsOfTheRequestServices) {
  uint8 idx = 0xFFu;
  NvM_RequestResultType r;
  struct Case {
    const char* what;
    std::function<Std_ReturnType()> call;
    Std_ReturnType ret;
    uint8 sid, err;
  };
  // The calls are stored as functions and run one at a time in the loop below, so each can be
  // matched with exactly one error. Reading the data index of a native block is the odd case: it
  // reports an error but returns E_OK and sets the index to 0.
  const std::vector<Case> cases = {
      {"block 1 out of range", [] { return NvM_ReadBlock(1u, nullptr); }, E_NOT_OK, 6u, 0x0Au},
      {"block 53 out of range", [] { return NvM_WriteBlock(53u, nullptr); }, E_NOT_OK, 7u, 0x0Au},
      {"error status of 53", [&] { return NvM_GetErrorStatus(53u, &r); }, E_NOT_OK, 4u, 0x0Au},
      {"no buffer for block 16", [] { return NvM_ReadBlock(16u, nullptr); }, E_NOT_OK, 6u, 0x0Du},
      {"null result pointer", [] { return NvM_GetErrorStatus(2u, nullptr); }, E_NOT_OK, 4u, 0x0Eu},
      {"erase of a standard-priority block", [] { return NvM_EraseNvBlock(2u); }, E_NOT_OK, 9u, 0x18u},
      {"restore without defaults", [] { return NvM_RestoreBlockDefaults(2u, nullptr); }, E_NOT_OK, 8u, 0x18u},
      {"data index of a native block", [&] { return NvM_GetDataIndex(2u, &idx); }, E_OK, 2u, 0x0Bu},
      {"dataset index past the instances", [] { return NvM_SetDataIndex(49u, 1u); }, E_NOT_OK, 1u, 0x0Cu},
  };
  for (const Case& c : cases) {
    g_det.clear();
    EXPECT_EQ(c.call(), c.ret) << c.what;
    EXPECT_EQ(g_det, (std::vector<std::pair<uint8, uint8>>{{c.sid, c.err}})) << c.what;
  }
  EXPECT_EQ(idx, 0u);
  // Block 49 has a single NV instance, so 0 is its one valid index and 1, refused above, is the
  // first beyond it.
  EXPECT_EQ(NvM_SetDataIndex(49u, 0u), E_OK);
  EXPECT_TRUE(g_fee.empty());
}

TEST(NvMUninit, ServicesReportNotInitialised) {
  // Puts back the state before NvM_Init, whatever tests ran earlier in this process.
  std::memset(&NvM_Prv_Main_st, 0, sizeof NvM_Prv_Main_st);
  g_det.clear();
  EXPECT_EQ(NvM_ReadBlock(2u, nullptr), E_NOT_OK);
  NvM_WriteAll();
  NvM_MainFunction();
  EXPECT_EQ(g_det, (std::vector<std::pair<uint8, uint8>>{{6u, 0x14u}, {13u, 0x14u}, {14u, 0x14u}}));
  // Starts at a value that is not expected, so the check fails if the status is not written.
  NvM_Qx_StatusType st = 9u;
  EXPECT_EQ(NvM_Qx_GetStatus(&st), E_OK);
  EXPECT_EQ(st, NVM_QX_STATUS_UNINIT);
}

TEST_F(NvMTest, APendingBlockIsRefusedExceptForTheMaintenanceBit) {
  uint8 buf[2] = {};
  ASSERT_EQ(NvM_ReadBlock(18u, buf), E_OK);
  EXPECT_EQ(NvM_ReadBlock(18u, buf), E_NOT_OK);
  // A pending request blocks its own block alone; block 2 can still be marked.
  EXPECT_EQ(NvM_SetRamBlockStatus(2u, TRUE), E_OK);
  EXPECT_EQ(g_det, (std::vector<std::pair<uint8, uint8>>{{6u, 0x15u}}));
  EXPECT_EQ(Result(18u), NVM_REQ_PENDING);
  RunIdle();
  // A write-all leaves only the maintenance bit on the redundant block 50
  // once its first pass is done: a read is then accepted.
  NvM_Prv_stRequests_rAMwAM_au16[50] = NVM_PRV_REQ_MAINTAIN;
  g_det.clear();
  // A null buffer is accepted here because block 50 has a permanent RAM block, unlike block 16,
  // for which the same call is an error.
  EXPECT_EQ(NvM_ReadBlock(50u, nullptr), E_OK);
  EXPECT_TRUE(g_det.empty());
}

TEST_F(NvMTest, TheEleventhStandardRequestAndASecondImmediateWriteAreRefused) {
  uint8 buf[2050] = {};  // as long as the longest block: the write of 51 reads its 50 bytes
  // Ten reads fill the standard queue completely. Each needs a different block, since a block with
  // a pending request is refused for that reason instead.
  const NvM_BlockIdType blocks[] = {16u, 17u, 18u, 19u, 20u, 21u, 24u, 25u, 26u, 27u};
  for (NvM_BlockIdType b : blocks) ASSERT_EQ(NvM_ReadBlock(b, buf), E_OK);
  EXPECT_EQ(NvM_Qx_minNrFreeStdQueueEntries_u8, 0u);
  EXPECT_EQ(NvM_ReadBlock(28u, buf), E_NOT_OK);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[28], NVM_QX_E_QUEUE_OVERFLOW);
  // Block 0 collects the error bits of the other blocks as well. A full queue is recorded there
  // and not reported as a development error.
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[0], NVM_QX_E_QUEUE_OVERFLOW);
  EXPECT_EQ(Result(28u), NVM_REQ_OK);  // unchanged
  EXPECT_TRUE(g_det.empty());

  EXPECT_EQ(NvM_WriteBlock(51u, buf), E_OK);
  // The immediate queue has one entry, which block 51 holds until the main function takes it.
  EXPECT_EQ(NvM_WriteBlock(52u, buf), E_NOT_OK);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[52], NVM_QX_E_QUEUE_OVERFLOW);
  EXPECT_EQ(NvM_Qx_minNrFreeImmQueueEntries_u8, 0u);
  RunIdle();
  // The immediate write ran first, then the ten reads in their order.
  ASSERT_EQ(g_fee.size(), 11u);
  // Fee block 22 belongs to user block 51 and Fee block 43 to block 16, the first of the queued
  // reads.
  EXPECT_EQ(g_fee[0], "W22");
  EXPECT_EQ(g_fee[1], "R43");
  // Both queues are empty again: the free counts are back at 10 and 1, while the minimum counts
  // checked above keep the lowest level.
  EXPECT_EQ(NvM_Prv_nrFreeStdQueueEntries_wAwM_u8, 10u);
  EXPECT_EQ(NvM_Prv_nrFreeImmQueueEntries_wAwM_u8, 1u);
}

// Marks every Fee block of a user block as stored with a byte pattern.
void StoreAll() {
  for (NvM_BlockIdType id = 2u; id < NVM_CFG_NUM_BLOCKS; ++id) {
    const uint16 fb = NvM_Prv_BlockDescriptors_acst[id].idBlockMemIf_u16;
    // The pattern is the user block number, so a block read into RAM shows whose data it got:
    // block 47 reads back as bytes of 47.
    g_stored[fb].assign(Fee_BlockProperties_st[fb].Length_u16, static_cast<uint8>(id));
  }
}

TEST_F(NvMTest, ReadAllResultsFollowTheFeeResults) {
  StoreAll();
  g_feeResult[49u] = MEMIF_BLOCK_INVALID;       // block 2
  g_feeResult[47u] = MEMIF_BLOCK_INCONSISTENT;  // block 15: defaults
  g_feeResult[33u] = MEMIF_BLOCK_INCONSISTENT;  // block 45
  g_feeResult[37u] = MEMIF_JOB_FAILED;          // block 46
  NvM_ReadAll();
  NvM_WriteAll();  // ignored while the read-all is pending
  EXPECT_EQ(NvM_Prv_stRequests_rAMwAM_au16[0], NVM_PRV_REQ_READ_ALL);
  uint8 sid = 0u;
  // Three turns are enough to bring the read-all into work but not to finish it, so the next
  // write-all meets a running service and not a queued one.
  for (int i = 0; i < 3; ++i) NvM_MainFunction();
  NvM_WriteAll();  // ignored while it runs
  EXPECT_EQ(NvM_Qx_GetActiveService(&sid), E_OK);
  EXPECT_EQ(sid, NVM_SID_READ_ALL);
  EXPECT_EQ(NvM_Qx_GetRequestType(), NvM_Qx_RequestType_Multi_e);
  RunIdle();
  EXPECT_EQ(NvM_Cfg_ReadAllPending, FALSE);
  EXPECT_EQ(NvM_Prv_stRequests_rAMwAM_au16[0], 0u);
  // Single blocks that fail make the result of the whole read-all NVM_REQ_NOT_OK, though the
  // remaining blocks are still read.
  EXPECT_EQ(Result(0u), NVM_REQ_NOT_OK);
  EXPECT_EQ(Result(2u), NVM_REQ_NV_INVALIDATED);
  EXPECT_EQ(Result(15u), NVM_REQ_RESTORED_FROM_ROM);
  EXPECT_EQ(RamMirror_NVMWriteData[1], 0x22u);
  EXPECT_EQ(Result(45u), NVM_REQ_INTEGRITY_FAILED);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[45], NVM_QX_E_INTEGRITY_FAILED);
  EXPECT_EQ(Result(46u), NVM_REQ_NOT_OK);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[46], NVM_QX_E_REQ_FAILED);
  EXPECT_EQ(Result(47u), NVM_REQ_OK);
  EXPECT_EQ(SBTLwiRte_NvM_RamBlock3_Byte4[3], 47u);
  EXPECT_EQ(Result(16u), NVM_REQ_BLOCK_SKIPPED);  // no RAM block, not selected
  EXPECT_EQ(Result(49u), NVM_REQ_BLOCK_SKIPPED);
  // Block 45 contributes the integrity bit and block 46 the failure bit; the invalidated block 2
  // adds none.
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[0], NVM_QX_E_INTEGRITY_FAILED | NVM_QX_E_REQ_FAILED);
  EXPECT_EQ(g_single.front(), "2:12,5");
  EXPECT_NE(std::find(g_single.begin(), g_single.end(), "46:12,1"), g_single.end());
  // Each read-all block was read once, block 15 not twice.
  EXPECT_EQ(std::count(g_fee.begin(), g_fee.end(), "R47"), 1);
  EXPECT_EQ(g_fee.size(), 19u);  // blocks 2-15 and 45-48, 50
}

TEST_F(NvMTest, TheStateManagersReadAllCallbackMayMarkItsBlock) {
  StoreAll();
  // Starts as a refusal, so the test also fails if the callback never comes.
  Std_ReturnType r = E_NOT_OK;
  g_onEcuMCallback = [&] { r = NvM_SetRamBlockStatus(2u, TRUE); };
  NvM_ReadAll();
  RunIdle();
  EXPECT_EQ(r, E_OK);
  EXPECT_TRUE(g_det.empty());
  g_fee.clear();
  NvM_WriteAll();
  RunIdle();
  // The mark set during the read-all survives to the write-all, which writes block 2 (Fee block
  // 49) and then maintains the redundant block 50 (Fee block 48).
  EXPECT_EQ(g_fee, (std::vector<std::string>{"W49", "M48"}));
  EXPECT_EQ(Result(0u), NVM_REQ_OK);
  EXPECT_EQ(Result(2u), NVM_REQ_OK);
  EXPECT_EQ(Result(15u), NVM_REQ_BLOCK_SKIPPED);
}

TEST_F(NvMTest, AnImmediateWriteRunsBetweenTwoWriteAllBlocksAndStandardRequestsWait) {
  // Block 45 is marked too, to show that a mark alone does not bring a block into the write-all.
  for (NvM_BlockIdType b : {2u, 5u, 15u, 45u}) ASSERT_EQ(NvM_SetRamBlockStatus(b, TRUE), E_OK);
  NvM_WriteAll();
  NvM_MainFunction();  // takes block 2 to the Fee
  uint8 imm[50] = {1};
  uint8 std1[1] = {};
  ASSERT_EQ(NvM_WriteBlock(51u, imm), E_OK);
  ASSERT_EQ(NvM_ReadBlock(17u, std1), E_OK);
  RunIdle();
  // Block 45 is not selected for the write-all; block 50 is maintained.
  EXPECT_EQ(g_fee, (std::vector<std::string>{"W49", "W22", "W9", "W47", "M48", "R46"}));
  EXPECT_EQ(Result(0u), NVM_REQ_OK);
  EXPECT_EQ(Result(51u), NVM_REQ_OK);
  EXPECT_EQ(Result(45u), NVM_REQ_BLOCK_SKIPPED);
  // Of the blocks in this test, block 2 is the one whose end is reported through a recorded
  // callback; service 13 is the write-all.
  EXPECT_EQ(g_single, (std::vector<std::string>{"2:13,0"}));
}

TEST_F(NvMTest, CancelWriteAllInTheFirstPassCancelsTheRemainingBlocks) {
  for (NvM_BlockIdType b : {2u, 3u, 5u, 15u}) ASSERT_EQ(NvM_SetRamBlockStatus(b, TRUE), E_OK);
  // A cancel without a write-all must not be remembered, or it would stop the next one before its
  // first block.
  NvM_CancelWriteAll();  // nothing to cancel
  EXPECT_FALSE(NvM_Prv_Main_st.isWriteAllCanceled_rMwAM_b);
  NvM_WriteAll();
  NvM_MainFunction();  // block 2 in work
  // The job already at the Fee is finished, so block 2 ends as OK. The blocks still waiting are
  // cancelled, and the maintenance pass is dropped too: no "M48" follows.
  NvM_CancelWriteAll();
  RunIdle();
  EXPECT_EQ(g_fee, (std::vector<std::string>{"W49"}));
  EXPECT_EQ(Result(2u), NVM_REQ_OK);
  for (NvM_BlockIdType b : {3u, 5u, 15u}) EXPECT_EQ(Result(b), NVM_REQ_CANCELED) << b;
  EXPECT_EQ(Result(0u), NVM_REQ_CANCELED);
}

TEST_F(NvMTest, JobResultsOfSingleRequests) {
  uint8 buf[8] = {};
  // A write failing in the Fee: result 1, bit 0x40.
  g_feeResult[50u] = MEMIF_JOB_FAILED;  // block 24
  ASSERT_EQ(NvM_WriteBlock(24u, buf), E_OK);
  RunIdle();
  EXPECT_EQ(Result(24u), NVM_REQ_NOT_OK);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[24], NVM_QX_E_REQ_FAILED);
  // A failing mirror-write callback: result 1, bit 0x40, the Fee untouched.
  g_fee.clear();
  g_mirrorWrite = E_NOT_OK;
  // The request is accepted even so, because the callback runs later, in the main function; its
  // failure shows up in the job result.
  ASSERT_EQ(NvM_WriteBlock(5u, nullptr), E_OK);
  RunIdle();
  EXPECT_TRUE(g_fee.empty());
  EXPECT_EQ(Result(5u), NVM_REQ_NOT_OK);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[5], NVM_QX_E_REQ_FAILED);
  g_mirrorWrite = E_OK;
  ASSERT_EQ(NvM_WriteBlock(5u, nullptr), E_OK);
  RunIdle();
  EXPECT_EQ(g_fee, (std::vector<std::string>{"W9"}));
  // The callback fills 48 bytes with 0x5A, so the last one at index 47 shows that the mirror
  // reached the Fee in full length.
  EXPECT_EQ(g_stored[9u][47], 0x5Au);
  // Invalidation, then reading an invalidated block: 5, no error bit.
  g_fee.clear();
  ASSERT_EQ(NvM_InvalidateNvBlock(25u), E_OK);
  RunIdle();
  // The fake does not remember an invalidation, so the result of the following read has to be set
  // by hand.
  g_feeResult[39u] = MEMIF_BLOCK_INVALID;
  ASSERT_EQ(NvM_ReadBlock(25u, buf), E_OK);
  RunIdle();
  EXPECT_EQ(g_fee, (std::vector<std::string>{"I39", "R39"}));
  EXPECT_EQ(Result(25u), NVM_REQ_NV_INVALIDATED);
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[25], 0u);
  // Block 15's read restores its defaults when the Fee has no good copy.
  g_feeResult[47u] = MEMIF_BLOCK_INCONSISTENT;
  ASSERT_EQ(NvM_ReadBlock(15u, nullptr), E_OK);
  RunIdle();
  EXPECT_EQ(Result(15u), NVM_REQ_RESTORED_FROM_ROM);
  EXPECT_EQ(RamMirror_NVMWriteData[2], 0x33u);
  // A protected block refuses writes with bit 0x10.
  ASSERT_EQ(NvM_SetBlockProtection(24u, TRUE), E_OK);
  EXPECT_EQ(NvM_WriteBlock(24u, buf), E_NOT_OK);
  // The failure bit is left from the first write of this test: the refused write adds its own bit
  // and does not clear the older one.
  EXPECT_EQ(NvM_Qx_stBlockErrors_au8[24], NVM_QX_E_REQ_FAILED | NVM_QX_E_WRITE_PROTECTED);
}

TEST_F(NvMTest, DatasetBlockWritesItsFeeBlockAndRedundantBlockIsMaintained) {
  uint8 sid = 0u;
  SBTLwiRte_NvM_Block_Redundant[0] = 7u;
  ASSERT_EQ(NvM_WriteBlock(49u, nullptr), E_OK);
  ASSERT_EQ(NvM_WriteBlock(50u, nullptr), E_OK);
  RunIdle();
  NvM_WriteAll();
  int turns = 0;
  bool saw249 = false;
  // Steps by hand instead of using RunIdle, because the maintenance pass can be seen only between
  // two turns and is over once the manager is idle.
  while (turns++ < 1000) {
    NvM_MainFunction();
    if (NvM_Prv_Main_st.idActiveService_rAMwM_u8 == NVM_SID_WRITE_ALL_MAINTAIN) {
      saw249 = true;
      (void)NvM_Qx_GetActiveService(&sid);
    }
    NvM_Qx_StatusType st;
    (void)NvM_Qx_GetStatus(&st);
    if (st == NVM_QX_STATUS_IDLE) break;
  }
  EXPECT_TRUE(saw249);
  // The maintenance pass has a service number of its own inside the manager, but callers asking
  // for the active service are told it is the write-all.
  EXPECT_EQ(sid, NVM_SID_WRITE_ALL);
  // The redundant block is handed to the Fee once, as "W48"; the second copy is the Fee's
  // business. Nothing is marked for writing, so the write-all adds just the maintenance.
  EXPECT_EQ(g_fee, (std::vector<std::string>{"W2", "W48", "M48"}));
  // Both entries come from the single writes, service 7; the maintenance of block 50 calls no
  // job-finished callback.
  EXPECT_EQ(g_single, (std::vector<std::string>{"49:7,0", "50:7,0"}));
  EXPECT_EQ(Result(0u), NVM_REQ_OK);
}

}  // namespace
