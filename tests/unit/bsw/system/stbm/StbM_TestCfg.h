// What the test configuration's notification callbacks received.
#pragma once

#include <vector>

#include "StbM_Prv.h"

namespace testcfg {
extern std::vector<StbM_TimeBaseNotificationType> notified[STBM_NUM_TIMEBASES];
extern Std_ReturnType answer;  // what the callbacks return
}  // namespace testcfg
