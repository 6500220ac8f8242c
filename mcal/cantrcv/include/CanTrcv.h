// The CAN transceiver driver: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "Can_GeneralTypes.h"

typedef struct CanTrcv_ConfigType_s CanTrcv_ConfigType;

extern "C" {
void CanTrcv_Init(const CanTrcv_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType CanTrcv_SetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType OpMode);
Std_ReturnType CanTrcv_GetOpMode(uint8 Transceiver, CanTrcv_TrcvModeType* OpMode);
Std_ReturnType CanTrcv_GetBusWuReason(uint8 Transceiver, CanTrcv_TrcvWakeupReasonType* reason);
Std_ReturnType CanTrcv_SetWakeupMode(uint8 Transceiver, CanTrcv_TrcvWakeupModeType TrcvWakeupMode);
Std_ReturnType CanTrcv_CheckWakeup(uint8 Transceiver);
}
