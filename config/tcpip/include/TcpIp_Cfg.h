// This ECU's TCP/IP stack: nine local addresses on six networks.
#pragma once

#include "TcpIp.h"
#include "TcpIp_Types.h"

#define TCPIP_NUM_LOCAL_ADDR 9u
#define TCPIP_NUM_ARP_TABLES 6u
#define TCPIP_ARP_TABLE_SIZE 10u

extern "C" {
// The project's receiver of echo replies to the stack's own requests.
Std_ReturnType CDD_ULIcmpRxIndication(TcpIp_LocalAddrIdType LocalAddrId, TcpIp_SockAddrInetType* Remote, uint8 Ttl,
                                      uint8 Type, uint8 Code, uint16 Length, uint8* Data);
extern const TcpIp_LocalAddrConfig_to TcpIp_LocalAddrConfig[TCPIP_NUM_LOCAL_ADDR];
extern const kvo_EthArp_Config_to kvo_EthArp_Config;
extern const kvo_EthIPv4_Config_to kvo_EthIPv4_Config;
extern const kvo_EthIcmp_Config_to kvo_EthIcmp_Config;
extern kvo_EthAutoIP_Table_tst kvo_EthAutoIp_Table_ast[1];
extern kvo_EthDHCPClient_Table_tst kvo_EthDHCP_ClientTable_0_ast[2];
}
