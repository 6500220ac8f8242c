// The service discovery: the services that other modules call.
#pragma once

#include "ComStack_Types.h"
#include "SoAd_Types.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

typedef struct Sd_ConfigType_s Sd_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Sd_MainFunction(void);
// Initialisation and the services other modules call.
void Sd_Init(const Sd_ConfigType* ConfigPtr);
void Sd_BswM_Stubs_start(void);
// Called by the socket adaptor.
void Sd_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void Sd_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode);
void Sd_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State);
}
