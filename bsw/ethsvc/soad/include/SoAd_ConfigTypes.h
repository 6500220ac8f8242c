// The socket adaptor's configuration model: socket-connection groups, socket
// connections, Tx PDUs with their route destinations, Rx PDUs (socket routes),
// routing groups and the upper layers' callback tables.
#pragma once

#include "ComStack_Types.h"
#include "SoAd.h"
#include "SoAd_Types.h"
#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

// Describes the constant tables that drive the socket adaptor and the few RAM cells they point to.
// A Tx PDU lists its route destinations, each naming a connection or a group, and a connection
// names its group, which holds the protocol, local address and header settings. Run-time state is
// reached through non-const pointers inside the constant rows: the group's socket id, the
// connection's dynamic row index, trigger requests and routing switches. SoAd_Init resets these
// cells, so they must lie in writable memory. Callbacks are chosen by index into tables whose row
// 0 stands for none.
typedef uint8 SoAd_UpperLayerType_ten;
#define SOAD_IF 0u
#define SOAD_TP 1u

// Informative only.
typedef uint8 SoAd_UserType_ten;
#define SOAD_USER_PDUR 0u
#define SOAD_USER_DOIP 1u
#define SOAD_USER_XCP 2u
#define SOAD_USER_CDD 3u
#define SOAD_USER_CDDTCP 4u
#define SOAD_USER_SD 5u
#define SOAD_USER_UDPNM 6u
#define SOAD_USER_ETHDIAGMM 7u

typedef struct {
  uint32 tcpTxQuota_u32;  // not used
  uint8 tcpImmediateTpTxConfirm_u8;
  uint8 tcpInitiate_u8;  // 1 client, 0 server
  uint8 tcpNoDelay_u8;
} SoAd_StaticTcpConfigType_tst;

typedef struct {
  uint8 listenOnlyUDP_u8;
  uint8 udpStrictHdrLenChkEnabled_u8;  // not used
  uint16 udpTriggerTimeoutIdx_uo;      // not used
} SoAd_StaticUdpConfigType_tst;

typedef struct {
  uint8 soConGrpCfgTableIdx_uo;
  uint8 soConGrpId_uo;
  // The group's connections have consecutive ids from here: a start of 4 with 3 channels covers 4,
  // 5 and 6.
  SoAd_SoConIdType startSoConIdx_uo;
  uint8 maxSoConChannel_uo;
  // Points to a RAM cell that SoAd_Init sets to SOAD_NO_SOCKET without a null test, so each group
  // needs one.
  TcpIp_SocketIdType* groupTcpIpSocketId_puo;
  const SoAd_StaticUdpConfigType_tst* udpProtocolConf_cpst;
  const SoAd_StaticTcpConfigType_tst* tcpProtocolConf_cpst;
  TcpIp_ProtocolType soConGrpProtocol_en;
  TcpIp_DomainType domain_en;
  uint16 tpTcpRxBufferMin_u16;  // 0xFFFF: leave the default
  uint16 soConGrpLocalPort_u16;
  // The id under which the TCP/IP stack knows the local address; address requests for a connection
  // of the group are made with it.
  uint8 soConGrpLocalAddressIdx_u8;
  uint8 soConGrpFramePriority_u8;  // above 7: not set
  // When set, the PDU header id and the payload length go in front of the data.
  boolean headerEnable_b;
  boolean resourceMgtEnable_b;  // not used
  boolean soConGrpAutoConSetup_b;
  boolean ipAddrAssgnChgNotify_b;
  boolean socMsgAcceptanceFiletEnable_b;
  boolean socModeChgNotifyEnable_b;
} SoAd_StaticSoConGrpConfigType_tst;

typedef struct {
  SoAd_SoConIdType soConCfgTableIdx_uo;
  SoAd_SoConIdType soConId_uo;
  uint8 soConGrpId_uo;
  uint8 reserved_u8;
  // RAM cell with the index of the dynamic row now serving this connection, or SOAD_NO_ROW. It
  // must not be null, as SoAd_Init writes to it.
  uint8* SoAd_Prv_idxDynSocTable_puo;
  uint32 statsoConRemoteIpAddr_32;  // 0: wildcard
  uint16 statSoConRemotePort_u16;   // 0: wildcard
  PduIdType indxRxPduIdStart_uo;    // 0xFFFF: none
  PduIdType indxRxPduIdEnd_uo;
  uint8 numberofULsConfigured_u8;
  uint8 idxSocModeChgCallback_u8;
  uint8 idxLocalIpAddrChgCbk_u8;
} SoAd_StaticSocConfigType_tst;

typedef struct {
  SoAd_SoConIdType triggerTransmitSocketIdx_uo;  // 0xFF: every connection of the group
  // Set to 1 when a group transmit is accepted and cleared by TriggerTransmitStep, so repeated
  // requests in between merge into one.
  uint8 triggerTransmitRequest_u8;
} SoAd_TriggerTransmitInfo_tst;

typedef struct {
  uint32 txPduHeaderId_u32;
  // Null when the destination cannot be triggered; such destinations are skipped by a group
  // transmit.
  SoAd_TriggerTransmitInfo_tst* triggerTransmissionInfo_puo;
  // The routing groups this destination belongs to; an empty list means that no group transmit
  // reaches it.
  const SoAd_RoutingGroupIdType* txRoutingGroupConf_cpuo;
  uint16 numOfTxRoutingGroups_uo;
  // Indexes the connection table or the group table, depending on the flag below, so the two must
  // be changed together.
  uint8 txStaticSocketOrGroupIdx_uo;
  boolean identifyTxSocketConnOrGroupRef_b;  // TRUE: connection, FALSE: group
} PduRouteDestType_tst;

typedef struct {
  PduIdType txPduCfgTableIdx_uo;
  PduIdType txPduId_uo;
  // The upper layer's own id for the PDU, handed to its callbacks in place of the adaptor's id.
  PduIdType ulTxPduId_uo;
  uint16 PduRouteDestNum_uo;
  SoAd_UpperLayerType_ten txUpperLayerType_en;
  SoAd_UserType_ten txUser_en;
  const PduRouteDestType_tst* PduRouteDestConf_cpst;
  PduLengthType txPduLength_uo;
  uint8 txIfTcpPduIndex_u8;  // 0xFF: none
  uint8 idxIfTxConfirm_u8;
  uint8 idxTpTxConfirm_u8;
  uint8 idxTpCopyTxDataCallback_u8;
  // 0 means no callback, which excludes the PDU from group transmits.
  uint8 idxTriggerTransmitCallback_u8;
} SoAd_TxPduConfigType_tst;

typedef struct {
  PduIdType rxPduCfgTableIdx_uo;
  PduIdType rxPduId_uo;
  PduIdType ulRxPduId_uo;
  uint16 reserved0_u16;
  uint32 rxPduHeaderId_u32;
  SoAd_UpperLayerType_ten rxUpperLayerType_en;
  SoAd_UserType_ten rxUser_en;
  PduLengthType rxPduLength_uo;
  uint16 reserved1_u16;
  uint8 rxStaticSocketOrGroupIdx_uo;
  uint8 reserved2_u8;
  const SoAd_RoutingGroupIdType* rxRoutingGroupConf_cpuo;
  uint16 numOfRxRoutingGroups_uo;
  uint8 idxIfRxIndication_u8;
  uint8 idxTpRxIndication_u8;
  uint8 idxTpCopyRxDataCbk_u8;
  uint8 idxTpStartReceptionCbk_u8;
  boolean identifyRxSocketConnOrBundRef_b;  // TRUE: connection, FALSE: group
} SoAd_RxPduConfigType_tst;

// One switch for each pair of group and connection: a connection in two groups has two entries
// that are switched independently.
typedef struct {
  SoAd_SoConIdType mappedSoConId_uo;
  boolean rg_status_b;
} SoAd_RoutingGroupSoConMap_tst;

// The connections of one routing group. The entries are written at run time, so the array cannot
// be placed in ROM.
typedef struct {
  SoAd_RoutingGroupSoConMap_tst* routingGrpSoConMap_pst;
  uint16 numOfSoConIdMapped_uo;
} SoAd_RoutingGroupSoConStructMap_tst;

// Upper-layer callbacks; row 0 of every table is empty.
typedef Std_ReturnType (*SoAd_IfTriggerTransmitFct)(PduIdType, PduInfoType*);
typedef void (*SoAd_IfTxConfirmationFct)(PduIdType);
typedef void (*SoAd_IfRxIndicationFct)(PduIdType, const PduInfoType*);
typedef void (*SoAd_TpConfirmationFct)(PduIdType, Std_ReturnType);
typedef BufReq_ReturnType (*SoAd_TpStartOfReceptionFct)(PduIdType, const PduInfoType*, PduLengthType,
                                                        PduLengthType*);
typedef BufReq_ReturnType (*SoAd_TpCopyTxDataFct)(PduIdType, const PduInfoType*, RetryInfoType*, PduLengthType*);
typedef BufReq_ReturnType (*SoAd_TpCopyRxDataFct)(PduIdType, const PduInfoType*, PduLengthType*);
typedef void (*SoAd_SoConModeChgFct)(SoAd_SoConIdType, SoAd_SoConModeType);
typedef void (*SoAd_LocalIpAddrAsgnChgFct)(SoAd_SoConIdType, TcpIp_IpAddrStateType);

// The root of the configuration. SoAd_Init refuses it if one of the table pointers is null, and
// the counts at the end give the valid index range of the tables.
struct SoAd_ConfigType_s {
  // State that each routing group's switches take at initialisation.
  const boolean* SoAd_RoutingGroup_ROM_cpb;
  // Whether a group may be used with the group transmit services, indexed by group id.
  const boolean* SoAd_RoutingGrTriggerable_ROM_cpb;
  const SoAd_IfTriggerTransmitFct* SoAd_IfTriggerTransmitCallbacks_cpst;
  const SoAd_TxPduConfigType_tst* SoAd_TxPduConfig_cpst;
  const SoAd_RxPduConfigType_tst* SoAd_RxPduConfig_cpst;
  const SoAd_StaticSocConfigType_tst* SoAd_StaticSocConfig_cpst;
  const SoAd_StaticSoConGrpConfigType_tst* SoAd_StaticSocGroupConfig_cpst;
  const PduIdType* SoAdIf_UdpTxPduIndex_cpu16;
  const SoAd_IfTxConfirmationFct* SoAdIf_TxCallbacks_cpst;
  const SoAd_IfRxIndicationFct* SoAdIf_RxCallbacks_cpst;
  const SoAd_TpConfirmationFct* SoAdTp_TxCallbacks_cpst;
  const SoAd_TpConfirmationFct* SoAdTp_RxCallbacks_cpst;
  const SoAd_TpStartOfReceptionFct* SoAdTp_StartOfReceptionCallbacks_cpst;
  const SoAd_TpCopyTxDataFct* SoAdTp_copyTxDataCallbacks_cpst;
  const SoAd_TpCopyRxDataFct* SoAdTp_copyRxDataCallbacks_cpst;
  const SoAd_SoConModeChgFct* SoAd_SoConModeChgCallbacks_cpst;
  const SoAd_LocalIpAddrAsgnChgFct* SoAd_LocalIpAddrAsgnChgCbk_cpst;
  const SoAd_RoutingGroupSoConStructMap_tst* SoAd_RoutingGroupSoConStructMap_cpst;
  SoAd_SoConIdType SoAd_noStaticSockets_uo;
  uint8 SoAd_noStaticSocketGroups_uo;
  // Number of dynamic rows in use; it may not exceed SOAD_NUM_DYN_ROWS.
  SoAd_SoConIdType SoAd_noActiveSockets_uo;
  PduIdType SoAd_noRxPdus_uo;
  PduIdType SoAd_noTxPdus_cuo;
  PduIdType SoAdIf_noUdpTxPdus_cuo;
  PduIdType reserved_uo;
  SoAd_RoutingGroupIdType SoAd_noRoutingGrps_cuo;
};
