// Address management of the TCP/IP stack: the state of each Ethernet-interface
// controller, the assignment methods of each local address with their
// priorities, manual requests and releases, and the lookups the protocol
// parts use to find local addresses.
#include "EthIf.h"
#include "EthSM.h"
#include "SoAd.h"
#include "TcpIp_Priv.h"

namespace {
// Decides which address each local address uses and when a controller is online. Requests only
// leave marks, a wanted controller state or a bit per assignment method, and TcpIp_StateMachine
// acts on them in the next cycle by starting or stopping methods. Methods report back through
// TcpIp_LocalIpAddrAssignmentChg, which weighs priorities, updates the address record, ends
// sockets on the old address and informs SoAd and EthSM. The lookups further down read the same
// records and states. The configuration pointer must be set and TcpIp_AddrInit run before the
// state machine is used.
constexpr uint8 kSidRequestComMode = 0x09u;
constexpr uint8 kSidRequestAssign = 0x0Au;
constexpr uint8 kSidRelease = 0x0Bu;
constexpr uint8 kSidAssignChg = 0x1Bu;
constexpr uint8 kSidSubnetChk = 0x21u;
constexpr uint8 kSidChkCom = 0x22u;
constexpr uint8 kSidAsgnMeth = 0x28u;
constexpr uint8 kSidSrcAddr = 0x29u;
constexpr uint8 kSidAddrFrmCtrl = 0x2Cu;
constexpr uint8 kSidLocalForRx = 0x2Du;
constexpr uint8 kSidNetMask = 0x2Eu;
constexpr uint8 kSidValidity = 0x2Fu;
constexpr uint8 kSidFramePrio = 0x36u;
constexpr uint8 kSidProperties = 0x39u;
// Marks a record without an address. Smaller numbers win, so 255 loses to every configured
// priority below it.
constexpr uint8 kNoPrio = 255u;

// The state a controller is in. It is changed by the state machine and by address reports, not
// directly by a mode request.
TcpIp_StateType ctrlSt[TCPIP_NUM_ETHIF_CTRL];
// The state last asked for through TcpIp_RequestComMode. Comparing it with ctrlSt tells the state
// machine which transition is due.
TcpIp_StateType ctrlReqSt[TCPIP_NUM_ETHIF_CTRL];

uint8 NumLocal() { return TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8; }
const TcpIp_LocalAddrConfig_to& Local(TcpIp_LocalAddrIdType id) {
  return TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[id];
}
TcpIp_CurrAsgnedAddr_tst& Curr(TcpIp_LocalAddrIdType id) { return *Local(id).CurrAsgnedAddr_pst; }
// The method field, not the address value, tells whether an address is present. ClearRecord
// therefore has to reset the method.
bool HasAddr(TcpIp_LocalAddrIdType id) { return Curr(id).CurrAsgnedAddrMeth_en != TCPIP_IPADDR_ASSIGNMENT_INVALID; }
bool IsLinkLocalMeth(TcpIp_IpAddrAssignmentType m) {
  return m == TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL || m == TCPIP_IPADDR_ASSIGNMENT_LINKLOCAL_DOIP;
}

// Leaves ReqAddrAssgnMeth_u8 alone, so requests still waiting survive the loss of an address.
// Callers that want them gone clear the mask themselves.
void ClearRecord(TcpIp_CurrAsgnedAddr_tst& c) {
  c.CurrAsgnedAddrMeth_en = TCPIP_IPADDR_ASSIGNMENT_INVALID;
  c.CurrAsgnedIpAddr_u32 = 0u;
  c.CurrAsgnedDflRtr_u32 = 0u;
  c.CurrAsgnedNetMask_u32 = 0u;
  c.CurrAsgnedAddrPrio_u8 = kNoPrio;
}

// Init and id checks of the lookups.
bool LookupOk(uint8 sid, TcpIp_LocalAddrIdType id, const void* out) {
  if (TcpIp_CurrConfig_pco == nullptr) {
    TcpIp_Report(sid, TCPIP_E_NOTINIT);
    return false;
  }
  if (id >= NumLocal()) {
    TcpIp_Report(sid, TCPIP_E_INV_ARG);
    return false;
  }
  if (out == nullptr) {
    TcpIp_Report(sid, TCPIP_E_PARAM_POINTER);
    return false;
  }
  return true;
}

// The first local address on the controller that is unicast and has an
// address; NumLocal() when there is none.
TcpIp_LocalAddrIdType FirstUnicast(uint8 ctrl) {
  // Without a configuration there is no NumLocal() to return, so the callers test the pointer
  // again before comparing the id with it.
  if (TcpIp_CurrConfig_pco == nullptr) return 0u;
  TcpIp_LocalAddrIdType id = 0u;
  for (; id < NumLocal(); ++id) {
    const TcpIp_LocalAddrConfig_to& l = Local(id);
    if (l.EthIfCtrlRef_u8 == ctrl && l.IpAddressType_en == TCPIP_UNICAST && HasAddr(id)) break;
  }
  return id;
}

// Static addressing has nothing running and is left alone. A method that loses its address by
// stopping reports this through TcpIp_LocalIpAddrAssignmentChg.
void StopMethod(TcpIp_LocalAddrIdType id, TcpIp_IpAddrAssignmentType m) {
  if (IsLinkLocalMeth(m)) {
    (void)kvo_EthAutoIp_Stop(id);
  } else if (m == TCPIP_IPADDR_ASSIGNMENT_DHCP) {
    (void)kvo_EthDHCP_Stop(id);
  }
}

// Derives the filter address from the static record, not from the current one. Adding and removing
// must see the same value; this holds because a new manual request is refused while an address of
// equal or better priority is in use.
void MulticastMac(TcpIp_LocalAddrIdType id, uint8* mac) {
  kvo_EthIPv4_GetIPMulticastDestEthAddr(Local(id).StaticIpAddr_pst->AsgnedIpAddr_u32, mac);
}

// Starts the automatic methods and those with a request bit. With methods 0 (automatic) and 1
// (manual, requested) the mask becomes 3 and both are started; each successful start clears its
// own bit. Several methods may run side by side, and Assigned sorts them out by priority when they
// report.
void InitiateIpAssgn(TcpIp_LocalAddrIdType id) {
  const TcpIp_LocalAddrConfig_to& l = Local(id);
  TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  // A running DHCP address is given up first. The request bits stay set, so the state machine
  // comes back here in a later cycle and starts the methods then.
  if (c.CurrAsgnedAddrMeth_en == TCPIP_IPADDR_ASSIGNMENT_DHCP) {
    (void)kvo_EthDHCP_Stop(id);
    return;
  }
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8; ++i) {
    const TcpIp_AddrAssignment_tst& m = l.AddrAsgnment_pcst[i];
    // One bit per table index in an 8-bit mask, so a local address can have at most eight methods.
    const uint8 bit = static_cast<uint8>(1u << i);
    if (m.AddrAsgnmentTrig_en == TCPIP_AUTOMATIC) c.ReqAddrAssgnMeth_u8 |= bit;
    if ((c.ReqAddrAssgnMeth_u8 & bit) == 0u) continue;
    Std_ReturnType r = E_NOT_OK;
    if (IsLinkLocalMeth(m.AddrAsgnmentMeth_en)) {
      r = kvo_EthAutoIp_Start(id);
    } else if (m.AddrAsgnmentMeth_en == TCPIP_IPADDR_ASSIGNMENT_DHCP) {
      r = kvo_EthDHCP_Start(id);
    } else if (m.AddrAsgnmentMeth_en == TCPIP_IPADDR_ASSIGNMENT_STATIC) {
      r = E_OK;
      // The controller must accept the group's hardware address before the address is reported as
      // assigned. If the filter update fails, nothing is reported and the bit stays set.
      if (l.IpAddressType_en == TCPIP_MULTICAST) {
        uint8 mac[6];
        MulticastMac(id, mac);
        r = EthIf_UpdatePhysAddrFilter(l.EthIfCtrlRef_u8, mac, ETH_ADD_TO_FILTER);
      }
      if (r == E_OK) {
        // Static assignment completes inside this call: the record is filled and the controller
        // may already be online when it returns, which the state machine has to allow for.
        TcpIp_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_ASSIGNED, l.StaticIpAddr_pst,
                                       TCPIP_IPADDR_ASSIGNMENT_STATIC);
      }
    }
    // A failed start keeps its bit and is tried again next cycle.
    if (r == E_OK) c.ReqAddrAssgnMeth_u8 &= static_cast<uint8>(~bit);
  }
}

// Abandons a start before any address came up: all methods are stopped and pending requests are
// dropped, so nothing restarts on its own. SoAd and EthSM are not informed from here.
void StTransStartUpToOffline(TcpIp_LocalAddrIdType id) {
  const TcpIp_LocalAddrConfig_to& l = Local(id);
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8; ++i) StopMethod(id, l.AddrAsgnment_pcst[i].AddrAsgnmentMeth_en);
  ClearRecord(*l.CurrAsgnedAddr_pst);
  l.CurrAsgnedAddr_pst->ReqAddrAssgnMeth_u8 = 0u;
  ctrlSt[l.EthIfCtrlRef_u8] = TCPIP_STATE_OFFLINE;
  kvo_EthArp_CleanArpTable(l.EthIfCtrlRef_u8);
}

void Assigned(TcpIp_LocalAddrIdType id, const TcpIp_IPv4AddrParamType_tst& p, TcpIp_IpAddrAssignmentType meth) {
  const TcpIp_LocalAddrConfig_to& l = Local(id);
  TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  uint8 prio = kNoPrio;
  bool configured = false;
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8 && !configured; ++i) {
    if (l.AddrAsgnment_pcst[i].AddrAsgnmentMeth_en == meth) {
      prio = l.AddrAsgnment_pcst[i].AsgnmentPrio_u8;
      configured = true;
    }
  }
  // Only the methods of the address report for it: anything else is ignored.
  if (!configured || c.CurrAsgnedAddrPrio_u8 < prio) return;
  // SoAd is told that the old address is gone before the sockets are ended and the record is
  // rewritten, so it sees a clean change from one address to the next.
  SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_UNASSIGNED);
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8; ++i) {
    // Only methods with a larger number, hence lower priority, are stopped; better ones keep
    // running and may still take over. If a stop reports its address as lost, the record is
    // cleared on the way, and the lines below fill it again.
    if (l.AddrAsgnment_pcst[i].AsgnmentPrio_u8 > prio) StopMethod(id, l.AddrAsgnment_pcst[i].AddrAsgnmentMeth_en);
  }
  kvo_EthTcp_AbortByLocalAddrId(id);
  kvo_EthUdp_TerminateSocUsingLocalAddr(id);
  c.CurrAsgnedAddrMeth_en = meth;
  c.CurrAsgnedAddrPrio_u8 = prio;
  c.CurrAsgnedIpAddr_u32 = p.AsgnedIpAddr_u32;
  c.CurrAsgnedNetMask_u32 = p.AsgnedNetMask_u32;
  c.CurrAsgnedDflRtr_u32 = p.AsgnedDftRtr_u32;
  const uint8 ctrl = l.EthIfCtrlRef_u8;
  // Only the first address on a controller brings it online and informs EthSM. Further addresses
  // find it online already.
  if (ctrlSt[ctrl] == TCPIP_STATE_OFFLINE || ctrlSt[ctrl] == TCPIP_STATE_STARTUP) {
    ctrlSt[ctrl] = TCPIP_STATE_ONLINE;
    (void)EthSM_TcpIpModeIndication(ctrl, TCPIP_STATE_ONLINE);
  }
  // While the controller is on hold the address is stored but not announced. The state machine
  // announces it when the hold ends.
  if (ctrlSt[ctrl] != TCPIP_STATE_ONHOLD) SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_ASSIGNED);
}

void Unassigned(TcpIp_LocalAddrIdType id, TcpIp_IpAddrAssignmentType meth) {
  const TcpIp_LocalAddrConfig_to& l = Local(id);
  TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  // A late report from a method that does not own the current address must not remove it.
  if (meth != c.CurrAsgnedAddrMeth_en || meth == TCPIP_IPADDR_ASSIGNMENT_INVALID) return;
  const uint8 ctrl = l.EthIfCtrlRef_u8;
  // Both counts are taken before the record is cleared, so they include the address being lost.
  // With three addresses, two of them on this controller, total is 3 and onCtrl is 2: only this
  // address's sockets end and the controller stays up.
  uint8 total = 0u;
  uint8 onCtrl = 0u;
  for (TcpIp_LocalAddrIdType i = 0u; i < NumLocal(); ++i) {
    if (!HasAddr(i)) continue;
    ++total;
    if (Local(i).EthIfCtrlRef_u8 == ctrl) ++onCtrl;
  }
  // When the last address of the whole stack goes, the sockets of all local addresses are ended
  // instead of those of this one.
  const TcpIp_LocalAddrIdType which = total == 1u ? TCPIP_ALL_LOCAL_ADDR : id;
  kvo_EthTcp_AbortByLocalAddrId(which);
  kvo_EthUdp_TerminateSocUsingLocalAddr(which);
  ClearRecord(c);
  SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_UNASSIGNED);
  // The controller loses its last address and goes offline. No restart is needed here: if online
  // is still requested, the state machine sees the offline state and starts the methods again.
  if (onCtrl == 1u) {
    kvo_EthArp_CleanArpTable(ctrl);
    ctrlSt[ctrl] = TCPIP_STATE_OFFLINE;
    (void)EthSM_TcpIpModeIndication(ctrl, TCPIP_STATE_OFFLINE);
  } else if (ctrlReqSt[ctrl] != TCPIP_STATE_OFFLINE && l.IpAddressType_en == TCPIP_UNICAST) {
    // Other addresses keep the controller online, so the offline branch of the state machine would
    // not restart this one. The record is already cleared, so the DHCP branch at the top of
    // InitiateIpAssgn is not taken.
    InitiateIpAssgn(id);
  }
}

// Prefix 24 gives 0xFFFFFF00. Zero is handled apart because shifting a 32-bit value by 32 is
// undefined.
uint32 MaskOf(uint8 prefix) { return prefix == 0u ? 0u : (0xFFFFFFFFu << (32u - prefix)); }

// Addresses no method may use: 0.0.0.0, loopback, 240/4 and link-local.
bool Unusable(uint32 a) {
  return a == 0u || TcpIp_IsLoopback(a) != FALSE || TcpIp_IsReserved(a) != FALSE || TcpIp_IsLinkLocal(a) != FALSE;
}

// Checks and stores a manual static address. Returns the error to report,
// 0 when the address was taken.
uint8 TakeStatic(TcpIp_LocalAddrIdType id, const TcpIp_SockAddrType* addrPtr, uint8 prefix,
                 const TcpIp_SockAddrType* rtrPtr) {
  const TcpIp_LocalAddrConfig_to& l = Local(id);
  if (addrPtr == nullptr) return TCPIP_E_PARAM_POINTER;
  if (addrPtr->domain != TCPIP_AF_INET) return TCPIP_E_AFNOSUPPORT;
  const uint32 a = reinterpret_cast<const TcpIp_SockAddrInetType*>(addrPtr)->addr[0];
  if (Unusable(a)) return TCPIP_E_INV_ARG;
  // Written only after all checks of the branch have passed, so a refused request leaves the
  // previous static address untouched.
  TcpIp_IPv4AddrParamType_tst& st = *l.StaticIpAddr_pst;
  if (l.IpAddressType_en == TCPIP_MULTICAST) {
    if (TcpIp_IsMulticast(a) == FALSE) return TCPIP_E_INV_ARG;
    // A group address may be held by only one local address per controller. The same group on
    // another controller is allowed.
    for (TcpIp_LocalAddrIdType i = 0u; i < NumLocal(); ++i) {
      if (Local(i).EthIfCtrlRef_u8 == l.EthIfCtrlRef_u8 && HasAddr(i) && Curr(i).CurrAsgnedIpAddr_u32 == a) {
        return TCPIP_E_ADDRINUSE;
      }
    }
    st.AsgnedIpAddr_u32 = a;
    st.AsgnedNetMask_u32 = 0u;
    st.AsgnedDftRtr_u32 = 0u;
    return 0u;
  }
  // At least two host addresses must remain, so 30 is the longest prefix. Of the four addresses in
  // a /30, one is the network and one the broadcast address.
  if (prefix < 1u || prefix > 30u || TcpIp_IsMulticast(a) != FALSE) return TCPIP_E_INV_ARG;
  const uint32 mask = MaskOf(prefix);
  const uint32 net = a & mask;
  const uint32 bcast = net | ~mask;
  if (a == net || a == bcast) return TCPIP_E_INV_ARG;
  uint32 rtr = 0u;
  if (rtrPtr != nullptr) {
    if (rtrPtr->domain != TCPIP_AF_INET) return TCPIP_E_AFNOSUPPORT;
    rtr = reinterpret_cast<const TcpIp_SockAddrInetType*>(rtrPtr)->addr[0];
    if ((rtr & mask) != net || rtr == a || rtr == net || rtr == bcast || Unusable(rtr) ||
        TcpIp_IsMulticast(rtr) != FALSE) {
      return TCPIP_E_INV_ARG;
    }
  }
  st.AsgnedIpAddr_u32 = a;
  st.AsgnedNetMask_u32 = mask;
  st.AsgnedDftRtr_u32 = rtr;
  return 0u;
}
}  // namespace

void TcpIp_AddrInit(void) {
  for (TcpIp_LocalAddrIdType i = 0u; i < NumLocal(); ++i) {
    ClearRecord(Curr(i));
    Curr(i).ReqAddrAssgnMeth_u8 = 0u;
  }
  for (uint8 c = 0u; c < TCPIP_NUM_ETHIF_CTRL; ++c) {
    ctrlSt[c] = TCPIP_STATE_OFFLINE;
    ctrlReqSt[c] = TCPIP_STATE_OFFLINE;
  }
}

void TcpIp_StateMachine(void) {
  TcpIp_StateType s[TCPIP_NUM_ETHIF_CTRL];
  // Decisions use the states from the start of the cycle. Otherwise the first local address to
  // change a shared controller would hide the transition from the other addresses on it.
  for (uint8 c = 0u; c < TCPIP_NUM_ETHIF_CTRL; ++c) s[c] = ctrlSt[c];
  for (TcpIp_LocalAddrIdType id = 0u; id < NumLocal(); ++id) {
    const uint8 ctrl = Local(id).EthIfCtrlRef_u8;
    if (ctrl >= TCPIP_NUM_ETHIF_CTRL) continue;
    const TcpIp_StateType st = s[ctrl];
    const TcpIp_StateType req = ctrlReqSt[ctrl];
    if (req == TCPIP_STATE_ONLINE && (st == TCPIP_STATE_OFFLINE || Curr(id).ReqAddrAssgnMeth_u8 != 0u)) {
      // Looks at the live state, not the snapshot: an earlier address on this controller may have
      // brought it to startup, or even online with a static address, and must not be set back.
      if (ctrlSt[ctrl] == TCPIP_STATE_OFFLINE) ctrlSt[ctrl] = TCPIP_STATE_STARTUP;
      InitiateIpAssgn(id);
    } else if (st == TCPIP_STATE_STARTUP && req == TCPIP_STATE_OFFLINE) {
      StTransStartUpToOffline(id);
    } else if (st == TCPIP_STATE_ONLINE && req == TCPIP_STATE_ONHOLD) {
      if (HasAddr(id)) {
        ctrlSt[ctrl] = TCPIP_STATE_ONHOLD;
        SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_ONHOLD);
      }
    } else if (st == TCPIP_STATE_ONHOLD && req == TCPIP_STATE_ONLINE) {
      if (HasAddr(id)) {
        ctrlSt[ctrl] = TCPIP_STATE_ONLINE;
        SoAd_LocalIpAddrAssignmentChg(id, TCPIP_IPADDR_STATE_ASSIGNED);
      }
    } else if ((st == TCPIP_STATE_ONLINE || st == TCPIP_STATE_ONHOLD) && req == TCPIP_STATE_OFFLINE) {
      // Two static addresses on one controller show the sequence: releasing the first leaves the
      // other, so the state becomes shutdown; releasing the second makes Unassigned set offline,
      // which the test here preserves. A method that finishes its release later leaves the
      // controller in shutdown until it reports.
      if (TcpIp_ReleaseIpAddrAssignment(id) == E_OK && ctrlSt[ctrl] != TCPIP_STATE_OFFLINE) {
        ctrlSt[ctrl] = TCPIP_STATE_SHUTDOWN;
      }
    }
  }
}

// Only stores the wish; the transition happens in the next cycle, and a later request overwrites
// an earlier one. Startup and shutdown are refused because the stack enters these intermediate
// states by itself.
extern "C" Std_ReturnType TcpIp_RequestComMode(uint8 CtrlIdx, TcpIp_StateType State) {
  if (TcpIp_CurrConfig_pco == nullptr) {
    TcpIp_Report(kSidRequestComMode, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (State == TCPIP_STATE_STARTUP || State == TCPIP_STATE_SHUTDOWN || State < TCPIP_STATE_ONLINE ||
      State > TCPIP_STATE_SHUTDOWN || CtrlIdx >= TCPIP_NUM_ETHIF_CTRL) {
    TcpIp_Report(kSidRequestComMode, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  ctrlReqSt[CtrlIdx] = State;
  return E_OK;
}

// The common entry for address reports, also called from within this module for static addresses.
// The parameters are needed only for an assignment, so a release may pass null. Other states are
// ignored without a report.
void TcpIp_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType LocalAddrId_u8, TcpIp_IpAddrStateType State_en,
                                    const TcpIp_IPv4AddrParamType_tst* IPv4AddrParam_pcst,
                                    TcpIp_IpAddrAssignmentType IPAddrAssignMethod_en) {
  if (TcpIp_CurrConfig_pco == nullptr) {
    TcpIp_Report(kSidAssignChg, TCPIP_E_NOTINIT);
    return;
  }
  if (LocalAddrId_u8 >= NumLocal()) {
    TcpIp_Report(kSidAssignChg, TCPIP_E_INV_ARG);
    return;
  }
  if (State_en == TCPIP_IPADDR_STATE_ASSIGNED) {
    if (IPv4AddrParam_pcst == nullptr) {
      TcpIp_Report(kSidAssignChg, TCPIP_E_PARAM_POINTER);
      return;
    }
    Assigned(LocalAddrId_u8, *IPv4AddrParam_pcst, IPAddrAssignMethod_en);
  } else if (State_en == TCPIP_IPADDR_STATE_UNASSIGNED) {
    Unassigned(LocalAddrId_u8, IPAddrAssignMethod_en);
  }
}

// Finds the manual table entry for the method and marks it for the state machine; nothing is
// started here. An automatic entry of the same type does not count.
extern "C" Std_ReturnType TcpIp_RequestIpAddrAssignment(TcpIp_LocalAddrIdType LocalAddrId,
                                                        TcpIp_IpAddrAssignmentType Type,
                                                        const TcpIp_SockAddrType* LocalIpAddrPtr, uint8 Netmask,
                                                        const TcpIp_SockAddrType* DefaultRouterPtr) {
  if (TcpIp_CurrConfig_pco == nullptr) {
    TcpIp_Report(kSidRequestAssign, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (LocalAddrId >= NumLocal()) {
    TcpIp_Report(kSidRequestAssign, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = Local(LocalAddrId);
  uint8 i = 0u;
  while (i < l.NumAddrAsgnment_u8 && (l.AddrAsgnment_pcst[i].AddrAsgnmentMeth_en != Type ||
                                      l.AddrAsgnment_pcst[i].AddrAsgnmentTrig_en != TCPIP_MANUAL)) {
    ++i;
  }
  if (i == l.NumAddrAsgnment_u8) {
    TcpIp_Report(kSidRequestAssign, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  // Refused without a report while shutting down, or when the current address is as good or
  // better: with current priority 2, a method of priority 2 is refused and one of priority 1 is
  // accepted.
  if (ctrlSt[l.EthIfCtrlRef_u8] == TCPIP_STATE_SHUTDOWN ||
      l.CurrAsgnedAddr_pst->CurrAsgnedAddrPrio_u8 <= l.AddrAsgnment_pcst[i].AsgnmentPrio_u8) {
    return E_NOT_OK;
  }
  // The new address must be stored before the bit is set, since the bit makes the state machine
  // assign whatever the static record holds.
  if (Type == TCPIP_IPADDR_ASSIGNMENT_STATIC) {
    const uint8 err = TakeStatic(LocalAddrId, LocalIpAddrPtr, Netmask, DefaultRouterPtr);
    if (err != 0u) {
      TcpIp_Report(kSidRequestAssign, err);
      return E_NOT_OK;
    }
  }
  l.CurrAsgnedAddr_pst->ReqAddrAssgnMeth_u8 |= static_cast<uint8>(1u << i);
  return E_OK;
}

// Stops the manual methods, or all methods when the controller is asked to go offline. Returns
// E_NOT_OK if no method qualified or one failed.
extern "C" Std_ReturnType TcpIp_ReleaseIpAddrAssignment(const TcpIp_LocalAddrIdType LocalAddrId) {
  if (TcpIp_CurrConfig_pco == nullptr) {
    TcpIp_Report(kSidRelease, TCPIP_E_NOTINIT);
    return E_NOT_OK;
  }
  if (LocalAddrId >= NumLocal()) {
    TcpIp_Report(kSidRelease, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrConfig_to& l = Local(LocalAddrId);
  TcpIp_CurrAsgnedAddr_tst& c = *l.CurrAsgnedAddr_pst;
  const bool all = ctrlReqSt[l.EthIfCtrlRef_u8] == TCPIP_STATE_OFFLINE;
  Std_ReturnType result = E_NOT_OK;
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8; ++i) {
    const TcpIp_AddrAssignment_tst& m = l.AddrAsgnment_pcst[i];
    if (!all && m.AddrAsgnmentTrig_en != TCPIP_MANUAL) continue;
    Std_ReturnType r = E_OK;
    if (IsLinkLocalMeth(m.AddrAsgnmentMeth_en)) {
      r = kvo_EthAutoIp_Stop(LocalAddrId);
    } else if (m.AddrAsgnmentMeth_en == TCPIP_IPADDR_ASSIGNMENT_DHCP) {
      r = kvo_EthDHCP_Stop(LocalAddrId);
    } else if (c.CurrAsgnedAddrMeth_en == TCPIP_IPADDR_ASSIGNMENT_STATIC) {
      // The filter entry goes first. If removing it fails, the address stays assigned and the
      // release counts as failed.
      if (l.IpAddressType_en == TCPIP_MULTICAST) {
        uint8 mac[6];
        MulticastMac(LocalAddrId, mac);
        r = EthIf_UpdatePhysAddrFilter(l.EthIfCtrlRef_u8, mac, ETH_REMOVE_FROM_FILTER);
      }
      if (r == E_OK) {
        TcpIp_LocalIpAddrAssignmentChg(LocalAddrId, TCPIP_IPADDR_STATE_UNASSIGNED, nullptr,
                                       TCPIP_IPADDR_ASSIGNMENT_STATIC);
      }
    }
    // Cleared even when the stop failed, so that a pending request cannot start the method that
    // was just released.
    c.ReqAddrAssgnMeth_u8 &= static_cast<uint8>(~(1u << i));
    // The remaining methods are not touched after a failure. During a shutdown the controller then
    // keeps its state, and the state machine repeats the release in the next cycle.
    if (r != E_OK) return E_NOT_OK;
    result = r;
  }
  return result;
}

Std_ReturnType TcpIp_CheckValidityOfLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId) {
  static const uint8 present = 0u;
  if (!LookupOk(kSidValidity, LocalAddrId, &present)) return E_NOT_OK;
  return HasAddr(LocalAddrId) ? E_OK : E_NOT_OK;
}

Std_ReturnType TcpIp_GetFramePrioFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint8* FramePrio) {
  if (!LookupOk(kSidFramePrio, LocalAddrId, FramePrio)) return E_NOT_OK;
  *FramePrio = Local(LocalAddrId).TcpIpCtrlFramePrio_u8;
  return E_OK;
}

// An index out of range reads as offline, without a report.
TcpIp_StateType TcpIp_GetEthIfCtrlState(uint8 EthIfCtrlIdx_u8) {
  return EthIfCtrlIdx_u8 < TCPIP_NUM_ETHIF_CTRL ? ctrlSt[EthIfCtrlIdx_u8] : TCPIP_STATE_OFFLINE;
}

Std_ReturnType TcpIp_GetIPv4AddrFrmCtrlIdx(uint8 EthIfCtrlIdx_u8, uint32* SrcIPv4Addr_pu32, uint32* NetMask_pu32) {
  if (SrcIPv4Addr_pu32 == nullptr || NetMask_pu32 == nullptr) {
    TcpIp_Report(kSidAddrFrmCtrl, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrIdType id = FirstUnicast(EthIfCtrlIdx_u8);
  // The pointer test must come first, as NumLocal reads the configuration. An id equal to the
  // count means that the controller has no unicast address in use.
  if (TcpIp_CurrConfig_pco == nullptr || id >= NumLocal()) return E_NOT_OK;
  *SrcIPv4Addr_pu32 = Curr(id).CurrAsgnedIpAddr_u32;
  *NetMask_pu32 = Curr(id).CurrAsgnedNetMask_u32;
  return E_OK;
}

Std_ReturnType TcpIp_GetIPAddrAsgnMethFrmCrtlIdx(uint8 EthIfCtrlIdx_u8, TcpIp_IpAddrAssignmentType* Meth) {
  if (Meth == nullptr) {
    TcpIp_Report(kSidAsgnMeth, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const TcpIp_LocalAddrIdType id = FirstUnicast(EthIfCtrlIdx_u8);
  if (TcpIp_CurrConfig_pco == nullptr || id >= NumLocal()) return E_NOT_OK;
  *Meth = Curr(id).CurrAsgnedAddrMeth_en;
  return E_OK;
}

Std_ReturnType TcpIp_GetNetMaskFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint32* NetMask) {
  if (!LookupOk(kSidNetMask, LocalAddrId, NetMask)) return E_NOT_OK;
  *NetMask = Curr(LocalAddrId).CurrAsgnedNetMask_u32;
  return E_OK;
}

Std_ReturnType TcpIp_GetSrcIPv4AddrFrmLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId, uint32* Addr) {
  if (!LookupOk(kSidSrcAddr, LocalAddrId, Addr)) return E_NOT_OK;
  *Addr = Curr(LocalAddrId).CurrAsgnedIpAddr_u32;
  return E_OK;
}

Std_ReturnType TcpIp_SubnetMskChkRemoteIpAddr(uint8 EthIfCtrlIdx_u8, uint32 RemoteIPv4Addr_u32,
                                              TcpIp_IPv4AddrType_ten* Type) {
  if (Type == nullptr) {
    TcpIp_Report(kSidSubnetChk, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  uint32 a = 0u;
  uint32 m = 0u;
  if (TcpIp_GetIPv4AddrFrmCtrlIdx(EthIfCtrlIdx_u8, &a, &m) != E_OK) return E_NOT_OK;
  *Type = (RemoteIPv4Addr_u32 & m) == (a & m) ? TCPIP_SUBNET_INT_IPV4ADDR : TCPIP_SUBNET_EXT_IPV4ADDR;
  return E_OK;
}

// Looks across all controllers but at unicast addresses only, so a joined group does not count as
// an own address.
boolean TcpIp_IsOwnIpAddr(uint32 IPv4Addr_u32) {
  if (TcpIp_CurrConfig_pco == nullptr) return FALSE;
  for (TcpIp_LocalAddrIdType id = 0u; id < NumLocal(); ++id) {
    if (Local(id).IpAddressType_en == TCPIP_UNICAST && HasAddr(id) && Curr(id).CurrAsgnedIpAddr_u32 == IPv4Addr_u32) {
      return TRUE;
    }
  }
  return FALSE;
}

// Unlike TcpIp_IsOwnIpAddr, this stays on one controller and also matches group addresses. It
// wants an exact match, so a broadcast destination is not found here.
Std_ReturnType TcpIp_GetLocalAddrIdForRxFrame(uint8 EthIfCtrlIdx_u8, uint32 IPv4Addr_u32,
                                              TcpIp_LocalAddrIdType* LocalAddrId) {
  if (LocalAddrId == nullptr) {
    TcpIp_Report(kSidLocalForRx, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  if (TcpIp_CurrConfig_pco == nullptr) return E_NOT_OK;
  for (TcpIp_LocalAddrIdType id = 0u; id < NumLocal(); ++id) {
    if (Local(id).EthIfCtrlRef_u8 == EthIfCtrlIdx_u8 && HasAddr(id) &&
        Curr(id).CurrAsgnedIpAddr_u32 == IPv4Addr_u32) {
      *LocalAddrId = id;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

// Judges mainly by the controller: once it is online, the call succeeds even if this local address
// has no address yet. On hold and offline refuse, while startup and shutdown depend on the
// configured methods.
Std_ReturnType TcpIp_ChkComAllowed(TcpIp_LocalAddrIdType LocalAddrId) {
  static const uint8 present = 0u;
  if (!LookupOk(kSidChkCom, LocalAddrId, &present)) return E_NOT_OK;
  const TcpIp_LocalAddrConfig_to& l = Local(LocalAddrId);
  const TcpIp_StateType st = ctrlSt[l.EthIfCtrlRef_u8];
  if (st == TCPIP_STATE_ONLINE) return E_OK;
  if (st != TCPIP_STATE_STARTUP && st != TCPIP_STATE_SHUTDOWN) return E_NOT_OK;
  // The DHCP client must talk before its address exists.
  for (uint8 i = 0u; i < l.NumAddrAsgnment_u8; ++i) {
    if (l.AddrAsgnment_pcst[i].AddrAsgnmentMeth_en == TCPIP_IPADDR_ASSIGNMENT_DHCP) return E_OK;
  }
  return E_NOT_OK;
}

// Hands out a pointer into the configuration table, not a copy, so the current address seen
// through it changes as assignments change.
Std_ReturnType TcpIp_GetLocalAddrIdProperties(TcpIp_LocalAddrIdType LocalAddrId,
                                              const TcpIp_LocalAddrConfig_to** Props) {
  if (!LookupOk(kSidProperties, LocalAddrId, Props)) return E_NOT_OK;
  *Props = &Local(LocalAddrId);
  return E_OK;
}
