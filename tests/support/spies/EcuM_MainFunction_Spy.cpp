// Recording double of the ECU state manager's cyclic work: nothing to do.
#include "EcuM.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(EcuM_MainFunction)
