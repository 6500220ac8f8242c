// Stand-in for the generic transceiver support with the FlexRay and LIN transceiver drivers until it lands: its services
// answer what an uninitialised module answers.
#include "kvo_Trcv.h"
#include "vecu_Stub.h"

extern "C" void FrTrcv_Init(void) {
  VECU_STUB_RECORD();
}

extern "C" void LinTrcv_Init(void) {
  VECU_STUB_RECORD();
}
