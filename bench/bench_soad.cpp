// The socket adaptor's receive path: one datagram of four PDUs with their
// 8-byte headers on group 24, whose twelve connections share one socket, so
// that every datagram first runs the best match by header id; and one idle
// SoAd_MainFunction with those connections online. Both beside a plain copy
// of the same datagram. The adaptor's neighbours are do-nothing functions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "DoIP.h"
#include "PduR.h"
#include "Sd.h"
#include "SoAd.h"
#include "TcpIp.h"
#include "Xcp.h"

namespace {
// Running total of payload bytes that reached the router. Setup finds the group's socket by its
// growth, and the receive benchmark checks it after its loop.
uint32 delivered = 0u;
// UDP sockets are numbered from 100 and TCP sockets from 0, so the UDP ids handed out are exactly
// 100 up to nextUdp - 1, the range Setup searches.
uint16 nextUdp = 100u, nextTcp = 0u;
}  // namespace

extern "C" {
Std_ReturnType Det_ReportError(uint16, uint8, uint8, uint8) { return E_OK; }
Std_ReturnType TcpIp_GetSocket(TcpIp_DomainType, TcpIp_ProtocolType Protocol, TcpIp_SocketIdType* SocketIdPtr) {
  *SocketIdPtr = Protocol == TCPIP_IPPROTO_TCP ? nextTcp++ : nextUdp++;
  return E_OK;
}
Std_ReturnType TcpIp_ChangeParameter(TcpIp_SocketIdType, TcpIp_ParamIdType, const uint8*) { return E_OK; }
Std_ReturnType TcpIp_Bind(TcpIp_SocketIdType, TcpIp_LocalAddrIdType, uint16*) { return E_OK; }
Std_ReturnType TcpIp_TcpListen(TcpIp_SocketIdType, uint16) { return E_OK; }
Std_ReturnType TcpIp_TcpConnect(TcpIp_SocketIdType, const TcpIp_SockAddrType*) { return E_OK; }
Std_ReturnType TcpIp_Close(TcpIp_SocketIdType, boolean) { return E_OK; }
Std_ReturnType TcpIp_TcpReceived(TcpIp_SocketIdType, uint16) { return E_OK; }
Std_ReturnType TcpIp_TcpTransmit(TcpIp_SocketIdType, const uint8*, uint32, boolean) { return E_OK; }
TcpIp_ReturnType TcpIp_UdpTransmit(TcpIp_SocketIdType, const uint8*, const TcpIp_SockAddrType*, uint16) {
  return TCPIP_OK;
}
// High byte first, as on the wire: 0x1234 is stored as 0x12, 0x34.
void TcpIp_WriteU16(uint8* Data_pu8, const uint16 Data_u16) {
  Data_pu8[0] = static_cast<uint8>(Data_u16 >> 8);
  Data_pu8[1] = static_cast<uint8>(Data_u16);
}
Std_ReturnType TcpIp_GetIpAddr(TcpIp_LocalAddrIdType, TcpIp_SockAddrType*, uint8*, TcpIp_SockAddrType*) {
  return E_NOT_OK;
}
Std_ReturnType TcpIp_GetPhysAddr(TcpIp_LocalAddrIdType, uint8*) { return E_NOT_OK; }
Std_ReturnType TcpIp_RequestIpAddrAssignment(TcpIp_LocalAddrIdType, TcpIp_IpAddrAssignmentType,
                                             const TcpIp_SockAddrType*, uint8, const TcpIp_SockAddrType*) {
  return E_NOT_OK;
}
Std_ReturnType TcpIp_ReleaseIpAddrAssignment(const TcpIp_LocalAddrIdType) { return E_NOT_OK; }
// Counts payload only; the 8-byte headers are not part of SduLength here, which is why the checks
// expect 4 * kPduBytes per datagram.
void PduR_SoAdIfRxIndication(PduIdType, const PduInfoType* info) { delivered += info->SduLength; }
void PduR_SoAdIfTxConfirmation(PduIdType) {}
void DoIP_SoAdIfRxIndication(PduIdType, const PduInfoType*) {}
void DoIP_SoAdIfTxConfirmation(PduIdType) {}
void DoIP_SoAdTpTxConfirmation(PduIdType, Std_ReturnType) {}
void DoIP_SoAdTpRxIndication(PduIdType, Std_ReturnType) {}
BufReq_ReturnType DoIP_SoAdTpStartOfReception(PduIdType, const PduInfoType*, PduLengthType, PduLengthType*) {
  return BUFREQ_E_NOT_OK;
}
BufReq_ReturnType DoIP_SoAdTpCopyTxData(PduIdType, const PduInfoType*, RetryInfoType*, PduLengthType*) {
  return BUFREQ_E_NOT_OK;
}
BufReq_ReturnType DoIP_SoAdTpCopyRxData(PduIdType, const PduInfoType*, PduLengthType*) { return BUFREQ_E_NOT_OK; }
void DoIP_SoConModeChg(SoAd_SoConIdType, SoAd_SoConModeType) {}
void DoIP_LocalIpAddrAssignmentChg(SoAd_SoConIdType, TcpIp_IpAddrStateType) {}
void Sd_RxIndication(PduIdType, const PduInfoType*) {}
void Sd_SoConModeChg(SoAd_SoConIdType, SoAd_SoConModeType) {}
void Sd_LocalIpAddrAssignmentChg(SoAd_SoConIdType, TcpIp_IpAddrStateType) {}
void Xcp_SoAdIfRxIndication(PduIdType, const PduInfoType*) {}
void Xcp_SoAdIfTxConfirmation(PduIdType) {}
void Xcp_SoConModeChg(SoAd_SoConIdType, SoAd_SoConModeType) {}
}

namespace {

// The first octet sits in the top byte: 0x0A000000 | 0x00030000 | 0x10 = 0x0A030010.
constexpr uint32 kFrom = (10u << 24) | (3u << 16) | 16u;  // 10.3.0.16, connection 42's remote
constexpr uint16 kFromPort = 21862u;
constexpr size_t kPduBytes = 64u;

// Appends x with its high byte first, so 64 becomes 00 00 00 40. The shift count is signed because
// the loop ends when it drops below zero.
void Put32(std::vector<uint8>& v, uint32 x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8>(x >> s));
}

// Four PDUs for connection 42, by the two header ids of its routes.
std::vector<uint8> Datagram() {
  // Each PDU takes 4 bytes of id, 4 of length and 64 of payload, 72 in all, so the datagram is 288
  // bytes long. The ids alternate: PDUs 0 and 2 carry the first, 1 and 3 the second.
  std::vector<uint8> d;
  for (int i = 0; i < 4; ++i) {
    Put32(d, (i % 2) == 0 ? 0x64300001u : 0x641C0002u);
    Put32(d, kPduBytes);
    for (size_t k = 0; k < kPduBytes; ++k) d.push_back(static_cast<uint8>(i + k));
  }
  return d;
}

// Group 24's connections opened (the service discovery's part), their routes
// enabled; the automatic groups on the other addresses come up as well.
TcpIp_SocketIdType Setup() {
  // Restarting the ids with each SoAd_Init keeps the search range the same however often the
  // benchmarks call Setup.
  nextUdp = 100u;
  nextTcp = 0u;
  SoAd_Init(nullptr);
  for (TcpIp_LocalAddrIdType a = 0; a < 9; ++a) SoAd_LocalIpAddrAssignmentChg(a, TCPIP_IPADDR_STATE_ASSIGNED);
  for (SoAd_SoConIdType c = 31; c <= 42; ++c) (void)SoAd_OpenSoCon(c);
  (void)SoAd_EnableRouting(17);
  (void)SoAd_EnableRouting(18);
  // Runs after all the requests above and before the search, which needs the connections open and
  // the routes enabled.
  SoAd_MainFunction();
  // 0xFFFF means "not found"; it stays in place if no socket delivers the whole datagram, and the
  // callers test for it.
  TcpIp_SocketIdType s = 0xFFFFu;
  // The group's socket: the one whose datagram reaches the router.
  for (TcpIp_SocketIdType h = 100u; h < nextUdp && s == 0xFFFFu; ++h) {
    // Built anew for each socket tried, because SoAd_RxIndication takes the bytes through a
    // non-const pointer.
    std::vector<uint8> d = Datagram();
    TcpIp_SockAddrInetType from = {TCPIP_AF_INET, {kFrom}, kFromPort};
    const uint32 before = delivered;
    SoAd_RxIndication(h, reinterpret_cast<TcpIp_SockAddrType*>(&from), d.data(), static_cast<uint16>(d.size()));
    // Only a full delivery counts: 4 * 64 = 256 bytes more than before. A socket that passes on
    // fewer PDUs is not taken, and the first match ends the search.
    if (delivered == before + 4 * kPduBytes) s = h;
  }
  return s;
}

void BM_PlainCopy(benchmark::State& state) {
  std::vector<uint8> d = Datagram();
  std::vector<uint8> out(d.size());
  for (auto _ : state) {
    std::memcpy(out.data(), d.data(), d.size());
    // Both calls keep the compiler from dropping a copy whose result is never read.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Headers are included, 288 bytes per iteration, as in the receive benchmark, so the two rates
  // compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_PlainCopy);

void BM_RxIndicationFourPdus(benchmark::State& state) {
  const TcpIp_SocketIdType s = Setup();
  if (s == 0xFFFFu) {
    state.SkipWithError("group 24 did not come up");
    return;
  }
  std::vector<uint8> d = Datagram();
  TcpIp_SockAddrInetType from = {TCPIP_AF_INET, {kFrom}, kFromPort};
  // Setup's search has already added to the total, so the check after the loop needs a starting
  // value.
  const uint32 before = delivered;
  for (auto _ : state) {
    SoAd_RxIndication(s, reinterpret_cast<TcpIp_SockAddrType*>(&from), d.data(), static_cast<uint16>(d.size()));
    benchmark::ClobberMemory();
  }
  if (delivered - before != state.iterations() * 4 * kPduBytes) state.SkipWithError("PDUs lost");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_RxIndicationFourPdus);

void BM_IdleMainFunction(benchmark::State& state) {
  // Only success matters here, since the socket id is not used.
  if (Setup() == 0xFFFFu) {
    state.SkipWithError("group 24 did not come up");
    return;
  }
  // Nothing is received, sent or requested between passes, so each one finds the connections as
  // the last left them.
  for (auto _ : state) {
    SoAd_MainFunction();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IdleMainFunction);

}  // namespace

BENCHMARK_MAIN();
