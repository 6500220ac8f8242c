// Stand-in for the synchronised time-base manager until it lands:
// its main function does nothing.
#include "StbM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(StbM_MainFunction)

extern "C" void StbM_Init(const StbM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

extern "C" Std_ReturnType StbM_SetGlobalTime(StbM_SynchronizedTimeBaseType timeBaseId, const StbM_TimeStampType* timeStampPtr, const StbM_UserDataType* userDataPtr) {
  (void)timeBaseId;
  (void)timeStampPtr;
  (void)userDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
