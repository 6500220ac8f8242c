// The CAN network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "NmStack_Types.h"

typedef struct CanNm_ConfigType_s CanNm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanNm_MainFunction(void);
// Initialisation and the services other modules call.
void CanNm_Init(const CanNm_ConfigType* ConfigPtr);
Std_ReturnType CanNm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Std_ReturnType CanNm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Std_ReturnType CanNm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Std_ReturnType CanNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr);
Std_ReturnType CanNm_DisableCommunication(NetworkHandleType nmNetworkHandle);
Std_ReturnType CanNm_EnableCommunication(NetworkHandleType nmNetworkHandle);
Std_ReturnType CanNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr);
Std_ReturnType CanNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Std_ReturnType CanNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr);
Std_ReturnType CanNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr);
}
