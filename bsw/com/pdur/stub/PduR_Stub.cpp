// Stand-in for the PDU router until it lands: its services
// answer what an uninitialised module answers.
#include "PduR.h"
#include "vecu_Stub.h"

extern "C" void PduR_Init(const PduR_PBConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}
