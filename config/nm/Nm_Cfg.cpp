// The network-management interface's configuration of this ECU.
#include "CanNm.h"
#include "FrNm.h"
#include "J1939Nm.h"
#include "Nm_Cfg.h"
#include "UdpNm.h"

extern "C" {

// Indexed by network handle; the value is the row in Nm_ConfData_cs. Handle 7 gives 3, the FlexRay
// row, whose own handle is 7 again; both directions must be kept in step. Handles 0, 1, 2 and 6
// have no channel, and handles above 8 lie outside the table.
const NetworkHandleType Nm_HandleTable[NM_CFG_NUM_HANDLES] = {0xFFu, 0xFFu, 0xFFu, 0u, 1u,
                                                              2u,    0xFFu, 3u,    4u};

// Only the handle and the bus vary; every channel is active, with a shutdown delay of 0.
#define NM_CFG_CHANNEL(handle, bus) {0u, bus, NM_ACTIVE_CHANNEL, 0xFFu, handle, FALSE, FALSE}
// The row order is the NM channel number, not the bus type: the UDP channel is row 2 but has bus
// type 3.
const Nm_ConfigType Nm_ConfData_cs[NM_CFG_NUM_CHANNELS] = {
    NM_CFG_CHANNEL(3u, NM_BUS_TYPE_CAN),  // ComMChannel_CAN0
    NM_CFG_CHANNEL(4u, NM_BUS_TYPE_CAN),  // ComMChannel_CAN1
    NM_CFG_CHANNEL(5u, NM_BUS_TYPE_UDP),  // ComMChannel_Eth_NVLAN
    NM_CFG_CHANNEL(7u, NM_BUS_TYPE_FR),   // ComMChannel_FR
    NM_CFG_CHANNEL(8u, NM_BUS_TYPE_J1939),  // ComMChannel_J1939_Can0
};
#undef NM_CFG_CHANNEL

// Indexed by bus type, so the rows must stay in the order CAN, FlexRay, J1939, UDP. No entry is
// null: a service that a bus lacks is filled with a dummy, and the caller gets NM_E_NOT_OK instead
// of jumping through a null pointer. J1939 offers only release, request, passive start-up and the
// state query.
const Nm_BusNmApiType Nm_BusNmApi[NM_CFG_NUM_BUS_TYPES] = {
    {CanNm_NetworkRelease, CanNm_NetworkRequest, CanNm_PassiveStartUp,
     Nm_DummyRequestBusSynchronization, CanNm_CheckRemoteSleepIndication,
     CanNm_DisableCommunication, CanNm_EnableCommunication, Nm_DummyGetLocalNodeIdentifier,
     Nm_DummyGetNodeIdentifier, CanNm_GetPduData, CanNm_GetState, CanNm_GetUserData,
     Nm_DummyRepeatMessageRequest, CanNm_SetUserData, Nm_DummySetSleepReadyBit},
    {FrNm_NetworkRelease, FrNm_NetworkRequest, FrNm_PassiveStartUp,
     Nm_DummyRequestBusSynchronization, FrNm_CheckRemoteSleepIndication,
     FrNm_DisableCommunication, FrNm_EnableCommunication, Nm_DummyGetLocalNodeIdentifier,
     Nm_DummyGetNodeIdentifier, FrNm_GetPduData, FrNm_GetState, FrNm_GetUserData,
     Nm_DummyRepeatMessageRequest, Nm_DummySetUserData, Nm_DummySetSleepReadyBit},
    {J1939Nm_NetworkRelease, J1939Nm_NetworkRequest, J1939Nm_PassiveStartUp,
     Nm_DummyRequestBusSynchronization, Nm_DummyCheckRemoteSleepIndication,
     Nm_DummyDisableCommunication, Nm_DummyEnableCommunication, Nm_DummyGetLocalNodeIdentifier,
     Nm_DummyGetNodeIdentifier, Nm_DummyGetPduData, J1939Nm_GetState, Nm_DummyGetUserData,
     Nm_DummyRepeatMessageRequest, Nm_DummySetUserData, Nm_DummySetSleepReadyBit},
    {UdpNm_NetworkRelease, UdpNm_NetworkRequest, UdpNm_PassiveStartUp,
     Nm_DummyRequestBusSynchronization, UdpNm_CheckRemoteSleepIndication,
     Nm_DummyDisableCommunication, Nm_DummyEnableCommunication, Nm_DummyGetLocalNodeIdentifier,
     Nm_DummyGetNodeIdentifier, UdpNm_GetPduData, UdpNm_GetState, UdpNm_GetUserData,
     Nm_DummyRepeatMessageRequest, UdpNm_SetUserData, Nm_DummySetSleepReadyBit},
};

// The first and last entries are null, so a caller has to test them before use. Cancellation comes
// before indication; both have the same signature, so a swap would still compile.
const Nm_UserCallbackType Nm_UserCallbacks = {nullptr, TestNm_RemoteSleepCancellation,
                                              TestNm_RemoteSleepIndication, nullptr};

Nm_ReturnType Nm_DummyRequestBusSynchronization(NetworkHandleType) { return NM_E_NOT_OK; }
// Leaves the caller's boolean unwritten, so only the return value tells that there is no answer.
Nm_ReturnType Nm_DummyCheckRemoteSleepIndication(NetworkHandleType, boolean*) {
  return NM_E_NOT_OK;
}
Nm_ReturnType Nm_DummyDisableCommunication(NetworkHandleType) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummyEnableCommunication(NetworkHandleType) { return NM_E_NOT_OK; }
// The node id is not written either; a caller must not use its variable after NM_E_NOT_OK.
Nm_ReturnType Nm_DummyGetLocalNodeIdentifier(NetworkHandleType, uint8*) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummyGetNodeIdentifier(NetworkHandleType, uint8*) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummyGetPduData(NetworkHandleType, uint8*) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummyGetUserData(NetworkHandleType, uint8*) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummyRepeatMessageRequest(NetworkHandleType) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummySetUserData(NetworkHandleType, const uint8*) { return NM_E_NOT_OK; }
Nm_ReturnType Nm_DummySetSleepReadyBit(NetworkHandleType, boolean) { return NM_E_NOT_OK; }

// Empty, so a remote sleep indication ends here without any effect.
void TestNm_RemoteSleepIndication(NetworkHandleType) {}
void TestNm_RemoteSleepCancellation(NetworkHandleType) {}

}  // extern "C"
