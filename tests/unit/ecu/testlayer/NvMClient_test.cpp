// The NVRAM test client, its job-end runnables and on-board test case 1
// against recording fakes of the NVRAM manager, the RTE response port and
// the test slot's parameter services: which job a request starts on which
// block with which data, the job flags each job end raises, and the
// verdicts of test case 1 from pending to passed, with its return bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "NvM.h"
#include "Rte_ClientServer.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "SBTLwiRte_BusClients.h"

namespace {

// One recorded call. Equality includes the data pointer, so a job that carries the right bytes
// from the wrong buffer still fails a comparison. The bytes stay empty for reads, erases and
// writes of block 48.
struct Job {
  std::string kind;  // "read", "write", "erase"
  NvM_BlockIdType block;
  const void* data;
  std::vector<uint8> bytes;  // what a write handed over (its first bytes)
  bool operator==(const Job& o) const {
    return kind == o.kind && block == o.block && data == o.data && bytes == o.bytes;
  }
};
// Used by failed expectations to print a job. The cast to int makes a byte such as 0x5A come out
// as 90 instead of as a character. The pointer is not printed, so two jobs that differ only in
// their buffer look alike in the output.
std::ostream& operator<<(std::ostream& os, const Job& j) {
  os << j.kind << " " << j.block << " [";
  for (uint8 b : j.bytes) os << int(b) << " ";
  return os << "]";
}

// Jobs in call order. The fakes append before they answer, so a refused job is recorded too.
std::vector<Job> g_jobs;
// Answer of all three job fakes. SetUp puts it back to E_OK, so a test that wants a refusal must
// set E_NOT_OK after SetUp.
Std_ReturnType g_result = E_OK;
uint8 g_response[SBTLWIRTE_POCKET_SIZE];
// Holds the parameters of a test case and later its return bytes, which overwrite the parameters
// from byte 0 on. The two parameter fakes ignore the slot number, so there is one shared slot, and
// a byte count above 16 would run past it.
uint8 g_slotParams[16];
int g_slotCount = -1;  // -1: the test case set no return bytes

}  // namespace

extern "C" {
// Leaves the destination untouched: what a test finds in a read buffer was put there by the test
// itself or by an earlier request.
Std_ReturnType NvM_ReadBlock(NvM_BlockIdType BlockId, void* NvM_DstPtr) {
  g_jobs.push_back({"read", BlockId, NvM_DstPtr, {}});
  return g_result;
}
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType BlockId, const void* NvM_SrcPtr) {
  const auto* p = static_cast<const uint8*>(NvM_SrcPtr);
  // Bytes to copy at the time of the call: 1 for block 45, 4 for block 47 and 2 for blocks 46, 49
  // and 50. Block 48 copies none; its test looks into the array directly.
  const size_t n = (BlockId == 45u) ? 1u : (BlockId == 47u) ? 4u : (BlockId == 48u) ? 0u : 2u;
  g_jobs.push_back({"write", BlockId, NvM_SrcPtr, std::vector<uint8>(p, p + n)});
  return g_result;
}
Std_ReturnType NvM_EraseNvBlock(NvM_BlockIdType BlockId) {
  g_jobs.push_back({"erase", BlockId, nullptr, {}});
  return g_result;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_NvM_Client_PP_NvM_Client_Resp_User_Resp(const uint8* data) {
  // Copies a whole pocket whatever the client filled in, so the caller must pass a buffer of
  // SBTLWIRTE_POCKET_SIZE bytes.
  std::memcpy(g_response, data, sizeof g_response);
  return E_OK;
}
void kvo_SBTLwiRte_ClearBuffer(uint8* b, uint8 n) { std::memset(b, 0, n); }
void kvoCObt_GetVariableParameter(uint8, uint8 NoofBytes_u8, uint8* parameterbyte_au8) {
  std::memcpy(parameterbyte_au8, g_slotParams, NoofBytes_u8);
}
void kvoCObt_SetVariableParameter(uint8, uint8 NoofBytes_u8, const uint8* parameterbyte_au8) {
  std::memcpy(g_slotParams, parameterbyte_au8, NoofBytes_u8);
  g_slotCount = NoofBytes_u8;
}
}  // extern "C"

namespace {

// Both flag tables and the job-end table share one order, so an index b means the same block in
// all three. A block added to one must go to the same place in the others.
volatile uint8* const kReadFlags[] = {&RteBlock1_ReadStatus,          &RteBlock2_ReadStatus,
                                      &RteBlock3_ReadStatus,          &RteBlock4_MaxSectorSize_ReadStatus,
                                      &RteBlock_Redundant_ReadStatus, &RteBlock_Dataset_ReadStatus};
volatile uint8* const kWriteFlags[] = {&RteBlock1_WriteStatus,          &RteBlock2_WriteStatus,
                                       &RteBlock3_WriteStatus,          &RteBlock4_MaxSectorSize_WriteStatus,
                                       &RteBlock_Redundant_WriteStatus, &RteBlock_Dataset_WriteStatus};
using JobEnd = void (*)(uint8, NvM_RequestResultType);
// In selector order 1 to 6 (blocks 45, 46, 47, 48, 50, 49).
const JobEnd kJobEnds[] = {RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block1_Byte1,
                           RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block2_Byte2,
                           RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block3_Byte4,
                           RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block4_MaxSectorSize,
                           RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block_Redundant,
                           RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block_Dataset};

class NvMClientTest : public ::testing::Test {
 protected:
  // googletest runs this once per test, so tests that loop over cases call it again to drop the
  // jobs and flags of the previous round. The 0xEE fill exposes response bytes the client did not
  // write, since Request expects 0 there. The slot parameters are left to StartTestCase.
  void SetUp() override {
    g_jobs.clear();
    g_result = E_OK;
    std::memset(g_response, 0xEE, sizeof g_response);
    for (auto* f : kReadFlags) *f = 0u;
    for (auto* f : kWriteFlags) *f = 0u;
  }
  // The error flag of the response; the data bytes must all be 0.
  uint8 Request(std::vector<uint8> pocket) {
    // Short pockets are padded with zeros to full length, so {0, 1} reaches the client as
    // operation 0, selector 1 and zeros.
    pocket.resize(SBTLWIRTE_POCKET_SIZE, 0u);
    RE_kvo_SBTLwiRte_NvM_Client_Support(pocket.data());
    for (size_t i = 1; i < SBTLWIRTE_POCKET_SIZE; ++i) EXPECT_EQ(0u, g_response[i]) << i;
    // The client must leave the same flag in its inter-runnable variable as in the response.
    EXPECT_EQ(g_response[0], Rte_Irv_kvo_SBTLwiRte_NvM_Client_EIRV_NvM_Client_Status);
    return g_response[0];
  }
  // Takes at most 16 parameter bytes. They must be in the slot before the init action runs, and
  // they are needed again for each run, because a passed run overwrites them with its return
  // bytes.
  void StartTestCase(std::vector<uint8> params) {
    std::memset(g_slotParams, 0, sizeof g_slotParams);
    std::memcpy(g_slotParams, params.data(), params.size());
    g_slotCount = -1;
    kvo_SBTLwiRte_NvMStatusInit(0u);
  }
  kvoC_Obt_TestResult Evaluate() { return kvo_SBTLwiRte_Check_NvM_ReadWriteStatus(0u); }
};

TEST_F(NvMClientTest, RequestsStartTheirJobs) {
  struct Case {
    std::vector<uint8> pocket;
    Job job;
  };
  // The first pocket byte selects read (0), write (1) or erase (2), the second the block.
  // Selectors 5 and 6 map to blocks 50 and 49, not in ascending order. Reads and writes with
  // selector 4 are missing here because their outcome depends on an element count; the sector
  // tests cover them.
  const std::vector<Case> cases = {
      {{1, 1, 0x5A}, {"write", 45, Sys_Write_Block1_Byte1_Data_u8, {0x5A}}},
      {{1, 2, 1, 2}, {"write", 46, Sys_Write_Block2_Byte2_Data_u8, {1, 2}}},
      {{1, 3, 1, 2, 3, 4}, {"write", 47, Sys_Write_Block3_Byte4_Data_u8, {1, 2, 3, 4}}},
      {{1, 5, 5, 6}, {"write", 50, Sys_Write_Block_Redundant_Data_u8, {5, 6}}},
      {{1, 6, 7, 8}, {"write", 49, Sys_Write_Block_Dataset_Data_u8, {7, 8}}},
      {{0, 1}, {"read", 45, Sys_Read_Block1_Byte1_Data_u8, {}}},
      {{0, 2}, {"read", 46, Sys_Read_Block2_Byte2_Data_u8, {}}},
      {{0, 3}, {"read", 47, Sys_Read_Block3_Byte4_Data_u8, {}}},
      {{0, 5}, {"read", 50, Sys_Read_Block_Redundant_Data_u8, {}}},
      {{0, 6}, {"read", 49, Sys_Read_Block_Dataset_Data_u8, {}}},
      {{2, 1}, {"erase", 45, nullptr, {}}},
      {{2, 2}, {"erase", 46, nullptr, {}}},
      {{2, 3}, {"erase", 47, nullptr, {}}},
      {{2, 4}, {"erase", 48, nullptr, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pocket));
    SetUp();
    EXPECT_EQ(0u, Request(c.pocket));
    EXPECT_EQ(std::vector<Job>{c.job}, g_jobs);
    SetUp();
    g_result = E_NOT_OK;  // the manager refuses: the request fails
    EXPECT_EQ(1u, Request(c.pocket));
    // Exactly one attempt: a refused job is not retried.
    EXPECT_EQ(1u, g_jobs.size());
  }
}

TEST_F(NvMClientTest, RequestsOutsideTheTableFailWithoutAJob) {
  // Erase is refused for selectors 5 and 6 although both can be read and written. The other
  // pockets have a selector outside 1 to 6 or an operation above 2.
  for (const std::vector<uint8>& pocket : std::vector<std::vector<uint8>>{
           {0, 0}, {0, 7}, {1, 0}, {1, 7, 1, 2}, {2, 5}, {2, 6}, {2, 0}, {3, 1}, {0xFF, 1}}) {
    SCOPED_TRACE(testing::PrintToString(pocket));
    SetUp();
    EXPECT_EQ(1u, Request(pocket));
    EXPECT_TRUE(g_jobs.empty());
  }
}

TEST_F(NvMClientTest, SectorBlockCountsUpAndChecksTheCount) {
  // 0xFFFF marks elements the fill did not reach. The count is sent high byte first, so 0x01, 0x00
  // is 256 and the fill must end at index 255.
  std::memset(Sys_MaxSectorSize_DataArray_u16, 0xFF, sizeof Sys_MaxSectorSize_DataArray_u16);
  EXPECT_EQ(0u, Request({1, 4, 0x01, 0x00}));  // 256 elements set to their index
  const Job sectorWrite{"write", 48, Sys_MaxSectorSize_DataArray_u16, {}};
  EXPECT_EQ(std::vector<Job>{sectorWrite}, g_jobs);
  EXPECT_EQ(255u, Sys_MaxSectorSize_DataArray_u16[255]);
  EXPECT_EQ(0xFFFFu, Sys_MaxSectorSize_DataArray_u16[256]);

  // The read fake delivers no data, so the comparison sees what the write request above left in
  // the array. With a count of 257 it reaches element 256, which still holds 0xFFFF instead of
  // 256.
  EXPECT_EQ(0u, Request({0, 4, 0x01, 0x00}));  // the 256 match
  EXPECT_EQ(1u, Request({0, 4, 0x01, 0x01}));  // element 256 does not
  EXPECT_EQ(1u, Request({0, 4, 0, 0}));        // nothing compared: no pass
  g_jobs.clear();
  g_result = E_NOT_OK;
  // Element 0 holds 0 and would match, so the failure can come only from the refusal.
  EXPECT_EQ(1u, Request({0, 4, 0, 1}));  // a refused read compares nothing
  EXPECT_EQ(1u, g_jobs.size());
}

// A count above the array's 2050 elements fills and compares the array and
// stops at its end.
TEST_F(NvMClientTest, SectorCountsAboveTheArrayCountAsTheArray) {
  EXPECT_EQ(0u, Request({1, 4, 0xFF, 0xFF}));
  EXPECT_EQ(2049u, Sys_MaxSectorSize_DataArray_u16[2049]);
  EXPECT_EQ(2050u, Byte_Counter_u16);
  // One above the limit: the comparison must stop after index 2049 and still pass, with the
  // counter at 2050.
  EXPECT_EQ(0u, Request({0, 4, 0x08, 0x03}));  // 2051
  EXPECT_EQ(2050u, Byte_Counter_u16);
}

TEST_F(NvMClientTest, JobEndsRaiseTheFlagOfTheirKindOnSuccessOnly) {
  for (size_t b = 0; b < 6; ++b) {
    SCOPED_TRACE(b);
    SetUp();
    // None of these four calls may raise a flag: two jobs of the right kind failed, and two
    // successful ones are neither a block read nor a block write.
    kJobEnds[b](NVM_SID_READ_BLOCK, NVM_REQ_NOT_OK);
    kJobEnds[b](NVM_SID_WRITE_BLOCK, NVM_REQ_INTEGRITY_FAILED);
    kJobEnds[b](NVM_SID_ERASE_BLOCK, NVM_REQ_OK);
    kJobEnds[b](NVM_SID_READ_ALL, NVM_REQ_OK);
    EXPECT_EQ(0u, *kReadFlags[b]);
    EXPECT_EQ(0u, *kWriteFlags[b]);
    kJobEnds[b](NVM_SID_READ_BLOCK, NVM_REQ_OK);
    EXPECT_EQ(0xFFu, *kReadFlags[b]);
    EXPECT_EQ(0u, *kWriteFlags[b]);
    kJobEnds[b](NVM_SID_WRITE_BLOCK, NVM_REQ_OK);
    EXPECT_EQ(0xFFu, *kWriteFlags[b]);
    // Catches a job end that raises the flag of another block.
    for (size_t o = 0; o < 6; ++o) {
      if (o == b) continue;
      EXPECT_EQ(0u, *kReadFlags[o]) << o;
      EXPECT_EQ(0u, *kWriteFlags[o]) << o;
    }
  }
}

TEST_F(NvMClientTest, TestCaseWaitsForTheWriteJobAndConsumesItsFlag) {
  StartTestCase({1, 1});
  // Asked twice, because a pending verdict must neither change by itself nor write return bytes.
  EXPECT_EQ(kvoCObt_TCQueued_e, Evaluate());
  EXPECT_EQ(kvoCObt_TCQueued_e, Evaluate());
  EXPECT_EQ(-1, g_slotCount);
  RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block1_Byte1(NVM_SID_WRITE_BLOCK, NVM_REQ_OK);
  EXPECT_EQ(kvoCObt_TCPassed_e, Evaluate());
  EXPECT_EQ(0u, RteBlock1_WriteStatus);
  EXPECT_EQ(15, g_slotCount);
  // The parameters 1, 1 sat in these bytes, so the zeros show that the return bytes replaced them.
  EXPECT_EQ(std::vector<uint8>(15, 0u), std::vector<uint8>(g_slotParams, g_slotParams + 15));

  // A new run after a passed one is pending until its own job ends.
  StartTestCase({1, 1});
  EXPECT_EQ(kvoCObt_TCQueued_e, Evaluate());
  RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_Block1_Byte1(NVM_SID_WRITE_BLOCK, NVM_REQ_OK);
  EXPECT_EQ(kvoCObt_TCPassed_e, Evaluate());
}

TEST_F(NvMClientTest, TestCaseReturnsWhatTheReadBrought) {
  struct Case {
    uint8 selector;
    uint8* target;
    size_t length;
  };
  // Selector 4 has no target: its read passes with zeros only, so the array contents are not
  // returned.
  const Case cases[] = {{1, Sys_Read_Block1_Byte1_Data_u8, 1},    {2, Sys_Read_Block2_Byte2_Data_u8, 2},
                        {3, Sys_Read_Block3_Byte4_Data_u8, 4},    {4, nullptr, 0},
                        {5, Sys_Read_Block_Redundant_Data_u8, 2}, {6, Sys_Read_Block_Dataset_Data_u8, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.selector));
    SetUp();
    for (size_t i = 0; i < c.length; ++i) c.target[i] = static_cast<uint8>(0x50 + i);
    StartTestCase({0, c.selector});
    EXPECT_EQ(kvoCObt_TCQueued_e, Evaluate());
    kJobEnds[c.selector - 1](NVM_SID_WRITE_BLOCK, NVM_REQ_OK);  // the other kind: still pending
    EXPECT_EQ(kvoCObt_TCQueued_e, Evaluate());
    kJobEnds[c.selector - 1](NVM_SID_READ_BLOCK, NVM_REQ_OK);
    EXPECT_EQ(kvoCObt_TCPassed_e, Evaluate());
    std::vector<uint8> expected(15, 0u);
    // Data starts at return byte 1 and byte 0 stays 0. Selector 3 gives 0, 0x50, 0x51, 0x52, 0x53
    // and then ten zeros.
    for (size_t i = 0; i < c.length; ++i) expected[1 + i] = static_cast<uint8>(0x50 + i);
    EXPECT_EQ(15, g_slotCount);
    EXPECT_EQ(expected, std::vector<uint8>(g_slotParams, g_slotParams + 15));
    EXPECT_EQ(0u, *kReadFlags[c.selector - 1]);
  }
}

TEST_F(NvMClientTest, TestCaseFailsForEraseOtherOperationsAndUnknownBlocks) {
  for (const std::vector<uint8>& params :
       std::vector<std::vector<uint8>>{{2, 1}, {2, 9}, {3, 1}, {0, 0}, {0, 7}, {1, 0}, {1, 7}}) {
    SCOPED_TRACE(testing::PrintToString(params));
    for (auto* f : kReadFlags) *f = 0xFFu;  // ended jobs do not pass these
    for (auto* f : kWriteFlags) *f = 0xFFu;
    StartTestCase(params);
    EXPECT_EQ(kvoCObt_TCFailed_e, Evaluate());
    EXPECT_EQ(-1, g_slotCount);  // no return bytes
  }
}

}  // namespace
