// Client services and consumed event groups: the search for a remote
// service (FIND phases), the accepted OFFER with its TTL, the server's
// address on the client's connection, the SUBSCRIBEs of the consumed
// event groups with their ACK wait and ACK TTL, the socket adaptor's routes
// of the consumed events, and the reactions to address changes and lost
// connections. The receive path fills the records; the main function acts
// on them.
#include "BswM.h"
#include "Sd_Prv.h"
#include "SoAd.h"

extern "C" {
// Indexed by the client handle, which runs across all instances.
Sd_ClntSrvInstAdmTyp_tst Sd_ClntSrvAdminTable_ast[SD_NUM_CLNT_SRV];
Sd_CnseEveGrAdmTyp_tst Sd_CnseEveGrAdminTable_ast[SD_NUM_CNSE_EVE_GR];
}

namespace {

// Records of a consumed group: STOP SUBSCRIBE to send, SUBSCRIBE to send and
// received entries, received multicast ACK.
constexpr uint8 kRecStop = 0u;
// Used in both directions: with SendEntryType_u8 at SD_NO_CODE it holds a received entry,
// otherwise one to send.
constexpr uint8 kRecMain = 1u;
constexpr uint8 kRecMulticast = 2u;
// Subscription slots of a consumed group.
constexpr uint8 kSubUnicast = 1u;
// Slot 0 is cleared at initialisation and not used otherwise in the client steps.
constexpr uint8 kSubMulticast = 2u;

// Indexes past the first instance's table for handles of later instances, so the instances' tables
// must lie one after another in handle order.
const Sd_ClntSrvInstCfgTyp_tst& clCfg(uint16 c) { return Sd_ClntSrvConfigPtr_pcao[c]; }
const Sd_CnseEveGrCfgTyp_tst& cgCfg(uint16 g) { return Sd_CnseEveGrConfigPtr_pcao[g]; }
Sd_ClntSrvInstAdmTyp_tst& clAdm(uint16 c) { return Sd_ClntSrvAdminTable_ast[c]; }
Sd_CnseEveGrAdmTyp_tst& cgAdm(uint16 g) { return Sd_CnseEveGrAdminTable_ast[g]; }

boolean isUdp(uint8 l4) { return (l4 == SD_L4_UDP) ? TRUE : FALSE; }
// Index that stands for "no slot"; an index is valid only below it.
uint32 noSlot() { return Sd_SockInfo_pcst->nrMaxSockNr_u32; }
TcpIp_SockAddrType* sockAddr(TcpIp_SockAddrInetType* a) { return reinterpret_cast<TcpIp_SockAddrType*>(a); }

// Calls f with the handle of each group of the client, not with its position in the client's
// table. A client without a group table is skipped.
template <typename F>
void forEachGroup(const Sd_ClntSrvInstCfgTyp_tst& c, F f) {
  for (uint16 k = 0u; k < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++k)
    f(c.Sd_CnseEveGrCfg_pcst[k].CnseEveGrHndlId_u16);
}

// Sum of the clients in the instances before inst. With 3 and 2 clients, firstClient(1) is 3 and
// firstClient(2) is 5, which is also the total.
uint16 firstClient(uint32 inst) {
  uint16 f = 0u;
  for (uint32 i = 0u; i < inst; ++i) f = static_cast<uint16>(f + Sd_CurrCfg_pcst->SdInstance_pcst[i].nrClntSrvCfg_u16);
  return f;
}

uint32 totalClients() { return firstClient(Sd_CurrCfg_pcst->nrInstance_u32); }

// Finds the first instance whose end lies above the handle: with 3 and 2 clients, handle 3 is not
// below 3 but is below 5, so it belongs to instance 1. A handle beyond all instances gives 0, so
// callers must pass a valid one.
uint32 instanceOfClient(uint16 h) {
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    if (h < firstClient(i + 1u)) return i;
  }
  return 0u;
}

uint32 totalGroups() {
  uint32 n = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i)
    n += Sd_CurrCfg_pcst->SdInstance_pcst[i].nrCnseEveGrCfg_u16;
  return n;
}

// Informs the mode manager only on a change, so callers may set the same state again. The table is
// written before the call.
void setClientState(uint16 h, Sd_ClientServiceCurrentStateType st) {
  if (clAdm(h).ClntCurrentSt_en == st) return;
  clAdm(h).ClntCurrentSt_en = st;
  BswM_Sd_ClientServiceCurrentState(h, st);
}

// Same rule as setClientState: no notification without a change.
void setGroupState(uint16 g, Sd_ConsumedEventGroupCurrentStateType st) {
  if (cgAdm(g).CnseEveGrCurrentSt_en == st) return;
  cgAdm(g).CnseEveGrCurrentSt_en = st;
  BswM_Sd_ConsumedEventGroupCurrentState(g, st);
}

boolean isAvailable(uint16 h) { return (clAdm(h).ClntCurrentSt_en == SD_CLIENT_SERVICE_AVAILABLE) ? TRUE : FALSE; }
boolean groupAvailable(uint16 g) {
  return (cgAdm(g).CnseEveGrCurrentSt_en == SD_CONSUMED_EVENTGROUP_AVAILABLE) ? TRUE : FALSE;
}

// Zeros alone would not do: they would name connection 0 as assigned, so the "none" values are
// written afterwards.
void clearSubscription(Sd_SubscribeClntSrvTyp_tst& s) {
  s = {};
  s.ReceivedEntryType_u8 = SD_NO_CODE;
  s.SockConnId_uo = SD_NO_SOCON;
  s.TcpIpRemoteAddr_st.domain = TCPIP_AF_INET;
}

// Decrements the remote-address count of a connection's slot; the last user
// sets the remote address back to 0.0.0.0 port 0. FALSE: that failed, the
// count is kept.
boolean releaseRemoteAddr(SoAd_SoConIdType conn) {
  const uint32 slot = Sd_SockSlotOf(conn);
  // A connection without a slot is not counted, so there is nothing to release.
  if (slot >= noSlot()) return TRUE;
  Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[slot];
  // The count can already be 0 after Sd_ClntServStRst cleared it for a lost connection;
  // decrementing would wrap.
  if (p.nrSockSetIp_u32 == 0u) return TRUE;
  --p.nrSockSetIp_u32;
  // Other subscribers still use the address, so it has to stay.
  if (p.nrSockSetIp_u32 != 0u) return TRUE;
  TcpIp_SockAddrInetType none = {TCPIP_AF_INET, {0u}, 0u};
  if (SoAd_SetRemoteAddr(conn, sockAddr(&none)) == E_OK) return TRUE;
  ++p.nrSockSetIp_u32;
  return FALSE;
}

// Each successful setting of a remote address has to be counted once, as releaseRemoteAddr takes
// one off.
void countRemoteAddr(SoAd_SoConIdType conn) {
  const uint32 slot = Sd_SockSlotOf(conn);
  if (slot < noSlot()) ++Sd_SockInfo_pcst->Sd_SockPar_past[slot].nrSockSetIp_u32;
}

// ---- Client connections, server address, routing -----------------------------------

SoAd_SoConIdType firstUdpConn(const Sd_ClntSrvInstCfgTyp_tst& c) {
  // Returns only the first connection of the list, because the adaptor picks the actual one from
  // there.
  if (isUdp(c.ClntSrvL4Ptcol_u8) == FALSE || c.SdSockConn_UDP_pcst == nullptr ||
      c.SdSockConn_UDP_pcst->nrSockConn_u8 == 0u)
    return SD_NO_SOCON;
  return c.SdSockConn_UDP_pcst->SockConnList_puo[0];
}

// Goes through the reference counts, so each call with TRUE needs one with FALSE later; phaseStop
// checks this by the phase.
void clientConnections(uint16 h, boolean open) {
  const Sd_ClntSrvInstCfgTyp_tst& c = clCfg(h);
  if (isUdp(c.ClntSrvL4Ptcol_u8) == FALSE || c.SdSockConn_UDP_pcst == nullptr) return;
  for (uint8 i = 0u; i < c.SdSockConn_UDP_pcst->nrSockConn_u8; ++i) {
    const SoAd_SoConIdType id = c.SdSockConn_UDP_pcst->SockConnList_puo[i];
    if (open == TRUE) Sd_SockOpen(id); else Sd_SockClose(id);
  }
}

// Sets the accepted server's endpoint as remote address on the client's
// first UDP connection; the socket adaptor names the connection it used.
// Only an endpoint that passed the receive path's checks gets here. A
// refusal leaves the address unset; the next OFFER tries again.
void setServerAddr(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  Sd_SubscribeClntSrvTyp_tst& s = a.Sd_ClntSrv_HdlTyp_st;
  const SoAd_SoConIdType first = firstUdpConn(clCfg(h));
  // Does nothing if the address is already set, so that the count is not raised twice, or if no
  // OFFER with a usable address was accepted.
  if (first == SD_NO_SOCON || s.RemIpAddrSet_b == TRUE || s.SubscribeActv_b == FALSE ||
      s.SubscribersEndpoints_ast.Ipv4Address_u32 == 0u)
    return;
  TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {s.SubscribersEndpoints_ast.Ipv4Address_u32},
                                   s.SubscribersEndpoints_ast.PortNumber_u16};
  SoAd_SoConIdType assigned = SD_NO_SOCON;
  if (SoAd_SetUniqueRemoteAddr(first, sockAddr(&remote), &assigned) != E_OK) return;
  // Counted on the connection the adaptor assigned, which need not be the first one.
  countRemoteAddr(assigned);
  // groupSteps reads this index to see whether the connection is open before it lets a SUBSCRIBE
  // go.
  a.Sd_Entry_st.IdxSockPar_u32 = Sd_SockSlotOf(assigned);
  s.SockConnId_uo = assigned;
  s.RemIpAddrSet_b = TRUE;
}

// SockConnId_uo is kept, so that routes on this connection can still be disabled afterwards.
void resetServerAddr(uint16 h) {
  Sd_SubscribeClntSrvTyp_tst& s = clAdm(h).Sd_ClntSrv_HdlTyp_st;
  if (s.RemIpAddrSet_b == FALSE || s.SubscribeActv_b == FALSE) return;
  s.RemIpAddrSet_b = FALSE;
  // When the adaptor refuses, the address counts as still set and a later reset can try again.
  if (releaseRemoteAddr(s.SockConnId_uo) == FALSE) s.RemIpAddrSet_b = TRUE;
}

// Works on the connection that setServerAddr stored; before that there is none and the call has no
// effect. Enabling therefore has to follow setServerAddr.
void clientRouting(uint16 h, boolean enable) {
  const SoAd_RoutingGroupIdType rg = clCfg(h).Clnt_RoutingGrId_uo;
  const SoAd_SoConIdType conn = clAdm(h).Sd_ClntSrv_HdlTyp_st.SockConnId_uo;
  if (rg == SD_NO_ROUTINGGRP || conn == SD_NO_SOCON) return;
  if (enable == TRUE) (void)SoAd_EnableSpecificRouting(rg, conn); else (void)SoAd_DisableSpecificRouting(rg, conn);
}

// ---- Consumed-group routes and the multicast path --------------------------------------

void groupUdpRouting(uint16 g, boolean enable) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  // The group's unicast events arrive on the connection of its client, so that one is used and not
  // the group's own copy.
  const SoAd_SoConIdType conn = clAdm(gc.ClntSrvHndlId_u16).Sd_ClntSrv_HdlTyp_st.SockConnId_uo;
  if (gc.CnseEveGrRoutingGrIdUdp_uo == SD_NO_ROUTINGGRP || conn == SD_NO_SOCON) return;
  if (enable == TRUE)
    (void)SoAd_EnableSpecificRouting(gc.CnseEveGrRoutingGrIdUdp_uo, conn);
  else
    (void)SoAd_DisableSpecificRouting(gc.CnseEveGrRoutingGrIdUdp_uo, conn);
}

void multicastConnections(uint16 g, boolean open) {
  const Sd_SockConn_tst* mc = cgCfg(g).SdSockConn_Multicast_pcst;
  if (mc == nullptr) return;
  for (uint8 i = 0u; i < mc->nrSockConn_u8; ++i) {
    if (open == TRUE) Sd_SockOpen(mc->SockConnList_puo[i]); else Sd_SockClose(mc->SockConnList_puo[i]);
  }
}

// Undoes multicastUp: route, remote addresses, then connections. Many paths call it, some of them
// twice for one event; the active flag makes the second call return, as it would otherwise lower
// reference counts that belong to other users.
void multicastDown(uint16 g) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_SubscribeClntSrvTyp_tst& mp = cgAdm(g).Sd_SubscribeCnseEveGrTyp_st[kSubMulticast];
  if (mp.SubscribeActv_b == FALSE) return;
  if (gc.CnseEveGrRoutingGrIdMulticast_uo != SD_NO_ROUTINGGRP && mp.SockConnId_uo != SD_NO_SOCON)
    (void)SoAd_DisableSpecificRouting(gc.CnseEveGrRoutingGrIdMulticast_uo, mp.SockConnId_uo);
  if (mp.RemIpAddrSet_b == TRUE && gc.SdSockConn_Multicast_pcst != nullptr) {
    boolean ok = TRUE;
    for (uint8 i = 0u; i < gc.SdSockConn_Multicast_pcst->nrSockConn_u8; ++i) {
      // Goes on after a refusal, so that the remaining connections are still released.
      if (releaseRemoteAddr(gc.SdSockConn_Multicast_pcst->SockConnList_puo[i]) == FALSE) ok = FALSE;
    }
    mp.RemIpAddrSet_b = (ok == TRUE) ? FALSE : TRUE;
  }
  multicastConnections(g, FALSE);
  mp.SubscribeActv_b = FALSE;
}

// The events of the group come to the multicast address the ACK named: the
// service discovery's own group is joined already, any other is requested
// as a static address on the group's first multicast connection.
void multicastUp(uint16 g, const Sd_EntryTypAdr_tst& ack) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  const Sd_SockConn_tst* mc = gc.SdSockConn_Multicast_pcst;
  if (mc == nullptr || mc->nrSockConn_u8 == 0u) return;
  // The address comes from the multicast ACK, not from the configuration.
  const uint32 group = ack.SubscribersEndpoints_ast.Ipv4Address_u32;
  const uint16 port = ack.SubscribersEndpoints_ast.PortNumber_u16;
  const Sd_Instance_tst& inst = Sd_CurrCfg_pcst->SdInstance_pcst[instanceOfClient(gc.ClntSrvHndlId_u16)];
  boolean joined = (group == inst.Sd_multicastRemoteAddr_pcst->addr[0]) ? TRUE : FALSE;
  if (joined == FALSE) {
    TcpIp_SockAddrInetType local = {TCPIP_AF_INET, {group}, port};
    TcpIp_SockAddrInetType router = {TCPIP_AF_INET, {0u}, 0u};
    joined = (SoAd_RequestIpAddrAssignment(mc->SockConnList_puo[0], TCPIP_IPADDR_ASSIGNMENT_STATIC, sockAddr(&local),
                                           0u, sockAddr(&router)) == E_OK)
                 ? TRUE
                 : FALSE;
  }
  // Nothing has been marked or opened up to here, so there is nothing to undo, and the next
  // multicast ACK tries again.
  if (joined == FALSE) return;
  Sd_SubscribeClntSrvTyp_tst& mp = ga.Sd_SubscribeCnseEveGrTyp_st[kSubMulticast];
  // Only the first ACK opens the path. A renewing ACK just refreshes the stored address below;
  // opening again would raise the reference counts without a matching close.
  if (mp.SubscribeActv_b == FALSE) {
    mp.SubscribeActv_b = TRUE;
    mp.SockConnId_uo = mc->SockConnList_puo[0];
    multicastConnections(g, TRUE);
    const Sd_Ipv4EndpointOptionType_tst& ep = ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast].SubscribersEndpoints_ast;
    for (uint8 i = 0u; i < mc->nrSockConn_u8; ++i) {
      // The remote side of a multicast connection is the server's own endpoint, as groupOffer
      // stored it in the unicast slot.
      TcpIp_SockAddrInetType server = {TCPIP_AF_INET, {ep.Ipv4Address_u32}, ep.PortNumber_u16};
      if (SoAd_SetRemoteAddr(mc->SockConnList_puo[i], sockAddr(&server)) != E_OK) continue;
      countRemoteAddr(mc->SockConnList_puo[i]);
      // Set as soon as one connection took the address, so that multicastDown releases it.
      mp.RemIpAddrSet_b = TRUE;
    }
    if (gc.CnseEveGrRoutingGrIdMulticast_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_EnableSpecificRouting(gc.CnseEveGrRoutingGrIdMulticast_uo, mp.SockConnId_uo);
  }
  mp.TcpIpRemoteAddr_st = {TCPIP_AF_INET, {group}, port};
}

// A STOP SUBSCRIBE (or other request) to the server of the active unicast
// subscription. Only the two records the message builder sends are used.
void registerUnicast(uint16 g, uint8 code) {
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  const Sd_SubscribeClntSrvTyp_tst& sub = ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast];
  // Without an active subscription there is no server to address, and nothing is registered.
  if (sub.SubscribeActv_b == FALSE) return;
  for (uint8 i = kRecStop; i <= kRecMain; ++i) {
    Sd_EntryTypAdr_tst& r = ga.Sd_Entry_st[i];
    // Takes the first idle record. When both are busy, no entry is registered.
    if (r.inUse_u8 != SD_REC_IDLE) continue;
    // Ready at once: the entry skips the delay and the wait for the open connection that a
    // SUBSCRIBE goes through.
    r.inUse_u8 = SD_REC_CLIENT_READY;
    r.ReceivedEntryType_u8 = SD_NO_CODE;
    r.SendEntryType_u8 = code;
    r.TcpIpRemoteAddr_st = sub.TcpIpRemoteAddr_st;
    r.nrCycDlydMultiCastResp_u32 = 0u;
    // The subscription is being given up, so its ACK TTL must not run out later. A caller that
    // wants the phase EXPIRED has to set it after this call.
    if (code == SD_CODE_STOPSUBSCRIBE) ga.TTLPhase_en = SD_TTL_INACTIVE;
    return;
  }
}

// One second of a TTL per 100 calls; TRUE when it has run out.
boolean ttlStep(uint32& ttl, uint16& cycles) {
  // Tested first, as an infinite TTL must not be counted down.
  if (ttl == SD_TTL_INFINITE) return FALSE;
  // With a TTL of 2 and 100 cycles, call 100 lowers it to 1 and call 200 to 0; both return FALSE,
  // and call 201 returns TRUE. A TTL that starts at 0 has run out on the first call.
  if (ttl == 0u) return TRUE;
  if (cycles > 0u) --cycles;
  if (cycles == 0u) {
    // The cycle count is loaded again for the next second. A caller starting a TTL has to load it
    // too, since a count of 0 would end the first second at once.
    --ttl;
    cycles = SD_TTL_CYCLES;
  }
  return FALSE;
}

// ---- Consumed-group steps ----------------------------------------------------------------

void groupOffer(uint16 g) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  const Sd_ClntSrvInstAdmTyp_tst& ca = clAdm(gc.ClntSrvHndlId_u16);
  Sd_InitReqRespTmr_tst* cell = gc.CnseEveGrInitReqRespTmr_past;
  // A delay already in the cell is used as it is, so groups pointing to the same cell answer after
  // the same delay. The drawn value is divided by the step width to give main-function cycles.
  if (cell->ReqRespTmr_u32 == 0u)
    cell->ReqRespTmr_u32 = Sd_GetRandomValue(gc.Sd_CnseEveGrTmr_pcst->ClntTmrReqRespDlyMin_u32,
                                             gc.Sd_CnseEveGrTmr_pcst->ClntTmrReqRespDlyMax_u32) /
                           SD_STEP_WIDTH;
  // Kept for the next call until the group is requested and its client searches no more.
  if (ga.CnseEveGrProcdSt_en != SD_CONSUMED_EVENTGROUP_REQUESTED || ca.ComPhase_en != SD_COM_MAIN_PHASE) return;
  // The record that held the received offer becomes the SUBSCRIBE to send. With a send code set,
  // groupSteps no longer takes it for a received entry.
  Sd_EntryTypAdr_tst& r1 = ga.Sd_Entry_st[kRecMain];
  r1.inUse_u8 = SD_REC_DELAYED;
  r1.SendEntryType_u8 = SD_CODE_SUBSCRIBE;
  r1.nrCycDlydMultiCastResp_u32 = cell->ReqRespTmr_u32;
  Sd_SubscribeClntSrvTyp_tst& sub = ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast];
  sub.SubscribeActv_b = TRUE;
  // The server's address and endpoint are kept in the subscription, because the next received
  // entry may overwrite the record while a STOP SUBSCRIBE or the multicast path still needs them.
  sub.TcpIpRemoteAddr_st = r1.TcpIpRemoteAddr_st;
  sub.SubscribersEndpoints_ast = r1.SubscribersEndpoints_ast;
  sub.ReceivedEntryType_u8 = SD_CODE_OFFER;
  // Valid already, because clientSteps handles the client's own OFFER before its groups.
  sub.SockConnId_uo = ca.Sd_ClntSrv_HdlTyp_st.SockConnId_uo;
  if (ga.TTLPhase_Subscribe_en == SD_TTL_RUNNING) {
    // The SUBSCRIBE before still waits for its ACK: withdrawn in the same message.
    Sd_EntryTypAdr_tst& r0 = ga.Sd_Entry_st[kRecStop];
    r0.inUse_u8 = SD_REC_DELAYED;
    r0.ReceivedEntryType_u8 = SD_NO_CODE;
    r0.SendEntryType_u8 = SD_CODE_STOPSUBSCRIBE;
    // Same delay as the SUBSCRIBE, so that both become due together.
    r0.nrCycDlydMultiCastResp_u32 = cell->ReqRespTmr_u32;
    r0.TcpIpRemoteAddr_st = r1.TcpIpRemoteAddr_st;
  }
}

void groupAck(uint16 g) {
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  // An ACK for a client that is not in its main phase is dropped, since groupSteps frees the
  // record in any case.
  if (clAdm(cgCfg(g).ClntSrvHndlId_u16).ComPhase_en != SD_COM_MAIN_PHASE) return;
  setGroupState(g, SD_CONSUMED_EVENTGROUP_AVAILABLE);
  ga.TTLPhase_en = SD_TTL_RUNNING;
  // Starts a full first second for ttlStep.
  ga.cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
  groupUdpRouting(g, TRUE);
  Sd_EntryTypAdr_tst& r2 = ga.Sd_Entry_st[kRecMulticast];
  // A multicast ACK is evaluated only together with a unicast one; it then brings up the multicast
  // path and frees its record.
  if (r2.inUse_u8 == SD_REC_READY && r2.ReceivedEntryType_u8 == SD_CODE_ACK_MC) {
    multicastUp(g, r2);
    Sd_EntryIdle(&r2);
  }
}

void groupStopOffer(uint16 g) {
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  if (clAdm(cgCfg(g).ClntSrvHndlId_u16).ComPhase_en != SD_COM_MAIN_PHASE) return;
  // Only an available group has a route and a running TTL to take back.
  if (groupAvailable(g) == TRUE) {
    groupUdpRouting(g, FALSE);
    setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
    ga.TTLPhase_en = SD_TTL_INACTIVE;
    ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast].RemIpAddrSet_b = FALSE;
  }
  // Outside the check above, because the multicast path has its own active flag.
  multicastDown(g);
  // A SUBSCRIBE still waiting for its ACK is given up too. Otherwise the next offer would send a
  // STOP SUBSCRIBE for it.
  if (ga.TTLPhase_Subscribe_en == SD_TTL_RUNNING) {
    ga.TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
    ga.TTLCounter_Subscribe_u32 = 0u;
  }
}

void groupNack(uint16 g) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_SubscribeClntSrvTyp_tst& sub = cgAdm(g).Sd_SubscribeCnseEveGrTyp_st[kSubUnicast];
  // With the subscription inactive, registerUnicast sends no STOP SUBSCRIBE for something the
  // server has refused.
  sub.SubscribeActv_b = FALSE;
  if (isUdp(gc.CnseEveL4Ptcol_u8) == TRUE && gc.CnseEveGrRoutingGrIdUdp_uo != SD_NO_ROUTINGGRP &&
      sub.SockConnId_uo != SD_NO_SOCON)
    (void)SoAd_DisableSpecificRouting(gc.CnseEveGrRoutingGrIdUdp_uo, sub.SockConnId_uo);
  multicastDown(g);
}

// One main-function step of a consumed event group: acts on a received offer,
// ACK, stop offer or NACK, runs the TTLs (an expired subscription takes the
// group down), moves waiting records on once the socket is open, and carries
// out a release the application asked for.
void groupSteps(uint16 g) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
  const Sd_ClntSrvInstAdmTyp_tst& ca = clAdm(gc.ClntSrvHndlId_u16);
  Sd_EntryTypAdr_tst& r1 = ga.Sd_Entry_st[kRecMain];
  // A ready record without a send code is a received entry that has not been handled yet.
  if (r1.inUse_u8 == SD_REC_READY && r1.SendEntryType_u8 == SD_NO_CODE) {
    switch (r1.ReceivedEntryType_u8) {
      case SD_CODE_RX_OFFER_CEG:
        // The record is not freed here: groupOffer either turns it into the SUBSCRIBE or leaves it
        // for the next cycle.
        groupOffer(g);
        break;
      case SD_CODE_ACK:
        groupAck(g);
        Sd_EntryIdle(&r1);
        break;
      case SD_CODE_RX_STOPOFFER_CEG:
        groupStopOffer(g);
        Sd_EntryIdle(&r1);
        break;
      case SD_CODE_NACK:
        groupNack(g);
        Sd_EntryIdle(&r1);
        break;
      default:
        break;
    }
  }
  for (uint8 i = kRecStop; i <= kRecMain; ++i) {
    Sd_EntryTypAdr_tst& r = ga.Sd_Entry_st[i];
    // The response delay is over. If the connection is open, the check further down releases the
    // record in this same call.
    if (r.inUse_u8 == SD_REC_DELAYED && r.nrCycDlydMultiCastResp_u32 == 0u) r.inUse_u8 = SD_REC_WAIT_SOCON;
  }
  if (ga.TTLPhase_en == SD_TTL_RUNNING && ttlStep(ga.TTLCounter_u32, ga.cntrTTLMainFutCyc_u16) == TRUE) {
    // Any phase other than RUNNING keeps ttlStep from being called again, so the expiry is handled
    // once.
    ga.TTLPhase_en = SD_TTL_EXPIRED;
    ga.cntrTTLMainFutCyc_u16 = 0u;
    setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
    multicastDown(g);
    groupUdpRouting(g, FALSE);
  }
  if (ga.TTLPhase_Subscribe_en == SD_TTL_RUNNING &&
      ttlStep(ga.TTLCounter_Subscribe_u32, ga.cntrTTLMainFutCyc_Subscribe_u16) == TRUE) {
    // Only ends the wait for the ACK; the state of the group does not change. The next offer then
    // subscribes without a STOP SUBSCRIBE before it.
    ga.TTLPhase_Subscribe_en = SD_TTL_EXPIRED;
    ga.cntrTTLMainFutCyc_Subscribe_u16 = 0u;
  }
  // The connection belongs to the client, so the client's slot decides. Records stay in WAIT_SOCON
  // until that slot is OPEN.
  const uint32 slot = ca.Sd_Entry_st.IdxSockPar_u32;
  if (ca.Sd_ClntSrv_HdlTyp_st.SockConnId_uo != SD_NO_SOCON && slot < noSlot() &&
      Sd_SockInfo_pcst->Sd_SockPar_past[slot].SockState_en == SD_SOCON_OPEN) {
    for (uint8 i = kRecStop; i <= kRecMain; ++i) {
      Sd_EntryTypAdr_tst& r = ga.Sd_Entry_st[i];
      if (r.inUse_u8 == SD_REC_WAIT_SOCON) r.inUse_u8 = SD_REC_CLIENT_READY;
    }
  }
  // Runs after the received entries. An offer kept by groupOffer for a group requested just now is
  // therefore taken up in the next cycle.
  if (ga.CnseEveGrReqSt_en != ga.CnseEveGrProcdSt_en) {
    if (ga.CnseEveGrReqSt_en == SD_CONSUMED_EVENTGROUP_RELEASED) {
      if (groupAvailable(g) == TRUE) {
        // A group that is not available sends no STOP SUBSCRIBE, but its routes and multicast path
        // are still taken down.
        registerUnicast(g, SD_CODE_STOPSUBSCRIBE);
        setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
      }
      groupUdpRouting(g, FALSE);
      multicastDown(g);
    }
    // A request needs no action of its own: groupOffer checks this state when an offer is there.
    ga.CnseEveGrProcdSt_en = ga.CnseEveGrReqSt_en;
  }
}

// ---- Client phases ------------------------------------------------------------------------

void phaseInit(const Sd_ClntSrvInstCfgTyp_tst& c, Sd_ClntSrvInstAdmTyp_tst& a) {
  a.ComPhase_en = SD_COM_DOWN_PHASE;
  a.RepnPhaseCntr_u8 = 0u;
  Sd_HelpersTimerInit(&a.ComTmr_st, SD_STEP_WIDTH);
  if (isUdp(c.ClntSrvL4Ptcol_u8) == TRUE && c.SdSockConn_UDP_pcst != nullptr) {
    // Closes directly at the adaptor and not through Sd_SockClose, because Sd_Init fills the slots
    // of an instance only after this.
    for (uint8 i = 0u; i < c.SdSockConn_UDP_pcst->nrSockConn_u8; ++i)
      (void)SoAd_CloseSoCon(c.SdSockConn_UDP_pcst->SockConnList_puo[i], FALSE);
  }
  // Disables the group on all its connections, as none has been assigned to the client yet.
  if (c.Clnt_RoutingGrId_uo != SD_NO_ROUTINGGRP) (void)SoAd_DisableRouting(c.Clnt_RoutingGrId_uo);
  forEachGroup(c, [](uint16 g) {
    const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
    if (isUdp(gc.CnseEveL4Ptcol_u8) == TRUE && gc.CnseEveGrRoutingGrIdUdp_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableRouting(gc.CnseEveGrRoutingGrIdUdp_uo);
    if (gc.CnseEveGrRoutingGrIdMulticast_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableRouting(gc.CnseEveGrRoutingGrIdMulticast_uo);
  });
}

void groupInit(uint16 g) {
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  Sd_CnseEveGrAdmTyp_tst& a = cgAdm(g);
  for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
    e = {};
    Sd_EntryIdle(&e);
  }
  for (Sd_SubscribeClntSrvTyp_tst& s : a.Sd_SubscribeCnseEveGrTyp_st) clearSubscription(s);
  a.Sd_OptnsRegEntries_st = {};
  a.CnseEveGrCurrentSt_en = SD_CONSUMED_EVENTGROUP_DOWN;
  a.CnseEveGrProcdSt_en = SD_CONSUMED_EVENTGROUP_RELEASED;
  a.CnseEveGrReqSt_en = SD_CONSUMED_EVENTGROUP_RELEASED;
  a.TTLPhase_en = SD_TTL_INACTIVE;
  a.TTLCounter_u32 = 0u;
  a.cntrTTLMainFutCyc_u16 = 0u;
  a.TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
  a.TTLCounter_Subscribe_u32 = 0u;
  a.cntrTTLMainFutCyc_Subscribe_u16 = 0u;
  // Called directly, because the state was just written as DOWN and setGroupState would see no
  // change and report nothing.
  BswM_Sd_ConsumedEventGroupCurrentState(g, SD_CONSUMED_EVENTGROUP_DOWN);
  // Sd_ClientInit requests the client before its groups; in the other order this request would be
  // refused.
  if (gc.CnseEveGrAutoRe_b == TRUE) (void)Sd_ConsumedEventGroupSetState(g, SD_CONSUMED_EVENTGROUP_REQUESTED);
}

// Ticks the phase timer; TRUE when a FIND is due.
boolean phaseStep(uint16 h) {
  // Example with a base of 100 and 3 repetitions: the first expiry sends a FIND and starts 100.
  // The following ones send a FIND and start 200, then 400, and the last sends a FIND, stops the
  // timer and enters the main phase.
  const Sd_ClntTmr_tst& t = *clCfg(h).Sd_ClntTmr_pcst;
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  Sd_HelpersTimerTick(&a.ComTmr_st);
  if (a.ComTmr_st.TmrExpired == FALSE) return FALSE;
  switch (a.ComPhase_en) {
    case SD_COM_INITIAL_WAIT_PHASE:
      a.RepnPhaseCntr_u8 = 0u;
      // Without repetitions the one FIND after the initial wait is the last, and the client only
      // listens for an OFFER.
      if (t.ClntTmrInitFindRepnsMax_u8 != 0u) {
        Sd_HelpersTimerStart(&a.ComTmr_st, t.ClntTmrInitFindRepnBaseDly_u32);
        a.ComPhase_en = SD_COM_REPETITION_PHASE;
      } else {
        Sd_HelpersTimerStop(&a.ComTmr_st);
        a.ComPhase_en = SD_COM_MAIN_PHASE;
      }
      return TRUE;
    case SD_COM_REPETITION_PHASE:
      ++a.RepnPhaseCntr_u8;
      if (a.RepnPhaseCntr_u8 < t.ClntTmrInitFindRepnsMax_u8) {
        // The counter was raised just before, so the first repetition already starts twice the
        // base delay.
        Sd_HelpersTimerStart(&a.ComTmr_st, t.ClntTmrInitFindRepnBaseDly_u32 << a.RepnPhaseCntr_u8);
      } else {
        Sd_HelpersTimerStop(&a.ComTmr_st);
        a.RepnPhaseCntr_u8 = 0u;
        a.ComPhase_en = SD_COM_MAIN_PHASE;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// Reuses the client's single entry record, overwriting what it held. The FIND goes to the
// instance's multicast address without delay, as the phase timer has already waited.
void registerFind(uint16 h, uint32 inst) {
  Sd_EntryTypAdr_tst& e = clAdm(h).Sd_Entry_st;
  e.inUse_u8 = SD_REC_CLIENT_READY;
  e.ReceivedEntryType_u8 = SD_NO_CODE;
  e.SendEntryType_u8 = SD_CODE_FIND;
  e.nrCycDlydMultiCastResp_u32 = 0u;
  e.TcpIpRemoteAddr_st = *Sd_CurrCfg_pcst->SdInstance_pcst[inst].Sd_multicastRemoteAddr_pcst;
}

// Runs for first and renewing OFFERs. The endpoint is stored in every phase, so that applyRequest
// can use it when the client is requested later.
void handleOffer(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  Sd_SubscribeClntSrvTyp_tst& s = a.Sd_ClntSrv_HdlTyp_st;
  s.SubscribeActv_b = TRUE;
  s.TcpIpRemoteAddr_st = a.Sd_Entry_st.TcpIpRemoteAddr_st;
  s.ReceivedEntryType_u8 = a.Sd_Entry_st.ReceivedEntryType_u8;
  s.SubscribersEndpoints_ast = a.Sd_Entry_st.SubscribersEndpoints_ast;
  // The service is found, so the search ends and further FINDs are not sent.
  if (a.ComPhase_en == SD_COM_INITIAL_WAIT_PHASE || a.ComPhase_en == SD_COM_REPETITION_PHASE) {
    Sd_HelpersTimerStop(&a.ComTmr_st);
    a.RepnPhaseCntr_u8 = 0u;
    a.ComPhase_en = SD_COM_MAIN_PHASE;
  }
  // Done for the first OFFER only; a renewing one finds the client available and sends no new
  // notification.
  if (isAvailable(h) == FALSE && a.ComPhase_en == SD_COM_MAIN_PHASE) {
    setClientState(h, SD_CLIENT_SERVICE_AVAILABLE);
    a.TTLPhase_en = SD_TTL_RUNNING;
    a.cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
  }
  // Also a renewing OFFER sets the address when an earlier attempt was refused.
  if (isAvailable(h) == TRUE && s.RemIpAddrSet_b == FALSE) {
    setServerAddr(h);
    // The route needs the connection that the adaptor has just assigned, so it waits until the
    // address was taken.
    if (s.RemIpAddrSet_b == TRUE) clientRouting(h, TRUE);
  }
  Sd_EntryIdle(&a.Sd_Entry_st);
}

// Also used without a received entry, when the OFFER's TTL runs out or the client is released.
void handleStopOffer(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  // Only an available client in its main phase has an address and a route to give back.
  if (isAvailable(h) == TRUE && a.ComPhase_en == SD_COM_MAIN_PHASE) {
    setClientState(h, SD_CLIENT_SERVICE_DOWN);
    resetServerAddr(h);
    clientRouting(h, FALSE);
  }
  a.TTLPhase_en = SD_TTL_INACTIVE;
  Sd_EntryIdle(&a.Sd_Entry_st);
}

// An OFFER that is not renewed in time is treated like a STOP OFFER, and the available groups of
// the client are unsubscribed.
void offerTtl(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  if (a.TTLPhase_en != SD_TTL_RUNNING || ttlStep(a.TTLCounter_u32, a.cntrTTLMainFutCyc_u16) == FALSE) return;
  a.TTLPhase_en = SD_TTL_EXPIRED;
  a.cntrTTLMainFutCyc_u16 = 0u;
  // This also changes the phase from EXPIRED to INACTIVE when an OFFER had been accepted.
  if (a.Sd_ClntSrv_HdlTyp_st.SubscribeActv_b == TRUE) handleStopOffer(h);
  forEachGroup(clCfg(h), [](uint16 g) {
    Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
    if (groupAvailable(g) == TRUE) {
      // Frees the main record first, so that registerUnicast finds an idle one for the STOP
      // SUBSCRIBE.
      Sd_EntryIdle(&ga.Sd_Entry_st[kRecMain]);
      registerUnicast(g, SD_CODE_STOPSUBSCRIBE);
      // Has to come after registerUnicast, which sets the phase to INACTIVE.
      ga.TTLPhase_en = SD_TTL_EXPIRED;
      setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
      multicastDown(g);
      groupUdpRouting(g, FALSE);
    } else if (ga.Sd_Entry_st[kRecMain].inUse_u8 == SD_REC_WAIT_SOCON) {
      ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast].SubscribeActv_b = TRUE;
      ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast].RemIpAddrSet_b = TRUE;
    }
  });
}

// Starts the search with the initial delay from the client's shared cell. The caller gets drawn
// and clears the cells only after the last client of the instance, so that clients started in the
// same pass can share a delay.
void phaseStart(uint16 h, boolean* drawn) {
  const Sd_ClntSrvInstCfgTyp_tst& c = clCfg(h);
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  Sd_HelpersInitialDelayStart(&a.ComTmr_st, c.ClntInitReqRespTmr_past, c.Sd_ClntTmr_pcst->ClntTmrInitFindDlyMin_u32,
                              c.Sd_ClntTmr_pcst->ClntTmrInitFindDlyMax_u32, drawn);
  a.RepnPhaseCntr_u8 = 0u;
  a.ComPhase_en = SD_COM_INITIAL_WAIT_PHASE;
  // Opened before an OFFER is there, so that the connection can be ready when the server's address
  // comes.
  clientConnections(h, TRUE);
}

// Connections are closed only when the phases had opened them: they are
// shared with other services through the reference counts.
void phaseStop(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  // Read before the phase is overwritten below. Closing without an earlier open would take away
  // another service's reference.
  const boolean wasRunning = (a.ComPhase_en != SD_COM_DOWN_PHASE) ? TRUE : FALSE;
  Sd_HelpersTimerStop(&a.ComTmr_st);
  a.RepnPhaseCntr_u8 = 0u;
  a.ComPhase_en = SD_COM_DOWN_PHASE;
  // Before the connections are closed, so that the last user puts the address back to the
  // wildcard.
  resetServerAddr(h);
  if (wasRunning == TRUE) clientConnections(h, FALSE);
  forEachGroup(clCfg(h), [](uint16 g) {
    cgAdm(g).TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
    multicastDown(g);
  });
}

// Must call handleStopOffer before phaseStop: it gives back address and route only while the
// client is in its main phase, and phaseStop leaves that phase.
void applyRelease(uint16 h) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  if (a.Sd_ClntSrv_HdlTyp_st.SubscribeActv_b == TRUE) {
    handleStopOffer(h);
  } else {
    setClientState(h, SD_CLIENT_SERVICE_DOWN);
  }
  a.TTLPhase_en = SD_TTL_INACTIVE;
  forEachGroup(clCfg(h), [](uint16 g) {
    Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
    if (groupAvailable(g) == TRUE) {
      groupUdpRouting(g, FALSE);
      // Registered while the unicast subscription is still active, as it supplies the server's
      // address.
      registerUnicast(g, SD_CODE_STOPSUBSCRIBE);
      setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
    }
    ga.CnseEveGrProcdSt_en = SD_CONSUMED_EVENTGROUP_RELEASED;
    // Releasing a client releases its groups as well. With both states equal groupSteps has
    // nothing left to do, and the application has to request the groups again.
    ga.CnseEveGrReqSt_en = SD_CONSUMED_EVENTGROUP_RELEASED;
  });
  phaseStop(h);
}

void applyRequest(uint16 h, boolean* drawn) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  const Sd_SubscribeClntSrvTyp_tst& s = a.Sd_ClntSrv_HdlTyp_st;
  // A client that is already searching or in its main phase needs no new start.
  if (a.ComPhase_en != SD_COM_DOWN_PHASE) return;
  if (s.SubscribeActv_b == TRUE && s.ReceivedEntryType_u8 == SD_CODE_OFFER && a.TTLPhase_en == SD_TTL_RUNNING) {
    // The OFFER came while the client was released and still holds: no search.
    a.ComPhase_en = SD_COM_MAIN_PHASE;
    a.RepnPhaseCntr_u8 = 0u;
    // Same order as after a received OFFER: connection, address, then the route that depends on
    // the assigned connection. The notification comes last.
    clientConnections(h, TRUE);
    setServerAddr(h);
    clientRouting(h, TRUE);
    setClientState(h, SD_CLIENT_SERVICE_AVAILABLE);
    return;
  }
  phaseStart(h, drawn);
}

// One cycle of a client: received entry, TTL of the OFFER, phase timer, state request, then its
// groups. The groups come last because they read the client's phase and connection as this cycle
// left them.
void clientSteps(uint16 h, uint32 inst, boolean* drawn) {
  Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
  if (a.Sd_Entry_st.inUse_u8 == SD_REC_READY && a.Sd_Entry_st.SendEntryType_u8 == SD_NO_CODE) {
    if (a.Sd_Entry_st.ReceivedEntryType_u8 == SD_CODE_OFFER) {
      handleOffer(h);
    } else if (a.Sd_Entry_st.ReceivedEntryType_u8 == SD_CODE_STOPOFFER) {
      handleStopOffer(h);
    }
  }
  offerTtl(h);
  // phaseStep has to run before the availability test, because it also ticks the timer and changes
  // the phase when no FIND is to be sent.
  if (a.ComTmr_st.TmrState_en == SD_TIMER_STARTED_E && phaseStep(h) == TRUE && isAvailable(h) == FALSE &&
      a.ClntProcdSt_en == SD_CLIENT_SERVICE_REQUESTED)
    registerFind(h, inst);
  if (a.ClntReqSt_en != a.ClntProcdSt_en) {
    if (a.ClntReqSt_en == SD_CLIENT_SERVICE_RELEASED) {
      applyRelease(h);
    } else if (Sd_TxCtrlPathTcpIpAddrState_en[inst] == TCPIP_IPADDR_STATE_ASSIGNED) {
      applyRequest(h, drawn);
    }
    a.ClntProcdSt_en = a.ClntReqSt_en;
  }
  forEachGroup(clCfg(h), [](uint16 g) { groupSteps(g); });
}

// Sets the cells back to "not drawn", so that the next start draws a new delay. Clients sharing a
// cell just clear it more than once.
void clearInitDelays(uint32 inst, boolean withResponse) {
  const uint16 first = firstClient(inst);
  const uint16 end = static_cast<uint16>(first + Sd_CurrCfg_pcst->SdInstance_pcst[inst].nrClntSrvCfg_u16);
  for (uint16 h = first; h < end; ++h) {
    clCfg(h).ClntInitReqRespTmr_past->InitTmr_u32 = 0u;
    if (withResponse == TRUE) clCfg(h).ClntInitReqRespTmr_past->ReqRespTmr_u32 = 0u;
  }
}

}  // namespace

extern "C" {

void Sd_ClientInit(uint32 IdxInstance_u32) {
  const Sd_Instance_tst& inst = Sd_CurrCfg_pcst->SdInstance_pcst[IdxInstance_u32];
  // Taken from the first instance that supplies a table; later instances are reached through their
  // handles.
  if (Sd_ClntSrvConfigPtr_pcao == nullptr) Sd_ClntSrvConfigPtr_pcao = inst.Sd_ClntSrvCfgTyp_pcst;
  // Clients may have no groups, so the first one with a group table gives the start.
  if (Sd_CnseEveGrConfigPtr_pcao == nullptr) {
    for (uint16 k = 0u; k < inst.nrClntSrvCfg_u16; ++k) {
      if (inst.Sd_ClntSrvCfgTyp_pcst[k].Sd_CnseEveGrCfg_pcst != nullptr) {
        Sd_CnseEveGrConfigPtr_pcao = inst.Sd_ClntSrvCfgTyp_pcst[k].Sd_CnseEveGrCfg_pcst;
        break;
      }
    }
  }
  for (uint16 k = 0u; k < inst.nrClntSrvCfg_u16; ++k) {
    const Sd_ClntSrvInstCfgTyp_tst& c = inst.Sd_ClntSrvCfgTyp_pcst[k];
    Sd_ClntSrvInstAdmTyp_tst& a = clAdm(c.ClntSrvHndlId_u16);
    a.Sd_Entry_st = {};
    Sd_EntryIdle(&a.Sd_Entry_st);
    // Set explicitly, since an index of 0 would point to a real slot.
    a.Sd_Entry_st.IdxSockPar_u32 = noSlot();
    clearSubscription(a.Sd_ClntSrv_HdlTyp_st);
    a.Sd_OptnsRegEntries_st = {};
    a.ClntCurrentSt_en = SD_CLIENT_SERVICE_DOWN;
    a.ClntProcdSt_en = SD_CLIENT_SERVICE_RELEASED;
    a.ClntReqSt_en = SD_CLIENT_SERVICE_RELEASED;
    a.TTLPhase_en = SD_TTL_INACTIVE;
    a.TTLCounter_u32 = 0u;
    a.cntrTTLMainFutCyc_u16 = 0u;
    phaseInit(c, a);
    // Reported directly, because setClientState would see no change from DOWN.
    BswM_Sd_ClientServiceCurrentState(c.ClntSrvHndlId_u16, SD_CLIENT_SERVICE_DOWN);
    // Only noted here; the main function starts the search once an address is assigned.
    if (c.ClntSrvAutoRe_b == TRUE)
      (void)Sd_ClientServiceSetState(c.ClntSrvHndlId_u16, SD_CLIENT_SERVICE_REQUESTED);
    // After the client's own request, which groupInit needs for groups that are requested
    // automatically.
    forEachGroup(c, [](uint16 g) { groupInit(g); });
  }
}

// Only records the wish; clientSteps carries it out in the next main function. A release and a new
// request between two cycles cancel out, because only the last value is compared.
Std_ReturnType Sd_ClientServiceSetState(uint16 ClientServiceHandleId,
                                        Sd_ClientServiceSetStateType ClientServiceState) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_NOT_INITIALIZED);
    return E_NOT_OK;
  }
  if (ClientServiceState > SD_CLIENT_SERVICE_REQUESTED) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_INV_MODE);
    return E_NOT_OK;
  }
  // Handles run from 0 to the total of all instances minus 1.
  if (ClientServiceHandleId >= totalClients()) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_INV_ID);
    return E_NOT_OK;
  }
  clAdm(ClientServiceHandleId).ClntReqSt_en = ClientServiceState;
  return E_OK;
}

Std_ReturnType Sd_ConsumedEventGroupSetState(uint16 ConsumedEventGroupHandleId,
                                             Sd_ConsumedEventGroupSetStateType ConsumedEventGroupState) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_CONSUMEDSETSTATE, SD_E_NOT_INITIALIZED);
    return E_NOT_OK;
  }
  if (ConsumedEventGroupState > SD_CONSUMED_EVENTGROUP_REQUESTED) {
    Sd_ReportDet(SD_SID_CONSUMEDSETSTATE, SD_E_INV_MODE);
    return E_NOT_OK;
  }
  if (ConsumedEventGroupHandleId >= totalGroups()) {
    Sd_ReportDet(SD_SID_CONSUMEDSETSTATE, SD_E_INV_ID);
    return E_NOT_OK;
  }
  const uint16 client = cgCfg(ConsumedEventGroupHandleId).ClntSrvHndlId_u16;
  // Checks the client's requested state, not the processed one, so client and group may be
  // requested in the same cycle if the client comes first. A release of the group is accepted at
  // any time.
  if (ConsumedEventGroupState == SD_CONSUMED_EVENTGROUP_REQUESTED &&
      clAdm(client).ClntReqSt_en == SD_CLIENT_SERVICE_RELEASED)
    return E_NOT_OK;
  cgAdm(ConsumedEventGroupHandleId).CnseEveGrReqSt_en = ConsumedEventGroupState;
  return E_OK;
}

void Sd_ClientMainFunction(void) {
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    const uint16 first = firstClient(i);
    const uint16 end = static_cast<uint16>(first + Sd_CurrCfg_pcst->SdInstance_pcst[i].nrClntSrvCfg_u16);
    boolean drawn = FALSE;
    for (uint16 h = first; h < end; ++h) clientSteps(h, i, &drawn);
    // Cleared after the whole instance, so that all its clients of this cycle could use the same
    // drawn delay.
    if (drawn == TRUE) clearInitDelays(i, TRUE);
  }
}

void Sd_ClntAddrChg(uint32 IdxInstance_u32, TcpIp_IpAddrStateType State_en) {
  const uint16 first = firstClient(IdxInstance_u32);
  const uint16 end = static_cast<uint16>(first + Sd_CurrCfg_pcst->SdInstance_pcst[IdxInstance_u32].nrClntSrvCfg_u16);
  // Starts the clients whose request was processed while there was no address. Clients in another
  // phase are left alone.
  if (State_en == TCPIP_IPADDR_STATE_ASSIGNED) {
    boolean drawn = FALSE;
    for (uint16 h = first; h < end; ++h) {
      if (clAdm(h).ComPhase_en == SD_COM_DOWN_PHASE && clAdm(h).ClntProcdSt_en == SD_CLIENT_SERVICE_REQUESTED)
        phaseStart(h, &drawn);
    }
    // Response delays are kept here; only the initial ones are drawn anew next time.
    if (drawn == TRUE) clearInitDelays(IdxInstance_u32, FALSE);
    return;
  }
  // Every state other than ASSIGNED takes the running clients down. Their requests stay, so a new
  // address starts the search again.
  for (uint16 h = first; h < end; ++h) {
    if (clAdm(h).ComPhase_en == SD_COM_DOWN_PHASE) continue;
    // Routes follow availability: an available client's and groups' routes go.
    if (isAvailable(h) == TRUE) clientRouting(h, FALSE);
    setClientState(h, SD_CLIENT_SERVICE_DOWN);
    // No STOP SUBSCRIBE is registered on this path; the groups are only taken down locally.
    phaseStop(h);
    forEachGroup(clCfg(h), [](uint16 g) {
      Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
      ga.TTLPhase_en = SD_TTL_INACTIVE;
      ga.TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
      ga.cntrTTLMainFutCyc_Subscribe_u16 = 0u;
      if (groupAvailable(g) == TRUE) {
        groupUdpRouting(g, FALSE);
        setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
      }
    });
  }
}

// A connection lost below this module: the clients that set their server's
// address on it, and their groups, are down until the next OFFER.
void Sd_ClntServStRst(uint32 IdxSockInfo_u32) {
  if (IdxSockInfo_u32 >= noSlot()) return;
  Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[IdxSockInfo_u32];
  const SoAd_SoConIdType conn = p.SockConnId_uo;
  if (conn == SD_NO_SOCON) return;
  const uint32 n = totalClients();
  for (uint16 h = 0u; h < n; ++h) {
    Sd_ClntSrvInstAdmTyp_tst& a = clAdm(h);
    Sd_SubscribeClntSrvTyp_tst& s = a.Sd_ClntSrv_HdlTyp_st;
    // Finds clients by the connection the adaptor assigned to them, which is SD_NO_SOCON until an
    // address was set.
    if (s.SockConnId_uo != conn) continue;
    // The count is dropped without a call to the adaptor. Later releases then find 0 and return,
    // instead of wrapping.
    p.nrSockSetIp_u32 = 0u;
    if (isAvailable(h) == TRUE && a.ComPhase_en == SD_COM_MAIN_PHASE) {
      a.TTLPhase_en = SD_TTL_INACTIVE;
      // Both flags must be FALSE, so that the next OFFER sets the address again through
      // setServerAddr. The phase stays at main, so no FIND is sent meanwhile.
      s.SubscribeActv_b = FALSE;
      s.RemIpAddrSet_b = FALSE;
      // Still possible here, because the client keeps the id of the lost connection.
      clientRouting(h, FALSE);
      setClientState(h, SD_CLIENT_SERVICE_DOWN);
    }
    forEachGroup(clCfg(h), [](uint16 g) {
      Sd_CnseEveGrAdmTyp_tst& ga = cgAdm(g);
      Sd_SubscribeClntSrvTyp_tst& sub = ga.Sd_SubscribeCnseEveGrTyp_st[kSubUnicast];
      const boolean waits = (ga.Sd_Entry_st[kRecMain].inUse_u8 == SD_REC_WAIT_SOCON ||
                             ga.Sd_Entry_st[kRecStop].inUse_u8 == SD_REC_WAIT_SOCON)
                                ? TRUE
                                : FALSE;
      // A group with neither a waiting entry nor an active subscription has nothing tied to this
      // connection.
      if (waits == FALSE && sub.SubscribeActv_b == FALSE) return;
      Sd_EntryIdle(&ga.Sd_Entry_st[kRecMain]);
      // Only a STOP SUBSCRIBE still waiting for the connection is dropped; one already handed on
      // for sending is kept.
      if (ga.Sd_Entry_st[kRecStop].inUse_u8 == SD_REC_WAIT_SOCON) Sd_EntryIdle(&ga.Sd_Entry_st[kRecStop]);
      sub.SubscribeActv_b = FALSE;
      sub.RemIpAddrSet_b = FALSE;
      // The ACK for a SUBSCRIBE sent before the loss is no longer awaited, so the next offer
      // subscribes without withdrawing it first.
      ga.TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
      ga.TTLCounter_Subscribe_u32 = 0u;
      ga.cntrTTLMainFutCyc_Subscribe_u16 = 0u;
      groupUdpRouting(g, FALSE);
      if (groupAvailable(g) == TRUE) {
        ga.TTLPhase_en = SD_TTL_INACTIVE;
        setGroupState(g, SD_CONSUMED_EVENTGROUP_DOWN);
      }
    });
  }
}

}  // extern "C"
