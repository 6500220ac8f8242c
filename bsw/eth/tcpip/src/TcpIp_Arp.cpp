// ARP: one cache table per Ethernet-interface controller, replies for the
// controller's own address, resolution with a bounded number of requests,
// ageing, and the conflicts that link-local addressing and DHCP need to hear
// of.
#include <cstring>

#include "Det.h"
#include "EthIf.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

namespace {
constexpr uint8 kInstance = 171u;
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidUpdate = 2u;
constexpr uint8 kSidRead = 3u;
constexpr uint8 kSidClean = 4u;
constexpr uint8 kSidGetDest = 5u;
constexpr uint8 kSidRxInd = 7u;
constexpr uint8 kSidSend = 8u;
constexpr uint8 kSidGratuitous = 9u;
constexpr uint8 kSidTableSize = 0x15u;
constexpr uint16 kArpLen = 28u;
// One record is 23 bytes, of which kvo_EthArp_ReadArpTable fills bytes 1 to 4 with the IP address
// and 17 to 22 with the MAC address.
constexpr uint16 kRecordLen = 23u;
constexpr Eth_FrameType kTypeArp = 0x0806u;
constexpr uint16 kOpRequest = 1u;
constexpr uint16 kOpReply = 2u;
constexpr uint32 kMsPerCall = 10u;
const uint8 kBroadcastMac[6] = {0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu, 0xFFu};

// Null means not initialised. It is set only at the end of a successful kvo_EthArp_Init, and the
// helpers below dereference it without a check, so services test it first.
const kvo_EthArp_Config_to* cfg = nullptr;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

// Table of a controller, or null when none is configured for it. The caller must already know that
// cfg is not null.
const kvo_EthArp_SubConfig_to* Table(uint8 ctrl) {
  for (uint8 i = 0u; i < cfg->NumArpTbl_u8; ++i) {
    if (cfg->ArpSubConfig_past[i].EthIfCtrIdx_cu8 == ctrl) return &cfg->ArpSubConfig_past[i];
  }
  return nullptr;
}

// Init and table checks shared by the services.
const kvo_EthArp_SubConfig_to* Checked(uint8 sid, uint8 ctrl) {
  // This has to come before the lookup, because Table reads the configuration.
  if (cfg == nullptr) {
    Report(sid, TCPIP_E_NOTINIT);
    return nullptr;
  }
  const kvo_EthArp_SubConfig_to* t = Table(ctrl);
  if (t == nullptr) Report(sid, TCPIP_E_INV_ARG);
  return t;
}

// Also resets the request counter and the address type, so nothing from the former use reaches the
// next owner of the entry.
void Clean(kvo_EthArp_ArpTable_tst& e) {
  e.procEntryState_en = KVO_ETHARP_FREE_ENTRY;
  e.procIpAddrType_en = TCPIP_SUBNET_EXT_IPV4ADDR;
  e.procIpAssignMeth_en = TCPIP_IPADDR_ASSIGNMENT_INVALID;
  e.destIpAddr_u32 = 0u;
  e.procTimeOutEntryCnt_u32 = 0u;
  e.procTxFrameCnt_u16 = 0u;
  memset(e.destHwAddr_au8, 0, sizeof e.destHwAddr_au8);
}

// The entry of an address, or size when there is none (state FREE).
uint16 Find(const kvo_EthArp_SubConfig_to& t, uint32 ip) {
  uint16 i = 0u;
  for (; i < cfg->TableSizeMax_u16; ++i) {
    const kvo_EthArp_ArpTable_tst& e = t.ArpTable_past[i];
    // The state is tested as well as the address because a cleaned entry holds address 0 and would
    // otherwise match a search for 0.0.0.0.
    if (e.procEntryState_en != KVO_ETHARP_FREE_ENTRY && e.destIpAddr_u32 == ip) break;
  }
  return i;
}

// The entry to (re)use: a free or timed-out one, else the oldest pending
// one, else the oldest resolved one that may age, else entry 0.
uint16 Usable(const kvo_EthArp_SubConfig_to& t) {
  // The table size is no valid index, so it stands for "none found yet" in both candidates.
  uint16 pending = cfg->TableSizeMax_u16;
  uint16 used = cfg->TableSizeMax_u16;
  for (uint16 i = 0u; i < cfg->TableSizeMax_u16; ++i) {
    const kvo_EthArp_ArpTable_tst& e = t.ArpTable_past[i];
    const uint8 s = e.procEntryState_en;
    // Nothing is lost by taking such an entry, so the first one ends the search at once.
    if (s == KVO_ETHARP_FREE_ENTRY || s == KVO_ETHARP_TIME_OUT) return i;
    if (s == KVO_ETHARP_RPLY_PENDING) {
      // The highest timer is the oldest entry, and on a tie the later index wins: pending timers
      // 5, 9, 9 at indexes 0, 1, 2 select index 2.
      if (pending == cfg->TableSizeMax_u16 ||
          e.procTimeOutEntryCnt_u32 >= t.ArpTable_past[pending].procTimeOutEntryCnt_u32) {
        pending = i;
      }
    } else if ((s == KVO_ETHARP_ENTRY_USED || s == KVO_ETHARP_RPLY_TO_BE_SENT) &&
               e.procIpAddrType_en != TCPIP_SUBNET_INT_IPV4ADDR) {
      if (used == cfg->TableSizeMax_u16 ||
          e.procTimeOutEntryCnt_u32 >= t.ArpTable_past[used].procTimeOutEntryCnt_u32) {
        used = i;
      }
    }
  }
  if (pending != cfg->TableSizeMax_u16) return pending;
  if (used != cfg->TableSizeMax_u16) return used;
  // Reached when every entry is waiting to send a request, holds a conflict or is exempt from
  // ageing. Entry 0 is then given up whatever it holds, so callers always get a valid index.
  return 0u;
}

// Overwrites an entry and restarts its timer, which makes it the youngest. The request counter is
// left alone, so callers that begin a new use of the entry reset it themselves. A null mac stores
// zeros, for an address still to be resolved.
void Update(const kvo_EthArp_SubConfig_to& t, uint16 i, kvo_EthArp_ArpTableEntryState_ten st, uint32 ip,
            TcpIp_IpAddrAssignmentType meth, const uint8* mac) {
  kvo_EthArp_ArpTable_tst& e = t.ArpTable_past[i];
  e.procEntryState_en = st;
  e.destIpAddr_u32 = ip;
  e.procIpAssignMeth_en = meth;
  if (mac != nullptr) {
    memmove(e.destHwAddr_au8, mac, sizeof e.destHwAddr_au8);
  } else {
    memset(e.destHwAddr_au8, 0, sizeof e.destHwAddr_au8);
  }
  e.procTimeOutEntryCnt_u32 = 0u;
  TcpIp_IPv4AddrType_ten type = TCPIP_SUBNET_EXT_IPV4ADDR;
  // The subnet is looked up only for tables with ageing disabled. If the lookup fails the address
  // counts as external, so the entry can still expire.
  if (t.AgeingDisabled_cu8 == 1u && TcpIp_SubnetMskChkRemoteIpAddr(t.EthIfCtrIdx_cu8, ip, &type) != E_OK) {
    type = TCPIP_SUBNET_EXT_IPV4ADDR;
  }
  // Only the internal type keeps an entry from ageing and from being reused in Usable. With ageing
  // enabled each entry is external and therefore expires.
  e.procIpAddrType_en = t.AgeingDisabled_cu8 == 1u ? type : TCPIP_SUBNET_EXT_IPV4ADDR;
}

// STARTUP counts as well as ONLINE, so ARP frames can be sent and received before the controller
// is fully online.
bool Up(uint8 ctrl) {
  const TcpIp_StateType s = TcpIp_GetEthIfCtrlState(ctrl);
  return s == TCPIP_STATE_ONLINE || s == TCPIP_STATE_STARTUP;
}

// One ARP packet to dstMac.
Std_ReturnType Send(const kvo_EthArp_SubConfig_to& t, uint16 op, uint32 spa, const uint8* tha, uint32 tpa,
                    const uint8* dstMac) {
  const uint8 ctrl = t.EthIfCtrIdx_cu8;
  uint8 idx = 0u;
  uint8* buf = nullptr;
  uint16 len = kArpLen;
  // Without a transmit buffer nothing has been changed yet, so the caller can simply try again on
  // a later cycle.
  if (EthIf_ProvideTxBuffer(ctrl, kTypeArp, t.TcpIpCtrlFramePrio_cu8, &idx, &buf, &len) != BUFREQ_OK) {
    return E_NOT_OK;
  }
  // Fixed part of the packet: hardware type 1 (Ethernet), protocol 0x0800 (IPv4), address lengths
  // 6 and 4. After the operation follow sender MAC at 8, sender IP at 14, target MAC at 18 and
  // target IP at 24, which ends at byte 28, the length sent.
  vecu::WriteBe16(buf, 1u);
  vecu::WriteBe16(buf + 2, 0x0800u);
  buf[4] = 6u;
  buf[5] = 4u;
  vecu::WriteBe16(buf + 6, op);
  EthIf_GetPhysAddr(ctrl, buf + 8);
  vecu::WriteBe32(buf + 14, spa);
  // Requests pass null because the target's MAC address is what they ask for; the field is then
  // sent as zeros.
  if (tha != nullptr) {
    memmove(buf + 18, tha, 6);
  } else {
    memset(buf + 18, 0, 6);
  }
  vecu::WriteBe32(buf + 24, tpa);
  uint8 dst[6];
  memcpy(dst, dstMac, sizeof dst);
  return EthIf_Transmit(ctrl, idx, kTypeArp, FALSE, kArpLen, dst);
}

// Whether link-local addressing or a DHCP client works on the controller:
// only those are asked about the addresses seen in its ARP traffic.
bool HasAutoIp(uint8 ctrl) {
  if (TcpIp_CurrConfig_pco == nullptr) return false;
  const kvo_EthAutoIp_Config_to* a = TcpIp_CurrConfig_pco->EthAutoIpConfig_pco;
  if (a == nullptr) return false;
  for (uint8 i = 0u; i < a->procConfigured_u8; ++i) {
    if (a->subConfig_cst[i].ctrlIdx_u8 == ctrl) return true;
  }
  return false;
}

bool HasDhcp(uint8 ctrl) {
  if (TcpIp_CurrConfig_pco == nullptr) return false;
  const kvo_EthDHCP_Config_to* d = TcpIp_CurrConfig_pco->EthDHCPConfig_pco;
  if (d == nullptr) return false;
  const kvo_EthDHCP_ClntConfig_tst& c = d->kvo_EthDHCP_ClientConfig_cst;
  for (uint8 i = 0u; i < c.ClntConfigured_u8; ++i) {
    if (c.kvo_EthDHCP_ClientSubConfig_cst[i].ClntCtrlIdx_u8 == ctrl) return true;
  }
  return false;
}

// Records a conflict seen in an ARP packet from another host; true when
// recorded. An address that link-local addressing or DHCP is still probing
// or being offered is in conflict with any packet from it or probing for it.
// An assigned address is in conflict with a packet sent from it (a host
// that uses it); a probe for it is answered like any request, which is the
// answer the prober waits for. A cache entry the address already has (its
// holder talked to us before, or we were resolving it) becomes the conflict
// entry: the holder answering the probe is exactly what the probe asks about.
bool ConflictDetection(const kvo_EthArp_SubConfig_to& t, uint32 spa, uint32 tpa, const uint8* sha) {
  const uint8 ctrl = t.EthIfCtrIdx_cu8;
  // A probe carries sender address 0 and names the address it wants in the target field, so that
  // one is checked instead.
  const uint32 verify = spa != 0u ? spa : tpa;
  uint32 addr = 0u;
  TcpIp_IpAddrStateType st = TCPIP_IPADDR_STATE_INIT;
  TcpIp_IpAddrAssignmentType meth = TCPIP_IPADDR_ASSIGNMENT_DHCP;
  Std_ReturnType r = E_NOT_OK;
  if (TcpIp_IsLinkLocalUsable(verify) != FALSE) {
    // Asking first matters: kvo_EthAutoIp_GetIpAddress reports a development error for a
    // controller it does not serve, which would otherwise happen on received ARP traffic.
    if (!HasAutoIp(ctrl)) return false;
    meth = TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL;
    r = kvo_EthAutoIp_GetIpAddress(ctrl, &addr, &st);
  } else {
    if (!HasDhcp(ctrl)) return false;
    r = kvo_EthDHCP_GetIpAddress(ctrl, &addr, &st);
  }
  if (r != E_OK || addr != verify) return false;
  const bool conflict = st == TCPIP_IPADDR_STATE_UNASSIGNED || (st == TCPIP_IPADDR_STATE_ASSIGNED && spa == addr);
  if (!conflict) return false;
  uint16 i = Find(t, verify);
  if (i >= cfg->TableSizeMax_u16) i = Usable(t);
  // The assignment method is stored with the entry because Cycle uses it to decide which module is
  // told about the conflict.
  Update(t, i, KVO_ETHARP_CONFLICT_DETECTED, verify, meth, sha);
  t.ArpTable_past[i].procTxFrameCnt_u16 = 0u;
  return true;
}

// Converts main-function calls to milliseconds. A timeout of 25 ms expires on the third call (30
// >= 25), and a timeout of 0 on the first.
bool Expired(uint32 calls, uint32 ms) { return calls * kMsPerCall >= ms; }

// Expiry only marks the entry. Cycle cleans it on its next pass, unless Usable hands it out before
// that.
void Age(kvo_EthArp_ArpTable_tst& e) {
  if (e.procIpAddrType_en == TCPIP_SUBNET_INT_IPV4ADDR) return;
  ++e.procTimeOutEntryCnt_u32;
  if (Expired(e.procTimeOutEntryCnt_u32, cfg->TableEntryTimeout_u32)) e.procEntryState_en = KVO_ETHARP_TIME_OUT;
}

// Advances one entry by one step. A resolution alternates between REQ_TO_BE_SENT and RPLY_PENDING
// until an answer arrives or the allowed requests are used up; then it passes through TIME_OUT and
// becomes free.
void Cycle(const kvo_EthArp_SubConfig_to& t, uint16 i) {
  kvo_EthArp_ArpTable_tst& e = t.ArpTable_past[i];
  const uint8 ctrl = t.EthIfCtrIdx_cu8;
  switch (e.procEntryState_en) {
    case KVO_ETHARP_REQ_TO_BE_SENT:
      if (e.procTxFrameCnt_u16 < cfg->MaxRequests_u16) {
        // The change to RPLY_PENDING happens inside kvo_EthArp_SendArpFrame. If sending fails, the
        // state and the counter stay as they are, so the request is repeated on the next call and
        // does not use up an attempt.
        if (kvo_EthArp_SendArpFrame(ctrl, i, e.destIpAddr_u32, e.destHwAddr_au8, KVO_ETHARP_FRAME_REQUEST) == E_OK) {
          ++e.procTxFrameCnt_u16;
        }
      } else {
        e.procEntryState_en = KVO_ETHARP_TIME_OUT;
      }
      break;
    case KVO_ETHARP_RPLY_TO_BE_SENT:
      // A reply that could not be sent stays due for the next call. The entry ages meanwhile, so a
      // controller that cannot send does not hold it for ever unless it is exempt from ageing.
      if (kvo_EthArp_SendArpFrame(ctrl, i, e.destIpAddr_u32, e.destHwAddr_au8, KVO_ETHARP_FRAME_REPLY) == E_OK) {
        e.procEntryState_en = KVO_ETHARP_ENTRY_USED;
      }
      Age(e);
      break;
    case KVO_ETHARP_RPLY_PENDING:
      ++e.procTimeOutEntryCnt_u32;
      // No answer in time: the next call either sends another request or, with MaxRequests_u16
      // reached, gives up. The timer restarts from zero.
      if (Expired(e.procTimeOutEntryCnt_u32, cfg->TablePendingEntryTimeout_u32)) {
        e.procEntryState_en = KVO_ETHARP_REQ_TO_BE_SENT;
        e.procTimeOutEntryCnt_u32 = 0u;
      }
      break;
    case KVO_ETHARP_ENTRY_USED:
      Age(e);
      break;
    case KVO_ETHARP_TIME_OUT:
      Clean(e);
      break;
    case KVO_ETHARP_CONFLICT_DETECTED: {
      ++e.procTimeOutEntryCnt_u32;
      // This limit matters for a conflict that cannot be handed over below, such as a static
      // address whose announcement keeps failing: the entry is still released in the end.
      if (Expired(e.procTimeOutEntryCnt_u32, cfg->TableEntryTimeout_u32)) e.procEntryState_en = KVO_ETHARP_TIME_OUT;
      const TcpIp_IpAddrAssignmentType m = e.procIpAssignMeth_en;
      // The owner of the address is told once, since the entry is freed in the same pass. A
      // further conflict needs another packet.
      if (m == TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL || m == TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP) {
        (void)kvo_EthAutoIp_IpConflictDetected(ctrl);
        Clean(e);
      } else if (m == TCPIP_IPADDR_ASSIGNMENT_DHCP) {
        (void)kvo_EthDHCP_IpConflictDetected(ctrl);
        Clean(e);
      } else if (m == TCPIP_IPADDR_ASSIGNMENT_STATIC) {
        // A static address has no module to choose another one, so it is defended by announcing it
        // again. The entry is kept for another try if sending fails.
        if (kvo_EthArp_SendArpGratuitousFrame(ctrl, e.destIpAddr_u32) == E_OK) Clean(e);
      }
      break;
    }
    default:
      break;
  }
}
}  // namespace

void kvo_EthArp_Init(const kvo_EthArp_Config_to* Config) {
  // Cleared first, so a failed initialisation leaves the module off instead of running on an
  // earlier configuration.
  cfg = nullptr;
  if (TcpIp_CurrConfig_pco == nullptr) {
    Report(kSidInit, TCPIP_E_STACK_NOTINIT);
    return;
  }
  // Only the ARP part of the active stack configuration is accepted, so TcpIp_CurrConfig_pco has
  // to be set before this call.
  if (Config == nullptr || Config != TcpIp_CurrConfig_pco->EthArpConfig_pco) {
    Report(kSidInit, TCPIP_E_INV_ARG);
    return;
  }
  for (uint8 t = 0u; t < Config->NumArpTbl_u8; ++t) {
    for (uint16 i = 0u; i < Config->TableSizeMax_u16; ++i) Clean(Config->ArpSubConfig_past[t].ArpTable_past[i]);
  }
  // Published last, when all tables are clean, because a non-null cfg opens the services and the
  // main function.
  cfg = Config;
}

// Gives each entry one step. The timeouts assume a call every 10 ms; a different period stretches
// or shortens them in proportion.
void kvo_EthArp_MainFunction(void) {
  if (cfg == nullptr) return;
  for (uint8 t = 0u; t < cfg->NumArpTbl_u8; ++t) {
    for (uint16 i = 0u; i < cfg->TableSizeMax_u16; ++i) Cycle(cfg->ArpSubConfig_past[t], i);
  }
}

Std_ReturnType kvo_EthArp_RxIndication(uint8 lCtrlIdx_u8, const uint8* lRxDataPtr, uint16 lRxDataLen_u16) {
  if (cfg == nullptr) {
    Report(kSidRxInd, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (lRxDataPtr == nullptr) {
    Report(kSidRxInd, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const kvo_EthArp_SubConfig_to* t = Table(lCtrlIdx_u8);
  if (t == nullptr) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  if (!Up(lCtrlIdx_u8)) return E_NOT_OK;
  // The length must be checked before the header is read: the last field used, the target IP
  // address, ends at byte 28.
  if (lRxDataLen_u16 < kArpLen) {
    Report(kSidRxInd, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const uint8* d = lRxDataPtr;
  if (vecu::ReadBe16(d) != 1u || vecu::ReadBe16(d + 2) != 0x0800u || d[4] != 6u || d[5] != 4u) return E_NOT_OK;
  // Our own frames come back on a bus that returns every broadcast to its
  // sender: they say nothing about other hosts.
  uint8 own[6];
  EthIf_GetPhysAddr(lCtrlIdx_u8, own);
  const uint8* sha = d + 8;
  if (memcmp(sha, own, sizeof own) == 0) return E_NOT_OK;
  const uint16 op = vecu::ReadBe16(d + 6);
  const uint32 spa = vecu::ReadBe32(d + 14);
  const uint32 tpa = vecu::ReadBe32(d + 24);
  // Conflicts come first because the normal path would store the sender as an ordinary resolved
  // neighbour, and a conflicting request would be answered.
  if (ConflictDetection(*t, spa, tpa, sha)) return E_OK;
  uint16 i = Find(*t, spa);
  const bool known = i < cfg->TableSizeMax_u16;
  // A known sender is refreshed by each packet, even one meant for another host. This is also how
  // the answer to our own request completes a pending entry.
  if (known) Update(*t, i, KVO_ETHARP_ENTRY_USED, spa, TCPIP_IPADDR_ASSIGNMENT_INVALID, sha);
  uint32 ownIp = 0u;
  uint32 mask = 0u;
  // An unknown sender gets an entry only if it addresses us, so broadcasts between other hosts do
  // not push out useful entries.
  if (TcpIp_GetIPv4AddrFrmCtrlIdx(lCtrlIdx_u8, &ownIp, &mask) == E_OK && tpa == ownIp) {
    if (!known) {
      i = Usable(*t);
      Update(*t, i, KVO_ETHARP_ENTRY_USED, spa, TCPIP_IPADDR_ASSIGNMENT_INVALID, sha);
    }
    // The reply is not sent here. The state makes Cycle send it on the next main-function call,
    // using the MAC address just stored.
    if (op == kOpRequest) t->ArpTable_past[i].procEntryState_en = KVO_ETHARP_RPLY_TO_BE_SENT;
  }
  return E_OK;
}

// Does not wait for an answer. On a miss it starts a resolution, returns a zeroed address, and the
// caller has to ask again later.
TcpIp_ReturnType kvo_EthArp_GetDestEthAddr(uint8 lCtrlIdx_u8, uint32 lDestIpAddr_u32, uint8* lDestEthAddr_au8) {
  if (cfg == nullptr) {
    Report(kSidGetDest, TCPIP_E_NOTINIT);
    return TCPIP_E_NOT_OK;
  }
  if (lDestEthAddr_au8 == nullptr) {
    Report(kSidGetDest, TCPIP_E_PARAM_POINTER);
    return TCPIP_E_NOT_OK;
  }
  const kvo_EthArp_SubConfig_to* t = Checked(kSidGetDest, lCtrlIdx_u8);
  if (t == nullptr) return TCPIP_E_NOT_OK;
  const uint16 i = Find(*t, lDestIpAddr_u32);
  if (i < cfg->TableSizeMax_u16) {
    const kvo_EthArp_ArpTable_tst& e = t->ArpTable_past[i];
    // An entry that still owes a reply already holds the MAC address of the asking host, so it is
    // as usable as a resolved one.
    if (e.procEntryState_en == KVO_ETHARP_ENTRY_USED || e.procEntryState_en == KVO_ETHARP_RPLY_TO_BE_SENT) {
      memcpy(lDestEthAddr_au8, e.destHwAddr_au8, sizeof e.destHwAddr_au8);
      return TCPIP_OK;
    }
    if (e.procEntryState_en == KVO_ETHARP_CONFLICT_DETECTED) return TCPIP_E_NOT_OK;
    // A resolution already under way is left untouched, so repeated calls neither restart its
    // timer nor take a second entry.
    memset(lDestEthAddr_au8, 0, 6);
    return TCPIP_E_ARP_CACHE_MISS;
  }
  memset(lDestEthAddr_au8, 0, 6);
  const uint16 u = Usable(*t);
  Update(*t, u, KVO_ETHARP_REQ_TO_BE_SENT, lDestIpAddr_u32, TCPIP_IPADDR_ASSIGNMENT_INVALID, nullptr);
  // A new resolution gets all its requests, whatever the entry did before.
  t->ArpTable_past[u].procTxFrameCnt_u16 = 0u;
  return TCPIP_E_ARP_CACHE_MISS;
}

TcpIp_ReturnType kvo_EthArp_UpdateArpTable(uint8 lCtrlIdx_u8, const uint8* lSrcEthAddr_au8, uint32 lSrcIpAddr_u32) {
  if (cfg == nullptr) {
    Report(kSidUpdate, TCPIP_E_NOTINIT);
    return TCPIP_E_NOT_OK;
  }
  if (lSrcEthAddr_au8 == nullptr) {
    Report(kSidUpdate, TCPIP_E_PARAM_POINTER);
    return TCPIP_E_NOT_OK;
  }
  const kvo_EthArp_SubConfig_to* t = Checked(kSidUpdate, lCtrlIdx_u8);
  if (t == nullptr) return TCPIP_E_NOT_OK;
  uint16 i = Find(*t, lSrcIpAddr_u32);
  if (i < cfg->TableSizeMax_u16) {
    // A recorded conflict must survive until Cycle has passed it on; overwriting it would lose the
    // report.
    if (t->ArpTable_past[i].procEntryState_en == KVO_ETHARP_CONFLICT_DETECTED) return TCPIP_E_NOT_OK;
  } else {
    i = Usable(*t);
  }
  Update(*t, i, KVO_ETHARP_ENTRY_USED, lSrcIpAddr_u32, TCPIP_IPADDR_ASSIGNMENT_INVALID, lSrcEthAddr_au8);
  return TCPIP_OK;
}

Std_ReturnType kvo_EthArp_ReadArpTable(uint8 EthIfCtrlIdx_u8, const uint8* ArpTable_cpu8,
                                       const uint16* NumberEntries_cpu16) {
  if (cfg == nullptr) {
    Report(kSidRead, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (ArpTable_cpu8 == nullptr || NumberEntries_cpu16 == nullptr) {
    Report(kSidRead, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  // The count is input and output: capacity in records on entry, records written on return.
  if (*NumberEntries_cpu16 == 0u) {
    Report(kSidRead, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const kvo_EthArp_SubConfig_to* t = Checked(kSidRead, EthIfCtrlIdx_u8);
  if (t == nullptr) return E_NOT_OK;
  // The caller's buffer and count are written although declared constant.
  uint8* out = const_cast<uint8*>(ArpTable_cpu8);
  uint16 n = 0u;
  for (uint16 i = 0u; i < cfg->TableSizeMax_u16 && n < *NumberEntries_cpu16; ++i) {
    const kvo_EthArp_ArpTable_tst& e = t->ArpTable_past[i];
    // Entries in other states have no confirmed MAC address to report.
    if (e.procEntryState_en != KVO_ETHARP_ENTRY_USED && e.procEntryState_en != KVO_ETHARP_RPLY_TO_BE_SENT) continue;
    // Records are packed without gaps. The third one (n = 2) starts at byte 46, with its IP
    // address at 47 and its MAC address at 63; the bytes not filled stay zero.
    uint8* r = out + static_cast<uint32>(n) * kRecordLen;
    memset(r, 0, kRecordLen);
    vecu::WriteBe32(r + 1, e.destIpAddr_u32);
    memcpy(r + 17, e.destHwAddr_au8, 6);
    ++n;
  }
  *const_cast<uint16*>(NumberEntries_cpu16) = n;
  return E_OK;
}

// Drops everything for the controller, including requests and replies not yet sent and conflicts
// not yet passed on.
void kvo_EthArp_CleanArpTable(uint8 EthIfCtrlIdxCurr_u8) {
  const kvo_EthArp_SubConfig_to* t = Checked(kSidClean, EthIfCtrlIdxCurr_u8);
  if (t == nullptr) return;
  for (uint16 i = 0u; i < cfg->TableSizeMax_u16; ++i) Clean(t->ArpTable_past[i]);
}

// Gives the capacity of one controller's table, not the number of entries in use.
Std_ReturnType kvo_EthArp_GetArpTablesize(uint16* Size) {
  if (cfg == nullptr) {
    Report(kSidTableSize, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (Size == nullptr) {
    Report(kSidTableSize, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *Size = cfg->TableSizeMax_u16;
  return E_OK;
}

Std_ReturnType kvo_EthArp_SendArpFrame(uint8 lCtrlIdx_u8, uint16 lIndexTable_u16, uint32 lDestIPv4Addr_u32,
                                       const uint8* lDestEthAddr_au8, uint8 lTypeFrame_u8) {
  if (cfg == nullptr) {
    Report(kSidSend, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  // Only a request uses the index, but it is checked for each frame type, so callers without an
  // entry must still pass a valid one, such as 0.
  if (lIndexTable_u16 >= cfg->TableSizeMax_u16) {
    Report(kSidSend, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const kvo_EthArp_SubConfig_to* t = Checked(kSidSend, lCtrlIdx_u8);
  if (t == nullptr || !Up(lCtrlIdx_u8)) return E_NOT_OK;
  // A probe is sent before the host owns an address, so it must come before the own-address
  // lookup. Its sender IP is 0, it needs no MAC address from the caller, and it leaves the table
  // unchanged.
  if (lTypeFrame_u8 == KVO_ETHARP_FRAME_PROBE) {
    return Send(*t, kOpRequest, 0u, nullptr, lDestIPv4Addr_u32, kBroadcastMac);
  }
  if (lDestEthAddr_au8 == nullptr) {
    Report(kSidSend, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  uint32 own = 0u;
  uint32 mask = 0u;
  if (TcpIp_GetIPv4AddrFrmCtrlIdx(lCtrlIdx_u8, &own, &mask) != E_OK) return E_NOT_OK;
  if (lTypeFrame_u8 == KVO_ETHARP_FRAME_REPLY) {
    // The reply goes straight to the asking host, whose MAC address is both target field and frame
    // destination.
    return Send(*t, kOpReply, own, lDestEthAddr_au8, lDestIPv4Addr_u32, lDestEthAddr_au8);
  }
  if (lTypeFrame_u8 != KVO_ETHARP_FRAME_REQUEST) {
    Report(kSidSend, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const Std_ReturnType r = Send(*t, kOpRequest, own, nullptr, lDestIPv4Addr_u32, kBroadcastMac);
  // The entry waits for an answer only once the request is out. The request counter is left to
  // Cycle.
  if (r == E_OK) {
    kvo_EthArp_ArpTable_tst& e = t->ArpTable_past[lIndexTable_u16];
    e.procEntryState_en = KVO_ETHARP_RPLY_PENDING;
    e.destIpAddr_u32 = lDestIPv4Addr_u32;
    e.procTimeOutEntryCnt_u32 = 0u;
  }
  return r;
}

// Announces an address by a broadcast request with the same address as sender and target. The
// address comes from the caller, so it need not be assigned to the controller yet, and no table
// entry changes.
Std_ReturnType kvo_EthArp_SendArpGratuitousFrame(uint8 lCtrlIdx_u8, uint32 lSrcIPv4Addr_u32) {
  const kvo_EthArp_SubConfig_to* t = Checked(kSidGratuitous, lCtrlIdx_u8);
  if (t == nullptr || !Up(lCtrlIdx_u8)) return E_NOT_OK;
  return Send(*t, kOpRequest, lSrcIPv4Addr_u32, nullptr, lSrcIPv4Addr_u32, kBroadcastMac);
}
