// Recording fakes of the XCP slave's neighbours: the CAN interface, the
// socket adaptor, Det, the OS interrupt lock and the 10 ms task counter.
// Shared by the unit tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "Xcp_Prv.h"

namespace xcpfake {

using Bytes = std::vector<uint8>;

struct Neighbours {
  Std_ReturnType canIfResult = E_OK;
  Std_ReturnType soAdResult = E_OK;
  Std_ReturnType setRemoteResult = E_OK;
  Std_ReturnType closeResult = E_OK;
  bool record = true;
  std::vector<Bytes> canFrames;       // CanIf_Transmit data, PDU 63 only
  std::vector<Bytes> soAdPdus[2];     // SoAd_IfTransmit data accepted, by Tx PDU 44 / 45
  std::vector<std::string> calls;     // socket-connection services and foreign CAN PDUs
  std::vector<std::pair<uint8, uint8>> det;  // (service, error)
  int lockDepth = 0;
  TcpIp_SockAddrInetType master{TCPIP_AF_INET, {0xA0300001u}, 50000u};  // what GetRemoteAddr reports
};

extern Neighbours n;

// Clears the fakes and the slave's whole RAM, then runs Xcp_Init.
void ResetAndInit();
std::vector<std::pair<uint8, uint8>> TakeDet();
std::vector<std::string> TakeCalls();

}  // namespace xcpfake
