// The stub variant's NVRAM test client job-end runnables: the NVRAM
// manager's single-block callbacks of the test blocks reach them through the
// RTE, and they keep nothing.
#include "Rte_ClientServer.h"

extern "C" {
#define TESTLAYER_STUB_NVM_JOB_END(block, runnable)                                        \
  void RE_kvo_SBTLwiRte_NvM_Client_NvMNotifyJobFinished_##runnable RTE_CS_PARAMS_NVM_JOB { \
    Rte_CsUnused RTE_CS_ARGS_NVM_JOB;                                                      \
  }
RTE_CS_NVM_JOB_FINISHED(TESTLAYER_STUB_NVM_JOB_END)
#undef TESTLAYER_STUB_NVM_JOB_END
}
