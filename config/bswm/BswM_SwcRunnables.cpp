// The mode manager's component request and notification runnables. Their
// port connections are configured together with the rules; until then each
// runnable requests nothing.
#include "BswM.h"

#define BSWM_CFG_EMPTY_RUNNABLE(name) \
  extern "C" void name(void) {}
BSWM_SWC_REQUEST_RUNNABLES(BSWM_CFG_EMPTY_RUNNABLE)
BSWM_SWC_NOTIFICATION_RUNNABLES(BSWM_CFG_EMPTY_RUNNABLE)
