// Stand-in for the FlexRay time synchronisation until it lands:
// its main function does nothing.
#include "FrTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTSyn_MainFunction)
VECU_STUB_IGNORE(FrTSyn_Init, const FrTSyn_ConfigType*)

// What the FlexRay interface's job list calls: ignored.
VECU_STUB_IGNORE(FrTSyn_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(FrTSyn_SetTransmissionMode, uint8, uint8)
VECU_STUB_ANSWER(Std_ReturnType, FrTSyn_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
