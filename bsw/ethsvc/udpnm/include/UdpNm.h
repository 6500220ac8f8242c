// The UDP network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "NmStack_Types.h"

typedef struct UdpNm_ConfigType_s UdpNm_ConfigType;

#define UDPNM_VENDOR_ID 0x7FFFu
#define UDPNM_MODULE_ID 33u
#define UDPNM_SW_MAJOR_VERSION 3u
#define UDPNM_SW_MINOR_VERSION 0u
#define UDPNM_SW_PATCH_VERSION 0u

extern "C" {
// Cyclic work, called from the OS task bodies: channel 0's main function.
void UdpNm_MainFunction_0(void);
void UdpNm_MainFunction(uint8 channel);
// Initialisation and the services other modules call.
void UdpNm_Init(const UdpNm_ConfigType* UdpNmConfigPtr);
// Services on a network handle, called through the generic NM interface.
Nm_ReturnType UdpNm_NetworkRelease(NetworkHandleType nmChannelHandle);
Nm_ReturnType UdpNm_NetworkRequest(NetworkHandleType nmChannelHandle);
Nm_ReturnType UdpNm_PassiveStartUp(NetworkHandleType nmChannelHandle);
Nm_ReturnType UdpNm_CheckRemoteSleepIndication(NetworkHandleType nmChannelHandle, boolean* nmRemoteSleepIndPtr);
Nm_ReturnType UdpNm_GetPduData(NetworkHandleType nmChannelHandle, uint8* nmPduDataPtr);
Nm_ReturnType UdpNm_GetState(NetworkHandleType nmChannelHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Nm_ReturnType UdpNm_GetUserData(NetworkHandleType nmChannelHandle, uint8* nmUserDataPtr);
Nm_ReturnType UdpNm_SetUserData(NetworkHandleType nmChannelHandle, const uint8* nmUserDataPtr);
void UdpNm_GetVersionInfo(Std_VersionInfoType* versioninfo);
// The socket adaptor's entries (no socket-adaptor PDU is routed to them here).
void UdpNm_SoAdIfRxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void UdpNm_SoAdIfTxConfirmation(PduIdType TxPduId);
}
