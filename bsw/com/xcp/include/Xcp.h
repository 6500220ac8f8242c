// The measurement and calibration slave: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"

typedef struct Xcp_ConfigType_s Xcp_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Xcp_MainFunction(void);
void Xcp_EthMainFunctionTx(void);
void Xcp_EventChannel_2_ms(void);
void Xcp_EventChannel_10_ms(void);
void Xcp_EventChannel_100_ms(void);
// Initialisation and the services other modules call.
void Xcp_Init(const Xcp_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
void Xcp_CanIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void Xcp_CanIfTxConfirmation(PduIdType TxPduId);
}
