// Service discovery core: initialisation, the cyclic main function, the
// control connections, local address changes and the socket slots with
// their reference counts.
#include "Det.h"
#include "Sd_Prv.h"
#include "SoAd.h"

extern "C" {
// Gate for the services and callbacks.
Sd_StateType Sd_InitStatus_en = SD_STATE_UNINIT;
const Sd_ConfigType* Sd_CurrCfg_pcst = nullptr;
const Sd_Instance_tst* Sd_CurrInst_pcst = nullptr;
const Sd_SesInfo_tst* Sd_SesInfo_pcst = nullptr;
const Sd_SockInfo_tst* Sd_SockInfo_pcst = nullptr;
// Last reported address state per instance. A client request starts its search only while this is
// ASSIGNED.
TcpIp_IpAddrStateType Sd_TxCtrlPathTcpIpAddrState_en[SD_NUM_INSTANCES];
// TRUE once the control connections of all instances are open; until then the main function tries
// again in each cycle.
boolean Sd_isSockOpn_b = FALSE;
const Sd_SrvrSrvInstCfgTyp_tst* Sd_SrvrSrvConfigPtr_pcao = nullptr;
const Sd_EvehdlrCfgTyp_tst* Sd_EveHdlrConfigPtr_pcao = nullptr;
// Start of the first instance's client table. It is indexed with handles that run across all
// instances.
const Sd_ClntSrvInstCfgTyp_tst* Sd_ClntSrvConfigPtr_pcao = nullptr;
const Sd_CnseEveGrCfgTyp_tst* Sd_CnseEveGrConfigPtr_pcao = nullptr;
}

namespace {

// Fills the next free socket slot with the connection unless a slot holds it.
void addSockSlot(SoAd_SoConIdType c, uint32& next) {
  const Sd_SockInfo_tst* si = Sd_SockInfo_pcst;
  if (c == SD_NO_SOCON) return;
  // A connection shared by several services gets one slot, so that their opens and closes meet in
  // the same reference count.
  for (uint32 i = 0u; i < next; ++i) {
    if (si->Sd_SockPar_past[i].SockConnId_uo == c) return;
  }
  // A connection that finds the table full gets no slot, and Sd_SockOpen then ignores it.
  if (next >= si->nrMaxSockNr_u32) return;
  si->Sd_SockPar_past[next].SockConnId_uo = c;
  ++next;
}

// Collects the connections of the server services, their event handlers' multicast, the client
// services and the consumed groups' multicast. The caller carries next from one instance to the
// following one, so it is also the number of slots filled so far.
void fillSockSlots(const Sd_Instance_tst* inst, uint32& next) {
  for (uint16 s = 0u; s < inst->nrSrvrSrvCfg_u16; ++s) {
    const Sd_SrvrSrvInstCfgTyp_tst& srv = inst->Sd_SrvrSrvCfgTyp_pcst[s];
    if (srv.SdSockConn_UDP_pcst != nullptr) {
      for (uint8 i = 0u; i < srv.SdSockConn_UDP_pcst->nrSockConn_u8; ++i)
        addSockSlot(srv.SdSockConn_UDP_pcst->SockConnList_puo[i], next);
    }
    for (uint16 h = 0u; h < srv.nrEvehdlr_u16; ++h)
      addSockSlot(srv.Sd_EvehdlrCfgTyp_pcst[h].RoutingSockIdMulticast_st.SockConnId_uo, next);
  }
  for (uint16 c = 0u; c < inst->nrClntSrvCfg_u16; ++c) {
    const Sd_ClntSrvInstCfgTyp_tst& cl = inst->Sd_ClntSrvCfgTyp_pcst[c];
    if (cl.SdSockConn_UDP_pcst != nullptr) {
      for (uint8 i = 0u; i < cl.SdSockConn_UDP_pcst->nrSockConn_u8; ++i)
        addSockSlot(cl.SdSockConn_UDP_pcst->SockConnList_puo[i], next);
    }
    for (uint16 g = 0u; g < cl.nrCnseEveGr_u16 && cl.Sd_CnseEveGrCfg_pcst != nullptr; ++g) {
      const Sd_SockConn_tst* mc = cl.Sd_CnseEveGrCfg_pcst[g].SdSockConn_Multicast_pcst;
      if (mc == nullptr) continue;
      for (uint8 i = 0u; i < mc->nrSockConn_u8; ++i) addSockSlot(mc->SockConnList_puo[i], next);
    }
  }
}

// Stops at the first refusal. The caller then leaves Sd_isSockOpn_b FALSE, and the whole sequence
// is repeated later, including the connections that had already opened.
Std_ReturnType openCtrlConnections(const Sd_Instance_tst* inst) {
  if (SoAd_OpenSoCon(inst->TxSoconId_uo) != E_OK) return E_NOT_OK;
  if (SoAd_OpenSoCon(inst->MulticastRxSoconId_uo) != E_OK) return E_NOT_OK;
  if (SoAd_OpenSoCon(inst->UnicastRxSoconId_uo) != E_OK) return E_NOT_OK;
  // A local copy, so that no pointer into the constant configuration is cast to the adaptor's
  // address type.
  TcpIp_SockAddrInetType mc = *inst->Sd_multicastRemoteAddr_pcst;
  return SoAd_SetRemoteAddr(inst->TxSoconId_uo, reinterpret_cast<TcpIp_SockAddrType*>(&mc));
}

Std_ReturnType openAllCtrlConnections() {
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    if (openCtrlConnections(&Sd_CurrCfg_pcst->SdInstance_pcst[i]) != E_OK) return E_NOT_OK;
  }
  return E_OK;
}

}  // namespace

extern "C" {

void Sd_ReportDet(uint8 ApiId, uint8 ErrorId) { (void)Det_ReportError(SD_MODULE_ID, 0u, ApiId, ErrorId); }

// The order matters: the configuration pointers and empty slots come first, then the status, then
// the services, which read them. The message builder and the receive path are initialised last.
void Sd_Init(const Sd_ConfigType* ConfigPtr) {
  if (ConfigPtr == nullptr) {
    Sd_ReportDet(SD_SID_INIT, SD_E_PARAM_POINTER);
    return;
  }
  if (ConfigPtr != &Sd_ConfigSet) {
    Sd_ReportDet(SD_SID_INIT, SD_E_INIT_FAILED);
    return;
  }
  Sd_CurrCfg_pcst = ConfigPtr;
  Sd_CurrInst_pcst = ConfigPtr->SdInstance_pcst;
  Sd_SesInfo_pcst = ConfigPtr->SesInfo_pcst;
  Sd_SockInfo_pcst = ConfigPtr->SockInfo_pcst;
  // The four table pointers must be null here, because Sd_ClientInit sets its two only when they
  // are null and would otherwise keep old ones.
  Sd_SrvrSrvConfigPtr_pcao = nullptr;
  Sd_EveHdlrConfigPtr_pcao = nullptr;
  Sd_ClntSrvConfigPtr_pcao = nullptr;
  Sd_CnseEveGrConfigPtr_pcao = nullptr;
  for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
    Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[i];
    p.nrSockSetIp_u32 = 0u;
    p.nrSockOpen_u32 = 0u;
    p.SockState_en = SD_SOCON_INIT;
    p.SockConnId_uo = SD_NO_SOCON;
  }
  *Sd_SockInfo_pcst->Sd_Masterflag_pb = FALSE;
  for (uint32 i = 0u; i < SD_NUM_INSTANCES; ++i) Sd_TxCtrlPathTcpIpAddrState_en[i] = TCPIP_IPADDR_STATE_INIT;
  // Set before the services are initialised: Sd_ClientInit requests auto-start clients through
  // Sd_ClientServiceSetState, which refuses while the module is uninitialised.
  Sd_InitStatus_en = SD_STATE_INIT;
  Sd_isSockOpn_b = FALSE;

  Std_ReturnType open = E_OK;
  uint32 next = 0u;
  for (uint32 i = 0u; i < ConfigPtr->nrInstance_u32; ++i) {
    const Sd_Instance_tst* inst = &ConfigPtr->SdInstance_pcst[i];
    Sd_ServerInit(i);
    Sd_ClientInit(i);
    // After one refusal the later instances are not tried here, but their services and slots are
    // still set up.
    if (open == E_OK) open = openCtrlConnections(inst);
    fillSockSlots(inst, next);
  }
  if (open == E_OK) Sd_isSockOpn_b = TRUE;
  Sd_MsgBuilderInitFunction();
  Sd_RxInitFunction();
}

void Sd_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) {
  if (VersionInfoPtr == nullptr) {
    Sd_ReportDet(SD_SID_GETVERSIONINFO, SD_E_PARAM_POINTER);
    return;
  }
  VersionInfoPtr->vendorID = SD_VENDOR_ID;
  VersionInfoPtr->moduleID = SD_MODULE_ID;
  VersionInfoPtr->sw_major_version = 2u;
  VersionInfoPtr->sw_minor_version = 3u;
  VersionInfoPtr->sw_patch_version = 0u;
}

// The message builder runs last, so that records which the server and client steps made ready in
// this cycle are there for it.
void Sd_MainFunction(void) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_MAINFUNCTION, SD_E_NOT_INITIALIZED);
    return;
  }
  if (Sd_isSockOpn_b == FALSE && openAllCtrlConnections() == E_OK) Sd_isSockOpn_b = TRUE;
  if (*Sd_SockInfo_pcst->Sd_Masterflag_pb == TRUE) {
    // The work flag stays set until every reopen and close of one walk has
    // succeeded, so that a failure on any slot is retried.
    boolean allOk = TRUE;
    for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
      Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[i];
      if (p.SockState_en == SD_SOCON_REOPEN || p.SockState_en == SD_SOCON_ERRORLL) {
        // REOPEN and ERRORLL slots still have to be opened at the adaptor. Only a successful open
        // moves the slot to OPENUL; otherwise its state stays and the next walk finds it again.
        if (SoAd_OpenSoCon(p.SockConnId_uo) == E_OK) {
          Sd_SoConStMac(i, SOAD_SOCON_OFFLINE, SD_SOCON_OPENUL);
        } else {
          allOk = FALSE;
        }
      } else if (p.SockState_en == SD_SOCON_CLOSELL) {
        // The state is left at CLOSELL: the adaptor's OFFLINE callback moves it to INIT, not this
        // call.
        if (SoAd_CloseSoCon(p.SockConnId_uo, TRUE) != E_OK) allOk = FALSE;
      }
    }
    if (allOk == TRUE) *Sd_SockInfo_pcst->Sd_Masterflag_pb = FALSE;
  }
  Sd_ServerMainFunction();
  Sd_ClientMainFunction();
  Sd_MsgBuilderMainFunction();
}

void Sd_LocalIpAddrAssignmentChg(SoAd_SoConIdType SoConId, TcpIp_IpAddrStateType State) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_LOCALIPADDRCHG, SD_E_NOT_INITIALIZED);
    return;
  }
  // States 0 to 3 are accepted.
  if (State >= 4u) {
    Sd_ReportDet(SD_SID_LOCALIPADDRCHG, SD_E_INV_MODE);
    return;
  }
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) {
    if (Sd_CurrCfg_pcst->SdInstance_pcst[i].TxSoconId_uo != SoConId) continue;
    // Stored as well as passed on, because a client requested later reads it to decide whether to
    // start its search.
    Sd_TxCtrlPathTcpIpAddrState_en[i] = State;
    Sd_SrvrAddrChg(i, State);
    Sd_ClntAddrChg(i, State);
    return;
  }
  Sd_ReportDet(SD_SID_LOCALIPADDRCHG, SD_E_INV_ID);
}

void Sd_SoConModeChg(SoAd_SoConIdType SoConId, SoAd_SoConModeType Mode) {
  if (Sd_InitStatus_en != SD_STATE_INIT) return;
  // A connection without a slot, such as a control connection that no service uses, yields the
  // maximum index and is ignored.
  const uint32 slot = Sd_SockSlotOf(SoConId);
  if (slot < Sd_SockInfo_pcst->nrMaxSockNr_u32) Sd_SoConStMac(slot, Mode, SD_SOCON_CBKLL);
}

// Returns nrMaxSockNr_u32 when there is no slot; callers must compare before they index.
// SD_NO_SOCON is excluded because free slots hold that value.
uint32 Sd_SockSlotOf(SoAd_SoConIdType SoConId_uo) {
  for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
    if (Sd_SockInfo_pcst->Sd_SockPar_past[i].SockConnId_uo == SoConId_uo && SoConId_uo != SD_NO_SOCON) return i;
  }
  return Sd_SockInfo_pcst->nrMaxSockNr_u32;
}

// Only the first user opens the connection at the adaptor, later ones just raise the count. A
// refused open leaves the count at 0, so the next caller tries again.
void Sd_SockOpen(SoAd_SoConIdType SoConId_uo) {
  const uint32 slot = Sd_SockSlotOf(SoConId_uo);
  if (slot >= Sd_SockInfo_pcst->nrMaxSockNr_u32) return;
  Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[slot];
  if (p.nrSockOpen_u32 != 0u) {
    ++p.nrSockOpen_u32;
  } else if (SoAd_OpenSoCon(SoConId_uo) == E_OK) {
    p.nrSockOpen_u32 = 1u;
    Sd_SoConStMac(slot, SOAD_SOCON_OFFLINE, SD_SOCON_OPENUL);
  }
}

// Counterpart of Sd_SockOpen: with two users the first close only lowers the count from 2 to 1,
// and the second closes the connection. A close without a counted user does nothing.
void Sd_SockClose(SoAd_SoConIdType SoConId_uo) {
  for (uint32 i = 0u; i < Sd_SockInfo_pcst->nrMaxSockNr_u32; ++i) {
    Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[i];
    if (p.SockConnId_uo != SoConId_uo || p.nrSockOpen_u32 == 0u) continue;
    --p.nrSockOpen_u32;
    if (p.nrSockOpen_u32 == 0u) {
      if (SoAd_CloseSoCon(SoConId_uo, FALSE) != E_OK) {
        // The adaptor refused, so the connection still counts as opened by one user.
        p.nrSockOpen_u32 = 1u;
      } else {
        Sd_SoConStMac(i, SOAD_SOCON_OFFLINE, SD_SOCON_CLOSEUL);
      }
    }
    return;
  }
}

// Moves one slot on. Users of the module pass OFFLINE with OPENUL or CLOSEUL, the adaptor's
// callback passes its real mode with CBKLL. Example: Sd_SockOpen takes INIT to OPENUL and an
// ONLINE callback takes it to OPEN. A RECONNECT while a user remains gives ERRORLL and sets the
// work flag, and the next main function opens the connection again, which leads back to OPENUL.
void Sd_SoConStMac(uint32 IdxSockInfo_u32, SoAd_SoConModeType Mode_en, Sd_SoConMode_ten SockState_en) {
  Sd_SockPar_tst& p = Sd_SockInfo_pcst->Sd_SockPar_past[IdxSockInfo_u32];
  boolean* master = Sd_SockInfo_pcst->Sd_Masterflag_pb;
  switch (p.SockState_en) {
    case SD_SOCON_INIT:
    case SD_SOCON_REOPEN:
    case SD_SOCON_ERRORLL:
      if (SockState_en == SD_SOCON_OPENUL) p.SockState_en = SD_SOCON_OPENUL;
      break;
    case SD_SOCON_OPENUL:
    case SD_SOCON_RECONNECTLL: {
      const boolean fromOpenUl = (p.SockState_en == SD_SOCON_OPENUL) ? TRUE : FALSE;
      // While a user holds the connection, a RECONNECT callback changes nothing here: the slot
      // keeps waiting for ONLINE.
      if (Mode_en == SOAD_SOCON_ONLINE) {
        p.SockState_en = SD_SOCON_OPEN;
      } else if (Mode_en == SOAD_SOCON_RECONNECT && p.nrSockOpen_u32 == 0u) {
        // Without a user the first RECONNECT is only noted as RECONNECTLL; a second one leads to
        // CLOSELL and the abort in the main function.
        if (fromOpenUl == TRUE) {
          p.SockState_en = SD_SOCON_RECONNECTLL;
        } else {
          p.SockState_en = SD_SOCON_CLOSELL;
          Sd_ClntServStRst(IdxSockInfo_u32);
          *master = TRUE;
        }
      } else if (SockState_en == SD_SOCON_CLOSEUL) {
        // The connection had not come online, so the slot is free for a new open at once, without
        // waiting for a callback.
        p.SockState_en = SD_SOCON_INIT;
      }
      break;
    }
    case SD_SOCON_OPEN:
      if (Mode_en == SOAD_SOCON_RECONNECT && p.nrSockOpen_u32 == 0u) {
        p.SockState_en = SD_SOCON_CLOSELL;
        // Takes down the clients that had their server's address on this connection, before the
        // main function aborts it.
        Sd_ClntServStRst(IdxSockInfo_u32);
        *master = TRUE;
      } else if (Mode_en == SOAD_SOCON_RECONNECT) {
        p.SockState_en = SD_SOCON_ERRORLL;
        *master = TRUE;
      } else if (Mode_en == SOAD_SOCON_OFFLINE && SockState_en != SD_SOCON_CBKLL) {
        // An OFFLINE reported by the callback does not change an open slot; only a request from
        // this module does.
        if (SockState_en == SD_SOCON_OPENUL || SockState_en == SD_SOCON_CLOSEUL) p.SockState_en = SockState_en;
      }
      break;
    case SD_SOCON_CLOSEUL:
    case SD_SOCON_CLOSELL:
      // The close is complete only when the adaptor itself reports OFFLINE; a user's call also
      // carries OFFLINE but has no effect here.
      if (Mode_en == SOAD_SOCON_OFFLINE && SockState_en == SD_SOCON_CBKLL) p.SockState_en = SD_SOCON_INIT;
      break;
    default:
      break;
  }
}

}  // extern "C"
