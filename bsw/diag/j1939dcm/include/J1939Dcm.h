// The J1939 diagnostics: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct J1939Dcm_ConfigType_s J1939Dcm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void J1939Dcm_MainFunction(void);
// Initialisation and the services other modules call.
void J1939Dcm_Init(const J1939Dcm_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
BufReq_ReturnType J1939Dcm_StartOfReception(PduIdType id, PduInfoType* info, PduLengthType TpSduLength, PduLengthType* bufferSizePtr);
BufReq_ReturnType J1939Dcm_CopyRxData(PduIdType id, PduInfoType* info, PduLengthType* bufferSizePtr);
void J1939Dcm_TpRxIndication(PduIdType id, Std_ReturnType result);
}
