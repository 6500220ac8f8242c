// Stand-in for the memory abstraction interface until it lands:
// its main function does nothing.
#include "MemIf.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(MemIf_Qx_MainFunction)
