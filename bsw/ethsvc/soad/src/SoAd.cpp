// The socket adaptor: initialisation, routing groups, trigger transmission
// and the small services.
#include "SoAd_Prv.h"
#include "TcpIp.h"
#include "vecu_ByteOrder.h"

using namespace soad;

extern "C" {
// Sets up the socket adaptor's shared state and serves routing, triggered transmission and address
// queries. SoAd_Init checks the configuration, resets the tables below and raises SoAd_InitFlag_b
// last; the services test that flag before they touch the configuration. Routing groups are
// switches per connection, read through RouteEnabled. A group transmit only marks the matching
// destinations; TriggerTransmitStep later fetches each PDU from its upper layer into
// SoAd_PduTxBuf_au8 and sends it on the connections that are active by then. Address services
// translate a connection into its group's local address and pass the call to the TCP/IP stack.
SoAd_DyncSocConfigType_tst SoAd_DyncSocConfig_ast[SOAD_NUM_DYN_ROWS];
// Leads from a TCP/IP socket handle to its dynamic row; SOAD_NO_ROW marks a handle that is not in
// use.
uint8 SoAd_TcpIpSocHandleToDynSockIdx_auo[SOAD_NUM_SOCKET_HANDLES];
TcpIp_IpAddrStateType SoAd_LocalAddrIdx_State_aen[SOAD_NUM_LOCAL_ADDR];
boolean SoAd_ULIfUdpTxConfirmFlag_ab[SOAD_NUM_TX_PDUS];
SoAd_IfTcpPduTxPendingStatus_tst SoAd_IfTcpPduTxPendingStatus_ast[SOAD_NUM_TCP_IF_SLOTS];
// Staging buffer for one PDU at a time, header first. The next triggered PDU overwrites it, so
// sending to all of a PDU's connections has to finish before the next fetch.
uint8 SoAd_PduTxBuf_au8[SOAD_TX_BUF_SIZE];
boolean SoAd_InitFlag_b = FALSE;
// Stays null until SoAd_Init has accepted a configuration, which is why the services test the flag
// before any id.
const SoAd_ConfigType* SoAd_CurrConfig_cpst = nullptr;
uint8 SoAd_DetErrFlag_u8 = 0u;
}

namespace soad {
namespace {

// A configuration larger than the module's RAM is refused like a missing table.
bool TablesPresent(const SoAd_ConfigType* c) {
  // Later code indexes these tables without testing the pointers again. Only their presence is
  // checked, not their entries. The limits on active sockets and Tx PDUs keep the loops in
  // SoAd_Init inside SoAd_DyncSocConfig_ast and SoAd_ULIfUdpTxConfirmFlag_ab.
  return c->SoAd_RoutingGroup_ROM_cpb != nullptr && c->SoAd_RoutingGrTriggerable_ROM_cpb != nullptr &&
         c->SoAd_IfTriggerTransmitCallbacks_cpst != nullptr && c->SoAd_TxPduConfig_cpst != nullptr &&
         c->SoAd_RxPduConfig_cpst != nullptr && c->SoAd_StaticSocConfig_cpst != nullptr &&
         c->SoAd_StaticSocGroupConfig_cpst != nullptr && c->SoAdIf_UdpTxPduIndex_cpu16 != nullptr &&
         c->SoAdIf_TxCallbacks_cpst != nullptr && c->SoAdIf_RxCallbacks_cpst != nullptr &&
         c->SoAdTp_TxCallbacks_cpst != nullptr && c->SoAdTp_RxCallbacks_cpst != nullptr &&
         c->SoAdTp_StartOfReceptionCallbacks_cpst != nullptr && c->SoAdTp_copyTxDataCallbacks_cpst != nullptr &&
         c->SoAdTp_copyRxDataCallbacks_cpst != nullptr && c->SoAd_SoConModeChgCallbacks_cpst != nullptr &&
         c->SoAd_LocalIpAddrAsgnChgCbk_cpst != nullptr && c->SoAd_RoutingGroupSoConStructMap_cpst != nullptr &&
         c->SoAd_noActiveSockets_uo <= SOAD_NUM_DYN_ROWS && c->SoAd_noTxPdus_cuo <= SOAD_NUM_TX_PDUS &&
         c->SoAd_noStaticSocketGroups_uo <= SOAD_NUM_SOCON_GROUPS;
}

// Searches the group's list for the connection and returns its writable switch, or null if the
// connection is not in the group. The group id is not checked here; callers must have done so.
SoAd_RoutingGroupSoConMap_tst* Member(SoAd_RoutingGroupIdType id, SoAd_SoConIdType c) {
  const SoAd_RoutingGroupSoConStructMap_tst& m = Cfg().SoAd_RoutingGroupSoConStructMap_cpst[id];
  for (uint16 i = 0; i < m.numOfSoConIdMapped_uo; ++i) {
    if (m.routingGrpSoConMap_pst[i].mappedSoConId_uo == c) return &m.routingGrpSoConMap_pst[i];
  }
  return nullptr;
}

// A destination without routing groups matches no id and so cannot be triggered through a group.
bool ListsGroup(const PduRouteDestType_tst& d, SoAd_RoutingGroupIdType id) {
  for (uint16 i = 0; i < d.numOfTxRoutingGroups_uo; ++i) {
    if (d.txRoutingGroupConf_cpuo[i] == id) return true;
  }
  return false;
}

// A connection that is, or is about to be, able to send.
bool MayTrigger(SoAd_SoConIdType c) {
  // Without a dynamic row the connection has no state to judge and counts as unable to send.
  const SoAd_DyncSocConfigType_tst* row = RowOf(c);
  // Besides an active connection, one with a pending online request or with more open than close
  // requests is accepted: 2 opens and 1 close pass, 1 and 1 do not. TriggerSend checks again for
  // an active state at sending time.
  return row != nullptr && (row->socConSubMode_en == SOAD_SOCON_ACTIVE ||
                            row->socConRequestedMode_en == SOAD_EVENT_ONLINEREQ ||
                            row->socConCloseReqCnt_u16 < row->socConOpenReqCnt_u16);
}

// Marks one destination for TriggerTransmitStep and returns whether it was accepted. SOAD_NO_ROW
// as the last argument means no restriction to a single connection.
bool RequestTrigger(const PduRouteDestType_tst& d, SoAd_SoConIdType only) {
  if (d.identifyTxSocketConnOrGroupRef_b) {
    const SoAd_SoConIdType c = d.txStaticSocketOrGroupIdx_uo;
    if ((only != SOAD_NO_ROW && c != only) || !MayTrigger(c)) return false;
  } else {
    const SoAd_StaticSoConGrpConfigType_tst& g = Grp(d.txStaticSocketOrGroupIdx_uo);
    bool any = false;
    for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
      const SoAd_SoConIdType c = static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k);
      // One connection able to send is enough to accept the whole group; the others are sorted out
      // when the data is sent.
      if ((only == SOAD_NO_ROW || c == only) && MayTrigger(c)) any = true;
    }
    if (!any) return false;
  }
  // A flag and not a counter: a second request before the next step adds no second transmission.
  d.triggerTransmissionInfo_puo->triggerTransmitRequest_u8 = 1u;
  if (only != SOAD_NO_ROW) d.triggerTransmissionInfo_puo->triggerTransmitSocketIdx_uo = only;
  return true;
}

// Offers the request to each destination that lists the group. The result is E_OK as soon as one
// accepts, even if others refuse; no data is fetched here.
Std_ReturnType RoutingGroupTransmit(SoAd_RoutingGroupIdType id, SoAd_SoConIdType only) {
  bool any = false;
  for (PduIdType p = 0; p < Cfg().SoAd_noTxPdus_cuo; ++p) {
    const SoAd_TxPduConfigType_tst& pdu = TxPdu(p);
    // The data will be pulled from the upper layer later, so only IF PDUs that have a trigger
    // transmit callback qualify.
    if (pdu.txUpperLayerType_en != SOAD_IF || pdu.idxTriggerTransmitCallback_u8 == 0u ||
        Cfg().SoAd_IfTriggerTransmitCallbacks_cpst[pdu.idxTriggerTransmitCallback_u8] == nullptr) {
      continue;
    }
    for (uint16 d = 0; d < pdu.PduRouteDestNum_uo; ++d) {
      const PduRouteDestType_tst& dest = pdu.PduRouteDestConf_cpst[d];
      if (dest.triggerTransmissionInfo_puo == nullptr || !ListsGroup(dest, id)) continue;
      if (RequestTrigger(dest, only)) any = true;
    }
  }
  return any ? E_OK : E_NOT_OK;
}

// Sends the first total bytes of the staging buffer on one connection, over TCP or UDP as its
// group says.
void TriggerSend(SoAd_SoConIdType c, uint32 total) {
  SoAd_DyncSocConfigType_tst* row = RowOf(c);
  // A request may have been accepted while the connection was still opening. If it is not active
  // by now, it is passed over and the data is not kept for it.
  if (row == nullptr || row->socConSubMode_en != SOAD_SOCON_ACTIVE) return;
  const SoAd_StaticSoConGrpConfigType_tst& g = GrpOf(c);
  bool ok;
  if (IsTcp(g)) {
    ok = TcpIp_TcpTransmit(row->socketHandleTcpIp_uo, SoAd_PduTxBuf_au8, total, TRUE) == E_OK;
  } else {
    // UDP needs the destination with each datagram; it is the remote address held in the dynamic
    // row at this moment, not the one in the static configuration.
    TcpIp_SockAddrInetType remote = {g.domain_en, {row->dynSoConRemoteIpAddr_u32}, row->dynSoConRemotePort_u16};
    // Any result other than TCPIP_E_NOT_OK counts as sent, whereas TCP requires E_OK.
    ok = TcpIp_UdpTransmit(row->socketHandleTcpIp_uo, SoAd_PduTxBuf_au8,
                           reinterpret_cast<const TcpIp_SockAddrType*>(&remote),
                           static_cast<uint16>(total)) != TCPIP_E_NOT_OK;
  }
  if (ok) AutoResetAfterTx(c, row);
}

// Shared body of enabling and disabling a whole group. The service id is passed in so that an
// error is reported under the service that was called.
Std_ReturnType SetRouting(uint8 sid, SoAd_RoutingGroupIdType id, boolean state) {
  if (!SoAd_InitFlag_b) {
    ReportError(sid, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (id >= Cfg().SoAd_noRoutingGrps_cuo) {
    ReportError(sid, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  const SoAd_RoutingGroupSoConStructMap_tst& m = Cfg().SoAd_RoutingGroupSoConStructMap_cpst[id];
  // A group without connections is refused, but not reported as a development error.
  if (m.routingGrpSoConMap_pst == nullptr || m.numOfSoConIdMapped_uo == 0u) return E_NOT_OK;
  for (uint16 i = 0; i < m.numOfSoConIdMapped_uo; ++i) m.routingGrpSoConMap_pst[i].rg_status_b = state;
  return E_OK;
}

// Switches one connection in one group. Both ids are range-checked first because Member indexes
// the group table directly.
Std_ReturnType SetSpecificRouting(uint8 sid, SoAd_RoutingGroupIdType id, SoAd_SoConIdType c, boolean state) {
  if (!SoAd_InitFlag_b) {
    ReportError(sid, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (id >= Cfg().SoAd_noRoutingGrps_cuo || c >= Cfg().SoAd_noStaticSockets_uo) {
    ReportError(sid, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  SoAd_RoutingGroupSoConMap_tst* m = Member(id, c);
  // Both ids are valid but the connection does not belong to the group: refused without a report.
  if (m == nullptr) return E_NOT_OK;
  m->rg_status_b = state;
  return E_OK;
}

// Not initialised, or a connection id outside the table.
bool SoConChecks(uint8 sid, SoAd_SoConIdType c) {
  // Must come before the range check, which reads the configuration.
  if (!SoAd_InitFlag_b) {
    ReportError(sid, SOAD_E_NOTINIT);
    return false;
  }
  if (c >= Cfg().SoAd_noStaticSockets_uo) {
    ReportError(sid, SOAD_E_INV_ARG);
    return false;
  }
  return true;
}

}  // namespace

// A route is open if at least one of its groups is switched on for this connection: with groups 1
// and 3, off in 1 and on in 3 gives true. An empty list gives false.
bool RouteEnabled(const SoAd_RoutingGroupIdType* list, uint16 n, SoAd_SoConIdType c) {
  for (uint16 i = 0; i < n; ++i) {
    // Unknown group ids are skipped without a report, which also keeps Member inside its table.
    if (list[i] >= Cfg().SoAd_noRoutingGrps_cuo) continue;
    const SoAd_RoutingGroupSoConMap_tst* m = Member(list[i], c);
    // The route names a group that does not contain the connection. This is reported, and the
    // remaining groups still get their chance.
    if (m == nullptr) {
      ReportError(SOAD_SID_ROUTINGGROUPSTATE, SOAD_E_INV_ARG);
      continue;
    }
    if (m->rg_status_b) return true;
  }
  return false;
}

// Serves the requests left by RequestTrigger: for each marked destination it fetches the PDU once,
// adds the header if the group uses one, sends, and clears the mark. The callback runs once per
// destination, so a PDU with two marked destinations is fetched twice.
void TriggerTransmitStep(void) {
  for (PduIdType p = 0; p < Cfg().SoAd_noTxPdus_cuo; ++p) {
    const SoAd_TxPduConfigType_tst& pdu = TxPdu(p);
    for (uint16 d = 0; d < pdu.PduRouteDestNum_uo; ++d) {
      const PduRouteDestType_tst& dest = pdu.PduRouteDestConf_cpst[d];
      SoAd_TriggerTransmitInfo_tst* tt = dest.triggerTransmissionInfo_puo;
      if (tt == nullptr || tt->triggerTransmitRequest_u8 == 0u) continue;
      // The same index field holds a connection or a group; both ways end at the group, whose
      // header setting applies to all its connections.
      const SoAd_StaticSoConGrpConfigType_tst& g =
          dest.identifyTxSocketConnOrGroupRef_b ? GrpOf(dest.txStaticSocketOrGroupIdx_uo)
                                                : Grp(dest.txStaticSocketOrGroupIdx_uo);
      const uint32 offset = g.headerEnable_b ? SOAD_HDR_LEN : 0u;
      const SoAd_IfTriggerTransmitFct fn =
          Cfg().SoAd_IfTriggerTransmitCallbacks_cpst[pdu.idxTriggerTransmitCallback_u8];
      // The payload is fetched to its final place behind the room for the header, so it need not
      // be moved afterwards.
      PduInfoType info = {SoAd_PduTxBuf_au8 + offset, 0u};
      uint32 total = 0u;
      // If the callback is missing, fails or delivers no bytes, total stays 0 and nothing is sent.
      if (fn != nullptr && fn(pdu.ulTxPduId_uo, &info) == E_OK && info.SduLength != 0u) {
        total = info.SduLength + offset;
      }
      // What does not fit the staging buffer is not sent.
      if (total > SOAD_TX_BUF_SIZE) total = 0u;
      if (total != 0u && g.headerEnable_b) {
        vecu::WriteBe32(SoAd_PduTxBuf_au8, dest.txPduHeaderId_u32);
        // The header is two big-endian 32-bit words, the id in bytes 0 to 3 and the length in
        // bytes 4 to 7. The length leaves out the header itself: 20 bytes of payload are written
        // as 00 00 00 14.
        vecu::WriteBe32(SoAd_PduTxBuf_au8 + 4, info.SduLength);
      }
      if (total != 0u) {
        if (dest.identifyTxSocketConnOrGroupRef_b) {
          TriggerSend(dest.txStaticSocketOrGroupIdx_uo, total);
        } else if (tt->triggerTransmitSocketIdx_uo != SOAD_NO_ROW) {
          TriggerSend(tt->triggerTransmitSocketIdx_uo, total);
        } else {
          // The same buffer goes to each connection of the group that is active, without asking
          // the upper layer again.
          for (uint8 k = 0; k < g.maxSoConChannel_uo; ++k) {
            TriggerSend(static_cast<SoAd_SoConIdType>(g.startSoConIdx_uo + k), total);
          }
        }
      }
      // Cleared whether or not anything was sent, so a failed fetch or transmission is not retried
      // until a new request arrives.
      tt->triggerTransmitRequest_u8 = 0u;
    }
  }
}

}  // namespace soad

extern "C" {

// Accepts a configuration and brings the module's state to its start values. A null argument
// selects the built-in SoAd_ConfigSet. Calling it again discards the connection rows and pending
// requests, but closes no sockets.
void SoAd_Init(const SoAd_ConfigType* ConfigPtr) {
  const SoAd_ConfigType* cfg = ConfigPtr != nullptr ? ConfigPtr : &SoAd_ConfigSet;
  // Lowered before the checks, so a refused configuration leaves the module uninitialised even if
  // it was running before.
  SoAd_InitFlag_b = FALSE;
  if (!TablesPresent(cfg)) {
    ReportError(SOAD_SID_INIT, SOAD_E_INIT_FAILED);
    return;
  }
  // Set only after the checks; a refused configuration never replaces the pointer.
  SoAd_CurrConfig_cpst = cfg;
  for (auto& s : SoAd_LocalAddrIdx_State_aen) s = TCPIP_IPADDR_STATE_UNASSIGNED;
  for (auto& m : SoAd_TcpIpSocHandleToDynSockIdx_auo) m = SOAD_NO_ROW;
  for (uint8 g = 0; g < cfg->SoAd_noStaticSocketGroups_uo; ++g) {
    *cfg->SoAd_StaticSocGroupConfig_cpst[g].groupTcpIpSocketId_puo = SOAD_NO_SOCKET;
  }
  for (SoAd_RoutingGroupIdType r = 0; r < cfg->SoAd_noRoutingGrps_cuo; ++r) {
    const SoAd_RoutingGroupSoConStructMap_tst& m = cfg->SoAd_RoutingGroupSoConStructMap_cpst[r];
    if (m.routingGrpSoConMap_pst == nullptr) {
      ReportError(SOAD_SID_INIT, SOAD_E_INIT_FAILED);
      break;
    }
    for (uint16 i = 0; i < m.numOfSoConIdMapped_uo; ++i) {
      // Copies the group's preset from ROM into the switch of each of its connections.
      m.routingGrpSoConMap_pst[i].rg_status_b = cfg->SoAd_RoutingGroup_ROM_cpb[r];
    }
  }
  for (PduIdType p = 0; p < cfg->SoAd_noTxPdus_cuo; ++p) {
    const SoAd_TxPduConfigType_tst& pdu = cfg->SoAd_TxPduConfig_cpst[p];
    for (uint16 d = 0; d < pdu.PduRouteDestNum_uo; ++d) {
      SoAd_TriggerTransmitInfo_tst* tt = pdu.PduRouteDestConf_cpst[d].triggerTransmissionInfo_puo;
      if (tt == nullptr) continue;
      tt->triggerTransmitRequest_u8 = 0u;
      // Together with the cleared request flag this removes any restriction to one connection left
      // from an earlier run.
      tt->triggerTransmitSocketIdx_uo = SOAD_NO_ROW;
    }
    SoAd_ULIfUdpTxConfirmFlag_ab[p] = FALSE;
  }
  for (auto& s : SoAd_IfTcpPduTxPendingStatus_ast) s = {0u, FALSE};
  for (uint8 i = 0; i < cfg->SoAd_noActiveSockets_uo; ++i) {
    SoAd_DyncSocConfigType_tst& row = SoAd_DyncSocConfig_ast[i];
    // Zeroes the whole row first; the lines below then set the fields whose idle value is given
    // explicitly.
    row = SoAd_DyncSocConfigType_tst{};
    row.socConMode_en = SOAD_SOCON_OFFLINE;
    row.socConSubMode_en = SOAD_SOCON_CLOSE;
    row.socConRequestedMode_en = SOAD_EVENT_IDLE;
    row.dynSoConRemoteIpAddr_u32 = 0xFFFFFFFFu;
    row.dynSoConRemotePort_u16 = 0xFFFFu;
    // 0xFFFF means that no local port is known yet; SoAd_GetLocalAddr refuses while it stands.
    row.soConDynLocalPort_u16 = 0xFFFFu;
    row.txPduHeaderId_u32 = 0xFFFFFFFFu;
    row.idxDynSocConfigTable_uo = i;
    // The row serves no connection. The loop over the connections below clears the opposite link,
    // so that neither side points to the other.
    row.idxStaticSoc_uo = SOAD_NO_ROW;
    row.idxTxPduTable_uo = SOAD_NO_PDU;
    row.idxRxPduTable_uo = SOAD_NO_PDU;
    row.socketHandleTcpIp_uo = SOAD_NO_SOCKET;
    row.tpTxTcpBufferAvailable_b = TRUE;
  }
  for (SoAd_SoConIdType c = 0; c < cfg->SoAd_noStaticSockets_uo; ++c) {
    *cfg->SoAd_StaticSocConfig_cpst[c].SoAd_Prv_idxDynSocTable_puo = SOAD_NO_ROW;
  }
  // Raised last, so the services accept calls only once all tables have been reset.
  SoAd_InitFlag_b = TRUE;
}

void SoAd_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  if (versioninfo == nullptr) {
    ReportError(SOAD_SID_GETVERSIONINFO, SOAD_E_PARAM_POINTER);
    return;
  }
  versioninfo->vendorID = SOAD_VENDOR_ID;
  versioninfo->moduleID = SOAD_MODULE_ID;
  versioninfo->sw_major_version = 3u;
  versioninfo->sw_minor_version = 0u;
  versioninfo->sw_patch_version = 0u;
}

// Finds the connection behind a Tx PDU, and answers only if there is exactly one candidate. The
// output is written on success only.
Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_GETSOCONID, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (TxPduId >= Cfg().SoAd_noTxPdus_cuo) {
    ReportError(SOAD_SID_GETSOCONID, SOAD_E_INV_PDUID);
    return E_NOT_OK;
  }
  if (SoConIdPtr == nullptr) {
    ReportError(SOAD_SID_GETSOCONID, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const SoAd_TxPduConfigType_tst& pdu = TxPdu(TxPduId);
  // With several destinations, or none, there is no single connection to name.
  if (pdu.PduRouteDestNum_uo != 1u) return E_NOT_OK;
  const PduRouteDestType_tst& d = pdu.PduRouteDestConf_cpst[0];
  if (d.identifyTxSocketConnOrGroupRef_b) {
    *SoConIdPtr = d.txStaticSocketOrGroupIdx_uo;
    return E_OK;
  }
  const SoAd_StaticSoConGrpConfigType_tst& g = Grp(d.txStaticSocketOrGroupIdx_uo);
  // A group stands for one connection only if it has one channel: start 5 with 1 channel gives 5,
  // while 3 channels are refused.
  if (g.maxSoConChannel_uo != 1u) return E_NOT_OK;
  *SoConIdPtr = g.startSoConIdx_uo;
  return E_OK;
}

Std_ReturnType SoAd_GetLocalAddr(SoAd_SoConIdType SoConId, TcpIp_SockAddrType* LocalAddrPtr, uint8* NetmaskPtr,
                                 TcpIp_SockAddrType* DefaultRouterPtr) {
  if (!SoConChecks(SOAD_SID_GETLOCALADDR, SoConId)) return E_NOT_OK;
  if (LocalAddrPtr == nullptr) {
    ReportError(SOAD_SID_GETLOCALADDR, SOAD_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // The address, netmask and router belong to the group's local address and come from the TCP/IP
  // stack.
  if (TcpIp_GetIpAddr(GrpOf(SoConId).soConGrpLocalAddressIdx_u8, LocalAddrPtr, NetmaskPtr, DefaultRouterPtr) !=
      E_OK) {
    return E_NOT_OK;
  }
  const SoAd_DyncSocConfigType_tst* row = RowOf(SoConId);
  // The port is known only through a dynamic row. This test comes after the address query, so the
  // caller's buffers may already have been written when E_NOT_OK is returned.
  if (row == nullptr || row->soConDynLocalPort_u16 == 0xFFFFu) return E_NOT_OK;
  reinterpret_cast<TcpIp_SockAddrInetType*>(LocalAddrPtr)->port = row->soConDynLocalPort_u16;
  return E_OK;
}

// The answer depends on the local address alone, so connections that share one get the same
// result.
Std_ReturnType SoAd_GetPhysAddr(SoAd_SoConIdType SoConId, uint8* PhysAddrPtr) {
  if (!SoConChecks(SOAD_SID_GETPHYSADDR, SoConId)) return E_NOT_OK;
  return TcpIp_GetPhysAddr(GrpOf(SoConId).soConGrpLocalAddressIdx_u8, PhysAddrPtr);
}

// The request acts on the local address of the connection's group, and therefore also concerns
// other connections using that address.
Std_ReturnType SoAd_RequestIpAddrAssignment(SoAd_SoConIdType SoConId, TcpIp_IpAddrAssignmentType Type,
                                            const TcpIp_SockAddrType* LocalIpAddrPtr, uint8 Netmask,
                                            const TcpIp_SockAddrType* DefaultRouterPtr) {
  if (!SoConChecks(SOAD_SID_REQUESTIPADDRASSIGNMENT, SoConId)) return E_NOT_OK;
  return TcpIp_RequestIpAddrAssignment(GrpOf(SoConId).soConGrpLocalAddressIdx_u8, Type, LocalIpAddrPtr, Netmask,
                                       DefaultRouterPtr);
}

// Releases the address for the other connections that share it, too, as only the address id is
// passed on.
Std_ReturnType SoAd_ReleaseIpAddrAssignment(SoAd_SoConIdType SoConId) {
  if (!SoConChecks(SOAD_SID_RELEASEIPADDRASSIGNMENT, SoConId)) return E_NOT_OK;
  return TcpIp_ReleaseIpAddrAssignment(GrpOf(SoConId).soConGrpLocalAddressIdx_u8);
}

Std_ReturnType SoAd_EnableRouting(SoAd_RoutingGroupIdType id) { return SetRouting(SOAD_SID_ENABLEROUTING, id, TRUE); }
Std_ReturnType SoAd_DisableRouting(SoAd_RoutingGroupIdType id) {
  return SetRouting(SOAD_SID_DISABLEROUTING, id, FALSE);
}
Std_ReturnType SoAd_EnableSpecificRouting(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId) {
  return SetSpecificRouting(SOAD_SID_ENABLESPECIFICROUTING, id, SoConId, TRUE);
}
Std_ReturnType SoAd_DisableSpecificRouting(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId) {
  return SetSpecificRouting(SOAD_SID_DISABLESPECIFICROUTING, id, SoConId, FALSE);
}

Std_ReturnType SoAd_IfRoutingGroupTransmit(SoAd_RoutingGroupIdType id) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_IFROUTINGGROUPTRANSMIT, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  // The id is range-checked first, because it indexes the table of triggerable groups.
  if (id >= Cfg().SoAd_noRoutingGrps_cuo || !Cfg().SoAd_RoutingGrTriggerable_ROM_cpb[id]) {
    ReportError(SOAD_SID_IFROUTINGGROUPTRANSMIT, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  // SOAD_NO_ROW applies no filter, so any connection able to send can make a destination accept.
  return RoutingGroupTransmit(id, SOAD_NO_ROW);
}

Std_ReturnType SoAd_IfSpecificRoutingGroupTransmit(SoAd_RoutingGroupIdType id, SoAd_SoConIdType SoConId) {
  if (!SoAd_InitFlag_b) {
    ReportError(SOAD_SID_IFSPECIFICROUTINGGROUPTRANSMIT, SOAD_E_NOTINIT);
    return E_NOT_OK;
  }
  if (id >= Cfg().SoAd_noRoutingGrps_cuo || SoConId >= Cfg().SoAd_noStaticSockets_uo ||
      !Cfg().SoAd_RoutingGrTriggerable_ROM_cpb[id]) {
    ReportError(SOAD_SID_IFSPECIFICROUTINGGROUPTRANSMIT, SOAD_E_INV_ARG);
    return E_NOT_OK;
  }
  // Whether the connection belongs to the group is not tested. If no destination matches it, the
  // result is E_NOT_OK without a reported error.
  return RoutingGroupTransmit(id, SoConId);
}

// This service and the two DHCP host name services refuse each call, do not test the init flag and
// leave the caller's buffers untouched.
Std_ReturnType SoAd_ChangeParameter(SoAd_SoConIdType, SoAd_ParamIdType, uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_ReadDhcpHostNameOption(SoAd_SoConIdType, uint8*, uint8*) { return E_NOT_OK; }
Std_ReturnType SoAd_WriteDhcpHostNameOption(SoAd_SoConIdType, uint8, const uint8*) { return E_NOT_OK; }
void SoAd_EnableRoutingConsumerNotifications(void) {}

}  // extern "C"
