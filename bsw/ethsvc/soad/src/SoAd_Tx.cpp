// Transmission: interface PDUs over UDP and TCP, TP PDUs over TCP, the PDU
// header, the copy callback and the confirmations.
#include <cstring>

#include "SoAd_Prv.h"
#include "TcpIp.h"
#include "vecu_ByteOrder.h"

using namespace soad;

namespace soad {
namespace {

// Keeps the destination next to the connection, because the header ID and the routing groups
// checked for a send come from the destination, not from the connection.
struct Target {
  const PduRouteDestType_tst* dest;
  SoAd_SoConIdType c;
};

// The connections a PDU goes to: every destination of a fan-out, the one
// connection of a single destination, or every connection of its group.
uint8 Targets(const SoAd_TxPduConfigType_tst& pdu, Target* out, uint8 max) {
  uint8 n = 0;
  for (uint16 d = 0; d < pdu.PduRouteDestNum_uo && n < max; ++d) {
    const PduRouteDestType_tst& dest = pdu.PduRouteDestConf_cpst[d];
    if (dest.identifyTxSocketConnOrGroupRef_b) {
      out[n++] = {&dest, dest.txStaticSocketOrGroupIdx_uo};
    } else {
      const SoAd_StaticSoConGrpConfigType_tst& g = Grp(dest.txStaticSocketOrGroupIdx_uo);
      // A group that is one of two or more destinations contributes only its first connection. A
      // group that is the sole destination is expanded: start index 4 with 3 channels gives
      // connections 4, 5 and 6.
      const uint8 count = pdu.PduRouteDestNum_uo >= 2u ? 1u : g.maxSoConChannel_uo;
      for (uint8 k = 0; k < count && n < max; ++k) {
        out[n++] = {&dest, static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k)};
      }
    }
  }
  return n;
}

// Looks at destination 0 only, so the UDP or TCP choice made from it holds for the whole PDU. The
// PDU must have at least one destination.
const SoAd_StaticSoConGrpConfigType_tst& GroupOfPdu(const SoAd_TxPduConfigType_tst& pdu) {
  const PduRouteDestType_tst& d = pdu.PduRouteDestConf_cpst[0];
  // The same index field holds a connection number for a direct destination and a group number
  // otherwise, hence the two lookups.
  return d.identifyTxSocketConnOrGroupRef_b ? GrpOf(d.txStaticSocketOrGroupIdx_uo) : Grp(d.txStaticSocketOrGroupIdx_uo);
}

// The null test on row has to stay ahead of the mode test, as a connection may have no dynamic
// row. A connection that is closing is refused even while its mode still reads active.
bool Usable(const PduRouteDestType_tst& dest, SoAd_SoConIdType c, const SoAd_DyncSocConfigType_tst* row) {
  return RouteEnabled(dest.txRoutingGroupConf_cpuo, dest.numOfTxRoutingGroups_uo, c) && row != nullptr &&
         row->socConSubMode_en == SOAD_SOCON_ACTIVE && !ClosePending(row);
}

// Sends an interface PDU on one connection and returns whether TCP/IP accepted it. The row is
// filled in before the TCP/IP call because SoAd_CopyTxData reads the PDU, header ID and data
// pointer from it during that call.
bool TransmitOnConnection(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, PduIdType id,
                          const PduRouteDestType_tst& dest, const PduInfoType* info, uint32 total) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  row->ifTransmissionOnGoing_b = TRUE;
  row->idxTxPduTable_uo = id;
  row->txPduHeaderId_u32 = dest.txPduHeaderId_u32;
  row->txPduInfoPtr_cpst = info;
  bool ok;
  if (!IsTcp(g)) {
    TcpIp_SockAddrInetType remote = {g.domain_en, {row->dynSoConRemoteIpAddr_u32}, row->dynSoConRemotePort_u16};
    // With a header, the null data pointer makes TCP/IP fetch the bytes through SoAd_CopyTxData,
    // which puts the header in front. Without one, the caller's buffer is handed over directly.
    ok = TcpIp_UdpTransmit(row->socketHandleTcpIp_uo, g.headerEnable_b ? nullptr : info->SduDataPtr,
                           reinterpret_cast<const TcpIp_SockAddrType*>(&remote),
                           static_cast<uint16>(total)) != TCPIP_E_NOT_OK;
    // UDP brings no acknowledgement, so the row is free again at once. On TCP the PDU ID stays in
    // the row until IfTcpConfirm has seen the acknowledged bytes.
    row->txPduInfoPtr_cpst = nullptr;
    row->idxTxPduTable_uo = SOAD_NO_PDU;
  } else {
    ok = TcpIp_TcpTransmit(row->socketHandleTcpIp_uo, nullptr, total, TRUE) == E_OK;
    // TCP/IP has taken the bytes (force-retrieve): the caller's PDU is not read again.
    row->txPduInfoPtr_cpst = nullptr;
    if (!ok) {
      row->idxTxPduTable_uo = SOAD_NO_PDU;
    } else {
      // Two counts grow here, both including the header: the row's own share and the slot's sum
      // over all connections. A 20-byte PDU with an 8-byte header sent on two connections adds 28
      // to each row and 56 to the slot.
      row->ifTxTcpPduLenReqByUL_uo = static_cast<PduLengthType>(row->ifTxTcpPduLenReqByUL_uo + total);
      const uint8 slot = TxPdu(id).txIfTcpPduIndex_u8;
      if (slot < SOAD_NUM_TCP_IF_SLOTS) SoAd_IfTcpPduTxPendingStatus_ast[slot].ifTcpTxConfRemainingLen_au32 += total;
    }
  }
  // Copy progress belongs to one send. Left standing, it would make the next PDU start at an
  // offset or go out without its header.
  row->ifTxCopiedLength_uo = 0u;
  row->ifTransmissionOnGoing_b = FALSE;
  row->ifTpTxSoAdHdrCopied_b = FALSE;
  if (ok) AutoResetAfterTx(c, row);
  return ok;
}

// Puts the TP side of a row back to idle. Clearing the PDU ID is also the sign by which TpTxStep
// notices that a transfer ended inside a nested call.
void TpTxReset(SoAd_DyncSocConfigType_tst* row) {
  row->idxTxPduTable_uo = SOAD_NO_PDU;
  row->tpTxRemainingLength_uo = 0u;
  row->tpTransmittedLength_uo = 0u;
  row->tpTcpCopyTxDataLength_uo = 0u;
  row->tpTxTotPduLen_uo = 0u;
  row->tpTransmitRequest_b = FALSE;
  row->tpTransmissionOnGoing_b = FALSE;
  row->ifTpTxSoAdHdrCopied_b = FALSE;
  row->tpTxTcpTransmitRetryCnt_u16 = 0u;
  row->tpTxTcpBufferAvailable_b = TRUE;
}

// Counts acknowledged (or, confirming immediately, copied) bytes of a TP PDU.
void TpConfirmAccounting(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row, PduLengthType length) {
  bool counts;
  if (GrpOf(c).headerEnable_b) {
    // The first portion must cover the whole 8-byte header, later ones need only one byte. A
    // shorter first portion fails the transfer.
    counts = row->tpTransmittedLength_uo == 0u ? length > 7u : length >= 1u;
  } else {
    counts = length != 0u;
  }
  if (!counts) {
    TpTxFinish(row, E_NOT_OK);
    return;
  }
  const uint32 sum = static_cast<uint32>(row->tpTransmittedLength_uo) + length;
  // The sum is formed in 32 bits and the stored value stops at 0xFFFF, so it cannot wrap round to
  // a small number and leave the transfer waiting.
  row->tpTransmittedLength_uo = static_cast<PduLengthType>(sum > 0xFFFFu ? 0xFFFFu : sum);
  // The total includes the header: for 100 bytes of data with a header it is 108, so portions of
  // 60 and 48 complete the PDU. Going past the total is reported, yet the PDU is still confirmed
  // as sent.
  if (sum < row->tpTxTotPduLen_uo) return;
  if (sum > row->tpTxTotPduLen_uo) ReportError(SOAD_SID_TPTXCONFIRMATION, SOAD_E_INV_ARG);
  TpTxFinish(row, E_OK);
}

// Only leaves a request in the row and blocks new transmissions; the connection is not closed
// here.
void TearDown(SoAd_DyncSocConfigType_tst* row) {
  row->discardNewTxRxReq_b = TRUE;
  row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
}

}  // namespace

// Ends a TP transfer and tells the upper layer the result. The ID is saved first and the row reset
// before the callback, so the callback already finds the row idle. Without a valid ID the reset is
// silent.
void TpTxFinish(SoAd_DyncSocConfigType_tst* row, Std_ReturnType result) {
  const PduIdType id = row->idxTxPduTable_uo;
  TpTxReset(row);
  if (id >= Cfg().SoAd_noTxPdus_cuo) return;
  const SoAd_TpConfirmationFct fn = Cfg().SoAdTp_TxCallbacks_cpst[TxPdu(id).idxTpTxConfirm_u8];
  if (fn != nullptr) fn(TxPdu(id).ulTxPduId_uo, result);
}

// Books acknowledged bytes of an interface PDU on TCP. The slot is shared by all connections of
// the PDU, so the upper layer gets one confirmation when the last outstanding byte is accounted
// for. With closing set, bytes are taken off without counting as received.
void IfTcpConfirm(SoAd_DyncSocConfigType_tst* row, PduLengthType length, bool closing) {
  const PduIdType id = row->idxTxPduTable_uo;
  const uint8 slot = id < Cfg().SoAd_noTxPdus_cuo ? TxPdu(id).txIfTcpPduIndex_u8 : 0xFFu;
  auto clearRow = [row] {
    row->idxTxPduTable_uo = SOAD_NO_PDU;
    row->ifTxTcpPduLenReqByUL_uo = 0u;
    row->ifTxTcpAckedDataLen_uo = 0u;
  };
  // A PDU without a slot has no byte count, so the first acknowledgement frees the row and nobody
  // is told.
  if (slot >= SOAD_NUM_TCP_IF_SLOTS) {
    clearRow();
    return;
  }
  SoAd_IfTcpPduTxPendingStatus_tst& p = SoAd_IfTcpPduTxPendingStatus_ast[slot];
  // The count is zero after SoAd_IfTransmit has given up a partly failed send. Acknowledgements
  // that still arrive then only free the row, and the check also keeps the subtraction below from
  // going under zero.
  if (p.ifTcpTxConfRemainingLen_au32 == 0u || p.ifTcpTxConfRemainingLen_au32 < length) {
    clearRow();
    return;
  }
  p.ifTcpTxConfRemainingLen_au32 -= length;
  row->ifTxTcpAckedDataLen_uo = static_cast<PduLengthType>(row->ifTxTcpAckedDataLen_uo + length);
  // The row stays bound to the PDU until its own share has arrived. With 28 bytes on each of two
  // connections, the first 28 free one row and leave 28 in the slot; the second 28 bring it to
  // zero and trigger the callback.
  if (row->ifTxTcpAckedDataLen_uo >= row->ifTxTcpPduLenReqByUL_uo) {
    if (!closing) p.ifTcpTxConfReceivedStatus_b = TRUE;
    clearRow();
  }
  // The received flag requires that at least one connection got its full share acknowledged
  // without closing. If all were closed, the count reaches zero but no confirmation is given.
  if (p.ifTcpTxConfRemainingLen_au32 == 0u && p.ifTcpTxConfReceivedStatus_b) {
    p.ifTcpTxConfReceivedStatus_b = FALSE;
    const SoAd_IfTxConfirmationFct fn = Cfg().SoAdIf_TxCallbacks_cpst[TxPdu(id).idxIfTxConfirm_u8];
    if (fn != nullptr) fn(TxPdu(id).ulTxPduId_uo);
  }
}

// Delivers the confirmations that SoAd_IfTransmit has only noted as flags, so the upper layer is
// not called back from within its own transmit call. Several sends of one PDU between two runs
// give a single confirmation.
void DeferredUdpConfirmations(void) {
  for (PduIdType i = 0; i < Cfg().SoAdIf_noUdpTxPdus_cuo; ++i) {
    const PduIdType id = Cfg().SoAdIf_UdpTxPduIndex_cpu16[i];
    if (id >= Cfg().SoAd_noTxPdus_cuo || !SoAd_ULIfUdpTxConfirmFlag_ab[id]) continue;
    // Cleared before the callback, so that a transmit made inside it can set the flag again for
    // the next run.
    SoAd_ULIfUdpTxConfirmFlag_ab[id] = FALSE;
    const SoAd_IfTxConfirmationFct fn = Cfg().SoAdIf_TxCallbacks_cpst[TxPdu(id).idxIfTxConfirm_u8];
    if (fn != nullptr) fn(TxPdu(id).ulTxPduId_uo);
  }
}

// Moves one TP transfer forward. It asks the upper layer how much data is ready, then offers that
// amount to TCP/IP, which collects it through SoAd_CopyTxData; that function lowers the remaining
// length.
void TpTxStep(SoAd_SoConIdType c, SoAd_DyncSocConfigType_tst* row) {
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  const PduIdType id = row->idxTxPduTable_uo;
  if (id >= Cfg().SoAd_noTxPdus_cuo) {
    TpTxReset(row);
    return;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(id);
  const SoAd_TpCopyTxDataFct copy = Cfg().SoAdTp_copyTxDataCallbacks_cpst[pdu.idxTpCopyTxDataCallback_u8];
  // A zero-length request copies nothing and serves only to learn the available amount.
  PduInfoType query = {nullptr, 0u};
  PduLengthType available = 0u;
  const BufReq_ReturnType r = copy != nullptr ? copy(pdu.ulTxPduId_uo, &query, nullptr, &available) : BUFREQ_E_NOT_OK;
  if (copy == nullptr || r != BUFREQ_OK || available == 0u || !IsTcp(g)) {
    // Only an outright refusal also brings the connection down; having no data ready ends just the
    // transfer. The request comes before TpTxFinish, so a new transmit from the confirmation
    // callback is already turned away on this connection.
    if (copy != nullptr && r == BUFREQ_E_NOT_OK && IsTcp(g)) TearDown(row);
    TpTxFinish(row, E_NOT_OK);
    return;
  }
  // The header counts until it has been copied. With 100 bytes available and the header pending
  // the offer is 108; if only 60 remain, it is cut to 60.
  uint32 length = available + ((g.headerEnable_b && !row->ifTpTxSoAdHdrCopied_b) ? SOAD_HDR_LEN : 0u);
  if (length > row->tpTxRemainingLength_uo) length = row->tpTxRemainingLength_uo;
  if (TcpIp_TcpTransmit(row->socketHandleTcpIp_uo, nullptr, length, FALSE) != E_OK) {
    // The copy call may have failed the transmission already.
    if (row->idxTxPduTable_uo != id) return;
    // SoAd_CopyTxData clears the buffer flag when TCP/IP calls it with length zero. That case
    // leaves the transfer in place for another step, up to 10000 times in a row; other failures
    // end it.
    if (!row->tpTxTcpBufferAvailable_b && row->tpTxTcpTransmitRetryCnt_u16 < 10000u) {
      row->tpTxTcpBufferAvailable_b = TRUE;
      ++row->tpTxTcpTransmitRetryCnt_u16;
      return;
    }
    TpTxFinish(row, E_NOT_OK);
    return;
  }
  // A refused copy may have finished the transfer even though TCP/IP returned success; the row
  // must then not be touched further.
  if (row->idxTxPduTable_uo != id) return;
  row->tpTxTcpTransmitRetryCnt_u16 = 0u;
  // All bytes are handed over, so no more sending is requested. The transfer itself stays open
  // until the confirmed bytes reach the total.
  if (row->tpTxRemainingLength_uo == 0u) {
    row->tpTransmitRequest_b = FALSE;
    AutoResetAfterTx(c, row);
  }
  if (ImmediateTpConfirm(g)) {
    const PduLengthType copied = row->tpTcpCopyTxDataLength_uo;
    // Taken and zeroed before the accounting, so the next step does not count the same bytes
    // again.
    row->tpTcpCopyTxDataLength_uo = 0u;
    TpConfirmAccounting(c, row, copied);
  }
}

}  // namespace soad

extern "C" {

// Sends an interface PDU on its connections within the call. E_OK means at least one accepted it
// and none failed; connections that are not usable are passed over and do not count as failures.
Std_ReturnType SoAd_IfTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_IFTRANSMIT, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoAdSrcPduInfoPtr == nullptr) {
    ReportError(SOAD_SID_IFTRANSMIT, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (SoAdSrcPduId >= Cfg().SoAd_noTxPdus_cuo) {
    ReportError(SOAD_SID_IFTRANSMIT, SOAD_E_INV_PDUID);
    return E_NOT_OK;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(SoAdSrcPduId);
  if (SoAdSrcPduInfoPtr->SduDataPtr == nullptr || SoAdSrcPduInfoPtr->SduLength > pdu.txPduLength_uo ||
      pdu.txUpperLayerType_en != SOAD_IF) {
    ReportError(SOAD_SID_IFTRANSMIT, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  const uint8 slot = pdu.txIfTcpPduIndex_u8;
  if (slot < SOAD_NUM_TCP_IF_SLOTS &&
      SoAd_IfTcpPduTxPendingStatus_ast[slot].ifTcpTxConfRemainingLen_au32 >
          0xFFFFFFFFu - SoAdSrcPduInfoPtr->SduLength) {
    return E_NOT_OK;
  }
  Target targets[SOAD_NUM_SOCONS];
  const uint8 n = Targets(pdu, targets, SOAD_NUM_SOCONS);
  bool failed = false;
  bool sent = false;
  for (uint8 i = 0; i < n; ++i) {
    const SoAd_SoConIdType c = targets[i].c;
    SoAd_DyncSocConfigType_tst* row = RowOf(c);
    if (!Usable(*targets[i].dest, c, row)) continue;
    const uint32 total = SoAdSrcPduInfoPtr->SduLength + (GrpOf(c).headerEnable_b ? SOAD_HDR_LEN : 0u);
    // A row may still hold this same PDU from an earlier TCP send, in which case the byte counts
    // add up; a different PDU makes it busy. A zero total means an empty PDU without a header, as
    // with one the header alone is sent.
    if (row->discardNewTxRxReq_b || row->tpTransmissionOnGoing_b || row->ifTransmissionOnGoing_b ||
        (row->idxTxPduTable_uo != SOAD_NO_PDU && row->idxTxPduTable_uo != SoAdSrcPduId) || total == 0u) {
      failed = true;
      continue;
    }
    if (TransmitOnConnection(c, row, SoAdSrcPduId, *targets[i].dest, SoAdSrcPduInfoPtr, total)) {
      sent = true;
    } else {
      failed = true;
    }
  }
  const Std_ReturnType result = (!failed && sent) ? E_OK : E_NOT_OK;
  if (!IsTcp(GroupOfPdu(pdu))) {
    // The flag is written on failure too, so a failed send withdraws a confirmation still waiting
    // from an earlier one. Callback index 0 stands for no confirmation.
    SoAd_ULIfUdpTxConfirmFlag_ab[SoAdSrcPduId] =
        (result == E_OK && pdu.idxIfTxConfirm_u8 != 0u &&
         Cfg().SoAdIf_TxCallbacks_cpst[pdu.idxIfTxConfirm_u8] != nullptr)
            ? TRUE
            : FALSE;
  } else if (result != E_OK && slot < SOAD_NUM_TCP_IF_SLOTS) {
    // Some connections may have accepted their bytes. Zeroing the slot makes IfTcpConfirm drop
    // their acknowledgements, so a send reported as failed is not confirmed later.
    SoAd_IfTcpPduTxPendingStatus_ast[slot].ifTcpTxConfRemainingLen_au32 = 0u;
  }
  return result;
}

// Only registers the transfer in the row; the data pointer is not read, as TpTxStep later obtains
// the bytes from the upper layer's copy callback. One accepting connection is enough for E_OK.
Std_ReturnType SoAd_TpTransmit(PduIdType SoAdSrcPduId, const PduInfoType* SoAdSrcPduInfoPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TPTRANSMIT, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (SoAdSrcPduInfoPtr == nullptr) {
    ReportError(SOAD_SID_TPTRANSMIT, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (SoAdSrcPduId >= Cfg().SoAd_noTxPdus_cuo) {
    ReportError(SOAD_SID_TPTRANSMIT, SOAD_E_INV_PDUID);
    return E_NOT_OK;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(SoAdSrcPduId);
  if (SoAdSrcPduInfoPtr->SduLength == 0u || SoAdSrcPduInfoPtr->SduLength > pdu.txPduLength_uo ||
      pdu.txUpperLayerType_en != SOAD_TP) {
    ReportError(SOAD_SID_TPTRANSMIT, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  bool any = false;
  for (uint16 d = 0; d < pdu.PduRouteDestNum_uo; ++d) {
    const PduRouteDestType_tst& dest = pdu.PduRouteDestConf_cpst[d];
    // TP transfers go to directly named connections only; group destinations are skipped.
    if (!dest.identifyTxSocketConnOrGroupRef_b) continue;
    const SoAd_SoConIdType c = dest.txStaticSocketOrGroupIdx_uo;
    SoAd_DyncSocConfigType_tst* row = RowOf(c);
    // Stricter than the interface path: the row must hold no PDU at all, not even the same one.
    if (!Usable(dest, c, row) || row->discardNewTxRxReq_b || row->tpTransmissionOnGoing_b ||
        row->ifTransmissionOnGoing_b || row->idxTxPduTable_uo != SOAD_NO_PDU) {
      continue;
    }
    const PduLengthType total =
        static_cast<PduLengthType>(SoAdSrcPduInfoPtr->SduLength + (GrpOf(c).headerEnable_b ? SOAD_HDR_LEN : 0u));
    row->idxTxPduTable_uo = SoAdSrcPduId;
    row->txPduHeaderId_u32 = dest.txPduHeaderId_u32;
    row->tpTransmitRequest_b = TRUE;
    row->tpTransmissionOnGoing_b = TRUE;
    row->tpTxTotPduLen_uo = total;
    row->tpTxRemainingLength_uo = total;
    any = true;
  }
  return any ? E_OK : E_NOT_OK;
}

// TCP/IP fetches the data of the PDU being sent on a socket: first the PDU
// header where the group uses one, then the If PDU's bytes (piece by piece,
// never beyond its end) or what a TP upper layer copies. A refused TP copy
// ends the transfer, and on TCP the connection with it.
BufReq_ReturnType SoAd_CopyTxData(TcpIp_SocketIdType SocketId, uint8* BufPtr, uint16 BufLength) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_COPYTXDATA, SOAD_E_NOTINIT);
    return BUFREQ_E_NOT_OK;
  }
  if (SocketId >= SOAD_NUM_SOCKET_HANDLES) {
    ReportError(SOAD_SID_COPYTXDATA, SOAD_E_INV_SOCKETID);
    return BUFREQ_E_NOT_OK;
  }
  if (BufPtr == nullptr) {
    ReportError(SOAD_SID_COPYTXDATA, SOAD_E_PARAM_POINTER);
    return BUFREQ_E_NOT_OK;
  }
  SoAd_DyncSocConfigType_tst* row = RowOfSocket(SocketId);
  if (row == nullptr) return BUFREQ_E_NOT_OK;
  SoAd_SoConIdType c = row->idxStaticSoc_uo;
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  // Connections of such a group can share a socket, so the handle alone does not tell which one is
  // sending. The right row is the one TransmitOnConnection has marked as ongoing around its TCP/IP
  // call.
  if (IsMultiUdp(g)) {
    row = nullptr;
    for (uint8 k = 0; k < g.maxSoConChannel_uo && row == nullptr; ++k) {
      const SoAd_SoConIdType o = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
      SoAd_DyncSocConfigType_tst* r = RowOf(o);
      if (r != nullptr && r->socketHandleTcpIp_uo != SOAD_NO_SOCKET && r->ifTransmissionOnGoing_b) {
        row = r;
        c = o;
      }
    }
    if (row == nullptr) return BUFREQ_E_NOT_OK;
  }
  const PduIdType id = row->idxTxPduTable_uo;
  if (id >= Cfg().SoAd_noTxPdus_cuo) return BUFREQ_E_NOT_OK;
  if (BufLength == 0u) {
    // Tells TpTxStep that the failure was a lack of buffer space and may be retried.
    row->tpTxTcpBufferAvailable_b = FALSE;
    return BUFREQ_E_NOT_OK;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(id);
  const bool isIf = pdu.txUpperLayerType_en == SOAD_IF;
  uint8* pos = BufPtr;
  uint16 rest = BufLength;
  if (g.headerEnable_b && !row->ifTpTxSoAdHdrCopied_b) {
    // The header is written in one piece, so the first buffer must hold all of it.
    if (rest < SOAD_HDR_LEN) return BUFREQ_E_NOT_OK;
    uint32 lengthField;
    if (isIf) {
      if (row->txPduInfoPtr_cpst == nullptr) return BUFREQ_E_NOT_OK;
      lengthField = row->txPduInfoPtr_cpst->SduLength;
    } else {
      if (row->tpTxRemainingLength_uo < SOAD_HDR_LEN) return BUFREQ_E_NOT_OK;
      // The length field leaves out the header itself. For 100 bytes of data the remaining length
      // starts at 108, the field becomes 100, and 100 remain for the data.
      lengthField = row->tpTxRemainingLength_uo - SOAD_HDR_LEN;
      row->tpTxRemainingLength_uo = static_cast<PduLengthType>(row->tpTxRemainingLength_uo - SOAD_HDR_LEN);
    }
    vecu::WriteBe32(pos, row->txPduHeaderId_u32);
    vecu::WriteBe32(pos + 4, lengthField);
    row->ifTpTxSoAdHdrCopied_b = TRUE;
    // With immediate confirmation the header bytes must be counted as well, since the total they
    // are compared with includes them.
    row->tpTcpCopyTxDataLength_uo = ImmediateTpConfirm(g) ? SOAD_HDR_LEN : 0u;
    pos += SOAD_HDR_LEN;
    rest = static_cast<uint16>(rest - SOAD_HDR_LEN);
    // A buffer that fits only the header is complete; the data follows in the next call, where the
    // copied flag skips this block.
    if (rest == 0u) return BUFREQ_OK;
  }
  if (isIf) {
    const PduInfoType* info = row->txPduInfoPtr_cpst;
    if (info == nullptr || info->SduDataPtr == nullptr) return BUFREQ_E_NOT_OK;
    if (rest < info->SduLength) {
      // Never past the PDU's end, whatever length TCP/IP asks for.
      if (static_cast<uint32>(row->ifTxCopiedLength_uo) + rest > info->SduLength) return BUFREQ_E_NOT_OK;
      // For a 100-byte PDU, buffers of 60 and 40 are filled from offsets 0 and 60; a further byte
      // would be refused. A buffer that holds the entire PDU takes the other branch and is filled
      // in one go.
      std::memcpy(pos, info->SduDataPtr + row->ifTxCopiedLength_uo, rest);
      row->ifTxCopiedLength_uo = static_cast<PduLengthType>(row->ifTxCopiedLength_uo + rest);
    } else {
      std::memcpy(pos, info->SduDataPtr, info->SduLength);
    }
    return BUFREQ_OK;
  }
  const SoAd_TpCopyTxDataFct copy = Cfg().SoAdTp_copyTxDataCallbacks_cpst[pdu.idxTpCopyTxDataCallback_u8];
  if (copy == nullptr) return BUFREQ_E_NOT_OK;
  PduInfoType chunk = {pos, rest};
  PduLengthType available = 0u;
  const BufReq_ReturnType r = copy(pdu.ulTxPduId_uo, &chunk, nullptr, &available);
  if (r == BUFREQ_E_NOT_OK) {
    if (IsTcp(g)) TearDown(row);
    // This resets the row while TpTxStep may still be inside its TCP/IP call, which is why that
    // function compares the PDU ID afterwards.
    TpTxFinish(row, E_NOT_OK);
    return r;
  }
  // Stops at zero when the buffer is larger than what remains, as an unsigned difference would
  // wrap.
  row->tpTxRemainingLength_uo =
      static_cast<PduLengthType>(rest < row->tpTxRemainingLength_uo ? row->tpTxRemainingLength_uo - rest : 0u);
  if (ImmediateTpConfirm(g)) {
    row->tpTcpCopyTxDataLength_uo = static_cast<PduLengthType>(row->tpTcpCopyTxDataLength_uo + rest);
  }
  return r;
}

// Passes acknowledged TCP bytes to the TP or interface accounting, depending on the PDU held by
// the row. An acknowledgement for a row without a PDU is ignored.
void SoAd_TxConfirmation(TcpIp_SocketIdType SocketId, uint16 Length) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TXCONFIRMATION, SOAD_E_NOTINIT);
    return;
  }
  if (SocketId >= 100u) {
    ReportError(SOAD_SID_TXCONFIRMATION, SOAD_E_INV_SOCKETID);
    return;
  }
  SoAd_DyncSocConfigType_tst* row = RowOfSocket(SocketId);
  if (Length == 0u || (row != nullptr && !IsTcp(GrpOf(row->idxStaticSoc_uo)))) {
    ReportError(SOAD_SID_TXCONFIRMATION, SOAD_E_INV_ARG);
    return;
  }
  if (row == nullptr) return;
  const PduIdType id = row->idxTxPduTable_uo;
  if (id >= Cfg().SoAd_noTxPdus_cuo) return;
  const SoAd_SoConIdType c = row->idxStaticSoc_uo;
  if (TxPdu(id).txUpperLayerType_en == SOAD_TP) {
    // With immediate confirmation TpTxStep has already counted the bytes when they were copied, so
    // counting the acknowledgement too would book them twice.
    if (!ImmediateTpConfirm(GrpOf(c))) TpConfirmAccounting(c, row, Length);
  } else {
    IfTcpConfirm(row, Length, false);
  }
}

// Cancels by asking for the connection to go offline, since bytes already given to TCP are not
// taken back here. The row is not reset and no confirmation is issued in this call.
Std_ReturnType SoAd_TpCancelTransmit(PduIdType PduId) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_TPCANCELTRANSMIT, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (PduId >= Cfg().SoAd_noTxPdus_cuo) {
    ReportError(SOAD_SID_TPCANCELTRANSMIT, SOAD_E_INV_PDUID);
    return E_NOT_OK;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(PduId);
  bool found = false;
  for (uint16 d = 0; d < pdu.PduRouteDestNum_uo; ++d) {
    const PduRouteDestType_tst& dest = pdu.PduRouteDestConf_cpst[d];
    if (!dest.identifyTxSocketConnOrGroupRef_b) continue;
    SoAd_DyncSocConfigType_tst* row = RowOf(dest.txStaticSocketOrGroupIdx_uo);
    if (row != nullptr && row->socConMode_en == SOAD_SOCON_ONLINE && row->tpTransmissionOnGoing_b) {
      row->socConRequestedMode_en = SOAD_EVENT_OFFLINEREQ_SOAD;
      found = true;
    }
  }
  return found ? E_OK : E_NOT_OK;
}

}  // extern "C"
