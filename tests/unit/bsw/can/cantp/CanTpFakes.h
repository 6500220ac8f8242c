// Recording fakes of the CAN transport protocol's neighbours: the CAN
// interface (requests only; the test fetches and confirms frames itself), the
// router's transport entries with an upper layer whose answers the test sets,
// and Det. Shared by the unit tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "CanTp_Prv.h"

namespace tpfake {

struct UpperLayer {
  BufReq_ReturnType startResult = BUFREQ_OK;
  BufReq_ReturnType copyRxResult = BUFREQ_OK;
  PduLengthType window = 0xFFFFu;  // free buffer reported
  BufReq_ReturnType copyTxResult = BUFREQ_OK;
  PduLengthType txAvailable = 0xFFFFu;
  int txQueries = 0;          // zero-length PduR_CanTpCopyTxData calls (what is available)
  std::vector<uint8> txData;  // bytes handed out by PduR_CanTpCopyTxData, from txPos
  size_t txPos = 0;
  std::vector<uint8> rxData;  // bytes copied in
  Std_ReturnType canIfResult = E_OK;
  bool record = true;
};

extern UpperLayer up;
extern std::vector<std::string> calls;

// Everything recorded since the last call, then cleared.
std::vector<std::string> Take();
void Reset();

}  // namespace tpfake
