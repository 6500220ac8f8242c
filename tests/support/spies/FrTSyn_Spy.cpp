// Recording double of the FlexRay time synchronisation for tests of its
// callers: received PDUs are ignored, nothing is there to send and its main
// function does nothing.
#include "FrTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(FrTSyn_MainFunction)
VECU_STUB_IGNORE(FrTSyn_Init, const FrTSyn_ConfigType*)

// What the FlexRay interface's job list calls: ignored.
VECU_STUB_IGNORE(FrTSyn_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(FrTSyn_SetTransmissionMode, uint8, uint8)
VECU_STUB_ANSWER(Std_ReturnType, FrTSyn_TriggerTransmit, E_NOT_OK, PduIdType, PduInfoType*)
