#include "XcpFakes.h"

#include <cstring>

#include "kvo_OsCounters.h"

namespace xcpfake {
Neighbours n;

void ResetAndInit() {
  n = Neighbours{};
  std::memset(Xcp_NoInit, 0, sizeof(Xcp_NoInit));
  std::memset(Xcp_Cleared, 0, sizeof(Xcp_Cleared));
  std::memset(&Xcp_GlobalNoInit, 0, sizeof(Xcp_GlobalNoInit));
  std::memset(Xcp_TransportLayerEthData, 0, sizeof(Xcp_TransportLayerEthData));
  std::memset(Xcp_TcpEthRxData, 0, sizeof(Xcp_TcpEthRxData));
  std::memset(Xcp_EthCtr_u16, 0, sizeof(Xcp_EthCtr_u16));
  std::memset(Xcp_SoConData, 0, sizeof(Xcp_SoConData));
  std::memset(Xcp_PLDaqRam_au32, 0, sizeof(Xcp_PLDaqRam_au32));
  kvo_OsCounters_Cnt_10ms_u32 = 0u;
  Xcp_Init(&Xcp_Config);
  n.calls.clear();
}

std::vector<std::pair<uint8, uint8>> TakeDet() {
  std::vector<std::pair<uint8, uint8>> out;
  out.swap(n.det);
  return out;
}

std::vector<std::string> TakeCalls() {
  std::vector<std::string> out;
  out.swap(n.calls);
  return out;
}
}  // namespace xcpfake

using xcpfake::n;

namespace {
void Call(const std::string& s) {
  if (n.record) n.calls.push_back(s);
}
}  // namespace

extern "C" {
uint32 kvo_OsCounters_Cnt_10ms_u32;

void Os_SuspendAllInterrupts(void) { ++n.lockDepth; }
void Os_ResumeAllInterrupts(void) { --n.lockDepth; }

Std_ReturnType Det_ReportError(uint16, uint8, uint8 sid, uint8 err) {
  if (n.record) n.det.emplace_back(sid, err);
  return E_OK;
}

Std_ReturnType CanIf_Transmit(PduIdType id, const PduInfoType* info) {
  if (id != 63u) {
    Call("CanIf_Transmit(" + std::to_string(id) + ")");
  } else if (n.record && n.canIfResult == E_OK) {
    n.canFrames.emplace_back(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  }
  return n.canIfResult;
}

Std_ReturnType SoAd_IfTransmit(PduIdType id, const PduInfoType* info) {
  if ((id == 44u || id == 45u) && n.soAdResult == E_OK && n.record) {
    n.soAdPdus[id - 44u].emplace_back(info->SduDataPtr, info->SduDataPtr + info->SduLength);
  }
  return n.soAdResult;
}

Std_ReturnType SoAd_GetSoConId(PduIdType TxPduId, SoAd_SoConIdType* SoConIdPtr) {
  *SoConIdPtr = static_cast<SoAd_SoConIdType>(TxPduId + 1u);  // connections 45 and 46
  return E_OK;
}

Std_ReturnType SoAd_SetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  const auto* in = reinterpret_cast<const TcpIp_SockAddrInetType*>(a);
  Call("SetRemoteAddr(" + std::to_string(id) + "," + std::to_string(in->addr[0]) + "," + std::to_string(in->port) + ")");
  return n.setRemoteResult;
}

Std_ReturnType SoAd_GetRemoteAddr(SoAd_SoConIdType id, TcpIp_SockAddrType* a) {
  auto* in = reinterpret_cast<TcpIp_SockAddrInetType*>(a);
  in->addr[0] = n.master.addr[0];
  in->port = n.master.port;
  Call("GetRemoteAddr(" + std::to_string(id) + ")");
  return E_OK;
}

Std_ReturnType SoAd_OpenSoCon(SoAd_SoConIdType id) {
  Call("OpenSoCon(" + std::to_string(id) + ")");
  return E_OK;
}

Std_ReturnType SoAd_CloseSoCon(SoAd_SoConIdType id, boolean abort) {
  Call("CloseSoCon(" + std::to_string(id) + "," + std::to_string(abort) + ")");
  return n.closeResult;
}
}
