// Recording double of the CAN driver's main functions for tests of the task
// bodies: they do nothing.
#include "Can.h"
#include "vecu_Stub.h"

#define CAN_STUB_VOID(X) \
  X(Can_MainFunction_BusOff) \
  X(Can_MainFunction_Write) \
  X(Can_MainFunction_Read) \
  X(Can_MainFunction_Mode)

CAN_STUB_VOID(VECU_STUB_VOID)
