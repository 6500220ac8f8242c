// The LIN interface with its transport protocol: the services that other
// modules call.
#pragma once

#include "ComStack_Types.h"
#include "Lin_GeneralTypes.h"
#include "LinIf_Types.h"
#include "Std_Types.h"

#define LINIF_MODULE_ID 62u

typedef uint32 LinIf_WakeupSourceType;

extern "C" {
// This ECU's configuration sets, handed to the inits by the ECU start-up.
extern const LinIf_ConfigType LinIf_Config;
extern const LinTp_ConfigType LinTp_Config_VPOSTBS_Variant_Master_Complexity1;

// Cyclic work, called from the OS task bodies.
void LinIf_MainFunction_LinIfChannel_0(void);
void LinIf_MainFunction(NetworkHandleType Channel);
// Initialisation and the services other modules call.
void LinIf_Init(const LinIf_ConfigType* ConfigPtr);
void LinIf_DeInit(void);
void LinTp_Init(const LinTp_ConfigType* ConfigPtr);
void LinTp_Shutdown(void);
Std_ReturnType LinIf_ScheduleRequest(NetworkHandleType Channel, LinIf_SchHandleType Schedule);
Std_ReturnType LinIf_GotoSleep(NetworkHandleType Channel);
Std_ReturnType LinIf_Wakeup(NetworkHandleType Channel);
Std_ReturnType LinIf_SetTrcvMode(NetworkHandleType Channel, LinTrcv_TrcvModeType TransceiverMode);
Std_ReturnType LinIf_GetTrcvMode(NetworkHandleType Channel, LinTrcv_TrcvModeType* TransceiverModePtr);
Std_ReturnType LinIf_GetTrcvWakeupReason(NetworkHandleType Channel, LinIf_TrcvWakeupReasonType* TrcvWuReasonPtr);
Std_ReturnType LinIf_SetTrcvWakeupMode(NetworkHandleType Channel, LinIf_TrcvWakeupModeType LinTrcvWakeupMode);
Std_ReturnType LinIf_CheckWakeup(LinIf_WakeupSourceType WakeupSource);
Std_ReturnType LinIf_CancelTransmit(PduIdType LinTxPduId);
uint8 LinIf_GetQueStatus(NetworkHandleType Channel);
void LinIf_GetVersionInfo(Std_VersionInfoType* versioninfo);
uint8 LinIf_NetworkHandleToLocalIndex(NetworkHandleType Channel);
NetworkHandleType LinIf_LocalIndexToNetworkHandle(uint8 Index);
// Called by the PDU router.
Std_ReturnType LinIf_Transmit(PduIdType LinTxPduId, const PduInfoType* PduInfoPtr);
Std_ReturnType LinTp_Transmit(PduIdType LinTpTxSduId, const PduInfoType* LinTpTxInfoPtr);
Std_ReturnType LinTp_CancelTransmit(PduIdType LinTpTxSduId);
Std_ReturnType LinTp_CancelReceive(PduIdType LinTpRxSduId);
Std_ReturnType LinTp_ChangeParameter(PduIdType id, TPParameterType parameter, uint16 value);
void LinTp_GetVersionInfo(Std_VersionInfoType* versioninfo);
Std_ReturnType LinIf_Tp_InitChannel(NetworkHandleType Channel);
}
