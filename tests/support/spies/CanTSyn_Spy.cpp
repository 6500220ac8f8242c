// Stand-in for the CAN time synchronisation until it lands:
// its main function does nothing.
#include "CanTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTSyn_MainFunction)
VECU_STUB_IGNORE(CanTSyn_Init, const CanTSyn_ConfigType*)
VECU_STUB_IGNORE(CanTSyn_SetTransmissionMode, uint8, CanTSyn_TransmissionModeType)

// What the CAN interface and the PDU router call: an absent module answers
// as an uninitialised one.
VECU_STUB_IGNORE(CanTSyn_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanTSyn_TxConfirmation, PduIdType)
