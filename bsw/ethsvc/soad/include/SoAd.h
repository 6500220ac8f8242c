// The socket adaptor: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct SoAd_ConfigType_s SoAd_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void SoAd_MainFunction(void);
// Initialisation and the services other modules call.
void SoAd_Init(const SoAd_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType SoAd_IfTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr);
}
