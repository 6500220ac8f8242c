// A configuration for the notification and master paths, which this ECU's
// tables leave unused: time base 0 reports every event to its callback, 5 is
// a gateway that lets only the timeout and new-time events through, and 9 is
// a global time master.
#include "StbMFakes.h"
#include "StbM_TestCfg.h"

namespace testcfg {
std::vector<StbM_TimeBaseNotificationType> notified[STBM_NUM_TIMEBASES];
Std_ReturnType answer = E_OK;
}  // namespace testcfg

namespace {
template <int Row>
Std_ReturnType Record(StbM_TimeBaseNotificationType events) {
  if (fake::lockDepth != 0) {
    fake::fault = true;
  }
  testcfg::notified[Row].push_back(events);
  return testcfg::answer;
}
}  // namespace

extern "C" {
const StbM_SynchronizedTimeBase_tst StbM_Cfg_SynchronizedTimeBaseArray_ast[STBM_NUM_TIMEBASES] = {
    {0u, periodic_1msec_Counter, 1u, 0u, 1u, 1u, 0u, 1u, 0u, 0x3FFu, Record<0>, 0u, FALSE, 0xFFu, FALSE, FALSE,
     NO_STORAGE, SLAVE},
    {5u, periodic_1msec_Counter, 1u, 0u, 1u, 1u, 0u, 1u, 0u, 0x202u, Record<1>, 0u, FALSE, 0xFFu, FALSE, FALSE,
     NO_STORAGE, GATEWAY},
    {9u, periodic_1msec_Counter, 0u, 0u, 1u, 0u, 0u, 0u, 0u, 0x3FFu, Record<2>, 0u, FALSE, 0xFFu, FALSE, TRUE,
     NO_STORAGE, MASTER},
};
}
