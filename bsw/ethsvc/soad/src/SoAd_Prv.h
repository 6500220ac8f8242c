// The socket adaptor's internal state and the helpers its parts share.
#pragma once

#include "Det.h"
#include "SoAd.h"
#include "SoAd_Cfg.h"
#include "SoAd_ConfigTypes.h"

// Service ids of the development errors.
#define SOAD_SID_INIT 0x01u
#define SOAD_SID_GETVERSIONINFO 0x02u
#define SOAD_SID_IFTRANSMIT 0x03u
#define SOAD_SID_TPTRANSMIT 0x04u
#define SOAD_SID_TPCANCELTRANSMIT 0x05u
#define SOAD_SID_TPCANCELRECEIVE 0x06u
#define SOAD_SID_GETSOCONID 0x07u
#define SOAD_SID_OPENSOCON 0x08u
#define SOAD_SID_CLOSESOCON 0x09u
#define SOAD_SID_REQUESTIPADDRASSIGNMENT 0x0Au
#define SOAD_SID_RELEASEIPADDRASSIGNMENT 0x0Bu
#define SOAD_SID_GETLOCALADDR 0x0Cu
#define SOAD_SID_GETPHYSADDR 0x0Du
#define SOAD_SID_ENABLEROUTING 0x0Eu
#define SOAD_SID_DISABLEROUTING 0x0Fu
#define SOAD_SID_SETREMOTEADDR 0x10u
#define SOAD_SID_RXINDICATION 0x12u
#define SOAD_SID_COPYTXDATA 0x13u
#define SOAD_SID_TXCONFIRMATION 0x14u
#define SOAD_SID_TCPACCEPTED 0x15u
#define SOAD_SID_TCPCONNECTED 0x16u
#define SOAD_SID_TCPIPEVENT 0x17u
#define SOAD_SID_LOCALIPADDRASSIGNMENTCHG 0x18u
#define SOAD_SID_MAINFUNCTION 0x19u
#define SOAD_SID_GETREMOTEADDR 0x1Cu
#define SOAD_SID_IFROUTINGGROUPTRANSMIT 0x1Du
#define SOAD_SID_SETUNIQUEREMOTEADDR 0x1Eu
#define SOAD_SID_IFSPECIFICROUTINGGROUPTRANSMIT 0x1Fu
#define SOAD_SID_ENABLESPECIFICROUTING 0x20u
#define SOAD_SID_DISABLESPECIFICROUTING 0x21u
#define SOAD_SID_TPTXCONFIRMATION 0x23u
#define SOAD_SID_ROUTINGGROUPSTATE 0x25u

// The order of these values matters: SoAd_OpenSoCon compares with <= SOAD_SOCON_TCPWAITFORREMOTE
// to tell a connection still being opened from one that is active or closing.
typedef uint8 SoAd_SoConSubMode_ten;
#define SOAD_SOCON_IDLE 0u
#define SOAD_SOCON_CLOSE 1u
#define SOAD_SOCON_TCPIP_ALLOCATED 2u
#define SOAD_SOCON_BOUND 3u
#define SOAD_SOCON_TCPWAITFORREMOTE 4u
#define SOAD_SOCON_ACTIVE 5u
#define SOAD_SOCON_WAITFORCLOSE 6u
#define SOAD_SOCON_READYTOCLOSE 7u

// The request stands in the row from cycle to cycle, and MainFunctionSoCons acts on it. An UL
// offline request ends with the row released, unless an open request came meanwhile; a SOAD one
// ends in a reconnect.
typedef uint8 SoAd_TriggerEventType_ten;
#define SOAD_EVENT_IDLE 0u
#define SOAD_EVENT_ONLINEREQ 1u
#define SOAD_EVENT_OFFLINEREQ_UL 2u
#define SOAD_EVENT_OFFLINEREQ_SOAD 3u

// Result of delivering one PDU. ProcessMessage steps over a discarded PDU and goes on, but PARTIAL
// and STOP_PROCESSING end the message.
typedef uint8 SoAd_RxPduAcceptance_ten;
#define SOAD_PDU_OK 0u
#define SOAD_PDU_PARTIAL 1u
#define SOAD_PDU_DISCARD 2u
#define SOAD_PDU_STOP_PROCESSING 3u

#define SOAD_NO_SOCKET 0xFFFFu
// Marks a connection without a row, a socket handle mapped to nothing and, as a connection id in
// idxStaticSoc_uo, a free row.
#define SOAD_NO_ROW 0xFFu
#define SOAD_NO_PDU 0xFFFFu
// Four bytes of header id followed by four bytes of payload length, both big-endian; the length
// does not count the header.
#define SOAD_HDR_LEN 8u

// The run-time row of an opened socket connection.
typedef struct {
  const PduInfoType* rxPduInfoPtr_cpst;  // never read
  const PduInfoType* txPduInfoPtr_cpst;
  SoAd_SoConModeType socConMode_en;
  // The step of the open or close sequence. Upper layers are told of socConMode_en; this one
  // steers OpenRequest and CloseRequest.
  SoAd_SoConSubMode_ten socConSubMode_en;
  SoAd_TriggerEventType_ten socConRequestedMode_en;
  // Zero in the address or the port is a wildcard that a sender or an accepted peer may fill;
  // ResetRow puts the configured values back when the connection is to reopen.
  uint32 dynSoConRemoteIpAddr_u32;
  uint16 dynSoConRemotePort_u16;
  uint16 soConDynLocalPort_u16;
  // Requests counted since the last main function, which weighs the two counters against each
  // other, turns them into one requested mode and clears both.
  uint16 socConOpenReqCnt_u16;
  uint16 socConCloseReqCnt_u16;
  PduLengthType tpTxRemainingLength_uo;
  PduLengthType tpTransmittedLength_uo;
  PduLengthType tpTcpCopyTxDataLength_uo;
  PduLengthType tpTxTotPduLen_uo;
  boolean tpReceptionOngoing_b;
  boolean tpRxStillInProgress_b;
  boolean tpTransmissionOnGoing_b;
  boolean tpTransmitRequest_b;
  uint32 txPduHeaderId_u32;
  PduLengthType ifTxTcpPduLenReqByUL_uo;
  PduLengthType ifTxTcpAckedDataLen_uo;
  PduLengthType ifTxCopiedLength_uo;
  // The row's own index in SoAd_DyncSocConfig_ast; MapSocket writes it into the handle map.
  uint8 idxDynSocConfigTable_uo;
  SoAd_SoConIdType idxStaticSoc_uo;
  PduIdType idxTxPduTable_uo;
  PduIdType idxRxPduTable_uo;
  // Several rows of a TCP server or multi-connection UDP group can hold the same handle, while the
  // handle map names one of them.
  TcpIp_SocketIdType socketHandleTcpIp_uo;
  boolean ifTransmissionOnGoing_b;
  uint16 tpTxTcpTransmitRetryCnt_u16;
  boolean tpTxTcpBufferAvailable_b;
  boolean ifSkipFanOutTransmission_b;  // never read
  // Set by an open request that comes in WAITFORCLOSE or READYTOCLOSE. The reset that ends the
  // close clears the counters, so this flag carries the request across.
  boolean openReqWhileClosing_b;
  boolean statusAbort_b;
  boolean discardNewTxRxReq_b;
  boolean ifTpTxSoAdHdrCopied_b;
  boolean isRemoteAddressSet_b;
} SoAd_DyncSocConfigType_tst;

typedef struct {
  uint32 ifTcpTxConfRemainingLen_au32;
  boolean ifTcpTxConfReceivedStatus_b;
} SoAd_IfTcpPduTxPendingStatus_tst;

extern "C" {
extern SoAd_DyncSocConfigType_tst SoAd_DyncSocConfig_ast[SOAD_NUM_DYN_ROWS];
extern uint8 SoAd_TcpIpSocHandleToDynSockIdx_auo[SOAD_NUM_SOCKET_HANDLES];
extern TcpIp_IpAddrStateType SoAd_LocalAddrIdx_State_aen[SOAD_NUM_LOCAL_ADDR];
extern boolean SoAd_ULIfUdpTxConfirmFlag_ab[SOAD_NUM_TX_PDUS];
extern SoAd_IfTcpPduTxPendingStatus_tst SoAd_IfTcpPduTxPendingStatus_ast[SOAD_NUM_TCP_IF_SLOTS];
extern uint8 SoAd_PduTxBuf_au8[SOAD_TX_BUF_SIZE];
extern boolean SoAd_InitFlag_b;
extern const SoAd_ConfigType* SoAd_CurrConfig_cpst;
}

namespace soad {

inline void ReportError(uint8 sid, uint8 err) { (void)Det_ReportError(SOAD_MODULE_ID, 0u, sid, err); }

inline const SoAd_ConfigType& Cfg() { return *SoAd_CurrConfig_cpst; }
inline const SoAd_StaticSocConfigType_tst& SoCon(SoAd_SoConIdType c) { return Cfg().SoAd_StaticSocConfig_cpst[c]; }
inline const SoAd_StaticSoConGrpConfigType_tst& Grp(uint8 g) { return Cfg().SoAd_StaticSocGroupConfig_cpst[g]; }
inline const SoAd_StaticSoConGrpConfigType_tst& GrpOf(SoAd_SoConIdType c) { return Grp(SoCon(c).soConGrpId_uo); }
inline const SoAd_TxPduConfigType_tst& TxPdu(PduIdType id) { return Cfg().SoAd_TxPduConfig_cpst[id]; }
inline const SoAd_RxPduConfigType_tst& RxPdu(PduIdType id) { return Cfg().SoAd_RxPduConfig_cpst[id]; }

// The row index sits behind a pointer in the constant configuration. Null means that the
// connection has no row, so callers must check, and look again after a step that can release it.
inline SoAd_DyncSocConfigType_tst* RowOf(SoAd_SoConIdType c) {
  const uint8 i = *SoCon(c).SoAd_Prv_idxDynSocTable_puo;
  return i < SOAD_NUM_DYN_ROWS ? &SoAd_DyncSocConfig_ast[i] : nullptr;
}
// The row that a TCP/IP socket handle maps to, or null.
inline SoAd_DyncSocConfigType_tst* RowOfSocket(TcpIp_SocketIdType h) {
  if (h >= SOAD_NUM_SOCKET_HANDLES) return nullptr;
  const uint8 i = SoAd_TcpIpSocHandleToDynSockIdx_auo[h];
  return i < SOAD_NUM_DYN_ROWS ? &SoAd_DyncSocConfig_ast[i] : nullptr;
}
// Maps the handle to this row alone: mapping a shared socket again moves its events to the new
// row.
inline void MapSocket(TcpIp_SocketIdType h, const SoAd_DyncSocConfigType_tst* row) {
  if (h < SOAD_NUM_SOCKET_HANDLES) SoAd_TcpIpSocHandleToDynSockIdx_auo[h] = row->idxDynSocConfigTable_uo;
}
inline void UnmapSocket(TcpIp_SocketIdType h) {
  if (h < SOAD_NUM_SOCKET_HANDLES) SoAd_TcpIpSocHandleToDynSockIdx_auo[h] = SOAD_NO_ROW;
}

inline bool IsTcp(const SoAd_StaticSoConGrpConfigType_tst& g) { return g.soConGrpProtocol_en == TCPIP_IPPROTO_TCP; }
// A TCP group without protocol settings does not count as a client, and so IsTcpServer takes it.
inline bool IsTcpClient(const SoAd_StaticSoConGrpConfigType_tst& g) {
  return IsTcp(g) && g.tcpProtocolConf_cpst != nullptr && g.tcpProtocolConf_cpst->tcpInitiate_u8 == 1u;
}
inline bool IsTcpServer(const SoAd_StaticSoConGrpConfigType_tst& g) { return IsTcp(g) && !IsTcpClient(g); }
// The connections of such a group share one socket, so the handle alone does not tell which
// connection a datagram is for.
inline bool IsMultiUdp(const SoAd_StaticSoConGrpConfigType_tst& g) {
  return !IsTcp(g) && g.maxSoConChannel_uo > 1u;
}
inline bool ImmediateTpConfirm(const SoAd_StaticSoConGrpConfigType_tst& g) {
  return IsTcp(g) && g.tcpProtocolConf_cpst != nullptr && g.tcpProtocolConf_cpst->tcpImmediateTpTxConfirm_u8 != 0u;
}
inline bool ListenOnly(const SoAd_StaticSoConGrpConfigType_tst& g) {
  return !IsTcp(g) && g.udpProtocolConf_cpst != nullptr && g.udpProtocolConf_cpst->listenOnlyUDP_u8 != 0u;
}
// A close request counted and not cancelled by as many open requests.
inline bool ClosePending(const SoAd_DyncSocConfigType_tst* row) {
  // A tie goes to the close: one close against one open is pending, one close against two opens is
  // not. MainFunctionSoCons weighs the counters the same way.
  return row->socConCloseReqCnt_u16 != 0u && row->socConCloseReqCnt_u16 >= row->socConOpenReqCnt_u16;
}

// Connection part (SoAd_SoCon.cpp).
Std_ReturnType TakeRow(SoAd_SoConIdType c);
void ChangeMode(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, SoAd_SoConModeType mode);
void MainFunctionSoCons(void);
void AutoResetAfterTx(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row);
// On E_OK *found holds the connection; on E_NOT_OK it is left untouched. SOAD_NO_ROW as preferred
// means no preference.
Std_ReturnType BestMatch(uint8 grp, SoAd_SoConIdType preferred, uint32 headerId, uint32 addr, uint16 port,
                         SoAd_SoConIdType* found);
void OpenTpReception(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row);
bool HasSingleTpRxPdu(SoAd_SoConIdType c);
// Transmission (SoAd_Tx.cpp).
void TpTxStep(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row);
void TpTxFinish(SoAd_DyncSocConfigType_tst* row, Std_ReturnType result);
void IfTcpConfirm(SoAd_DyncSocConfigType_tst* row, PduLengthType length, bool closing);
void DeferredUdpConfirmations(void);
// Routing groups (SoAd.cpp).
bool RouteEnabled(const SoAd_RoutingGroupIdType* list, uint16 n, SoAd_SoConIdType c);
void TriggerTransmitStep(void);
// Reception (SoAd_Rx.cpp).
PduIdType FindRxPdu(SoAd_SoConIdType c, bool byHeader, uint32 headerId);

}  // namespace soad
