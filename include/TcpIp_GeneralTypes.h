/* Socket-level types shared by the TCP/IP stack, the socket adaptor, service discovery, DoIP and XCP. */
#ifndef TCPIP_GENERALTYPES_H
#define TCPIP_GENERALTYPES_H

#include "ComStack_Types.h"

/* Address family; IPv4 is the only one in use. */
typedef uint32 TcpIp_DomainType;
#define TCPIP_AF_INET 2u

/* Generic socket address; a TcpIp_SockAddrInetType when domain is TCPIP_AF_INET. */
typedef struct {
  TcpIp_DomainType domain;
} TcpIp_SockAddrType;

/* IPv4 socket address; addr[0] holds the first octet in its most significant byte. */
typedef struct {
  TcpIp_DomainType domain;
  uint32 addr[1];
  uint16 port;
} TcpIp_SockAddrInetType;

/* 0 to 99 TCP sockets, 100 to 199 UDP sockets. */
typedef uint16 TcpIp_SocketIdType;
typedef uint8 TcpIp_LocalAddrIdType;

typedef uint8 TcpIp_ReturnType;
#define TCPIP_OK 0u
#define TCPIP_E_NOT_OK 1u
#define TCPIP_E_ARP_CACHE_MISS 2u

typedef uint8 TcpIp_StateType;
#define TCPIP_STATE_ONLINE 1u
#define TCPIP_STATE_ONHOLD 2u
#define TCPIP_STATE_OFFLINE 3u
#define TCPIP_STATE_STARTUP 4u
#define TCPIP_STATE_SHUTDOWN 5u

typedef uint8 TcpIp_IpAddrStateType;
#define TCPIP_IPADDR_STATE_INIT 0u
#define TCPIP_IPADDR_STATE_ASSIGNED 1u
#define TCPIP_IPADDR_STATE_ONHOLD 2u
#define TCPIP_IPADDR_STATE_UNASSIGNED 3u

/* 0 marks a local address without an address; the methods follow in their standard order. */
typedef uint8 TcpIp_IpAddrAssignmentType;
#define TCPIP_IPADDR_ASSIGNMENT_INVALID 0u
#define TCPIP_IPADDR_ASSIGNMENT_STATIC 1u
#define TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP 2u
#define TCPIP_IPADDR_ASSIGNMENT_DHCP 3u
#define TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL 4u

typedef uint8 TcpIp_ProtocolType;
#define TCPIP_IPPROTO_ICMP 1u
#define TCPIP_IPPROTO_TCP 6u
#define TCPIP_IPPROTO_UDP 17u

/* Socket event reported to the socket owner. */
typedef uint8 TcpIp_EventType;
#define TCPIP_TCP_RESET 1u
#define TCPIP_TCP_CLOSED 2u
#define TCPIP_TCP_FIN_RECEIVED 3u
#define TCPIP_UDP_CLOSED 4u

typedef uint8 TcpIp_ParamIdType;
#define TCPIP_PARAMID_TCP_RXWND_MAX 0u
#define TCPIP_PARAMID_FRAMEPRIO 1u
#define TCPIP_PARAMID_TCP_NAGLE 2u
#define TCPIP_PARAMID_TCP_KEEPALIVE 3u
#define TCPIP_PARAMID_TTL 4u
#define TCPIP_PARAMID_TCP_KEEPALIVE_TIME 5u
#define TCPIP_PARAMID_TCP_KEEPALIVE_PROBES_MAX 6u
#define TCPIP_PARAMID_TCP_KEEPALIVE_INTERVAL 7u
#define TCPIP_PARAMID_VENDOR_SPECIFIC 128u

#endif
