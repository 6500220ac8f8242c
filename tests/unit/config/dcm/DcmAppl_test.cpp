// The project callbacks: the routine behind 0xFF00 sets or heals event 77,
// and an input it does not know is refused with its own code, never
// answered as done; the reception permission tells the DID functions of a
// new request, so that a job of an abandoned one is not taken as its answer.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "DcmAppl_Did.h"
#include "DcmAppl_Project.h"
#include "Dem.h"
#include "FiM.h"
#include "NvM.h"
#include "NvM_TestData.h"
#include "Os.h"
#include "TestLayer_Dcm.h"

namespace {
std::vector<std::pair<Dem_EventIdType, Dem_EventStatusType>> g_reports;

// The NVRAM manager of block 15 (the test byte of 0xFD00): one job at a
// time, pending until the test ends it.
struct NvmBlock {
  uint8 stored[NVM_TEST_DATA_SIZE];
  std::vector<uint8> written;  // the first byte of each write job started
  NvM_RequestResultType result = NVM_REQ_OK;
} g_block15;
}  // namespace

extern "C" {
void Dem_ReportErrorStatus(Dem_EventIdType id, Dem_EventStatusType status) {
  g_reports.emplace_back(id, status);
}
CoreIdType Os_Get_CoreID(void) { return 0u; }

// What the DID functions reach besides the NVRAM block.
uint8 TestAppl_EngineSpeed_u8;
uint8 TestAppl_AutoDoorLock_Status_u8;
uint8 TestAppl_GearIndictor_u8;
uint8 TestAppl_VehicleBrakeStatus_u8;
uint8 RamMirror_NVMWriteData[NVM_TEST_DATA_SIZE];
Std_ReturnType FiM_GetFunctionPermission(FiM_FunctionIdType, boolean* permitted) {
  *permitted = TRUE;
  return E_OK;
}
Std_ReturnType Dcm_GetSesCtrlType(Dcm_SesCtrlType* session) {
  *session = 1u;
  return E_OK;
}
Std_ReturnType NvM_ReadBlock(NvM_BlockIdType block, void* dst) {
  if (block != 15u || g_block15.result == NVM_REQ_PENDING) return E_NOT_OK;
  std::memcpy(dst, g_block15.stored, sizeof g_block15.stored);
  g_block15.result = NVM_REQ_PENDING;
  return E_OK;
}
Std_ReturnType NvM_WriteBlock(NvM_BlockIdType block, const void* src) {
  if (block != 15u || g_block15.result == NVM_REQ_PENDING) return E_NOT_OK;
  std::memcpy(g_block15.stored, src, sizeof g_block15.stored);
  g_block15.written.push_back(g_block15.stored[0]);
  g_block15.result = NVM_REQ_PENDING;
  return E_OK;
}
Std_ReturnType NvM_GetErrorStatus(NvM_BlockIdType, NvM_RequestResultType* result) {
  *result = g_block15.result;
  return E_OK;
}
}

namespace {

TEST(SetFaultRoutine, KnownInputsReportTheEventAndOthersAreRefused) {
  struct Case {
    uint8 in;
    Std_ReturnType result;
    Dcm_NegativeResponseCodeType nrc;
    std::vector<std::pair<Dem_EventIdType, Dem_EventStatusType>> reports;
  };
  const Case cases[] = {
      {0u, E_OK, 0u, {{77u, DEM_EVENT_STATUS_FAILED}}},
      {1u, E_OK, 0u, {{77u, DEM_EVENT_STATUS_PASSED}}},
      {2u, E_NOT_OK, 0x31u, {}},
      {0xFFu, E_NOT_OK, 0x31u, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.in));
    g_reports.clear();
    Dcm_NegativeResponseCodeType nrc = 0x55u;
    EXPECT_EQ(DcmAppl_DcmSetFault(c.in, DCM_INITIAL, &nrc), c.result);
    EXPECT_EQ(nrc, c.nrc);
    EXPECT_EQ(g_reports, c.reports);
  }
}

// Each request the Dcm receives passes the permission first. A write of
// 0xFD00 that the Dcm gave up (here: never asked again after its job began)
// leaves its job to end on its own; the next write, a new request, must
// write its own byte rather than be answered by the old job's end.
TEST(RxPermission, ANewRequestIsNotAnsweredByTheJobOfAnAbandonedOne) {
  g_block15 = {};
  Dcm_NegativeResponseCodeType nrc = 0u;
  const uint8 abandoned = 0x33u;
  const uint8 next = 0x44u;
  ASSERT_EQ(DcmAppl_DcmGetRxPermission(0x03u, 0u, nullptr, 4u), E_OK);
  ASSERT_EQ(DcmAppl_DcmDspData_FD00_WriteTestByte(&abandoned, 1u, &nrc), DCM_E_PENDING);
  g_block15.result = NVM_REQ_OK;  // the abandoned job ends

  ASSERT_EQ(DcmAppl_DcmGetRxPermission(0x03u, 0u, nullptr, 4u), E_OK);
  EXPECT_EQ(DcmAppl_DcmDspData_FD00_WriteTestByte(&next, 1u, &nrc), DCM_E_PENDING);
  g_block15.result = NVM_REQ_OK;
  EXPECT_EQ(DcmAppl_DcmDspData_FD00_WriteTestByte(&next, 1u, &nrc), E_OK);
  EXPECT_EQ(g_block15.written, (std::vector<uint8>{abandoned, next}));
  EXPECT_EQ(g_block15.stored[0], next);

  // The same for a read: the block written since is what the next read gives.
  ASSERT_EQ(DcmAppl_DcmGetRxPermission(0x03u, 0u, nullptr, 3u), E_OK);
  uint8 byte = 0u;
  ASSERT_EQ(DcmAppl_DcmDspData_FD00_ReadTestByte(&byte), DCM_E_PENDING);
  g_block15.result = NVM_REQ_OK;  // abandoned, it read 0x44
  g_block15.stored[0] = 0x55u;
  ASSERT_EQ(DcmAppl_DcmGetRxPermission(0x03u, 0u, nullptr, 3u), E_OK);
  EXPECT_EQ(DcmAppl_DcmDspData_FD00_ReadTestByte(&byte), DCM_E_PENDING);
  g_block15.result = NVM_REQ_OK;
  EXPECT_EQ(DcmAppl_DcmDspData_FD00_ReadTestByte(&byte), E_OK);
  EXPECT_EQ(byte, 0x55u);
}

}  // namespace
