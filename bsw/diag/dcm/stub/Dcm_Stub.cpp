// Stand-in for the diagnostic communication manager until it lands:
// its main functions do nothing.
#include "Dcm.h"
#include "vecu_Stub.h"

#define DCM_STUB_VOID(X) \
  X(Dcm_MainFunction) \
  X(Dcm_CoOpr_MainFunction)

DCM_STUB_VOID(VECU_STUB_VOID)

extern "C" void Dcm_Init(void) {
  VECU_STUB_RECORD();
}
