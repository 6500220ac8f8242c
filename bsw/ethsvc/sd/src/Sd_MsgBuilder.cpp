// Message builder: turns the pending requests of all services into one
// SOME/IP-SD message per destination and keeps the session ids sent to each
// destination. The buffers hold a whole 1446-byte PDU, so the length check
// is the only limit.
#include "Sd_Prv.h"
#include "SoAd.h"

#define SD_MAX_PDU 1446u
#define SD_HDR_LEN 12u
#define SD_ENTRY_LEN 16u
#define SD_OPTION_LEN 12u

namespace {

uint8 Sd_HdrAry_au8[SD_HDR_LEN];
uint8 Sd_EntriesAry_au8[SD_MAX_PDU];
struct {
  uint16 MaxOptns_u16;
  uint8 OptnsAry_au8[SD_MAX_PDU];
} Sd_CreatedOptns_st;
uint8 Sd_MsgBuf_au8[SD_MAX_PDU];

uint32 pduLen = 0u;
uint32 entriesLen = 0u;
uint32 optionsLen = 0u;

enum class Side { Server, Handler, Client, Group };

const Sd_SrvrSrvInstCfgTyp_tst& srvCfg(uint16 s) { return Sd_SrvrSrvConfigPtr_pcao[s]; }
const Sd_EvehdlrCfgTyp_tst& ehCfg(uint16 h) { return Sd_EveHdlrConfigPtr_pcao[h]; }
const Sd_ClntSrvInstCfgTyp_tst& clCfg(uint16 c) { return Sd_ClntSrvConfigPtr_pcao[c]; }
const Sd_CnseEveGrCfgTyp_tst& cgCfg(uint16 g) { return Sd_CnseEveGrConfigPtr_pcao[g]; }

uint32 entryLength(Side side, uint8 code) {
  if (side == Side::Server || side == Side::Handler) {
    return (code == SD_CODE_OFFER || code == SD_CODE_STOPOFFER || code == SD_CODE_ACK || code == SD_CODE_NACK ||
            code == SD_CODE_ACK_MC)
               ? SD_ENTRY_LEN
               : 0u;
  }
  return (code == SD_CODE_FIND || code == SD_CODE_SUBSCRIBE || code == SD_CODE_STOPSUBSCRIBE) ? SD_ENTRY_LEN : 0u;
}

uint8 optionType(uint8 code) {
  if (code == SD_CODE_OFFER || code == SD_CODE_STOPOFFER || code == SD_CODE_SUBSCRIBE || code == SD_CODE_STOPSUBSCRIBE)
    return SD_OPT_ENDPOINT;
  return (code == SD_CODE_ACK_MC) ? SD_OPT_MULTICAST : 0u;
}

// Index of an option already placed with this address, protocol and port,
// else a new option appended (when room is left); -1: none could be used.
int placeOption(uint8 type, uint32 addr, uint8 l4, uint16 port) {
  for (uint16 i = 0u; i < Sd_CreatedOptns_st.MaxOptns_u16; ++i) {
    const uint8* o = &Sd_CreatedOptns_st.OptnsAry_au8[i * SD_OPTION_LEN];
    if (Sd_ReadU32(&o[4]) == addr && o[9] == l4 && Sd_ReadU16(&o[10]) == port) return i;
  }
  if (pduLen + SD_OPTION_LEN > SD_MAX_PDU) return -1;
  uint8* o = &Sd_CreatedOptns_st.OptnsAry_au8[optionsLen];
  Sd_WriteU16(&o[0], 9u);
  o[2] = type;
  o[3] = 0u;
  Sd_WriteU32(&o[4], addr);
  o[8] = 0u;
  o[9] = l4;
  Sd_WriteU16(&o[10], port);
  const int idx = Sd_CreatedOptns_st.MaxOptns_u16;
  ++Sd_CreatedOptns_st.MaxOptns_u16;
  pduLen += SD_OPTION_LEN;
  optionsLen += SD_OPTION_LEN;
  return idx;
}

// Options of a server or event-handler entry. An entry whose option does
// not fit any more waits for the next message.
Std_ReturnType registerServerOptions(Side side, uint16 handle, uint8 code, Sd_OptnsRegEntries_tst& reg) {
  reg = {};
  const uint8 type = optionType(code);
  TcpIp_SockAddrInetType a = {TCPIP_AF_INET, {0u}, 0u};
  uint8 l4 = 0u;
  boolean found = FALSE;
  if (side == Side::Server && type == SD_OPT_ENDPOINT) {
    const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(handle);
    if (c.SrvrSrvL4Ptcol_u8 == SD_L4_UDP && c.SdSockConn_UDP_pcst != nullptr &&
        c.SdSockConn_UDP_pcst->nrSockConn_u8 != 0u) {
      uint8 prefix = 0u;
      TcpIp_SockAddrInetType router = {TCPIP_AF_INET, {0u}, 0u};
      if (SoAd_GetLocalAddr(c.SdSockConn_UDP_pcst->SockConnList_puo[0], reinterpret_cast<TcpIp_SockAddrType*>(&a),
                            &prefix, reinterpret_cast<TcpIp_SockAddrType*>(&router)) == E_OK) {
        a.port = c.SrvrSrvPortNr_u16;
        l4 = c.SrvrSrvL4Ptcol_u8;
        found = TRUE;
      }
    }
  } else if (side == Side::Handler && type == SD_OPT_MULTICAST) {
    const Sd_EvehdlrCfgTyp_tst& h = ehCfg(handle);
    if (h.EveHdlrL4Ptcol_u8 == SD_L4_UDP && h.RoutingSockIdMulticast_st.SockConnId_uo != SD_NO_SOCON &&
        SoAd_GetRemoteAddr(h.RoutingSockIdMulticast_st.SockConnId_uo, reinterpret_cast<TcpIp_SockAddrType*>(&a)) ==
            E_OK) {
      l4 = SD_L4_UDP;
      found = TRUE;
    }
  }
  if (found == FALSE) return E_OK;  // sent without an option
  const int idx = placeOption(type, a.addr[0], l4, a.port);
  if (idx < 0) return E_NOT_OK;
  reg.IdxOptn1_u8 = static_cast<uint8>(idx);
  reg.Optn1Len_u8 = 1u;
  return E_OK;
}

Std_ReturnType registerGroupOptions(uint16 g, uint8 code, Sd_OptnsRegEntries_tst& reg) {
  reg = {};
  if (optionType(code) != SD_OPT_ENDPOINT) return E_OK;
  const Sd_CnseEveGrCfgTyp_tst& gc = cgCfg(g);
  const Sd_ClntSrvInstCfgTyp_tst& c = clCfg(gc.ClntSrvHndlId_u16);
  if (c.SdSockConn_UDP_pcst == nullptr || c.SdSockConn_UDP_pcst->nrSockConn_u8 == 0u) return E_NOT_OK;
  TcpIp_SockAddrInetType a = {TCPIP_AF_INET, {0u}, 0u};
  TcpIp_SockAddrInetType router = {TCPIP_AF_INET, {0u}, 0u};
  uint8 prefix = 0u;
  if (SoAd_GetLocalAddr(c.SdSockConn_UDP_pcst->SockConnList_puo[0], reinterpret_cast<TcpIp_SockAddrType*>(&a), &prefix,
                        reinterpret_cast<TcpIp_SockAddrType*>(&router)) != E_OK)
    return E_NOT_OK;
  const int idx = placeOption(SD_OPT_ENDPOINT, a.addr[0], gc.CnseEveL4Ptcol_u8, gc.CnseEvePortNr_u16);
  if (idx < 0) return E_NOT_OK;
  reg.IdxOptn1_u8 = static_cast<uint8>(idx);
  reg.Optn1Len_u8 = 1u;
  return E_OK;
}

void writeEntryHead(uint8* w, uint8 code, const Sd_OptnsRegEntries_tst& reg, uint16 srv, uint16 inst, uint8 major,
                    uint32 ttl) {
  w[0] = (code == SD_CODE_ACK_MC) ? SD_CODE_ACK : static_cast<uint8>(code & 0xBFu);
  w[1] = reg.IdxOptn1_u8;
  w[2] = reg.IdxOptn2_u8;
  w[3] = static_cast<uint8>((reg.Optn1Len_u8 << 4) | (reg.Optn2Len_u8 & 0x0Fu));
  Sd_WriteU16(&w[4], srv);
  Sd_WriteU16(&w[6], inst);
  Sd_WriteU32(&w[8], ((code & 0x40u) != 0u) ? 0u : (ttl & 0xFFFFFFu));
  w[8] = major;
}

Sd_EntryTypAdr_tst* recordsOf(Side side, uint16 handle, uint32& n) {
  switch (side) {
    case Side::Server:
      n = SD_NUM_RECORDS;
      return Sd_SrvrSrvAdminTable_ast[handle].Sd_Entry_st;
    case Side::Handler:
      n = SD_NUM_RECORDS;
      return Sd_EveHdlrAdminTable_ast[handle].Sd_Entry_st;
    case Side::Client:
      n = 1u;
      return &Sd_ClntSrvAdminTable_ast[handle].Sd_Entry_st;
    default:
      n = 2u;  // only the first two records of a group are sent
      return Sd_CnseEveGrAdminTable_ast[handle].Sd_Entry_st;
  }
}

void addServerEntry(Side side, uint16 handle, const TcpIp_SockAddrInetType& dest) {
  uint32 n = 0u;
  Sd_EntryTypAdr_tst* recs = recordsOf(side, handle, n);
  Sd_EntryTypAdr_tst* e = nullptr;
  for (uint32 i = 0u; i < n; ++i) {
    Sd_EntryTypAdr_tst& r = recs[i];
    if (r.nrCycDlydMultiCastResp_u32 == 0u && r.inUse_u8 != SD_REC_IN_MSG && r.inUse_u8 != SD_REC_IDLE &&
        r.SendEntryType_u8 != SD_NO_CODE && Sd_SameAddr(&r.TcpIpRemoteAddr_st, &dest) == TRUE) {
      e = &r;
      break;
    }
  }
  if (e == nullptr) return;
  const uint32 len = entryLength(side, e->SendEntryType_u8);
  if (len == 0u || pduLen + len > SD_MAX_PDU) return;
  pduLen += len;
  const uint32 optMark = optionsLen;
  const uint16 optCount = Sd_CreatedOptns_st.MaxOptns_u16;
  Sd_OptnsRegEntries_tst& reg = (side == Side::Server) ? Sd_SrvrSrvAdminTable_ast[handle].Sd_OptnsRegEntries_st
                                                       : Sd_EveHdlrAdminTable_ast[handle].Sd_OptnsRegEntries_st;
  if (registerServerOptions(side, handle, e->SendEntryType_u8, reg) != E_OK) {
    pduLen = pduLen - len - (optionsLen - optMark);
    optionsLen = optMark;
    Sd_CreatedOptns_st.MaxOptns_u16 = optCount;
    return;
  }
  uint8* w = &Sd_EntriesAry_au8[entriesLen];
  if (side == Side::Server) {
    const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(handle);
    writeEntryHead(w, e->SendEntryType_u8, reg, c.SrvrSrvId_u16, c.SrvrSrvInstId_u16, c.SrvrSrvMajorVers_u8,
                   c.Sd_SrvrTmr_pcst->SrvrTmrTTL_u32);
    Sd_WriteU32(&w[12], c.SrvrSrvMinorVers_u32);
  } else {
    const Sd_EvehdlrCfgTyp_tst& h = ehCfg(handle);
    const Sd_SrvrSrvInstCfgTyp_tst& c = srvCfg(h.SrvrSrvHndlId_u16);
    writeEntryHead(w, e->SendEntryType_u8, reg, c.SrvrSrvId_u16, c.SrvrSrvInstId_u16, c.SrvrSrvMajorVers_u8,
                   e->TTLCounter_u32);
    Sd_WriteU16(&w[12], e->ReservedBits_u16);
    Sd_WriteU16(&w[14], h.EveHdlrEveGrId_u16);
  }
  e->inUse_u8 = SD_REC_IN_MSG;
  entriesLen += SD_ENTRY_LEN;
}

void addClientEntry(Side side, uint16 handle, uint32 idx, const TcpIp_SockAddrInetType& dest) {
  uint32 n = 0u;
  Sd_EntryTypAdr_tst& e = recordsOf(side, handle, n)[idx];
  if (e.nrCycDlydMultiCastResp_u32 != 0u || e.inUse_u8 != SD_REC_CLIENT_READY || e.SendEntryType_u8 == SD_NO_CODE ||
      Sd_SameAddr(&e.TcpIpRemoteAddr_st, &dest) == FALSE)
    return;
  const uint32 len = entryLength(side, e.SendEntryType_u8);
  if (len == 0u || pduLen + len > SD_MAX_PDU) return;
  uint8* w = &Sd_EntriesAry_au8[entriesLen];
  if (side == Side::Client) {
    if (e.SendEntryType_u8 != SD_CODE_FIND) return;
    const Sd_ClntSrvInstCfgTyp_tst& c = clCfg(handle);
    Sd_OptnsRegEntries_tst& reg = Sd_ClntSrvAdminTable_ast[handle].Sd_OptnsRegEntries_st;
    reg = {};
    pduLen += len;
    writeEntryHead(w, SD_CODE_FIND, reg, c.ClntSrvId_u16, c.ClntSrvInstId_u16, c.ClntSrvMajorVers_u8,
                   c.Sd_ClntTmr_pcst->ClntTmrTTL_u32);
    Sd_WriteU32(&w[12], c.ClntSrvMinorVers_u32);
  } else {
    if (e.SendEntryType_u8 != SD_CODE_SUBSCRIBE && e.SendEntryType_u8 != SD_CODE_STOPSUBSCRIBE) return;
    const Sd_CnseEveGrCfgTyp_tst& g = cgCfg(handle);
    const Sd_ClntSrvInstCfgTyp_tst& c = clCfg(g.ClntSrvHndlId_u16);
    Sd_CnseEveGrAdmTyp_tst& ga = Sd_CnseEveGrAdminTable_ast[handle];
    pduLen += len;
    const uint32 optMark = optionsLen;
    const uint16 optCount = Sd_CreatedOptns_st.MaxOptns_u16;
    if (registerGroupOptions(handle, e.SendEntryType_u8, ga.Sd_OptnsRegEntries_st) != E_OK) {
      pduLen = pduLen - len - (optionsLen - optMark);
      optionsLen = optMark;
      Sd_CreatedOptns_st.MaxOptns_u16 = optCount;
      return;
    }
    writeEntryHead(w, e.SendEntryType_u8, ga.Sd_OptnsRegEntries_st, c.ClntSrvId_u16, c.ClntSrvInstId_u16,
                   c.ClntSrvMajorVers_u8, g.Sd_CnseEveGrTmr_pcst->ClntTmrTTL_u32);
    Sd_WriteU16(&w[12], 0u);
    Sd_WriteU16(&w[14], g.CnseEveGrId_u16);
    if (e.SendEntryType_u8 == SD_CODE_SUBSCRIBE) {
      ga.TTLCounter_Subscribe_u32 = g.Sd_CnseEveGrTmr_pcst->ClntTmrTTL_u32;
      ga.cntrTTLMainFutCyc_Subscribe_u16 = SD_TTL_CYCLES;
      ga.TTLPhase_Subscribe_en = SD_TTL_RUNNING;
    }
  }
  e.inUse_u8 = SD_REC_IN_MSG;
  entriesLen += SD_ENTRY_LEN;
}

void addUnconfiguredEntries(uint32 inst, const TcpIp_SockAddrInetType& dest) {
  for (Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) {
    if (u.SendEntryType_u8 == SD_NO_CODE || u.inSdPayload_b == TRUE || u.IdxInstance_u32 != inst ||
        Sd_SameAddr(&u.TcpIpRemoteAddr_st, &dest) == FALSE)
      continue;
    if (pduLen + SD_ENTRY_LEN >= SD_MAX_PDU + 1u || u.SendEntryType_u8 != SD_CODE_NACK) continue;
    uint8* w = &Sd_EntriesAry_au8[entriesLen];
    const Sd_OptnsRegEntries_tst none = {};
    writeEntryHead(w, SD_CODE_NACK, none, u.SrvId_u16, u.InstId_u16, u.MajorVersion_u8, 0u);
    Sd_WriteU16(&w[12], u.ReservedBits_u16);
    Sd_WriteU16(&w[14], u.EveGrId_u16);
    u.inSdPayload_b = TRUE;
    pduLen += SD_ENTRY_LEN;
    entriesLen += SD_ENTRY_LEN;
  }
}

// A record counts down its delay once per call (state 3 until the end of the call).
void countDown(Sd_EntryTypAdr_tst& r) {
  if (r.inUse_u8 == SD_REC_DELAYED && r.nrCycDlydMultiCastResp_u32 != 0u) {
    --r.nrCycDlydMultiCastResp_u32;
    r.inUse_u8 = SD_REC_DELAY_COUNTED;
  }
}

uint16 firstServer(uint32 inst) {
  uint16 f = 0u;
  for (uint32 i = 0u; i < inst; ++i) f = static_cast<uint16>(f + Sd_CurrCfg_pcst->SdInstance_pcst[i].nrSrvrSrvCfg_u16);
  return f;
}

uint16 firstClient(uint32 inst) {
  uint16 f = 0u;
  for (uint32 i = 0u; i < inst; ++i) f = static_cast<uint16>(f + Sd_CurrCfg_pcst->SdInstance_pcst[i].nrClntSrvCfg_u16);
  return f;
}

template <typename F>
void forEachGroup(const Sd_ClntSrvInstCfgTyp_tst& c, F f) {
  for (uint16 k = 0u; k < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++k)
    f(c.Sd_CnseEveGrCfg_pcst[k].CnseEveGrHndlId_u16);
}

boolean selectDestination(uint32 inst, TcpIp_SockAddrInetType& dest) {
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[inst];
  boolean found = FALSE;
  const uint16 fc = firstClient(inst);
  for (uint16 c = fc; c < fc + in.nrClntSrvCfg_u16; ++c) {
    const Sd_EntryTypAdr_tst& e = Sd_ClntSrvAdminTable_ast[c].Sd_Entry_st;
    if (found == FALSE && e.inUse_u8 == SD_REC_CLIENT_READY && e.SendEntryType_u8 != SD_NO_CODE) {
      dest = e.TcpIpRemoteAddr_st;
      found = TRUE;
    }
    forEachGroup(clCfg(c), [&](uint16 g) {
      for (uint32 i = 0u; i < 2u; ++i) {
        Sd_EntryTypAdr_tst& r = Sd_CnseEveGrAdminTable_ast[g].Sd_Entry_st[i];
        if (found == FALSE && r.inUse_u8 == SD_REC_CLIENT_READY && r.SendEntryType_u8 != SD_NO_CODE) {
          dest = r.TcpIpRemoteAddr_st;
          found = TRUE;
        }
        countDown(r);
      }
    });
  }
  const uint16 fs = firstServer(inst);
  for (uint16 s = fs; s < fs + in.nrSrvrSrvCfg_u16; ++s) {
    boolean fromServer = FALSE;
    for (Sd_EntryTypAdr_tst& r : Sd_SrvrSrvAdminTable_ast[s].Sd_Entry_st) {
      if (found == FALSE && (r.inUse_u8 == SD_REC_READY || r.inUse_u8 == SD_REC_DELAYED) &&
          r.nrCycDlydMultiCastResp_u32 == 0u && r.SendEntryType_u8 != SD_NO_CODE) {
        dest = r.TcpIpRemoteAddr_st;
        found = TRUE;
        fromServer = TRUE;
      }
      countDown(r);
    }
    if (found == TRUE || fromServer == TRUE) continue;
    const Sd_SrvrSrvInstCfgTyp_tst& sc = srvCfg(s);
    for (uint16 k = 0u; k < sc.nrEvehdlr_u16 && found == FALSE; ++k) {
      for (const Sd_EntryTypAdr_tst& r :
           Sd_EveHdlrAdminTable_ast[sc.Sd_EvehdlrCfgTyp_pcst[k].EveHdlrHandleId_u16].Sd_Entry_st) {
        if (r.inUse_u8 == SD_REC_READY && r.SendEntryType_u8 != SD_NO_CODE) {
          dest = r.TcpIpRemoteAddr_st;
          found = TRUE;
          break;
        }
      }
    }
  }
  if (found == TRUE) return TRUE;
  for (const Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) {
    if (u.SendEntryType_u8 != SD_NO_CODE && u.IdxInstance_u32 == inst && u.inSdPayload_b == FALSE) {
      dest = u.TcpIpRemoteAddr_st;
      return TRUE;
    }
  }
  return FALSE;
}

Sd_SesIdRebootDet_tst* sessionOf(const TcpIp_SockAddrInetType& dest) {
  for (uint32 i = 0u; i < Sd_SesInfo_pcst->nrRemNode_u32; ++i) {
    Sd_SesIdRebootDet_tst& s = Sd_SesInfo_pcst->SesIdRebootDet_past[i];
    if (s.inUse_b == TRUE && Sd_SameAddr(&s.TcpIpRemAddr_st, &dest) == TRUE) return &s;
  }
  return nullptr;
}

Std_ReturnType transmit(const Sd_Instance_tst& in, uint32 inst, const TcpIp_SockAddrInetType& dest) {
  if (Sd_TxCtrlPathTcpIpAddrState_en[inst] != TCPIP_IPADDR_STATE_ASSIGNED) return E_NOT_OK;
  TcpIp_SockAddrInetType to = dest;
  if (SoAd_SetRemoteAddr(in.TxSoconId_uo, reinterpret_cast<TcpIp_SockAddrType*>(&to)) != E_OK) return E_NOT_OK;
  PduInfoType pdu = {Sd_MsgBuf_au8, static_cast<PduLengthType>(pduLen)};
  const Std_ReturnType r = SoAd_IfTransmit(in.TxPduId_uo, &pdu);
  TcpIp_SockAddrInetType none = {TCPIP_AF_INET, {0u}, 0u};
  (void)SoAd_SetRemoteAddr(in.TxSoconId_uo, reinterpret_cast<TcpIp_SockAddrType*>(&none));
  return r;
}

template <typename F>
void forEachRecord(uint32 inst, F f) {
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[inst];
  const uint16 fs = firstServer(inst);
  for (uint16 s = fs; s < fs + in.nrSrvrSrvCfg_u16; ++s) {
    for (Sd_EntryTypAdr_tst& r : Sd_SrvrSrvAdminTable_ast[s].Sd_Entry_st) f(Side::Server, r);
    const Sd_SrvrSrvInstCfgTyp_tst& sc = srvCfg(s);
    for (uint16 k = 0u; k < sc.nrEvehdlr_u16; ++k)
      for (Sd_EntryTypAdr_tst& r :
           Sd_EveHdlrAdminTable_ast[sc.Sd_EvehdlrCfgTyp_pcst[k].EveHdlrHandleId_u16].Sd_Entry_st)
        f(Side::Handler, r);
  }
  const uint16 fc = firstClient(inst);
  for (uint16 c = fc; c < fc + in.nrClntSrvCfg_u16; ++c) {
    f(Side::Client, Sd_ClntSrvAdminTable_ast[c].Sd_Entry_st);
    forEachGroup(clCfg(c), [&](uint16 g) {
      for (Sd_EntryTypAdr_tst& r : Sd_CnseEveGrAdminTable_ast[g].Sd_Entry_st) f(Side::Group, r);
    });
  }
}

// Builds and sends the messages of one instance.
void buildInstance(uint32 inst) {
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[inst];
  const uint16 fs = firstServer(inst);
  const uint16 fc = firstClient(inst);
  // Every message carries at least one request, so the records bound the loop.
  for (uint32 guard = 0u; guard < 1024u; ++guard) {
    TcpIp_SockAddrInetType dest = {TCPIP_AF_INET, {0u}, 0u};
    if (selectDestination(inst, dest) == FALSE) break;
    pduLen = 0u;
    entriesLen = 0u;
    optionsLen = 0u;
    Sd_CreatedOptns_st.MaxOptns_u16 = 0u;
    Sd_SesIdRebootDet_tst* ses = sessionOf(dest);
    if (ses != nullptr) {
      Sd_WriteU16(&Sd_HdrAry_au8[0], 0u);
      Sd_WriteU16(&Sd_HdrAry_au8[2], ses->LocSesId_u16);
      Sd_HdrAry_au8[4] = 1u;
      Sd_HdrAry_au8[5] = 1u;
      Sd_HdrAry_au8[6] = 2u;
      Sd_HdrAry_au8[7] = 0u;
      Sd_HdrAry_au8[8] = static_cast<uint8>(ses->LocRebootflg_u8 | 0x40u);
      Sd_HdrAry_au8[9] = 0u;
      Sd_HdrAry_au8[10] = 0u;
      Sd_HdrAry_au8[11] = 0u;
      pduLen = SD_HDR_LEN;
    }
    pduLen += 8u;
    for (uint16 s = fs; s < fs + in.nrSrvrSrvCfg_u16; ++s) {
      addServerEntry(Side::Server, s, dest);
      const Sd_SrvrSrvInstCfgTyp_tst& sc = srvCfg(s);
      for (uint16 k = 0u; k < sc.nrEvehdlr_u16; ++k)
        addServerEntry(Side::Handler, sc.Sd_EvehdlrCfgTyp_pcst[k].EveHdlrHandleId_u16, dest);
    }
    for (uint16 c = fc; c < fc + in.nrClntSrvCfg_u16; ++c) {
      addClientEntry(Side::Client, c, 0u, dest);
      forEachGroup(clCfg(c), [&](uint16 g) {
        addClientEntry(Side::Group, g, 0u, dest);
        addClientEntry(Side::Group, g, 1u, dest);
      });
    }
    addUnconfiguredEntries(inst, dest);
    if (entriesLen == 0u || ses == nullptr) {
      pduLen = 0u;
      break;
    }
    Sd_MemCopy(Sd_HdrAry_au8, Sd_MsgBuf_au8, SD_HDR_LEN);
    Sd_WriteU32(&Sd_MsgBuf_au8[12], entriesLen);
    Sd_MemCopy(Sd_EntriesAry_au8, &Sd_MsgBuf_au8[16], static_cast<PduLengthType>(entriesLen));
    Sd_WriteU32(&Sd_MsgBuf_au8[16 + entriesLen], optionsLen);
    Sd_MemCopy(Sd_CreatedOptns_st.OptnsAry_au8, &Sd_MsgBuf_au8[20 + entriesLen],
               static_cast<PduLengthType>(optionsLen));
    if (transmit(in, inst, dest) != E_OK) break;
    forEachRecord(inst, [](Side, Sd_EntryTypAdr_tst& r) {
      if (r.inUse_u8 == SD_REC_IN_MSG) Sd_EntryIdle(&r);
    });
    for (Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) {
      if (u.inSdPayload_b == TRUE) {
        u.inSdPayload_b = FALSE;
        u.SendEntryType_u8 = SD_NO_CODE;
      }
    }
    ses->inUse_b = TRUE;
    ++ses->LocSesId_u16;
    if (ses->LocSesId_u16 == 0u) {
      ses->LocSesId_u16 = 1u;
      ses->LocRebootflg_u8 = 0u;
    }
  }
  forEachRecord(inst, [](Side side, Sd_EntryTypAdr_tst& r) {
    if (side == Side::Server || side == Side::Handler) {
      if (r.inUse_u8 == SD_REC_IN_MSG) r.inUse_u8 = SD_REC_READY;
      if (side == Side::Server && r.inUse_u8 == SD_REC_DELAY_COUNTED) r.inUse_u8 = SD_REC_DELAYED;
    } else {
      if (r.inUse_u8 == SD_REC_IN_MSG) r.inUse_u8 = SD_REC_CLIENT_READY;
      if (side == Side::Group && r.inUse_u8 == SD_REC_DELAY_COUNTED) r.inUse_u8 = SD_REC_DELAYED;
    }
  });
  for (Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) u.inSdPayload_b = FALSE;
}

}  // namespace

extern "C" {

void Sd_MsgBuilderInitFunction(void) {
  Sd_SesInfo_pcst = Sd_CurrCfg_pcst->SesInfo_pcst;
  for (uint32 i = 0u; i < Sd_SesInfo_pcst->nrRemNode_u32; ++i) {
    Sd_SesIdRebootDet_tst& s = Sd_SesInfo_pcst->SesIdRebootDet_past[i];
    if (i < Sd_CurrCfg_pcst->nrInstance_u32) {
      s.inUse_b = TRUE;
      s.TcpIpRemAddr_st = *Sd_CurrCfg_pcst->SdInstance_pcst[i].Sd_multicastRemoteAddr_pcst;
    } else {
      s.inUse_b = FALSE;
      s.TcpIpRemAddr_st = {TCPIP_AF_INET, {0u}, 0u};
    }
    s.LocRebootflg_u8 = 0x80u;
    s.RxdUnicastRebootflg_u8 = 0x80u;
    s.RxdMulticastRebootflg_u8 = 0x80u;
    s.LocSesId_u16 = 1u;
    s.RxdUnicastSesId_u16 = 1u;
    s.RxdMulticastSesId_u16 = 1u;
  }
}

void Sd_MsgBuilderMainFunction(void) {
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32; ++i) buildInstance(i);
}

}  // extern "C"
