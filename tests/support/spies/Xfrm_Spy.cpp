// Recording double of the transformers: the initialisation does nothing.
#include "E2EXf.h"
#include "vecu_Stub.h"

VECU_STUB_IGNORE(E2EXf_Init, const E2EXf_ConfigType*)
VECU_STUB_VOID(E2EXf_DeInit)
