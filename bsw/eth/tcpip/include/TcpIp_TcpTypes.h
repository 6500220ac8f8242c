// TCP: its settings, the socket record and the enumerations that the record
// holds. The table of records is readable by tools (kvo_EthTcp_DynSockTbl_ast).
#pragma once

#include "Std_Types.h"
#include "TcpIp_GeneralTypes.h"

// Times count calls of the TCP main function (10 ms each).
typedef struct {
  uint32 SynRcvdTimeOut_u32;  // SYN+ACK repetition while no RTO was measured
  uint32 ReTxTimeOut_u32;  // SYN, data, probe and FIN repetition while no RTO was measured
  uint32 ReTxTimerLwrBound_u32;  // lower bound of the computed RTO
  uint32 ReTxTimerUprBound_u32;  // upper bound of the computed and backed-off RTO
  uint32 KeepAlvTime_u32;  // idle time before the first keep-alive probe
  uint32 KeepAlvIntl_u32;  // between keep-alive probes
  uint32 FinWait2TimeOut_u32;
  uint32 TcpMsl_u32;  // TIME_WAIT lasts twice this
  uint16 RxWindowMax_u16;  // window of a new socket, the largest one accepted
  uint16 KeepAlvProbesMax_u16;
  uint8 SynMaxRtx_u8;
  uint8 TcpMaxRtx_u8;
  uint8 ZWPMaxRetries_u8;
  uint8 TcpTtl_u8;
} kvo_EthTcp_Config_to;

typedef uint8 kvo_EthTcp_SocketState_ten;
#define KVO_ETHTCP_SOCK_CLOSED_E 0u  // free
#define KVO_ETHTCP_SOCK_RESERVED_E 1u  // taken by TCP itself (forked connection, reset reply)
#define KVO_ETHTCP_SOCK_ALLOCATED_E 2u
#define KVO_ETHTCP_SOCK_BOUND_E 3u
#define KVO_ETHTCP_SOCK_OPENED_E 4u  // listening, connecting or connected

typedef uint8 kvo_EthTcp_ConnState_ten;
#define KVO_ETHTCP_CONN_CLOSED_E 0u
#define KVO_ETHTCP_CONN_LISTEN_E 1u
#define KVO_ETHTCP_CONN_SYN_SENT_E 2u
#define KVO_ETHTCP_CONN_SYN_RCVD_E 3u
#define KVO_ETHTCP_CONN_ESTABLISHED_E 4u
#define KVO_ETHTCP_CONN_FIN_WAIT_1_E 5u
#define KVO_ETHTCP_CONN_FIN_WAIT_2_E 6u
#define KVO_ETHTCP_CONN_CLOSE_WAIT_E 7u
#define KVO_ETHTCP_CONN_CLOSING_E 8u
#define KVO_ETHTCP_CONN_LAST_ACK_E 9u
#define KVO_ETHTCP_CONN_TIME_WAIT_E 10u

// The segment kind waiting to be sent; a lower value has priority.
typedef uint8 kvo_EthTcp_Flag_ten;
#define KVO_ETHTCP_NOTHING_E 0u
#define KVO_ETHTCP_SEND_RST_E 1u
#define KVO_ETHTCP_SEND_RST_ACK_E 2u
#define KVO_ETHTCP_SEND_ACK_FOR_FIN_ACK_E 3u
#define KVO_ETHTCP_SEND_FIN_ACK_E 4u
#define KVO_ETHTCP_SEND_ACK_FOR_SYN_ACK_E 5u
#define KVO_ETHTCP_SEND_SYN_ACK_E 6u
#define KVO_ETHTCP_SEND_SYN_E 7u
#define KVO_ETHTCP_SEND_ZWP_E 8u
#define KVO_ETHTCP_SEND_DATA_E 9u
#define KVO_ETHTCP_SEND_ACK_E 10u
#define KVO_ETHTCP_SEND_KEEP_ALIVE_E 11u

typedef uint8 kvo_EthTcp_TmrSt_ten;
#define KVO_ETHTCP_TMR_STOPPED_E 0u
#define KVO_ETHTCP_TMR_SYNSENT_E 1u
#define KVO_ETHTCP_TMR_SYNRCVD_E 2u
#define KVO_ETHTCP_TMR_RETX_E 3u
#define KVO_ETHTCP_TMR_ZWP_E 4u
#define KVO_ETHTCP_TMR_FINWAIT1_CLOSING_E 5u
#define KVO_ETHTCP_TMR_FINWAIT2_E 6u
#define KVO_ETHTCP_TMR_LASTACK_E 7u
#define KVO_ETHTCP_TMR_TIMEWAIT_E 8u
#define KVO_ETHTCP_TMR_KEEPALIVE_E 9u
#define KVO_ETHTCP_TMR_DLYACK_E 10u  // defined, never started
#define KVO_ETHTCP_TMR_UTO_E 11u  // defined, never started

typedef struct {
  uint32 SOKeepAlvTime_u32;
  uint32 SOKeepAlvIntl_u32;
  uint16 SOKeepAlvProbesMax_u16;
  uint8 SOKeepAlvEnad_u8;
} kvo_EthTcp_SockOpt_tst;

// One socket. "Snd" fields are what this host sends, "Rcvd" what the peer
// sent: SndSeqNum is SND.NXT, SndAckNum RCV.NXT, UnAckedSeqNum SND.UNA,
// SndWndSize RCV.WND, RcvdWndSize SND.WND.
typedef struct {
  kvo_EthTcp_SockOpt_tst* TcpSockOpt_pst;
  uint8* TxWndStrt_pu8;
  uint8* TxWndUnAckedData_pu8;
  uint8* TxWndNxtSnd_pu8;
  uint8* TxWndNxtFree_pu8;
  kvo_EthTcp_SocketState_ten SockState_en;
  kvo_EthTcp_ConnState_ten State_en;
  kvo_EthTcp_ConnState_ten PrevState_en;
  kvo_EthTcp_Flag_ten TcpFlag_en;
  kvo_EthTcp_TmrSt_ten GeneralTmrSt_en;
  kvo_EthTcp_TmrSt_ten KeepAlvTmrSt_en;
  TcpIp_DomainType DomainType_u32;
  uint32 LocalIPv4Addr_u32;
  uint32 RemoteIPv4Addr_u32;
  uint32 IniSndSeqNum_u32;
  uint32 SndSeqNum_u32;
  uint32 SndAckNum_u32;
  uint32 IniRcvdSeqNum_u32;
  uint32 RcvdSeqNum_u32;
  uint32 RcvdAckNum_u32;
  uint32 UnAckedSeqNum_u32;
  uint32 WndUpdSeqNum_u32;
  uint32 WndUpdAckNum_u32;
  uint32 GeneralTmr_u32;
  uint32 SRtt_u32;
  uint32 RttVar_u32;
  uint32 Rto_u32;
  uint32 KeepAlvTmr_u32;
  uint16 LocalPort_u16;
  uint16 RemotePort_u16;
  uint16 RemainChannels_u16;
  uint16 LocalMss_u16;
  uint16 TxOccupiedSizeSnd_u16;
  uint16 TxOccupiedSizeUnacked_u16;
  uint16 SndWndSize_u16;
  uint16 RcvdWndSize_u16;
  uint16 RcvdMss_u16;
  uint16 RcvdDataLen_u16;
  uint16 RcvdDataOffset_u16;
  uint16 TotalRcvdDataLen_u16;
  uint16 OldestUnackedSegmentLength_u16;
  uint16 KeepAlvRetryCntr_u16;
  TcpIp_LocalAddrIdType LocalAddrId_u8;
  TcpIp_SocketIdType ListenTcpSockIdx_uo;
  uint8 SockFramePrio_u8;
  uint8 SndHdrFlag_u8;
  uint8 RcvdHdrFlag_u8;
  uint8 DuplicateAckCntr_u8;
  uint8 GeneralRetryCntr_u8;
  boolean PostponeSyn_b;
  boolean PostponeFin_b;
  boolean RetransmissionFlg_b;
  boolean RttInProgress_b;
} kvo_EthTcp_DynSockTblType_tst;

#define KVO_ETHTCP_NUM_SOCKETS 100u
#define KVO_ETHTCP_TXBUF_SIZE 1450u

extern "C" {
// The MSS announced and sent for a socket bound to each local address id.
extern const uint16 kvo_EthTcp_MSS_cau16[];
extern kvo_EthTcp_DynSockTblType_tst kvo_EthTcp_DynSockTbl_ast[KVO_ETHTCP_NUM_SOCKETS];
// Entries in use, whoever took them.
extern uint16 kvo_EthTcp_SockConnCntr_u16;
}
