// The generic network-management interface: requests of the communication
// manager go to the bus network management of the channel, indications of the
// bus network managements go back to the communication manager.
#pragma once

#include "NmStack_Types.h"

// Declares the C interface that sits between the communication manager and the bus network
// managements. Requests return a result and report failed checks to Det under the module id, the
// service's own id and one of the two error codes. Indications return nothing, and one for a
// handle without network management is dropped without a report. Every call names its network by
// handle, which the implementation maps to a channel and its bus type.
#define NM_MODULE_ID 29u

#define NM_SID_PASSIVESTARTUP 0x01u
#define NM_SID_NETWORKREQUEST 0x02u
#define NM_SID_NETWORKRELEASE 0x03u
#define NM_SID_DISABLECOMMUNICATION 0x04u
#define NM_SID_ENABLECOMMUNICATION 0x05u
#define NM_SID_GETUSERDATA 0x07u
#define NM_SID_GETPDUDATA 0x08u
#define NM_SID_CHECKREMOTESLEEPINDICATION 0x0Du
#define NM_SID_GETSTATE 0x0Eu

// Covers both a handle beyond the table and one inside it that is mapped to no channel.
#define NM_E_HANDLE_UNDEF 1u
#define NM_E_PARAM_POINTER 2u

extern "C" {
void Nm_Init(void);

Nm_ReturnType Nm_PassiveStartUp(const NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_NetworkRequest(const NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_NetworkRelease(const NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_DisableCommunication(const NetworkHandleType NetworkHandle);
Nm_ReturnType Nm_EnableCommunication(const NetworkHandleType NetworkHandle);
// The pointer is declared const, yet the bus network management receives it as a writable output
// buffer. The same holds for the other data services below.
Nm_ReturnType Nm_GetUserData(const NetworkHandleType NetworkHandle, const uint8* nmUserDataPtr);
Nm_ReturnType Nm_GetPduData(const NetworkHandleType NetworkHandle, const uint8* nmPduData);
Nm_ReturnType Nm_CheckRemoteSleepIndication(const NetworkHandleType NetworkHandle,
                                            const boolean* nmRemoteSleepIndPtr);
Nm_ReturnType Nm_GetState(const NetworkHandleType NetworkHandle, const Nm_StateType* nmStatePtr,
                          const Nm_ModeType* nmModePtr);

// Indications of the bus network managements.
void Nm_NetworkStartIndication(const NetworkHandleType NetworkHandle);
void Nm_NetworkMode(const NetworkHandleType NetworkHandle);
void Nm_PrepareBusSleepMode(const NetworkHandleType NetworkHandle);
void Nm_BusSleepMode(const NetworkHandleType NetworkHandle);
void Nm_TxTimeoutException(const NetworkHandleType NetworkHandle);
void Nm_NetworkTimeoutException(const NetworkHandleType NetworkHandle);
void Nm_RemoteSleepIndication(const NetworkHandleType NetworkHandle);
void Nm_RemoteSleepCancellation(const NetworkHandleType NetworkHandle);
void Nm_PduRxIndication(const NetworkHandleType NetworkHandle);
// Takes both states because the transition, not just the new state, decides whether the
// communication manager is told.
void Nm_StateChangeNotification(const NetworkHandleType nmNetworkHandle,
                                const Nm_StateType nmPreviousState,
                                const Nm_StateType nmCurrentState);
}
