// The UDP network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "NmStack_Types.h"

typedef struct UdpNm_ConfigType_s UdpNm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void UdpNm_MainFunction_0(void);
// Initialisation and the services other modules call.
void UdpNm_Init(const UdpNm_ConfigType* ConfigPtr);
Std_ReturnType UdpNm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Std_ReturnType UdpNm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Std_ReturnType UdpNm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Std_ReturnType UdpNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr);
Std_ReturnType UdpNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr);
Std_ReturnType UdpNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Std_ReturnType UdpNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr);
Std_ReturnType UdpNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr);
}
