// The TCP/IP stack's configuration types and the records that its protocol
// parts share (local addresses, ARP tables, IPv4 and ICMP settings).
#pragma once

#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"
#include "TcpIp_TcpTypes.h"

typedef uint8 TcpIp_AddressType;
#define TCPIP_NONE 0u
#define TCPIP_UNICAST 1u
#define TCPIP_MULTICAST 2u
#define TCPIP_BROADCAST 3u

typedef uint8 TcpIp_AssignmentTrigger_ten;
#define TCPIP_MANUAL 1u
#define TCPIP_AUTOMATIC 2u

// Where a remote IPv4 address lies as seen from a controller's address.
typedef uint8 TcpIp_IPv4AddrType_ten;
#define TCPIP_SUBNET_EXT_IPV4ADDR 1u
#define TCPIP_SUBNET_INT_IPV4ADDR 2u

typedef struct {
  uint32 AsgnedIpAddr_u32;
  uint32 AsgnedDftRtr_u32;
  uint32 AsgnedNetMask_u32;
} TcpIp_IPv4AddrParamType_tst;

// The address a local address currently uses, and the methods requested
// for it that have not started yet (bit i = method i of its table).
typedef struct {
  TcpIp_IpAddrAssignmentType CurrAsgnedAddrMeth_en;
  uint32 CurrAsgnedIpAddr_u32;
  uint32 CurrAsgnedDflRtr_u32;
  uint32 CurrAsgnedNetMask_u32;
  uint8 CurrAsgnedAddrPrio_u8;
  uint8 ReqAddrAssgnMeth_u8;
} TcpIp_CurrAsgnedAddr_tst;

typedef struct {
  TcpIp_IpAddrAssignmentType AddrAsgnmentMeth_en;
  TcpIp_AssignmentTrigger_ten AddrAsgnmentTrig_en;
  uint8 AsgnmentPrio_u8;  // smaller is higher
} TcpIp_AddrAssignment_tst;

typedef struct {
  TcpIp_DomainType IpDomainType_u32;
  TcpIp_AddressType IpAddressType_en;
  TcpIp_CurrAsgnedAddr_tst* CurrAsgnedAddr_pst;
  const TcpIp_AddrAssignment_tst* AddrAsgnment_pcst;
  TcpIp_IPv4AddrParamType_tst* StaticIpAddr_pst;
  uint8 EthIfCtrlRef_u8;
  uint8 TcpIpCtrlFramePrio_u8;
  uint8 NumAddrAsgnment_u8;
} TcpIp_LocalAddrConfig_to;

// IPv4 per Ethernet-interface controller.
typedef struct {
  uint16 EthIfCtrlMtu_cu16;  // largest datagram, header included
  boolean TtlEnabled_cb;  // FALSE: every datagram leaves with time to live 1
} kvo_EthIPv4_CtrlCfg_tst;

typedef struct {
  const kvo_EthIPv4_CtrlCfg_tst* const* IPv4CtrlCfg_pco;  // indexed by controller
} kvo_EthIPv4_Config_to;

typedef uint8 kvo_EthArp_ArpTableEntryState_ten;
#define KVO_ETHARP_FREE_ENTRY 1u
#define KVO_ETHARP_REQ_TO_BE_SENT 2u
#define KVO_ETHARP_RPLY_TO_BE_SENT 3u
#define KVO_ETHARP_RPLY_PENDING 4u
#define KVO_ETHARP_ENTRY_USED 5u
#define KVO_ETHARP_TIME_OUT 6u
#define KVO_ETHARP_CONFLICT_DETECTED 7u

typedef struct {
  kvo_EthArp_ArpTableEntryState_ten procEntryState_en;
  TcpIp_IPv4AddrType_ten procIpAddrType_en;
  TcpIp_IpAddrAssignmentType procIpAssignMeth_en;
  uint32 destIpAddr_u32;
  uint32 procTimeOutEntryCnt_u32;  // main-function calls since last written
  uint16 procTxFrameCnt_u16;  // requests sent
  uint8 destHwAddr_au8[6];
} kvo_EthArp_ArpTable_tst;

typedef struct {
  kvo_EthArp_ArpTable_tst* ArpTable_past;
  uint8 AgeingDisabled_cu8;  // 1: entries of the own subnet never age
  uint8 EthIfCtrIdx_cu8;
  uint8 TcpIpCtrlFramePrio_cu8;
} kvo_EthArp_SubConfig_to;

typedef struct {
  const kvo_EthArp_SubConfig_to* ArpSubConfig_past;
  uint32 TableEntryTimeout_u32;  // ms
  uint32 TablePendingEntryTimeout_u32;  // ms
  uint16 TableSizeMax_u16;
  uint16 MaxRequests_u16;
  uint8 NumArpTbl_u8;
  uint8 NumGratARPonStartup_u8;  // kept from the configuration; unused
} kvo_EthArp_Config_to;

typedef Std_ReturnType (*kvo_EthIcmp_RxIndFct_t)(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_SockAddrInetType* Remote,
                                                  uint8 Ttl, uint8 Type, uint8 Code, uint16 Length, uint8* Data);

typedef struct {
  uint16 DemEventId_ConRefused_u16;  // 0: none
  uint8 EchoBroadcastEn_cu8;  // 1: answer echo requests sent as Ethernet broadcast
  uint8 TcpIpCtrlFramePrio_cu8;
} kvo_EthIcmp_SubConfig_to;

typedef struct {
  const kvo_EthIcmp_SubConfig_to* IcmpSubConfig_pco;  // per local address
  kvo_EthIcmp_RxIndFct_t IcmpRxIndication_pfct;  // echo replies to own requests; may be null
  uint8 Ttl_u8;  // used when a caller gives 0
} kvo_EthIcmp_Config_to;

// UDP: the time to live of every datagram sent.
typedef struct {
  uint8 Ttl_u8;
} kvo_EthUdp_Config_to;

typedef uint8 kvo_EthUdp_SocketState_ten;
#define KVO_ETHUDP_SOCK_CLOSED 0u  // free
#define KVO_ETHUDP_SOCK_OPEN 1u  // allocated, not bound
#define KVO_ETHUDP_SOCK_BOUND 2u

typedef struct {
  TcpIp_DomainType DomainType_u32;  // 0 when free
  kvo_EthUdp_SocketState_ten SockState_en;
  uint16 LocalPort_u16;  // 0 when free
  TcpIp_LocalAddrIdType LocalAddrId_u8;  // 255 when free
  uint8 SockFramePrio_u8;  // 255 when not set
} kvo_EthUdp_DynSockTblType_tst;

// A local address id, or an Ethernet-interface controller for a broadcast.
typedef uint8 TcpIp_LocalAddrId_EthIfCtrl_tun;

// The Ethernet-interface controller of each local address, for received
// broadcasts (the configuration's table, one entry per local address).
extern "C" const uint8 kvo_EthUdp_LocalAddressToCtrlMap_au8[];

// TCP's settings are in TcpIp_TcpTypes.h.

// Link-local addressing: one record per local address that uses it.
typedef uint8 kvo_EthAutoIp_AutoIpState_ten;
#define KVO_ETHAUTOIP_STATE_OFF 0u
#define KVO_ETHAUTOIP_STATE_INIT 1u
#define KVO_ETHAUTOIP_STATE_PROBING 2u
#define KVO_ETHAUTOIP_STATE_ANNOUNCING 3u
#define KVO_ETHAUTOIP_STATE_BOUND 4u
#define KVO_ETHAUTOIP_STATE_STOP 5u

typedef struct {
  uint8 srcHwAddr_au8[6];
  kvo_EthAutoIp_AutoIpState_ten entryState_en;
  TcpIp_IpAddrStateType autoIpState_en;
  uint32 localLinkIpAddr_u32;  // candidate, assigned or base address
  uint32 lastConflict_u32;  // calls left in the defence window
  uint32 timeToWait_u32;
  uint32 initTimeOut_u32;  // calls waited since the start
  uint32 announceWait_u32;
  uint32 announceInterval_u32;
  uint32 probeWait_u32;
  uint32 probeMin_u32;
  uint32 probeMax_u32;
  uint8 probeNum_u8;
  uint8 announceNum_u8;
  uint8 triedLocalLinkIpAddr_u8;  // conflicts so far
  uint8 sentArpFrameCnt_u8;
  boolean baseIpStatus_b;
} kvo_EthAutoIP_Table_tst;

typedef struct {
  kvo_EthAutoIP_Table_tst* autoIpTable_pst;
  TcpIp_IpAddrAssignmentType assignmentMethod_en;
  TcpIp_LocalAddrIdType localAddrId_tu8;
  uint8 index_u8;
  uint8 ctrlIdx_u8;
} kvo_EthAutoIp_SubConfig_tst;

typedef struct {
  const kvo_EthAutoIp_SubConfig_tst* subConfig_cst;
  uint32 initTimeout_u32;  // calls to wait after a start before the first candidate
  uint8 procConfigured_u8;
} kvo_EthAutoIp_Config_to;

// DHCP client: one record per local address that uses it.
typedef uint8 kvo_EthDHCP_SockState_ten;
#define KVO_ETHDHCP_SOCK_BOUND 1u
#define KVO_ETHDHCP_SOCK_NOTBOUND 2u

typedef uint8 kvo_EthDHCPClient_State_ten;
#define KVO_ETHDHCP_CLNTOFF 0u
#define KVO_ETHDHCP_CLNTINIT 1u
#define KVO_ETHDHCP_CLNTSELECTING 2u
#define KVO_ETHDHCP_CLNTREQUESTING 3u
#define KVO_ETHDHCP_CLNTPROBING 4u
#define KVO_ETHDHCP_CLNTBOUND 5u
#define KVO_ETHDHCP_CLNTRENEWING 6u
#define KVO_ETHDHCP_CLNTREBINDING 7u
#define KVO_ETHDHCP_CLNTREBOOTING 8u
#define KVO_ETHDHCP_CLNTINFORMING 9u
#define KVO_ETHDHCP_CLNTDECLINE 10u
#define KVO_ETHDHCP_CLNTPERMANENT 11u
#define KVO_ETHDHCP_CLNTSTOP 12u
#define KVO_ETHDHCP_CLNTRELEASE 13u

typedef uint8 kvo_EthDHCPServer_State_ten;
#define KVO_ETHDHCP_SRVROFF 0u
#define KVO_ETHDHCP_SRVROFFER 1u
#define KVO_ETHDHCP_SRVRACK 2u
#define KVO_ETHDHCP_SRVRNACK 3u
#define KVO_ETHDHCP_SRVRWAITRESP 4u

#define KVO_ETHDHCP_HOSTNAME_MAX 128u

typedef struct {
  kvo_EthDHCP_SockState_ten procSocketState_ten;
  kvo_EthDHCPClient_State_ten procState_ten;
  kvo_EthDHCPServer_State_ten serverRespType_ten;
  TcpIp_IpAddrStateType clientIpAddressState_en;
  uint32 procCnt_u32;
  uint32 procReTransmissionTime_u32;
  uint32 procCntLastConflict_u32;
  uint32 procCntTxFr_u32;
  uint32 clientXId_u32;
  uint32 clientXIdInform_u32;
  uint32 clientIpAddress_u32;
  uint32 clientLeaseTickTime_u32;
  uint32 clientRenewTickTime_u32;
  uint32 clientRebindTickTime_u32;
  uint32 serverIpAddress_u32;
  uint32 serverId_u32;
  uint32 optionServerId_u32;
  uint32 optionLeaseTime_u32;
  uint32 optionSubnetMaskId_u32;
  uint32 optionRouter_u32;
  uint32 optionRenewalTime_u32;
  uint32 optionRebindingTime_u32;
  uint32 optionClientId_u32;
  TcpIp_SocketIdType procSocketId_u16;
  uint8 clientHwAddr_au8[16];
  uint8 procCntConflict_u8;
  uint8 procCntTxProbeFr_u8;
  uint8 procCntTxGratuFr_u8;
  uint8 procCntTxRlsFrmAttempts_u8;
  boolean optionClientIdFlag_b;
  boolean optionParamRqstListFlag_b;
  uint8 optionMessType_u8;
  uint8 KwnHostNameLen_u8;
  uint8 KwnHostNameBuf_au8[KVO_ETHDHCP_HOSTNAME_MAX];
  uint8 ReqHostNameLen_u8;
  uint8 ReqHostNameBuf_au8[KVO_ETHDHCP_HOSTNAME_MAX];
  uint8 optionParamRqstList_au8[5];
} kvo_EthDHCPClient_Table_tst;

typedef struct {
  kvo_EthDHCPClient_Table_tst* ClntTable_s;
  uint8 ClntIndex_u8;
  uint8 ClntCtrlIdx_u8;
  TcpIp_LocalAddrIdType ClntLocalAddrId_u8;
} kvo_EthDHCP_ClntSubConfig_tst;

typedef struct {
  const kvo_EthDHCP_ClntSubConfig_tst* kvo_EthDHCP_ClientSubConfig_cst;
  uint8 ClntConfigured_u8;
  uint32 ClntWaitingServerRespTime_u32;  // carried, not read
  uint8 ClntRetransmittedFrm_u8;  // carried, not read
} kvo_EthDHCP_ClntConfig_tst;

typedef struct {
  kvo_EthDHCP_ClntConfig_tst kvo_EthDHCP_ClientConfig_cst;
} kvo_EthDHCP_Config_to;

struct TcpIp_ConfigType_s {
  const kvo_EthUdp_Config_to* EthUdpConfig_pco;
  const kvo_EthTcp_Config_to* EthTcpConfig_pco;
  const kvo_EthIPv4_Config_to* EthIPv4Config_pco;
  const kvo_EthArp_Config_to* EthArpConfig_pco;
  const kvo_EthAutoIp_Config_to* EthAutoIpConfig_pco;
  const kvo_EthDHCP_Config_to* EthDHCPConfig_pco;
  const kvo_EthIcmp_Config_to* EthIcmpConfig_pco;
  const TcpIp_LocalAddrConfig_to* EthLocalAddrConfig_paco;
  uint8 NumLocalAddrConfig_u8;
};
