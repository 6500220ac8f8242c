// The communication manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComM_Types.h"

// Defines the calls and values through which users, diagnostics, network management and the OS
// tasks work with the communication channels. Indications and diagnostic requests leave marks, and
// the cyclic channel functions turn these into state changes, so their effect shows in
// ComM_GetState only after the channel has run. ComM_Init has to come first; until then
// ComM_GetState, for example, returns COMM_E_UNINIT.
typedef struct ComM_ConfigType_s ComM_ConfigType;

#define COMM_MODULE_ID 12u
#define COMM_INSTANCE_ID 0u

// Results beside E_OK and E_NOT_OK.
#define COMM_E_MODE_LIMITATION 2u
// A return value, whereas COMM_E_NOT_INITED goes into the error report; ComM_GetState uses both
// for the same failure.
#define COMM_E_UNINIT 3u

// Development error ids.
#define COMM_E_NOT_INITED 1u
// Shares the number 2 with COMM_E_MODE_LIMITATION, so error ids and results must not be compared
// with each other.
#define COMM_E_WRONG_PARAMETERS 2u
// Reported when a bus state manager answers a mode request with E_NOT_OK.
#define COMM_E_ERROR_IN_PROV_SERVICE 3u
#define COMM_E_CNTR_UNDERFLW 4u

// Service ids.
#define COMM_DEINIT_APIID 0x02u
#define COMM_GETSTATUS_APIID 0x03u
#define COMM_GETINHIBITIONSTATUS_APIID 0x04u
#define COMM_REQUESTCOMMODE_APIID 0x05u
#define COMM_GETMAXCOMMODE_APIID 0x06u
#define COMM_GETREQUESTEDCOMMODE_APIID 0x07u
#define COMM_GETCURRENTCOMMODE_APIID 0x08u
#define COMM_LIMITTONOCOMMODE_APIID 0x0Bu
#define COMM_READINHIBITCOUNTER_APIID 0x0Du
#define COMM_RESETINHIBITCOUNTER_APIID 0x0Eu
#define COMM_SETECUGROUPCLASS_APIID 0x0Fu
#define COMM_NM_NETWORKSTARTINDICATION_APIID 0x15u
#define COMM_NM_NETWORKMODE_APIID 0x18u
#define COMM_NM_PREPAREBUSSLEEPMODE_APIID 0x19u
#define COMM_NM_BUSSLEEPMODE_APIID 0x1Au
#define COMM_NM_RESTARTINDICATION_APIID 0x1Bu
#define COMM_DCM_ACTIVEDIAGNOSTIC_APIID 0x1Fu
#define COMM_DCM_INACTIVEDIAGNOSTIC_APIID 0x20u
#define COMM_COMMUNICATIONALLOWED_APIID 0x29u
#define COMM_ECUM_WAKEUPINDICATION_APIID 0x2Au
#define COMM_BUSSM_MODEINDICATION_APIID 0x33u
#define COMM_GETSTATE_APIID 0x34u
#define COMM_PNC_CHANNELINTERFACE_APIID 0x37u
#define COMM_MAINFNC_APIID 0x60u

// State of a channel's state machine.
typedef uint8 ComM_StateType;
#define COMM_NO_COM_NO_PENDING_REQUEST 0u
// A request is present, but the channel waits for ComM_CommunicationAllowed; its mode is still no
// communication.
#define COMM_NO_COM_REQUEST_PENDING 1u
#define COMM_FULL_COM_NETWORK_REQUESTED 2u
// Has the same mode as the state above, so moving between the two asks the bus for no new mode.
#define COMM_FULL_COM_READY_SLEEP 3u
// Entered from ready sleep when network management announces the coming bus sleep.
#define COMM_SILENT_COM 4u

typedef uint8 ComM_InitStatusType;
#define COMM_UNINIT 0u
#define COMM_INIT 1u

// Bit 0: wake-up inhibition; bit 1: limited to no communication.
typedef uint8 ComM_InhibitionStatusType;
#define COMM_MASK_PREVENTWAKEUP 0x01u
// Blocks a channel's user requests only if the ECU group classification has this bit too;
// diagnostic and partial-network requests still count.
#define COMM_MASK_LIMITTONOCOM 0x02u

extern "C" {
// Cyclic work, called from the OS task bodies.
void ComM_MainFunction_ComMChannel_0(void);
void ComM_MainFunction_ComMChannel_1(void);
void ComM_MainFunction_ComMChannel_2(void);
void ComM_MainFunction_ComMChannel_CAN0(void);
void ComM_MainFunction_ComMChannel_CAN1(void);
void ComM_MainFunction_ComMChannel_Eth_NVLAN(void);
void ComM_MainFunction_ComMChannel_Eth_VLAN(void);
void ComM_MainFunction_ComMChannel_FR(void);
void ComM_MainFunction_ComMChannel_J1939_Can0(void);
void ComM_MainFunction_ComMChannel_LIN0(void);
void ComM_MainFunction_ComMChannel_ZURU_Eth_0_VLAN(void);
void ComM_MainFunc_PNC_ComMPnc_0(void);
// Initialisation and the services other modules call.
void ComM_Init(const ComM_ConfigType* ConfigPtr);
void ComM_EcuM_WakeUpIndication(NetworkHandleType Channel);
Std_ReturnType ComM_GetCurrentComMode(ComM_UserHandleType User, ComM_ModeType* ComMode);
Std_ReturnType ComM_RequestComMode(ComM_UserHandleType User, ComM_ModeType ComMode);
// Gates the step from a pending request to full communication; withdrawing it does not end full
// communication already reached.
void ComM_CommunicationAllowed(NetworkHandleType Channel, boolean Allowed);
void ComM_Nm_NetworkStartIndication(NetworkHandleType Channel);
void ComM_Nm_NetworkMode(NetworkHandleType Channel);
void ComM_Nm_PrepareBusSleepMode(NetworkHandleType Channel);
void ComM_Nm_BusSleepMode(NetworkHandleType Channel);
void ComM_Nm_TransmissionFailure(NetworkHandleType Channel);
void ComM_Nm_NetworkTimeoutException(NetworkHandleType Channel);
void ComM_Nm_RestartIndication(NetworkHandleType Channel);

// Takes effect only if all channels are at rest without a request. There is no result, so ask
// ComM_GetStatus afterwards.
void ComM_DeInit(void);
Std_ReturnType ComM_GetState(NetworkHandleType Channel, ComM_StateType* State);
// Writes the status even when it returns COMM_E_UNINIT.
Std_ReturnType ComM_GetStatus(ComM_InitStatusType* Status);
// Keeps the channel requested until the inactive call; the calls are not counted, so one inactive
// call ends several active ones.
void ComM_DCM_ActiveDiagnostic(NetworkHandleType Channel);
void ComM_DCM_InactiveDiagnostic(NetworkHandleType Channel);
// Mode indication of a bus state manager: checked only, the mode is polled.
void ComM_BusSM_ModeIndication(NetworkHandleType Channel, ComM_ModeType* ComMode);

// Users, inhibition and partial networks.
Std_ReturnType ComM_GetMaxComMode(ComM_UserHandleType User, ComM_ModeType* ComMode);
Std_ReturnType ComM_GetRequestedComMode(ComM_UserHandleType User, ComM_ModeType* ComMode);
Std_ReturnType ComM_LimitChannelToNoComMode(NetworkHandleType Channel, boolean Status);
Std_ReturnType ComM_LimitECUToNoComMode(boolean Status);
Std_ReturnType ComM_GetInhibitionStatus(NetworkHandleType Channel, ComM_InhibitionStatusType* Status);
Std_ReturnType ComM_ReadInhibitCounter(uint16* CounterValue);
Std_ReturnType ComM_ResetInhibitCounter(void);
Std_ReturnType ComM_SetECUGroupClassification(ComM_InhibitionStatusType Status);
void ComM_MainFunc_PNC_ComMPnc_1(void);
void ComM_MainFunc_PNC_ComMPnc_2(void);
// Reception notifications of the partial-network request bits.
void ComM_EIRACallBack_COMM_BUS_TYPE_CAN(void);
void ComM_EIRACallBack_COMM_BUS_TYPE_ETH(void);
void ComM_EIRACallBack_COMM_BUS_TYPE_FR(void);
void ComM_ERACallBack_ComMChannel_CAN0(void);
}
