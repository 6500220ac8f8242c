// The FlexRay transport protocol: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "FrTp_Types.h"
#include "Std_Types.h"

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrTp_MainFunction(void);
// Initialisation and the services other modules call.
void FrTp_Init(void);
void FrTp_Shutdown(void);
// Called by the PDU router.
Std_ReturnType FrTp_Transmit(PduIdType FrTpTxSduId, const PduInfoType* FrTpTxSduInfoPtr);
Std_ReturnType FrTp_CancelTransmitRequest(PduIdType FrTpTxSduId);
Std_ReturnType FrTp_CancelReceive(PduIdType FrTpRxSduId);
Std_ReturnType FrTp_ChangeParameter(PduIdType id, TPParameterType parameter, uint16 value);
Std_ReturnType FrTp_ReadParameter(PduIdType id, TPParameterType parameter, uint16* value);
void FrTp_GetVersionInfo(Std_VersionInfoType* versioninfo);
// Called by the FlexRay interface's job list.
void FrTp_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
Std_ReturnType FrTp_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
void FrTp_TxConfirmation(PduIdType TxPduId);
}
