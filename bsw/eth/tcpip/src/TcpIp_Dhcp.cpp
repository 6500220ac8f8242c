// DHCPv4 client: one client per local address configured for DHCP. It
// discovers a server, requests the offered address, probes and announces it
// with ARP, hands it to the address management with router and netmask,
// renews and rebinds the lease, defends or declines it on a conflict and
// releases it when stopped; DHCPINFORM asks a server for a host name. All
// work happens in the main function; times count its calls (10 ms ticks).
#include <cstring>

#include "Det.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

namespace {
constexpr uint8 kInstance = 175u;
constexpr uint8 kSidInit = 2u;
constexpr uint8 kSidStart = 3u;
constexpr uint8 kSidStop = 4u;
constexpr uint8 kSidGetAddr = 5u;
constexpr uint8 kSidConflict = 6u;
constexpr uint8 kSidReadOption = 8u;
constexpr uint8 kSidWriteOption = 9u;
constexpr uint8 kSidRx = 10u;

constexpr uint16 kServerPort = 67u;
constexpr uint16 kClientPort = 68u;
constexpr uint32 kBroadcast = 0xFFFFFFFFu;
constexpr uint32 kMagicCookie = 0x63825363u;
constexpr uint16 kFlagBroadcast = 0x8000u;
constexpr uint16 kFixedLen = 240u;  // header and magic cookie
// A shorter message is filled up to this length with zeros, which a receiver reads as pad options.
constexpr uint16 kMinLen = 300u;
// The longest message: a DISCOVER with the list and a 128-byte host name.
constexpr uint16 kMaxLen = kFixedLen + 3u + 7u + 2u + KVO_ETHDHCP_HOSTNAME_MAX + 1u;

constexpr uint8 kOpRequest = 1u;
constexpr uint8 kOpReply = 2u;
constexpr uint8 kDiscover = 1u;
constexpr uint8 kOffer = 2u;
constexpr uint8 kRequest = 3u;
constexpr uint8 kDecline = 4u;
constexpr uint8 kAck = 5u;
constexpr uint8 kNak = 6u;
constexpr uint8 kRelease = 7u;
constexpr uint8 kInform = 8u;

constexpr uint8 kOptPad = 0u;
constexpr uint8 kOptMask = 1u;
constexpr uint8 kOptRouter = 3u;
constexpr uint8 kOptHostName = 12u;
constexpr uint8 kOptRequestedAddr = 50u;
constexpr uint8 kOptLeaseTime = 51u;
constexpr uint8 kOptMessageType = 53u;
constexpr uint8 kOptServerId = 54u;
constexpr uint8 kOptParamList = 55u;
constexpr uint8 kOptRenewal = 58u;
constexpr uint8 kOptRebinding = 59u;
constexpr uint8 kOptEnd = 255u;
// kvo_EthDHCP_Start copies this list into each client, and Build sends it with a literal length of
// 5, so a longer or shorter list needs that length, the client's buffer and kMaxLen checked too.
const uint8 kParamList[5] = {kOptMask, kOptRouter, kOptRenewal, kOptRebinding, kOptHostName};

constexpr uint32 kFirstWait = 400u;  // 4 s, doubled per retransmission up to 64 s
// The shift stops at 4, which gives 400 << 4 = 6400 ticks, the 64 s ceiling.
constexpr uint32 kMaxBackoffExp = 4u;
// Counts repeats, not messages: the first REQUEST goes out with the count at 0, so five are sent
// before the client starts over.
constexpr uint32 kRequestRetries = 4u;
// PROBING waits this many calls twice, about 1 s before the ARP probe and about 1 s between the
// probe and the announcement.
constexpr uint32 kProbeWait = 101u;
constexpr uint32 kRenewResend = 6000u;  // 60 s
constexpr uint32 kDefenceWindow = 1000u;  // 10 s
// A release that cannot be sent is tried on ten calls in a row, about 100 ms, and the client then
// stops without it.
constexpr uint8 kReleaseAttempts = 10u;

// What one received message carried; filled afresh for every message.
struct RxOptions {
  // Times are in seconds as received; UpdateOptions turns them into ticks. The flags below tell an
  // option that was absent from one that carried 0.
  uint32 serverId, leaseTime, mask, router, renewal, rebinding;
  // The host name has no flag of its own: a length of 0 means that none came.
  uint8 messType, hostNameLen;
  boolean messTypeRx, serverIdRx, leaseTimeRx, renewalRx, rebindingRx, maskRx, routerRx;
  uint8 hostName[KVO_ETHDHCP_HOSTNAME_MAX];
};

// Set only after cfg, and tested at every public entry but Init before cfg is used.
boolean initFlag = FALSE;
const kvo_EthDHCP_ClntConfig_tst* cfg = nullptr;
// Shared by all clients, so SetServer has to run right before each Send; a destination set in an
// earlier step may since have been replaced for another client.
TcpIp_SockAddrInetType srvAddr = {TCPIP_AF_INET, {0u}, kServerPort};
// Scratch for the message being handled. ParseOptions fills it, and UsableLease and UpdateOptions
// read it, so their results hold only until the next message is parsed.
RxOptions rx;

void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

bool Ready(uint8 sid) {
  if (initFlag == FALSE) Report(sid, TCPIP_E_NOTINIT);
  return initFlag != FALSE;
}

// Finds the client by its local address. It reads cfg unchecked, so Ready must have passed first;
// an unknown id is reported and gives nullptr.
const kvo_EthDHCP_ClntSubConfig_tst* ByLocal(uint8 sid, TcpIp_LocalAddrIdType id) {
  for (uint8 i = 0u; i < cfg->ClntConfigured_u8; ++i) {
    const kvo_EthDHCP_ClntSubConfig_tst& sub = cfg->kvo_EthDHCP_ClientSubConfig_cst[i];
    if (sub.ClntLocalAddrId_u8 == id) return &sub;
  }
  Report(sid, TCPIP_E_INV_ARG);
  return nullptr;
}

// Finds a client by its controller. When several clients are configured on one controller, the
// first in the table is the one returned.
const kvo_EthDHCP_ClntSubConfig_tst* ByCtrl(uint8 sid, uint8 ctrl) {
  for (uint8 i = 0u; i < cfg->ClntConfigured_u8; ++i) {
    const kvo_EthDHCP_ClntSubConfig_tst& sub = cfg->kvo_EthDHCP_ClientSubConfig_cst[i];
    if (sub.ClntCtrlIdx_u8 == ctrl) return &sub;
  }
  Report(sid, TCPIP_E_INV_ARG);
  return nullptr;
}

// Multiplies, but stops at 0xFFFFFFFF instead of wrapping. With b = 100, a lease of 42949672 s
// still fits as 4294967200 ticks, while 42949673 s saturates; a wrapped product would turn a very
// long lease into a short one. The zero test also keeps b = 0 out of the division.
uint32 SatMul(uint32 a, uint32 b) {
  if (a == 0u || b == 0u) return 0u;
  return a > 0xFFFFFFFFu / b ? 0xFFFFFFFFu : a * b;
}

// Gives the wait after a number of repeats: 0 gives 400 ticks, 1 gives 800, 2 gives 1600, 3 gives
// 3200, and 4 or more give 6400.
uint32 Backoff(uint32 messages) { return kFirstWait << (messages < kMaxBackoffExp ? messages : kMaxBackoffExp); }

void SetServer(uint32 addr) { srvAddr = {TCPIP_AF_INET, {addr}, kServerPort}; }

// Writes option code, length and data; returns the bytes written.
uint16 PutOpt(uint8* p, uint8 code, uint8 len, const uint8* data) {
  p[0] = code;
  p[1] = len;
  memcpy(p + 2, data, len);
  return static_cast<uint16>(2u + len);
}
uint16 PutAddrOpt(uint8* p, uint8 code, uint32 addr) {
  uint8 a[4];
  vecu::WriteBe32(a, addr);
  return PutOpt(p, code, 4u, a);
}

// Builds a message for the client in its current state; returns its length
// on the wire (at least 300 bytes).
uint16 Build(const kvo_EthDHCPClient_Table_tst& c, uint8 type, uint8* m) {
  // Header fields not written below must be 0 on the wire, and so must the padding after the end
  // option. The caller's buffer has to hold kMaxLen bytes.
  memset(m, 0, kMaxLen);
  m[0] = kOpRequest;
  // Hardware type Ethernet, followed by its address length of 6; ClientRx demands the same two
  // values in a reply.
  m[1] = 1u;
  m[2] = 6u;
  // INFORM has a transaction id of its own, so its ACK can be told from the answers to the lease
  // messages.
  vecu::WriteBe32(m + 4, type == kInform ? c.clientXIdInform_u32 : c.clientXId_u32);
  uint16 flags = 0u;
  uint32 ciaddr = 0u;
  const uint8 st = c.procState_ten;
  if (type == kDiscover || type == kInform) flags = kFlagBroadcast;
  // The form of a REQUEST depends on the state at the time of the call, so Step must change the
  // state only after Send. The first REQUEST is built while the client is still SELECTING and
  // takes the last branch, with ciaddr left at 0 because the address is not yet the client's.
  if (type == kRequest) {
    if (st == KVO_ETHDHCP_CLNTRENEWING) {
      ciaddr = c.clientIpAddress_u32;
    } else if (st == KVO_ETHDHCP_CLNTREBINDING) {
      flags = kFlagBroadcast;
      ciaddr = c.clientIpAddress_u32;
    } else {
      flags = kFlagBroadcast;
    }
  }
  if (type == kRelease || type == kInform) ciaddr = c.clientIpAddress_u32;
  vecu::WriteBe16(m + 10, flags);
  vecu::WriteBe32(m + 12, ciaddr);
  memcpy(m + 28, c.clientHwAddr_au8, 6);
  vecu::WriteBe32(m + 236, kMagicCookie);
  uint8* p = m + kFixedLen;
  p += PutOpt(p, kOptMessageType, 1u, &type);
  const bool list = c.optionParamRqstListFlag_b != FALSE;
  switch (type) {
    case kDiscover:
      if (list) p += PutOpt(p, kOptParamList, 5u, c.optionParamRqstList_au8);
      if (c.ReqHostNameLen_u8 != 0u) p += PutOpt(p, kOptHostName, c.ReqHostNameLen_u8, c.ReqHostNameBuf_au8);
      break;
    case kRequest:
      // While selecting, the REQUEST names the chosen address and server in options. When renewing
      // or rebinding, the address is in ciaddr instead and neither option is sent.
      if (st != KVO_ETHDHCP_CLNTRENEWING && st != KVO_ETHDHCP_CLNTREBINDING) {
        p += PutAddrOpt(p, kOptRequestedAddr, c.clientIpAddress_u32);
        p += PutAddrOpt(p, kOptServerId, c.optionServerId_u32);
      }
      if (list) p += PutOpt(p, kOptParamList, 5u, c.optionParamRqstList_au8);
      break;
    case kDecline:
      p += PutAddrOpt(p, kOptRequestedAddr, c.clientIpAddress_u32);
      p += PutAddrOpt(p, kOptServerId, c.optionServerId_u32);
      break;
    case kRelease:
      p += PutAddrOpt(p, kOptServerId, c.optionServerId_u32);
      break;
    case kInform: {
      const uint8 want = kOptHostName;
      p += PutOpt(p, kOptParamList, 1u, &want);
      p += PutOpt(p, kOptHostName, c.ReqHostNameLen_u8, c.ReqHostNameBuf_au8);
      break;
    }
    default:
      break;
  }
  *p++ = kOptEnd;
  const uint16 len = static_cast<uint16>(p - m);
  // Example: a REQUEST while selecting takes 240 + 3 + 6 + 6 + 7 + 1 = 263 bytes and is sent as
  // 300.
  return len < kMinLen ? kMinLen : len;
}

// Sends a message to srvAddr on the client's socket. Nothing goes out while
// the client holds no bound socket: its socket id would name another's.
Std_ReturnType Send(const kvo_EthDHCPClient_Table_tst& c, uint8 type) {
  if (c.procSocketState_ten != KVO_ETHDHCP_SOCK_BOUND) return E_NOT_OK;
  uint8 msg[kMaxLen];
  const uint16 len = Build(c, type, msg);
  uint8* buf = nullptr;
  uint8 idx = 0u;
  // Goes in as the wanted length and comes back as the granted one, which may be smaller.
  uint16 grant = len;
  const TcpIp_SockAddrType* to = reinterpret_cast<const TcpIp_SockAddrType*>(&srvAddr);
  if (kvo_EthUdp_ProvideTxBuffer(c.procSocketId_u16, srvAddr.addr[0], &idx, &buf, &grant) != BUFREQ_OK ||
      buf == nullptr) {
    return E_NOT_OK;
  }
  if (grant < len) {
    (void)kvo_EthUdp_Transmit(c.procSocketId_u16, to, buf, idx, 0u);  // gives the buffer back
    return E_NOT_OK;
  }
  // The message is built on the stack first, because its length must be known before a buffer is
  // asked for.
  memcpy(buf, msg, len);
  return kvo_EthUdp_Transmit(c.procSocketId_u16, to, buf, idx, len) == TCPIP_OK ? E_OK : E_NOT_OK;
}

// Reports the address with its router and netmask to the address management and records the new
// state. The values come from the client's table, so they must still be there when an address is
// withdrawn.
void Handover(const kvo_EthDHCP_ClntSubConfig_tst& s, TcpIp_IpAddrStateType st) {
  kvo_EthDHCPClient_Table_tst& c = *s.ClntTable_s;
  const TcpIp_IPv4AddrParamType_tst p = {c.clientIpAddress_u32, c.optionRouter_u32, c.optionSubnetMaskId_u32};
  TcpIp_LocalIpAddrAssignmentChg(s.ClntLocalAddrId_u8, st, &p, TCPIP_IPADDR_ASSIGNMENT_DHCP);
  c.clientIpAddressState_en = st;
}

// Has to run before CleanToRestart, which zeroes the address and sets the state to INIT; after
// that, nothing would be withdrawn.
void UnassignIfAssigned(const kvo_EthDHCP_ClntSubConfig_tst& s) {
  if (s.ClntTable_s->clientIpAddressState_en == TCPIP_IPADDR_STATE_ASSIGNED) Handover(s, TCPIP_IPADDR_STATE_UNASSIGNED);
}

// Asks ARP for the next hop towards the server so that unicasts find it.
void MakeReachable(const kvo_EthDHCP_ClntSubConfig_tst& s) {
  const kvo_EthDHCPClient_Table_tst& c = *s.ClntTable_s;
  const uint32 m = c.optionSubnetMaskId_u32;
  const uint32 hop =
      (c.optionServerId_u32 & m) == (c.clientIpAddress_u32 & m) ? c.optionServerId_u32 : c.optionRouter_u32;
  if (hop == 0u) return;
  // The result is not used; the call is made only for the lookup it starts.
  uint8 mac[6];
  (void)kvo_EthArp_GetDestEthAddr(s.ClntCtrlIdx_u8, hop, mac);
}

// The state test makes a second call harmless: an id that has been given back is not closed again.
void CloseSocket(kvo_EthDHCPClient_Table_tst& c) {
  if (c.procSocketState_ten == KVO_ETHDHCP_SOCK_BOUND) kvo_EthUdp_Close(c.procSocketId_u16);
  c.procSocketState_ten = KVO_ETHDHCP_SOCK_NOTBOUND;
}

// Clears what belongs to one lease attempt. The caller sets procState_ten itself. The socket, both
// transaction ids, the hardware address, the requested host name and the conflict count survive,
// so the client can discover again at once.
void CleanToRestart(kvo_EthDHCPClient_Table_tst& c) {
  c.procCnt_u32 = 0u;
  c.procReTransmissionTime_u32 = kFirstWait;
  c.procCntLastConflict_u32 = 0u;
  c.procCntTxFr_u32 = 0u;
  c.procCntTxProbeFr_u8 = 0u;
  c.procCntTxGratuFr_u8 = 0u;
  c.clientIpAddress_u32 = 0u;
  c.clientIpAddressState_en = TCPIP_IPADDR_STATE_INIT;
  c.serverIpAddress_u32 = 0u;
  c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
  c.optionServerId_u32 = 0u;
  c.optionLeaseTime_u32 = 0u;
  c.optionRouter_u32 = 0u;
  c.optionSubnetMaskId_u32 = 0u;
  c.optionRenewalTime_u32 = 0u;
  c.optionRebindingTime_u32 = 0u;
  c.clientLeaseTickTime_u32 = 0u;
  c.clientRenewTickTime_u32 = 0u;
  c.clientRebindTickTime_u32 = 0u;
  c.KwnHostNameLen_u8 = 0u;
}

// Loss of the lease: the address goes, the client starts over.
void LoseLease(const kvo_EthDHCP_ClntSubConfig_tst& s) {
  // The order matters: the withdrawal needs the address that CleanToRestart clears. Since the
  // socket is closed as well, a DECLINE has to be sent before this call, and the next step begins
  // by taking a new socket.
  kvo_EthDHCPClient_Table_tst& c = *s.ClntTable_s;
  UnassignIfAssigned(s);
  CloseSocket(c);
  CleanToRestart(c);
  c.procState_ten = KVO_ETHDHCP_CLNTINIT;
}

// Counts first and then takes the wait, so the first repeat waits 800 ticks and the second 1600.
void Retransmit(kvo_EthDHCPClient_Table_tst& c) {
  c.procCnt_u32 = 0u;
  ++c.procCntTxFr_u32;
  c.procReTransmissionTime_u32 = Backoff(c.procCntTxFr_u32);
}

// On any failure the client stays unbound in INIT, and the next main-function call tries again.
void TakeSocket(const kvo_EthDHCP_ClntSubConfig_tst& s) {
  kvo_EthDHCPClient_Table_tst& c = *s.ClntTable_s;
  TcpIp_SocketIdType id = 0u;
  if (kvo_EthUdp_GetSocket(TCPIP_AF_INET, &id) != E_OK) return;
  uint8 prio = 0u;
  (void)TcpIp_GetFramePrioFrmLocalAddrId(s.ClntLocalAddrId_u8, &prio);
  uint16 port = kClientPort;
  if (kvo_EthUdp_Bind(id, s.ClntLocalAddrId_u8, &port, prio) == E_OK) {
    c.procSocketId_u16 = id;
    c.procSocketState_ten = KVO_ETHDHCP_SOCK_BOUND;
  } else {
    // Gives the socket back when the bind fails; otherwise each retry would use up another one.
    kvo_EthUdp_Close(id);
  }
}

// Stops at 0. Wrapping would turn a countdown that has run out into one of more than a year.
void DecCount(uint32& v) {
  if (v != 0u) --v;
}

// One call of the lease's time. The countdowns run from the request that
// obtained the lease, also while the address is probed; a countdown that
// is already 0 (T1 while renewing, T1 and T2 while rebinding) stays so
// until an ACK sets it again.
void CountDown(kvo_EthDHCPClient_Table_tst& c) {
  DecCount(c.clientRenewTickTime_u32);
  DecCount(c.clientRebindTickTime_u32);
  DecCount(c.clientLeaseTickTime_u32);
}

// One main-function step of a client: takes or closes its socket, then
// discovers, requests, probes the offered address with ARP before using it,
// renews with the server at T1, rebinds by broadcast at T2, and gives the
// address up at the lease's end, on a NAK, a decline or a release.
void Step(const kvo_EthDHCP_ClntSubConfig_tst& s) {
  kvo_EthDHCPClient_Table_tst& c = *s.ClntTable_s;
  // Without a socket only INIT and STOP have work to do. A client stopped before it got its socket
  // goes straight to OFF, with no message sent. After TakeSocket the step ends, so the DISCOVER
  // leaves on the next call at the earliest.
  if (c.procSocketState_ten != KVO_ETHDHCP_SOCK_BOUND) {
    if (c.procState_ten == KVO_ETHDHCP_CLNTINIT) {
      TakeSocket(s);
    } else if (c.procState_ten == KVO_ETHDHCP_CLNTSTOP) {
      UnassignIfAssigned(s);
      CleanToRestart(c);
      c.procState_ten = KVO_ETHDHCP_CLNTOFF;
    }
    return;
  }
  // Runs once per step in every state, so the defence window set by kvo_EthDHCP_IpConflictDetected
  // lasts 1000 calls.
  DecCount(c.procCntLastConflict_u32);
  switch (c.procState_ten) {
    case KVO_ETHDHCP_CLNTOFF:
      CloseSocket(c);
      break;
    case KVO_ETHDHCP_CLNTINIT:
      SetServer(kBroadcast);
      // The state moves on only when the message has left; after a failed send, the next call
      // tries again.
      if (Send(c, kDiscover) == E_OK) {
        c.procState_ten = KVO_ETHDHCP_CLNTSELECTING;
        c.serverRespType_ten = KVO_ETHDHCP_SRVRWAITRESP;
      }
      break;
    case KVO_ETHDHCP_CLNTSELECTING:
      // An offer is not lost by testing the timeout first, because Answered set the counter to 0
      // when it arrived. On a timeout the client goes back to INIT, and the next DISCOVER gets the
      // longer wait.
      if (c.procCnt_u32 > c.procReTransmissionTime_u32) {
        c.procState_ten = KVO_ETHDHCP_CLNTINIT;
        Retransmit(c);
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVROFFER) {
        SetServer(kBroadcast);
        // If the send fails, the offer stays noted and the next call tries again; the counter
        // stands still in this branch.
        if (Send(c, kRequest) == E_OK) {
          c.procState_ten = KVO_ETHDHCP_CLNTREQUESTING;
          c.serverRespType_ten = KVO_ETHDHCP_SRVRWAITRESP;
        }
      } else {
        ++c.procCnt_u32;
      }
      break;
    case KVO_ETHDHCP_CLNTREQUESTING:
      if (c.procCnt_u32 > c.procReTransmissionTime_u32) {
        // Going back to SELECTING with the offer marked as received makes the next step send the
        // same REQUEST again without a new DISCOVER, as the offered values are still in the table.
        // The waits are about 400, 800, 1600, 3200 and 6400 ticks, some two minutes in all, before
        // the client starts over.
        if (c.procCntTxFr_u32 < kRequestRetries) {
          c.procState_ten = KVO_ETHDHCP_CLNTSELECTING;
          c.serverRespType_ten = KVO_ETHDHCP_SRVROFFER;
          Retransmit(c);
        } else {
          CleanToRestart(c);
          c.procState_ten = KVO_ETHDHCP_CLNTINIT;
        }
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVRACK && c.clientLeaseTickTime_u32 != 0u) {
        c.procState_ten = KVO_ETHDHCP_CLNTPROBING;
        c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
        c.procCnt_u32 = 0u;
        c.procCntTxFr_u32 = 0u;
        // This call is a tick of the lease too, just as each later call in PROBING is.
        CountDown(c);
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVRNACK || c.serverRespType_ten == KVO_ETHDHCP_SRVRACK) {
        CleanToRestart(c);
        c.procState_ten = KVO_ETHDHCP_CLNTINIT;
      } else {
        ++c.procCnt_u32;
      }
      break;
    case KVO_ETHDHCP_CLNTPROBING:
      CountDown(c);
      if (c.clientLeaseTickTime_u32 == 0u) {
        LoseLease(s);
      } else if (c.procCntTxProbeFr_u8 == 0u) {
        // The counter stays at 101 when the probe cannot be sent, so the next call tries again
        // without a new wait.
        if (c.procCnt_u32 < kProbeWait) {
          ++c.procCnt_u32;
        } else if (kvo_EthArp_SendArpFrame(s.ClntCtrlIdx_u8, 0u, c.clientIpAddress_u32, nullptr,
                                           KVO_ETHARP_FRAME_PROBE) == E_OK) {
          c.procCntTxProbeFr_u8 = 1u;
          c.procCnt_u32 = 0u;
          // From here on a reported conflict leads to a DECLINE; in the INIT state before the
          // probe, kvo_EthDHCP_IpConflictDetected ignores it. The address management is not told
          // of this change.
          c.clientIpAddressState_en = TCPIP_IPADDR_STATE_UNASSIGNED;
        }
      } else if (c.procCntTxGratuFr_u8 == 0u) {
        // The second wait gives another host time to object to the probe. Only after it is the
        // address announced and handed over.
        if (c.procCnt_u32 < kProbeWait) {
          ++c.procCnt_u32;
        } else if (kvo_EthArp_SendArpGratuitousFrame(s.ClntCtrlIdx_u8, c.clientIpAddress_u32) == E_OK) {
          c.procCntTxGratuFr_u8 = 1u;
          if (c.clientIpAddressState_en != TCPIP_IPADDR_STATE_ASSIGNED) Handover(s, TCPIP_IPADDR_STATE_ASSIGNED);
        }
      } else {
        c.procState_ten = KVO_ETHDHCP_CLNTBOUND;
        c.procCnt_u32 = 0u;
        // Looks up the hop now, so that the unicast REQUEST at T1 need not wait for ARP.
        MakeReachable(s);
      }
      break;
    case KVO_ETHDHCP_CLNTBOUND:
      CountDown(c);
      if (c.clientLeaseTickTime_u32 == 0u) {
        LoseLease(s);  // T1 at or beyond the lease's end
      } else if (c.clientRenewTickTime_u32 == 0u) {
        c.procState_ten = KVO_ETHDHCP_CLNTRENEWING;
        // An ACK that brought a different address sends the client through PROBING and is still
        // noted here. Left in place, it would pass for the answer to a renewal that has not been
        // sent yet.
        c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
        c.procCnt_u32 = 0u;
        // A count of 0 makes RENEWING send its first REQUEST on the next call instead of after 60
        // s.
        c.procCntTxFr_u32 = 0u;
      }
      break;
    case KVO_ETHDHCP_CLNTRENEWING:
      // Counts the calls since the last REQUEST left. It times the repeats, and ClientRx reads it
      // to date the lease when the ACK comes.
      ++c.procCnt_u32;
      CountDown(c);
      if (c.clientLeaseTickTime_u32 == 0u) {
        LoseLease(s);  // T2 at or beyond the lease's end
      } else if (c.clientRebindTickTime_u32 == 0u) {
        c.procState_ten = KVO_ETHDHCP_CLNTREBINDING;
        c.procCnt_u32 = 0u;
        c.procCntTxFr_u32 = 0u;
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVRACK) {
        MakeReachable(s);
        c.procState_ten = KVO_ETHDHCP_CLNTBOUND;
        c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVRNACK) {
        LoseLease(s);
      } else if (c.procCntTxFr_u32 == 0u || c.procCnt_u32 > kRenewResend) {
        SetServer(c.optionServerId_u32);
        if (Send(c, kRequest) == E_OK) {
          ++c.procCntTxFr_u32;
          c.procCnt_u32 = 0u;
        }
      }
      break;
    case KVO_ETHDHCP_CLNTREBINDING:
      ++c.procCnt_u32;
      CountDown(c);
      // The end of the lease is tested before the ACK. An ACK that arrived in time has already set
      // the countdown anew, so it passes this test unless its own lease is used up.
      if (c.serverRespType_ten == KVO_ETHDHCP_SRVRNACK || c.clientLeaseTickTime_u32 == 0u) {
        LoseLease(s);
      } else if (c.serverRespType_ten == KVO_ETHDHCP_SRVRACK) {
        c.procState_ten = KVO_ETHDHCP_CLNTBOUND;
        c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
        c.procCnt_u32 = 0u;
        c.procCntTxFr_u32 = 0u;
        MakeReachable(s);
      } else if (c.procCntTxFr_u32 == 0u || c.procCnt_u32 > kRenewResend) {
        // Broadcast, so that another server can extend the lease when the one that granted it is
        // silent.
        SetServer(kBroadcast);
        if (Send(c, kRequest) == E_OK) {
          ++c.procCntTxFr_u32;
          c.procCnt_u32 = 0u;
        }
      }
      break;
    case KVO_ETHDHCP_CLNTDECLINE:
      SetServer(kBroadcast);
      (void)Send(c, kDecline);
      LoseLease(s);
      break;
    case KVO_ETHDHCP_CLNTSTOP:
      UnassignIfAssigned(s);
      CloseSocket(c);
      CleanToRestart(c);
      c.procState_ten = KVO_ETHDHCP_CLNTOFF;
      break;
    case KVO_ETHDHCP_CLNTRELEASE:
      // The release is a unicast, so the lookup starts with the first attempt and the later
      // attempts give ARP time to answer.
      if (c.procCntTxRlsFrmAttempts_u8 == 0u) MakeReachable(s);
      SetServer(c.optionServerId_u32);
      ++c.procCntTxRlsFrmAttempts_u8;
      // The address stays in the table and assigned until STOP runs on the next call, because each
      // attempt builds its message from it.
      if (Send(c, kRelease) == E_OK || c.procCntTxRlsFrmAttempts_u8 >= kReleaseAttempts) {
        c.procCntTxRlsFrmAttempts_u8 = 0u;
        c.procState_ten = KVO_ETHDHCP_CLNTSTOP;
      }
      break;
    default:
      break;
  }
}

// Reads the options from offset 240 to the end of the datagram. An option
// whose length byte or data would lie beyond the end ends the parse.
void ParseOptions(const uint8* d, uint16 len) {
  // Without this, an option from the previous message, perhaps for another client, would count as
  // received in this one.
  rx = RxOptions{};
  uint32 i = kFixedLen;
  while (i < len) {
    const uint8 code = d[i];
    if (code == kOptEnd) break;
    if (code == kOptPad) {
      // Pad is a single byte with no length byte after it.
      ++i;
      continue;
    }
    if (i + 1u >= len) break;
    const uint8 l = d[i + 1u];
    // Example: with len 300, an option at 297 with length 4 would end at 303, so the parse stops
    // there and keeps what it has read so far.
    if (i + 2u + l > len) break;
    const uint8* v = d + i + 2u;
    // An option of unexpected length is skipped and its flag stays FALSE. If an option comes
    // twice, the later one counts.
    switch (code) {
      case kOptMask:
        if (l == 4u) {
          rx.mask = vecu::ReadBe32(v);
          rx.maskRx = TRUE;
        }
        break;
      case kOptRouter:
        // The option may list several routers, 4 bytes each; only the first is used.
        if (l >= 4u) {
          rx.router = vecu::ReadBe32(v);
          rx.routerRx = TRUE;
        }
        break;
      case kOptHostName:
        // The upper limit keeps the copy within rx.hostName; a longer name is treated as absent.
        if (l >= 1u && l <= KVO_ETHDHCP_HOSTNAME_MAX) {
          memcpy(rx.hostName, v, l);
          rx.hostNameLen = l;
        }
        break;
      case kOptLeaseTime:
        if (l == 4u) {
          rx.leaseTime = vecu::ReadBe32(v);
          rx.leaseTimeRx = TRUE;
        }
        break;
      case kOptMessageType:
        if (l == 1u) {
          rx.messType = v[0];
          rx.messTypeRx = TRUE;
        }
        break;
      case kOptServerId:
        if (l == 4u) {
          rx.serverId = vecu::ReadBe32(v);
          rx.serverIdRx = TRUE;
        }
        break;
      case kOptRenewal:
        if (l == 4u) {
          rx.renewal = vecu::ReadBe32(v);
          rx.renewalRx = TRUE;
        }
        break;
      case kOptRebinding:
        if (l == 4u) {
          rx.rebinding = vecu::ReadBe32(v);
          rx.rebindingRx = TRUE;
        }
        break;
      default:
        break;
    }
    i += 2u + l;
  }
}

// A countdown of v ticks that began `since` ticks ago; an infinite one
// (saturated) stays infinite.
uint32 Since(uint32 v, uint32 since) {
  if (v == 0xFFFFFFFFu) return v;
  // Stops at 0 when more ticks have passed than were granted: 500 ticks begun 700 ago give 0, not
  // a huge number.
  return v > since ? v - since : 0u;
}

// Takes the received options into the client; `since` is the number of
// calls since the request that the message answers left, by which the new
// countdowns have run already.
void UpdateOptions(kvo_EthDHCPClient_Table_tst& c, uint32 since) {
  // Seconds times 100 are ticks. Without T1 and T2 options, half and 87 % of the lease are used. A
  // lease of 3600 s with an ACK 30 ticks after the REQUEST gives T1 = 180000 - 30 = 179970, T2 =
  // 313200 - 30 = 313170 and a lease of 360000 - 30 = 359970 ticks.
  c.clientRenewTickTime_u32 =
      Since(rx.renewalRx != FALSE ? SatMul(rx.renewal, 100u) : SatMul(rx.leaseTime, 50u), since);
  c.clientRebindTickTime_u32 =
      Since(rx.rebindingRx != FALSE ? SatMul(rx.rebinding, 100u) : SatMul(rx.leaseTime, 87u), since);
  if (rx.leaseTimeRx != FALSE) {
    c.clientLeaseTickTime_u32 = Since(SatMul(rx.leaseTime, 100u), since);
    c.optionLeaseTime_u32 = rx.leaseTime;
  }
  if (rx.serverIdRx != FALSE) c.optionServerId_u32 = rx.serverId;
  // A missing router or mask becomes 0, so that no value from an earlier lease is mixed with the
  // new address.
  c.optionRouter_u32 = rx.routerRx != FALSE ? rx.router : 0u;
  c.optionSubnetMaskId_u32 = rx.maskRx != FALSE ? rx.mask : 0u;
  if (rx.hostNameLen != 0u) {
    memcpy(c.KwnHostNameBuf_au8, rx.hostName, rx.hostNameLen);
    c.KwnHostNameLen_u8 = rx.hostNameLen;
  } else {
    c.KwnHostNameLen_u8 = 0u;
  }
}

// Whether an offered address can be ours: one we could send from, and,
// with the mask offered, a host of a subnet that has hosts. An OFFER or ACK
// of anything else is ignored, as if it had not come.
bool UsableLease(uint32 a) {
  const uint32 top = a >> 24;
  // 0.0.0.0, loopback, multicast, 240/4 and the limited broadcast.
  if (a == 0u || top == 127u || top >= 224u) return false;
  if (rx.maskRx == FALSE) return true;
  const uint32 host = ~rx.mask;
  // Not a contiguous mask, or /0, /31 and /32: no host can be addressed.
  if ((host & (host + 1u)) != 0u || rx.mask == 0u || host <= 1u) return false;
  // The subnet's own address and its broadcast address are no host's.
  return (a & host) != 0u && (a & host) != host;
}

// Notes the answer for Step to act on and resets the timing for the next phase. It zeroes
// procCnt_u32, so the age of the request must be read before.
void Answered(kvo_EthDHCPClient_Table_tst& c, kvo_EthDHCPServer_State_ten answer) {
  c.procCnt_u32 = 0u;
  c.procCntTxFr_u32 = 0u;
  c.procReTransmissionTime_u32 = kFirstWait;
  c.serverRespType_ten = answer;
}

void ClientRx(const uint8* d, uint16 len) {
  // The length test comes first: it covers every fixed offset read below, up to the cookie at 236
  // to 239.
  if (len < kFixedLen || d[1] != 1u || d[2] != 6u || vecu::ReadBe32(d + 236) != kMagicCookie) return;
  const uint32 xid = vecu::ReadBe32(d + 4);
  const kvo_EthDHCP_ClntSubConfig_tst* s = nullptr;
  for (uint8 i = 0u; i < cfg->ClntConfigured_u8 && s == nullptr; ++i) {
    const kvo_EthDHCPClient_Table_tst& c = *cfg->kvo_EthDHCP_ClientSubConfig_cst[i].ClntTable_s;
    // The reply goes to the first client that has its transaction id, whether from the lease
    // exchange or from an INFORM.
    if (c.clientXId_u32 == xid || c.clientXIdInform_u32 == xid) s = &cfg->kvo_EthDHCP_ClientSubConfig_cst[i];
  }
  if (s == nullptr) return;
  kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  if (c.procState_ten == KVO_ETHDHCP_CLNTOFF) return;
  ParseOptions(d, len);
  if (rx.messTypeRx == FALSE) return;
  const uint32 yiaddr = vecu::ReadBe32(d + 16);
  const uint8 st = c.procState_ten;
  // A lease needs a server id, a lease time and a usable address together; an OFFER or ACK lacking
  // one of them changes no lease.
  const bool leased = rx.serverIdRx != FALSE && rx.leaseTimeRx != FALSE && UsableLease(yiaddr);
  switch (rx.messType) {
    case kOffer:
      if (st == KVO_ETHDHCP_CLNTSELECTING && leased) {
        c.clientIpAddress_u32 = yiaddr;
        // These countdowns are provisional: they do not run while the client requests, and the ACK
        // sets them anew.
        UpdateOptions(c, 0u);
        Answered(c, KVO_ETHDHCP_SRVROFFER);
      }
      break;
    case kAck:
      if (leased && (st == KVO_ETHDHCP_CLNTREQUESTING || st == KVO_ETHDHCP_CLNTRENEWING ||
                     st == KVO_ETHDHCP_CLNTREBINDING)) {
        // The lease counts from the request, not from this answer: in these
        // states the counter holds the calls since the last REQUEST left.
        // A renewal replaces the lease; the time left of the old one is not
        // added, or the client would hold the address beyond the server's
        // lease.
        const uint32 since = c.procCnt_u32;
        if (st == KVO_ETHDHCP_CLNTREQUESTING) {
          c.clientIpAddress_u32 = yiaddr;
        } else if (yiaddr != c.clientIpAddress_u32) {
          c.clientIpAddress_u32 = yiaddr;
          c.procCntTxProbeFr_u8 = 0u;
          c.procCntTxGratuFr_u8 = 0u;
          c.procState_ten = KVO_ETHDHCP_CLNTPROBING;
        }
        UpdateOptions(c, since);
        Answered(c, KVO_ETHDHCP_SRVRACK);
      }
      // An ACK to an INFORM confirms the name last written, which then becomes the one
      // kvo_EthDHCP_ReadOption returns. This does not depend on a lease being in the message.
      if (xid == c.clientXIdInform_u32) {
        memcpy(c.KwnHostNameBuf_au8, c.ReqHostNameBuf_au8, c.ReqHostNameLen_u8);
        c.KwnHostNameLen_u8 = c.ReqHostNameLen_u8;
      }
      break;
    case kNak:
      // A NAK matters only while a REQUEST may be outstanding. It is just noted here; Step gives
      // up the address.
      if (st == KVO_ETHDHCP_CLNTREQUESTING || st == KVO_ETHDHCP_CLNTRENEWING || st == KVO_ETHDHCP_CLNTREBINDING ||
          st == KVO_ETHDHCP_CLNTREBOOTING) {
        Answered(c, KVO_ETHDHCP_SRVRNACK);
      }
      break;
    default:
      break;
  }
}

// Puts each client in OFF with an empty table; none runs until kvo_EthDHCP_Start. With a null
// Config, nothing changes, not even an earlier initialisation.
void Init(const kvo_EthDHCP_Config_to* Config) {
  if (Config == nullptr) {
    Report(kSidInit, TCPIP_E_PARAM_POINTER);
    return;
  }
  const kvo_EthDHCP_ClntConfig_tst& cc = Config->kvo_EthDHCP_ClientConfig_cst;
  for (uint8 i = 0u; i < cc.ClntConfigured_u8; ++i) {
    kvo_EthDHCPClient_Table_tst& c = *cc.kvo_EthDHCP_ClientSubConfig_cst[i].ClntTable_s;
    c = kvo_EthDHCPClient_Table_tst{};
    c.procSocketState_ten = KVO_ETHDHCP_SOCK_NOTBOUND;
    c.procState_ten = KVO_ETHDHCP_CLNTOFF;
    c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
    c.clientIpAddressState_en = TCPIP_IPADDR_STATE_INIT;
    c.procReTransmissionTime_u32 = kFirstWait;
    // Makes DISCOVER and REQUEST carry the parameter list that kvo_EthDHCP_Start fills in.
    c.optionParamRqstListFlag_b = TRUE;
  }
  cfg = &cc;
  initFlag = TRUE;
}
}  // namespace

void kvo_EthDHCP_Init(const kvo_EthDHCP_Config_to* Config) { Init(Config); }

Std_ReturnType kvo_EthDHCP_Start(TcpIp_LocalAddrIdType LocalAddrId) {
  if (!Ready(kSidStart)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByLocal(kSidStart, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  // Any state but OFF is left untouched and E_OK returned, also while a stop or release is still
  // under way.
  if (c.procState_ten != KVO_ETHDHCP_CLNTOFF) return E_OK;
  uint8 mac[6];
  if (TcpIp_GetPhysAddr(LocalAddrId, mac) != E_OK) return E_NOT_OK;
  c.clientIpAddress_u32 = 0u;
  c.procCnt_u32 = 0u;
  c.serverRespType_ten = KVO_ETHDHCP_SRVROFF;
  // Adding the local address id gives clients that share one hardware address different
  // transaction ids, which ClientRx needs to tell their replies apart.
  c.clientXId_u32 = vecu::ReadLe32(mac) + LocalAddrId;
  memset(c.clientHwAddr_au8, 0, sizeof c.clientHwAddr_au8);
  memcpy(c.clientHwAddr_au8, mac, sizeof mac);
  memcpy(c.optionParamRqstList_au8, kParamList, sizeof kParamList);
  c.optionServerId_u32 = 0u;
  c.optionLeaseTime_u32 = 0u;
  c.optionSubnetMaskId_u32 = 0u;
  c.optionRouter_u32 = 0u;
  c.optionRenewalTime_u32 = 0u;
  c.optionRebindingTime_u32 = 0u;
  c.optionClientId_u32 = 0u;
  c.optionMessType_u8 = 0u;
  // Only marks the client as started; the socket and the DISCOVER follow in the main function.
  c.procState_ten = KVO_ETHDHCP_CLNTINIT;
  return E_OK;
}

Std_ReturnType kvo_EthDHCP_Stop(TcpIp_LocalAddrIdType LocalAddrId) {
  if (!Ready(kSidStop)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByLocal(kSidStop, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  const uint8 st = c.procState_ten;
  // Only a client in one of these lease states sends a RELEASE; from any other running state,
  // PROBING included, it stops without one. E_OK means that the stop is under way, not that the
  // address is already gone.
  if (st == KVO_ETHDHCP_CLNTBOUND || st == KVO_ETHDHCP_CLNTRENEWING || st == KVO_ETHDHCP_CLNTREBINDING) {
    c.procState_ten = KVO_ETHDHCP_CLNTRELEASE;
  } else if (st != KVO_ETHDHCP_CLNTOFF && st != KVO_ETHDHCP_CLNTSTOP && st != KVO_ETHDHCP_CLNTRELEASE) {
    // A release under way still goes out.
    c.procState_ten = KVO_ETHDHCP_CLNTSTOP;
  }
  return E_OK;
}

// The address is filled in from the OFFER on, well before it may be used, so the caller has to
// look at the state as well.
Std_ReturnType kvo_EthDHCP_GetIpAddress(uint8 lCtrlIdx_u8, uint32* lLocalIpAddress_pu32,
                                        TcpIp_IpAddrStateType* lCurrentIpState_pen) {
  if (!Ready(kSidGetAddr)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByCtrl(kSidGetAddr, lCtrlIdx_u8);
  if (s == nullptr) return E_NOT_OK;
  if (lLocalIpAddress_pu32 == nullptr || lCurrentIpState_pen == nullptr) {
    Report(kSidGetAddr, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  *lLocalIpAddress_pu32 = s->ClntTable_s->clientIpAddress_u32;
  *lCurrentIpState_pen = s->ClntTable_s->clientIpAddressState_en;
  return E_OK;
}

Std_ReturnType kvo_EthDHCP_IpConflictDetected(uint8 lCtrlIdx_u8) {
  if (!Ready(kSidConflict)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByCtrl(kSidConflict, lCtrlIdx_u8);
  if (s == nullptr) return E_NOT_OK;
  kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  // An address in use is defended once with an announcement. A second conflict within the next
  // 1000 steps makes the client decline it; a later one is defended again.
  if (c.clientIpAddressState_en == TCPIP_IPADDR_STATE_ASSIGNED) {
    if (c.procCntLastConflict_u32 == 0u) {
      (void)kvo_EthArp_SendArpGratuitousFrame(s->ClntCtrlIdx_u8, c.clientIpAddress_u32);
      c.procCntLastConflict_u32 = kDefenceWindow;
    } else {
      if (c.procCntConflict_u8 < 0xFFu) ++c.procCntConflict_u8;
      c.procState_ten = KVO_ETHDHCP_CLNTDECLINE;
    }
  } else if (c.clientIpAddressState_en == TCPIP_IPADDR_STATE_UNASSIGNED) {
    if (c.procCntConflict_u8 < 0xFFu) ++c.procCntConflict_u8;
    c.procState_ten = KVO_ETHDHCP_CLNTDECLINE;
  }
  return E_OK;
}

// DataLength is only written, not read as a limit: DataPtr needs room for 4 bytes, or for
// KVO_ETHDHCP_HOSTNAME_MAX with the host name. Without a lease the 4-byte options read as 0 with
// E_OK, whereas an unknown host name gives E_NOT_OK.
Std_ReturnType kvo_EthDHCP_ReadOption(TcpIp_LocalAddrIdType LocalAddrId, uint8 Option, uint8* DataLength,
                                      uint8* DataPtr) {
  if (!Ready(kSidReadOption)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByLocal(kSidReadOption, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  if (DataLength == nullptr || DataPtr == nullptr) {
    Report(kSidReadOption, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  const kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  uint32 v = 0u;
  switch (Option) {
    case kOptMask:
      v = c.optionSubnetMaskId_u32;
      break;
    case kOptRouter:
      v = c.optionRouter_u32;
      break;
    case kOptLeaseTime:
      v = c.optionLeaseTime_u32;
      break;
    case kOptServerId:
      v = c.optionServerId_u32;
      break;
    case kOptHostName:
      if (c.KwnHostNameLen_u8 == 0u) return E_NOT_OK;
      memcpy(DataPtr, c.KwnHostNameBuf_au8, c.KwnHostNameLen_u8);
      *DataLength = c.KwnHostNameLen_u8;
      return E_OK;
    default:
      return E_NOT_OK;
  }
  // Network byte order, as the option has on the wire.
  vecu::WriteBe32(DataPtr, v);
  *DataLength = 4u;
  return E_OK;
}

Std_ReturnType kvo_EthDHCP_WriteOption(TcpIp_LocalAddrIdType LocalAddrId, uint8 Option, uint8 DataLength,
                                       const uint8* DataPtr) {
  if (!Ready(kSidWriteOption)) return E_NOT_OK;
  const kvo_EthDHCP_ClntSubConfig_tst* s = ByLocal(kSidWriteOption, LocalAddrId);
  if (s == nullptr) return E_NOT_OK;
  if (Option != kOptHostName || DataLength < 1u || DataLength > KVO_ETHDHCP_HOSTNAME_MAX) return E_NOT_OK;
  if (DataPtr == nullptr) {
    Report(kSidWriteOption, TCPIP_E_PARAM_POINTER);
    return E_NOT_OK;
  }
  kvo_EthDHCPClient_Table_tst& c = *s->ClntTable_s;
  // The name is kept for later as well: each DISCOVER from now on carries it.
  memcpy(c.ReqHostNameBuf_au8, DataPtr, DataLength);
  c.ReqHostNameLen_u8 = DataLength;
  SetServer(kBroadcast);
  // Must be set before Send, as Build copies it into the message. A new id each time keeps a late
  // ACK to an earlier INFORM from confirming this name.
  c.clientXIdInform_u32 = TcpIp_RandNumXor64();
  (void)Send(c, kInform);
  // E_OK says that the name is stored; it is returned even when the INFORM could not be sent, for
  // example with no socket bound.
  return E_OK;
}

void kvo_EthDHCP_RxIndication(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr, uint8* DataPtr,
                              uint16 Length, boolean IsBroadcast) {
  (void)SocketId;
  (void)RemoteAddrPtr;
  (void)IsBroadcast;
  if (!Ready(kSidRx)) return;
  if (DataPtr == nullptr) {
    Report(kSidRx, TCPIP_E_PARAM_POINTER);
    return;
  }
  // Drops requests of other clients, and the length test guards the read of the first byte.
  if (Length == 0u || DataPtr[0] != kOpReply) return;
  ClientRx(DataPtr, Length);
}

void kvo_EthDHCP_MainFunction(void) {
  if (initFlag == FALSE) return;
  // One step per client and call is what makes the counters measure time; calling this at another
  // rate would stretch or shorten every wait and lease.
  for (uint8 i = 0u; i < cfg->ClntConfigured_u8; ++i) Step(cfg->kvo_EthDHCP_ClientSubConfig_cst[i]);
}
