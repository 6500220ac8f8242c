// Recording double of the generic transceiver support with the FlexRay and
// LIN transceiver drivers for tests of their callers: the initialisations do
// nothing.
#include "kvo_Trcv.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTrcv_Init)
VECU_STUB_VOID(LinTrcv_Init)
