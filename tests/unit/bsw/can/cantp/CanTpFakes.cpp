/*
 * Stands in for the modules around CanTp: the callbacks log their name and two numbers as text,
 * and answer from settings the test changes beforehand. Received bytes gather in one buffer and
 * transmit bytes come from one running position, whatever the PDU id. Reset restores the defaults
 * and empties the log.
 */
#include "CanTpFakes.h"

#include <algorithm>
#include <cstring>

namespace tpfake {
UpperLayer up;
std::vector<std::string> calls;

std::vector<std::string> Take() {
  std::vector<std::string> out;
  out.swap(calls);
  return out;
}
void Reset() {
  up = UpperLayer{};
  calls.clear();
}
namespace {
void Rec(const char* name, int a, int b) {
  if (up.record) {
    calls.push_back(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
}
}  // namespace
}  // namespace tpfake

using tpfake::Rec;
using tpfake::up;

extern "C" {
Std_ReturnType CanIf_Transmit(PduIdType id, const PduInfoType* info) {
  // The length is logged only for a request without a data pointer; one that carries data shows as
  // -1.
  Rec("CanIf", id, info->SduDataPtr == nullptr ? info->SduLength : -1);
  return up.canIfResult;
}
BufReq_ReturnType PduR_CanTpStartOfReception(PduIdType id, PduInfoType*, PduLengthType len,
                                             PduLengthType* size) {
  Rec("Start", id, len);
  up.rxData.clear();
  *size = up.window;
  return up.startResult;
}
BufReq_ReturnType PduR_CanTpCopyRxData(PduIdType id, PduInfoType* info, PduLengthType* size) {
  if (info->SduLength > 0u) {
    // Logged before the answer is looked at, so a refused copy appears too, but adds nothing to
    // rxData.
    Rec("CopyRx", id, info->SduLength);
    if (up.copyRxResult == BUFREQ_OK) {
      up.rxData.insert(up.rxData.end(), info->SduDataPtr, info->SduDataPtr + info->SduLength);
    }
  }
  *size = up.window;
  return up.copyRxResult;
}
void PduR_CanTpRxIndication(PduIdType id, Std_ReturnType r) { Rec("RxInd", id, r); }
BufReq_ReturnType PduR_CanTpCopyTxData(PduIdType id, PduInfoType* info, RetryInfoType*, PduLengthType* available) {
  if (info->SduLength == 0u) {
    ++up.txQueries;
  }
  // A refused copy is not logged and leaves txPos alone, so a retry gets the same bytes.
  if (info->SduLength > 0u && up.copyTxResult == BUFREQ_OK) {
    Rec("CopyTx", id, info->SduLength);
    for (PduLengthType i = 0; i < info->SduLength; ++i) {
      // Past the end of txData the byte is its position modulo 256: with txData empty, 0, 1, 2 and
      // so on, and 0 again at 256.
      info->SduDataPtr[i] = up.txPos < up.txData.size() ? up.txData[up.txPos] : static_cast<uint8>(up.txPos);
      ++up.txPos;
    }
  }
  *available = up.txAvailable;
  return up.copyTxResult;
}
void PduR_CanTpTxConfirmation(PduIdType id, Std_ReturnType r) { Rec("TxConf", id, r); }
Std_ReturnType Det_ReportError(uint16 m, uint8, uint8 sid, uint8 err) {
  Rec("Det", sid, err);
  (void)m;
  return E_OK;
}
Std_ReturnType Det_ReportRuntimeError(uint16 m, uint8, uint8 sid, uint8 err) {
  Rec("Rt", sid, err);
  (void)m;
  return E_OK;
}
}
