// The communication manager: the services that other modules call.
#pragma once

#include "Std_Types.h"
#include "ComM_Types.h"

typedef struct ComM_ConfigType_s ComM_ConfigType;
#define COMM_E_UNINIT 3u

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
void ComM_CommunicationAllowed(NetworkHandleType Channel, boolean Allowed);
void ComM_Nm_NetworkStartIndication(NetworkHandleType Channel);
void ComM_Nm_NetworkMode(NetworkHandleType Channel);
void ComM_Nm_PrepareBusSleepMode(NetworkHandleType Channel);
void ComM_Nm_BusSleepMode(NetworkHandleType Channel);
void ComM_Nm_TransmissionFailure(NetworkHandleType Channel);
void ComM_Nm_NetworkTimeoutException(NetworkHandleType Channel);
}
