// The project's routine behind 0xFF00: it sets or heals event 77, and an
// input it does not know is refused with its own code, never answered as
// done.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DcmAppl_Did.h"
#include "DcmAppl_Project.h"
#include "Dem.h"
#include "Os.h"

namespace {
std::vector<std::pair<Dem_EventIdType, Dem_EventStatusType>> g_reports;
}  // namespace

extern "C" {
void Dem_ReportErrorStatus(Dem_EventIdType id, Dem_EventStatusType status) {
  g_reports.emplace_back(id, status);
}
CoreIdType Os_Get_CoreID(void) { return 0u; }
void DcmAppl_DidRequestReceived(void) {}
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

}  // namespace
