// TCP: a fixed table of 100 sockets (the socket id is the index), one
// 1450-byte transmit ring per socket, no receive buffer (payload goes to the
// socket owner straight out of the received frame and is acknowledged when
// the owner confirms it). Services, reception and timers only schedule the
// segment a socket sends next; the main function sends it, except the reset
// of an abortive close. Sequence numbers are compared in 32-bit sequence
// space throughout.
#include <cstring>

#include "Det.h"
#include "SoAd.h"
#include "TcpIp_Priv.h"
#include "vecu_ByteOrder.h"

extern "C" {
// The Snd and Rcvd prefixes name the header a value travels in, not a buffer. SndWndSize is the
// receive window this side announces and SndAckNum the next sequence number expected from the
// peer, while RcvdWndSize is the window the peer announced. The span from UnAckedSeqNum to
// SndSeqNum is sent but not yet acknowledged. SockState follows the table entry (closed,
// allocated, bound, reserved, opened) and State follows the TCP connection, and the code tests
// both, often together.
kvo_EthTcp_DynSockTblType_tst kvo_EthTcp_DynSockTbl_ast[KVO_ETHTCP_NUM_SOCKETS];
// Options live beside the table, and ResetTcpTableEntry points an entry at the element with the
// same index. A child gets a copy of its listener's options, so a later change on the listener
// does not reach it.
kvo_EthTcp_SockOpt_tst kvo_EthTcp_SockOpt_ast[KVO_ETHTCP_NUM_SOCKETS];
uint8 kvo_EthTcp_TxWnd_au8[KVO_ETHTCP_NUM_SOCKETS][KVO_ETHTCP_TXBUF_SIZE];
boolean kvo_EthTcp_InitFlag_b = FALSE;
const kvo_EthTcp_Config_to* kvo_EthTcp_CurrConfig_cpo = nullptr;
// Number of entries whose socket state is not closed. TakeEntry raises it and ResetSock lowers it;
// ReopenSock leaves it alone because the entry stays in use throughout.
uint16 kvo_EthTcp_SockConnCntr_u16 = 0u;
// Next candidate for a dynamic port. Bind moves it on when it finds the port taken on the same
// local address, not after a successful bind.
uint16 kvo_EthTcp_PortAny_u16 = 49152u;
}

namespace {
constexpr uint8 kInstance = 174u;
// Service ids handed to Det, so that a report names the service that refused the call. Ready and
// Check take them as an argument.
constexpr uint8 kSidInit = 1u;
constexpr uint8 kSidMain = 2u;
constexpr uint8 kSidGetSocket = 3u;
constexpr uint8 kSidChangeParam = 4u;
constexpr uint8 kSidConnect = 5u;
constexpr uint8 kSidListen = 6u;
constexpr uint8 kSidTransmit = 7u;
constexpr uint8 kSidRxInd = 8u;
constexpr uint8 kSidReceived = 9u;
constexpr uint8 kSidClose = 10u;
constexpr uint8 kSidBind = 11u;
constexpr uint8 kSidFind = 12u;
constexpr uint8 kSidAbort = 13u;
constexpr uint8 kErrInvAddr = 5u;
constexpr uint8 kErrAddrNotAvail = 10u;

constexpr uint16 kNum = KVO_ETHTCP_NUM_SOCKETS;
constexpr uint16 kBuf = KVO_ETHTCP_TXBUF_SIZE;
// Lies above the table's indices, so the test for less than kNum tells a linked child from an
// entry without a listener.
constexpr TcpIp_SocketIdType kNoListener = 0xFFFFu;
// Marks a priority that nobody has set yet. Bind then takes its own argument, and SendSegment
// sends with priority 0 as long as the mark is there.
constexpr uint8 kNoPrio = 255u;
constexpr uint8 kMaxPrio = 7u;
constexpr uint16 kHdr = 20u;
constexpr uint16 kMssOptLen = 4u;
constexpr uint16 kDefaultMss = 536u;
constexpr uint16 kPortAnyFirst = 49152u;
constexpr uint16 kPortAnyEnd = 65535u;  // never handed out
constexpr uint32 kNeverExpires = 0xFFFFFFFFu;
// As a configured retry limit this value switches the limit off: the segment is repeated for as
// long as the entry lives.
constexpr uint8 kUnlimited = 255u;
constexpr uint16 kUnlimitedProbes = 65535u;
constexpr uint8 kIssDraws = 5u;

constexpr uint8 kFin = 0x01u;
constexpr uint8 kSyn = 0x02u;
constexpr uint8 kRst = 0x04u;
constexpr uint8 kPsh = 0x08u;
constexpr uint8 kAck = 0x10u;

using Sock = kvo_EthTcp_DynSockTblType_tst;
Sock* const tbl = kvo_EthTcp_DynSockTbl_ast;

// Bumped at every release, so a caller that called out to the socket owner
// can tell whether the entry it works on is still the same connection.
uint32 life[kNum];

// Half-open children of a listener (forked by a SYN, not yet handed to the
// owner): when each was linked to its listener, and how many main functions
// a child has waited in LISTEN for its SYN+ACK to leave.
uint32 linkedAt[kNum];
// Counts links, not time. Two stamps are compared by their signed difference, so the order
// survives a wrap as long as they lie less than 2^31 links apart.
uint32 linkClock;
uint32 waitingTicks[kNum];

// A connection that reached the limit of one of its timers: it ends in the
// pass that tries its reset, whether or not the reset could leave.
bool atLimit[kNum];

// A connection of a listener that the ECU closed first waits out TIME_WAIT
// without its owner: the owner heard of its end and the listener has its
// channel back when it entered TIME_WAIT. The entry still answers for its
// four-tuple; the oldest such entry (by the order in which they entered
// TIME_WAIT) is the first taken when the table has no free entry.
bool ownerless[kNum];
uint32 ownerlessSince[kNum];
uint32 ownerlessClock;

// Special stands for a segment that occupies sequence space while the own window is zero: its
// acknowledgment is still used, but its payload, SYN and FIN are not.
enum SeqVal : uint8 { kSeqValid, kSeqSpecial, kSeqOutOfOrder, kSeqInvalid };
enum AckVal : uint8 { kAckNew, kAckDuplicate, kAckInvalid };

// A received segment, valid only during reception.
struct Frame {
  TcpIp_LocalAddrIdType localAddrId;
  TcpIp_SockAddrInetType local;
  TcpIp_SockAddrInetType remote;
  uint32 seq;
  uint32 ack;
  uint16 hdrLen;
  uint16 wnd;
  uint8 flags;
  uint16 mss;
  uint16 segLen;  // payload + SYN + FIN
  uint16 dataOffset;
  uint16 dataLen;
};

// Dereferences the pointer that Init stores, so it may run only after Init. The services make sure
// of that by testing Ready first.
const kvo_EthTcp_Config_to& Cfg() { return *kvo_EthTcp_CurrConfig_cpo; }
void Report(uint8 sid, uint8 err) { (void)Det_ReportError(TCPIP_PART_MODULE_ID, kInstance, sid, err); }

// Sequence space: a before b, and x within the ranges (lo, hi], [lo, hi],
// [lo, hi) and (lo, hi).
bool Before(uint32 a, uint32 b) { return static_cast<sint32>(a - b) < 0; }
// The range tests measure the unsigned distance from lo, which keeps them right across the wrap.
// With lo = 0xFFFFFFF0 and hi = 0x10 the range is 0x20 long; x = 5 lies 0x15 from lo and is
// inside.
bool InOC(uint32 x, uint32 lo, uint32 hi) { return x != lo && x - lo <= hi - lo; }
bool InCC(uint32 x, uint32 lo, uint32 hi) { return x - lo <= hi - lo; }
bool InCO(uint32 x, uint32 lo, uint32 hi) { return x - lo < hi - lo; }
bool InOO(uint32 x, uint32 lo, uint32 hi) { return x != lo && x - lo < hi - lo; }

bool EstOrCloseWait(const Sock& s) {
  return s.State_en == KVO_ETHTCP_CONN_ESTABLISHED_E || s.State_en == KVO_ETHTCP_CONN_CLOSE_WAIT_E;
}
bool DataStates(const Sock& s) {
  // These are the states in which the peer may still send payload. Received accepts a confirmation
  // in them alone, so the state must be set before payload is delivered.
  return s.State_en == KVO_ETHTCP_CONN_ESTABLISHED_E || s.State_en == KVO_ETHTCP_CONN_FIN_WAIT_1_E ||
         s.State_en == KVO_ETHTCP_CONN_FIN_WAIT_2_E;
}
bool ResetPending(const Sock& s) {
  // An entry with a pending reset is on its way out: RxIndication ignores segments for it, and
  // Received and Transmit refuse it.
  return s.TcpFlag_en == KVO_ETHTCP_SEND_RST_E || s.TcpFlag_en == KVO_ETHTCP_SEND_RST_ACK_E;
}

// ---- transmit ring ----

uint8* Advance(const Sock& s, uint8* p, uint16 n) {
  // One subtraction is enough because n is at most the ring size: from offset 1400, 100 bytes lead
  // to 1500, which wraps to offset 50.
  uint8* q = p + n;
  if (q >= s.TxWndStrt_pu8 + kBuf) q -= kBuf;
  return q;
}
uint16 FreeSpace(const Sock& s) {
  // The ring holds two stretches in order: sent but unacknowledged bytes from TxWndUnAckedData,
  // then unsent bytes from TxWndNxtSnd, then free space from TxWndNxtFree. The two counters must
  // move together with the pointers, since equal pointers alone cannot tell an empty ring from a
  // full one.
  return static_cast<uint16>(kBuf - s.TxOccupiedSizeUnacked_u16 - s.TxOccupiedSizeSnd_u16);
}
void Queued(Sock& s, uint16 n) {
  s.TxWndNxtFree_pu8 = Advance(s, s.TxWndNxtFree_pu8, n);
  s.TxOccupiedSizeSnd_u16 = static_cast<uint16>(s.TxOccupiedSizeSnd_u16 + n);
}
void Sent(Sock& s, uint16 n) {
  // Moves bytes from the unsent to the unacknowledged stretch without copying. They must stay in
  // the ring until Acked, because a retransmission reads them again.
  s.TxWndNxtSnd_pu8 = Advance(s, s.TxWndNxtSnd_pu8, n);
  s.TxOccupiedSizeSnd_u16 = static_cast<uint16>(s.TxOccupiedSizeSnd_u16 - n);
  s.TxOccupiedSizeUnacked_u16 = static_cast<uint16>(s.TxOccupiedSizeUnacked_u16 + n);
}
void Acked(Sock& s, uint16 n) {
  s.TxWndUnAckedData_pu8 = Advance(s, s.TxWndUnAckedData_pu8, n);
  s.TxOccupiedSizeUnacked_u16 = static_cast<uint16>(s.TxOccupiedSizeUnacked_u16 - n);
}
void Rewind(Sock& s) {
  // Turns the unacknowledged bytes back into unsent ones, so that the normal send loop repeats
  // them. The caller must lower SndSeqNum by the same amount beforehand, while the old counter can
  // still be read.
  s.TxWndNxtSnd_pu8 = s.TxWndUnAckedData_pu8;
  s.TxOccupiedSizeSnd_u16 = static_cast<uint16>(s.TxOccupiedSizeSnd_u16 + s.TxOccupiedSizeUnacked_u16);
  s.TxOccupiedSizeUnacked_u16 = 0u;
}
// Copies n bytes out of the ring from p, in at most two pieces.
void CopyOut(const Sock& s, const uint8* p, uint8* dst, uint16 n) {
  // With p at offset 1400 and n = 100, 50 bytes reach the end of the ring and the other 50 come
  // from its start.
  const uint16 toEnd = static_cast<uint16>(s.TxWndStrt_pu8 + kBuf - p);
  const uint16 first = n < toEnd ? n : toEnd;
  memcpy(dst, p, first);
  if (first < n) memcpy(dst + first, s.TxWndStrt_pu8, n - first);
}

// ---- table ----

void ResetTcpTableEntry(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  // The channel taken in LinkToListeningSock goes back here, so this has to happen before the
  // entry is wiped and the link is lost. A listener that is no longer in LISTEN gets nothing back.
  if (s.ListenTcpSockIdx_uo < kNum && tbl[s.ListenTcpSockIdx_uo].State_en == KVO_ETHTCP_CONN_LISTEN_E) {
    ++tbl[s.ListenTcpSockIdx_uo].RemainChannels_u16;
  }
  const kvo_EthTcp_Config_to* c = kvo_EthTcp_CurrConfig_cpo;
  // Wipes the entry to socket state closed and connection state closed; the lines below restore
  // the fields for which zero would be wrong, such as the ring pointers and the listener index.
  s = Sock{};
  s.TcpSockOpt_pst = &kvo_EthTcp_SockOpt_ast[i];
  s.TxWndStrt_pu8 = kvo_EthTcp_TxWnd_au8[i];
  s.TxWndUnAckedData_pu8 = s.TxWndStrt_pu8;
  s.TxWndNxtSnd_pu8 = s.TxWndStrt_pu8;
  s.TxWndNxtFree_pu8 = s.TxWndStrt_pu8;
  s.DomainType_u32 = TCPIP_AF_INET;
  s.LocalMss_u16 = kDefaultMss;
  s.RcvdMss_u16 = kDefaultMss;
  // A fresh entry announces the full configured window; ChangeParameter can lower it later.
  s.SndWndSize_u16 = c->RxWindowMax_u16;
  s.LocalAddrId_u8 = TCPIP_ALL_LOCAL_ADDR;
  s.ListenTcpSockIdx_uo = kNoListener;
  s.SockFramePrio_u8 = kNoPrio;
  waitingTicks[i] = 0u;
  atLimit[i] = false;
  ownerless[i] = false;
  kvo_EthTcp_SockOpt_tst& o = kvo_EthTcp_SockOpt_ast[i];
  o.SOKeepAlvTime_u32 = c->KeepAlvTime_u32;
  o.SOKeepAlvIntl_u32 = c->KeepAlvIntl_u32;
  o.SOKeepAlvProbesMax_u16 = c->KeepAlvProbesMax_u16;
  o.SOKeepAlvEnad_u8 = 1u;
  // Callers compare this count across callbacks. Since it also rises when ReopenSock clears an
  // entry, a reopened connection counts as a different one.
  ++life[i];
}

// Releases the entry; the owner hears event unless it never knew the socket.
void ResetSock(TcpIp_SocketIdType i, TcpIp_EventType event) {
  const Sock& s = tbl[i];
  if (s.SockState_en == KVO_ETHTCP_SOCK_CLOSED_E) return;
  // Both flags are worked out before the entry is cleared, because s refers to that same entry and
  // would read as empty afterwards.
  const bool forked = s.ListenTcpSockIdx_uo < kNum;
  // The owner does not know four kinds of entry: one in ownerless TIME_WAIT, a bare reset reply, a
  // child whose SYN+ACK has not left, and a passive child still in SYN_RCVD. A child reopened from
  // LAST_ACK is missing here on purpose of the test: its owner still knows the id and does get the
  // event.
  const bool unknown =
      ownerless[i] || (s.State_en == KVO_ETHTCP_CONN_CLOSED_E && s.SockState_en == KVO_ETHTCP_SOCK_RESERVED_E) ||
      (s.State_en == KVO_ETHTCP_CONN_LISTEN_E && forked) ||
      (s.State_en == KVO_ETHTCP_CONN_SYN_RCVD_E &&
       (s.PrevState_en == KVO_ETHTCP_CONN_LISTEN_E || s.PrevState_en == KVO_ETHTCP_CONN_TIME_WAIT_E));
  ResetTcpTableEntry(i);
  if (kvo_EthTcp_SockConnCntr_u16 > 0u) --kvo_EthTcp_SockConnCntr_u16;
  // The callback comes last, when the table and the counter are consistent again, so an owner that
  // asks for a new socket from inside it may even be given this same entry.
  if (!unknown) SoAd_TcpIpEvent(i, event);
}

// A free entry, allocated. With reuse, a full table gives up the entry of
// the oldest connection waiting out TIME_WAIT without its owner (a socket
// asked for, a new connection of a listener; not a reset reply).
Std_ReturnType TakeEntry(bool reuse, TcpIp_SocketIdType* out) {
  if (kvo_EthTcp_SockConnCntr_u16 >= kNum) {
    TcpIp_SocketIdType oldest = kNum;
    for (TcpIp_SocketIdType i = 0u; reuse && i < kNum; ++i) {
      if (!ownerless[i]) continue;
      // The signed difference keeps the order across a wrap: a stamp of 0xFFFFFFFE against 2 gives
      // -4 and is therefore the older one.
      if (oldest == kNum || static_cast<int32_t>(ownerlessSince[i] - ownerlessSince[oldest]) < 0) oldest = i;
    }
    if (oldest == kNum) return E_NOT_OK;
    // The entry is ownerless, so ResetSock raises no event here and no owner code runs in the
    // middle of the search.
    ResetSock(oldest, TCPIP_TCP_CLOSED);
  }
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    if (tbl[i].SockState_en == KVO_ETHTCP_SOCK_CLOSED_E) {
      tbl[i].SockState_en = KVO_ETHTCP_SOCK_ALLOCATED_E;
      tbl[i].DomainType_u32 = TCPIP_AF_INET;
      ++kvo_EthTcp_SockConnCntr_u16;
      *out = i;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

Std_ReturnType GetNewSock(TcpIp_LocalAddrIdType id, const TcpIp_SockAddrInetType& local,
                          const TcpIp_SockAddrInetType& remote, uint8 prio, bool reuse, TcpIp_SocketIdType* out) {
  // On success the entry is reserved but its connection state is still closed. Unless the caller
  // moves it on, as FrameListenStateFork does, the main function releases it after one pass.
  if (TakeEntry(reuse, out) != E_OK) return E_NOT_OK;
  Sock& s = tbl[*out];
  s.LocalAddrId_u8 = id;
  s.LocalIPv4Addr_u32 = local.addr[0];
  s.LocalPort_u16 = local.port;
  s.RemoteIPv4Addr_u32 = remote.addr[0];
  s.RemotePort_u16 = remote.port;
  s.SockFramePrio_u8 = prio;
  // The address id is used as an index, so it must already be checked; RxIndication does that for
  // received segments.
  s.LocalMss_u16 = kvo_EthTcp_MSS_cau16[id];
  s.SockState_en = KVO_ETHTCP_SOCK_RESERVED_E;
  return E_OK;
}

// ---- timers ----

uint32 GeneralTimeout(const Sock& s) {
  // Times count calls of the main function, since IncrGeneralTimer adds one per pass. A measured
  // or backed-off Rto replaces the configured start value; FIN_WAIT_2 and TIME_WAIT have fixed
  // times that Rto does not touch.
  const kvo_EthTcp_Config_to& c = Cfg();
  switch (s.GeneralTmrSt_en) {
    case KVO_ETHTCP_TMR_SYNRCVD_E:
      return s.Rto_u32 != 0u ? s.Rto_u32 : c.SynRcvdTimeOut_u32;
    case KVO_ETHTCP_TMR_FINWAIT2_E:
      return c.FinWait2TimeOut_u32;
    case KVO_ETHTCP_TMR_TIMEWAIT_E:
      return 2u * c.TcpMsl_u32;
    default:
      return s.Rto_u32 != 0u ? s.Rto_u32 : c.ReTxTimeOut_u32;
  }
}
uint8 GeneralLimit(const Sock& s) {
  const kvo_EthTcp_Config_to& c = Cfg();
  switch (s.GeneralTmrSt_en) {
    case KVO_ETHTCP_TMR_SYNSENT_E:
    case KVO_ETHTCP_TMR_SYNRCVD_E:
      return c.SynMaxRtx_u8;
    case KVO_ETHTCP_TMR_ZWP_E:
      return c.ZWPMaxRetries_u8;
    case KVO_ETHTCP_TMR_FINWAIT2_E:
    case KVO_ETHTCP_TMR_TIMEWAIT_E:
      // Zero retries: the first expiry already ends the state, as there is no segment to repeat in
      // either of them.
      return 0u;
    default:
      return c.TcpMaxRtx_u8;
  }
}

void StartTimer(Sock& s, kvo_EthTcp_TmrSt_ten kind) {
  // Keep-alive has a timer of its own and runs beside the general one. Starting it while it runs
  // changes nothing, so the idle time already counted is kept.
  if (kind == KVO_ETHTCP_TMR_KEEPALIVE_E) {
    if (s.KeepAlvTmrSt_en == KVO_ETHTCP_TMR_STOPPED_E) {
      s.KeepAlvTmrSt_en = kind;
      s.KeepAlvTmr_u32 = 0u;
      s.KeepAlvRetryCntr_u16 = 0u;
    }
    return;
  }
  // One general timer serves retransmission, window probes, handshake and closing. Starting the
  // kind that runs already has no effect, so sending more data does not push back the timeout of
  // older data; starting another kind replaces the running one.
  if (s.GeneralTmrSt_en == kind) return;
  s.GeneralTmrSt_en = kind;
  s.GeneralTmr_u32 = 0u;
  s.GeneralRetryCntr_u8 = 0u;
  s.RttInProgress_b = FALSE;
}
void RestartTimer(Sock& s, kvo_EthTcp_TmrSt_ten kind) {
  if (kind == KVO_ETHTCP_TMR_KEEPALIVE_E) {
    if (s.KeepAlvTmrSt_en == kind) {
      s.KeepAlvTmr_u32 = 0u;
      s.KeepAlvRetryCntr_u16 = 0u;
    }
    return;
  }
  // Restart and stop act only when the named kind is running. Callers can therefore stop a
  // retransmission timer without harming a window-probe timer that has taken its place.
  if (s.GeneralTmrSt_en != kind) return;
  s.GeneralTmr_u32 = 0u;
  s.GeneralRetryCntr_u8 = 0u;
  s.RttInProgress_b = FALSE;
}
void StopTimer(Sock& s, kvo_EthTcp_TmrSt_ten kind) {
  if (kind == KVO_ETHTCP_TMR_KEEPALIVE_E) {
    if (s.KeepAlvTmrSt_en == kind) {
      s.KeepAlvTmrSt_en = KVO_ETHTCP_TMR_STOPPED_E;
      s.KeepAlvTmr_u32 = 0u;
      s.KeepAlvRetryCntr_u16 = 0u;
    }
    return;
  }
  if (s.GeneralTmrSt_en != kind) return;
  s.GeneralTmrSt_en = KVO_ETHTCP_TMR_STOPPED_E;
  s.GeneralTmr_u32 = 0u;
  s.GeneralRetryCntr_u8 = 0u;
  s.RttInProgress_b = FALSE;
}
void ExpireTimer(Sock& s, kvo_EthTcp_TmrSt_ten kind) {
  if (s.GeneralTmrSt_en != kind) return;
  // Puts the timer at its limit without sending anything: the next tick finds it expired and takes
  // the normal retransmission path, with back-off and retry count.
  s.GeneralTmr_u32 = GeneralTimeout(s);
  s.RttInProgress_b = FALSE;
}

void BackOffRto(Sock& s, uint32 expired) {
  const uint32 upper = Cfg().ReTxTimerUprBound_u32;
  // Computed in 64 bits so that doubling cannot overflow before the upper bound is applied.
  const uint64_t doubled = 2ull * expired;
  s.Rto_u32 = doubled > upper ? upper : static_cast<uint32>(doubled);
  // The retry count is raised after this call, so it is 0 at the first expiry and 2 at the third.
  // From the third on the smoothed values are dropped, and the next measurement starts afresh
  // instead of averaging with a path that no longer answers.
  if (s.GeneralRetryCntr_u8 > 1u) {
    s.SRtt_u32 = 0u;
    s.RttVar_u32 = 0u;
  }
}

void CalculateRto(Sock& s) {
  // The general timer itself is the stopwatch, so this must run before any restart, stop or state
  // change sets it to zero. A repeated segment clears the flag, because its acknowledgment could
  // belong to either copy.
  if (s.RttInProgress_b == FALSE) return;
  s.RttInProgress_b = FALSE;
  const uint64_t r = s.GeneralTmr_u32;
  // First sample: with r = 100 the average is 100, the variation 50 and the timeout 100 + 4 * 50 =
  // 300, before the bounds.
  if (s.SRtt_u32 == 0u && s.RttVar_u32 == 0u) {
    s.SRtt_u32 = static_cast<uint32>(r);
    s.RttVar_u32 = static_cast<uint32>(r / 2u);
  } else {
    const uint64_t srtt = s.SRtt_u32;
    const uint64_t diff = srtt > r ? srtt - r : r - srtt;
    // The variation is updated first, as it needs the old average. With average 100, variation 50
    // and r = 60 the new variation is (37500 + 10000) / 1000 = 47 and the average 95, which gives
    // a timeout of 95 + 188 = 283.
    s.RttVar_u32 = static_cast<uint32>((750u * static_cast<uint64_t>(s.RttVar_u32) + 250u * diff) / 1000u);
    s.SRtt_u32 = static_cast<uint32>((875u * srtt + 125u * r) / 1000u);
  }
  const uint64_t var4 = 4ull * s.RttVar_u32;
  // At least one tick is added, so the timeout stays above the average even when the variation has
  // shrunk to zero.
  uint64_t rto = s.SRtt_u32 + (var4 == 0u ? 1u : var4);
  if (rto < Cfg().ReTxTimerLwrBound_u32) rto = Cfg().ReTxTimerLwrBound_u32;
  if (rto > Cfg().ReTxTimerUprBound_u32) rto = Cfg().ReTxTimerUprBound_u32;
  s.Rto_u32 = static_cast<uint32>(rto);
}

void SetConnectionState(Sock& s, kvo_EthTcp_ConnState_ten next) {
  // Leaving a state stops the timers that belong to it and entering one starts its own. The old
  // timers go first, while State still names the old state. Setting State directly skips all of
  // this, so a change of state should come through here.
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      StopTimer(s, KVO_ETHTCP_TMR_SYNSENT_E);
      break;
    case KVO_ETHTCP_CONN_SYN_RCVD_E:
      StopTimer(s, KVO_ETHTCP_TMR_SYNRCVD_E);
      break;
    case KVO_ETHTCP_CONN_FIN_WAIT_1_E:
      // On the way to CLOSING the timer keeps running, because the FIN is still unacknowledged and
      // may have to be repeated there.
      if (next == KVO_ETHTCP_CONN_FIN_WAIT_2_E) StopTimer(s, KVO_ETHTCP_TMR_FINWAIT1_CLOSING_E);
      break;
    case KVO_ETHTCP_CONN_FIN_WAIT_2_E:
      StopTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
      StopTimer(s, KVO_ETHTCP_TMR_FINWAIT2_E);
      break;
    case KVO_ETHTCP_CONN_CLOSING_E:
      StopTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
      StopTimer(s, KVO_ETHTCP_TMR_FINWAIT1_CLOSING_E);
      break;
    case KVO_ETHTCP_CONN_LAST_ACK_E:
      StopTimer(s, KVO_ETHTCP_TMR_LASTACK_E);
      break;
    case KVO_ETHTCP_CONN_TIME_WAIT_E:
      StopTimer(s, KVO_ETHTCP_TMR_TIMEWAIT_E);
      break;
    default:
      break;
  }
  // The previous state is more than a trace: ResetSock, HalfOpen and Process use it in SYN_RCVD to
  // tell a passive open from a simultaneous one.
  s.PrevState_en = s.State_en;
  s.State_en = next;
  switch (next) {
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      StartTimer(s, KVO_ETHTCP_TMR_SYNSENT_E);
      break;
    case KVO_ETHTCP_CONN_SYN_RCVD_E:
      StartTimer(s, KVO_ETHTCP_TMR_SYNRCVD_E);
      break;
    case KVO_ETHTCP_CONN_ESTABLISHED_E:
      if (s.TcpSockOpt_pst->SOKeepAlvEnad_u8 == 1u) StartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
      // Data can be queued before the connection stands. If the peer's window is zero at that
      // point, no data segment could leave, and the probe timer is what gets things moving.
      if (s.TxOccupiedSizeSnd_u16 > 0u && s.RcvdWndSize_u16 == 0u) StartTimer(s, KVO_ETHTCP_TMR_ZWP_E);
      break;
    case KVO_ETHTCP_CONN_FIN_WAIT_1_E:
      StartTimer(s, KVO_ETHTCP_TMR_FINWAIT1_CLOSING_E);
      break;
    case KVO_ETHTCP_CONN_FIN_WAIT_2_E:
      StartTimer(s, KVO_ETHTCP_TMR_FINWAIT2_E);
      break;
    case KVO_ETHTCP_CONN_LAST_ACK_E:
      StartTimer(s, KVO_ETHTCP_TMR_LASTACK_E);
      break;
    case KVO_ETHTCP_CONN_TIME_WAIT_E:
      StartTimer(s, KVO_ETHTCP_TMR_TIMEWAIT_E);
      break;
    default:
      break;
  }
}

// The ECU's side enters TIME_WAIT. A connection of a listener gives the
// listener its channel back and its owner hears of the end now: TIME_WAIT
// holds neither, only the four-tuple. A connection the ECU opened itself
// keeps its owner to the end of TIME_WAIT (its local port may be fixed).
void EnterTimeWait(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  SetConnectionState(s, KVO_ETHTCP_CONN_TIME_WAIT_E);
  const TcpIp_SocketIdType l = s.ListenTcpSockIdx_uo;
  if (l >= kNum) return;
  // Mirrors the return of a channel in ResetTcpTableEntry. Clearing the link right after it keeps
  // the later release from giving the same channel back twice.
  if (tbl[l].State_en == KVO_ETHTCP_CONN_LISTEN_E) ++tbl[l].RemainChannels_u16;
  s.ListenTcpSockIdx_uo = kNoListener;
  ownerless[i] = true;
  ownerlessSince[i] = ++ownerlessClock;
  // The event is raised when the entry is fully marked as ownerless. The owner may act on the
  // table from inside it, so a caller that goes on using the entry has to compare life.
  SoAd_TcpIpEvent(i, TCPIP_TCP_CLOSED);
}

// ---- scheduling ----

Std_ReturnType SetNextSendFrame(Sock& s, kvo_EthTcp_Flag_ten kind) {
  // One segment can be pending per socket. A first SYN or FIN that gets displaced is remembered in
  // a postpone flag, and PrepareNextFrame schedules it again; a repeated one needs no flag, since
  // its timer will ask for it again.
  if (kind != KVO_ETHTCP_NOTHING_E && s.RetransmissionFlg_b == FALSE && kind != s.TcpFlag_en) {
    // A first SYN or FIN waits behind whatever else is asked for.
    if (s.TcpFlag_en == KVO_ETHTCP_SEND_SYN_E) {
      s.PostponeSyn_b = TRUE;
      s.TcpFlag_en = KVO_ETHTCP_NOTHING_E;
    } else if (s.TcpFlag_en == KVO_ETHTCP_SEND_FIN_ACK_E) {
      s.PostponeFin_b = TRUE;
      s.TcpFlag_en = KVO_ETHTCP_NOTHING_E;
    }
  }
  // The enumerator order is the priority: a pending kind with the smaller value stays and the
  // request fails. Changing the order of kvo_EthTcp_Flag_ten would change which segment wins.
  if (kind != KVO_ETHTCP_NOTHING_E && s.TcpFlag_en != KVO_ETHTCP_NOTHING_E && kind > s.TcpFlag_en) return E_NOT_OK;
  // The same kind is already pending, so the request counts as done and the retransmission mark is
  // left as it is.
  if (kind == s.TcpFlag_en) return E_OK;
  s.TcpFlag_en = kind;
  // Cleared with each change of the pending kind; IncrGeneralTimer sets it after this call for
  // that reason.
  s.RetransmissionFlg_b = FALSE;
  uint8 f = 0u;
  switch (kind) {
    case KVO_ETHTCP_SEND_RST_E:
      f = kRst;
      break;
    case KVO_ETHTCP_SEND_RST_ACK_E:
      f = kRst | kAck;
      break;
    case KVO_ETHTCP_SEND_FIN_ACK_E:
      f = kFin | kAck;
      s.PostponeFin_b = FALSE;
      break;
    case KVO_ETHTCP_SEND_SYN_ACK_E:
      f = kSyn | kAck;
      s.PostponeSyn_b = FALSE;
      break;
    case KVO_ETHTCP_SEND_SYN_E:
      f = kSyn;
      s.PostponeSyn_b = FALSE;
      break;
    case KVO_ETHTCP_NOTHING_E:
      break;
    default:
      // Data, probes, keep-alives and the ACK variants differ in what happens around sending, but
      // in the header they all carry ACK.
      f = kAck;
      break;
  }
  s.SndHdrFlag_u8 = f;
  return E_OK;
}

// A reset from the entry: RST with sequence SEG.ACK, or RST+ACK with
// sequence 0 acknowledging the whole segment.
void ReplyRst(Sock& s, const Frame& f) {
  // Overwrites the sequence number of the entry, not a copy. A postponed SYN therefore restores
  // its own number in PrepareNextFrame.
  s.SndSeqNum_u32 = f.ack;
  s.SndAckNum_u32 = 0u;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_E);
}
void ReplyRstAck(Sock& s, const Frame& f) {
  s.SndSeqNum_u32 = 0u;
  // For a SYN with sequence 1000 and no payload segLen is 1, so 1001 is acknowledged.
  s.SndAckNum_u32 = f.seq + f.segLen;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_ACK_E);
}
void ReplyReset(Sock& s, const Frame& f) {
  if ((f.flags & kAck) != 0u) {
    ReplyRst(s, f);
  } else {
    ReplyRstAck(s, f);
  }
}

// ---- sending ----

enum class Tx : uint8 { kSent, kNoBuffer, kFailed };

// Builds and sends one segment of the entry: header (with the MSS option on
// a SYN), n payload bytes from the send pointer. n may be cut to what the
// buffer holds (*n is updated).
Tx SendSegment(TcpIp_SocketIdType i, uint8 flags, uint16* n, bool mayCut) {
  Sock& s = tbl[i];
  const bool mss = (flags & kSyn) != 0u;
  const uint16 hdr = mss ? static_cast<uint16>(kHdr + kMssOptLen) : kHdr;
  uint16 len = static_cast<uint16>(hdr + *n);
  uint8 idx = 0u;
  uint8* buf = nullptr;
  const uint8 prio = s.SockFramePrio_u8 > kMaxPrio ? 0u : s.SockFramePrio_u8;
  uint16 req = len;
  BufReq_ReturnType r = kvo_EthIPv4_ProvideTxBuffer(s.LocalAddrId_u8, s.RemoteIPv4Addr_u32, prio, &idx, &buf, &req);
  // On overflow req holds the size that is available. Payload can be cut to fit and asked for
  // again; a control segment cannot. With 20 header bytes and req = 520, n becomes 500.
  if (r == BUFREQ_E_OVFL && mayCut && *n > 0u && req > hdr) {
    *n = static_cast<uint16>(req - hdr);
    len = req;
    r = kvo_EthIPv4_ProvideTxBuffer(s.LocalAddrId_u8, s.RemoteIPv4Addr_u32, prio, &idx, &buf, &req);
  }
  if (r != BUFREQ_OK || buf == nullptr || req < len) {
    // A buffer was provided but is too short. The zero-length Transmit hands it back, as on the
    // checksum failure below.
    if (r == BUFREQ_OK && buf != nullptr) {
      const TcpIp_IpHeader_tst ip = {TCPIP_IPPROTO_TCP, Cfg().TcpTtl_u8};
      (void)kvo_EthIPv4_Transmit(s.LocalAddrId_u8, s.RemoteIPv4Addr_u32, buf, idx, &ip, 0u);
    }
    return Tx::kNoBuffer;
  }
  // PSH stays set only on the segment that empties the unsent stretch. This must come after n may
  // have been cut, since a shortened segment leaves data behind.
  if ((flags & kPsh) != 0u && *n != s.TxOccupiedSizeSnd_u16) flags = static_cast<uint8>(flags & ~kPsh);
  vecu::WriteBe16(buf, s.LocalPort_u16);
  vecu::WriteBe16(buf + 2, s.RemotePort_u16);
  vecu::WriteBe32(buf + 4, s.SndSeqNum_u32);
  vecu::WriteBe32(buf + 8, (flags & kAck) != 0u ? s.SndAckNum_u32 : 0u);
  // The header length goes into the upper four bits in units of 32 bits: 20 bytes give 0x50, and
  // 24 bytes with the MSS option give 0x60.
  buf[12] = static_cast<uint8>((hdr / 4u) << 4);
  buf[13] = flags;
  vecu::WriteBe16(buf + 14, s.SndWndSize_u16);
  // The checksum field has to be zero while the sum is taken; the result is written into it
  // afterwards.
  vecu::WriteBe16(buf + 16, 0u);
  vecu::WriteBe16(buf + 18, 0u);
  if (mss) {
    buf[20] = 2u;
    buf[21] = 4u;
    vecu::WriteBe16(buf + 22, s.LocalMss_u16);
  }
  if (*n > 0u) CopyOut(s, s.TxWndNxtSnd_pu8, buf + hdr, *n);
  const TcpIp_PseudoHdr_tst ph = {TCPIP_IPPROTO_TCP, s.LocalIPv4Addr_u32, s.RemoteIPv4Addr_u32, 0u, FALSE};
  uint16 sum = 0u;
  const TcpIp_IpHeader_tst ip = {TCPIP_IPPROTO_TCP, Cfg().TcpTtl_u8};
  if (TcpIp_OnesComplChkSum(buf, &ph, len, &sum) != E_OK) {
    (void)kvo_EthIPv4_Transmit(s.LocalAddrId_u8, s.RemoteIPv4Addr_u32, buf, idx, &ip, 0u);
    return Tx::kFailed;
  }
  vecu::WriteBe16(buf + 16, sum);
  if (kvo_EthIPv4_Transmit(s.LocalAddrId_u8, s.RemoteIPv4Addr_u32, buf, idx, &ip, len) != TCPIP_OK) {
    return Tx::kFailed;
  }
  if ((flags & kAck) != 0u) s.TotalRcvdDataLen_u16 = 0u;
  return Tx::kSent;
}

void SndData(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  const kvo_EthTcp_Flag_ten kind = s.TcpFlag_en;
  const bool probe = kind == KVO_ETHTCP_SEND_ZWP_E;
  const bool resend = probe || s.RetransmissionFlg_b != FALSE;
  const uint16 unackedBefore = s.TxOccupiedSizeUnacked_u16;
  // Go-back: everything unacknowledged becomes unsent again and is repeated from the oldest byte.
  // The sequence number moves back by the same count, so ring position and sequence number still
  // belong together.
  if (resend) {
    s.SndSeqNum_u32 -= unackedBefore;
    Rewind(s);
  }
  uint32 allowed = 0u;
  // A probe sends one byte in spite of the closed window. The first takes it from the unsent data;
  // the next finds it unacknowledged, steps back by one and sends the same byte again.
  if (probe) {
    allowed = 1u;
  } else if (resend) {
    allowed = s.RcvdWndSize_u16;
  } else if (s.RcvdWndSize_u16 > s.TxOccupiedSizeUnacked_u16) {
    allowed = static_cast<uint32>(s.RcvdWndSize_u16 - s.TxOccupiedSizeUnacked_u16);
  }
  if (allowed > s.TxOccupiedSizeSnd_u16) allowed = s.TxOccupiedSizeSnd_u16;
  const uint16 segMax = s.RcvdMss_u16 < s.LocalMss_u16 ? s.RcvdMss_u16 : s.LocalMss_u16;
  uint32 total = 0u;
  while (total < allowed && segMax > 0u) {
    uint16 n = static_cast<uint16>(allowed - total < segMax ? allowed - total : segMax);
    // Stops at the first segment that cannot leave. What was sent before it stays booked, and the
    // rest waits in the ring for a later pass.
    if (SendSegment(i, kAck | kPsh, &n, true) != Tx::kSent || n == 0u) break;
    s.SndSeqNum_u32 += n;
    Sent(s, n);
    // Marks the length of the segment at the front of the unacknowledged data, which
    // RxDataAcknowledgment uses to see when that segment has been covered.
    if (s.OldestUnackedSegmentLength_u16 == 0u) s.OldestUnackedSegmentLength_u16 = n;
    if (!probe) {
      StartTimer(s, KVO_ETHTCP_TMR_RETX_E);
      // Set after StartTimer, which clears the flag. Only data sent with a retry count of zero is
      // measured here, so a repeat does not distort the round-trip time.
      if (s.GeneralRetryCntr_u8 == 0u) s.RttInProgress_b = TRUE;
    } else if (s.GeneralRetryCntr_u8 > 0u && s.RttInProgress_b == FALSE) {
      s.RttInProgress_b = TRUE;
    }
    total += n;
  }
  // Bytes that were sent once but not repeated in this round are booked as sent again. With 500
  // unacknowledged and 200 repeated, the remaining 300 are skipped, and the sequence number ends
  // where it stood before the rewind.
  if (resend && total < unackedBefore) {
    const uint16 rest = static_cast<uint16>(unackedBefore - total);
    s.SndSeqNum_u32 += rest;
    Sent(s, rest);
  }
  (void)SetNextSendFrame(s, KVO_ETHTCP_NOTHING_E);
  // Nothing could leave, so a plain ACK takes the place of the data. The main function checks for
  // control segments after data, so it goes out in the same pass.
  if (total == 0u) (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
}

// Sends the pending control segment (SYN, SYN+ACK, ACK, FIN+ACK, RST or a
// keep-alive probe) and takes the state step it implies. A probe and a
// retransmitted SYN or FIN carry the sequence number below the send pointer;
// a segment that cannot leave stays pending for the next main function.
void SndFlag(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  const kvo_EthTcp_Flag_ten kind = s.TcpFlag_en;
  const bool back = kind == KVO_ETHTCP_SEND_KEEP_ALIVE_E ||
                    (s.RetransmissionFlg_b != FALSE &&
                     (kind == KVO_ETHTCP_SEND_SYN_E || kind == KVO_ETHTCP_SEND_SYN_ACK_E ||
                      kind == KVO_ETHTCP_SEND_FIN_ACK_E));
  // A SYN or FIN takes one sequence number, which the first sending has already counted. The step
  // back is undone on failure here and by the increment in the switch on success.
  if (back) --s.SndSeqNum_u32;
  uint16 none = 0u;
  if (SendSegment(i, s.SndHdrFlag_u8, &none, false) != Tx::kSent) {
    if (back) ++s.SndSeqNum_u32;
    return;  // stays pending
  }
  // Read before the callbacks below; if the count differs afterwards, s describes another
  // connection or none.
  const uint32 before = life[i];
  (void)SetNextSendFrame(s, KVO_ETHTCP_NOTHING_E);
  switch (kind) {
    case KVO_ETHTCP_SEND_SYN_E:
      ++s.SndSeqNum_u32;
      // The state moves when the SYN has really left, not when Connect asks for it. A repeated SYN
      // finds SYN_SENT here and keeps its state, timer and retry count.
      if (s.State_en == KVO_ETHTCP_CONN_CLOSED_E || s.State_en == KVO_ETHTCP_CONN_LISTEN_E) {
        s.UnAckedSeqNum_u32 = s.IniSndSeqNum_u32;
        SetConnectionState(s, KVO_ETHTCP_CONN_SYN_SENT_E);
        // Must follow the state change, because starting the handshake timer clears the flag.
        s.RttInProgress_b = TRUE;
      }
      break;
    case KVO_ETHTCP_SEND_SYN_ACK_E:
      ++s.SndSeqNum_u32;
      if (s.State_en == KVO_ETHTCP_CONN_LISTEN_E || s.State_en == KVO_ETHTCP_CONN_SYN_SENT_E ||
          s.State_en == KVO_ETHTCP_CONN_TIME_WAIT_E || s.State_en == KVO_ETHTCP_CONN_LAST_ACK_E) {
        s.UnAckedSeqNum_u32 = s.IniSndSeqNum_u32;
        SetConnectionState(s, KVO_ETHTCP_CONN_SYN_RCVD_E);
        s.RttInProgress_b = TRUE;
      }
      break;
    case KVO_ETHTCP_SEND_KEEP_ALIVE_E:
      ++s.SndSeqNum_u32;
      break;
    case KVO_ETHTCP_SEND_ACK_FOR_SYN_ACK_E:
      if (s.State_en == KVO_ETHTCP_CONN_SYN_SENT_E) {
        // The owner hears of the connection while it is still in SYN_SENT, a state in which
        // Transmit accepts data. The change to ESTABLISHED follows, so data queued in the callback
        // is taken into account when the timers are set.
        SoAd_TcpConnected(i);
        if (life[i] == before) SetConnectionState(s, KVO_ETHTCP_CONN_ESTABLISHED_E);
      }
      break;
    case KVO_ETHTCP_SEND_ACK_FOR_FIN_ACK_E:
      // The FIN was already counted in SndAckNum; the state follows once its acknowledgment has
      // left. Until then a segment that cannot be sent leaves the connection where it was.
      if (s.State_en == KVO_ETHTCP_CONN_ESTABLISHED_E) {
        SetConnectionState(s, KVO_ETHTCP_CONN_CLOSE_WAIT_E);
        SoAd_TcpIpEvent(i, TCPIP_TCP_FIN_RECEIVED);
      } else if (s.State_en == KVO_ETHTCP_CONN_FIN_WAIT_1_E) {
        SetConnectionState(s, KVO_ETHTCP_CONN_CLOSING_E);
      } else if (s.State_en == KVO_ETHTCP_CONN_FIN_WAIT_2_E) {
        EnterTimeWait(i);
      }
      break;
    case KVO_ETHTCP_SEND_FIN_ACK_E:
      ++s.SndSeqNum_u32;
      if (s.State_en == KVO_ETHTCP_CONN_ESTABLISHED_E) {
        SetConnectionState(s, KVO_ETHTCP_CONN_FIN_WAIT_1_E);
      } else if (s.State_en == KVO_ETHTCP_CONN_CLOSE_WAIT_E) {
        SetConnectionState(s, KVO_ETHTCP_CONN_LAST_ACK_E);
      }
      break;
    case KVO_ETHTCP_SEND_RST_E:
    case KVO_ETHTCP_SEND_RST_ACK_E:
      // A sent reset ends the entry. The exception is a Connect whose SYN was pushed aside by a
      // reset reply: that entry lives on, and PrepareNextFrame sends the SYN next.
      if (!(s.State_en == KVO_ETHTCP_CONN_CLOSED_E && s.PostponeSyn_b != FALSE)) ResetSock(i, TCPIP_TCP_RESET);
      break;
    default:
      break;
  }
}

void PrepareNextFrame(Sock& s) {
  // Fills an idle entry, in this order: a postponed SYN, a postponed FIN, then data. What it picks
  // is sent in the next main function.
  if (s.TcpFlag_en != KVO_ETHTCP_NOTHING_E) return;
  if (s.PostponeSyn_b != FALSE) {
    // A reset reply in between may have overwritten both numbers, so they are set again from the
    // initial sequence number.
    s.SndSeqNum_u32 = s.IniSndSeqNum_u32;
    s.SndAckNum_u32 = 0u;
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_SYN_E);
  } else if (EstOrCloseWait(s) && s.PostponeFin_b != FALSE && s.TxOccupiedSizeSnd_u16 == 0u &&
             s.TxOccupiedSizeUnacked_u16 == 0u) {
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_FIN_ACK_E);
  } else if (EstOrCloseWait(s) && s.TxOccupiedSizeSnd_u16 > 0u && s.TxOccupiedSizeUnacked_u16 < s.RcvdWndSize_u16) {
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_DATA_E);
  }
}

// ---- timer ticks ----

void IncrGeneralTimer(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  const kvo_EthTcp_TmrSt_ten kind = s.GeneralTmrSt_en;
  if (kind == KVO_ETHTCP_TMR_STOPPED_E || kind == KVO_ETHTCP_TMR_DLYACK_E || kind == KVO_ETHTCP_TMR_UTO_E) return;
  // Counts before it compares: a timeout of 5 expires on the fifth tick after the start.
  ++s.GeneralTmr_u32;
  const uint32 timeout = GeneralTimeout(s);
  if (timeout == kNeverExpires || s.GeneralTmr_u32 < timeout) return;
  const uint8 limit = GeneralLimit(s);
  // With a limit of 3 the first three expiries repeat the segment, at counts 0, 1 and 2, and the
  // fourth gives up.
  if (limit != kUnlimited && s.GeneralRetryCntr_u8 >= limit) {
    if (kind == KVO_ETHTCP_TMR_TIMEWAIT_E) {
      ResetSock(i, TCPIP_TCP_CLOSED);
      return;
    }
    if (kind == KVO_ETHTCP_TMR_SYNSENT_E) {
      s.SndAckNum_u32 = 0u;
      (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_E);
    } else {
      (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_ACK_E);
    }
    StopTimer(s, kind);
    // Tells the main function to release the entry in this same pass, even when the reset finds no
    // buffer or could not be scheduled.
    atLimit[i] = true;
    return;
  }
  kvo_EthTcp_Flag_ten seg = KVO_ETHTCP_SEND_DATA_E;
  switch (kind) {
    case KVO_ETHTCP_TMR_SYNSENT_E:
      seg = KVO_ETHTCP_SEND_SYN_E;
      break;
    case KVO_ETHTCP_TMR_SYNRCVD_E:
      seg = KVO_ETHTCP_SEND_SYN_ACK_E;
      break;
    case KVO_ETHTCP_TMR_ZWP_E:
      seg = KVO_ETHTCP_SEND_ZWP_E;
      break;
    case KVO_ETHTCP_TMR_FINWAIT1_CLOSING_E:
    case KVO_ETHTCP_TMR_LASTACK_E:
      seg = KVO_ETHTCP_SEND_FIN_ACK_E;
      break;
    default:
      break;
  }
  // A more urgent segment is pending. Taking the tick back makes the timer expire again in the
  // next pass, so the retransmission is delayed and not lost, and no retry is counted.
  if (SetNextSendFrame(s, seg) != E_OK) {
    --s.GeneralTmr_u32;
    return;
  }
  s.RetransmissionFlg_b = TRUE;
  s.RttInProgress_b = FALSE;
  // Takes the timeout that has just run out, not Rto, as Rto may still be zero and the configured
  // start value in use.
  BackOffRto(s, timeout);
  s.GeneralTmr_u32 = 0u;
  ++s.GeneralRetryCntr_u8;
}

void IncrKeepAliveTimer(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  if (s.KeepAlvTmrSt_en != KVO_ETHTCP_TMR_KEEPALIVE_E) return;
  ++s.KeepAlvTmr_u32;
  const kvo_EthTcp_SockOpt_tst& o = *s.TcpSockOpt_pst;
  // The first wait is the idle time, later ones the shorter or longer probe interval. With time
  // 100, interval 10 and at most 3 probes, probes go out at ticks 100, 110 and 120, and the
  // connection ends at 130.
  const uint32 timeout = s.KeepAlvRetryCntr_u16 == 0u ? o.SOKeepAlvTime_u32 : o.SOKeepAlvIntl_u32;
  if (timeout == kNeverExpires || s.KeepAlvTmr_u32 < timeout) return;
  if (o.SOKeepAlvProbesMax_u16 != kUnlimitedProbes && s.KeepAlvRetryCntr_u16 >= o.SOKeepAlvProbesMax_u16) {
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_ACK_E);
    StopTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
    atLimit[i] = true;
    return;
  }
  // As with the general timer, a refused probe is tried again on the next tick and does not count
  // as unanswered.
  if (SetNextSendFrame(s, KVO_ETHTCP_SEND_KEEP_ALIVE_E) != E_OK) {
    --s.KeepAlvTmr_u32;
    return;
  }
  s.KeepAlvTmr_u32 = 0u;
  ++s.KeepAlvRetryCntr_u16;
}

// ---- acknowledgments of sent data ----

void UpdateTimerAfterDataAcknowledgment(Sock& s, bool restart, bool expire) {
  // An acknowledgment proves that the peer is there, so the idle time starts over and earlier
  // probes are forgotten.
  RestartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
  if (s.TxOccupiedSizeUnacked_u16 > 0u && s.RcvdWndSize_u16 > 0u) {
    StartTimer(s, KVO_ETHTCP_TMR_RETX_E);
    // Restart comes before expire: the first sets timer and retry count to zero, the second then
    // moves the timer to its timeout. The other way round the expiry would be wiped out.
    if (restart) RestartTimer(s, KVO_ETHTCP_TMR_RETX_E);
    if (expire) ExpireTimer(s, KVO_ETHTCP_TMR_RETX_E);
  } else {
    StopTimer(s, KVO_ETHTCP_TMR_RETX_E);
  }
  if ((s.TxOccupiedSizeUnacked_u16 > 0u || s.TxOccupiedSizeSnd_u16 > 0u) && s.RcvdWndSize_u16 == 0u) {
    StartTimer(s, KVO_ETHTCP_TMR_ZWP_E);
    // Each acknowledgment with a zero window clears the probe count. A peer that answers its
    // probes can keep its window shut without running into ZWPMaxRetries; that limit counts
    // unanswered probes.
    RestartTimer(s, KVO_ETHTCP_TMR_ZWP_E);
  } else {
    StopTimer(s, KVO_ETHTCP_TMR_ZWP_E);
  }
}

void RxDataAcknowledgment(TcpIp_SocketIdType i, uint32 length) {
  Sock& s = tbl[i];
  bool restart = false;
  bool expire = false;
  // A length of zero means a duplicate acknowledgment. The third one while data is outstanding
  // forces a retransmission on the next tick instead of waiting for the timeout, and the count
  // begins again.
  if (length == 0u) {
    if (s.TxOccupiedSizeUnacked_u16 > 0u) {
      ++s.DuplicateAckCntr_u8;
      if (s.DuplicateAckCntr_u8 >= 3u) {
        s.DuplicateAckCntr_u8 = 0u;
        expire = true;
      }
    }
  } else {
    // An acknowledgment never releases more than was sent.
    const uint16 n = static_cast<uint16>(length < s.TxOccupiedSizeUnacked_u16 ? length : s.TxOccupiedSizeUnacked_u16);
    s.DuplicateAckCntr_u8 = 0u;
    Acked(s, n);
    // With segments of 500 and 300 in flight, an acknowledgment of 200 leaves 300 of the oldest
    // segment and no restart. A further 300 completes it: the 300 bytes still unacknowledged
    // become the new oldest stretch, and the timer restarts for them.
    if (n < s.OldestUnackedSegmentLength_u16) {
      s.OldestUnackedSegmentLength_u16 = static_cast<uint16>(s.OldestUnackedSegmentLength_u16 - n);
    } else {
      s.OldestUnackedSegmentLength_u16 = s.TxOccupiedSizeUnacked_u16;
      if (s.TxOccupiedSizeUnacked_u16 > 0u) restart = true;
    }
    if (s.TxOccupiedSizeUnacked_u16 > 0u) expire = true;
    const uint32 before = life[i];
    if (n > 0u) SoAd_TxConfirmation(i, n);
    // The confirmation may lead the owner to close the socket. The timers of a released or reused
    // entry must not be touched.
    if (life[i] != before) return;
  }
  UpdateTimerAfterDataAcknowledgment(s, restart, expire);
}

// ---- segment checks ----

bool ExtractFromFrame(const TcpIp_PseudoHdr_tst& ph, TcpIp_LocalAddrIdType id, uint8* d, uint16 len, Frame& f) {
  if (len < kHdr) return false;
  // The checksum is taken over the address configured for this id, not over the destination in the
  // pseudo header, so a segment addressed elsewhere fails the comparison.
  uint32 localIp = 0u;
  if (TcpIp_GetSrcIPv4AddrFrmLocalAddrId(id, &localIp) != E_OK) return false;
  const uint16 received = vecu::ReadBe16(d + 16);
  // The field is cleared for the calculation and then put back, so the caller's buffer leaves this
  // function unchanged.
  vecu::WriteBe16(d + 16, 0u);
  const TcpIp_PseudoHdr_tst p = {TCPIP_IPPROTO_TCP, localIp, ph.RemoteIPv4Addr_u32, 0u, FALSE};
  uint16 sum = 0u;
  const bool sumOk = TcpIp_OnesComplChkSum(d, &p, len, &sum) == E_OK && sum == received;
  vecu::WriteBe16(d + 16, received);
  if (!sumOk) return false;
  // The upper four bits count units of 4 bytes, so 0x60 gives 24. Both bounds are needed: below 20
  // the fixed header would be cut short, beyond len the options would be read past the segment.
  f.hdrLen = static_cast<uint16>((d[12] >> 4) * 4u);
  if (f.hdrLen < kHdr || f.hdrLen > len) return false;
  f.localAddrId = id;
  f.remote = {TCPIP_AF_INET, {ph.RemoteIPv4Addr_u32}, vecu::ReadBe16(d)};
  f.local = {TCPIP_AF_INET, {localIp}, vecu::ReadBe16(d + 2)};
  f.seq = vecu::ReadBe32(d + 4);
  f.ack = vecu::ReadBe32(d + 8);
  f.flags = d[13];
  f.wnd = vecu::ReadBe16(d + 14);
  // Stands when the segment carries no usable MSS option.
  f.mss = kDefaultMss;
  // Options inside the header only; a malformed one ends the parse.
  uint16 o = kHdr;
  while (o < f.hdrLen) {
    const uint8 kind = d[o];
    if (kind == 0u) break;
    if (kind == 1u) {
      // The one-byte padding option has no length field, so it is stepped over by itself.
      ++o;
      continue;
    }
    const uint16 left = static_cast<uint16>(f.hdrLen - o);
    uint16 optLen = 0u;
    if (kind == 2u) {
      if (left >= 4u && d[o + 1u] == 4u) {
        f.mss = vecu::ReadBe16(d + o + 2u);
        optLen = 4u;
      }
    } else if (left >= 2u) {
      optLen = d[o + 1u];
    }
    // A zero length would keep the loop on the same option for good, so it ends the parse; the MSS
    // found so far stays valid.
    if (optLen == 0u) break;
    o = static_cast<uint16>(o + optLen);
  }
  f.dataOffset = f.hdrLen;
  f.dataLen = static_cast<uint16>(len - f.hdrLen);
  // SYN and FIN take up one sequence number each: a FIN with 100 bytes of payload has segLen 101.
  f.segLen = static_cast<uint16>(f.dataLen + ((f.flags & kSyn) != 0u ? 1u : 0u) + ((f.flags & kFin) != 0u ? 1u : 0u));
  return true;
}

SeqVal RcvdSeqNumValidity(const Sock& s, const Frame& f) {
  const uint32 nxt = s.SndAckNum_u32;
  const uint32 wnd = s.SndWndSize_u16;
  // Last sequence number the segment occupies. For an empty segment it lies one before f.seq, so
  // the code tests segLen before it relies on it.
  const uint32 end = f.seq + f.segLen - 1u;
  if (wnd == 0u) {
    if (f.segLen == 0u) return f.seq == nxt ? kSeqValid : kSeqInvalid;
    return (f.seq == nxt || InOC(nxt, f.seq, end)) ? kSeqSpecial : kSeqInvalid;
  }
  if (f.seq == nxt) return kSeqValid;
  // Covers a partly repeated segment. With 1000 expected, a segment of 200 bytes from 900 ends at
  // 1099 and brings new data; one of 50 bytes from 900 ends at 949 and does not.
  if (f.segLen > 0u && InOC(nxt, f.seq, end)) return kSeqValid;
  // Ahead of what is expected but inside the window. There is no buffer to hold it back, so
  // FrameCheck drops it and answers with an ACK that tells the peer where to resume.
  if (InOO(f.seq, nxt, nxt + wnd)) return kSeqOutOfOrder;
  return kSeqInvalid;
}

AckVal RcvdAckNumValidity(const Sock& s, uint32 ack) {
  // With 1000 unacknowledged and 1500 next to send, 1001 to 1500 are new, 1000 and below are
  // duplicates, and 1501 is invalid.
  if (InOC(ack, s.UnAckedSeqNum_u32, s.SndSeqNum_u32)) return kAckNew;
  if (s.State_en == KVO_ETHTCP_CONN_SYN_SENT_E) {
    // Once our SYN is acknowledged, UnAckedSeqNum is one past the initial number, so a repeated
    // SYN+ACK counts as a duplicate. An acknowledgment equal to the initial number covers nothing
    // and is invalid.
    return InOC(ack, s.IniSndSeqNum_u32, s.UnAckedSeqNum_u32) ? kAckDuplicate : kAckInvalid;
  }
  // Beyond what was sent is invalid; anything else is old.
  return Before(s.SndSeqNum_u32, ack) ? kAckInvalid : kAckDuplicate;
}

void SetRcvdWnd(Sock& s, uint32 seq, uint32 ack, uint16 wnd) {
  bool take = false;
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_SYN_SENT_E:
    case KVO_ETHTCP_CONN_SYN_RCVD_E:
      take = true;
      break;
    case KVO_ETHTCP_CONN_ESTABLISHED_E:
    case KVO_ETHTCP_CONN_FIN_WAIT_1_E:
    case KVO_ETHTCP_CONN_FIN_WAIT_2_E:
    case KVO_ETHTCP_CONN_CLOSE_WAIT_E:
    case KVO_ETHTCP_CONN_CLOSING_E:
      // Takes the window only from a segment newer than the one that set it last: a later sequence
      // number, or the same one with an acknowledgment that is not older. Otherwise a delayed
      // segment could bring back a window the peer has since changed.
      take = InCC(ack, s.UnAckedSeqNum_u32, s.SndSeqNum_u32) &&
             (InOC(seq, s.WndUpdSeqNum_u32, s.SndAckNum_u32 + s.SndWndSize_u16) ||
              (seq == s.WndUpdSeqNum_u32 && InCC(ack, s.WndUpdAckNum_u32, s.SndSeqNum_u32)));
      break;
    default:
      break;
  }
  if (!take) return;
  s.RcvdWndSize_u16 = wnd;
  s.WndUpdSeqNum_u32 = seq;
  s.WndUpdAckNum_u32 = ack;
}

// Cuts what lies outside the receive window from an acceptable segment.
void FrameOtherStateIdealize(Sock& s, Frame& f, SeqVal v) {
  const uint32 nxt = s.SndAckNum_u32;
  const uint32 right = nxt + s.SndWndSize_u16;
  // Left edge: the part already received is cut off. With 1000 expected and 200 bytes from 900,
  // 100 bytes are dropped, dataOffset grows by 100 and the segment now starts at 1000.
  if (f.segLen > 0u && !InCC(f.seq, nxt, right)) {
    uint16 rep = static_cast<uint16>(nxt - f.seq);
    // The SYN holds the first sequence number, before the payload, so it is the first thing to be
    // cut on this side.
    if ((f.flags & kSyn) != 0u && rep > 0u) {
      ++f.seq;
      f.flags = static_cast<uint8>(f.flags & ~kSyn);
      --f.segLen;
      --rep;
    }
    if (rep > f.dataLen) rep = f.dataLen;
    f.seq += rep;
    f.segLen = static_cast<uint16>(f.segLen - rep);
    f.dataOffset = static_cast<uint16>(f.dataOffset + rep);
    f.dataLen = static_cast<uint16>(f.dataLen - rep);
  }
  // Right edge: with the window ending at 1500, a segment of 600 bytes and a FIN from 1000 has an
  // excess of 101. The FIN holds the last number and goes first, then 100 bytes of payload, which
  // leaves 500.
  if (f.segLen > 0u && !InCO(f.seq + f.segLen - 1u, nxt, right)) {
    uint32 excess = f.seq + f.segLen - right;
    if ((f.flags & kFin) != 0u && excess > 0u) {
      f.flags = static_cast<uint8>(f.flags & ~kFin);
      --f.segLen;
      --excess;
    }
    if (excess > f.dataLen) excess = f.dataLen;
    f.segLen = static_cast<uint16>(f.segLen - excess);
    f.dataLen = static_cast<uint16>(f.dataLen - excess);
  }
  if (v == kSeqSpecial) {
    f.flags = static_cast<uint8>(f.flags & ~(kSyn | kPsh | kFin));
    // The window is closed, so payload is refused, but the acknowledgment in the segment still
    // goes on to processing. The ACK scheduled here answers the peer's window probe.
    f.dataLen = 0u;
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
  }
}

void Store(Sock& s, const Frame& f, bool initial) {
  s.RcvdSeqNum_u32 = f.seq;
  // These fields outlive the reception: Received checks the confirmed length against RcvdDataLen,
  // and Process reads the rest in place of the frame.
  s.RcvdAckNum_u32 = (f.flags & kAck) != 0u ? f.ack : 0u;
  s.RcvdHdrFlag_u8 = f.flags;
  s.RcvdDataLen_u16 = f.dataLen;
  s.RcvdDataOffset_u16 = f.dataOffset;
  if (initial) {
    // Kept for the life of the connection. FrameCheck compares a later SYN with it to tell a
    // repeat of the old one from a new connection.
    s.IniRcvdSeqNum_u32 = f.seq;
    s.RcvdMss_u16 = f.mss;
  }
}

// A child of a listener that its owner has not seen yet: its SYN+ACK is
// still to leave (LISTEN) or still unanswered (SYN_RCVD).
bool HalfOpen(const Sock& s) {
  return s.SockState_en != KVO_ETHTCP_SOCK_CLOSED_E && s.ListenTcpSockIdx_uo < kNum &&
         (s.State_en == KVO_ETHTCP_CONN_LISTEN_E ||
          (s.State_en == KVO_ETHTCP_CONN_SYN_RCVD_E &&
           (s.PrevState_en == KVO_ETHTCP_CONN_LISTEN_E || s.PrevState_en == KVO_ETHTCP_CONN_TIME_WAIT_E)));
}

// A listener whose channels are all taken makes room for a new SYN by
// releasing its oldest half-open child, silently (a forged SYN from an
// address that never answers must not keep real clients out).
bool FreeOldestHalfOpen(TcpIp_SocketIdType listener, TcpIp_SocketIdType except) {
  TcpIp_SocketIdType oldest = kNum;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    // The child being linked is left out, so the search cannot release the very entry it is meant
    // to make room for.
    if (i == except || tbl[i].ListenTcpSockIdx_uo != listener || !HalfOpen(tbl[i])) continue;
    if (oldest == kNum || static_cast<int32_t>(linkedAt[i] - linkedAt[oldest]) < 0) oldest = i;
  }
  if (oldest == kNum) return false;
  ResetSock(oldest, TCPIP_TCP_RESET);
  // ResetSock returns the channel by way of ResetTcpTableEntry, which is why the counter is read
  // again after it.
  return tbl[listener].RemainChannels_u16 > 0u;
}

// Links a freshly taken entry to the listener of its local address and
// port; the child takes over the listener's keep-alive options.
bool LinkToListeningSock(TcpIp_SocketIdType child) {
  Sock& c = tbl[child];
  for (TcpIp_SocketIdType l = 0u; l < kNum; ++l) {
    Sock& s = tbl[l];
    // A listener is recognised by its empty remote address and port; children and connections on
    // the same local port have these set and are passed over.
    if (l == child || s.SockState_en < KVO_ETHTCP_SOCK_BOUND_E || s.LocalAddrId_u8 != c.LocalAddrId_u8 ||
        s.LocalIPv4Addr_u32 != c.LocalIPv4Addr_u32 || s.LocalPort_u16 != c.LocalPort_u16 ||
        s.RemoteIPv4Addr_u32 != 0u || s.RemotePort_u16 != 0u) {
      continue;
    }
    // The port is bound but not listening, so the SYN is refused; the search ends at the first
    // socket that matches.
    if (s.State_en != KVO_ETHTCP_CONN_LISTEN_E) return false;
    if (s.RemainChannels_u16 == 0u && !FreeOldestHalfOpen(l, child)) return false;
    // One channel per child, given back when the entry is reset or enters TIME_WAIT. The counter
    // and the link on the next line must change together.
    --s.RemainChannels_u16;
    c.ListenTcpSockIdx_uo = l;
    *c.TcpSockOpt_pst = *s.TcpSockOpt_pst;
    linkedAt[child] = ++linkClock;
    return true;
  }
  return false;
}

// A reset reply from an entry of its own to a segment that matches no
// connection; the entry lives until the main function has sent it.
void FrameNoConn(const Frame& f) {
  // A reset is not answered with a reset, or two sides could keep replying to each other.
  if ((f.flags & kRst) != 0u) return;
  uint8 prio = 0u;
  if (TcpIp_GetFramePrioFrmLocalAddrId(f.localAddrId, &prio) != E_OK) return;
  TcpIp_SocketIdType r = 0u;
  // With a full table the segment goes unanswered. Reuse is off, so stray segments cannot push out
  // connections that are waiting in TIME_WAIT.
  if (GetNewSock(f.localAddrId, f.local, f.remote, prio, false, &r) != E_OK) return;
  ReplyReset(tbl[r], f);
}

// A SYN on a listener: a child entry for the new connection.
bool FrameListenStateFork(TcpIp_SocketIdType listener, const Frame& f, TcpIp_SocketIdType* child) {
  if (GetNewSock(f.localAddrId, f.local, f.remote, tbl[listener].SockFramePrio_u8, true, child) != E_OK) {
    return false;
  }
  Sock& c = tbl[*child];
  if (!LinkToListeningSock(*child)) {
    // Without a listener or a free channel the child serves as a reset reply: it stays reserved
    // and closed, and the main function releases it after sending.
    ReplyRstAck(c, f);
    return false;
  }
  // The child has its remote address and is opened now, so BestMatch prefers it to the listener
  // when the peer repeats its SYN, and no second child is made.
  SetConnectionState(c, KVO_ETHTCP_CONN_LISTEN_E);
  c.SockState_en = KVO_ETHTCP_SOCK_OPENED_E;
  return true;
}

// A new SYN on a connection in TIME_WAIT or LAST_ACK: the entry becomes a
// new connection of the listener.
bool ReopenSock(TcpIp_SocketIdType i, const Frame& f) {
  Sock& s = tbl[i];
  // Everything needed afterwards is copied out first, because ResetTcpTableEntry clears the entry
  // that s refers to.
  const TcpIp_LocalAddrIdType id = s.LocalAddrId_u8;
  const uint32 lip = s.LocalIPv4Addr_u32;
  const uint16 lport = s.LocalPort_u16;
  const uint32 rip = s.RemoteIPv4Addr_u32;
  const uint16 rport = s.RemotePort_u16;
  const uint8 prio = s.SockFramePrio_u8;
  const uint16 mss = s.LocalMss_u16;
  const uint32 nxt = s.SndSeqNum_u32;
  const kvo_EthTcp_ConnState_ten old = s.State_en;
  const bool toldAlready = ownerless[i];
  ResetTcpTableEntry(i);
  if (old == KVO_ETHTCP_CONN_TIME_WAIT_E) {
    // The entry is reserved during the event so that TakeEntry cannot hand it out. If the owner
    // closes it from the callback, the state is no longer reserved and the SYN is dropped.
    s.SockState_en = KVO_ETHTCP_SOCK_RESERVED_E;
    if (!toldAlready) SoAd_TcpIpEvent(i, TCPIP_TCP_CLOSED);
    if (s.SockState_en != KVO_ETHTCP_SOCK_RESERVED_E) return false;
  } else {
    // The owner is not told here and still holds the socket. The opened state keeps it a known
    // one, so if the link fails the owner hears of the end when the reset has gone out.
    s.State_en = KVO_ETHTCP_CONN_LAST_ACK_E;
    s.SockState_en = KVO_ETHTCP_SOCK_OPENED_E;
  }
  s.LocalAddrId_u8 = id;
  s.LocalIPv4Addr_u32 = lip;
  s.LocalPort_u16 = lport;
  s.RemoteIPv4Addr_u32 = rip;
  s.RemotePort_u16 = rport;
  s.SockFramePrio_u8 = prio;
  s.LocalMss_u16 = mss;
  // Kept so that ChooseReopenIss can pick a number that does not fall before those of the old
  // connection.
  s.SndSeqNum_u32 = nxt;
  if (!LinkToListeningSock(i)) {
    ReplyRstAck(s, f);
    return false;
  }
  // Starting from closed, the change back to the old state starts that state's timer afresh. The
  // SYN+ACK then moves the entry to SYN_RCVD, with the old state as the previous one.
  s.State_en = KVO_ETHTCP_CONN_CLOSED_E;
  SetConnectionState(s, old);
  s.SockState_en = KVO_ETHTCP_SOCK_OPENED_E;
  Store(s, f, true);
  s.RcvdAckNum_u32 = 0u;
  return true;
}

// Whether the segment goes on to processing; *i may change to a new child.
bool FrameCheck(TcpIp_SocketIdType* i, Frame& f) {
  Sock& s = tbl[*i];
  const bool rst = (f.flags & kRst) != 0u;
  const bool syn = (f.flags & kSyn) != 0u;
  const bool ack = (f.flags & kAck) != 0u;
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_CLOSED_E:
      // BestMatch returns opened sockets only, so this is a Connect whose SYN has not left yet.
      // The reset reply pushes the SYN aside, and it follows afterwards.
      if (!rst) ReplyReset(s, f);
      return false;
    case KVO_ETHTCP_CONN_LISTEN_E: {
      // A child has its peer's address, the listener has none.
      const bool exact = s.RemoteIPv4Addr_u32 != 0u || s.RemotePort_u16 != 0u;
      if (rst) return false;
      if (ack) {
        if (exact) {
          ReplyRst(s, f);
        } else {
          // The reply comes from an entry of its own, because a reset sent from the listener's
          // entry would release the listener.
          FrameNoConn(f);
        }
        return false;
      }
      if (!syn) return false;
      if (!exact) {
        TcpIp_SocketIdType child = 0u;
        if (!FrameListenStateFork(*i, f, &child)) return false;
        *i = child;
      }
      Sock& c = tbl[*i];
      Store(c, f, true);
      // A first SYN has no valid acknowledgment, so the stored number is cleared.
      c.RcvdAckNum_u32 = 0u;
      return true;
    }
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      if (ack) {
        if (RcvdAckNumValidity(s, f.ack) == kAckInvalid) {
          if (!rst) ReplyRst(s, f);
          return false;
        }
        // A reset counts here only with an acknowledgment of our SYN; without it the sender has
        // not shown that it saw the connection attempt.
        if (rst) {
          ResetSock(*i, TCPIP_TCP_RESET);
          return false;
        }
        Store(s, f, true);
        SetRcvdWnd(s, f.seq, f.ack, f.wnd);
        return true;
      }
      if (rst || !syn) return false;
      Store(s, f, true);
      return true;
    default:
      break;
  }
  // SYN_RCVD to TIME_WAIT.
  if ((s.State_en == KVO_ETHTCP_CONN_TIME_WAIT_E || s.State_en == KVO_ETHTCP_CONN_LAST_ACK_E) && syn && !ack &&
      !rst && f.seq != s.IniRcvdSeqNum_u32) {
    return ReopenSock(*i, f);
  }
  const SeqVal v = RcvdSeqNumValidity(s, f);
  if (v == kSeqInvalid || v == kSeqOutOfOrder) {
    // The ACK states the next expected number, so the peer can send the missing part. A reset
    // outside the accepted range is dropped without an answer.
    if (!rst) (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
    return false;
  }
  FrameOtherStateIdealize(s, f, v);
  if (rst) {
    // The payload in front of the reset is still delivered; EstablishedPayload releases the entry
    // after it.
    if (f.dataLen > 0u && DataStates(s)) {
      Store(s, f, false);
      return true;
    }
    // A reset does not shorten TIME_WAIT.
    if (s.State_en != KVO_ETHTCP_CONN_TIME_WAIT_E) ResetSock(*i, TCPIP_TCP_RESET);
    return false;
  }
  if (syn) {
    // The handshake of a passive open is given up without a reply. ResetSock returns the channel,
    // and the owner hears nothing unless the entry was reopened from LAST_ACK.
    if (s.State_en == KVO_ETHTCP_CONN_SYN_RCVD_E &&
        (s.PrevState_en == KVO_ETHTCP_CONN_LISTEN_E || s.PrevState_en == KVO_ETHTCP_CONN_TIME_WAIT_E ||
         s.PrevState_en == KVO_ETHTCP_CONN_LAST_ACK_E)) {
      ResetSock(*i, TCPIP_TCP_RESET);
    } else {
      ReplyReset(s, f);
    }
    return false;
  }
  if (!ack) return false;
  const AckVal a = RcvdAckNumValidity(s, f.ack);
  if (s.State_en == KVO_ETHTCP_CONN_SYN_RCVD_E) {
    // The handshake completes only with an acknowledgment of our SYN; an old one is answered with
    // a reset here, while later states let it pass as a duplicate.
    if (a != kAckNew) {
      ReplyRst(s, f);
      return false;
    }
  } else if (a == kAckInvalid) {
    (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
    return false;
  }
  // The window is taken after both numbers have been checked, so a rejected segment cannot change
  // how much may be sent.
  SetRcvdWnd(s, f.seq, f.ack, f.wnd);
  Store(s, f, false);
  return true;
}

// Delivers the payload; false when the connection ended meanwhile.
bool Deliver(TcpIp_SocketIdType i, uint8* d) {
  Sock& s = tbl[i];
  if (s.RcvdDataLen_u16 == 0u) return true;
  // The owner may close the socket while it is handed the payload; the result tells the caller
  // whether s is still the same connection.
  const uint32 before = life[i];
  const TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {s.RemoteIPv4Addr_u32}, s.RemotePort_u16};
  // The offset already skips the header, its options and the bytes received before. The data lies
  // in the received frame, so the pointer is good for the duration of the reception.
  SoAd_RxIndication(i, reinterpret_cast<const TcpIp_SockAddrType*>(&remote), d + s.RcvdDataOffset_u16,
                    s.RcvdDataLen_u16);
  return life[i] == before;
}

void FinAcceptance(Sock& s) {
  if ((s.RcvdHdrFlag_u8 & kFin) == 0u) return;
  // The FIN is taken only when the owner has confirmed the payload before it. With 100 bytes from
  // 1000 SndAckNum must be 1100, and the FIN makes it 1101. Otherwise the FIN is left for the peer
  // to repeat.
  if (s.SndAckNum_u32 != s.RcvdSeqNum_u32 + s.RcvdDataLen_u16) return;
  ++s.SndAckNum_u32;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_FOR_FIN_ACK_E);
}

// Payload as ESTABLISHED delivers it (and a reset behind it); false when
// nothing further happens with the segment.
bool EstablishedPayload(TcpIp_SocketIdType i, uint8* d) {
  Sock& s = tbl[i];
  // A pending acknowledgment of the peer's FIN means the stream has already ended, so no further
  // payload is passed on.
  if (s.TcpFlag_en != KVO_ETHTCP_SEND_ACK_FOR_FIN_ACK_E && !Deliver(i, d)) return false;
  if ((s.RcvdHdrFlag_u8 & kRst) != 0u) {
    ResetSock(i, TCPIP_TCP_RESET);
    return false;
  }
  return true;
}

// A new initial sequence number, not before the old connection's.
void ChooseReopenIss(Sock& s) {
  const uint32 old = s.SndSeqNum_u32;
  uint32 iss = old;
  // Draws up to five random numbers and takes the first that is not before the old send number. If
  // none fits, the old number itself is used, which keeps the rule without an endless loop.
  for (uint8 n = 0u; n < kIssDraws; ++n) {
    const uint32 r = TcpIp_RandNumXor64();
    if (!Before(r, old)) {
      iss = r;
      break;
    }
  }
  s.IniSndSeqNum_u32 = iss;
  s.SndSeqNum_u32 = iss;
  s.SndAckNum_u32 = s.IniRcvdSeqNum_u32 + 1u;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_SYN_ACK_E);
}

// Acts on an accepted segment by connection state: answers a SYN, completes
// the handshake (the owner hears of the connection and may refuse it), takes
// acknowledgments and payload, and walks the closing states. Returns early
// whenever a callback has ended or reused the entry.
void Process(TcpIp_SocketIdType i, uint8* d) {
  Sock& s = tbl[i];
  const bool syn = (s.RcvdHdrFlag_u8 & kSyn) != 0u;
  const bool ack = (s.RcvdHdrFlag_u8 & kAck) != 0u;
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_LISTEN_E:
      if (syn) {
        s.IniSndSeqNum_u32 = TcpIp_RandNumXor64();
        // SndSeqNum holds the SYN's own number until it has been sent; SndFlag then moves it on by
        // one.
        s.SndSeqNum_u32 = s.IniSndSeqNum_u32;
        s.SndAckNum_u32 = s.IniRcvdSeqNum_u32 + 1u;
        (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_SYN_ACK_E);
      }
      return;
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      if (ack) {
        // Measured before anything else touches the timer; the change to ESTABLISHED stops it
        // later.
        CalculateRto(s);
        s.UnAckedSeqNum_u32 = s.RcvdAckNum_u32;
      }
      if (syn) {
        s.SndAckNum_u32 = s.IniRcvdSeqNum_u32 + 1u;
        // Our SYN acknowledged: ours was the active open; otherwise both
        // sides opened at once.
        if (Before(s.IniSndSeqNum_u32, s.UnAckedSeqNum_u32)) {
          (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_FOR_SYN_ACK_E);
        } else {
          // Simultaneous open: our SYN was already counted, so the number goes back for the
          // SYN+ACK, which carries the same SYN again.
          s.SndSeqNum_u32 = s.IniSndSeqNum_u32;
          (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_SYN_ACK_E);
        }
      }
      return;
    case KVO_ETHTCP_CONN_SYN_RCVD_E: {
      CalculateRto(s);
      // The acknowledgment covers our SYN, so unacknowledged data now starts at the first payload
      // byte.
      s.UnAckedSeqNum_u32 = s.RcvdAckNum_u32;
      const uint32 before = life[i];
      if (s.PrevState_en == KVO_ETHTCP_CONN_SYN_SENT_E) {
        SoAd_TcpConnected(i);
      } else if (s.PrevState_en == KVO_ETHTCP_CONN_LISTEN_E || s.PrevState_en == KVO_ETHTCP_CONN_TIME_WAIT_E) {
        const TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {s.RemoteIPv4Addr_u32}, s.RemotePort_u16};
        // The owner gets the listener's id and the child's id. From here on the child is known
        // under its own id, unless the owner refuses it and a reset is scheduled.
        if (SoAd_TcpAccepted(s.ListenTcpSockIdx_uo, i, reinterpret_cast<const TcpIp_SockAddrType*>(&remote)) !=
            E_OK) {
          if (life[i] == before) (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_ACK_E);
          return;
        }
      }
      if (life[i] != before) return;
      // The state changes before the payload is delivered, because Received refuses a confirmation
      // in SYN_RCVD and a handshake ACK may already carry data.
      SetConnectionState(s, KVO_ETHTCP_CONN_ESTABLISHED_E);
      if (!Deliver(i, d)) return;
      FinAcceptance(s);
      return;
    }
    case KVO_ETHTCP_CONN_ESTABLISHED_E:
    case KVO_ETHTCP_CONN_CLOSE_WAIT_E: {
      if (ack) {
        const AckVal a = RcvdAckNumValidity(s, s.RcvdAckNum_u32);
        const uint32 before = life[i];
        if (a == kAckNew) {
          // Reads the timer before RxDataAcknowledgment restarts or stops it.
          CalculateRto(s);
          // The distance wraps correctly: from 0xFFFFFF00 to 0x100 it is 0x200.
          const uint32 n = s.RcvdAckNum_u32 - s.UnAckedSeqNum_u32;
          s.UnAckedSeqNum_u32 = s.RcvdAckNum_u32;
          RxDataAcknowledgment(i, n);
        } else if (a == kAckDuplicate) {
          RxDataAcknowledgment(i, 0u);
        }
        if (life[i] != before) return;
      }
      // In CLOSE_WAIT the peer has already sent its FIN, so payload is not looked at, while
      // acknowledgments of our own data still count.
      if (s.State_en == KVO_ETHTCP_CONN_ESTABLISHED_E && !EstablishedPayload(i, d)) return;
      FinAcceptance(s);
      return;
    }
    case KVO_ETHTCP_CONN_FIN_WAIT_1_E:
      if (ack) {
        RestartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
        // The FIN raised SndSeqNum by one when it left, so equality means that the FIN itself is
        // acknowledged.
        if (s.RcvdAckNum_u32 == s.SndSeqNum_u32) {
          s.UnAckedSeqNum_u32 = s.RcvdAckNum_u32;
          SetConnectionState(s, KVO_ETHTCP_CONN_FIN_WAIT_2_E);
        }
      }
      // The peer may still send after our FIN, so payload goes to the owner in both FIN_WAIT
      // states.
      if (!EstablishedPayload(i, d)) return;
      FinAcceptance(s);
      return;
    case KVO_ETHTCP_CONN_FIN_WAIT_2_E:
      if (ack) RestartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
      if (!EstablishedPayload(i, d)) return;
      FinAcceptance(s);
      return;
    case KVO_ETHTCP_CONN_CLOSING_E:
      if (ack) {
        RestartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
        if (s.RcvdAckNum_u32 == s.SndSeqNum_u32) {
          s.UnAckedSeqNum_u32 = s.RcvdAckNum_u32;
          const uint32 before = life[i];
          EnterTimeWait(i);
          // EnterTimeWait may raise the closed event, and the owner can act on the table from
          // inside it.
          if (life[i] != before) return;
        }
      }
      FinAcceptance(s);
      return;
    case KVO_ETHTCP_CONN_LAST_ACK_E:
      if (syn) {
        ChooseReopenIss(s);
        return;
      }
      if (ack) {
        RestartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
        if (s.RcvdAckNum_u32 == s.SndSeqNum_u32) {
          // The peer has acknowledged our FIN after sending its own, so nothing is left to wait
          // for and the entry is free at once.
          ResetSock(i, TCPIP_TCP_CLOSED);
          return;
        }
      }
      FinAcceptance(s);
      return;
    case KVO_ETHTCP_CONN_TIME_WAIT_E:
      if (syn) {
        ChooseReopenIss(s);
        return;
      }
      if ((s.RcvdHdrFlag_u8 & kFin) != 0u) RestartTimer(s, KVO_ETHTCP_TMR_TIMEWAIT_E);
      FinAcceptance(s);
      return;
    default:
      return;
  }
}

bool BestMatch(const Frame& f, TcpIp_SocketIdType* out) {
  bool wild = false;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    const Sock& s = tbl[i];
    if (s.SockState_en != KVO_ETHTCP_SOCK_OPENED_E || s.LocalAddrId_u8 != f.localAddrId ||
        s.LocalPort_u16 != f.local.port) {
      continue;
    }
    // An exact match on the remote side ends the search; a listener is only remembered. A child or
    // connection therefore gets its segments even when its listener has the lower index.
    if (s.RemoteIPv4Addr_u32 == f.remote.addr[0] && s.RemotePort_u16 == f.remote.port) {
      *out = i;
      return true;
    }
    if (s.RemoteIPv4Addr_u32 == 0u && s.RemotePort_u16 == 0u) {
      *out = i;
      wild = true;
    }
  }
  return wild;
}

void AbortiveClose(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  const kvo_EthTcp_ConnState_ten st = s.State_en;
  if (st == KVO_ETHTCP_CONN_SYN_RCVD_E || st == KVO_ETHTCP_CONN_ESTABLISHED_E ||
      st == KVO_ETHTCP_CONN_FIN_WAIT_1_E || st == KVO_ETHTCP_CONN_FIN_WAIT_2_E ||
      st == KVO_ETHTCP_CONN_CLOSE_WAIT_E) {
    const uint32 before = life[i];
    // Sends the reset at once instead of waiting for the main function. On success SndFlag has
    // already released the entry, which the changed life count shows.
    if (SetNextSendFrame(s, KVO_ETHTCP_SEND_RST_ACK_E) == E_OK) SndFlag(i);
    if (life[i] != before) return;
  }
  // Reached when no reset was due or it could not leave: the socket ends all the same, without
  // telling the peer.
  ResetSock(i, TCPIP_TCP_RESET);
}

// Children of a listener not yet accepted end with it.
void AbortRelated(TcpIp_SocketIdType listener) {
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    const Sock& s = tbl[i];
    if (s.SockState_en != KVO_ETHTCP_SOCK_CLOSED_E && s.ListenTcpSockIdx_uo == listener &&
        (s.State_en == KVO_ETHTCP_CONN_LISTEN_E || s.State_en == KVO_ETHTCP_CONN_SYN_RCVD_E)) {
      AbortiveClose(i);
    }
  }
}

Std_ReturnType GracefulClose(TcpIp_SocketIdType i) {
  Sock& s = tbl[i];
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_CLOSED_E:
    case KVO_ETHTCP_CONN_LISTEN_E:
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      // No connection stands yet, so there is nothing to take leave from; the entry is released
      // without a segment.
      ResetSock(i, TCPIP_TCP_CLOSED);
      return E_OK;
    case KVO_ETHTCP_CONN_ESTABLISHED_E:
    case KVO_ETHTCP_CONN_CLOSE_WAIT_E:
      // The FIN is scheduled only with an empty ring. With data left, or a more urgent segment
      // pending, it is postponed, and Transmit refuses new data from then on.
      if (!(s.TxOccupiedSizeSnd_u16 == 0u && s.TxOccupiedSizeUnacked_u16 == 0u &&
            SetNextSendFrame(s, KVO_ETHTCP_SEND_FIN_ACK_E) == E_OK)) {
        s.PostponeFin_b = TRUE;
      }
      return E_OK;
    case KVO_ETHTCP_CONN_SYN_RCVD_E:
      s.PostponeFin_b = TRUE;
      return E_OK;
    default:
      // Our side is closing already, so a second graceful close is refused; an abort is still
      // possible.
      return E_NOT_OK;
  }
}

bool Ready(uint8 sid) {
  if (kvo_EthTcp_InitFlag_b != FALSE) return true;
  Report(sid, TCPIP_E_NOTINIT);
  return false;
}

// Reports err under sid when bad; the result says whether all was well.
bool Check(bool bad, uint8 sid, uint8 err) {
  if (bad) Report(sid, err);
  return !bad;
}
}  // namespace

void kvo_EthTcp_Init(const kvo_EthTcp_Config_to* TcpConfig_cpo) {
  if (TcpConfig_cpo == nullptr) {
    Report(kSidInit, TCPIP_E_PARAM_POINTER);
    return;
  }
  // Has to be set before the loop, since ResetTcpTableEntry reads its defaults from the
  // configuration.
  kvo_EthTcp_CurrConfig_cpo = TcpConfig_cpo;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    // Index 0 is a real socket, so a zeroed link would point at it. Removing the link first keeps
    // the reset from returning a channel to it.
    tbl[i].ListenTcpSockIdx_uo = kNoListener;
    ResetTcpTableEntry(i);
  }
  kvo_EthTcp_SockConnCntr_u16 = 0u;
  kvo_EthTcp_PortAny_u16 = kPortAnyFirst;
  kvo_EthTcp_InitFlag_b = TRUE;
}

void kvo_EthTcp_MainFunction(void) {
  if (!Ready(kSidMain)) return;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    Sock& s = tbl[i];
    // Allocated and bound sockets have no connection and no timers, so they are passed over.
    if (s.SockState_en != KVO_ETHTCP_SOCK_OPENED_E && s.SockState_en != KVO_ETHTCP_SOCK_RESERVED_E) continue;
    const uint32 l = life[i];
    // Timers run first, so a retransmission or probe they ask for leaves in this same pass. The
    // life count is compared after each step, because each of them can release the entry.
    IncrGeneralTimer(i);
    if (life[i] == l) IncrKeepAliveTimer(i);
    if (life[i] == l && (s.TcpFlag_en == KVO_ETHTCP_SEND_DATA_E || s.TcpFlag_en == KVO_ETHTCP_SEND_ZWP_E)) SndData(i);
    if (life[i] == l && s.TcpFlag_en != KVO_ETHTCP_NOTHING_E && s.TcpFlag_en != KVO_ETHTCP_SEND_DATA_E &&
        s.TcpFlag_en != KVO_ETHTCP_SEND_ZWP_E) {
      SndFlag(i);
    }
    // The entry was released on the way and may already belong to someone else.
    if (life[i] != l) continue;
    // A connection at a timer's limit has had its one try at the reset: its
    // peer is taken for gone, and without an IPv4 buffer for it (the peer's
    // address no longer resolves) the reset would stay pending for good,
    // the socket and its listener's channel with it.
    if (atLimit[i]) {
      ResetSock(i, TCPIP_TCP_RESET);
      continue;
    }
    // A reset reply holds its entry for one pass at most, sent or not.
    if (s.SockState_en == KVO_ETHTCP_SOCK_RESERVED_E && s.State_en == KVO_ETHTCP_CONN_CLOSED_E) {
      ResetSock(i, TCPIP_TCP_RESET);
      continue;
    }
    // A child whose SYN+ACK cannot leave (no address resolution for its
    // peer) gives its listener's channel back after the SYN+ACK timeout.
    if (s.State_en == KVO_ETHTCP_CONN_LISTEN_E && HalfOpen(s) && ++waitingTicks[i] >= Cfg().SynRcvdTimeOut_u32) {
      ResetSock(i, TCPIP_TCP_RESET);
      continue;
    }
    PrepareNextFrame(s);
  }
}

Std_ReturnType kvo_EthTcp_GetSocket(TcpIp_DomainType Domain_u32, TcpIp_SocketIdType* SocketIdPtr_puo) {
  bool ok = Ready(kSidGetSocket);
  // The check stands left of the && on purpose of reporting: each wrong argument is reported to
  // Det, even when an earlier one has failed. The same pattern is used in the services below.
  ok = Check(Domain_u32 != TCPIP_AF_INET, kSidGetSocket, TCPIP_E_INV_ARG) && ok;
  ok = Check(SocketIdPtr_puo == nullptr, kSidGetSocket, TCPIP_E_PARAM_POINTER) && ok;
  if (!ok) return E_NOT_OK;
  // Leaves the socket allocated. Bind takes it to bound, and Listen or Connect opens it; each of
  // them refuses a socket that is not yet in the state it needs.
  return TakeEntry(true, SocketIdPtr_puo);
}

Std_ReturnType kvo_EthTcp_Bind(TcpIp_SocketIdType TcpSockId_uo, TcpIp_LocalAddrIdType LocalAddrId_u8,
                               uint16* PortPtr_pu16, uint8 FramePrio_u8) {
  bool ok = Ready(kSidBind);
  ok = Check(TcpSockId_uo >= kNum, kSidBind, TCPIP_E_INV_ARG) && ok;
  ok = Check(PortPtr_pu16 == nullptr, kSidBind, TCPIP_E_PARAM_POINTER) && ok;
  if (kvo_EthTcp_InitFlag_b != FALSE) {
    const bool badId = LocalAddrId_u8 >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8;
    ok = Check(badId, kSidBind, TCPIP_E_INV_ARG) && ok;
    // The id is used as an index here, so the comparison of the domain is skipped for a bad one.
    if (!badId && TcpSockId_uo < kNum) {
      ok = Check(tbl[TcpSockId_uo].DomainType_u32 !=
                     TcpIp_CurrConfig_pco->EthLocalAddrConfig_paco[LocalAddrId_u8].IpDomainType_u32,
                 kSidBind, TCPIP_E_INV_ARG) &&
           ok;
    }
  }
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  if (s.SockState_en != KVO_ETHTCP_SOCK_ALLOCATED_E) return E_NOT_OK;
  uint32 addr = 0u;
  if (TcpIp_CheckValidityOfLocalAddrId(LocalAddrId_u8) != E_OK ||
      TcpIp_GetSrcIPv4AddrFrmLocalAddrId(LocalAddrId_u8, &addr) != E_OK || addr > 0xDFFFFFFFu) {
    Report(kSidBind, kErrAddrNotAvail);
    return E_NOT_OK;
  }
  const bool dynamic = *PortPtr_pu16 == 0u;
  uint16 port = dynamic ? kvo_EthTcp_PortAny_u16 : *PortPtr_pu16;
  // At most one move per other entry: the scan ends. A connection waiting
  // out TIME_WAIT without its owner keeps only its four-tuple: a listener
  // closed beside it binds its port again.
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    const Sock& o = tbl[i];
    if (i == TcpSockId_uo || o.LocalAddrId_u8 != LocalAddrId_u8 || o.LocalPort_u16 != port ||
        (o.SockState_en != KVO_ETHTCP_SOCK_BOUND_E && o.SockState_en != KVO_ETHTCP_SOCK_OPENED_E) ||
        (ownerless[i] && !dynamic)) {
      continue;
    }
    if (!dynamic) {
      Report(kSidBind, TCPIP_E_ADDRINUSE);
      return E_NOT_OK;
    }
    // Moves to the next candidate, from 65534 back to 49152. That leaves 16383 ports for 100
    // sockets, so a free one is found.
    ++kvo_EthTcp_PortAny_u16;
    if (kvo_EthTcp_PortAny_u16 >= kPortAnyEnd) kvo_EthTcp_PortAny_u16 = kPortAnyFirst;
    port = kvo_EthTcp_PortAny_u16;
    // The cast gives the largest value of the unsigned type, and the loop's increment wraps it to
    // 0. The new port has to be compared with the whole table again, including the entries already
    // passed.
    i = static_cast<TcpIp_SocketIdType>(-1);  // again from index 0
  }
  s.LocalAddrId_u8 = LocalAddrId_u8;
  s.LocalIPv4Addr_u32 = addr;
  s.LocalPort_u16 = port;
  s.SockState_en = KVO_ETHTCP_SOCK_BOUND_E;
  s.LocalMss_u16 = kvo_EthTcp_MSS_cau16[LocalAddrId_u8];
  // A priority set through ChangeParameter before the bind wins over the argument.
  if (s.SockFramePrio_u8 > kMaxPrio) s.SockFramePrio_u8 = FramePrio_u8;
  *PortPtr_pu16 = port;
  return E_OK;
}

Std_ReturnType kvo_EthTcp_Listen(TcpIp_SocketIdType TcpSockId_uo, uint16 MaxChannels_u16) {
  bool ok = Ready(kSidListen);
  ok = Check(TcpSockId_uo >= kNum, kSidListen, TCPIP_E_INV_ARG) && ok;
  // The listener itself takes one of the 100 entries, so at most 99 are left for its connections.
  ok = Check(MaxChannels_u16 == 0u || MaxChannels_u16 > 99u, kSidListen, TCPIP_E_INV_ARG) && ok;
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  // Entries waiting out TIME_WAIT without an owner are there for the taking.
  uint16 free = static_cast<uint16>(kNum - kvo_EthTcp_SockConnCntr_u16);
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) free = static_cast<uint16>(free + (ownerless[i] ? 1u : 0u));
  // Room is checked at this moment, not reserved: other sockets may take the entries later, and a
  // SYN that finds none then goes unanswered.
  if (s.SockState_en != KVO_ETHTCP_SOCK_BOUND_E || s.State_en != KVO_ETHTCP_CONN_CLOSED_E || MaxChannels_u16 > free) {
    return E_NOT_OK;
  }
  SetConnectionState(s, KVO_ETHTCP_CONN_LISTEN_E);
  s.SockState_en = KVO_ETHTCP_SOCK_OPENED_E;
  s.RemainChannels_u16 = MaxChannels_u16;
  return E_OK;
}

Std_ReturnType kvo_EthTcp_Connect(TcpIp_SocketIdType TcpSockId_uo, const TcpIp_SockAddrType* RemoteAddr_cpst) {
  bool ok = Ready(kSidConnect);
  ok = Check(TcpSockId_uo >= kNum, kSidConnect, TCPIP_E_INV_ARG) && ok;
  ok = Check(RemoteAddr_cpst == nullptr, kSidConnect, TCPIP_E_PARAM_POINTER) && ok;
  const auto* remote = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddr_cpst);
  // Checks go on after a null pointer has been reported, so the address may be looked at only when
  // there is one.
  if (remote != nullptr) {
    ok = Check(remote->addr[0] == 0u || remote->addr[0] == 0xFFFFFFFFu, kSidConnect, kErrInvAddr) && ok;
  }
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  if (s.SockState_en != KVO_ETHTCP_SOCK_BOUND_E && s.SockState_en != KVO_ETHTCP_SOCK_OPENED_E) return E_NOT_OK;
  uint32 mask = 0u;
  if (TcpIp_GetNetMaskFrmLocalAddrId(s.LocalAddrId_u8, &mask) != E_OK ||
      kvo_EthIPv4_ChkIPv4AddrType(remote->addr[0], s.LocalIPv4Addr_u32, mask) != TCPIP_UNICAST) {
    Report(kSidConnect, kErrInvAddr);
    return E_NOT_OK;
  }
  if (s.State_en != KVO_ETHTCP_CONN_CLOSED_E && s.State_en != KVO_ETHTCP_CONN_LISTEN_E) return E_NOT_OK;
  s.RemoteIPv4Addr_u32 = remote->addr[0];
  s.RemotePort_u16 = remote->port;
  s.IniSndSeqNum_u32 = TcpIp_RandNumXor64();
  s.SndSeqNum_u32 = s.IniSndSeqNum_u32;
  s.SndAckNum_u32 = 0u;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_SYN_E);
  s.SockState_en = KVO_ETHTCP_SOCK_OPENED_E;
  return E_OK;
}

Std_ReturnType kvo_EthTcp_Close(TcpIp_SocketIdType TcpSockId_uo, boolean Abort_b) {
  bool ok = Ready(kSidClose);
  ok = Check(TcpSockId_uo >= kNum, kSidClose, TCPIP_E_INV_ARG) && ok;
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  if (s.SockState_en == KVO_ETHTCP_SOCK_CLOSED_E) return E_NOT_OK;
  // Children that the owner has not seen go first; nobody else could close them once the listener
  // is gone.
  if (s.State_en == KVO_ETHTCP_CONN_LISTEN_E) AbortRelated(TcpSockId_uo);
  if (Abort_b != FALSE) {
    AbortiveClose(TcpSockId_uo);
    return E_OK;
  }
  return GracefulClose(TcpSockId_uo);
}

void kvo_EthTcp_AbortByLocalAddrId(TcpIp_LocalAddrIdType LocalAddrId_u8) {
  if (!Ready(kSidAbort)) return;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    const Sock& s = tbl[i];
    if (s.SockState_en == KVO_ETHTCP_SOCK_CLOSED_E ||
        (LocalAddrId_u8 != TCPIP_ALL_LOCAL_ADDR && s.LocalAddrId_u8 != LocalAddrId_u8)) {
      continue;
    }
    if (s.State_en == KVO_ETHTCP_CONN_LISTEN_E) AbortRelated(i);
    // Read again through the table, since ending the children can raise an event in which the
    // owner closes this socket too.
    if (tbl[i].SockState_en != KVO_ETHTCP_SOCK_CLOSED_E) AbortiveClose(i);
  }
}

// Changes one option of an open socket: the receive window (a connection only,
// up to the configured maximum; a change to or from zero is announced with an
// ACK), the frame priority, keep-alive and its timing. An unknown parameter
// or a value out of range is reported as an invalid argument.
Std_ReturnType kvo_EthTcp_ChangeParameter(TcpIp_SocketIdType TcpSockId_uo, TcpIp_ParamIdType ParamId_u8,
                                          const uint8* ParamValue_cpu8) {
  bool ok = Ready(kSidChangeParam);
  ok = Check(TcpSockId_uo >= kNum, kSidChangeParam, TCPIP_E_INV_ARG) && ok;
  ok = Check(ParamValue_cpu8 == nullptr, kSidChangeParam, TCPIP_E_PARAM_POINTER) && ok;
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  kvo_EthTcp_SockOpt_tst& o = *s.TcpSockOpt_pst;
  const uint8* v = ParamValue_cpu8;
  bool done = false;
  if (s.SockState_en != KVO_ETHTCP_SOCK_CLOSED_E) {
    switch (ParamId_u8) {
      case TCPIP_PARAMID_TCP_RXWND_MAX: {
        const uint16 w = vecu::ReadBe16(v);
        if (s.State_en != KVO_ETHTCP_CONN_CLOSED_E && w <= Cfg().RxWindowMax_u16) {
          // True when exactly one of the old and new window is zero. Going from 4096 to 0 or back
          // is announced at once, as the peer would otherwise keep sending, or keep waiting; other
          // changes travel with the next segment.
          const bool flip = (w == 0u) != (s.SndWndSize_u16 == 0u);
          s.SndWndSize_u16 = w;
          if (flip && DataStates(s)) (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
          done = true;
        }
        break;
      }
      case TCPIP_PARAMID_FRAMEPRIO:
        if (*v <= kMaxPrio) {
          s.SockFramePrio_u8 = *v;
          done = true;
        }
        break;
      case TCPIP_PARAMID_TCP_KEEPALIVE:
        if (*v <= 1u) {
          o.SOKeepAlvEnad_u8 = *v;
          if (*v == 1u) {
            // Relies on the enumerators from ESTABLISHED to LAST_ACK being consecutive. Before
            // ESTABLISHED the option is just stored, and SetConnectionState starts the timer
            // later.
            if (s.State_en >= KVO_ETHTCP_CONN_ESTABLISHED_E && s.State_en <= KVO_ETHTCP_CONN_LAST_ACK_E) {
              StartTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
            }
          } else {
            StopTimer(s, KVO_ETHTCP_TMR_KEEPALIVE_E);
          }
          done = true;
        }
        break;
      case TCPIP_PARAMID_TCP_KEEPALIVE_TIME:
        // Takes effect while the timer runs, as IncrKeepAliveTimer reads the option on every tick.
        o.SOKeepAlvTime_u32 = vecu::ReadBe32(v);
        done = true;
        break;
      case TCPIP_PARAMID_TCP_KEEPALIVE_PROBES_MAX:
        o.SOKeepAlvProbesMax_u16 = vecu::ReadBe16(v);
        done = true;
        break;
      case TCPIP_PARAMID_TCP_KEEPALIVE_INTERVAL:
        o.SOKeepAlvIntl_u32 = vecu::ReadBe32(v);
        done = true;
        break;
      default:
        break;
    }
  }
  if (!done) {
    Report(kSidChangeParam, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  return E_OK;
}

Std_ReturnType kvo_EthTcp_FindTcpSockId(const TcpIp_SockAddrInetType* LocalAddr_cpst,
                                        const TcpIp_SockAddrInetType* RemoteAddr_cpst,
                                        TcpIp_SocketIdType* SocketIdPtr_puo) {
  bool ok = Ready(kSidFind);
  ok = Check(LocalAddr_cpst == nullptr, kSidFind, TCPIP_E_PARAM_POINTER) && ok;
  if (LocalAddr_cpst != nullptr) ok = Check(LocalAddr_cpst->addr[0] == 0u, kSidFind, kErrInvAddr) && ok;
  ok = Check(RemoteAddr_cpst == nullptr, kSidFind, TCPIP_E_PARAM_POINTER) && ok;
  ok = Check(SocketIdPtr_puo == nullptr, kSidFind, TCPIP_E_PARAM_POINTER) && ok;
  if (!ok) return E_NOT_OK;
  for (TcpIp_SocketIdType i = 0u; i < kNum; ++i) {
    const Sock& s = tbl[i];
    // No state is tested: a released entry has local address 0, which the check above rules out as
    // a search key. A remote address and port of zero find a listener.
    if (s.LocalIPv4Addr_u32 == LocalAddr_cpst->addr[0] && s.LocalPort_u16 == LocalAddr_cpst->port &&
        s.RemoteIPv4Addr_u32 == RemoteAddr_cpst->addr[0] && s.RemotePort_u16 == RemoteAddr_cpst->port) {
      *SocketIdPtr_puo = i;
      return E_OK;
    }
  }
  return E_NOT_OK;
}

Std_ReturnType kvo_EthTcp_Received(TcpIp_SocketIdType TcpSockId_uo, uint16 DataLen_u16) {
  bool ok = Ready(kSidReceived);
  ok = Check(TcpSockId_uo >= kNum, kSidReceived, TCPIP_E_INV_ARG) && ok;
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  if (!DataStates(s) || ResetPending(s)) return E_NOT_OK;
  // RcvdDataLen is the payload of the segment stored last, so a confirmation larger than that
  // cannot belong to it.
  if (DataLen_u16 > s.RcvdDataLen_u16) {
    Report(kSidReceived, TCPIP_E_INV_ARG);
    return E_NOT_OK;
  }
  s.TotalRcvdDataLen_u16 = static_cast<uint16>(s.TotalRcvdDataLen_u16 + DataLen_u16);
  // Confirming is what acknowledges the data to the peer. During reception this also lets a FIN in
  // the same segment be accepted right after the delivery.
  s.SndAckNum_u32 += DataLen_u16;
  (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_ACK_E);
  return E_OK;
}

// Queues data into the send ring, from TxData or, when it is null, copied from
// the owner through SoAd_CopyTxData. Refused unless the connection may still
// send and the data fit; only a copy without ForceRetrieve takes just what
// fits. A zero peer window starts the window-probe timer.
Std_ReturnType kvo_EthTcp_Transmit(TcpIp_SocketIdType TcpSockId_uo, const uint8* TxData_cpu8, uint32 AvlLen_u32,
                                   boolean ForceRetrieve_b) {
  bool ok = Ready(kSidTransmit);
  ok = Check(TcpSockId_uo >= kNum, kSidTransmit, TCPIP_E_INV_ARG) && ok;
  ok = Check(AvlLen_u32 == 0u, kSidTransmit, TCPIP_E_INV_ARG) && ok;
  if (!ok) return E_NOT_OK;
  Sock& s = tbl[TcpSockId_uo];
  bool takes = false;
  switch (s.State_en) {
    case KVO_ETHTCP_CONN_SYN_SENT_E:
      // Data may be queued before the connection stands; it waits in the ring until
      // PrepareNextFrame finds it in ESTABLISHED.
      takes = true;
      break;
    case KVO_ETHTCP_CONN_SYN_RCVD_E:
      takes = s.PostponeFin_b == FALSE;
      break;
    case KVO_ETHTCP_CONN_ESTABLISHED_E:
    case KVO_ETHTCP_CONN_CLOSE_WAIT_E:
      // Once a FIN is pending or postponed the stream is closed to new data, because the FIN must
      // follow the last byte.
      takes = s.TcpFlag_en != KVO_ETHTCP_SEND_FIN_ACK_E && s.PostponeFin_b == FALSE;
      break;
    default:
      break;
  }
  if (!takes || ResetPending(s) || s.RcvdMss_u16 == 0u) return E_NOT_OK;
  // The whole 32-bit length counts: more than the free space never fits.
  const uint16 space = FreeSpace(s);
  const uint16 toEnd = static_cast<uint16>(s.TxWndStrt_pu8 + kBuf - s.TxWndNxtFree_pu8);
  uint16 n = 0u;
  if (TxData_cpu8 != nullptr) {
    if (space == 0u || AvlLen_u32 > space) return E_NOT_OK;
    n = static_cast<uint16>(AvlLen_u32);
    // With 50 bytes to the end of the ring and n = 120, 50 are written there and 70 at the start.
    const uint16 first = n < toEnd ? n : toEnd;
    memcpy(s.TxWndNxtFree_pu8, TxData_cpu8, first);
    if (first < n) memcpy(s.TxWndStrt_pu8, TxData_cpu8 + first, n - first);
  } else {
    if (space == 0u) {
      (void)SoAd_CopyTxData(TcpSockId_uo, s.TxWndNxtFree_pu8, 0u);
      return E_NOT_OK;
    }
    if (ForceRetrieve_b != FALSE) {
      if (AvlLen_u32 > space) return E_NOT_OK;
      n = static_cast<uint16>(AvlLen_u32);
    } else {
      n = AvlLen_u32 < space ? static_cast<uint16>(AvlLen_u32) : space;
    }
    const uint32 before = life[TcpSockId_uo];
    const uint16 first = n < toEnd ? n : toEnd;
    // The owner's callback may fail or close the socket. Nothing has been booked yet, so the bytes
    // already copied still lie in free space and are simply overwritten later.
    if (SoAd_CopyTxData(TcpSockId_uo, s.TxWndNxtFree_pu8, first) != BUFREQ_OK || life[TcpSockId_uo] != before) {
      return E_NOT_OK;
    }
    if (first < n && (SoAd_CopyTxData(TcpSockId_uo, s.TxWndStrt_pu8, static_cast<uint16>(n - first)) != BUFREQ_OK ||
                      life[TcpSockId_uo] != before)) {
      return E_NOT_OK;
    }
  }
  // Books both pieces in one step after all copying has succeeded, so the ring never shows half of
  // a request.
  Queued(s, n);
  if (EstOrCloseWait(s)) {
    if (s.TxOccupiedSizeUnacked_u16 < s.RcvdWndSize_u16) (void)SetNextSendFrame(s, KVO_ETHTCP_SEND_DATA_E);
    // With a closed window no data segment is scheduled, so without the probe timer a lost window
    // update would stop the connection for good.
    if (s.RcvdWndSize_u16 == 0u) StartTimer(s, KVO_ETHTCP_TMR_ZWP_E);
  }
  return E_OK;
}

void kvo_EthTcp_RxIndication(const TcpIp_PseudoHdr_tst* PseudoHdr_cpst, TcpIp_LocalAddrIdType LocalAddrId_u8,
                             uint8* RxData_pu8, uint16 LenByte_u16) {
  // Checks the arguments, takes the segment apart, finds its socket, lets FrameCheck judge it and
  // hands what is left to Process. Replies are only scheduled on the way; the main function sends
  // them.
  if (!Ready(kSidRxInd)) return;
  bool ok = Check(LocalAddrId_u8 >= TcpIp_CurrConfig_pco->NumLocalAddrConfig_u8, kSidRxInd, TCPIP_E_INV_ARG);
  ok = Check(PseudoHdr_cpst == nullptr, kSidRxInd, TCPIP_E_PARAM_POINTER) && ok;
  if (PseudoHdr_cpst != nullptr) {
    ok = Check(PseudoHdr_cpst->LocalIPv4Addr_u32 == 0u || PseudoHdr_cpst->RemoteIPv4Addr_u32 == 0u, kSidRxInd,
               TCPIP_E_INV_ARG) &&
         ok;
    ok = Check(PseudoHdr_cpst->ProtoType_en != TCPIP_IPPROTO_TCP, kSidRxInd, TCPIP_E_INV_ARG) && ok;
  }
  ok = Check(RxData_pu8 == nullptr, kSidRxInd, TCPIP_E_PARAM_POINTER) && ok;
  if (!ok) return;
  Frame f{};
  if (!ExtractFromFrame(*PseudoHdr_cpst, LocalAddrId_u8, RxData_pu8, LenByte_u16, f)) return;
  TcpIp_SocketIdType i = 0u;
  if (!BestMatch(f, &i)) {
    FrameNoConn(f);
    return;
  }
  // The entry ends as soon as its reset has been tried, so a further segment must not revive it or
  // replace the pending reset.
  if (ResetPending(tbl[i])) return;
  // FrameCheck may change i to the child it has made for a new SYN, and Process must go on with
  // that one, not with the listener.
  if (FrameCheck(&i, f)) Process(i, RxData_pu8);
}
