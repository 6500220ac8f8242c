// The CAN interface: the services that other modules call.
#pragma once

#include "Can_GeneralTypes.h"
#include "ComStack_Types.h"
#include "EcuM_Types.h"

// Declares what other modules call to send CAN frames, switch controllers, channels and
// transceivers and check for wake-ups, together with the up-calls through which the drivers report
// back. CanIf_Init comes first, although CanIf_ChangeBaudrate may precede it; then
// CanIf_SetControllerMode starts a controller and CanIf_SetPduMode opens its channel, and
// CanIf_Transmit refuses frames until both are done. The configuration type stays incomplete here,
// so callers can pass a pointer to it without knowing its layout.
typedef struct CanIf_ConfigType_s CanIf_ConfigType;

#define CANIF_MODULE_ID 60u
#define CANIF_INSTANCE_ID 1u

// Service ids for the development error tracer.
#define CANIF_SID_INIT 1u
#define CANIF_SID_SET_CONTROLLER_MODE 3u
#define CANIF_SID_GET_CONTROLLER_MODE 4u
#define CANIF_SID_TRANSMIT 5u
#define CANIF_SID_SET_PDU_MODE 9u
#define CANIF_SID_GET_PDU_MODE 10u
#define CANIF_SID_SET_TRCV_MODE 13u
#define CANIF_SID_GET_TRCV_MODE 14u
#define CANIF_SID_GET_TRCV_WAKEUP_REASON 15u
#define CANIF_SID_SET_TRCV_WAKEUP_MODE 16u
#define CANIF_SID_CHECK_WAKEUP 17u
#define CANIF_SID_TX_CONFIRMATION 19u
#define CANIF_SID_RX_INDICATION 20u
#define CANIF_SID_CONTROLLER_BUSOFF 22u
#define CANIF_SID_CONTROLLER_MODE_INDICATION 23u
#define CANIF_SID_TRCV_MODE_INDICATION 24u
#define CANIF_SID_GET_TX_CONFIRMATION_STATE 25u
#define CANIF_SID_CHECK_BAUDRATE 26u
#define CANIF_SID_CHANGE_BAUDRATE 27u
#define CANIF_SID_RETURN_TX_PDU_ID 28u
#define CANIF_SID_RETURN_RX_PDU_ID 29u

// Development errors.
#define CANIF_E_PARAM_CANID 10u
#define CANIF_E_PARAM_DLC 11u
#define CANIF_E_PARAM_HRH 12u
#define CANIF_E_PARAM_CONTROLLER 14u
// Reported for a controller out of range by the mode getters, CanIf_SetControllerMode, the
// confirmation-state query and the baud-rate services; CanIf_SetPduMode and the driver's bus-off
// and mode indications report CANIF_E_PARAM_CONTROLLER instead.
#define CANIF_E_PARAM_CONTROLLERID 15u
#define CANIF_E_PARAM_WAKEUPSOURCE 16u
#define CANIF_E_PARAM_TRCV 17u
#define CANIF_E_PARAM_TRCVMODE 18u
#define CANIF_E_PARAM_TRCVWAKEUPMODE 19u
#define CANIF_E_PARAM_POINTER 20u
#define CANIF_E_UNINIT 30u
#define CANIF_E_INVALID_TXPDUID 50u
#define CANIF_E_NOK_NOSUPPORT 61u
#define CANIF_E_DATA_LENGTH_MISMATCH 62u
#define CANIF_E_INVALID_DLC 63u
#define CANIF_E_STOPPED 64u
#define CANIF_E_NOT_SLEEP 65u

extern "C" {
// The tables are linked in, so ConfigPtr is not read and may be null. Each controller ends up
// stopped with its channel offline.
void CanIf_Init(const CanIf_ConfigType* ConfigPtr);
void CanIf_DeInit(void);

// Transmission and its buffer.
Std_ReturnType CanIf_Transmit(PduIdType CanTxPduId, const PduInfoType* PduInfoPtr);
void CanIf_WriteTxBuffer(PduIdType CanTxPduId, const PduInfoType* PduInfoPtr);
// CANIF_TRANSMIT drops the controller's stored frames and frees their transmit groups; another
// BufferType changes nothing.
void CanIf_ClearBuffer(uint8 Controller, uint8 BufferType);
void CanIf_ClearTxChannelBuffer(uint8 Controller);
Std_ReturnType CanIf_ReturnTxPduId(PduIdType CanIfTxTargetPduId, PduIdType* CanIfTxPduIdPtr);
void CanIf_ResetDynamicTxId(PduIdType CanTxPduId);
Std_ReturnType CanIf_ReturnRxPduId(PduIdType CanIfRxTargetPduId, PduIdType* CanIfRxPduIdPtr);

// Controller, PDU channel, transceiver, wake-up and baud-rate services.
Std_ReturnType CanIf_SetControllerMode(uint8 Controller, CanIf_ControllerModeType ControllerMode);
Std_ReturnType CanIf_GetControllerMode(uint8 Controller, CanIf_ControllerModeType* ControllerModePtr);
Std_ReturnType CanIf_SetPduMode(uint8 Controller, CanIf_PduSetModeType PduModeRequest);
Std_ReturnType CanIf_GetPduMode(uint8 Controller, CanIf_PduGetModeType* PduModePtr);
CanIf_NotifStatusType CanIf_GetTxConfirmationState(uint8 ControllerId);
Std_ReturnType CanIf_CheckBaudrate(uint8 Controller, const uint32 dBaudRate_u32);
Std_ReturnType CanIf_ChangeBaudrate(uint8 Controller, const uint32 dBaudRate_u32);
Std_ReturnType CanIf_SetTrcvMode(uint8 TransceiverId, CanTrcv_TrcvModeType TransceiverMode);
// The pointer comes first here, unlike in the other transceiver services.
Std_ReturnType CanIf_GetTrcvMode(CanTrcv_TrcvModeType* TransceiverModePtr, uint8 TransceiverId);
Std_ReturnType CanIf_GetTrcvWakeupReason(uint8 TransceiverId,
                                         CanTrcv_TrcvWakeupReasonType* TrcvWuReasonPtr);
Std_ReturnType CanIf_SetTrcvWakeupMode(uint8 TransceiverId,
                                       CanTrcv_TrcvWakeupModeType TrcvWakeupMode);
Std_ReturnType CanIf_CheckWakeup(EcuM_WakeupSourceType WakeupSource);

// Up-calls of the CAN and CAN transceiver drivers.
void CanIf_RxIndication(Can_HwHandleType Hrh, Can_IdType CanId, uint8 CanDlc,
                        const uint8* CanSduPtr);
// Sends the next waiting frame of the same group, lowest PDU id first, before the upper layer is
// told of this confirmation.
void CanIf_TxConfirmation(PduIdType CanTxPduId);
void CanIf_ControllerBusOff(uint8 Controller);
void CanIf_ControllerModeIndication(uint8 Controller, CanIf_ControllerModeType ControllerMode);
void CanIf_ControllerErrorPassive(uint8 Controller);
void CanIf_TrcvModeIndication(uint8 Transceiver, CanTrcv_TrcvModeType TransceiverMode);
}
