// The stack's Internet checksum over the lengths that matter (an IPv4
// header, the smallest datagram every host takes, a full payload at MTU
// 1500) beside a plain loop that sums 16-bit words into a 64-bit
// accumulator and folds once at the end; and one echo request from the
// frame owner's entry to the reply's transmission beside a plain copy of
// the frame into a transmit buffer; UDP datagrams of 64 and 1400 payload
// bytes from the frame owner's entry to the socket owner, and from the
// socket interface to the Ethernet interface, beside the checksum over the
// same bytes (which both paths compute once: the floor).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Dem.h"
#include "EthIf.h"
#include "EthSM.h"
#include "SoAd.h"
#include "TcpIp.h"

namespace {
uint8 txBuf[1522];
uint16 txLen = 0;
const uint8 kEcuMac[6] = {0x02, 0x00, 0x00, 0x00, 0x2A, 0x10};
}  // namespace

// The stack's neighbours, doing nothing but handing out one buffer.
extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
void Dem_ReportErrorStatus(Dem_EventIdType, Dem_EventStatusType) {}
BufReq_ReturnType EthIf_ProvideTxBuffer(uint8, Eth_FrameType, uint8, uint8* BufIdxPtr, uint8** BufPtr,
                                        uint16* LenBytePtr) {
  if (*LenBytePtr > sizeof txBuf) return BUFREQ_E_OVFL;
  *BufIdxPtr = 0u;
  *BufPtr = txBuf;
  return BUFREQ_OK;
}
Std_ReturnType EthIf_Transmit(uint8, uint8, Eth_FrameType, boolean, uint16 LenByte, uint8*) {
  txLen = LenByte;
  return E_OK;
}
void EthIf_GetPhysAddr(uint8, uint8* PhysAddrPtr) { memcpy(PhysAddrPtr, kEcuMac, 6); }
Std_ReturnType EthIf_UpdatePhysAddrFilter(uint8, const uint8*, Eth_FilterActionType) { return E_OK; }
Std_ReturnType EthSM_TcpIpModeIndication(uint8, TcpIp_StateType) { return E_OK; }
void SoAd_LocalIpAddrAssignmentChg(TcpIp_LocalAddrIdType, TcpIp_IpAddrStateType) {}
BufReq_ReturnType SoAd_CopyTxData(TcpIp_SocketIdType, uint8*, uint16) { return BUFREQ_E_NOT_OK; }
uint32 rxCount = 0u;
uint16 rxLen = 0u;
void SoAd_RxIndication(TcpIp_SocketIdType, const TcpIp_SockAddrType*, uint8*, uint16 Length) {
  ++rxCount;
  rxLen = Length;
}
void SoAd_TcpIpEvent(TcpIp_SocketIdType, TcpIp_EventType) {}
void SoAd_TxConfirmation(TcpIp_SocketIdType, uint16) {}
void SoAd_TcpConnected(TcpIp_SocketIdType) {}
Std_ReturnType SoAd_TcpAccepted(TcpIp_SocketIdType, TcpIp_SocketIdType, const TcpIp_SockAddrType*) { return E_NOT_OK; }
}

namespace {
std::vector<uint8> Data(size_t n) {
  std::mt19937 gen(7);
  std::vector<uint8> d(n);
  for (auto& b : d) b = static_cast<uint8>(gen());
  return d;
}

uint16 Plain64(const uint8* d, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + 1 < n; i += 2) sum += (static_cast<uint64_t>(d[i]) << 8) | d[i + 1];
  if (i < n) sum += static_cast<uint64_t>(d[i]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16>(~sum);
}

void BM_OnesComplChkSum(benchmark::State& state) {
  const std::vector<uint8> d = Data(static_cast<size_t>(state.range(0)));
  uint16 out = 0;
  for (auto _ : state) {
    (void)TcpIp_OnesComplChkSum(d.data(), nullptr, static_cast<uint16>(d.size()), &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Plain64(benchmark::State& state) {
  const std::vector<uint8> d = Data(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.data());
    uint16 out = Plain64(d.data(), d.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// A ping of 56 data bytes from 160.48.199.100 to local address 3
// (160.48.199.30, network 1, online, the peer's MAC known).
std::vector<uint8> EchoRequest() {
  std::vector<uint8> f(20 + 8 + 56, 0);
  const uint8 hdr[20] = {0x45, 0, 0, 84, 0x12, 0x34, 0x40, 0, 64, 1, 0, 0, 160, 48, 199, 100, 160, 48, 199, 30};
  memcpy(f.data(), hdr, sizeof hdr);
  f[20] = 8;
  f[24] = 0x42;
  f[27] = 1;
  for (size_t i = 28; i < f.size(); ++i) f[i] = static_cast<uint8>(i);
  uint16 sum = 0;
  (void)TcpIp_OnesComplChkSum(f.data() + 20, nullptr, 64, &sum);
  TcpIp_WriteU16(f.data() + 22, sum);
  (void)TcpIp_OnesComplChkSum(f.data(), nullptr, 20, &sum);
  TcpIp_WriteU16(f.data() + 10, sum);
  return f;
}

void BM_EchoRequestToReply(benchmark::State& state) {
  TcpIp_Init(nullptr);
  (void)TcpIp_RequestComMode(1u, TCPIP_STATE_ONLINE);
  TcpIp_MainFunction();
  uint8 peer[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  const std::vector<uint8> request = EchoRequest();
  std::vector<uint8> frame = request;
  for (auto _ : state) {
    // The driver hands every frame over in its own buffer.
    memcpy(frame.data(), request.data(), request.size());
    TcpIp_RxIndication(1u, 0x0800u, FALSE, peer, frame.data(), static_cast<uint16>(frame.size()));
    benchmark::DoNotOptimize(txLen);
  }
  if (txLen != request.size()) state.SkipWithError("no echo reply");
}

void BM_FrameCopy(benchmark::State& state) {
  const std::vector<uint8> request = EchoRequest();
  std::vector<uint8> frame = request;
  for (auto _ : state) {
    memcpy(frame.data(), request.data(), request.size());
    benchmark::DoNotOptimize(frame.data());
    memcpy(txBuf, frame.data(), frame.size());
    benchmark::ClobberMemory();
  }
}

constexpr uint32 kPeerIp = 0xA030C764u;  // 160.48.199.100
constexpr uint32 kAddr3 = 0xA030C71Eu;  // 160.48.199.30
constexpr uint16 kPort = 4096u;

// A datagram from the peer to local address 3, port kPort, with checksum.
std::vector<uint8> UdpDatagram(size_t payload) {
  std::vector<uint8> d = Data(payload + 28u);
  const uint16 total = static_cast<uint16>(d.size());
  const uint8 hdr[20] = {0x45, 0, static_cast<uint8>(total >> 8), static_cast<uint8>(total), 0x12, 0x34, 0x40, 0,
                         64, 17, 0, 0, 160, 48, 199, 100, 160, 48, 199, 30};
  memcpy(d.data(), hdr, sizeof hdr);
  uint16 sum = 0;
  (void)TcpIp_OnesComplChkSum(d.data(), nullptr, 20, &sum);
  TcpIp_WriteU16(d.data() + 10, sum);
  uint8* u = d.data() + 20;
  TcpIp_WriteU16(u, 40000u);
  TcpIp_WriteU16(u + 2, kPort);
  TcpIp_WriteU16(u + 4, static_cast<uint16>(payload + 8u));
  TcpIp_WriteU16(u + 6, 0u);
  const TcpIp_PseudoHdr_tst ph = {TCPIP_IPPROTO_UDP, kPeerIp, kAddr3, 20u, FALSE};
  (void)TcpIp_OnesComplChkSum(u, &ph, static_cast<uint16>(payload + 8u), &sum);
  TcpIp_WriteU16(u + 6, sum == 0u ? 0xFFFFu : sum);
  return d;
}

// Network 1 online, a socket bound to local address 3 port kPort, the peer's
// MAC known from its first datagram; the socket id.
TcpIp_SocketIdType UdpSetUp(const std::vector<uint8>& datagram) {
  TcpIp_Init(nullptr);
  (void)TcpIp_RequestComMode(1u, TCPIP_STATE_ONLINE);
  TcpIp_MainFunction();
  TcpIp_SocketIdType id = 0u;
  uint16 port = kPort;
  (void)TcpIp_GetSocket(TCPIP_AF_INET, TCPIP_IPPROTO_UDP, &id);
  (void)TcpIp_Bind(id, 3u, &port);
  uint8 peer[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::vector<uint8> frame = datagram;
  TcpIp_RxIndication(1u, 0x0800u, FALSE, peer, frame.data(), static_cast<uint16>(frame.size()));
  return id;
}

void BM_UdpReceive(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<uint8> datagram = UdpDatagram(n);
  (void)UdpSetUp(datagram);
  uint8 peer[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  std::vector<uint8> frame = datagram;
  rxCount = 0u;
  for (auto _ : state) {
    TcpIp_RxIndication(1u, 0x0800u, FALSE, peer, frame.data(), static_cast<uint16>(frame.size()));
    benchmark::DoNotOptimize(rxCount);
  }
  if (rxCount != state.iterations() || rxLen != n) state.SkipWithError("not delivered");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_UdpTransmit(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const TcpIp_SocketIdType id = UdpSetUp(UdpDatagram(n));
  const std::vector<uint8> payload = Data(n);
  const TcpIp_SockAddrInetType remote = {TCPIP_AF_INET, {kPeerIp}, 40000u};
  const auto* r = reinterpret_cast<const TcpIp_SockAddrType*>(&remote);
  bool ok = true;
  for (auto _ : state) {
    ok = TcpIp_UdpTransmit(id, payload.data(), r, static_cast<uint16>(n)) == TCPIP_OK && ok;
    benchmark::DoNotOptimize(txLen);
  }
  if (!ok || txLen != n + 28u) state.SkipWithError("not sent");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The UDP checksum over the same datagram, pseudo header included.
void BM_UdpChecksum(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<uint8> datagram = UdpDatagram(n);
  const TcpIp_PseudoHdr_tst ph = {TCPIP_IPPROTO_UDP, kPeerIp, kAddr3, 20u, FALSE};
  uint16 out = 0;
  for (auto _ : state) {
    (void)TcpIp_OnesComplChkSum(datagram.data() + 20, &ph, static_cast<uint16>(n + 8u), &out);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
}  // namespace

BENCHMARK(BM_UdpChecksum)->Arg(64)->Arg(1400);
BENCHMARK(BM_UdpReceive)->Arg(64)->Arg(1400);
BENCHMARK(BM_UdpTransmit)->Arg(64)->Arg(1400);
BENCHMARK(BM_OnesComplChkSum)->Arg(20)->Arg(576)->Arg(1480);
BENCHMARK(BM_Plain64)->Arg(20)->Arg(576)->Arg(1480);
BENCHMARK(BM_EchoRequestToReply);
BENCHMARK(BM_FrameCopy);
BENCHMARK_MAIN();
