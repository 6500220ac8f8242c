// The CAN interface: the services that other modules call.
#pragma once

#include "Can_GeneralTypes.h"
#include "ComStack_Types.h"

typedef struct CanIf_ConfigType_s CanIf_ConfigType;

extern "C" {
void CanIf_Init(const CanIf_ConfigType* ConfigPtr);
// Up-calls of the CAN and CAN transceiver drivers.
void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc,
                        const uint8* CanSduPtr);
void CanIf_TxConfirmation(PduIdType CanTxPduId);
void CanIf_ControllerBusOff(uint8 Controller);
void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode);
void CanIf_TrcvModeIndication(uint8 Transceiver, CanTrcv_TrcvModeType TransceiverMode);
}
