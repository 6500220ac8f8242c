// Client services and consumed event groups: their records, initialisation
// and set-state services. The receive path fills their records; the steps
// that search, subscribe and act on those records are not built yet, so
// clients stay in their down phase and send nothing.
#include "BswM.h"
#include "Sd_Prv.h"
#include "SoAd.h"

extern "C" {
Sd_ClntSrvInstAdmTyp_tst Sd_ClntSrvAdminTable_ast[SD_NUM_CLNT_SRV];
Sd_CnseEveGrAdmTyp_tst Sd_CnseEveGrAdminTable_ast[SD_NUM_CNSE_EVE_GR];
}

namespace {

void clearSubscription(Sd_SubscribeClntSrvTyp_tst& s) {
  s = {};
  s.ReceivedEntryType_u8 = SD_NO_CODE;
  s.SockConnId_uo = SD_NO_SOCON;
  s.TcpIpRemoteAddr_st.domain = TCPIP_AF_INET;
}

void groupInit(const Sd_CnseEveGrCfgTyp_tst& g) {
  Sd_CnseEveGrAdmTyp_tst& a = Sd_CnseEveGrAdminTable_ast[g.CnseEveGrHndlId_u16];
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
  BswM_Sd_ConsumedEventGroupCurrentState(g.CnseEveGrHndlId_u16, SD_CONSUMED_EVENTGROUP_DOWN);
  if (g.CnseEveGrAutoRe_b == TRUE)
    (void)Sd_ConsumedEventGroupSetState(g.CnseEveGrHndlId_u16, SD_CONSUMED_EVENTGROUP_REQUESTED);
}

void phaseInit(const Sd_ClntSrvInstCfgTyp_tst& c, Sd_ClntSrvInstAdmTyp_tst& a) {
  a.ComPhase_en = SD_COM_DOWN_PHASE;
  a.RepnPhaseCntr_u8 = 0u;
  Sd_HelpersTimerInit(&a.ComTmr_st, SD_STEP_WIDTH);
  if (c.ClntSrvL4Ptcol_u8 == SD_L4_UDP && c.SdSockConn_UDP_pcst != nullptr) {
    for (uint8 i = 0u; i < c.SdSockConn_UDP_pcst->nrSockConn_u8; ++i)
      (void)SoAd_CloseSoCon(c.SdSockConn_UDP_pcst->SockConnList_puo[i], FALSE);
  }
  if (c.Clnt_RoutingGrId_uo != SD_NO_ROUTINGGRP) (void)SoAd_DisableRouting(c.Clnt_RoutingGrId_uo);
  for (uint16 k = 0u; k < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++k) {
    const Sd_CnseEveGrCfgTyp_tst& g = c.Sd_CnseEveGrCfg_pcst[k];
    if (g.CnseEveL4Ptcol_u8 == SD_L4_UDP && g.CnseEveGrRoutingGrIdUdp_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableRouting(g.CnseEveGrRoutingGrIdUdp_uo);
    if (g.CnseEveGrRoutingGrIdMulticast_uo != SD_NO_ROUTINGGRP)
      (void)SoAd_DisableRouting(g.CnseEveGrRoutingGrIdMulticast_uo);
  }
}

uint32 totalClients() {
  uint32 n = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) n += Sd_CurrCfg_pcst->SdInstance_pcst[i].nrClntSrvCfg_u16;
  return n;
}

uint32 totalGroups() {
  uint32 n = 0u;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) n += Sd_CurrCfg_pcst->SdInstance_pcst[i].nrCnseEveGrCfg_u16;
  return n;
}

}  // namespace

extern "C" {

void Sd_ClientInit(uint32 IdxInstance_u32) {
  const Sd_Instance_tst& inst = Sd_CurrCfg_pcst->SdInstance_pcst[IdxInstance_u32];
  if (Sd_ClntSrvConfigPtr_pcao == nullptr) Sd_ClntSrvConfigPtr_pcao = inst.Sd_ClntSrvCfgTyp_pcst;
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
    Sd_ClntSrvInstAdmTyp_tst& a = Sd_ClntSrvAdminTable_ast[c.ClntSrvHndlId_u16];
    a.Sd_Entry_st = {};
    Sd_EntryIdle(&a.Sd_Entry_st);
    clearSubscription(a.Sd_ClntSrv_HdlTyp_st);
    a.Sd_OptnsRegEntries_st = {};
    a.ClntCurrentSt_en = SD_CLIENT_SERVICE_DOWN;
    a.ClntProcdSt_en = SD_CLIENT_SERVICE_RELEASED;
    a.ClntReqSt_en = SD_CLIENT_SERVICE_RELEASED;
    a.TTLPhase_en = SD_TTL_INACTIVE;
    a.TTLCounter_u32 = 0u;
    a.cntrTTLMainFutCyc_u16 = 0u;
    phaseInit(c, a);
    BswM_Sd_ClientServiceCurrentState(c.ClntSrvHndlId_u16, SD_CLIENT_SERVICE_DOWN);
    if (c.ClntSrvAutoRe_b == TRUE) (void)Sd_ClientServiceSetState(c.ClntSrvHndlId_u16, SD_CLIENT_SERVICE_REQUESTED);
    for (uint16 g = 0u; g < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++g) groupInit(c.Sd_CnseEveGrCfg_pcst[g]);
  }
}

Std_ReturnType Sd_ClientServiceSetState(uint16 ClientServiceHandleId, Sd_ClientServiceSetStateType ClientServiceState) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_NOT_INITIALIZED);
    return E_NOT_OK;
  }
  if (ClientServiceState > SD_CLIENT_SERVICE_REQUESTED) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_INV_MODE);
    return E_NOT_OK;
  }
  if (ClientServiceHandleId >= totalClients()) {
    Sd_ReportDet(SD_SID_CLIENTSETSTATE, SD_E_INV_ID);
    return E_NOT_OK;
  }
  Sd_ClntSrvAdminTable_ast[ClientServiceHandleId].ClntReqSt_en = ClientServiceState;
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
  const uint16 client = Sd_CnseEveGrConfigPtr_pcao[ConsumedEventGroupHandleId].ClntSrvHndlId_u16;
  if (ConsumedEventGroupState == SD_CONSUMED_EVENTGROUP_REQUESTED &&
      Sd_ClntSrvAdminTable_ast[client].ClntReqSt_en == SD_CLIENT_SERVICE_RELEASED)
    return E_NOT_OK;
  Sd_CnseEveGrAdminTable_ast[ConsumedEventGroupHandleId].CnseEveGrReqSt_en = ConsumedEventGroupState;
  return E_OK;
}

// The client steps (searching, subscribing, their TTLs) are not built yet.
void Sd_ClientMainFunction(void) {}

// A lost connection concerns only clients that recorded it, which none does
// before the client steps exist.
void Sd_ClntServStRst(uint32 IdxSockInfo_u32) { (void)IdxSockInfo_u32; }

}  // extern "C"
