// Recording double of the LIN driver for tests of its callers: frame, sleep
// and wake-up requests are accepted with nothing sent, and the status reads
// LIN_NOT_OK.
#include "Lin.h"
#include "vecu_Stub.h"

extern "C" void Lin_Init(const Lin_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

// The frame, sleep and wake-up services: nothing is sent, no status.
VECU_STUB_ANSWER(Std_ReturnType, Lin_SendFrame, E_OK, uint8, Lin_PduType*)
VECU_STUB_ANSWER(Std_ReturnType, Lin_GoToSleep, E_OK, uint8)
VECU_STUB_ANSWER(Std_ReturnType, Lin_GoToSleepInternal, E_OK, uint8)
VECU_STUB_ANSWER(Std_ReturnType, Lin_Wakeup, E_OK, uint8)
VECU_STUB_ANSWER(Std_ReturnType, Lin_CheckWakeup, E_OK, uint8)
VECU_STUB_ANSWER(Lin_StatusType, Lin_GetStatus, LIN_NOT_OK, uint8, uint8**)
