// Recording double of the memory abstraction interface's main function for
// tests of the task bodies: it does nothing.
#include "MemIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(MemIf_Qx_MainFunction)
