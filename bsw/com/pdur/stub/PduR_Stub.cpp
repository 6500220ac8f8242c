// Stand-in for the PDU router until it lands: its services
// answer what an uninitialised module answers.
#include "PduR.h"
#include "vecu_Stub.h"

VECU_STUB_IGNORE(PduR_Init, const PduR_PBConfigType*)
