// Diagnostics over IP: the services that the task bodies and the RTE call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "TcpIp_GeneralTypes.h"

// State of the activation line: 0 inactive, 1 active; 2 is the RTE's
// "no switch pending" value of the mode port that carries it.
typedef uint8 DoIP_ActivationLineRequestType;

#define DOIP_MODULE_ID 173u
#define DOIP_ACTIVATIONLINE_SWITCH_INACTIVE_SID 0x0Eu
#define DOIP_ACTIVATIONLINE_SWITCH_ACTIVE_SID 0x0Fu
#define DOIP_E_UNINIT 0x01u

typedef struct DoIP_ConfigType_s DoIP_ConfigType;

extern "C" {
// Cyclic work, called from the 10 ms task.
void DoIP_MainFunction(void);
// 10 ms runnable of the DoIP user component.
void SWC_DoIP_ActivationLine(void);
// The activation line switched to active (1) or inactive (0).
void DoIP_ActivationLineSwitchActive(void);
void DoIP_ActivationLineSwitchInactive(void);
// Initialisation and the services other modules call.
void DoIP_Init(const DoIP_ConfigType* ConfigPtr);
// Called by the CAN interface and the PDU router.
Std_ReturnType DoIP_TpTransmit(PduIdType DoIPPduRTxId, const PduInfoType* DoIPPduRTxInfoPtr);
// Called by the socket adaptor.
void DoIP_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void DoIP_SoAdIfTxConfirmation(PduIdType TxPduId);
void DoIP_SoAdTpTxConfirmation(PduIdType TxPduId, Std_ReturnType Result);
void DoIP_SoAdTpRxIndication(PduIdType RxPduId, Std_ReturnType Result);
BufReq_ReturnType DoIP_SoAdTpStartOfReception(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                              PduLengthType TpSduLength, PduLengthType* BufferSizePtr);
BufReq_ReturnType DoIP_SoAdTpCopyTxData(PduIdType TxPduId, const PduInfoType* PduInfoPtr, RetryInfoType* Retry,
                                        PduLengthType* AvailableDataPtr);
BufReq_ReturnType DoIP_SoAdTpCopyRxData(PduIdType RxPduId, const PduInfoType* PduInfoPtr,
                                        PduLengthType* BufferSizePtr);
void DoIP_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode);
void DoIP_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State);
}
