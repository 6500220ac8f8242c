// The socket adaptor's tables of this ECU: their sizes, the configuration
// set and the RAM that the tables point to.
#pragma once

#include "SoAd_ConfigTypes.h"

#define SOAD_NUM_SOCONS 47u
#define SOAD_NUM_SOCON_GROUPS 29u
#define SOAD_NUM_DYN_ROWS 47u
#define SOAD_NUM_TX_PDUS 46u
#define SOAD_NUM_RX_PDUS 49u
#define SOAD_NUM_UDP_IF_TX_PDUS 40u
#define SOAD_NUM_ROUTING_GROUPS 34u
#define SOAD_NUM_TCP_IF_SLOTS 4u
#define SOAD_NUM_LOCAL_ADDR 9u
#define SOAD_NUM_SOCKET_HANDLES 200u
// Trigger-transmit staging: 8 header bytes and the largest PDU.
#define SOAD_TX_BUF_SIZE 1612u

extern "C" {
extern const SoAd_ConfigType SoAd_ConfigSet;
// RAM the tables point to.
extern uint8 SoAd_DynSockIndx_auo[SOAD_NUM_SOCONS];
extern TcpIp_SocketIdType SoAd_GroupTcpIpSocketId_auo[SOAD_NUM_SOCON_GROUPS];
}
