/*
 * Stands in for the neighbours of the stack under test: what the stack calls is written down as
 * text, and what it gets back comes from the global answers. A test builds a frame, hands it in
 * through Receive, runs Tick and then takes the records, which empties them for the next
 * expectation. Outgoing data passes through a small ring of buffers that the stack fills between
 * EthIf_ProvideTxBuffer and EthIf_Transmit, where the bytes are copied into sent. The records and
 * answers are globals shared by the tests, so Reset has to run before each test relies on them.
 */
#include "TcpIp_fakes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Dem.h"
#include "Det.h"
#include "EthIf.h"
#include "EthSM.h"
#include "SoAd.h"

namespace tcpip_test {
Calls calls;
Calls dets;
Calls asked;
std::vector<Frame> sent;
Answers answers;
uint8_t lastFramePrio = 0xFFu;
std::vector<Delivery> delivered;
const uint8_t kEcuMac[6] = {0x02, 0x00, 0x00, 0x00, 0x2A, 0x10};
const uint8_t kPeerMac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};

namespace {
constexpr size_t kBufLen = 1522u;
constexpr uint8_t kBuffers = 4u;
// Handed out in rotation without tracking who holds one: the fourth request after a buffer was
// granted gets the same buffer again and overwrites it.
uint8_t buffers[kBuffers][kBufLen];
uint8_t nextBuf = 0u;
// Largest length granted per controller, indexed by CtrlIdx. It counts the IP header too: on
// controller 1 a payload of 1430 bytes plus 20 of header just fits into 1450.
const uint16_t kMtu[6] = {1450u, 1450u, 1450u, 1500u, 1500u, 1500u};
}  // namespace

Calls Take() {
  Calls out;
  // Swapping leaves the global empty, so the next Take shows only what was called since this one.
  out.swap(calls);
  return out;
}
std::vector<Frame> TakeSent() {
  std::vector<Frame> out;
  out.swap(sent);
  return out;
}
Calls TakeDets() {
  Calls out;
  out.swap(dets);
  return out;
}
Calls TakeAsked() {
  Calls out;
  out.swap(asked);
  return out;
}
// nextBuf and lastFramePrio are left as they are, so the buffer index a test gets depends on what
// ran before it; use the index the stack returns.
void Reset() {
  calls.clear();
  dets.clear();
  asked.clear();
  sent.clear();
  delivered.clear();
  answers = Answers{};
}

// Adds big-endian 16-bit words, an odd last byte counting as the high half, folds the carries back
// in and complements. FF FF 00 01 adds up to 0x10000, folds to 0x0001 and gives 0xFFFE. Over data
// that already holds its correct checksum the result is 0, which is how the tests verify frames. A
// pseudo-header sum goes in through start.
uint16_t Checksum(const uint8_t* d, size_t n, uint32_t start) {
  uint64_t s = start;
  for (size_t i = 0; i < n; ++i) s += (i % 2 == 0) ? static_cast<uint64_t>(d[i]) << 8 : d[i];
  while (s >> 16) s = (s & 0xFFFF) + (s >> 16);
  return static_cast<uint16_t>(~s & 0xFFFF);
}
// at() throws on a frame that is too short, so a truncated frame fails the test instead of being
// read past its end.
uint16_t Get16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1)); }
uint32_t Get32(const Bytes& b, size_t at) { return static_cast<uint32_t>(Get16(b, at)) << 16 | Get16(b, at + 2); }
void Put16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<uint8_t>(v);
}
static void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v >> 16));
  Put16(b, at + 2, static_cast<uint16_t>(v));
}

// Takes the length from the header's own low nibble, so a deliberately wrong header is summed as
// it claims to be: 0x44 sums 16 bytes and 0x40 none.
void FixHeaderChecksum(Bytes& d) {
  const size_t h = (d[0] & 0x0F) * 4u;
  // The field lies inside the summed range and must be zero while the sum is made.
  Put16(d, 10, 0);
  Put16(d, 10, Checksum(d.data(), h));
}

// The fixed fields take 20 bytes, so ihl must be at least 5. An ihl of 6 gives a 24-byte header
// whose last four bytes are options.
Bytes Ipv4(uint32_t src, uint32_t dst, uint8_t proto, const Bytes& payload, uint8_t ihl, uint16_t flags) {
  Bytes d(ihl * 4u, 0);
  d[0] = static_cast<uint8_t>(0x40 | ihl);
  Put16(d, 2, static_cast<uint16_t>(d.size() + payload.size()));
  Put16(d, 4, 0x4242);
  Put16(d, 6, flags);
  d[8] = 64;
  d[9] = proto;
  Put32(d, 12, src);
  Put32(d, 16, dst);
  for (size_t i = 20; i < d.size(); ++i) d[i] = 1;  // no-operation options
  FixHeaderChecksum(d);
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

Bytes Icmp(uint8_t type, uint8_t code, uint16_t id, uint16_t seq, const Bytes& data) {
  Bytes m(8, 0);
  m[0] = type;
  m[1] = code;
  Put16(m, 4, id);
  Put16(m, 6, seq);
  m.insert(m.end(), data.begin(), data.end());
  // The checksum field is still zero from the construction of m, as the sum requires.
  Put16(m, 2, Checksum(m.data(), m.size()));
  return m;
}

Bytes Arp(uint16_t op, const uint8_t* sha, uint32_t spa, const uint8_t* tha, uint32_t tpa) {
  Bytes a(28, 0);
  Put16(a, 0, 1);
  Put16(a, 2, 0x0800);
  a[4] = 6;
  a[5] = 4;
  Put16(a, 6, op);
  memcpy(&a[8], sha, 6);
  Put32(a, 14, spa);
  // Without a target address the field stays zero, the usual form of a request.
  if (tha != nullptr) memcpy(&a[18], tha, 6);
  Put32(a, 24, tpa);
  return a;
}

// The frame is taken by value, so whatever the stack does to the bytes in place cannot change the
// datagram the caller compares with later.
void Receive(uint8_t ctrl, uint16_t type, Bytes frame, bool broadcast, const uint8_t* src) {
  uint8_t mac[6];
  memcpy(mac, src, 6);
  TcpIp_RxIndication(ctrl, type, broadcast ? TRUE : FALSE, mac, frame.data(), static_cast<uint16>(frame.size()));
}

void Tick(unsigned n) {
  for (unsigned i = 0; i < n; ++i) TcpIp_MainFunction();
}
}  // namespace tcpip_test

using namespace tcpip_test;

extern "C" {
Std_ReturnType Det_ReportError(uint16 m, uint8 i, uint8 sid, uint8 err) {
  dets.push_back(Call("Det", m, i, sid, err));
  // Returns normally, so the stack carries on after a report and the test can check the service's
  // return value as well.
  return E_OK;
}
void Dem_ReportErrorStatus(Dem_EventIdType e, Dem_EventStatusType s) { calls.push_back(Call("Dem", e, s)); }

BufReq_ReturnType EthIf_ProvideTxBuffer(uint8 CtrlIdx, Eth_FrameType, uint8 Priority, uint8* BufIdxPtr, uint8** BufPtr,
                                        uint16* LenBytePtr) {
  // Also keeps the index into kMtu within its six entries.
  if (CtrlIdx >= 6u) return BUFREQ_E_NOT_OK;
  // Noted before the size checks, so a request refused for its length updates it too.
  lastFramePrio = Priority;
  // Acts out an interface short of space: the length is replaced by the configured one and no
  // buffer is handed over, whatever was asked for.
  if (answers.ethOverflow != 0u) {
    *LenBytePtr = answers.ethOverflow;
    return BUFREQ_E_OVFL;
  }
  // A request of 1451 bytes on controller 1 comes back as an overflow with the length set to 1450,
  // and the ring does not advance.
  if (*LenBytePtr > kMtu[CtrlIdx]) {
    *LenBytePtr = kMtu[CtrlIdx];
    return BUFREQ_E_OVFL;
  }
  *BufIdxPtr = nextBuf;
  *BufPtr = buffers[nextBuf];
  memset(buffers[nextBuf], 0xA5, kBufLen);  // stale contents of a reused buffer
  nextBuf = static_cast<uint8_t>((nextBuf + 1u) % kBuffers);
  return BUFREQ_OK;
}
Std_ReturnType EthIf_Transmit(uint8 CtrlIdx, uint8 BufIdx, Eth_FrameType FrameType, boolean TxConfirmation,
                              uint16 LenByte, uint8* PhysAddrPtr) {
  EXPECT_EQ(TxConfirmation, FALSE);
  EXPECT_LT(BufIdx, kBuffers);
  // A length of 0 gives the buffer back unsent; it shows up as a call and not among the sent
  // frames.
  if (LenByte == 0u) {
    calls.push_back(Call("Release", CtrlIdx));
    return E_OK;
  }
  // Copied at once, because the same buffer is refilled by a later request.
  Frame f{CtrlIdx, FrameType, {}, Bytes(buffers[BufIdx], buffers[BufIdx] + LenByte)};
  memcpy(f.dst, PhysAddrPtr, 6);
  sent.push_back(f);
  return E_OK;
}
void EthIf_GetPhysAddr(uint8, uint8* PhysAddrPtr) { memcpy(PhysAddrPtr, kEcuMac, 6); }
Std_ReturnType EthIf_UpdatePhysAddrFilter(uint8 CtrlIdx, const uint8* mac, Eth_FilterActionType Action) {
  calls.push_back(Call("Filter", CtrlIdx, mac[3], mac[4], mac[5], Action));
  return answers.filter;
}
Std_ReturnType EthSM_TcpIpModeIndication(uint8 CtrlIdx, TcpIp_StateType State) {
  calls.push_back(Call("EthSM", CtrlIdx, State));
  return E_OK;
}
void SoAd_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType id, TcpIp_IpAddrStateType st) {
  calls.push_back(Call("SoAd", id, st));
}
void SoAd_RxIndication(TcpIp_SocketIdType SocketId, const TcpIp_SockAddrType* RemoteAddrPtr, uint8* BufPtr,
                       uint16 Length) {
  const auto* r = reinterpret_cast<const TcpIp_SockAddrInetType*>(RemoteAddrPtr);
  EXPECT_EQ(r->domain, TCPIP_AF_INET);
  calls.push_back(Call("SoAdRx", SocketId, r->port, Length));
  // The text record lacks the sender's address and the payload; both are kept here. The bytes are
  // copied, so they outlive the stack's buffer.
  delivered.push_back(Delivery{SocketId, r->addr[0], r->port, Bytes(BufPtr, BufPtr + Length)});
}
void SoAd_TcpIpEvent(TcpIp_SocketIdType SocketId, TcpIp_EventType Event) {
  calls.push_back(Call("SoAdEvent", SocketId, Event));
}
BufReq_ReturnType SoAd_CopyTxData(TcpIp_SocketIdType SocketId, uint8* BufPtr, uint16 BufLength) {
  calls.push_back(Call("CopyTxData", SocketId, BufLength));
  // A fixed fill pattern, so data supplied by the owner can be recognised in a sent frame.
  memset(BufPtr, 0x5A, BufLength);
  return BUFREQ_OK;
}
}

// The parts left out, recorded (UDP's in TcpIp_udp_fakes.cpp).
void kvo_EthTcp_Init(const kvo_EthTcp_Config_to*) {}
void kvo_EthTcp_MainFunction(void) {}
Std_ReturnType kvo_EthTcp_GetSocket(TcpIp_DomainType, TcpIp_SocketIdType* id) {
  *id = 0u;
  return E_OK;
}
Std_ReturnType kvo_EthTcp_Bind(TcpIp_SocketIdType s, TcpIp_LocalAddrIdType a, uint16* p, uint8 prio) {
  calls.push_back(Call("TcpBind", s, a, *p, prio));
  return E_OK;
}
Std_ReturnType kvo_EthTcp_Close(TcpIp_SocketIdType s, boolean abort) {
  calls.push_back(Call("TcpClose", s, abort));
  return E_OK;
}
Std_ReturnType kvo_EthTcp_Connect(TcpIp_SocketIdType, const TcpIp_SockAddrType*) { return E_OK; }
Std_ReturnType kvo_EthTcp_Listen(TcpIp_SocketIdType, uint16) { return E_OK; }
Std_ReturnType kvo_EthTcp_Received(TcpIp_SocketIdType, uint16) { return E_OK; }
Std_ReturnType kvo_EthTcp_Transmit(TcpIp_SocketIdType, const uint8*, uint32, boolean) { return E_OK; }
Std_ReturnType kvo_EthTcp_ChangeParameter(TcpIp_SocketIdType s, TcpIp_ParamIdType p, const uint8*) {
  calls.push_back(Call("TcpParam", s, p));
  return E_OK;
}
void kvo_EthTcp_RxIndication(const TcpIp_PseudoHdr_tst*, TcpIp_LocalAddrIdType id, uint8*, uint16 len) {
  calls.push_back(Call("TcpRx", id, len));
}
void kvo_EthTcp_AbortByLocalAddrId(TcpIp_LocalAddrIdType id) { calls.push_back(Call("TcpAbort", id)); }
Std_ReturnType kvo_EthTcp_FindTcpSockId(const TcpIp_SockAddrInetType* l, const TcpIp_SockAddrInetType* r,
                                        TcpIp_SocketIdType* id) {
  calls.push_back(Call("TcpFind", l->addr[0] & 0xFF, l->port, r->addr[0] & 0xFF, r->port));
  *id = answers.tcpSocket;
  // 0xFFFF stands for no matching socket; the id is written in both cases.
  return answers.tcpSocket == 0xFFFFu ? E_NOT_OK : E_OK;
}

void kvo_EthAutoIp_Init(const kvo_EthAutoIp_Config_to*) {}
// Does nothing, so no address turns up by itself: a test that wants one calls
// TcpIp_LocalIpAddrAssignmentChg in place of this part. The DHCP fake below works the same way.
void kvo_EthAutoIp_MainFunction(void) {}
Std_ReturnType kvo_EthAutoIp_Start(TcpIp_LocalAddrIdType id) {
  calls.push_back(Call("AutoIpStart", id));
  return answers.autoIpStart;
}
Std_ReturnType kvo_EthAutoIp_Stop(TcpIp_LocalAddrIdType id) {
  calls.push_back(Call("AutoIpStop", id));
  return E_OK;
}
Std_ReturnType kvo_EthAutoIp_IpConflictDetected(uint8 c) {
  calls.push_back(Call("AutoIpConflict", c));
  return E_OK;
}
Std_ReturnType kvo_EthAutoIp_GetIpAddress(uint8 c, uint32* a, TcpIp_IpAddrStateType* s) {
  asked.push_back(Call("AutoIpGet", c));
  *a = answers.autoIpAddr;
  *s = answers.autoIpState;
  // State 0 is reported as a failure, although the address and the state have been written by
  // then.
  return answers.autoIpState == 0u ? E_NOT_OK : E_OK;
}
Std_ReturnType kvo_EthAutoIp_AllocBaseIpAddr(TcpIp_LocalAddrIdType, uint32) { return E_OK; }

void kvo_EthDHCP_Init(const kvo_EthDHCP_Config_to*) {}
void kvo_EthDHCP_MainFunction(void) {}
Std_ReturnType kvo_EthDHCP_Start(TcpIp_LocalAddrIdType id) {
  calls.push_back(Call("DhcpStart", id));
  return answers.dhcpStart;
}
Std_ReturnType kvo_EthDHCP_Stop(TcpIp_LocalAddrIdType id) {
  calls.push_back(Call("DhcpStop", id));
  return E_OK;
}
Std_ReturnType kvo_EthDHCP_IpConflictDetected(uint8 c) {
  calls.push_back(Call("DhcpConflict", c));
  return E_OK;
}
Std_ReturnType kvo_EthDHCP_GetIpAddress(uint8 c, uint32* a, TcpIp_IpAddrStateType* s) {
  asked.push_back(Call("DhcpGet", c));
  *a = answers.dhcpAddr;
  *s = answers.dhcpState;
  return answers.dhcpState == 0u ? E_NOT_OK : E_OK;
}
void kvo_EthDHCP_RxIndication(TcpIp_SocketIdType s, const TcpIp_SockAddrType*, uint8*, uint16 len, boolean bc) {
  calls.push_back(Call("DhcpRx", s, len, bc));
}
Std_ReturnType kvo_EthDHCP_ReadOption(TcpIp_LocalAddrIdType, uint8, uint8*, uint8*) { return E_OK; }
Std_ReturnType kvo_EthDHCP_WriteOption(TcpIp_LocalAddrIdType, uint8, uint8, const uint8*) { return E_OK; }
