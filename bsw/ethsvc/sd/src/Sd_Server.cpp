// Server services (phases, OFFERs, answers to FINDs) and their event
// handlers (subscribers, TTLs, the socket adaptor's event routes).
#include "BswM.h"
#include "Sd_Prv.h"
#include "SoAd.h"

extern "C" {
// Both tables are indexed by handle and shared with the receive path, which fills idle entry
// records. The main function works on them and sets the send code of the answer.
Sd_SrvrSrvInstAdmTyp_tst Sd_SrvrSrvAdminTable_ast[SD_NUM_SRVR_SRV];
Sd_EveHdlrAdmTyp_tst Sd_EveHdlrAdminTable_ast[SD_NUM_EVE_HDLR];
}

namespace {

// Handles count through the services of all instances, while the pointer is that of the first
// instance. The configuration arrays must therefore lie one behind the other in handle order.
const Sd_SrvrSrvInstCfgTyp_tst& srvCfg(uint16 s) { return Sd_SrvrSrvConfigPtr_pcao[s]; }
const Sd_EvehdlrCfgTyp_tst& ehCfg(uint16 h) { return Sd_EveHdlrConfigPtr_pcao[h]; }

boolean isUdp(uint8 l4) { return (l4 == SD_L4_UDP) ? TRUE : FALSE; }

// In the down and initial wait phases requests stay in their records untouched until the service
// has sent its first OFFER.
boolean acceptsRequests(const Sd_SrvrSrvInstAdmTyp_tst& a) {
  return (a.ComPhase_en == SD_COM_REPETITION_PHASE || a.ComPhase_en == SD_COM_MAIN_PHASE) ? TRUE : FALSE;
}

// State and notification belong together; changing the state through this function keeps the BswM
// in step with it.
void setHandlerState(uint16 h, Sd_EventHandlerCurrentStateType st) {
  Sd_EveHdlrAdminTable_ast[h].EveHndlrSt_en = st;
  BswM_Sd_EventHandlerCurrentState(h, st);
}

// Registers an OFFER or STOP OFFER to the instance's multicast endpoint in
// the first idle record; with all three busy nothing is registered.
void registerMulticastEntry(uint16 s, uint8 code) {
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
  for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
    if (e.inUse_u8 != SD_REC_IDLE) continue;
    e.inUse_u8 = SD_REC_READY;
    e.ReceivedEntryType_u8 = SD_NO_CODE;
    // A send code set from the start keeps handleFinds from taking this record for a received
    // FIND.
    e.SendEntryType_u8 = code;
    e.nrCycDlydMultiCastResp_u32 = 0u;
    e.TcpIpRemoteAddr_st = *Sd_CurrCfg_pcst->SdInstance_pcst[Sd_InstanceOfServer(s)].Sd_multicastRemoteAddr_pcst;
    return;
  }
}

// Brings a service to its down state and makes the socket adaptor match: routing off, connections
// closed. The connections are closed directly and not through the counted Sd_SockClose, as nothing
// has been opened and counted for the service yet.
void phaseInit(uint16 s) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(s);
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
  a.ComPhase_en = SD_COM_DOWN_PHASE;
  a.RepnPhaseCntr_u8 = 0u;
  Sd_HelpersTimerInit(&a.ComTmr_st, SD_STEP_WIDTH);
  if (c.Mthd_RoutingGrId_uo != SD_NO_ROUTINGGRP) (void)SoAd_DisableRouting(c.Mthd_RoutingGrId_uo);
  if (isUdp(c.SrvrSrvL4Ptcol_u8) == TRUE && c.SdSockConn_UDP_pcst != nullptr) {
    for (uint8 i = 0u; i < c.SdSockConn_UDP_pcst->nrSockConn_u8; ++i)
      (void)SoAd_CloseSoCon(c.SdSockConn_UDP_pcst->SockConnList_puo[i], FALSE);
  }
  for (uint16 k = 0u; k < c.nrEvehdlr_u16; ++k) {
    const Sd_EvehdlrCfgTyp_tst& h = c.Sd_EvehdlrCfgTyp_pcst[k];
    if (isUdp(h.EveHdlrL4Ptcol_u8) == TRUE && h.EveHdlrRoutingGrIdUdp_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableRouting(h.EveHdlrRoutingGrIdUdp_uo);
    if (h.RoutingSockIdMulticast_st.RoutingGrId_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableSpecificRouting(h.RoutingSockIdMulticast_st.RoutingGrId_uo,
                                        h.RoutingSockIdMulticast_st.SockConnId_uo);
  }
}

void handlerInit(uint16 h) {
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[h];
  a.EveHndlrSt_en = SD_EVENT_HANDLER_RELEASED;
  a.Sd_cntsUdpSubscriptions_u32 = 0u;
  a.Sd_MulticastEvents_b = FALSE;
  a.Sd_OptnsRegEntries_st = {};
  for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
    e = {};
    // Zeroing clears leftovers, and the helper then puts the record in its idle state.
    Sd_EntryIdle(&e);
  }
  for (Sd_SubscribeHdlType_tst& sl : a.Sd_SubscribeHnd_st) {
    sl = {};
    sl.TTLPhase_en = SD_TTL_INACTIVE;
    sl.Sd_EveHdlrRoutingGrpSt_en = SD_ROUTINGGRP_INIT;
    // Zero could be a real connection id, so an unused subscriber slot needs the explicit marker.
    sl.SockConnId_uo = SD_NO_SOCON;
  }
  BswM_Sd_EventHandlerCurrentState(h, SD_EVENT_HANDLER_RELEASED);
}

// Opens or closes, with their reference counts, the service's UDP
// connections and the multicast connections of its event handlers.
void serviceConnections(uint16 s, boolean open) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(s);
  if (isUdp(c.SrvrSrvL4Ptcol_u8) == TRUE && c.SdSockConn_UDP_pcst != nullptr) {
    for (uint8 i = 0u; i < c.SdSockConn_UDP_pcst->nrSockConn_u8; ++i) {
      const SoAd_SoConIdType id = c.SdSockConn_UDP_pcst->SockConnList_puo[i];
      // Each open has to be matched by one close. Sd_SrvrSrvComPhaseStart and
      // Sd_SrvrSrvComPhaseStop are the two callers and must therefore alternate.
      if (open == TRUE) Sd_SockOpen(id); else Sd_SockClose(id);
    }
  }
  for (uint16 k = 0u; k < c.nrEvehdlr_u16; ++k) {
    const Sd_EvehdlrCfgTyp_tst& h = c.Sd_EvehdlrCfgTyp_pcst[k];
    const SoAd_SoConIdType mc = h.RoutingSockIdMulticast_st.SockConnId_uo;
    if (isUdp(h.EveHdlrL4Ptcol_u8) == FALSE || mc == SD_NO_SOCON) continue;
    if (open == TRUE) Sd_SockOpen(mc); else Sd_SockClose(mc);
  }
}

// Ticks the phase timer; TRUE when an OFFER is due.
boolean phaseStep(uint16 s) {
  const Sd_SrvrTmr_tst& t = *srvCfg(s).Sd_SrvrTmr_pcst;
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
  Sd_HelpersTimerTick(&a.ComTmr_st);
  if (a.ComTmr_st.TmrExpired == FALSE) return FALSE;
  switch (a.ComPhase_en) {
    case SD_COM_INITIAL_WAIT_PHASE:
      // The end of the initial wait brings the first OFFER. Without configured repetitions the
      // service goes straight to the main phase.
      a.RepnPhaseCntr_u8 = 0u;
      if (t.SrvrTmrInitOfferRepnsMax_u8 != 0u) {
        Sd_HelpersTimerStart(&a.ComTmr_st, t.SrvrTmrInitOfferRepnBaseDly_u32);
        a.ComPhase_en = SD_COM_REPETITION_PHASE;
      } else {
        a.ComPhase_en = SD_COM_MAIN_PHASE;
        Sd_HelpersTimerStart(&a.ComTmr_st, t.SrvrTmrOfferCyclicDly_u32);
      }
      return TRUE;
    case SD_COM_REPETITION_PHASE:
      ++a.RepnPhaseCntr_u8;
      if (a.RepnPhaseCntr_u8 < t.SrvrTmrInitOfferRepnsMax_u8) {
        // The delay doubles each time. With three repetitions and a base delay of 100, the gaps
        // between OFFERs are 100, 200 and 400; the last of these expiries also enters the main
        // phase.
        Sd_HelpersTimerStart(&a.ComTmr_st, t.SrvrTmrInitOfferRepnBaseDly_u32 << a.RepnPhaseCntr_u8);
      } else {
        a.RepnPhaseCntr_u8 = 0u;
        a.ComPhase_en = SD_COM_MAIN_PHASE;
        Sd_HelpersTimerStart(&a.ComTmr_st, t.SrvrTmrOfferCyclicDly_u32);
      }
      return TRUE;
    case SD_COM_MAIN_PHASE:
      // A cyclic delay of 0 turns cyclic OFFERs off; the service then offers again only in answer
      // to a FIND.
      if (t.SrvrTmrOfferCyclicDly_u32 == 0u) return FALSE;
      Sd_HelpersTimerStart(&a.ComTmr_st, t.SrvrTmrOfferCyclicDly_u32);
      return TRUE;
    default:
      return FALSE;
  }
}

// Answers the received FINDs of a server.
void handleFinds(uint16 s) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(s);
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
  for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
    // Takes only records filled by the receive path and not yet given an answer.
    if (e.inUse_u8 != SD_REC_READY || e.SendEntryType_u8 != SD_NO_CODE || e.ReceivedEntryType_u8 != SD_CODE_FIND)
      continue;
    // Drawn only while it is 0, so FINDs arriving close together share one delay. The division
    // turns the drawn time into main function cycles.
    if (c.SrvrInitReqRespTmr_past->ReqRespTmr_u32 == 0u)
      c.SrvrInitReqRespTmr_past->ReqRespTmr_u32 = Sd_GetRandomValue(c.Sd_SrvrTmr_pcst->SrvrTmrFindRespMinDly_u32,
                                                                    c.Sd_SrvrTmr_pcst->SrvrTmrFindRespMaxDly_u32) /
                                                  SD_STEP_WIDTH;
    // The record is left as it is and looked at again in the next cycle.
    if (acceptsRequests(a) == FALSE) continue;
    // A unicast FIND is answered at once to its sender; a multicast one after
    // the drawn delay, to the multicast endpoint late in the cyclic period.
    if (e.UniMulticast_en == SD_UNICAST) {
      e.nrCycDlydMultiCastResp_u32 = 0u;
    } else {
      e.nrCycDlydMultiCastResp_u32 = c.SrvrInitReqRespTmr_past->ReqRespTmr_u32;
      e.inUse_u8 = SD_REC_DELAYED;
      if (a.ComPhase_en == SD_COM_MAIN_PHASE && Sd_HelpersOfferTimerState(&a.ComTmr_st) == TRUE)
        e.TcpIpRemoteAddr_st = *Sd_CurrCfg_pcst->SdInstance_pcst[Sd_InstanceOfServer(s)].Sd_multicastRemoteAddr_pcst;
    }
    // Besides choosing the answer, this marks the FIND as handled, so it is not picked up a second
    // time.
    e.SendEntryType_u8 = SD_CODE_OFFER;
  }
}

// Sets up a subscriber; the record's send code tells the answer.
boolean enableSubscriber(uint16 h, Sd_EntryTypAdr_tst& rec) {
  const Sd_EvehdlrCfgTyp_tst& hc = ehCfg(h);
  const Sd_SrvrSrvInstCfgTyp_tst& sc = srvCfg(hc.SrvrSrvHndlId_u16);
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[h];
  const boolean udp = isUdp(hc.EveHdlrL4Ptcol_u8);
  for (Sd_SubscribeHdlType_tst& sl : a.Sd_SubscribeHnd_st) {
    // A known endpoint is a renewal: no second slot, connection or count is used, and only the TTL
    // is refreshed.
    if (sl.SubscribeActv_b == TRUE && Sd_SameEndpoint(&sl.SubscribersEndpoints_ast, &rec.SubscribersEndpoints_ast)) {
      // A renewal never shortens a subscription: with 5 left, a new TTL of 3 changes nothing,
      // while one of 10 starts over with a full second.
      if (sl.TTLCounter_u32 < rec.TTLCounter_u32) {
        sl.TTLCounter_u32 = rec.TTLCounter_u32;
        sl.cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
      }
      rec.SendEntryType_u8 = (udp == TRUE && a.Sd_MulticastEvents_b == TRUE) ? SD_CODE_ACK_MC : SD_CODE_ACK;
      return TRUE;
    }
  }
  Sd_SubscribeHdlType_tst* sl = nullptr;
  for (Sd_SubscribeHdlType_tst& cand : a.Sd_SubscribeHnd_st) {
    if (cand.SubscribeActv_b == FALSE) {
      sl = &cand;
      break;
    }
  }
  // FALSE makes handlerRequests answer with a NACK. That covers a full subscriber table, a handler
  // that is not UDP and a service without connections.
  if (sl == nullptr || udp == FALSE || sc.SdSockConn_UDP_pcst == nullptr || sc.SdSockConn_UDP_pcst->nrSockConn_u8 == 0u)
    return FALSE;
  // The slot is filled in before success is certain. That does no harm, because SubscribeActv_b is
  // still FALSE: on a failure below the slot counts as free.
  sl->SubscribersEndpoints_ast = rec.SubscribersEndpoints_ast;
  sl->TTLCounter_u32 = rec.TTLCounter_u32;
  sl->cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
  sl->TTLPhase_en = SD_TTL_RUNNING;
  TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {rec.SubscribersEndpoints_ast.Ipv4Address_u32},
                                   rec.SubscribersEndpoints_ast.PortNumber_u16};
  SoAd_SoConIdType assigned = SD_NO_SOCON;
  // The socket adaptor picks a connection for this remote endpoint and returns its id in assigned.
  if (SoAd_SetUniqueRemoteAddr(sc.SdSockConn_UDP_pcst->SockConnList_puo[0],
                               reinterpret_cast<TcpIp_SockAddrType*>(&remote), &assigned) != E_OK)
    return FALSE;
  uint32 pos = sc.SdSockConn_UDP_pcst->nrSockConn_u8;
  // The assigned connection must be one of the service's own. Its position in the list is kept as
  // the subscriber's trigger index further down.
  for (uint8 i = 0u; i < sc.SdSockConn_UDP_pcst->nrSockConn_u8; ++i) {
    if (sc.SdSockConn_UDP_pcst->SockConnList_puo[i] == assigned) {
      pos = i;
      break;
    }
  }
  if (pos >= sc.SdSockConn_UDP_pcst->nrSockConn_u8 || hc.EveHdlrRoutingGrIdUdp_uo == SD_NO_ROUTINGGRP) return FALSE;
  sl->SockConnId_uo = assigned;
  for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
    // Counts the subscribers that rely on this connection's remote address.
    // Sd_SrvrDataFanOutCtrlDisable counts down again and clears the address with the last one.
    if (Sd_SockInfo_pcst->Sd_SockPar_past[i].SockConnId_uo == assigned)
      ++Sd_SockInfo_pcst->Sd_SockPar_past[i].nrSockSetIp_u32;
  }
  // This is the node's service discovery address, not its event endpoint. The receive path
  // compares it with the sender to find the subscribers of a rebooted node.
  sl->TcpIpRemoteAddr_st = rec.TcpIpRemoteAddr_st;
  (void)SoAd_EnableSpecificRouting(hc.EveHdlrRoutingGrIdUdp_uo, assigned);
  // From here on the slot is a live subscription, and the count must go with it.
  sl->SubscribeActv_b = TRUE;
  ++a.Sd_cntsUdpSubscriptions_u32;
  sl->IdxEveTrigFlg_u32 = pos;
  // With a trigger configured, routingSteps first sends the current events to the new subscriber.
  sl->Sd_EveHdlrRoutingGrpSt_en = (hc.EveTrigUDP_pst != nullptr && hc.EveTrigUDP_pst->EveTrigFlg == TRUE)
                                      ? SD_TRIGGER_ACTIVE
                                      : SD_ROUTINGGRP_ENABLED;
  rec.SendEntryType_u8 = SD_CODE_ACK;
  // From the threshold on, events go out by multicast. With a threshold of 2 the first subscriber
  // gets a plain ACK, the second enables the multicast route and gets an ACK with the multicast
  // endpoint. A threshold of 0 turns this off.
  if (hc.RoutingSockIdMulticast_st.RoutingGrId_uo != SD_NO_ROUTINGGRP && hc.EveHdlrMulticastThd_u16 != 0u &&
      a.Sd_cntsUdpSubscriptions_u32 >= hc.EveHdlrMulticastThd_u16) {
    (void)SoAd_EnableSpecificRouting(hc.RoutingSockIdMulticast_st.RoutingGrId_uo,
                                     hc.RoutingSockIdMulticast_st.SockConnId_uo);
    rec.SendEntryType_u8 = SD_CODE_ACK_MC;
    a.Sd_MulticastEvents_b = TRUE;
  }
  return TRUE;
}

// Moves each subscriber's route on by one step per cycle. It runs ahead of handlerRequests, so a
// subscription accepted in one cycle takes its first step in the next.
void routingSteps(uint16 h) {
  const Sd_EvehdlrCfgTyp_tst& hc = ehCfg(h);
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[h];
  if (a.EveHndlrSt_en != SD_EVENT_HANDLER_REQUESTED) return;
  for (Sd_SubscribeHdlType_tst& sl : a.Sd_SubscribeHnd_st) {
    // Once multicast is on, the subscriber's own route is switched off so that events do not reach
    // it twice. A subscriber still waiting for its trigger is not caught here: it gets the initial
    // events by unicast first and loses the route one cycle later.
    if ((sl.Sd_EveHdlrRoutingGrpSt_en == SD_TRIGGER_TRANSMITTED ||
         sl.Sd_EveHdlrRoutingGrpSt_en == SD_ROUTINGGRP_ENABLED) &&
        a.Sd_MulticastEvents_b == TRUE) {
      (void)SoAd_DisableSpecificRouting(hc.EveHdlrRoutingGrIdUdp_uo, sl.SockConnId_uo);
      sl.Sd_EveHdlrRoutingGrpSt_en = SD_ROUTINGGRP_DISABLED;
    } else if (sl.Sd_EveHdlrRoutingGrpSt_en == SD_TRIGGER_ACTIVE) {
      (void)SoAd_IfSpecificRoutingGroupTransmit(hc.EveHdlrRoutingGrIdUdp_uo, sl.SockConnId_uo);
      sl.Sd_EveHdlrRoutingGrpSt_en = SD_TRIGGER_TRANSMITTED;
    }
  }
}

void handlerRequests(uint16 h) {
  const Sd_EvehdlrCfgTyp_tst& hc = ehCfg(h);
  const Sd_SrvrSrvInstAdmTyp_tst& sa = Sd_SrvrSrvAdminTable_ast[hc.SrvrSrvHndlId_u16];
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[h];
  // Without this, a subscription could be acknowledged before the service has been offered.
  if (acceptsRequests(sa) == FALSE) return;
  for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
    // Skips records the receive path has already marked for a NACK, as well as answers not yet
    // sent.
    if (e.inUse_u8 != SD_REC_READY || e.SendEntryType_u8 != SD_NO_CODE) continue;
    if (e.ReceivedEntryType_u8 == SD_CODE_SUBSCRIBE) {
      if (enableSubscriber(h, e) == FALSE) {
        e.SendEntryType_u8 = SD_CODE_NACK;
      } else if (a.EveHndlrSt_en != SD_EVENT_HANDLER_REQUESTED) {
        setHandlerState(h, SD_EVENT_HANDLER_REQUESTED);
      }
    } else if (e.ReceivedEntryType_u8 == SD_CODE_STOPSUBSCRIBE) {
      for (uint8 k = 0u; k < SD_NUM_RECORDS; ++k) {
        const Sd_SubscribeHdlType_tst& sl = a.Sd_SubscribeHnd_st[k];
        // The subscriber is found by endpoint, since the record's position says nothing about the
        // subscriber's slot.
        if (sl.SubscribeActv_b == TRUE && Sd_SameEndpoint(&sl.SubscribersEndpoints_ast, &e.SubscribersEndpoints_ast)) {
          Sd_SrvrDataFanOutCtrlDisable(h, k);
          break;
        }
      }
      // A STOP SUBSCRIBE gets no answer, so its record is free again right away, whether or not a
      // subscriber was found.
      Sd_EntryIdle(&e);
      if (a.EveHndlrSt_en == SD_EVENT_HANDLER_REQUESTED &&
          (sa.ComPhase_en == SD_COM_REPETITION_PHASE || a.Sd_cntsUdpSubscriptions_u32 == 0u))
        setHandlerState(h, SD_EVENT_HANDLER_RELEASED);
    }
  }
}

void subscriberTtls(uint16 h) {
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[h];
  for (uint8 k = 0u; k < SD_NUM_RECORDS; ++k) {
    Sd_SubscribeHdlType_tst& sl = a.Sd_SubscribeHnd_st[k];
    // An infinite TTL is never counted down; such a subscription ends by a stop, a reboot of the
    // node or the end of the service.
    if (sl.SubscribeActv_b == FALSE || sl.TTLPhase_en != SD_TTL_RUNNING || sl.TTLCounter_u32 == SD_TTL_INFINITE)
      continue;
    // One unit of TTL is taken off every SD_TTL_CYCLES calls. A TTL of 1 reaches 0 on the last of
    // these calls, and the subscription expires on the call after it.
    if (sl.TTLCounter_u32 != 0u) {
      if (sl.cntrTTLMainFutCyc_u16 > 0u) --sl.cntrTTLMainFutCyc_u16;
      if (sl.cntrTTLMainFutCyc_u16 == 0u) {
        --sl.TTLCounter_u32;
        sl.cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
      }
      continue;
    }
    // Set before the subscriber is removed: Sd_SrvrDataFanOutCtrlDisable resets only a running
    // TTL, so the phase stays at expired.
    sl.TTLPhase_en = SD_TTL_EXPIRED;
    sl.cntrTTLMainFutCyc_u16 = 0u;
    Sd_SrvrDataFanOutCtrlDisable(h, k);
    if (a.Sd_cntsUdpSubscriptions_u32 == 0u) setHandlerState(h, SD_EVENT_HANDLER_RELEASED);
  }
}

void releaseHandlers(uint16 s) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(s);
  for (uint16 k = 0u; k < c.nrEvehdlr_u16; ++k) {
    const uint16 h = c.Sd_EvehdlrCfgTyp_pcst[k].EveHdlrHandleId_u16;
    // Unused slots need no test here, as the called function returns at once for them.
    for (uint8 i = 0u; i < SD_NUM_RECORDS; ++i) Sd_SrvrDataFanOutCtrlDisable(h, i);
    if (Sd_EveHdlrAdminTable_ast[h].EveHndlrSt_en != SD_EVENT_HANDLER_RELEASED)
      setHandlerState(h, SD_EVENT_HANDLER_RELEASED);
  }
}

}  // namespace

// Adds up the services of the instances until the handle falls below the sum. With 3 and 2
// services, handle 2 belongs to instance 0 and handle 3 to instance 1. A handle beyond the last
// service gives 0.
uint32 Sd_InstanceOfServer(uint16 IdxSrvr_u16) {
  uint32 first = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    first += Sd_CurrCfg_pcst->SdInstance_pcst[i].nrSrvrSrvCfg_u16;
    if (IdxSrvr_u16 < first) return i;
  }
  return 0u;
}

extern "C" {

// Only records the wish; phases, connections and entries change in the next main function. Two
// calls within one cycle therefore leave only the last one in effect.
Std_ReturnType Sd_ServerServiceSetState(uint16 SdServerServiceHandleId,
                                        Sd_ServerServiceSetStateType ServerServiceState) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_SERVERSETSTATE, SD_E_NOT_INITIALIZED);
    return E_NOT_OK;
  }
  if (ServerServiceState > SD_SERVER_SERVICE_AVAILABLE) {
    Sd_ReportDet(SD_SID_SERVERSETSTATE, SD_E_INV_MODE);
    return E_NOT_OK;
  }
  // Handles run through all instances, so the limit is the sum of their services.
  uint32 total = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i)
    total += Sd_CurrCfg_pcst->SdInstance_pcst[i].nrSrvrSrvCfg_u16;
  if (SdServerServiceHandleId >= total) {
    Sd_ReportDet(SD_SID_SERVERSETSTATE, SD_E_INV_ID);
    return E_NOT_OK;
  }
  Sd_SrvrSrvAdminTable_ast[SdServerServiceHandleId].SrvrReqSt_en = ServerServiceState;
  return E_OK;
}

void Sd_ServerInit(uint32 IdxInstance_u32) {
  const Sd_Instance_tst& inst = Sd_CurrCfg_pcst->SdInstance_pcst[IdxInstance_u32];
  // Only the first call sets these pointers. Later instances are reached through the same arrays
  // by their higher handles.
  if (Sd_SrvrSrvConfigPtr_pcao == nullptr) Sd_SrvrSrvConfigPtr_pcao = inst.Sd_SrvrSrvCfgTyp_pcst;
  if (Sd_EveHdlrConfigPtr_pcao == nullptr && inst.nrSrvrSrvCfg_u16 != 0u)
    Sd_EveHdlrConfigPtr_pcao = inst.Sd_SrvrSrvCfgTyp_pcst[0].Sd_EvehdlrCfgTyp_pcst;
  for (uint16 k = 0u; k < inst.nrSrvrSrvCfg_u16; ++k) {
    const Sd_SrvrSrvInstCfgTyp_tst& c = inst.Sd_SrvrSrvCfgTyp_pcst[k];
    const uint16 s = c.SrvrSrvHndlId_u16;
    Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
    for (Sd_EntryTypAdr_tst& e : a.Sd_Entry_st) {
      e = {};
      Sd_EntryIdle(&e);
    }
    for (Sd_Mthd_ReqHdlType_tst& m : a.Sd_Mthd_ReqHdl_st) m = {};
    a.Sd_OptnsRegEntries_st = {};
    a.SrvrProcdSt_en = SD_SERVER_SERVICE_DOWN;
    a.SrvrReqSt_en = SD_SERVER_SERVICE_DOWN;
    phaseInit(s);
    // Must follow the reset of the requested state above, which would otherwise undo it. The call
    // goes through the normal checks, so the module has to count as initialised by now.
    if (c.SrvrSrvAutoAvl_b == TRUE) (void)Sd_ServerServiceSetState(s, SD_SERVER_SERVICE_AVAILABLE);
    for (uint16 i = 0u; i < c.nrEvehdlr_u16; ++i) handlerInit(c.Sd_EvehdlrCfgTyp_pcst[i].EveHdlrHandleId_u16);
  }
}

// Starts the initial wait and then opens the connections and the method route. The flag is passed
// on from service to service by the caller, who clears the drawn delays of the instance once it is
// set.
void Sd_SrvrSrvComPhaseStart(uint16 IdxSrvr_u16, boolean* SrvrTmrflag_b) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(IdxSrvr_u16);
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[IdxSrvr_u16];
  Sd_HelpersInitialDelayStart(&a.ComTmr_st, c.SrvrInitReqRespTmr_past, c.Sd_SrvrTmr_pcst->SrvrTmrInitOfferDlyMin_u32,
                              c.Sd_SrvrTmr_pcst->SrvrTmrInitOfferDlyMax_u32, SrvrTmrflag_b);
  a.RepnPhaseCntr_u8 = 0u;
  a.ComPhase_en = SD_COM_INITIAL_WAIT_PHASE;
  serviceConnections(IdxSrvr_u16, TRUE);
  if (c.Mthd_RoutingGrId_uo != SD_NO_ROUTINGGRP &&
      (c.SrvrSrvL4Ptcol_u8 == SD_L4_UDP || c.SrvrSrvL4Ptcol_u8 == SD_L4_TCP))
    (void)SoAd_EnableRouting(c.Mthd_RoutingGrId_uo);
}

// Undoes the start in reverse order: the route is switched off before the connections are closed.
// It must not run for a service already down, or the connections would be counted down once too
// often.
void Sd_SrvrSrvComPhaseStop(uint16 IdxSrvr_u16) {
  const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(IdxSrvr_u16);
  Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[IdxSrvr_u16];
  Sd_HelpersTimerStop(&a.ComTmr_st);
  a.RepnPhaseCntr_u8 = 0u;
  a.ComPhase_en = SD_COM_DOWN_PHASE;
  if (c.Mthd_RoutingGrId_uo != SD_NO_ROUTINGGRP &&
      (c.SrvrSrvL4Ptcol_u8 == SD_L4_UDP || c.SrvrSrvL4Ptcol_u8 == SD_L4_TCP))
    (void)SoAd_DisableRouting(c.Mthd_RoutingGrId_uo);
  serviceConnections(IdxSrvr_u16, FALSE);
}

// Ends one subscription and gives back its route, connection and count. It does not touch the
// handler's state, so callers have to report a release themselves.
void Sd_SrvrDataFanOutCtrlDisable(uint16 IdxSrvrEveHdlr_u16, uint8 IdxEveHdlEntry_u8) {
  const Sd_EvehdlrCfgTyp_tst& hc = ehCfg(IdxSrvrEveHdlr_u16);
  Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[IdxSrvrEveHdlr_u16];
  Sd_SubscribeHdlType_tst& sl = a.Sd_SubscribeHnd_st[IdxEveHdlEntry_u8];
  // Makes a repeated call harmless; without it the counts below would drop twice for one
  // subscriber.
  if (sl.SubscribeActv_b == FALSE) return;
  sl.SubscribeActv_b = FALSE;
  if (sl.TTLPhase_en == SD_TTL_RUNNING) {
    sl.TTLCounter_u32 = 0u;
    sl.TTLPhase_en = SD_TTL_INACTIVE;
  }
  const boolean udp = isUdp(hc.EveHdlrL4Ptcol_u8);
  // In multicast operation the subscriber's own route is already disabled and is left alone.
  if ((sl.Sd_EveHdlrRoutingGrpSt_en == SD_TRIGGER_TRANSMITTED ||
       sl.Sd_EveHdlrRoutingGrpSt_en == SD_ROUTINGGRP_ENABLED) &&
      udp == TRUE && hc.EveHdlrRoutingGrIdUdp_uo != SD_NO_ROUTINGGRP)
    (void)SoAd_DisableSpecificRouting(hc.EveHdlrRoutingGrIdUdp_uo, sl.SockConnId_uo);
  sl.Sd_EveHdlrRoutingGrpSt_en = SD_ROUTINGGRP_INIT;
  for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
    Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[i];
    if (p.SockConnId_uo != sl.SockConnId_uo || p.nrSockSetIp_u32 == 0u) continue;
    --p.nrSockSetIp_u32;
    // Other subscribers may share the connection, so its remote address is cleared only with the
    // last one.
    if (p.nrSockSetIp_u32 == 0u) {
      TcpIp_SockAddrInetType none = {TCPIP_AF_INET, {0u}, 0u};
      // If the address could not be cleared it is still set, and the count is restored to say so.
      if (SoAd_SetRemoteAddr(sl.SockConnId_uo, reinterpret_cast<TcpIp_SockAddrType*>(&none)) != E_OK)
        ++p.nrSockSetIp_u32;
    }
  }
  if (udp == TRUE && a.Sd_cntsUdpSubscriptions_u32 != 0u) {
    // The count still includes the leaving subscriber. With a threshold of 3 and a count of 3, two
    // will remain, too few for multicast, so the others get their own routes back. The leaving one
    // is passed over, as it was marked inactive at the top.
    if (a.Sd_MulticastEvents_b == TRUE && a.Sd_cntsUdpSubscriptions_u32 == hc.EveHdlrMulticastThd_u16) {
      (void)SoAd_DisableSpecificRouting(hc.RoutingSockIdMulticast_st.RoutingGrId_uo,
                                        hc.RoutingSockIdMulticast_st.SockConnId_uo);
      a.Sd_MulticastEvents_b = FALSE;
      for (Sd_SubscribeHdlType_tst& o : a.Sd_SubscribeHnd_st) {
        if (o.SubscribeActv_b == FALSE) continue;
        (void)SoAd_EnableSpecificRouting(hc.EveHdlrRoutingGrIdUdp_uo, o.SockConnId_uo);
        o.Sd_EveHdlrRoutingGrpSt_en = SD_ROUTINGGRP_ENABLED;
      }
    }
    // Comes after the comparison with the threshold, which needs the old count.
    --a.Sd_cntsUdpSubscriptions_u32;
  }
}

// For each service: answer FINDs, advance the phase, carry out a requested change of state, then
// serve its event handlers. Services are addressed by their handle, which runs on from one
// instance to the next.
void Sd_ServerMainFunction(void) {
  uint16 first = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    const Sd_Instance_tst& inst = Sd_CurrCfg_pcst->SdInstance_pcst[i];
    boolean drawn = FALSE;
    for (uint16 s = first; s < first + inst.nrSrvrSrvCfg_u16; ++s) {
      const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(s);
      Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
      // Done ahead of the phase step, so a FIND is judged by the phase in which the last cycle
      // left the service.
      handleFinds(s);
      if (a.ComTmr_st.TmrState_en == SD_TIMER_STARTED_E && phaseStep(s) == TRUE)
        registerMulticastEntry(s, SD_CODE_OFFER);
      if (a.SrvrReqSt_en != a.SrvrProcdSt_en) {
        // Without a local address nothing is started or sent, but the state is still taken over
        // below. Sd_SrvrAddrChg later starts the services it finds available and down.
        if (Sd_TxCtrlPathTcpIpAddrState_en[i] == TCPIP_IPADDR_STATE_ASSIGNED) {
          if (a.SrvrReqSt_en == SD_SERVER_SERVICE_AVAILABLE) {
            Sd_SrvrSrvComPhaseStart(s, &drawn);
          } else {
            registerMulticastEntry(s, SD_CODE_STOPOFFER);
            Sd_SrvrSrvComPhaseStop(s);
            // Subscribers do not outlive the service, so their routes and connection counts are
            // given back here.
            releaseHandlers(s);
          }
        }
        a.SrvrProcdSt_en = a.SrvrReqSt_en;
      }
      for (uint16 k = 0u; k < c.nrEvehdlr_u16; ++k) {
        const uint16 h = c.Sd_EvehdlrCfgTyp_pcst[k].EveHdlrHandleId_u16;
        routingSteps(h);
        handlerRequests(h);
        subscriberTtls(h);
      }
    }
    // The drawn delays are shared by the services started in the same cycle and cleared
    // afterwards, so that a later start draws new ones.
    if (drawn == TRUE) {
      for (uint16 s = first; s < first + inst.nrSrvrSrvCfg_u16; ++s) {
        srvCfg(s).SrvrInitReqRespTmr_past->InitTmr_u32 = 0u;
        srvCfg(s).SrvrInitReqRespTmr_past->ReqRespTmr_u32 = 0u;
      }
    }
    first = static_cast<uint16>(first + inst.nrSrvrSrvCfg_u16);
  }
}

// Starts or stops the services of one instance when its local address comes or goes. The processed
// state is left as it is, so a service stopped here is started again with the next assigned
// address.
void Sd_SrvrAddrChg(uint32 IdxInstance_u32, TcpIp_IpAddrStateType State_en) {
  uint16 first = 0u;
  for (uint32 i = 0u; i < IdxInstance_u32; ++i)
    first = static_cast<uint16>(first + Sd_CurrCfg_pcst->SdInstance_pcst[i].nrSrvrSrvCfg_u16);
  const uint16 end = static_cast<uint16>(first + Sd_CurrCfg_pcst->SdInstance_pcst[IdxInstance_u32].nrSrvrSrvCfg_u16);
  if (State_en == TCPIP_IPADDR_STATE_ASSIGNED) {
    boolean drawn = FALSE;
    for (uint16 s = first; s < end; ++s) {
      const Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[s];
      // Services already running are left out, since a second start would count their connections
      // twice.
      if (a.ComPhase_en == SD_COM_DOWN_PHASE && a.SrvrProcdSt_en == SD_SERVER_SERVICE_AVAILABLE)
        Sd_SrvrSrvComPhaseStart(s, &drawn);
    }
    if (drawn == TRUE) {
      for (uint16 s = first; s < end; ++s) srvCfg(s).SrvrInitReqRespTmr_past->InitTmr_u32 = 0u;
    }
    return;
  }
  for (uint16 s = first; s < end; ++s) {
    // Keeps the closing of connections in balance with their opening. No STOP OFFER is registered
    // for the services stopped here.
    if (Sd_SrvrSrvAdminTable_ast[s].ComPhase_en == SD_COM_DOWN_PHASE) continue;
    Sd_SrvrSrvComPhaseStop(s);
    releaseHandlers(s);
  }
}

}  // extern "C"
