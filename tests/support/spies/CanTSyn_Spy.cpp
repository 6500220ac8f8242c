// Recording double of the CAN time synchronisation for tests of its callers:
// received PDUs and confirmations are ignored; the initialisation and the
// main function do nothing.
#include "CanTSyn.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(CanTSyn_MainFunction)
VECU_STUB_IGNORE(CanTSyn_Init, const CanTSyn_ConfigType*)
VECU_STUB_IGNORE(CanTSyn_SetTransmissionMode, uint8, CanTSyn_TransmissionModeType)

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(CanTSyn_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanTSyn_TxConfirmation, PduIdType)
