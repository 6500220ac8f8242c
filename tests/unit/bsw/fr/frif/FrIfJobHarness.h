// A FlexRay driver's data plane for tests that run the interface's job list:
// the cluster time, frames waiting to be received per LPdu, transmit
// statuses per LPdu and the frames handed over for transmission. PlayJob
// plays the absolute-timer event of one job at its own cycle and macrotick.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Fr.h"
#include "FrIf_Cfg.h"

struct FrIfJobHarness {
  struct Received {
    Std_ReturnType result = E_OK;
    Fr_RxLPduStatusType status = FR_RECEIVED;
    std::vector<uint8> bytes;
  };
  struct Sent {
    uint16 lpdu;
    std::vector<uint8> bytes;
    bool operator==(const Sent& o) const { return lpdu == o.lpdu && bytes == o.bytes; }
  };

  uint8 cycle = 7u;
  uint16 macrotick = 1234u;
  Std_ReturnType timeResult = E_OK;
  // Answers of Fr_SetAbsoluteTimer, one per call; E_OK once they run out.
  std::vector<Std_ReturnType> timerResults;
  std::map<uint16, Received> rx;  // taken by the next read of its LPdu
  std::map<uint16, Fr_TxLPduStatusType> txStatus;  // FR_NOT_TRANSMITTED when absent
  Std_ReturnType transmitResult = E_OK;
  std::vector<Sent> sent;
  std::vector<uint16> receiveReads;  // LPdus read, in order
  // Sees every driver call by name, e.g. "Fr_SetAbsoluteTimer(0,0,3,400)".
  std::function<void(const std::string&)> observe;

  void Reset() { *this = FrIfJobHarness{}; }
  // Sets the cluster time to job n's plan (plus `late` macroticks) and runs it.
  void PlayJob(uint8 n, int late = 0);
  // Every frame that an uninterrupted run of jobs transmits is confirmed.
  bool confirmAll = false;
};

extern FrIfJobHarness frh;
