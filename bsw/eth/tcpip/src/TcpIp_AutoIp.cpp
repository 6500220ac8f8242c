// IPv4 link-local addressing: a candidate in 169.254.1.0 to 169.254.254.255
// derived from the controller's MAC address, probed and announced with ARP,
// reported to the address management, defended once against a conflict, and
// replaced by the next candidate after a lost one. All times count calls of
// the main function (10 ms).
#include "Det.h"
#include "EthIf.h"
#include "TcpIp_Priv.h"

namespace {
constexpr uint8 kInstance = 176u;
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidStart = 2u;
constexpr uint8 kSidStop = 3u;
constexpr uint8 kSidConflict = 4u;
constexpr uint8 kSidGetAddr = 5u;
constexpr uint8 kSidAllocBase = 6u;
constexpr uint32 kLinkLocalNet = 0xA9FE0000u;  // 169.254.0.0
constexpr uint32 kFirstUsable = 0xA9FE0100u;  // 169.254.1.0
constexpr uint32 kLastUsable = 0xA9FEFEFFu;  // 169.254.254.255
// Number of usable addresses, 254 * 256 = 65024, so adding or subtracting it moves a value from
// just outside the range to the other end.
constexpr uint32 kWrap = 0xFE00u;
constexpr uint32 kNetmask = 0xFFFF0000u;
constexpr uint32 kDefenceWindow = 1000u;  // 10 s
constexpr uint32 kRateLimitWait = 6000u;  // 60 s once more than 10 conflicts occurred
constexpr uint8 kMaxConflicts = 10u;

// Null until kvo_EthAutoIp_Init has prepared all tables; the lookups report an error and the main
// function does nothing before that.
const kvo_EthAutoIp_Config_to* cfg = nullptr;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

const kvo_EthAutoIp_SubConfig_tst* ByLocal(uint8 sid, TcpIp_LocalAddrIdType id) {
  if (cfg == nullptr) {
    Report(sid, TCPIP_E_NOTINIT);
    return nullptr;
  }
  for (uint8 i = 0u; i < cfg->procConfigured_u8; ++i) {
    if (cfg->subConfig_cst[i].localAddrId_tu8 == id) return &cfg->subConfig_cst[i];
  }
  Report(sid, TCPIP_E_INV_ARG);
  return nullptr;
}

const kvo_EthAutoIp_SubConfig_tst* ByCtrl(uint8 sid, uint8 ctrl) {
  if (cfg == nullptr) {
    Report(sid, TCPIP_E_NOTINIT);
    return nullptr;
  }
  for (uint8 i = 0u; i < cfg->procConfigured_u8; ++i) {
    if (cfg->subConfig_cst[i].ctrlIdx_u8 == ctrl) return &cfg->subConfig_cst[i];
  }
  Report(sid, TCPIP_E_INV_ARG);
  return nullptr;
}

// The same value every time for a given MAC address.
uint32 RandomTime(const kvo_EthAutoIP_Table_tst& t) {
  const uint8* m = t.srcHwAddr_au8;
  return (static_cast<uint32>(m[5]) << 24) | (static_cast<uint32>(m[3]) << 16) | (static_cast<uint32>(m[2]) << 8) |
         m[4];
}

// Sends the machine back to INIT. The count of tried addresses and the expired start-up delay are
// kept, so after a conflict the next candidate is picked without waiting out that delay again.
void Restart(const kvo_EthAutoIp_SubConfig_tst& s) {
  kvo_EthAutoIP_Table_tst& t = *s.autoIpTable_pst;
  EthIf_GetPhysAddr(s.ctrlIdx_u8, t.srcHwAddr_au8);
  t.timeToWait_u32 = 0u;
  t.entryState_en = KVO_ETHAUTOIP_STATE_INIT;
  t.autoIpState_en = TCPIP_IPADDR_STATE_INIT;
}

void CreateIpAddr(kvo_EthAutoIP_Table_tst& t) {
  const uint32 c = t.triedLocalLinkIpAddr_u8;
  uint32 a = 0u;
  if (t.baseIpStatus_b != FALSE) {
    a = t.localLinkIpAddr_u32 + c;
  } else {
    const uint32 low = (static_cast<uint32>(t.srcHwAddr_au8[5]) * 256u + t.srcHwAddr_au8[4] + 256u + c) & 0xFFFFu;
    a = kLinkLocalNet | low;
  }
  if (a < kFirstUsable) {
    a += kWrap;
  } else if (a > kLastUsable) {
    a -= kWrap;
  }
  t.localLinkIpAddr_u32 = a;
}

// Reports the address held in the table, so it must run before that field is cleared or replaced.
// The netmask is filled in only for an assignment.
void Tell(const kvo_EthAutoIp_SubConfig_tst& s, TcpIp_IpAddrStateType st) {
  const kvo_EthAutoIP_Table_tst& t = *s.autoIpTable_pst;
  TcpIp_IPv4AddrParamType_tst p = {t.localLinkIpAddr_u32, 0u, 0u};
  if (st == TCPIP_IPADDR_STATE_ASSIGNED) p.AsgnedNetMask_u32 = kNetmask;
  TcpIp_LocalIpAddrAssignmentChg(s.localAddrId_tu8, st, &p, s.assignmentMethod_en);
}

void Conflict(const kvo_EthAutoIp_SubConfig_tst& s) {
  kvo_EthAutoIP_Table_tst& t = *s.autoIpTable_pst;
  // The count stops at 255. If it wrapped to 0, the rate limit would be lifted and the first
  // candidate tried again.
  if (t.triedLocalLinkIpAddr_u8 < 0xFFu) ++t.triedLocalLinkIpAddr_u8;
  Restart(s);
}

// One main-function step of the link-local address machine: waits out the
// start-up delay, picks an address, probes it with ARP at random intervals
// (rate-limited after repeated conflicts), then announces it, reporting it
// assigned with the first announcement. STOP gives the address up.
void Step(const kvo_EthAutoIp_SubConfig_tst& s) {
  kvo_EthAutoIP_Table_tst& t = *s.autoIpTable_pst;
  switch (t.entryState_en) {
    case KVO_ETHAUTOIP_STATE_INIT:
      if (t.initTimeOut_u32 < cfg->initTimeout_u32) {
        ++t.initTimeOut_u32;
        break;
      }
      CreateIpAddr(t);
      t.sentArpFrameCnt_u8 = 0u;
      // The first probe is delayed by a value below probeWait_u32, so that hosts with different
      // MAC addresses tend not to probe together: a RandomTime of 42 with a limit of 100 waits 42
      // calls. From the eleventh conflict on, the wait is 6000 calls.
      t.timeToWait_u32 =
          t.triedLocalLinkIpAddr_u8 > kMaxConflicts ? kRateLimitWait : RandomTime(t) % t.probeWait_u32;
      t.entryState_en = KVO_ETHAUTOIP_STATE_PROBING;
      // From here on ARP treats a packet from this address, or a probe for it, as a conflict.
      t.autoIpState_en = TCPIP_IPADDR_STATE_UNASSIGNED;
      break;
    case KVO_ETHAUTOIP_STATE_PROBING:
      // If sending fails, the wait stays at zero and the probe is tried again on the next call
      // without being counted.
      if (t.timeToWait_u32 != 0u) {
        --t.timeToWait_u32;
      } else if (kvo_EthArp_SendArpFrame(s.ctrlIdx_u8, 0u, t.localLinkIpAddr_u32, nullptr, KVO_ETHARP_FRAME_PROBE) ==
                 E_OK) {
        ++t.sentArpFrameCnt_u8;
        // With limits 100 and 200 and a RandomTime of 42 the next probe follows after 142 calls.
        // Equal limits must skip the modulo, which would divide by zero.
        t.timeToWait_u32 = t.probeMax_u32 > t.probeMin_u32
                               ? t.probeMin_u32 + RandomTime(t) % (t.probeMax_u32 - t.probeMin_u32)
                               : t.probeMin_u32;
        if (t.sentArpFrameCnt_u8 >= t.probeNum_u8) {
          t.entryState_en = KVO_ETHAUTOIP_STATE_ANNOUNCING;
          t.sentArpFrameCnt_u8 = 0u;
          // Replaces the probe interval after the last probe, leaving time for a late answer
          // before the address is claimed.
          t.timeToWait_u32 = t.announceWait_u32;
        }
      }
      break;
    case KVO_ETHAUTOIP_STATE_ANNOUNCING:
      // The defence window also runs during announcing, because the address is already in use
      // after the first announcement.
      if (t.lastConflict_u32 != 0u) --t.lastConflict_u32;
      if (t.timeToWait_u32 != 0u) {
        --t.timeToWait_u32;
      } else if (kvo_EthArp_SendArpGratuitousFrame(s.ctrlIdx_u8, t.localLinkIpAddr_u32) == E_OK) {
        // Only the first successful announcement reports the address; the later ones merely repeat
        // it on the network.
        if (t.sentArpFrameCnt_u8 == 0u) {
          Tell(s, TCPIP_IPADDR_STATE_ASSIGNED);
          t.autoIpState_en = TCPIP_IPADDR_STATE_ASSIGNED;
        }
        ++t.sentArpFrameCnt_u8;
        t.timeToWait_u32 = t.announceInterval_u32;
        if (t.sentArpFrameCnt_u8 >= t.announceNum_u8) {
          t.entryState_en = KVO_ETHAUTOIP_STATE_BOUND;
          t.sentArpFrameCnt_u8 = 0u;
          t.timeToWait_u32 = 0u;
        }
      }
      break;
    case KVO_ETHAUTOIP_STATE_BOUND:
      if (t.lastConflict_u32 != 0u) --t.lastConflict_u32;
      break;
    case KVO_ETHAUTOIP_STATE_STOP:
      // An address that was still being probed was never reported, so there is nothing to take
      // back. The report must precede the clearing of the address below.
      if (t.autoIpState_en == TCPIP_IPADDR_STATE_ASSIGNED) Tell(s, TCPIP_IPADDR_STATE_UNASSIGNED);
      t.sentArpFrameCnt_u8 = 0u;
      t.lastConflict_u32 = 0u;
      t.timeToWait_u32 = 0u;
      t.initTimeOut_u32 = 0u;
      t.localLinkIpAddr_u32 = 0u;
      // Frees the base address setting, so kvo_EthAutoIp_AllocBaseIpAddr can supply a new one
      // before the next start.
      t.baseIpStatus_b = FALSE;
      t.autoIpState_en = TCPIP_IPADDR_STATE_INIT;
      // OFF is the state from which kvo_EthAutoIp_Start begins again, with the full start-up
      // delay.
      t.entryState_en = KVO_ETHAUTOIP_STATE_OFF;
      break;
    default:
      break;
  }
}
}  // namespace

void kvo_EthAutoIp_Init(const kvo_EthAutoIp_Config_to* Config) {
  if (Config == nullptr) {
    Report(kSidInit, TCPIP_E_PARAM_POINTER);
    return;
  }
  for (uint8 i = 0u; i < Config->procConfigured_u8; ++i) {
    const kvo_EthAutoIp_SubConfig_tst& s = Config->subConfig_cst[i];
    kvo_EthAutoIP_Table_tst& t = *s.autoIpTable_pst;
    t = kvo_EthAutoIP_Table_tst{};
    t.entryState_en = KVO_ETHAUTOIP_STATE_OFF;
    t.autoIpState_en = TCPIP_IPADDR_STATE_INIT;
    t.baseIpStatus_b = FALSE;
    // The DoIP method uses one probe and one announcement instead of three and two, with fixed
    // waits of 100 calls (1 s) after them, so the address is available sooner.
    const bool doip = s.assignmentMethod_en == TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP;
    t.probeWait_u32 = 100u;
    t.probeMin_u32 = 100u;
    t.probeMax_u32 = doip ? 100u : 200u;
    t.probeNum_u8 = doip ? 1u : 3u;
    t.announceNum_u8 = doip ? 1u : 2u;
    t.announceInterval_u32 = doip ? 100u : 200u;
    t.announceWait_u32 = doip ? 100u : 200u;
  }
  cfg = Config;
}

Std_ReturnType kvo_EthAutoIp_Start(TcpIp_LocalAddrIdType LocalAddrId) {
  const kvo_EthAutoIp_SubConfig_tst* s = ByLocal(kSidStart, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  // Starting again while an address is being probed or used changes nothing and still returns
  // E_OK.
  if (s->autoIpTable_pst->entryState_en == KVO_ETHAUTOIP_STATE_OFF) Restart(*s);
  return E_OK;
}

Std_ReturnType kvo_EthAutoIp_Stop(TcpIp_LocalAddrIdType LocalAddrId) {
  const kvo_EthAutoIp_SubConfig_tst* s = ByLocal(kSidStop, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  // Only requests the stop. The next main-function step reports the loss of the address and clears
  // the table.
  s->autoIpTable_pst->entryState_en = KVO_ETHAUTOIP_STATE_STOP;
  return E_OK;
}

// Called by the ARP cycle for a recorded conflict. While no candidate has been chosen yet, the
// state is INIT and the call has no effect.
Std_ReturnType kvo_EthAutoIp_IpConflictDetected(uint8 lCtrlIdx_u8) {
  const kvo_EthAutoIp_SubConfig_tst* s = ByCtrl(kSidConflict, lCtrlIdx_u8);
  if (s == nullptr) return E_NOT_OK;
  kvo_EthAutoIP_Table_tst& t = *s->autoIpTable_pst;
  if (t.autoIpState_en == TCPIP_IPADDR_STATE_ASSIGNED) {
    // The first conflict is answered by one announcement and opens a window of 1000 calls. Another
    // within that window gives the address up.
    if (t.lastConflict_u32 == 0u) {
      (void)kvo_EthArp_SendArpGratuitousFrame(s->ctrlIdx_u8, t.localLinkIpAddr_u32);
      t.lastConflict_u32 = kDefenceWindow;
    } else {
      // The loss is reported while the table still holds the lost address; the next candidate is
      // worked out in a later step.
      Tell(*s, TCPIP_IPADDR_STATE_UNASSIGNED);
      Conflict(*s);
    }
  } else if (t.autoIpState_en == TCPIP_IPADDR_STATE_UNASSIGNED) {
    // A candidate still being probed is replaced without a report, since nobody was told about it.
    Conflict(*s);
  }
  return E_OK;
}

// ARP uses this address and state to judge received packets, so both outputs are required.
Std_ReturnType kvo_EthAutoIp_GetIpAddress(uint8 lCtrlIdx_u8, uint32* lLocalIpAddress_pu32,
                                          TcpIp_IpAddrStateType* lCurrentIpState_pen) {
  const kvo_EthAutoIp_SubConfig_tst* s = ByCtrl(kSidGetAddr, lCtrlIdx_u8);
  if (s == nullptr) return E_NOT_OK;
  if (lLocalIpAddress_pu32 == nullptr || lCurrentIpState_pen == nullptr) {
    Report(kSidGetAddr, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *lLocalIpAddress_pu32 = s->autoIpTable_pst->localLinkIpAddr_u32;
  *lCurrentIpState_pen = s->autoIpTable_pst->autoIpState_en;
  return E_OK;
}

Std_ReturnType kvo_EthAutoIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType LocalAddrId, uint32 BaseAddr) {
  const kvo_EthAutoIp_SubConfig_tst* s = ByLocal(kSidAllocBase, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  kvo_EthAutoIP_Table_tst& t = *s->autoIpTable_pst;
  // A base address can be set once; it stays until the machine is stopped or initialised again.
  // CreateIpAddr then starts from it instead of from the MAC address.
  if (t.baseIpStatus_b != FALSE) return E_NOT_OK;
  t.localLinkIpAddr_u32 = BaseAddr;
  t.baseIpStatus_b = TRUE;
  return E_OK;
}

// Moves each configured address one step. All waits count these calls, so the period of 10 ms sets
// their real length.
void kvo_EthAutoIp_MainFunction(void) {
  if (cfg == nullptr) return;
  for (uint8 i = 0u; i < cfg->procConfigured_u8; ++i) Step(cfg->subConfig_cst[i]);
}
