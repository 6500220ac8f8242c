// The LIN interface: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct LinIf_ConfigType_s LinIf_ConfigType;
typedef struct LinTp_ConfigType_s LinTp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void LinIf_MainFunction_LinIfChannel_0(void);
// Initialisation and the services other modules call.
void LinIf_Init(const LinIf_ConfigType* ConfigPtr);
void LinTp_Init(const LinTp_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType LinIf_Transmit(PduIdType LinTxPduId, const PduInfoType* PduInfoPtr);
Std_ReturnType LinTp_Transmit(PduIdType LinTpTxSduId, const PduInfoType* LinTpTxInfoPtr);
}
