// Diagnostics over IP: the services that the task bodies, the RTE, the ECU
// state manager and the socket adaptor call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "TcpIp_GeneralTypes.h"

// State of the activation line: 0 inactive, 1 active; 2 is the RTE's
// "no switch pending" value of the mode port that carries it.
typedef uint8 DoIP_ActivationLineRequestType;
#define DOIP_ACTIVATIONLINE_INACTIVE 0u
#define DOIP_ACTIVATIONLINE_ACTIVE 1u

// Power mode reported in the power mode information response.
typedef uint8 DoIP_PowerStateType;

#define DOIP_MODULE_ID 173u
#define DOIP_VENDOR_ID 0x7FFFu

// Service ids of the development errors.
#define DOIP_GETVERSIONINFO_SID 0x00u
#define DOIP_TPTRANSMIT_SID 0x03u
#define DOIP_TPCANCELTRANSMIT_SID 0x04u
#define DOIP_TPCANCELRECEIVE_SID 0x05u
#define DOIP_SOCONMODECHG_SID 0x0Bu
#define DOIP_LOCALIPADDRASSIGNMENTCHG_SID 0x0Cu
#define DOIP_ACTIVATIONLINE_SWITCH_INACTIVE_SID 0x0Eu
#define DOIP_ACTIVATIONLINE_SWITCH_ACTIVE_SID 0x0Fu
#define DOIP_SOADIFTXCONFIRMATION_SID 0x40u
#define DOIP_SOADIFRXINDICATION_SID 0x42u
#define DOIP_SOADTPCOPYTXDATA_SID 0x43u
#define DOIP_SOADTPCOPYRXDATA_SID 0x44u
#define DOIP_SOADTPRXINDICATION_SID 0x45u
#define DOIP_SOADTPSTARTOFRECEPTION_SID 0x46u
#define DOIP_SOADTPTXCONFIRMATION_SID 0x48u
#define DOIP_IFTRANSMIT_SID 0x49u
#define DOIP_IFCANCELTRANSMIT_SID 0x4Au
#define DOIP_BYTEORDER_SID 0x81u
#define DOIP_CONNECTION_SID 0x82u
#define DOIP_TCPCONNECTION_SID 0x83u
#define DOIP_UDPCONNECTION_SID 0x84u
#define DOIP_ROUTINGACTIVATION_SID 0x85u

// Development error codes.
#define DOIP_E_UNINIT 0x01u
#define DOIP_E_PARAM_POINTER 0x02u
#define DOIP_E_INVALID_PDU_SDU_ID 0x03u
#define DOIP_E_INVALID_PARAMETER 0x04u
#define DOIP_E_ACTIVATION_LINE 0x30u
#define DOIP_E_NO_RESOURCE 0xFDu
#define DOIP_E_UNEXPECTED_STATE 0xFEu
#define DOIP_E_INVALID_INDEX 0xFFu

typedef struct DoIP_ConfigType_s DoIP_ConfigType;

extern "C" {
// Cyclic work, called from the 10 ms task.
void DoIP_MainFunction(void);
// The activation line switched to active (1) or inactive (0).
void DoIP_ActivationLineSwitchActive(void);
void DoIP_ActivationLineSwitchInactive(void);
// Initialisation (null: this ECU's tables) and the version service.
void DoIP_Init(const DoIP_ConfigType* ConfigPtr);
void DoIP_GetVersionInfo(Std_VersionInfoType* versioninfo);
// Called by the PDU router.
Std_ReturnType DoIP_TpTransmit(PduIdType DoIPPduRTxId, const PduInfoType* DoIPPduRTxInfoPtr);
Std_ReturnType DoIP_TpCancelTransmit(PduIdType DoIPPduRTxId);
Std_ReturnType DoIP_TpCancelReceive(PduIdType DoIPPduRRxId);
Std_ReturnType DoIP_IfTransmit(PduIdType id, const PduInfoType* info);
Std_ReturnType DoIP_IfCancelTransmit(PduIdType id);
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
