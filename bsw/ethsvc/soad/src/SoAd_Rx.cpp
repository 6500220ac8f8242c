// Reception: finding the connection, the acceptance filter, adopting the
// sender, splitting by PDU header and delivering to the upper layers.
#include "SoAd_Prv.h"
#include "TcpIp.h"
#include "vecu_ByteOrder.h"

using namespace soad;

namespace soad {
namespace {

// Passes data to a TP upper layer in the chunks its buffer takes. False when
// a call failed; *taken holds what was taken, *last the last result.
bool CopyInto(SoAd_TpCopyRxDataFct copy, PduIdType ul, const uint8* data, PduLengthType length, PduLengthType* taken,
              BufReq_ReturnType* last) {
  // With no data and length zero the first call merely asks for the free space. Example: 100 bytes
  // and 40 free give a chunk of 40; if that call then reports 30 free, 30 follow, and 0 free ends
  // the loop with *taken at 70 and the result true.
  PduInfoType query = {nullptr, 0u};
  PduLengthType free = 0u;
  *taken = 0u;
  *last = copy(ul, &query, &free);
  if (*last != BUFREQ_OK) return false;
  while (*taken < length) {
    const PduLengthType rest = static_cast<PduLengthType>(length - *taken);
    const PduLengthType chunk = free < rest ? free : rest;
    if (chunk == 0u) break;
    PduInfoType part = {const_cast<uint8*>(data + *taken), chunk};
    *last = copy(ul, &part, &free);
    if (*last != BUFREQ_OK) return false;
    *taken = static_cast<PduLengthType>(*taken + chunk);
  }
  return true;
}

// Hands one PDU to its upper layer. For OK and PARTIAL the caller advances by *taken; for a
// discard *taken is zero and the caller skips the whole PDU.
SoAd_RxPduAcceptance_ten Deliver(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, PduIdType id, const uint8* data,
                                 PduLengthType length, PduLengthType* taken) {
  const SoAd_RxPduConfigType_tst& rx = RxPdu(id);
  const SoAd_ConfigType& cfg = Cfg();
  *taken = 0u;
  if (!RouteEnabled(rx.rxRoutingGroupConf_cpuo, rx.numOfRxRoutingGroups_uo, c)) return SOAD_PDU_DISCARD;
  if (rx.rxUpperLayerType_en == SOAD_IF) {
    const SoAd_IfRxIndicationFct fn = cfg.SoAdIf_RxCallbacks_cpst[rx.idxIfRxIndication_u8];
    if (fn == nullptr) return SOAD_PDU_DISCARD;
    const PduInfoType info = {const_cast<uint8*>(data), length};
    fn(rx.ulRxPduId_uo, &info);
    *taken = length;
    return SOAD_PDU_OK;
  }
  const SoAd_TpCopyRxDataFct copy = cfg.SoAdTp_copyRxDataCallbacks_cpst[rx.idxTpCopyRxDataCbk_u8];
  BufReq_ReturnType last = BUFREQ_OK;
  if (GrpOf(c).headerEnable_b) {
    // One TP reception per PDU.
    if (row->tpReceptionOngoing_b) return SOAD_PDU_DISCARD;
    const SoAd_TpStartOfReceptionFct sor = cfg.SoAdTp_StartOfReceptionCallbacks_cpst[rx.idxTpStartReceptionCbk_u8];
    const SoAd_TpConfirmationFct ind = cfg.SoAdTp_RxCallbacks_cpst[rx.idxTpRxIndication_u8];
    if (copy == nullptr || sor == nullptr || ind == nullptr) return SOAD_PDU_DISCARD;
    PduLengthType bufferSize = 0u;
    if (sor(rx.ulRxPduId_uo, nullptr, 0u, &bufferSize) != BUFREQ_OK) return SOAD_PDU_DISCARD;
    // With a header the PDU is whole, so the reception starts, copies and ends within this call.
    // The flag and the id are set while the upper layer runs, so that SoAd_TpCancelReceive finds
    // the reception from inside a callback.
    row->tpReceptionOngoing_b = TRUE;
    row->idxRxPduTable_uo = id;
    const bool ok = CopyInto(copy, rx.ulRxPduId_uo, data, length, taken, &last);
    row->tpReceptionOngoing_b = FALSE;
    row->idxRxPduTable_uo = SOAD_NO_PDU;
    // A PDU that does not fit completely is refused as a whole: the upper layer gets E_NOT_OK, and
    // the caller steps over the full length.
    if (ok && *taken == length) {
      ind(rx.ulRxPduId_uo, E_OK);
      return SOAD_PDU_OK;
    }
    ind(rx.ulRxPduId_uo, E_NOT_OK);
    *taken = 0u;
    return SOAD_PDU_DISCARD;
  }
  // A stream into the reception opened when the connection went online.
  if (copy == nullptr) return SOAD_PDU_DISCARD;
  const bool ok = CopyInto(copy, rx.ulRxPduId_uo, data, length, taken, &last);
  // An upper layer that refuses the stream outright makes the main function close the connection
  // and reconnect; other failures drop this data without such a request.
  if (last == BUFREQ_E_NOT_OK) {
    row->discardNewTxRxReq_b = TRUE;
    row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
  }
  if (!ok) {
    *taken = 0u;
    return SOAD_PDU_DISCARD;
  }
  // With 100 bytes given and 60 taken the result is PARTIAL; the caller then advances by 60 and
  // stops.
  return *taken == length ? SOAD_PDU_OK : SOAD_PDU_PARTIAL;
}

// Splits a message into PDUs and delivers them; true when an upper layer
// took any data.
bool ProcessMessage(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, const uint8* buf, uint16 length) {
  // Data counts as undelivered once a close is pending, even if the main function has not acted on
  // it yet.
  if (row->socConSubMode_en != SOAD_SOCON_ACTIVE || ClosePending(row)) return false;
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  const bool header = g.headerEnable_b;
  uint32 pos = 0u;
  bool delivered = false;
  SoAd_RxPduAcceptance_ten res = SOAD_PDU_OK;
  // An offline request raised during delivery, such as a refused stream or a cancelled reception,
  // also ends the loop.
  while (res != SOAD_PDU_PARTIAL && res != SOAD_PDU_STOP_PROCESSING && pos < length &&
         row->socConRequestedMode_en != SOAD_EVENT_OFFLINEREQ_SOAD) {
    const uint32 remaining = length - pos;
    uint32 headerId = 0u;
    uint32 pduLength = remaining;
    if (header) {
      if (remaining < SOAD_HDR_LEN) {
        ReportError(SOAD_SID_RXINDICATION, SOAD_E_INV_ARG);
        res = SOAD_PDU_STOP_PROCESSING;
        break;
      }
      headerId = vecu::ReadBe32(buf + pos);
      // With 20 bytes left, a length field up to 12 passes; 13 would reach past the message.
      const uint32 field = vecu::ReadBe32(buf + pos + 4);
      // Compared with what follows the header: 8 + field could wrap.
      if (field == 0u || field > remaining - SOAD_HDR_LEN) {
        ReportError(SOAD_SID_RXINDICATION, SOAD_E_INV_ARG);
        res = SOAD_PDU_STOP_PROCESSING;
        break;
      }
      pduLength = field;
    }
    const PduIdType id = FindRxPdu(c, header, headerId);
    // The header is stepped over before the id is checked, so a PDU with an unknown id is skipped
    // whole: 8 bytes plus its length.
    if (header) pos += SOAD_HDR_LEN;
    if (id == SOAD_NO_PDU) {
      ReportError(SOAD_SID_RXINDICATION, header ? SOAD_E_INV_PDUHEADER_ID : SOAD_E_INV_PDUID);
      res = SOAD_PDU_DISCARD;
      pos += pduLength;
      continue;
    }
    PduLengthType taken = 0u;
    res = Deliver(c, row, id, buf + pos, static_cast<PduLengthType>(pduLength), &taken);
    if (res == SOAD_PDU_OK || res == SOAD_PDU_PARTIAL) {
      pos += taken;
      if (taken != 0u) delivered = true;
    } else if (res == SOAD_PDU_DISCARD) {
      pos += pduLength;
    }
  }
  // TCP is told how many bytes were consumed, discarded PDUs included; what follows a partial
  // delivery or a bad header is left out. The row must still hold a socket after the callbacks.
  if (IsTcp(g) && pos != 0u && row->socketHandleTcpIp_uo != SOAD_NO_SOCKET) {
    (void)TcpIp_TcpReceived(row->socketHandleTcpIp_uo, static_cast<uint16>(pos));
  }
  return delivered;
}

}  // namespace

// Searches the connection's range of PDU ids, both ends included. A PDU is bound either to this
// one connection or to its whole group; without a header the first such PDU is taken, and with one
// the header id must match too.
PduIdType FindRxPdu(SoAd_SoConIdType c, bool byHeader, uint32 headerId) {
  const SoAd_StaticSocConfigType_tst& s = SoCon(c);
  if (s.indxRxPduIdStart_uo == SOAD_NO_PDU) return SOAD_NO_PDU;
  for (PduIdType r = s.indxRxPduIdStart_uo; r <= s.indxRxPduIdEnd_uo && r < Cfg().SoAd_noRxPdus_uo; ++r) {
    const SoAd_RxPduConfigType_tst& rx = RxPdu(r);
    const bool mine = rx.identifyRxSocketConnOrBundRef_b ? rx.rxStaticSocketOrGroupIdx_uo == c
                                                         : rx.rxStaticSocketOrGroupIdx_uo == s.soConGrpId_uo;
    if (mine && (!byHeader || rx.rxPduHeaderId_u32 == headerId)) return r;
  }
  return SOAD_NO_PDU;
}

}  // namespace soad

extern "C" {

// Takes data received on a socket. A UDP group of several connections picks the
// best-matching one; the acceptance filter drops strangers; a connection whose
// remote is still open adopts the sender and may go online, and gives it up
// again when the message was not delivered.
void SoAd_RxIndication(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr, uint8* BufPtr,
                       uint16 Length) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_RXINDICATION, SOAD_E_NOTINIT);
    return;
  }
  if (SocketId >= SOAD_NUM_SOCKET_HANDLES) {
    ReportError(SOAD_SID_RXINDICATION, SOAD_E_INV_SOCKETID);
    return;
  }
  if (BufPtr == nullptr || RemoteAddrPtr == nullptr) {
    ReportError(SOAD_SID_RXINDICATION, SOAD_E_PARAM_POINTER);
    return;
  }
  const TcpIp_SockAddrInetType* from = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  if (Length == 0u || RemoteAddrPtr->domain != TCPIP_AF_INET || from->addr[0] == 0u || from->port == 0u ||
      from->port == 0xFFFFu) {
    ReportError(SOAD_SID_RXINDICATION, SOAD_E_INV_ARG);
    return;
  }
  SoAd_DyncSocConfigType_tst* row = RowOfSocket(SocketId);
  if (row == nullptr) return;
  SoAd_SoConIdType c = row->idxStaticSoc_uo;
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  // The shared socket's map entry names just one of its connections, so c serves at first to reach
  // the group; BestMatch then replaces it with the connection whose remote fits. Header id 0 means
  // that none was read.
  if (IsMultiUdp(g)) {
    const uint32 headerId = (g.headerEnable_b && Length >= SOAD_HDR_LEN) ? vecu::ReadBe32(BufPtr) : 0u;
    if (BestMatch(SoCon(c).soConGrpId_uo, SOAD_NO_ROW, headerId, from->addr[0], from->port, &c) != E_OK) return;
    row = RowOf(c);
    if (row == nullptr) return;
  }
  const bool udp = !IsTcp(g);
  // A zero field in the row lets any value through; a fixed one must equal the sender's. With port
  // 5000 set and the address zero, a sender from port 5001 is dropped without an error.
  if (udp && g.socMsgAcceptanceFiletEnable_b &&
      ((row->dynSoConRemoteIpAddr_u32 != 0u && row->dynSoConRemoteIpAddr_u32 != from->addr[0]) ||
       (row->dynSoConRemotePort_u16 != 0u && row->dynSoConRemotePort_u16 != from->port))) {
    return;
  }
  bool adopted = false;
  if (udp) {
    if (row->dynSoConRemoteIpAddr_u32 == 0u) {
      row->dynSoConRemoteIpAddr_u32 = from->addr[0];
      adopted = true;
    }
    if (row->dynSoConRemotePort_u16 == 0u) {
      row->dynSoConRemotePort_u16 = from->port;
      adopted = true;
    }
    if (adopted && row->socConMode_en == SOAD_SOCON_RECONNECT && row->socConSubMode_en == SOAD_SOCON_BOUND &&
        !ListenOnly(g) && g.socMsgAcceptanceFiletEnable_b) {
      row->socConSubMode_en = SOAD_SOCON_ACTIVE;
      ChangeMode(c, row, SOAD_SOCON_ONLINE);
      // Opened before ProcessMessage, so the message that brought the connection online already
      // finds its stream started.
      if (!g.headerEnable_b && HasSingleTpRxPdu(c)) OpenTpReception(c, row);
    }
  }
  const bool delivered = ProcessMessage(c, row, BufPtr, Length);
  // The row is restored if it still belongs to c. Address and port both come back from the
  // configuration, so the next sender can be adopted.
  if (!delivered && adopted && row->idxStaticSoc_uo == c) {
    row->socConSubMode_en = SOAD_SOCON_BOUND;
    row->dynSoConRemoteIpAddr_u32 = SoCon(c).statsoConRemoteIpAddr_32;
    row->dynSoConRemotePort_u16 = SoCon(c).statSoConRemotePort_u16;
    ChangeMode(c, row, SOAD_SOCON_RECONNECT);
  }
}

// Cancelling just files an offline request. The main function later runs CloseSequence, whose
// TerminateTransfers informs the upper layer, and the connection reconnects. E_OK therefore does
// not mean that the reception has ended yet.
Std_ReturnType SoAd_TpCancelReceive(PduIdType PduId) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TPCANCELRECEIVE, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (PduId >= Cfg().SoAd_noRxPdus_uo) {
    ReportError(SOAD_SID_TPCANCELRECEIVE, SOAD_E_INV_PDUID);
    return E_NOT_OK;
  }
  // A PDU bound to a group is looked up on the group's first connection.
  const SoAd_RxPduConfigType_tst& rx = RxPdu(PduId);
  const SoAd_SoConIdType c = rx.identifyRxSocketConnOrBundRef_b ? rx.rxStaticSocketOrGroupIdx_uo
                                                                : Grp(rx.rxStaticSocketOrGroupIdx_uo).startSoConIdx_uo;
  SoAd_DyncSocConfigType_tst* row = RowOf(c);
  if (row == nullptr || row->socConMode_en != SOAD_SOCON_ONLINE || !row->tpReceptionOngoing_b) return E_NOT_OK;
  row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
  return E_OK;
}

}  // extern "C"
