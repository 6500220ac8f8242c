// Stand-in for the generic transceiver support with the FlexRay and LIN transceiver drivers until it lands: its services
// answer what an uninitialised module answers.
#include "kvo_Trcv.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTrcv_Init)
VECU_STUB_VOID(LinTrcv_Init)
