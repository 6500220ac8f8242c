// The signal-based communication module: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComStack_Types.h"
#include "Com_Types.h"

typedef struct Com_ConfigType_s Com_ConfigType;

extern "C" {
// Cyclic work, called from the OS task bodies.
void Com_MainFunctionRx(void);
void Com_MainFunctionTx(void);
void Com_MainFunctionRouteSignals(void);
// Initialisation and the services other modules call.
void Com_Init(const Com_ConfigType* ConfigPtr);
void Com_DeInit(void);
Com_StatusType Com_GetStatus(void);
uint32 Com_GetConfigurationId(void);
// I-PDU groups: the wanted state of every group in one vector.
void Com_IpduGroupControl(Com_IpduGroupVector ipduGroupVector, boolean initialize);
void Com_ReceptionDMControl(Com_IpduGroupVector ipduGroupVector);
void Com_ClearIpduGroupVector(Com_IpduGroupVector ipduGroupVector);
void Com_SetIpduGroup(Com_IpduGroupVector ipduGroupVector, Com_IpduGroupIdType IpduGroupId, boolean bitval);
// Reception: the router's indication and the receive services.
void Com_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr);
uint8 Com_ReceiveSignal(Com_SignalIdType SignalId, void* SignalDataPtr);
uint8 Com_ReceiveDynSignal(Com_SignalIdType SignalId, void* SignalDataPtr, uint16* LengthPtr);
uint8 Com_ReceiveSignalGroup(Com_SignalGroupIdType SignalGroupId);
void Com_ReceiveShadowSignal(Com_SignalIdType SignalId, void* SignalDataPtr);
uint8 Com_ReceiveSignalGroupArray(Com_SignalGroupIdType SignalGroupId, uint8* SignalGroupArrayPtr);
uint8 Com_ReadRxIPduLength(PduIdType ComRxPduId, PduLengthType* RxIPduLengthPtr);
// Transmission: the send services.
uint8 Com_SendSignal(Com_SignalIdType SignalId, const void* SignalDataPtr);
uint8 Com_SendDynSignal(Com_SignalIdType SignalId, const void* SignalDataPtr, uint16 Length);
void Com_UpdateShadowSignal(Com_SignalIdType SignalId, const void* SignalDataPtr);
uint8 Com_SendSignalGroup(Com_SignalGroupIdType SignalGroupId);
uint8 Com_SendSignalGroupArray(Com_SignalGroupIdType SignalGroupId, const uint8* SignalGroupArrayPtr);
uint8 Com_InvalidateSignal(Com_SignalIdType SignalId);
void Com_InvalidateShadowSignal(Com_SignalIdType SignalId);
uint8 Com_InvalidateSignalGroup(Com_SignalGroupIdType SignalGroupId);
void Com_TriggerIPDUSend(PduIdType PduId);
Std_ReturnType Com_TriggerIPDUSendWithMetaData(PduIdType PduId, uint8* MetaData);
void Com_SwitchIpduTxMode(PduIdType PduId, boolean Mode);
boolean Com_IsTxScheduled(PduIdType ComTxPduId, uint16 ComCallerTaskCycle);
// The router's transmit-side entries.
void Com_TxConfirmation(PduIdType TxPduId);
Std_ReturnType Com_TriggerTransmit(PduIdType TxPduId, PduInfoType* PduInfoPtr);
}
