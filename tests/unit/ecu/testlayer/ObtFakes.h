// Fakes of the test layer's neighbours: the RTE ports of the engine and the
// command trigger, the test clients, the test cases 1 to 24 and Com.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "SBTLwiRte.h"

namespace obtfake {

using Pocket = std::array<uint8, 16>;

struct Rte {
  Pocket testerReq{};   // command trigger -> engine
  Pocket testerResp{};  // engine -> command trigger
  Pocket userResp{};    // clients -> engine
  bool engineActivated = false;
  bool triggerActivated = false;
  Std_ReturnType reqReadResult = 0;
  Std_ReturnType userReadResult = 0;
  Std_ReturnType respReadResult = 0;
};
extern Rte rte;

// Calls of the clients: (client id, pocket as handed over).
struct ClientCall {
  uint8 id;
  Pocket pocket;
};
extern std::vector<ClientCall> clientCalls;
// What a client writes as its user response (whole 16 bytes).
extern Pocket clientAnswer;

// Test cases 1 to 24: per id, the action calls and the evaluation script
// (results returned in turn; the last one repeats; empty: 3).
struct TestCase {
  int actions = 0;
  int evaluations = 0;
  std::vector<kvoC_Obt_TestResult> script;
  std::function<void(uint8 slot)> onEvaluate;
};
extern std::array<TestCase, 25> testCases;

extern std::vector<uint16> comGroupsSet;

void Reset();

}  // namespace obtfake
