// The FlexRay network management: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "NmStack_Types.h"

typedef struct FrNm_ConfigType_s FrNm_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void FrNm_MainFunction_0(void);
void FrNm_MainFunctionTx_0(void);
void FrNm_SyncLossProc_0(void);
// Initialisation and the services other modules call.
void FrNm_Init(const FrNm_ConfigType* ConfigPtr);
Std_ReturnType FrNm_NetworkRelease(NetworkHandleType nmNetworkHandle);
Std_ReturnType FrNm_NetworkRequest(NetworkHandleType nmNetworkHandle);
Std_ReturnType FrNm_PassiveStartUp(NetworkHandleType nmNetworkHandle);
Std_ReturnType FrNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr);
Std_ReturnType FrNm_DisableCommunication(NetworkHandleType nmNetworkHandle);
Std_ReturnType FrNm_EnableCommunication(NetworkHandleType nmNetworkHandle);
Std_ReturnType FrNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr);
Std_ReturnType FrNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr);
Std_ReturnType FrNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr);
void FrNm_GetVersionInfo(Std_VersionInfoType* versioninfo);
// Called by the CAN interface and the PDU router.
Std_ReturnType FrNm_Transmit(PduIdType FrNmTxPduId, const PduInfoType* FrNmSduPtr);
// Called by the FlexRay interface and state manager.
void FrNm_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
void FrNm_TxConfirmation(PduIdType TxPduId);
Std_ReturnType FrNm_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
void FrNm_StartupError(NetworkHandleType NetworkHandle);
}
