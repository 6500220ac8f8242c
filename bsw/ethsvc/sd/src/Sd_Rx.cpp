// Receive path: checks a message, detects a reboot of the sending node and
// registers each entry in the record of the service, event handler or
// consumed event group it concerns. Nothing is read past the PDU's length:
// a PDU shorter than the flags byte is dropped at once, and an option is
// collected only when its whole length lies inside the options array.
#include "Sd_Prv.h"
#include "SoAd.h"

// Options past the sixth are not collected, so an entry that refers to one finds nothing. The
// constant also sizes the pointer table and bounds the indices used in validateRuns.
#define SD_MAX_RX_OPTIONS 6u
// Sixteen bytes up to the first entry, with the entries length in bytes 12 to 15, plus the four
// bytes of the options length: a message with both arrays empty.
#define SD_MIN_PDU 20u
#define SD_MAX_PDU_RX 1446u

extern "C" {
// A slot is free while its SendEntryType_u8 is SD_NO_CODE. The refusals queued here belong to no
// event handler record, or found all records of their handler busy.
Sd_UnCfgdEntryTypAdr_tst Sd_UnCfgdEntryTypAdr_ast[SD_NUM_UNCFGD_ENTRIES];
}

namespace {

// These point into the caller's PDU buffer and not into copies, so they hold only while
// Sd_RxIndication runs, which clears them before it returns. An entry's option index is an index
// into this table.
const uint8* Sd_OptionsPrt_pau8[SD_MAX_RX_OPTIONS];
uint8 nrOptions = 0u;

// A run of consecutive options an entry refers to. A count of 0 means no run, whatever the index
// says.
struct Run {
  uint8 idx;
  uint8 cnt;
};

// What the handlers need to know of the message at hand. The first three fields stay the same for
// the whole message, while entry is moved on to each entry in turn.
struct RxCtx {
  uint32 inst;
  TcpIp_SockAddrInetType sender;
  Sd_IpAddrTyp_ten kind;
  const uint8* entry;
};

// The length field leaves out its own two bytes and the type byte, so an option takes up this
// value plus 3 bytes.
uint16 optLen(const uint8* o) { return Sd_ReadU16(o); }

// The endpoint fields of an option; fields beyond its length read as 0.
Sd_Ipv4EndpointOptionType_tst copyOption(const uint8* o) {
  // Zeroed first, because a short option fills in only the head and its other fields must not hold
  // leftovers.
  Sd_Ipv4EndpointOptionType_tst e = {};
  const uint32 total = static_cast<uint32>(optLen(o)) + 3u;
  e.OptionHead_st.Length_u16 = optLen(o);
  e.OptionHead_st.Type_u8 = o[2];
  // The port ends at byte 11, so address, protocol and port are read only from an option of 12
  // bytes or more. A length field of 9 gives exactly 12; a length field of 1 gives 4, and only the
  // head is copied.
  if (total >= 12u) {
    e.Ipv4Address_u32 = Sd_ReadU32(&o[4]);
    e.L4Protocol_u8 = o[9];
    e.PortNumber_u16 = Sd_ReadU16(&o[10]);
  }
  return e;
}

// The exact length of 9 also guarantees that the fixed offsets 4, 9 and 10 read by
// sameEndpointBytes lie inside the option.
boolean isEndpointOption(const uint8* o) { return (optLen(o) == 9u && o[2] == SD_OPT_ENDPOINT) ? TRUE : FALSE; }

// Splits the options array into the pointer table. It relies on messageValid having passed, since
// it reads both lengths from the PDU without checking them again. With 16 bytes of entries the
// options length is at byte 32 and the first option at byte 36.
void collectOptions(const uint8* pdu, uint32 entriesLen) {
  nrOptions = 0u;
  const uint32 optionsLen = Sd_ReadU32(&pdu[16 + entriesLen]);
  const uint8* base = &pdu[20 + entriesLen];
  uint32 pos = 0u;
  // Three bytes must be left before the head of the next option can be read.
  while (pos + 3u <= optionsLen && nrOptions < SD_MAX_RX_OPTIONS) {
    const uint16 len = optLen(&base[pos]);
    // A zero length or an option running past the array ends the walk, because the start of the
    // next option can no longer be trusted. Options collected before it stay usable, and as none
    // is skipped, their table indices still match the indices in the entries.
    if (len == 0u || pos + 3u + len > optionsLen) break;
    Sd_OptionsPrt_pau8[nrOptions++] = &base[pos];
    pos += 3u + len;
  }
}

// Both arguments must have passed isEndpointOption. The port is left out when a UDP option is
// compared with a TCP one: these must share the address but may differ in port.
boolean sameEndpointBytes(const uint8* a, const uint8* b, boolean withPort) {
  if (Sd_ReadU32(&a[4]) != Sd_ReadU32(&b[4])) return FALSE;
  return (withPort == FALSE || Sd_ReadU16(&a[10]) == Sd_ReadU16(&b[10])) ? TRUE : FALSE;
}

// Validation of option runs when several options are referenced.
void validateRuns(Run& r1, Run& r2) {
  boolean dropped[SD_MAX_RX_OPTIONS] = {};
  auto clearBoth = [&]() { r1 = {0u, 0u}; r2 = {0u, 0u}; };
  // The sums are computed as int, so an index of 255 with a count of 15 gives 270 and is refused
  // instead of wrapping round. An empty run may carry any index.
  if ((r1.cnt != 0u && r1.idx + r1.cnt > nrOptions) || (r2.cnt != 0u && r2.idx + r2.cnt > nrOptions)) {
    clearBoth();
    return;
  }
  if (r1.cnt != 0u && r2.cnt != 0u) {
    // The second run starts inside the first: the shared part is cut from the second. With run 1
    // at 0 count 3 and run 2 at 1 count 4, the end is 5 and run 2 becomes index 3 count 2. A
    // second run lying wholly inside the first gets count 0. The end must be taken before the
    // index is overwritten.
    if (r2.idx >= r1.idx && r2.idx < r1.idx + r1.cnt) {
      const int end = r2.idx + r2.cnt;
      r2.idx = static_cast<uint8>(r1.idx + r1.cnt);
      r2.cnt = (end > r2.idx) ? static_cast<uint8>(end - r2.idx) : 0u;
    } else if (r1.idx >= r2.idx && r1.idx < r2.idx + r2.cnt) {
      const int end = r1.idx + r1.cnt;
      r1.idx = static_cast<uint8>(r2.idx + r2.cnt);
      r1.cnt = (end > r1.idx) ? static_cast<uint8>(end - r1.idx) : 0u;
    }
  }
  // A run with a count has already been held to nrOptions, so what these two lines catch is an
  // empty run with a large index.
  if (r1.idx > SD_MAX_RX_OPTIONS || r1.cnt > SD_MAX_RX_OPTIONS) r1 = {0u, 0u};
  if (r2.idx > SD_MAX_RX_OPTIONS || r2.cnt > SD_MAX_RX_OPTIONS) r2 = {0u, 0u};
  // For each run, the table index of its first UDP and first TCP endpoint; -1 while none has been
  // seen.
  int udp[2] = {-1, -1};
  int tcp[2] = {-1, -1};
  Run* runs[2] = {&r1, &r2};
  for (int k = 0; k < 2; ++k) {
    Run& r = *runs[k];
    for (uint32 i = r.idx; i < static_cast<uint32>(r.idx) + r.cnt && i < nrOptions; ++i) {
      const uint8* o = Sd_OptionsPrt_pau8[i];
      // An option of another kind or transport is passed over. It does not make the entry invalid.
      if (isEndpointOption(o) == FALSE || (o[9] != SD_L4_UDP && o[9] != SD_L4_TCP)) {
        dropped[i] = TRUE;
        continue;
      }
      int& slot = (o[9] == SD_L4_UDP) ? udp[k] : tcp[k];
      if (slot < 0) {
        // The first endpoint of this transport is kept. A later one in the same run may repeat it,
        // but with another address or port the sender's intent is unclear and both runs are
        // dropped.
        slot = static_cast<int>(i);
      } else if (sameEndpointBytes(Sd_OptionsPrt_pau8[slot], o, TRUE) == FALSE) {
        clearBoth();
        return;
      }
    }
    // Within a run, the UDP and TCP endpoints must name the same address.
    if (udp[k] >= 0 && tcp[k] >= 0 &&
        sameEndpointBytes(Sd_OptionsPrt_pau8[udp[k]], Sd_OptionsPrt_pau8[tcp[k]], FALSE) == FALSE) {
      clearBoth();
      return;
    }
    if (udp[k] < 0 && tcp[k] < 0) r = {0u, 0u};
  }
  (void)dropped;
  // A missing endpoint, index -1, is in conflict with nothing.
  const auto differ = [](int a, int b, boolean withPort) {
    return a >= 0 && b >= 0 && sameEndpointBytes(Sd_OptionsPrt_pau8[a], Sd_OptionsPrt_pau8[b], withPort) == FALSE;
  };
  // The same rules across the two runs: address and port must agree for the same transport, the
  // address alone between UDP and TCP.
  if (differ(udp[0], udp[1], TRUE) || differ(tcp[0], tcp[1], TRUE) || differ(udp[0], tcp[1], FALSE) ||
      differ(tcp[0], udp[1], FALSE)) {
    clearBoth();
    return;
  }
  // Where both runs hold an endpoint of a transport the two are equal by now, so taking the first
  // loses nothing.
  const int u = (udp[0] >= 0) ? udp[0] : udp[1];
  const int t = (tcp[0] >= 0) ? tcp[0] : tcp[1];
  if (u >= 0) {
    r1 = {static_cast<uint8>(u), 1u};
    r2 = {0u, 0u};
  } else if (t >= 0) {
    r2 = {static_cast<uint8>(t), 1u};
    r1 = {0u, 0u};
  }
}

// The option an entry refers to, after validation; null when none.
const uint8* selectOption(const uint8* entry) {
  // Bytes 1 and 2 hold the first index of each run, byte 3 the counts: run 1 in the high half, run
  // 2 in the low half. A value of 0x10 means one option in run 1 and none in run 2.
  Run r1 = {entry[1], static_cast<uint8>(entry[3] >> 4)};
  Run r2 = {entry[2], static_cast<uint8>(entry[3] & 0x0Fu)};
  // A single reference needs no reconciling and skips validation. The option returned may then be
  // of any type, so callers still have to check it with checkEndpoint.
  if (r1.cnt > 1u || r2.cnt > 1u || (r1.cnt == 1u && r2.cnt == 1u)) validateRuns(r1, r2);
  if (r1.cnt == 1u && r1.idx < nrOptions) return Sd_OptionsPrt_pau8[r1.idx];
  if (r2.cnt == 1u && r2.idx < nrOptions) return Sd_OptionsPrt_pau8[r2.idx];
  return nullptr;
}

// Accepts only a host address in the subnet of the connection's local address. Broadcast, loopback
// and addresses whose first byte is 0 are refused before the socket adaptor is asked.
boolean Sd_VerifyIpAddr(uint32 addr, SoAd_SoConIdType conn) {
  if (addr == 0xFFFFFFFFu || addr <= 0x00FFFFFFu || (addr >> 24) == 127u) return FALSE;
  TcpIp_SockAddrInetType local = {TCPIP_AF_INET, {0u}, 0u};
  TcpIp_SockAddrInetType router = {TCPIP_AF_INET, {0u}, 0u};
  uint8 prefix = 0u;
  if (SoAd_GetLocalAddr(conn, reinterpret_cast<TcpIp_SockAddrType*>(&local), &prefix,
                        reinterpret_cast<TcpIp_SockAddrType*>(&router)) != E_OK)
    return FALSE;
  if (prefix > 32u) return FALSE;
  // Prefix 0 is handled apart, since shifting a 32-bit value by 32 is undefined. Prefix 24 gives
  // the mask 0xFFFFFF00.
  const uint32 mask = (prefix == 0u) ? 0u : (0xFFFFFFFFu << (32u - prefix));
  if ((addr & mask) != (local.addr[0] & mask)) return FALSE;
  const uint32 host = addr & ~mask;
  // Host parts of all zeros or all ones name the network and its broadcast. With prefix 24, 0x00
  // and 0xFF are refused and 0x01 to 0xFE pass.
  return (host == 0u || host == ~mask) ? FALSE : TRUE;
}

// A length of 9 also proves that copyOption filled in address, protocol and port. The connection
// serves only to find the local subnet.
boolean checkEndpoint(const Sd_Ipv4EndpointOptionType_tst& o, uint8 type, uint8 l4, SoAd_SoConIdType conn) {
  if (o.OptionHead_st.Length_u16 != 9u || o.OptionHead_st.Type_u8 != type || o.L4Protocol_u8 != l4) return FALSE;
  return Sd_VerifyIpAddr(o.Ipv4Address_u32, conn);
}

// Claims a record and sets the fields common to all receive cases. TTL, counter and endpoint keep
// their old contents unless the caller sets them. SD_NO_CODE as send code marks the record as not
// yet processed, which is what the main function looks for.
void receiveInto(Sd_EntryTypAdr_tst& r, const RxCtx& cx, uint8 code) {
  r.inUse_u8 = SD_REC_READY;
  r.ReceivedEntryType_u8 = code;
  r.SendEntryType_u8 = SD_NO_CODE;
  r.TcpIpRemoteAddr_st = cx.sender;
  r.UniMulticast_en = cx.kind;
  r.nrCycDlydMultiCastResp_u32 = 0u;
}

// A null or empty list gives SD_NO_SOCON, which callers must test before they use the result as a
// connection.
SoAd_SoConIdType firstUdpConn(const Sd_SockConn_tst* s) {
  return (s != nullptr && s->nrSockConn_u8 != 0u) ? s->SockConnList_puo[0] : SD_NO_SOCON;
}

// The fields every entry starts with: service, instance, major version, TTL.
struct EntryHead {
  uint16 srv;
  uint16 ins;
  uint8 major;
  uint32 ttl;
};

EntryHead readHead(const uint8* e) {
  // Major version and TTL share the word at byte 8: 0x01000003 gives major version 1 and TTL 3.
  return EntryHead{Sd_ReadU16(&e[4]), Sd_ReadU16(&e[6]), e[8], Sd_ReadU32(&e[8]) & 0xFFFFFFu};
}

// ---- FIND ----------------------------------------------------------------------
Std_ReturnType rxFind(const RxCtx& cx) {
  const uint8* e = cx.entry;
  const auto [srv, ins, major, ttl] = readHead(e);
  const uint32 minor = Sd_ReadU32(&e[12]);
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[cx.inst];
  Std_ReturnType res = E_NOT_OK;
  for (uint16 k = 0u; k < in.nrSrvrSrvCfg_u16; ++k) {
    const Sd_SrvrSrvInstCfgTyp_tst& c = in.Sd_SrvrSrvCfgTyp_pcst[k];
    Sd_SrvrSrvInstAdmTyp_tst& a = Sd_SrvrSrvAdminTable_ast[c.SrvrSrvHndlId_u16];
    // A service still in its initial wait must stay silent, so the FIND is not kept for later
    // either.
    if (a.SrvrProcdSt_en != SD_SERVER_SERVICE_AVAILABLE || a.ComPhase_en == SD_COM_INITIAL_WAIT_PHASE) continue;
    // All ones in a field of the FIND matches any value; other values must be equal to the
    // configured ones.
    if ((srv != 0xFFFFu && srv != c.SrvrSrvId_u16) || (ins != 0xFFFFu && ins != c.SrvrSrvInstId_u16) ||
        (major != 0xFFu && major != c.SrvrSrvMajorVers_u8) || (minor != 0xFFFFFFFFu && minor != c.SrvrSrvMinorVers_u32))
      continue;
    res = E_OK;
    // Skipped only after the match is noted, so that the sender stays known though nothing is
    // registered.
    if (ttl == 0u) continue;
    for (Sd_EntryTypAdr_tst& r : a.Sd_Entry_st) {
      // With no idle record the FIND is dropped for this service.
      if (r.inUse_u8 != SD_REC_IDLE) continue;
      receiveInto(r, cx, SD_CODE_FIND);
      r.TTLCounter_u32 = ttl;
      r.ReservedBits_u16 = 0u;
      break;
    }
  }
  return res;
}

// ---- SUBSCRIBE and STOP SUBSCRIBE ---------------------------------------------------
void registerUnconfigured(const RxCtx& cx, uint16 srv, uint16 ins, uint16 eg, uint8 major, uint16 counter, uint8 code) {
  for (Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) {
    // The send code set below is what takes the slot. If all slots are taken, the entry is dropped
    // without an answer.
    if (u.SendEntryType_u8 != SD_NO_CODE) continue;
    u.TcpIpRemoteAddr_st = cx.sender;
    u.IdxInstance_u32 = cx.inst;
    u.SrvId_u16 = srv;
    u.InstId_u16 = ins;
    u.EveGrId_u16 = eg;
    u.MajorVersion_u8 = major;
    u.ReceivedEntryType_u8 = code;
    // The NACK repeats the counter field of the refused SUBSCRIBE.
    u.ReservedBits_u16 = counter;
    if (code == SD_CODE_SUBSCRIBE) u.SendEntryType_u8 = SD_CODE_NACK;
    u.inSdPayload_b = FALSE;
    return;
  }
}

// A SUBSCRIBE entry (a STOP SUBSCRIBE when its TTL is 0) for an event group of
// an available service goes into a free record for the main function, marked
// for a NACK when its endpoint is missing or unusable; one for an unknown group
// or without a free record is queued to be refused. E_NOT_OK: a stop for nothing.
Std_ReturnType rxSubscribe(const RxCtx& cx) {
  const uint8* e = cx.entry;
  const auto [srv, ins, major, ttl] = readHead(e);
  const uint16 counter = Sd_ReadU16(&e[12]);
  const uint16 eg = Sd_ReadU16(&e[14]);
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[cx.inst];
  for (uint16 k = 0u; k < in.nrSrvrSrvCfg_u16; ++k) {
    const Sd_SrvrSrvInstCfgTyp_tst& sc = in.Sd_SrvrSrvCfgTyp_pcst[k];
    // Unlike a FIND, a subscription takes no wildcards.
    if (sc.SrvrSrvId_u16 != srv || sc.SrvrSrvInstId_u16 != ins || sc.SrvrSrvMajorVers_u8 != major) continue;
    // A matching service that is down or has no local address is treated like an unknown one: a
    // SUBSCRIBE ends in the refusal after the loops.
    if (Sd_SrvrSrvAdminTable_ast[sc.SrvrSrvHndlId_u16].SrvrProcdSt_en != SD_SERVER_SERVICE_AVAILABLE ||
        Sd_TxCtrlPathTcpIpAddrState_en[cx.inst] != TCPIP_IPADDR_STATE_ASSIGNED)
      continue;
    for (uint16 j = 0u; j < sc.nrEvehdlr_u16; ++j) {
      const Sd_EvehdlrCfgTyp_tst& hc = sc.Sd_EvehdlrCfgTyp_pcst[j];
      if (hc.EveHdlrEveGrId_u16 != eg) continue;
      Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[hc.EveHdlrHandleId_u16];
      const uint8* opt = selectOption(e);
      Sd_EntryTypAdr_tst* rec = nullptr;
      for (Sd_EntryTypAdr_tst& r : a.Sd_Entry_st) {
        if (r.inUse_u8 == SD_REC_IDLE) {
          rec = &r;
          break;
        }
      }
      if (ttl != 0u) {
        // The NACK needs somewhere to live, and with the handler's own records busy the list of
        // unconfigured entries takes it.
        if (rec == nullptr) {
          registerUnconfigured(cx, srv, ins, eg, major, counter, SD_CODE_SUBSCRIBE);
          return E_OK;
        }
        receiveInto(*rec, cx, SD_CODE_SUBSCRIBE);
        rec->TTLCounter_u32 = ttl;
        rec->ReservedBits_u16 = counter;
        // Cleared so that a refused entry does not carry the endpoint of the record's previous
        // user.
        rec->SubscribersEndpoints_ast = {};
        boolean ok = FALSE;
        if (opt != nullptr) {
          rec->SubscribersEndpoints_ast = copyOption(opt);
          const SoAd_SoConIdType conn = firstUdpConn(sc.SdSockConn_UDP_pcst);
          // Only UDP event handlers can accept here; a handler configured for another transport
          // always ends in a NACK.
          ok = (conn != SD_NO_SOCON && hc.EveHdlrL4Ptcol_u8 == SD_L4_UDP &&
                checkEndpoint(rec->SubscribersEndpoints_ast, SD_OPT_ENDPOINT, hc.EveHdlrL4Ptcol_u8, conn) == TRUE)
                   ? TRUE
                   : FALSE;
        }
        if (ok == FALSE) {
          // With a send code already set, handlerRequests passes over this record, and no
          // subscriber is set up from it.
          rec->ReceivedEntryType_u8 = SD_NO_CODE;
          rec->SendEntryType_u8 = SD_CODE_NACK;
        }
        return E_OK;
      }
      // Without an endpoint there is no telling which subscriber wants to stop. The entry is
      // ignored, but the sender counts as known.
      if (opt == nullptr || rec == nullptr) return E_OK;
      receiveInto(*rec, cx, SD_CODE_STOPSUBSCRIBE);
      rec->TTLCounter_u32 = 0u;
      rec->SubscribersEndpoints_ast = copyOption(opt);
      const SoAd_SoConIdType conn = firstUdpConn(sc.SdSockConn_UDP_pcst);
      // An unusable endpoint can match no subscriber, and a stop is not answered, so the record is
      // given back at once.
      if (conn == SD_NO_SOCON ||
          checkEndpoint(rec->SubscribersEndpoints_ast, SD_OPT_ENDPOINT, hc.EveHdlrL4Ptcol_u8, conn) == FALSE)
        Sd_EntryIdle(rec);
      return E_OK;
    }
  }
  // Reached when no available service has this event group. The refusal is queued with the
  // identifiers from the entry, as there is no configuration to take them from.
  if (ttl != 0u) {
    registerUnconfigured(cx, srv, ins, eg, major, counter, SD_CODE_SUBSCRIBE);
    return E_OK;
  }
  return E_NOT_OK;
}

// ---- OFFER and STOP OFFER (client records) -------------------------------------------
Std_ReturnType rxOffer(const RxCtx& cx) {
  const uint8* e = cx.entry;
  const auto [srv, ins, major, ttl] = readHead(e);
  const uint32 minor = Sd_ReadU32(&e[12]);
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[cx.inst];
  Std_ReturnType res = E_NOT_OK;
  for (uint16 k = 0u; k < in.nrClntSrvCfg_u16; ++k) {
    const Sd_ClntSrvInstCfgTyp_tst& c = in.Sd_ClntSrvCfgTyp_pcst[k];
    // A configured minor version of 0xFFFFFFFF accepts any offered one; the other fields must be
    // equal.
    if (c.ClntSrvId_u16 != srv || c.ClntSrvInstId_u16 != ins || c.ClntSrvMajorVers_u8 != major ||
        (c.ClntSrvMinorVers_u32 != 0xFFFFFFFFu && c.ClntSrvMinorVers_u32 != minor))
      continue;
    res = E_OK;
    Sd_ClntSrvInstAdmTyp_tst& a = Sd_ClntSrvAdminTable_ast[c.ClntSrvHndlId_u16];
    const uint8* opt = selectOption(e);
    if (opt == nullptr) continue;
    const SoAd_SoConIdType conn = firstUdpConn(c.SdSockConn_UDP_pcst);
    const uint8 groupCode = (ttl != 0u) ? SD_CODE_RX_OFFER_CEG : SD_CODE_RX_STOPOFFER_CEG;
    boolean toGroups = TRUE;
    // A client that is already down has nothing to withdraw.
    if (ttl == 0u && a.ComPhase_en == SD_COM_DOWN_PHASE) continue;
    // The endpoint decides the address set on the client's and its groups'
    // connections: it is checked whether or not the client's record is free.
    const Sd_Ipv4EndpointOptionType_tst ep = copyOption(opt);
    boolean ok = (c.ClntSrvL4Ptcol_u8 == SD_L4_UDP && conn != SD_NO_SOCON &&
                  checkEndpoint(ep, SD_OPT_ENDPOINT, c.ClntSrvL4Ptcol_u8, conn) == TRUE)
                     ? TRUE
                     : FALSE;
    // A STOP OFFER counts only if it names the endpoint accepted earlier; otherwise a node could
    // withdraw a service offered from a different endpoint.
    if (ttl == 0u && ok == TRUE) {
      const Sd_Ipv4EndpointOptionType_tst& acc = a.Sd_ClntSrv_HdlTyp_st.SubscribersEndpoints_ast;
      ok = (Sd_SameEndpoint(&acc, &ep) == TRUE && acc.OptionHead_st.Length_u16 == ep.OptionHead_st.Length_u16 &&
            acc.OptionHead_st.Type_u8 == ep.OptionHead_st.Type_u8)
               ? TRUE
               : FALSE;
    }
    if (ok == FALSE) continue;
    if (a.Sd_Entry_st.inUse_u8 == SD_REC_IDLE) {
      Sd_EntryTypAdr_tst& r = a.Sd_Entry_st;
      receiveInto(r, cx, (ttl != 0u) ? SD_CODE_OFFER : SD_CODE_STOPOFFER);
      r.SubscribersEndpoints_ast = ep;
      r.TTLCounter_u32 = ttl;
      if (ttl != 0u) {
        // The TTL counts from this OFFER: a full second is left before the first is taken off.
        a.TTLCounter_u32 = ttl;
        a.cntrTTLMainFutCyc_u16 = SD_TTL_CYCLES;
        // While the client is down, only its TTL starts to run; the event groups are not told of
        // the offer.
        if (a.ComPhase_en == SD_COM_DOWN_PHASE) {
          a.TTLPhase_en = SD_TTL_RUNNING;
          toGroups = FALSE;
        }
      }
    }
    if (toGroups == FALSE) continue;
    for (uint16 g = 0u; g < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++g) {
      // In a group, record 1 takes offers, ACKs and NACKs, and record 2 the multicast endpoint
      // that comes with an ACK.
      Sd_EntryTypAdr_tst& r1 = Sd_CnseEveGrAdminTable_ast[c.Sd_CnseEveGrCfg_pcst[g].CnseEveGrHndlId_u16].Sd_Entry_st[1];
      if (r1.inUse_u8 != SD_REC_IDLE) continue;
      receiveInto(r1, cx, groupCode);
      r1.SubscribersEndpoints_ast = ep;
    }
  }
  return res;
}

// ---- SUBSCRIBE ACK and NACK (consumed-group records) -----------------------------------
Std_ReturnType rxAck(const RxCtx& cx) {
  const uint8* e = cx.entry;
  const auto [srv, ins, major, ttl] = readHead(e);
  const uint16 eg = Sd_ReadU16(&e[14]);
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[cx.inst];
  Std_ReturnType res = E_NOT_OK;
  for (uint16 k = 0u; k < in.nrClntSrvCfg_u16; ++k) {
    const Sd_ClntSrvInstCfgTyp_tst& c = in.Sd_ClntSrvCfgTyp_pcst[k];
    if (c.ClntSrvId_u16 != srv || c.ClntSrvInstId_u16 != ins || c.ClntSrvMajorVers_u8 != major) continue;
    for (uint16 g = 0u; g < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++g) {
      const Sd_CnseEveGrCfgTyp_tst& gc = c.Sd_CnseEveGrCfg_pcst[g];
      Sd_CnseEveGrAdmTyp_tst& a = Sd_CnseEveGrAdminTable_ast[gc.CnseEveGrHndlId_u16];
      // An answer is taken only by a requested group whose SUBSCRIBE is still waiting for one.
      if (gc.CnseEveGrId_u16 != eg || a.CnseEveGrProcdSt_en != SD_CONSUMED_EVENTGROUP_REQUESTED ||
          a.TTLPhase_Subscribe_en != SD_TTL_RUNNING)
        continue;
      res = E_OK;
      Sd_EntryTypAdr_tst& r1 = a.Sd_Entry_st[1];
      // TTL 0 makes the entry a NACK.
      if (ttl == 0u) {
        if (r1.inUse_u8 == SD_REC_IDLE) receiveInto(r1, cx, SD_CODE_NACK);
        continue;
      }
      if (r1.inUse_u8 == SD_REC_IDLE) receiveInto(r1, cx, SD_CODE_ACK);
      // Storing the TTL also ends the wait, so a repeated ACK no longer passes the test above.
      if (Sd_ClntSrvAdminTable_ast[c.ClntSrvHndlId_u16].ComPhase_en == SD_COM_MAIN_PHASE) {
        a.TTLCounter_u32 = ttl;
        a.TTLPhase_Subscribe_en = SD_TTL_INACTIVE;
      }
      const uint8* opt = nullptr;
      // The references are read directly, because validateRuns keeps only options of type
      // SD_OPT_ENDPOINT and would discard the multicast option wanted here.
      if ((e[3] >> 4) == 1u && e[1] < nrOptions) opt = Sd_OptionsPrt_pau8[e[1]];
      else if ((e[3] & 0x0Fu) == 1u && e[2] < nrOptions) opt = Sd_OptionsPrt_pau8[e[2]];
      Sd_EntryTypAdr_tst& r2 = a.Sd_Entry_st[2];
      if (opt == nullptr || r2.inUse_u8 != SD_REC_IDLE) continue;
      receiveInto(r2, cx, SD_CODE_ACK_MC);
      r2.SubscribersEndpoints_ast = copyOption(opt);
      const Sd_Ipv4EndpointOptionType_tst& o = r2.SubscribersEndpoints_ast;
      // A first half byte of 0xE marks an IPv4 multicast address.
      const boolean ok = (gc.SdSockConn_Multicast_pcst != nullptr && o.OptionHead_st.Length_u16 == 9u &&
                          o.OptionHead_st.Type_u8 == SD_OPT_MULTICAST && o.L4Protocol_u8 == SD_L4_UDP &&
                          (o.Ipv4Address_u32 >> 28) == 0xEu)
                             ? TRUE
                             : FALSE;
      // Only record 2 is given back; the ACK in record 1 still counts.
      if (ok == FALSE) Sd_EntryIdle(&r2);
    }
  }
  return res;
}

// ---- Reboot detection ---------------------------------------------------------------
struct RebootResult {
  Std_ReturnType res;
  boolean reboot;
  boolean taken;
  uint32 slot;
};

RebootResult detectReboot(const RxCtx& cx, uint16 sesId, uint8 flags) {
  const uint8 rebootBit = flags & 0x80u;
  // The first nrInstance_u32 slots are not used for remote senders, so both searches start behind
  // them.
  for (uint32 i = Sd_CurrCfg_pcst->nrInstance_u32; i < Sd_SesInfo_pcst->nrRemNode_u32; ++i) {
    Sd_SesIdRebootDet_tst& s = Sd_SesInfo_pcst->SesIdRebootDet_past[i];
    if (s.inUse_b == FALSE || Sd_SameAddr(&s.TcpIpRemAddr_st, &cx.sender) == FALSE) continue;
    // Unicast and multicast messages have separate session counters and must not be compared with
    // each other.
    uint16& lastId = (cx.kind == SD_UNICAST) ? s.RxdUnicastSesId_u16 : s.RxdMulticastSesId_u16;
    uint8& lastFlag = (cx.kind == SD_UNICAST) ? s.RxdUnicastRebootflg_u8 : s.RxdMulticastRebootflg_u8;
    boolean reboot = FALSE;
    // With the flag set, a falling session id or a flag that was clear before means a restart.
    // Going from 40 to 1 with the flag set both times is a reboot; going from 0xFFFF to 1 with the
    // flag now clear is a normal wrap.
    if (rebootBit != 0u && (sesId < lastId || lastFlag == 0u)) {
      reboot = TRUE;
      // Both channels are put at the start of a new session, so the first message on the other
      // channel does not report the same reboot again: its flag was set, and its id is not below
      // 1.
      s.RxdUnicastRebootflg_u8 = 0x80u;
      s.RxdMulticastRebootflg_u8 = 0x80u;
      s.RxdUnicastSesId_u16 = 1u;
      s.RxdMulticastSesId_u16 = 1u;
    }
    lastFlag = rebootBit;
    lastId = sesId;
    return {E_OK, reboot, FALSE, i};
  }
  // An unknown sender takes the first free slot. With no history there is nothing to compare, so
  // its first message is never a reboot.
  for (uint32 i = Sd_CurrCfg_pcst->nrInstance_u32; i < Sd_SesInfo_pcst->nrRemNode_u32; ++i) {
    Sd_SesIdRebootDet_tst& s = Sd_SesInfo_pcst->SesIdRebootDet_past[i];
    if (s.inUse_b == TRUE) continue;
    s.inUse_b = TRUE;
    s.TcpIpRemAddr_st = cx.sender;
    if (cx.kind == SD_UNICAST) {
      s.RxdUnicastRebootflg_u8 = rebootBit;
      s.RxdUnicastSesId_u16 = sesId;
    } else {
      s.RxdMulticastRebootflg_u8 = rebootBit;
      s.RxdMulticastSesId_u16 = sesId;
    }
    return {E_OK, FALSE, TRUE, i};
  }
  return {E_NOT_OK, FALSE, FALSE, 0u};
}

// The rebooted node's subscriptions and offers are withdrawn in the next main function.
void resetNode(const RxCtx& cx) {
  const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[cx.inst];
  for (uint16 k = 0u; k < in.nrSrvrSrvCfg_u16; ++k) {
    const Sd_SrvrSrvInstCfgTyp_tst& sc = in.Sd_SrvrSrvCfgTyp_pcst[k];
    for (uint16 j = 0u; j < sc.nrEvehdlr_u16; ++j) {
      Sd_EveHdlrAdmTyp_tst& a = Sd_EveHdlrAdminTable_ast[sc.Sd_EvehdlrCfgTyp_pcst[j].EveHdlrHandleId_u16];
      for (uint8 i = 0u; i < SD_NUM_RECORDS; ++i) {
        const Sd_SubscribeHdlType_tst& sl = a.Sd_SubscribeHnd_st[i];
        if (sl.SubscribeActv_b == FALSE || Sd_SameAddr(&sl.TcpIpRemoteAddr_st, &cx.sender) == FALSE) continue;
        // Record i serves subscriber i, which gives each subscriber of the node a record. An entry
        // still waiting in it is overwritten.
        Sd_EntryTypAdr_tst& r = a.Sd_Entry_st[i];
        receiveInto(r, cx, SD_CODE_STOPSUBSCRIBE);
        r.UniMulticast_en = SD_UNICAST;
        r.TTLCounter_u32 = 0u;
        // The main function finds the subscriber by its endpoint, so the stored one has to go into
        // the record.
        r.SubscribersEndpoints_ast = sl.SubscribersEndpoints_ast;
      }
    }
  }
  for (uint16 k = 0u; k < in.nrClntSrvCfg_u16; ++k) {
    const Sd_ClntSrvInstCfgTyp_tst& c = in.Sd_ClntSrvCfgTyp_pcst[k];
    Sd_ClntSrvInstAdmTyp_tst& a = Sd_ClntSrvAdminTable_ast[c.ClntSrvHndlId_u16];
    if (a.Sd_ClntSrv_HdlTyp_st.SubscribeActv_b == TRUE &&
        Sd_SameAddr(&a.Sd_ClntSrv_HdlTyp_st.TcpIpRemoteAddr_st, &cx.sender) == TRUE) {
      receiveInto(a.Sd_Entry_st, cx, SD_CODE_STOPOFFER);
      a.Sd_Entry_st.UniMulticast_en = SD_UNICAST;
      a.Sd_Entry_st.TTLCounter_u32 = 0u;
      a.Sd_Entry_st.SubscribersEndpoints_ast = {};
      a.Sd_Entry_st.SubscribersEndpoints_ast.L4Protocol_u8 = 0xFFu;
    }
    for (uint16 g = 0u; g < c.nrCnseEveGr_u16 && c.Sd_CnseEveGrCfg_pcst != nullptr; ++g) {
      Sd_CnseEveGrAdmTyp_tst& ga = Sd_CnseEveGrAdminTable_ast[c.Sd_CnseEveGrCfg_pcst[g].CnseEveGrHndlId_u16];
      const Sd_SubscribeClntSrvTyp_tst& sub = ga.Sd_SubscribeCnseEveGrTyp_st[1];
      if (sub.SubscribeActv_b == FALSE || Sd_SameAddr(&sub.TcpIpRemoteAddr_st, &cx.sender) == FALSE) continue;
      receiveInto(ga.Sd_Entry_st[1], cx, SD_CODE_RX_STOPOFFER_CEG);
      ga.Sd_Entry_st[1].UniMulticast_en = SD_UNICAST;
      ga.Sd_Entry_st[1].TTLCounter_u32 = 0u;
      ga.Sd_Entry_st[1].SubscribersEndpoints_ast = {};
      ga.Sd_Entry_st[1].SubscribersEndpoints_ast.L4Protocol_u8 = 0xFFu;
    }
  }
}

boolean messageValid(const uint8* pdu, uint32 len) {
  if (len < SD_MIN_PDU || len > SD_MAX_PDU_RX) return FALSE;
  // Held in 64 bits so that the sums cannot wrap: in 32 bits a length of 0xFFFFFFFF plus 20 would
  // give 19 and pass.
  const uint64 entries = Sd_ReadU32(&pdu[12]);
  if (entries + SD_MIN_PDU > len) return FALSE;
  // The check above has shown that these four bytes lie inside the PDU. A PDU of 48 bytes with 16
  // bytes of entries leaves room for 12 bytes of options.
  const uint64 options = Sd_ReadU32(&pdu[16 + entries]);
  if (options + entries + SD_MIN_PDU > len) return FALSE;
  if ((pdu[8] & 0x40u) == 0u) return FALSE;
  // Bytes 4 to 6 must be 1, 1 and 2, and the two lowest bits of byte 7 must be 0; its upper six
  // bits are ignored.
  return ((Sd_ReadU32(&pdu[4]) & 0xFFFFFF03u) == 0x01010200u) ? TRUE : FALSE;
}

}  // namespace

extern "C" {

void Sd_RxInitFunction(void) {
  for (Sd_UnCfgdEntryTypAdr_tst& u : Sd_UnCfgdEntryTypAdr_ast) {
    u = {};
    u.TcpIpRemoteAddr_st.domain = TCPIP_AF_INET;
    // The code that marks the slot free is set explicitly; zeroing alone is not relied on.
    u.SendEntryType_u8 = SD_NO_CODE;
  }
  nrOptions = 0u;
}

// Takes an SD message from an instance's multicast or unicast socket. The
// sender's session id and reboot flag reveal a reboot, which withdraws what it
// had (its entries are not read then); otherwise each entry of a valid message
// is dispatched. A new sender none of whose entries was taken is forgotten.
void Sd_RxIndication(PduIdType RxPduId, const PduInfoType* PduInfoPtr) {
  if (Sd_InitStatus_en != SD_STATE_INIT) {
    Sd_ReportDet(SD_SID_RXINDICATION, SD_E_NOT_INITIALIZED);
    return;
  }
  RxCtx cx = {};
  SoAd_SoConIdType conn = SD_NO_SOCON;
  boolean known = FALSE;
  for (uint32 i = 0u; i < Sd_CurrCfg_pcst->nrInstance_u32 && known == FALSE; ++i) {
    const Sd_Instance_tst& in = Sd_CurrCfg_pcst->SdInstance_pcst[i];
    if (RxPduId == in.MulticastRxPduId_uo) {
      cx = {i, {}, SD_MULTICAST, nullptr};
      conn = in.MulticastRxSoconId_uo;
      known = TRUE;
    } else if (RxPduId == in.UnicastRxPduId_uo) {
      cx = {i, {}, SD_UNICAST, nullptr};
      conn = in.UnicastRxSoconId_uo;
      known = TRUE;
    }
  }
  if (known == FALSE) {
    Sd_ReportDet(SD_SID_RXINDICATION, SD_E_INV_ID);
    return;
  }
  if (PduInfoPtr == nullptr || PduInfoPtr->SduDataPtr == nullptr) {
    Sd_ReportDet(SD_SID_RXINDICATION, SD_E_PARAM_POINTER);
    return;
  }
  cx.sender = {TCPIP_AF_INET, {0u}, 0u};
  // The sender must be read before the remote address is set back to zero, which frees the
  // connection from this one peer.
  if (SoAd_GetRemoteAddr(conn, reinterpret_cast<TcpIp_SockAddrType*>(&cx.sender)) != E_OK) return;
  TcpIp_SockAddrInetType none = {TCPIP_AF_INET, {0u}, 0u};
  (void)SoAd_SetRemoteAddr(conn, reinterpret_cast<TcpIp_SockAddrType*>(&none));

  const uint8* pdu = PduInfoPtr->SduDataPtr;
  const uint32 len = PduInfoPtr->SduLength;
  if (len < 9u) return;  // no session id and flags
  const boolean valid = messageValid(pdu, len);
  // This runs for an invalid message too, so the session history follows the sender even when the
  // entries are not read.
  const RebootResult rb = detectReboot(cx, Sd_ReadU16(&pdu[2]), pdu[8]);
  if (rb.reboot == TRUE) {
    resetNode(cx);
  } else if (rb.res == E_OK && valid == TRUE) {
    const uint32 entriesLen = Sd_ReadU32(&pdu[12]);
    // The table is built once and shared by all entries of the message.
    collectOptions(pdu, entriesLen);
    uint32 handled = 0u;
    boolean anyOk = FALSE;
    // Entries are 16 bytes each, and a shorter rest is ignored: a length of 40 gives entries at
    // offsets 0 and 16.
    for (uint32 off = 0u; off + 16u <= entriesLen; off += 16u) {
      cx.entry = &pdu[16 + off];
      Std_ReturnType r = E_OK;
      switch (cx.entry[0]) {
        case SD_CODE_OFFER: r = rxOffer(cx); break;
        case SD_CODE_FIND: r = rxFind(cx); break;
        case SD_CODE_SUBSCRIBE: r = rxSubscribe(cx); break;
        case SD_CODE_ACK: r = rxAck(cx); break;
        // Continues the for loop, so an unknown entry type counts neither as handled nor as
        // failed.
        default: continue;
      }
      ++handled;
      if (r == E_OK) anyOk = TRUE;
    }
    // Only a slot claimed by this very message is released, which keeps senders of no interest
    // from filling the table. A sender known before keeps its history.
    if (handled != 0u && anyOk == FALSE && rb.taken == TRUE)
      Sd_SesInfo_pcst->SesIdRebootDet_past[rb.slot].inUse_b = FALSE;
  }
  for (const uint8*& p : Sd_OptionsPrt_pau8) p = nullptr;
  nrOptions = 0u;
}

}  // extern "C"
