// The TCP/IP stack: the services that other modules call.
#pragma once

#include "Std_Types.h"

typedef struct TcpIp_ConfigType_s TcpIp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void TcpIp_MainFunction(void);
// Initialisation and the services other modules call.
void TcpIp_Init(const TcpIp_ConfigType* ConfigPtr);
}
