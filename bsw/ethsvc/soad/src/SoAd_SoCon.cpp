// Socket connections: rows, the open and close sequences, the TCP/IP
// callbacks, remote addresses and the best match.
#include "SoAd_Prv.h"
#include "TcpIp.h"

using namespace soad;

namespace soad {
namespace {

const SoAd_DyncSocConfigType_tst* ConstRow(SoAd_SoConIdType c) { return RowOf(c); }

// Brings back the configured wildcards, dropping a remote that was adopted or set at run time.
void SetConfiguredRemote(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  row->dynSoConRemoteIpAddr_u32 = SoCon(c).statsoConRemoteIpAddr_32;
  row->dynSoConRemotePort_u16 = SoCon(c).statSoConRemotePort_u16;
}

// Frees the row for TakeRow and cuts the link from both sides. The mode is left alone: ChangeMode
// is called afterwards with the connection id, since the row no longer holds it.
void ReleaseRow(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  *SoCon(c).SoAd_Prv_idxDynSocTable_puo = SOAD_NO_ROW;
  row->idxStaticSoc_uo = SOAD_NO_ROW;
  row->dynSoConRemoteIpAddr_u32 = 0xFFFFFFFFu;
  row->dynSoConRemotePort_u16 = 0xFFFFu;
  row->isRemoteAddressSet_b = FALSE;
  row->socConRequestedMode_en = SOAD_EVENT_IDLE;
  row->socConSubMode_en = SOAD_SOCON_IDLE;
}

// Clears a row for its target mode: reopened on the next cycle (RECONNECT,
// or an open request came while closing) or released (OFFLINE).
void ResetRow(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, SoAd_SoConModeType target) {
  // A socket still mapped to this row is gone with it.
  const TcpIp_SocketIdType h = row->socketHandleTcpIp_uo;
  // Compared with the map first, because a shared socket may have passed to another row, whose
  // mapping must stay.
  if (h < SOAD_NUM_SOCKET_HANDLES && SoAd_TcpIpSocHandleToDynSockIdx_auo[h] == row->idxDynSocConfigTable_uo) {
    UnmapSocket(h);
  }
  row->rxPduInfoPtr_cpst = nullptr;
  row->txPduInfoPtr_cpst = nullptr;
  row->soConDynLocalPort_u16 = 0xFFFFu;
  row->socConOpenReqCnt_u16 = 0u;
  row->socConCloseReqCnt_u16 = 0u;
  row->tpTxRemainingLength_uo = 0u;
  row->tpTransmittedLength_uo = 0u;
  row->tpTcpCopyTxDataLength_uo = 0u;
  row->tpTxTotPduLen_uo = 0u;
  row->tpReceptionOngoing_b = FALSE;
  row->tpRxStillInProgress_b = FALSE;
  row->tpTransmissionOnGoing_b = FALSE;
  row->tpTransmitRequest_b = FALSE;
  row->txPduHeaderId_u32 = 0xFFFFFFFFu;
  row->ifTxTcpPduLenReqByUL_uo = 0u;
  row->ifTxTcpAckedDataLen_uo = 0u;
  row->ifTxCopiedLength_uo = 0u;
  row->idxTxPduTable_uo = SOAD_NO_PDU;
  row->idxRxPduTable_uo = SOAD_NO_PDU;
  row->socketHandleTcpIp_uo = SOAD_NO_SOCKET;
  row->ifTransmissionOnGoing_b = FALSE;
  row->tpTxTcpTransmitRetryCnt_u16 = 0u;
  row->tpTxTcpBufferAvailable_b = TRUE;
  row->ifTpTxSoAdHdrCopied_b = FALSE;
  row->discardNewTxRxReq_b = FALSE;
  row->statusAbort_b = FALSE;
  row->ifSkipFanOutTransmission_b = FALSE;
  // An open request that came while closing turns a release into a reopening: the row is kept, and
  // the online request makes the main function start the open sequence again.
  if (target == SOAD_SOCON_RECONNECT || row->openReqWhileClosing_b) {
    row->socConSubMode_en = SOAD_SOCON_CLOSE;
    row->socConRequestedMode_en = SOAD_EVENT_ONLINEREQ;
    SetConfiguredRemote(c, row);
    row->openReqWhileClosing_b = FALSE;
  } else {
    ReleaseRow(c, row);
  }
}

// The reopen decision is taken before ResetRow, which clears openReqWhileClosing_b. With target
// OFFLINE and that flag set, the upper layer sees RECONNECT, not OFFLINE.
void ResetAndChange(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, SoAd_SoConModeType target) {
  const bool reopen = target == SOAD_SOCON_RECONNECT || row->openReqWhileClosing_b;
  ResetRow(c, row, target);
  ChangeMode(c, row, reopen ? SOAD_SOCON_RECONNECT : target);
}

// Ends an interrupted TP transmission or reception and an interface PDU
// still waiting for TCP acknowledgements.
void TerminateTransfers(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  // True when the upper layer did not ask for the end: no offline request of its own and no more
  // closes counted than opens. An interrupted transfer is then reported as E_NOT_OK.
  const bool notByUl = row->socConRequestedMode_en != SOAD_EVENT_OFFLINEREQ_UL &&
                       row->socConOpenReqCnt_u16 >= row->socConCloseReqCnt_u16;
  if (row->tpTransmissionOnGoing_b) {
    const Std_ReturnType res = (row->tpTransmitRequest_b || notByUl) ? E_NOT_OK : E_OK;
    const PduIdType id = row->idxTxPduTable_uo;
    // The state is cleared before the callback, so that code run from it, and a second pass
    // through this method, find no transmission to end.
    row->tpTransmitRequest_b = FALSE;
    row->tpTransmissionOnGoing_b = FALSE;
    row->tpTxRemainingLength_uo = 0u;
    if (id < Cfg().SoAd_noTxPdus_cuo) {
      const SoAd_TpConfirmationFct fn = Cfg().SoAdTp_TxCallbacks_cpst[TxPdu(id).idxTpTxConfirm_u8];
      if (fn != nullptr) fn(TxPdu(id).ulTxPduId_uo, res);
    }
  }
  if (row->tpReceptionOngoing_b) {
    const Std_ReturnType res = (row->tpRxStillInProgress_b || notByUl) ? E_NOT_OK : E_OK;
    const PduIdType id = row->idxRxPduTable_uo;
    row->tpReceptionOngoing_b = FALSE;
    if (id < Cfg().SoAd_noRxPdus_uo) {
      const SoAd_TpConfirmationFct fn = Cfg().SoAdTp_RxCallbacks_cpst[RxPdu(id).idxTpRxIndication_u8];
      if (fn != nullptr) fn(RxPdu(id).ulRxPduId_uo, res);
    }
  }
  if (IsTcp(GrpOf(c)) && row->idxTxPduTable_uo != SOAD_NO_PDU && row->idxTxPduTable_uo < Cfg().SoAd_noTxPdus_cuo &&
      TxPdu(row->idxTxPduTable_uo).txUpperLayerType_en == SOAD_IF) {
    // Bytes asked for but not acknowledged yet: of 300 asked with 120 acknowledged, 180 are still
    // open.
    const PduLengthType open =
        static_cast<PduLengthType>(row->ifTxTcpPduLenReqByUL_uo - row->ifTxTcpAckedDataLen_uo);
    IfTcpConfirm(row, open, true);
  }
}

// The first other connection of the group whose row holds a socket. A row
// ready to close has let its socket go (the handle it still shows is a
// closed one): given the group's shared socket, it would be released with
// it on the next cycle and leave the group waiting for an owner that is
// gone.
SoAd_DyncSocConfigType_tst* OtherHolder(SoAd_SoConIdType c) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
    const SoAd_SoConIdType o = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
    if (o == c) continue;
    SoAd_DyncSocConfigType_tst* r = RowOf(o);
    if (r != nullptr && r->socketHandleTcpIp_uo != SOAD_NO_SOCKET && r->socConSubMode_en != SOAD_SOCON_READYTOCLOSE) {
      return r;
    }
  }
  return nullptr;
}

// E_OK: closed (or handed over) at once; E_NOT_OK: the closed event ends it.
Std_ReturnType CloseTcpIpSide(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  // A socket that others may still use is handed over rather than closed. An active server
  // connection holds its own accepted socket, so it does not count as sharing; a connection of a
  // multi-UDP group does in every sub mode.
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  const TcpIp_SocketIdType h = row->socketHandleTcpIp_uo;
  const bool shared = (IsTcpServer(g) && row->socConSubMode_en != SOAD_SOCON_ACTIVE) || IsMultiUdp(g);
  if (shared) {
    SoAd_DyncSocConfigType_tst* other = OtherHolder(c);
    SoAd_DyncSocConfigType_tst* owner = RowOfSocket(h);
    if (other == nullptr && owner != nullptr && owner != row) other = owner;
    if (other != nullptr) {
      if (h != SOAD_NO_SOCKET) MapSocket(h, other);
      row->socConSubMode_en = SOAD_SOCON_READYTOCLOSE;
      return E_OK;
    }
  }
  if (h == SOAD_NO_SOCKET || TcpIp_Close(h, row->statusAbort_b) != E_OK) return E_NOT_OK;
  // The closed event can come inside TcpIp_Close; ClosedHandling has then left READYTOCLOSE, and
  // the caller may reset the row.
  if (row->socConSubMode_en == SOAD_SOCON_READYTOCLOSE) return E_OK;
  // The closed event came inside the call and has already reset the row.
  if (row->idxStaticSoc_uo != c || row->socketHandleTcpIp_uo == SOAD_NO_SOCKET) return E_NOT_OK;
  // The event is still to come. SoAd_TcpIpEvent finds the row by its handle, so both stay in place
  // until then.
  row->socConSubMode_en = SOAD_SOCON_WAITFORCLOSE;
  return E_NOT_OK;
}

// Ends transfers first, as the reset clears the PDU ids and lengths that their final callbacks
// need, and then closes the socket. E_NOT_OK from CloseTcpIpSide leaves the reset to the closed
// event or to a later cycle.
void CloseSequence(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, SoAd_SoConModeType target) {
  // A close already under way (the request stands from cycle to cycle) waits
  // for its closed event, or has had it; a server connection's own socket is
  // never taken for the group's listener.
  if (row->socConSubMode_en == SOAD_SOCON_WAITFORCLOSE) return;
  if (row->socConSubMode_en == SOAD_SOCON_READYTOCLOSE) {
    ResetAndChange(c, row, target);
    return;
  }
  TerminateTransfers(c, row);
  if (CloseTcpIpSide(c, row) == E_OK) ResetAndChange(c, row, target);
}

// Runs when the socket is gone. A close wanted by the upper layer is parked in READYTOCLOSE, from
// which the running close or the next main function finishes it; otherwise the row is reset at
// once to open again.
void ClosedHandling(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  if (row->socConRequestedMode_en == SOAD_EVENT_OFFLINEREQ_UL || ClosePending(row)) {
    row->socConSubMode_en = SOAD_SOCON_READYTOCLOSE;
  } else {
    ResetAndChange(c, row, SOAD_SOCON_RECONNECT);
  }
}

// Takes a bound socket further. A client connects, a server listens, and a UDP connection goes
// online if its remote is known or it just listens. When connecting or listening fails, the sub
// mode stays BOUND and OpenRequest comes here again on the next cycle.
void Activation(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  const bool remoteSet = row->dynSoConRemoteIpAddr_u32 != 0u && row->dynSoConRemotePort_u16 != 0u;
  if (IsTcpClient(g)) {
    if (remoteSet) {
      TcpIp_SockAddrInetType remote = {g.domain_en, {row->dynSoConRemoteIpAddr_u32}, row->dynSoConRemotePort_u16};
      if (TcpIp_TcpConnect(row->socketHandleTcpIp_uo, reinterpret_cast<const TcpIp_SockAddrType*>(&remote)) ==
          E_OK) {
        row->socConSubMode_en = SOAD_SOCON_TCPWAITFORREMOTE;
      }
    }
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  } else if (IsTcp(g)) {
    if (TcpIp_TcpListen(row->socketHandleTcpIp_uo, g.maxSoConChannel_uo) == E_OK) {
      row->socConSubMode_en = SOAD_SOCON_TCPWAITFORREMOTE;
    }
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  } else if (ListenOnly(g) || remoteSet) {
    row->socConSubMode_en = SOAD_SOCON_ACTIVE;
    ChangeMode(c, row, SOAD_SOCON_ONLINE);
    if (!g.headerEnable_b && HasSingleTpRxPdu(c)) OpenTpReception(c, row);
  } else {
    // Stays BOUND with a wildcard left; SoAd_RxIndication can adopt a sender, or
    // SoAd_SetRemoteAddr can fill the gap.
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  }
}

// Gets a socket if the row has none, then binds it. Both halves can be retried: without a socket
// the sub mode is unchanged, and a failed bind leaves TCPIP_ALLOCATED, from which the next cycle
// goes straight to the bind.
void SocketActions(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  if (row->socketHandleTcpIp_uo == SOAD_NO_SOCKET) {
    TcpIp_SocketIdType h = SOAD_NO_SOCKET;
    if (TcpIp_GetSocket(g.domain_en, g.soConGrpProtocol_en, &h) == E_OK && h < SOAD_NUM_SOCKET_HANDLES) {
      // Mapped at once so that events for the handle find this row; the group's copy lets the
      // other connections of a shared group join the socket in OpenSequence.
      MapSocket(h, row);
      row->socketHandleTcpIp_uo = h;
      *g.groupTcpIpSocketId_puo = h;
      row->socConSubMode_en = SOAD_SOCON_TCPIP_ALLOCATED;
      if (g.soConGrpFramePriority_u8 <= 7u) {
        const uint8 prio = g.soConGrpFramePriority_u8;
        (void)TcpIp_ChangeParameter(h, TCPIP_PARAMID_FRAMEPRIO, &prio);
      }
      if (IsTcp(g)) {
        // The stack's option is the reverse of the configured one: tcpNoDelay_u8 at 1 switches
        // Nagle off, other values switch it on.
        const uint8 nagle = (g.tcpProtocolConf_cpst->tcpNoDelay_u8 != 1u) ? 1u : 0u;
        (void)TcpIp_ChangeParameter(h, TCPIP_PARAMID_TCP_NAGLE, &nagle);
        if (g.tpTcpRxBufferMin_u16 != 0xFFFFu) {
          uint8 wnd[2];
          TcpIp_WriteU16(wnd, g.tpTcpRxBufferMin_u16);
          (void)TcpIp_ChangeParameter(h, TCPIP_PARAMID_TCP_RXWND_MAX, wnd);
        }
      }
    }
  }
  if (row->socketHandleTcpIp_uo != SOAD_NO_SOCKET) {
    if (row->socConSubMode_en != SOAD_SOCON_TCPIP_ALLOCATED) return;
    // Passed by address because the stack can write back the port it chose. A configured port of 0
    // accepts whatever comes back, a fixed one must come back unchanged. With 0 configured and
    // 49200 returned, 49200 is kept in the row.
    uint16 port = g.soConGrpLocalPort_u16;
    if (TcpIp_Bind(row->socketHandleTcpIp_uo, g.soConGrpLocalAddressIdx_u8, &port) == E_OK &&
        (g.soConGrpLocalPort_u16 == 0u || port == g.soConGrpLocalPort_u16)) {
      row->soConDynLocalPort_u16 = port;
      row->socConSubMode_en = SOAD_SOCON_BOUND;
      Activation(c, row);
      return;
    }
  }
  ChangeMode(c, row, SOAD_SOCON_RECONNECT);
}

// A connection starts once its local address is assigned and its remote is set; until then it
// shows RECONNECT and is tried again on the next cycle. A server or multi-UDP connection joins the
// group's socket when there is one, and opens it when there is none.
void OpenSequence(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  if (SoAd_LocalAddrIdx_State_aen[g.soConGrpLocalAddressIdx_u8] != TCPIP_IPADDR_STATE_ASSIGNED ||
      !row->isRemoteAddressSet_b) {
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
    return;
  }
  if (!IsTcpServer(g) && !IsMultiUdp(g)) {
    SocketActions(c, row);
    return;
  }
  const TcpIp_SocketIdType h = *g.groupTcpIpSocketId_puo;
  if (h == SOAD_NO_SOCKET) {
    SocketActions(c, row);
    return;
  }
  const SoAd_DyncSocConfigType_tst* owner = RowOfSocket(h);
  if (owner == nullptr) return;
  // The owner must be far enough along for the socket to be listening or bound. A server
  // connection that is active or closing on its accepted socket can still own the listener,
  // because accepting does not remap the listening handle.
  const SoAd_SoConSubMode_ten s = owner->socConSubMode_en;
  const bool usable = IsTcp(g) ? (s == SOAD_SOCON_TCPWAITFORREMOTE || s == SOAD_SOCON_ACTIVE ||
                                  s == SOAD_SOCON_WAITFORCLOSE)
                               : (s == SOAD_SOCON_BOUND || s == SOAD_SOCON_ACTIVE);
  if (!usable) return;
  row->soConDynLocalPort_u16 = owner->soConDynLocalPort_u16;
  // The newest connection takes over the map entry; its predecessors keep the handle in their
  // rows, which is how OtherHolder finds them.
  MapSocket(h, row);
  row->socketHandleTcpIp_uo = h;
  if (IsTcp(g)) {
    // The shared socket is already listening, so there is nothing to activate; SoAd_TcpAccepted
    // does the rest.
    row->socConSubMode_en = SOAD_SOCON_TCPWAITFORREMOTE;
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  } else {
    row->socConSubMode_en = SOAD_SOCON_BOUND;
    Activation(c, row);
  }
}

// The sub mode tells where the sequence stopped last time. From TCPWAITFORREMOTE on there is
// nothing left to do here, as progress comes from the TCP/IP callbacks.
void OpenRequest(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  switch (row->socConSubMode_en) {
    case SOAD_SOCON_CLOSE: OpenSequence(c, row); break;
    case SOAD_SOCON_TCPIP_ALLOCATED: SocketActions(c, row); break;
    case SOAD_SOCON_BOUND: Activation(c, row); break;
    default: break;
  }
}

// Takes down as much as was built up. It runs again while the request stands, so a failed
// TcpIp_Close is tried again on a later cycle.
void CloseRequest(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  switch (row->socConSubMode_en) {
    case SOAD_SOCON_CLOSE:
      ReleaseRow(c, row);
      ChangeMode(c, row, SOAD_SOCON_OFFLINE);
      break;
    case SOAD_SOCON_TCPIP_ALLOCATED:
      if (row->socketHandleTcpIp_uo != SOAD_NO_SOCKET &&
          TcpIp_Close(row->socketHandleTcpIp_uo, row->statusAbort_b) == E_OK && row->idxStaticSoc_uo == c) {
        ResetAndChange(c, row, SOAD_SOCON_OFFLINE);
      }
      break;
    case SOAD_SOCON_BOUND:
    case SOAD_SOCON_TCPWAITFORREMOTE:
      if (CloseTcpIpSide(c, row) == E_OK) ResetAndChange(c, row, SOAD_SOCON_OFFLINE);
      break;
    case SOAD_SOCON_ACTIVE: CloseSequence(c, row, SOAD_SOCON_OFFLINE); break;
    case SOAD_SOCON_READYTOCLOSE: ResetAndChange(c, row, SOAD_SOCON_OFFLINE); break;
    case SOAD_SOCON_WAITFORCLOSE:
      // A graceful close under way waits for its closed event; an abort
      // asked meanwhile ends the connection at once (its reset comes inside
      // the call), so that it does not linger in TCP's closing states.
      if (row->statusAbort_b && row->socketHandleTcpIp_uo != SOAD_NO_SOCKET &&
          TcpIp_Close(row->socketHandleTcpIp_uo, TRUE) == E_OK && row->idxStaticSoc_uo == c &&
          row->socConSubMode_en == SOAD_SOCON_READYTOCLOSE) {
        ResetAndChange(c, row, SOAD_SOCON_OFFLINE);
      }
      break;
    default: break;
  }
}

}  // namespace

// Gives the connection the first free row within the configured number of active sockets; E_NOT_OK
// when all are in use. The row starts in CLOSE with no request, so an open request must follow
// before the main function opens anything.
Std_ReturnType TakeRow(SoAd_SoConIdType c) {
  for (uint8 i = 0; i < Cfg().SoAd_noActiveSockets_uo; ++i) {
    SoAd_DyncSocConfigType_tst* row = &SoAd_DyncSocConfig_ast[i];
    if (row->idxStaticSoc_uo != SOAD_NO_ROW) continue;
    row->idxStaticSoc_uo = c;
    *SoCon(c).SoAd_Prv_idxDynSocTable_puo = i;
    row->socConSubMode_en = SOAD_SOCON_CLOSE;
    row->socConMode_en = SOAD_SOCON_OFFLINE;
    row->socConRequestedMode_en = SOAD_EVENT_IDLE;
    row->socketHandleTcpIp_uo = SOAD_NO_SOCKET;
    row->idxTxPduTable_uo = SOAD_NO_PDU;
    row->idxRxPduTable_uo = SOAD_NO_PDU;
    row->socConOpenReqCnt_u16 = 0u;
    row->socConCloseReqCnt_u16 = 0u;
    row->openReqWhileClosing_b = FALSE;
    SetConfiguredRemote(c, row);
    // The configured remote counts as set, wildcards included, so OpenSequence does not wait for
    // SoAd_SetRemoteAddr.
    row->isRemoteAddressSet_b = TRUE;
    return E_OK;
  }
  return E_NOT_OK;
}

// Repeating the current mode is silent, so the sequences may ask for RECONNECT cycle after cycle
// without a new notification. The new mode is stored before the callback runs. Callback index 0
// means none.
void ChangeMode(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, SoAd_SoConModeType mode) {
  if (row->socConMode_en == mode) return;
  row->socConMode_en = mode;
  const uint8 cb = SoCon(c).idxSocModeChgCallback_u8;
  if (GrpOf(c).socModeChgNotifyEnable_b && cb != 0u) {
    const SoAd_SoConModeChgFct fn = Cfg().SoAd_SoConModeChgCallbacks_cpst[cb];
    if (fn != nullptr) fn(c, mode);
  }
}

// Without a header nothing in the data tells PDUs apart, so a stream needs one sole receive PDU,
// and that of a TP upper layer.
bool HasSingleTpRxPdu(SoAd_SoConIdType c) {
  const SoAd_StaticSocConfigType_tst& s = SoCon(c);
  return s.indxRxPduIdStart_uo != SOAD_NO_PDU && s.indxRxPduIdStart_uo == s.indxRxPduIdEnd_uo &&
         s.indxRxPduIdStart_uo < Cfg().SoAd_noRxPdus_uo && RxPdu(s.indxRxPduIdStart_uo).rxUpperLayerType_en == SOAD_TP;
}

// Opens the reception that a headerless stream flows into while the connection is online. Callers
// check HasSingleTpRxPdu first, which ensures that the start id is valid here. TerminateTransfers
// ends the reception.
void OpenTpReception(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const PduIdType id = SoCon(c).indxRxPduIdStart_uo;
  const SoAd_RxPduConfigType_tst& rx = RxPdu(id);
  if (!RouteEnabled(rx.rxRoutingGroupConf_cpuo, rx.numOfRxRoutingGroups_uo, c)) return;
  const SoAd_TpStartOfReceptionFct sor = Cfg().SoAdTp_StartOfReceptionCallbacks_cpst[rx.idxTpStartReceptionCbk_u8];
  if (sor == nullptr) return;
  PduLengthType bufferSize = 0u;
  if (sor(rx.ulRxPduId_uo, nullptr, 0u, &bufferSize) == BUFREQ_E_NOT_OK) {
    row->discardNewTxRxReq_b = TRUE;
    row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
  } else {
    row->tpReceptionOngoing_b = TRUE;
    row->idxRxPduTable_uo = id;
  }
}

// Gives up a remote that filled a configured wildcard, so that another peer can take the
// connection. With address and port both configured nothing happens.
void AutoResetAfterTx(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  if (!g.soConGrpAutoConSetup_b) return;
  if (SoCon(c).statsoConRemoteIpAddr_32 != 0u && SoCon(c).statSoConRemotePort_u16 != 0u) return;
  // TCP is tied to its peer and must close and reconnect; UDP keeps its socket and just drops back
  // to BOUND.
  if (IsTcp(g)) {
    row->discardNewTxRxReq_b = TRUE;
    row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
  } else {
    row->socConSubMode_en = SOAD_SOCON_BOUND;
    SetConfiguredRemote(c, row);
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  }
}

// Ranks the group's connections by how closely their remote fits, 0 the best: address and port
// equal, address equal with port open, port equal with address open, both open. For a peer at port
// 4000, a row with its address and port 0 (level 1) beats a row with both zero (level 3).
// Connections without a row do not take part.
Std_ReturnType BestMatch(uint8 grp, SoAd_SoConIdType preferred, uint32 headerId, uint32 addr, uint16 port,
                         SoAd_SoConIdType* found) {
  const SoAd_StaticSoConGrpConfigType_tst& g = Grp(grp);
  SoAd_SoConIdType taken[4] = {SOAD_NO_ROW, SOAD_NO_ROW, SOAD_NO_ROW, SOAD_NO_ROW};
  uint8 best = 4u;
  for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
    const SoAd_SoConIdType c = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
    const SoAd_DyncSocConfigType_tst* row = ConstRow(c);
    if (row == nullptr) continue;
    const uint32 a = row->dynSoConRemoteIpAddr_u32;
    const uint16 p = row->dynSoConRemotePort_u16;
    uint8 level;
    if (a == addr && p == port) level = 0u;
    else if (a == addr && p == 0u) level = 1u;
    else if (a == 0u && p == port) level = 2u;
    else if (a == 0u && p == 0u) level = 3u;
    else continue;
    if (level > best) continue;
    bool take;
    // Ties within a level are settled in three ways. With neither preference nor header id, the
    // first stays unless it has no receive PDU and the new one has. With a header id, the
    // connection must know that id, and a later one replaces an earlier. With a preference, the
    // first stays until the preferred one comes.
    if (preferred == SOAD_NO_ROW && headerId == 0u) {
      take = taken[level] == SOAD_NO_ROW ||
             (SoCon(taken[level]).indxRxPduIdStart_uo == SOAD_NO_PDU && SoCon(c).indxRxPduIdStart_uo != SOAD_NO_PDU);
    } else if (preferred == SOAD_NO_ROW) {
      take = FindRxPdu(c, true, headerId) != SOAD_NO_PDU;
    } else {
      take = taken[level] == SOAD_NO_ROW || c == preferred;
    }
    if (take) {
      taken[level] = c;
      best = level;
    }
  }
  if (best > 3u) return E_NOT_OK;
  *found = taken[best];
  return E_OK;
}

// Settles what is wanted for each connection, takes one step towards it and then feeds a TP
// transmission. An auto-setup connection gets a row and an online request by itself; the others
// act on the counted requests.
void MainFunctionSoCons(void) {
  for (SoAd_SoConIdType c = 0; c < Cfg().SoAd_noStaticSockets_uo; ++c) {
    SoAd_DyncSocConfigType_tst* row = RowOf(c);
    if (GrpOf(c).soConGrpAutoConSetup_b) {
      if (row == nullptr) {
        if (TakeRow(c) != E_OK) continue;
        row = RowOf(c);
        row->socConRequestedMode_en = SOAD_EVENT_ONLINEREQ;
      }
    } else {
      if (row == nullptr) continue;
      if (row->socConOpenReqCnt_u16 != 0u || row->socConCloseReqCnt_u16 != 0u) {
        // Three opens and two closes go online, two of each go offline. Without new requests the
        // former mode request stands, so a sequence spread over several cycles carries on.
        row->socConRequestedMode_en = (row->socConCloseReqCnt_u16 < row->socConOpenReqCnt_u16)
                                          ? SOAD_EVENT_ONLINEREQ
                                          : SOAD_EVENT_OFFLINEREQ_UL;
        row->socConOpenReqCnt_u16 = 0u;
        row->socConCloseReqCnt_u16 = 0u;
      }
    }
    switch (row->socConRequestedMode_en) {
      case SOAD_EVENT_OFFLINEREQ_UL: CloseRequest(c, row); break;
      case SOAD_EVENT_OFFLINEREQ_SOAD: CloseSequence(c, row, SOAD_SOCON_RECONNECT); break;
      case SOAD_EVENT_ONLINEREQ: OpenRequest(c, row); break;
      default: break;
    }
    // Looked up again, because the step above may have released the row.
    row = RowOf(c);
    if (row != nullptr && row->tpTxRemainingLength_uo != 0u) TpTxStep(c, row);
  }
}

}  // namespace soad

// ---- Services ------------------------------------------------------------------

extern "C" {

// Records the request; the main function opens the connection. Connections with automatic setup
// are refused, as the main function opens them by itself.
Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType SoConId) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_OPENSOCON, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoConId >= Cfg().SoAd_noStaticSockets_uo || GrpOf(SoConId).soConGrpAutoConSetup_b) {
    ReportError(SOAD_SID_OPENSOCON, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  SoAd_DyncSocConfigType_tst* row = RowOf(SoConId);
  if (row == nullptr) {
    if (TakeRow(SoConId) != E_OK) return E_NOT_OK;
    row = RowOf(SoConId);
  }
  const SoAd_SoConSubMode_ten s = row->socConSubMode_en;
  if (s <= SOAD_SOCON_TCPWAITFORREMOTE) {
    ++row->socConOpenReqCnt_u16;
  } else if (s == SOAD_SOCON_ACTIVE) {
    if (ClosePending(row)) ++row->socConOpenReqCnt_u16;
  } else {
    row->openReqWhileClosing_b = TRUE;
  }
  return E_OK;
}

// Counts the request and leaves the closing to the main function, so E_OK means just that it was
// noted. The abort flag of the latest call holds: a repeated call with TRUE can cut short a
// graceful close that is still waiting.
Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType SoConId, boolean Abort) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_CLOSESOCON, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoConId >= Cfg().SoAd_noStaticSockets_uo || GrpOf(SoConId).soConGrpAutoConSetup_b) {
    ReportError(SOAD_SID_CLOSESOCON, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  SoAd_DyncSocConfigType_tst* row = RowOf(SoConId);
  if (row == nullptr) return E_NOT_OK;
  if (row->socConSubMode_en != SOAD_SOCON_IDLE || row->socConOpenReqCnt_u16 != 0u) {
    ++row->socConCloseReqCnt_u16;
    row->statusAbort_b = Abort;
  }
  return E_OK;
}

// Takes a row if the connection has none, so the remote can be set before SoAd_OpenSoCon. Once the
// mode has left OFFLINE, TCP refuses a change, as does UDP while a TP transfer runs.
Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* RemoteAddrPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_SETREMOTEADDR, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoConId >= Cfg().SoAd_noStaticSockets_uo) {
    ReportError(SOAD_SID_SETREMOTEADDR, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  if (RemoteAddrPtr == nullptr) {
    ReportError(SOAD_SID_SETREMOTEADDR, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  TcpIp_SockAddrInetType* in = reinterpret_cast<TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(SoConId);
  // The DHCP ports belong to the stack's own client.
  if (in->domain != g.domain_en || in->port == 67u || in->port == 68u || g.soConGrpAutoConSetup_b) {
    ReportError(SOAD_SID_SETREMOTEADDR, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  SoAd_DyncSocConfigType_tst* row = RowOf(SoConId);
  if (row == nullptr) {
    if (TakeRow(SoConId) != E_OK) return E_NOT_OK;
    row = RowOf(SoConId);
  }
  if (row->socConMode_en != SOAD_SOCON_OFFLINE &&
      (IsTcp(g) || row->tpTransmissionOnGoing_b || row->tpReceptionOngoing_b)) {
    return E_NOT_OK;
  }
  // Port 0xFFFF with an address other than 0xFFFFFFFF is turned into the wildcard 0, in the
  // caller's structure too.
  if (in->port == 0xFFFFu && in->addr[0] != 0xFFFFFFFFu) in->port = 0u;
  const uint32 addr = in->addr[0];
  const uint16 port = in->port;
  const bool wasPartial = row->dynSoConRemoteIpAddr_u32 == 0u || row->dynSoConRemotePort_u16 == 0u;
  row->dynSoConRemoteIpAddr_u32 = addr;
  row->dynSoConRemotePort_u16 = port;
  row->isRemoteAddressSet_b = TRUE;
  // A new wildcard takes an online UDP connection back to waiting; filling the last wildcard of a
  // bound one brings it online without the main function. From port 0 to port 3000 with the
  // address set, BOUND becomes ACTIVE.
  if (row->socConMode_en == SOAD_SOCON_ONLINE && (addr == 0u || port == 0u)) {
    row->socConSubMode_en = SOAD_SOCON_BOUND;
    ChangeMode(SoConId, row, SOAD_SOCON_RECONNECT);
  } else if (row->socConMode_en == SOAD_SOCON_RECONNECT && row->socConSubMode_en == SOAD_SOCON_BOUND &&
             wasPartial && addr != 0u && port != 0u) {
    row->socConSubMode_en = SOAD_SOCON_ACTIVE;
    ChangeMode(SoConId, row, SOAD_SOCON_ONLINE);
  }
  return E_OK;
}

// Picks a connection from the group of SoConId rather than setting that very one: BestMatch treats
// it as a preference within the same level, so a closer match elsewhere wins. Connections without
// a row cannot be chosen.
Std_ReturnType SoAd_SetUniqueRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* RemoteAddrPtr,
                                        SoAd_SoConIdType* AssignedSoConIdPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_SETUNIQUEREMOTEADDR, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoConId >= Cfg().SoAd_noStaticSockets_uo) {
    ReportError(SOAD_SID_SETUNIQUEREMOTEADDR, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  if (RemoteAddrPtr == nullptr || AssignedSoConIdPtr == nullptr) {
    ReportError(SOAD_SID_SETUNIQUEREMOTEADDR, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  TcpIp_SockAddrInetType* in = reinterpret_cast<TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  if (in->domain != GrpOf(SoConId).domain_en || in->port == 67u || in->port == 68u) {
    ReportError(SOAD_SID_SETUNIQUEREMOTEADDR, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  if (in->port == 0xFFFFu && in->addr[0] != 0xFFFFFFFFu) in->port = 0u;
  SoAd_SoConIdType found = SOAD_NO_ROW;
  if (BestMatch(SoCon(SoConId).soConGrpId_uo, SoConId, 0u, in->addr[0], in->port, &found) != E_OK) return E_NOT_OK;
  SoAd_DyncSocConfigType_tst* row = RowOf(found);
  row->dynSoConRemoteIpAddr_u32 = in->addr[0];
  row->dynSoConRemotePort_u16 = in->port;
  row->isRemoteAddressSet_b = TRUE;
  *AssignedSoConIdPtr = found;
  return E_OK;
}

// The caller fills in the domain beforehand, and it must equal the group's. The answer is the
// remote as it stands now, adopted senders and zero wildcards included; a connection without a row
// gives E_NOT_OK.
Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* IpAddrPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_GETREMOTEADDR, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (IpAddrPtr == nullptr) {
    ReportError(SOAD_SID_GETREMOTEADDR, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (SoConId >= Cfg().SoAd_noStaticSockets_uo || IpAddrPtr->domain != GrpOf(SoConId).domain_en) {
    ReportError(SOAD_SID_GETREMOTEADDR, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  const SoAd_DyncSocConfigType_tst* row = RowOf(SoConId);
  if (row == nullptr) return E_NOT_OK;
  TcpIp_SockAddrInetType* out = reinterpret_cast<TcpIp_SockAddrInetType*>(IpAddrPtr);
  out->addr[0] = row->dynSoConRemoteIpAddr_u32;
  out->port = row->dynSoConRemotePort_u16;
  return E_OK;
}

void SoAd_MainFunction(void) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_MAINFUNCTION, SOAD_E_NOTINIT);
    return;
  }
  DeferredUdpConfirmations();
  // A connection brought online here is already online when TriggerTransmitStep runs in the same
  // cycle.
  MainFunctionSoCons();
  TriggerTransmitStep();
}

// Gives an accepted connection to a waiting member of the listener's group. With the acceptance
// filter the remote decides through BestMatch; without it the group's first connection is the sole
// candidate. E_NOT_OK refuses the peer.
Std_ReturnType SoAd_TcpAccepted(TcpIp_SocketIdType SocketId, TcpIp_SocketIdType SocketIdConnected,
                                const TcpIp_SockAddrType* RemoteAddrPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TCPACCEPTED, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SocketId >= 100u || SocketIdConnected >= 100u) {
    ReportError(SOAD_SID_TCPACCEPTED, SOAD_E_INV_SOCKETID);
    return E_NOT_OK;
  }
  if (RemoteAddrPtr == nullptr) {
    ReportError(SOAD_SID_TCPACCEPTED, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (RemoteAddrPtr->domain != TCPIP_AF_INET) {
    ReportError(SOAD_SID_TCPACCEPTED, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  const SoAd_DyncSocConfigType_tst* listener = RowOfSocket(SocketId);
  if (listener == nullptr) return E_NOT_OK;
  const uint8 grp = SoCon(listener->idxStaticSoc_uo).soConGrpId_uo;
  const SoAd_StaticSoConGrpConfigType_tst& g = Grp(grp);
  if (!IsTcpServer(g)) return E_NOT_OK;
  const TcpIp_SockAddrInetType* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  SoAd_SoConIdType c = g.startSoConIdx_uo;
  if (g.socMsgAcceptanceFiletEnable_b && BestMatch(grp, SOAD_NO_ROW, 0u, in->addr[0], in->port, &c) != E_OK) {
    return E_NOT_OK;
  }
  SoAd_DyncSocConfigType_tst* row = RowOf(c);
  if (row == nullptr) return E_NOT_OK;
  // A connection that has not joined the listener yet, because its open step is still to come, is
  // moved up to waiting if the group has a socket.
  if (row->socConMode_en == SOAD_SOCON_RECONNECT && row->socConSubMode_en == SOAD_SOCON_CLOSE &&
      *g.groupTcpIpSocketId_puo != SOAD_NO_SOCKET) {
    row->socConSubMode_en = SOAD_SOCON_TCPWAITFORREMOTE;
  }
  if (row->socConSubMode_en != SOAD_SOCON_TCPWAITFORREMOTE) return E_NOT_OK;
  // The wildcards take the remote of the connection the row takes, and only
  // then: the reset at that connection's end gives them back. Filled by a
  // refused connection they would outlive it and refuse every other peer.
  if (row->dynSoConRemoteIpAddr_u32 == 0u) row->dynSoConRemoteIpAddr_u32 = in->addr[0];
  if (row->dynSoConRemotePort_u16 == 0u) row->dynSoConRemotePort_u16 = in->port;
  row->socConSubMode_en = SOAD_SOCON_ACTIVE;
  // The row's handle changes to the accepted socket. The listener's map entry stays as it was, so
  // further peers can still be traced to the group.
  row->socketHandleTcpIp_uo = SocketIdConnected;
  MapSocket(SocketIdConnected, row);
  ChangeMode(c, row, SOAD_SOCON_ONLINE);
  if (!g.headerEnable_b && HasSingleTpRxPdu(c)) OpenTpReception(c, row);
  return E_OK;
}

// Completes the TcpIp_TcpConnect made in Activation. A call for a server connection, or for one no
// longer waiting, is ignored.
void SoAd_TcpConnected(TcpIp_SocketIdType SocketId) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TCPCONNECTED, SOAD_E_NOTINIT);
    return;
  }
  if (SocketId >= 100u) {
    ReportError(SOAD_SID_TCPCONNECTED, SOAD_E_INV_SOCKETID);
    return;
  }
  SoAd_DyncSocConfigType_tst* row = RowOfSocket(SocketId);
  if (row == nullptr) return;
  const SoAd_SoConIdType c = row->idxStaticSoc_uo;
  if (!IsTcpClient(GrpOf(c)) || row->socConSubMode_en != SOAD_SOCON_TCPWAITFORREMOTE) return;
  row->socConSubMode_en = SOAD_SOCON_ACTIVE;
  ChangeMode(c, row, SOAD_SOCON_ONLINE);
  if (!GrpOf(c).headerEnable_b && HasSingleTpRxPdu(c)) OpenTpReception(c, row);
}

// Reacts to the end of a socket: a TCP reset or close ends its connection (a
// listener's end closes the connections waiting on it; a server connection
// passes the listener to another holder or closes it), a FIN closes our side
// and stops transfers, and a UDP close ends the group's connections.
void SoAd_TcpIpEvent(TcpIp_SocketIdType SocketId, TcpIp_EventType Event) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TCPIPEVENT, SOAD_E_NOTINIT);
    return;
  }
  if (SocketId >= SOAD_NUM_SOCKET_HANDLES) {
    ReportError(SOAD_SID_TCPIPEVENT, SOAD_E_INV_SOCKETID);
    return;
  }
  if (Event < TCPIP_TCP_RESET || Event > TCPIP_UDP_CLOSED) {
    ReportError(SOAD_SID_TCPIPEVENT, SOAD_E_INV_ARG);
    return;
  }
  SoAd_DyncSocConfigType_tst* row = RowOfSocket(SocketId);
  if (row == nullptr) {
    // A group's shared socket closing after its last connection was
    // released: forget it, so that the group can open a new one.
    if (Event == TCPIP_TCP_CLOSED || Event == TCPIP_TCP_RESET || Event == TCPIP_UDP_CLOSED) {
      for (uint8 g = 0; g < Cfg().SoAd_noStaticSocketGroups_uo; ++g) {
        if (*Grp(g).groupTcpIpSocketId_puo == SocketId) *Grp(g).groupTcpIpSocketId_puo = SOAD_NO_SOCKET;
      }
    }
    return;
  }
  const SoAd_SoConIdType c = row->idxStaticSoc_uo;
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  switch (Event) {
    case TCPIP_TCP_RESET:
    case TCPIP_TCP_CLOSED:
      if (!IsTcp(g)) break;
      if (IsTcpClient(g)) {
        TerminateTransfers(c, row);
        UnmapSocket(SocketId);
        ClosedHandling(c, row);
      } else if (SocketId == *g.groupTcpIpSocketId_puo) {
        // Forgotten by the map and the group before the rows are handled, so that a reset row
        // opens a new listener in OpenSequence instead of joining the dead one.
        UnmapSocket(SocketId);
        *g.groupTcpIpSocketId_puo = SOAD_NO_SOCKET;
        // The connections waiting on the listener end with it; those on a
        // socket of their own (established, or closing and waiting for
        // their own closed event) continue: reset now, they would leave
        // their TCP connection open with nobody to close it, holding the
        // group's port against a new listener.
        for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
          const SoAd_SoConIdType o = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
          SoAd_DyncSocConfigType_tst* r = RowOf(o);
          if (r != nullptr && r->socketHandleTcpIp_uo == SocketId) {
            r->socketHandleTcpIp_uo = SOAD_NO_SOCKET;
            ClosedHandling(o, r);
          }
        }
      } else {
        TerminateTransfers(c, row);
        const TcpIp_SocketIdType listen = *g.groupTcpIpSocketId_puo;
        // This row's own socket is gone, but the map may still name the row as owner of the
        // listener. Another holder takes the listener over; with nobody left, it is closed.
        SoAd_DyncSocConfigType_tst* other = OtherHolder(c);
        if (listen != SOAD_NO_SOCKET) {
          if (other != nullptr) {
            MapSocket(listen, other);
          } else if (TcpIp_Close(listen, row->statusAbort_b) == E_OK &&
                     row->socConSubMode_en != SOAD_SOCON_READYTOCLOSE) {
            row->socConSubMode_en = SOAD_SOCON_WAITFORCLOSE;
          }
        }
        UnmapSocket(SocketId);
        ClosedHandling(c, row);
      }
      break;
    // The peer has finished sending. Our side closes gracefully and transfers end, while the reset
    // of the row is left to the closed event.
    case TCPIP_TCP_FIN_RECEIVED:
      (void)TcpIp_Close(SocketId, FALSE);
      TerminateTransfers(c, row);
      row->discardNewTxRxReq_b = TRUE;
      break;
    default:  // TCPIP_UDP_CLOSED
      if (IsTcp(g)) break;
      if (!IsMultiUdp(g)) {
        TerminateTransfers(c, row);
        UnmapSocket(SocketId);
        ClosedHandling(c, row);
      } else {
        for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
          const SoAd_SoConIdType o = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
          SoAd_DyncSocConfigType_tst* r = RowOf(o);
          if (r == nullptr || r->socketHandleTcpIp_uo == SOAD_NO_SOCKET) continue;
          *g.groupTcpIpSocketId_puo = SOAD_NO_SOCKET;
          TerminateTransfers(o, r);
          UnmapSocket(r->socketHandleTcpIp_uo);
          ClosedHandling(o, r);
          if (r->socConSubMode_en == SOAD_SOCON_READYTOCLOSE) break;
        }
      }
      break;
  }
}

// The state is stored even if nobody is notified, since OpenSequence reads it before it opens a
// socket. This method itself closes no connection when an address is lost.
void SoAd_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType IpAddrId, TcpIp_IpAddrStateType State) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_LOCALIPADDRASSIGNMENTCHG, SOAD_E_NOTINIT);
    return;
  }
  if (IpAddrId >= SOAD_NUM_LOCAL_ADDR) {
    ReportError(SOAD_SID_LOCALIPADDRASSIGNMENTCHG, SOAD_E_INV_ARG);
    return;
  }
  SoAd_LocalAddrIdx_State_aen[IpAddrId] = State;
  for (SoAd_SoConIdType c = 0; c < Cfg().SoAd_noStaticSockets_uo; ++c) {
    const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
    const uint8 cb = SoCon(c).idxLocalIpAddrChgCbk_u8;
    if (g.soConGrpLocalAddressIdx_u8 != IpAddrId || !g.ipAddrAssgnChgNotify_b || cb == 0u) continue;
    const SoAd_LocalIpAddrAsgnChgFct fn = Cfg().SoAd_LocalIpAddrAsgnChgCbk_cpst[cb];
    if (fn != nullptr) fn(c, State);
  }
}

}  // extern "C"
