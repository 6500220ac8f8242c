// This ECU's J1939 request manager: node 0 (address 0xD4) on J1939 network 8;
// users Com, the network management (Address Claimed requests) and the J1939
// diagnostics; acknowledgements go out on router PDU 0.
#include "J1939Rm.h"

#include "J1939Dcm.h"
#include "J1939Nm.h"

const J1939Rm_NodeConstType J1939Rm_NodeConfigData_acst[] = {{0xD4u}};

const J1939Rm_UserConstType J1939Rm_UserConfigData_acst[] = {
    {nullptr, J1939RM_USER_COM, 0u, TRUE, FALSE},
    {J1939Nm_RequestIndication, J1939RM_USER_J1939NM, 0u, TRUE, FALSE},
    {J1939Dcm_RequestIndication, J1939RM_USER_J1939DCM, 0u, TRUE, TRUE},
};

const J1939Rm_ChannelConstType J1939Rm_ChannelConfigData_cs[] = {{0u, 8u}};
const boolean J1939Rm_NodeChannelConfigData_ab[][J1939RM_MAX_NODES] = {{TRUE}};

const J1939Rm_PGNConstType J1939Rm_RqstPgnList[] = {{0x1000u, 1u, 0u}, {0xDF00u, 1u, 1u}, {0xFECCu, 1u, 2u}};
const J1939Rm_RqstPgnToUserTableType J1939Rm_RqstPgnToUserList[] = {{0u, 61u}, {2u, J1939RM_NO_PDU}, {2u, J1939RM_NO_PDU}};
const uint8 J1939Rm_NmUserConfigData_acst[] = {1u};

const J1939Rm_PduMappingTableType J1939Rm_RxPduMappingTable_acst[] = {{0u, TRUE}, {0u, FALSE}};
const J1939Rm_PduMappingTableType J1939Rm_TxPduMappingTable_acst[] = {{0u, TRUE}, {0u, FALSE}};

const uint8 J1939Rm_NumNodes = 1u;
const uint8 J1939Rm_NumUsers = 3u;
const uint8 J1939Rm_NumChannels = 1u;
const uint8 J1939Rm_NumRqstPgns = 3u;
const uint8 J1939Rm_NumNmUsers = 1u;
const PduIdType J1939Rm_NumRxPdus = 2u;
const PduIdType J1939Rm_NumTxPdus = 2u;
