// The service discovery: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "Sd_Types.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct Sd_ConfigType_s Sd_ConfigType;

#define SD_MODULE_ID 171u
#define SD_VENDOR_ID 0x7FFFu

// Development errors and the service ids they are reported with.
#define SD_E_NOT_INITIALIZED 1u
#define SD_E_PARAM_POINTER 2u
#define SD_E_INV_MODE 3u
#define SD_E_INV_ID 4u
#define SD_E_INIT_FAILED 5u

#define SD_SID_INIT 1u
#define SD_SID_GETVERSIONINFO 2u
#define SD_SID_LOCALIPADDRCHG 5u
#define SD_SID_MAINFUNCTION 6u
#define SD_SID_SERVERSETSTATE 7u
#define SD_SID_CLIENTSETSTATE 8u
#define SD_SID_CONSUMEDSETSTATE 9u
#define SD_SID_RXINDICATION 0x42u

extern "C" {
// This ECU's configuration set, the one Sd_Init accepts.
extern const Sd_ConfigType Sd_ConfigSet;

// Cyclic work, called from the OS task bodies.
void Sd_MainFunction(void);
// Initialisation and the services other modules call.
void Sd_Init(const Sd_ConfigType* ConfigPtr);
void Sd_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr);
Std_ReturnType Sd_ServerServiceSetState(uint16 SdServerServiceHandleId,
                                        Sd_ServerServiceSetStateType ServerServiceState);
Std_ReturnType Sd_ClientServiceSetState(uint16 ClientServiceHandleId, Sd_ClientServiceSetStateType ClientServiceState);
Std_ReturnType Sd_ConsumedEventGroupSetState(uint16 ConsumedEventGroupHandleId,
                                             Sd_ConsumedEventGroupSetStateType ConsumedEventGroupState);
// The project's start-up requests of the Ethernet channels and services.
void Sd_BswM_Stubs_start(void);
void Sd_BswM_Stubs_stop(void);
void Sd_BswM_Stubs_init(void);
void Sd_BswM_Stubs_main(void);
void BswM_Stub_TCP_Closed(uint16 lSocketId_u16);
// Called by the socket adaptor.
void Sd_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void Sd_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode);
void Sd_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State);
}
