/*
 * Fakes the FlexRay driver calls with C functions that all work on the one global frh. PlayJob
 * sets the time first, then runs the job list, which calls back into these fakes. Queued timer
 * answers, received frames and transmit statuses are used up when read, so a test sets them again
 * for each use.
 */
#include "FrIfJobHarness.h"

#include "FrIf.h"

FrIfJobHarness frh;

namespace {
std::string N(int v) { return std::to_string(v); }
void See(const std::string& s) {
  if (frh.observe) {
    frh.observe(s);
  }
}
}  // namespace

void FrIfJobHarness::PlayJob(uint8 n, int late) {
  // The modulo keeps any n inside the job table.
  const FrIf_JobList_t& job = FrIf_JobList_as[n % FRIF_NUM_JOBS];
  cycle = job.cycle_job_u8;
  // With job 14 planned at macrotick 0, late = 501 gives 501.
  macrotick = static_cast<uint16>(job.macrotick_job_u16 + late);
  FrIf_JobListExec_0();
}

extern "C" {
Std_ReturnType Fr_GetGlobalTime(uint8 c, uint8* cycle, uint16* mt) {
  See("Fr_GetGlobalTime(" + N(c) + ")");
  *cycle = frh.cycle;
  *mt = frh.macrotick;
  return frh.timeResult;
}
Std_ReturnType Fr_SetAbsoluteTimer(uint8 c, uint8 t, uint8 cycle, uint16 off) {
  See("Fr_SetAbsoluteTimer(" + N(c) + "," + N(t) + "," + N(cycle) + "," + N(off) + ")");
  if (frh.timerResults.empty()) {
    return E_OK;
  }
  const Std_ReturnType r = frh.timerResults.front();
  frh.timerResults.erase(frh.timerResults.begin());
  return r;
}
Std_ReturnType Fr_ReceiveRxLPdu(uint8, uint16 lpdu, uint8* data, Fr_RxLPduStatusType* status, uint8* length) {
  See("Fr_ReceiveRxLPdu(" + N(lpdu) + ")");
  frh.receiveReads.push_back(lpdu);
  auto it = frh.rx.find(lpdu);
  if (it == frh.rx.end()) {
    *status = FR_NOT_RECEIVED;
    *length = 0u;
    return E_OK;
  }
  // Copied before the erase, which would leave the iterator dangling.
  const FrIfJobHarness::Received got = it->second;
  frh.rx.erase(it);
  *status = got.status;
  *length = static_cast<uint8>(got.bytes.size());
  // The caller's buffer must hold every queued byte; nothing is cut here.
  for (size_t i = 0; i < got.bytes.size(); ++i) {
    data[i] = got.bytes[i];
  }
  return got.result;
}
Std_ReturnType Fr_CheckTxLPduStatus(uint8, uint16 lpdu, Fr_TxLPduStatusType* status) {
  See("Fr_CheckTxLPduStatus(" + N(lpdu) + ")");
  auto it = frh.txStatus.find(lpdu);
  *status = (it == frh.txStatus.end()) ? Fr_TxLPduStatusType{FR_NOT_TRANSMITTED} : it->second;
  // Erased once read, so one transmission is confirmed once.
  if (it != frh.txStatus.end()) {
    frh.txStatus.erase(it);
  }
  return E_OK;
}
Std_ReturnType Fr_TransmitTxLPdu(uint8, uint16 lpdu, const uint8* data, uint8 length) {
  See("Fr_TransmitTxLPdu(" + N(lpdu) + ")");
  // A refused frame is observed but neither stored in sent nor confirmed.
  if (frh.transmitResult != E_OK) {
    return frh.transmitResult;
  }
  frh.sent.push_back({lpdu, std::vector<uint8>(data, data + length)});
  if (frh.confirmAll) {
    frh.txStatus[lpdu] = FR_TRANSMITTED;
  }
  return E_OK;
}
void Fr_updateTXCBfromTSMO(void) {}
void Fr_ClearTXCB(uint32) {}
void Fr_ClearTXCBReg(void) {}
}
