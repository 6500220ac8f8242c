// The CAN network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "NmStack_Types.h"

typedef struct CanNm_ConfigType_s CanNm_ConfigType;

#define CANNM_VENDOR_ID 0x7FFFu
#define CANNM_MODULE_ID 31u
#define CANNM_SW_MAJOR_VERSION 3u
#define CANNM_SW_MINOR_VERSION 0u
#define CANNM_SW_PATCH_VERSION 0u

extern "C" {
// Cyclic work, called from the OS task bodies.
void CanNm_MainFunction(void);
// Initialisation and the services other modules call.
void CanNm_Init(const CanNm_ConfigType* ConfigPtr);
// Services on a network handle, called through the generic NM interface.
Nm_ReturnType CanNm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Nm_ReturnType CanNm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Nm_ReturnType CanNm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Nm_ReturnType CanNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr);
Nm_ReturnType CanNm_DisableCommunication(NetworkHandleType nmNetworkHandle);
Nm_ReturnType CanNm_EnableCommunication(NetworkHandleType nmNetworkHandle);
Nm_ReturnType CanNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr);
Nm_ReturnType CanNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Nm_ReturnType CanNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr);
Nm_ReturnType CanNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr);
// The CAN interface's entries (no CAN interface PDU is routed to them here).
void CanNm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void CanNm_TxConfirmation(PduIdType TxPduId);
Std_ReturnType CanNm_Transmit(PduIdType CanNmTxPduId, const PduInfoType* PduInfoPtr);
void CanNm_GetVersionInfo(Std_VersionInfoType* VersionInfo);
}
