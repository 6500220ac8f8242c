// Recording fakes around the LIN stack: a driver table whose functions
// record every frame and answer scripted statuses, the router's interface
// and transport callbacks with a scripted upper layer, the transceiver, the
// communication and mode managers, Det and the OS lock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ComStack_Types.h"
#include "LinIf.h"
#include "LinIf_Prv.h"
#include "LinSM.h"

namespace fake {

struct Frame {
  uint32 call;  // main-function call in which the driver got it
  uint8 pid;
  uint8 cs;
  uint8 drc;
  uint8 dl;
  std::vector<uint8> data;  // master responses only
};

extern uint32 call;
extern std::vector<Frame> frames;
extern std::vector<std::string> log;  // callbacks and driver commands, in order
extern std::vector<std::string> det;
extern std::vector<uint32> statusCalls;  // calls in which the driver's status was asked
extern int lockDepth;

// The driver's answer to a status query; by default LIN_NOT_OK, as the
// driver of this build answers.
extern std::function<Lin_StatusType()> status;
// A driver that confirms every master response and answers slave headers
// from the queue (nullopt: no response).
extern std::deque<std::optional<std::vector<uint8>>> slaveAnswers;
void ConfirmingDriver();

// The transport upper layer.
extern std::vector<uint8> txData;
extern std::size_t txPos;
extern std::deque<BufReq_ReturnType> copyTxResults;  // then BUFREQ_OK
extern std::vector<uint8> rxData;
extern PduLengthType rxRoom;

// The transceiver mode LinTrcv_SetOpMode was last given.
extern uint8 trcvMode;

void Reset();
// The LIN interface and its transport protocol afresh, the fakes cleared.
void InitStack();
// n calls of the LIN interface's main function for network 9.
void Tick(uint32 n);
// Log entries that start with prefix.
std::vector<std::string> Only(const std::string& prefix);
std::string Hex(const std::vector<uint8>& bytes);

}  // namespace fake
