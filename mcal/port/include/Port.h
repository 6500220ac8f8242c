// The port driver: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct Port_ConfigType_s Port_ConfigType;
typedef uint16 Port_PinType;
typedef uint8 Port_PinModeType;
typedef uint8 Port_PinDirectionType;
#define PORT_PIN_IN 0u
#define PORT_PIN_OUT 1u

extern "C" {
void Port_Init(const Port_ConfigType* ConfigPtr);
void Port_SetPinMode(Port_PinType Pin, Port_PinModeType Mode);
void Port_SetPinDirection(Port_PinType Pin, Port_PinDirectionType Direction);
}
