// Recording double of the CAN interface for tests of its callers: it stays
// uninitialised, so the drivers' indications are dropped.
#include "CanIf.h"
#include "vecu_Stub.h"

VECU_STUB_IGNORE(CanIf_Init, const CanIf_ConfigType*)
VECU_STUB_IGNORE(CanIf_RxIndication, Can_HwHandleType, Can_IdType, uint8, const uint8*)
VECU_STUB_IGNORE(CanIf_TxConfirmation, PduIdType)
VECU_STUB_IGNORE(CanIf_ControllerBusOff, uint8)
VECU_STUB_IGNORE(CanIf_ControllerModeIndication, uint8, CanIf_ControllerModeType)
VECU_STUB_IGNORE(CanIf_TrcvModeIndication, uint8, CanTrcv_TrcvModeType)
