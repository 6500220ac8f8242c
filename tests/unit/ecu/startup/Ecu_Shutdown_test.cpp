// The orderly shutdown against recording fakes of the mode manager, the NVRAM
// manager and the memory interface: it runs both main functions until both
// modules are idle, not only the first one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BswM.h"
#include "Ecu_Shutdown.h"
#include "MemIf.h"
#include "NvM.h"

namespace {
std::vector<std::string> calls;
int nvmBusyTurns = 0;   // main functions after which the NVRAM manager is still busy
int memifBusyTurns = 0;  // the same for the memory interface
NvM_Qx_StatusType nvmStatus = NVM_QX_STATUS_IDLE;
}  // namespace

extern "C" {
void BswM_RequestMode(BswM_UserType user, BswM_ModeType mode) {
  calls.push_back("BswM " + std::to_string(user) + "," + std::to_string(mode));
}
void NvM_MainFunction(void) {
  calls.push_back("NvM");
  if (nvmBusyTurns > 0) --nvmBusyTurns;
}
void MemIf_Qx_MainFunction(void) {
  calls.push_back("MemIf");
  if (memifBusyTurns > 0) --memifBusyTurns;
}
Std_ReturnType NvM_Qx_GetStatus(NvM_Qx_StatusType* status) {
  *status = nvmStatus == NVM_QX_STATUS_UNINIT ? NVM_QX_STATUS_UNINIT
            : nvmBusyTurns > 0                ? NVM_QX_STATUS_BUSY
                                              : NVM_QX_STATUS_IDLE;
  return E_OK;
}
MemIf_StatusType MemIf_Qx_GetStatus(void) { return memifBusyTurns > 0 ? MEMIF_BUSY : MEMIF_IDLE; }
}

namespace {

int Turns(const std::string& module) {
  int n = 0;
  for (const auto& c : calls) n += c == module ? 1 : 0;
  return n;
}

struct Case {
  const char* name;
  NvM_Qx_StatusType status;
  int nvmBusy, memifBusy;
  int turns;  // pairs of main functions
};

TEST(EcuOrderlyShutdown, RequestsPrepareShutdownThenRunsBothModulesUntilBothAreIdle) {
  const Case cases[] = {
      {"nothing to write: one turn to look", NVM_QX_STATUS_IDLE, 0, 0, 1},
      {"the write-all ends last", NVM_QX_STATUS_IDLE, 5, 2, 5},
      {"the Fee finishes after the manager went idle", NVM_QX_STATUS_IDLE, 2, 6, 6},
      {"manager not initialised: no main function", NVM_QX_STATUS_UNINIT, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    nvmStatus = c.status;
    nvmBusyTurns = c.nvmBusy;
    memifBusyTurns = c.memifBusy;
    Ecu_OrderlyShutdown();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ("BswM 6,1", calls.front());
    EXPECT_EQ(c.turns, Turns("NvM"));
    EXPECT_EQ(c.turns, Turns("MemIf"));
    for (std::size_t i = 1; i + 1 < calls.size(); i += 2) {
      EXPECT_EQ("NvM", calls[i]);  // the two alternate, the manager first
      EXPECT_EQ("MemIf", calls[i + 1]);
    }
  }
}

}  // namespace
