// Test cases that call the basic software directly, ids 20 to 24: the
// stack supervision of stack 0, the run-time measurements of the monitored
// tasks and interrupts, the system load of core 0 and the OS error hook's
// byte.
#include "SBTLwoRte.h"
#include "kvoCObt_Cfg.h"
#include "kvo_MultiStackTrace.h"
#include "kvo_Runtime.h"

namespace {

// Reads what the stack and run-time monitors have recorded, checks that the figures are plausible
// and reports a verdict with code bytes that name the finding. Test cases 21 to 24 share one
// response buffer: each action clears it and the matching evaluation fills it, so an evaluation
// must follow its own action. Test case 20 has its own byte and works in two steps, where selector
// 0 stores a baseline and selector 1 compares against it. Every evaluation decides on its first
// call.
constexpr uint8 kRespSize = 15u;
constexpr uint8 kNumTasks = 7u;  // tasks 0 to 6 of the monitoring table
constexpr uint8 kNoCall = 6u;    // no monitored entry had a call
constexpr uint16 kLoadMin = 655u;
constexpr uint16 kLoadMax = 32768u;

// ---- Stack ---------------------------------------------------------------------

uint8 MultiStackTrace_GetBuffer[1];
uint8 case_index;
uint8 MultiStackTrace_EngineResponse_au8[1];
// Outlives a run, because the baseline is taken in one run and used in a later one. Until then it
// holds zeros.
kvo_MultiStackTrace_StackMeas_t InitialStackFreeSpace;
kvo_MultiStackTrace_StackMeas_t RunningStackFreeSpace;

// ---- Run time ------------------------------------------------------------------

uint8 TestEngineResponse_au8[kRespSize];

// Both limits belong to the allowed range: a value equal to min or max is not outside.
bool Outside(uint32 value, uint32 min, uint32 max) { return (value < min) || (value > max); }

// Returns the first contradiction found, 0 for none. A called task gives 1 for its current run
// time, 2 for its response time and 3 for its average; a task without calls gives 4 or 5 if it
// shows times all the same.
uint8 TaskCode(const kvo_Runtime_TaskMonitoring_tst& t) {
  if (t.ctCallsTotal_u32 != 0u) {
    if (Outside(t.tiCurRT_u32, t.tiMinRT_u32, t.tiMaxRT_u32)) return 1u;
    if (Outside(t.tiCurResponseT_u32, t.tiMinResponseT_u32, t.tiMaxResponseT_u32)) return 2u;
    if ((t.ctCallsTotal_u32 > 1u) && Outside(t.tiAvrgRT_u32, t.tiMinRT_u32, t.tiMaxRT_u32)) return 3u;
    return 0u;
  }
  // Current and maximum must both be nonzero to count; one alone still gives 0.
  if ((t.tiCurRT_u32 != 0u) && (t.tiMaxRT_u32 != 0u)) return 4u;
  if ((t.tiCurResponseT_u32 != 0u) && (t.tiMaxResponseT_u32 != 0u)) return 5u;
  return 0u;
}

// Uses the code numbers of TaskCode. Codes 2 and 5 do not occur, as no response time is checked
// for interrupts.
uint8 IsrCode(const kvo_Runtime_IsrMonitoring_tst& i) {
  if (i.ctCallsTotal_u32 != 0u) {
    if (Outside(i.tiCurRT_u32, i.tiMinRT_u32, i.tiMaxRT_u32)) return 1u;
    if ((i.ctCallsTotal_u32 >= 2u) && Outside(i.tiAvrgRT_u32, i.tiMinRT_u32, i.tiMaxRT_u32)) return 3u;
    return 0u;
  }
  return ((i.tiCurRT_u32 != 0u) && (i.tiMaxRT_u32 != 0u)) ? 4u : 0u;
}

// Sends the whole buffer, so all code bytes must be in place before the call.
kvoC_Obt_TestResult Answer(uint8 slot, bool failed) {
  kvoCObt_SetVariableParameter(slot, kRespSize, TestEngineResponse_au8);
  return failed ? kvoCObt_TCFailed_e : kvoCObt_TCPassed_e;
}

}  // namespace

extern "C" {

// ---- 20: stack supervision ------------------------------------------------------

void SBTLwoRte_MultiStackTrace_Action(uint8 slot) {
  MultiStackTrace_EngineResponse_au8[0] = 0u;
  kvoCObt_GetVariableParameter(slot, 1u, MultiStackTrace_GetBuffer);
  case_index = MultiStackTrace_GetBuffer[0];
}

kvoC_Obt_TestResult SBTLwoRte_MultiStackTrace_Evaluation(uint8 slot) {
  uint8& resp = MultiStackTrace_EngineResponse_au8[0];
  kvoC_Obt_TestResult verdict = kvoCObt_TCPassed_e;
  resp = 0u;
  if (case_index == 0u) {
    const kvo_MultiStackTrace_Return_t r = kvo_MultiStackTrace_GetStackInfo(0u, &InitialStackFreeSpace);
    // The monitor's code goes out as it is, whereas selector 1 turns it into bits.
    if (r != KVO_MULTISTACKTRACE_OK) resp = r;
  } else if (case_index == 1u) {
    const kvo_MultiStackTrace_Return_t r = kvo_MultiStackTrace_GetStackInfo(0u, &RunningStackFreeSpace);
    if (r != KVO_MULTISTACKTRACE_OK) {
      resp = 0x04u;
      // Code 1 gives 0x0C, code 2 gives 0x14 and code 3 gives 0x24. Any other code leaves 0x04
      // alone.
      if ((r >= 1u) && (r <= 3u)) resp = static_cast<uint8>(resp | (0x04u << r));  // bit 3, 4 or 5
      verdict = kvoCObt_TCFailed_e;
    } else {
      // Bit 0 only informs the tool that free space has not shrunk; it does not change the
      // verdict. Bit 1 below fails the test.
      if (RunningStackFreeSpace.FreeSpace >= InitialStackFreeSpace.FreeSpace) resp |= 0x01u;
      if ((RunningStackFreeSpace.CheckWordReached & 0x01u) != 0u) {
        resp |= 0x02u;
        verdict = kvoCObt_TCFailed_e;
      }
    }
  }
  kvoCObt_SetVariableParameter(slot, 1u, MultiStackTrace_EngineResponse_au8);
  return verdict;
}

// ---- 21: run times of the monitored tasks ------------------------------------------

void SBTLwoRte_Runtime_Measure_Task_Action(uint8) { kvo_SBTLwoRte_ClearBuffer(TestEngineResponse_au8, kRespSize); }

kvoC_Obt_TestResult SBTLwoRte_Runtime_Measure_Task_Evaluation(uint8 slot) {
  bool failed = false;
  bool anyCall = false;
  for (uint8 i = 0u; i < kNumTasks; ++i) {
    const kvo_Runtime_TaskMonitoring_tst& t = kvo_Runtime_MonTask_ast[i];
    anyCall = anyCall || (t.ctCallsTotal_u32 != 0u);
    TestEngineResponse_au8[i] = TaskCode(t);
    failed = failed || (TestEngineResponse_au8[i] != 0u);
  }
  // Tasks without calls normally get code 0, so without this check a monitor that recorded nothing
  // would pass. The code goes into byte 7, right behind the seven task codes.
  if (!anyCall) {
    TestEngineResponse_au8[kNumTasks] = kNoCall;
    failed = true;
  }
  return Answer(slot, failed);
}

// ---- 22: run times of the monitored interrupts --------------------------------------

void SBTLwoRte_Runtime_Measure_ISR_Action(uint8) { kvo_SBTLwoRte_ClearBuffer(TestEngineResponse_au8, kRespSize); }

kvoC_Obt_TestResult SBTLwoRte_Runtime_Measure_ISR_Evaluation(uint8 slot) {
  bool failed = false;
  bool anyCall = false;
  // Writes one byte per interrupt, so the count must not exceed 8 or byte 8 would no longer be
  // free for the no-call code.
  for (uint8 i = 0u; i < KVO_RUNTIME_NUM_MON_ISRS; ++i) {
    const kvo_Runtime_IsrMonitoring_tst& m = kvo_Runtime_MonIsr_ast[i];
    anyCall = anyCall || (m.ctCallsTotal_u32 != 0u);
    TestEngineResponse_au8[i] = IsrCode(m);
    failed = failed || (TestEngineResponse_au8[i] != 0u);
  }
  if (!anyCall) {
    TestEngineResponse_au8[8] = kNoCall;  // the tool reads this code in byte 8
    failed = true;
  }
  return Answer(slot, failed);
}

// ---- 23: system load ------------------------------------------------------------

void SBTLwoRte_Runtime_Measure_Load_Action(uint8) { kvo_SBTLwoRte_ClearBuffer(TestEngineResponse_au8, kRespSize); }

kvoC_Obt_TestResult SBTLwoRte_Runtime_Measure_Load_Evaluation(uint8 slot) {
  const uint16 load = kvo_Runtime_GetSystemLoad(0u);
  // The limits themselves pass: 655 and 32768 are accepted, 654 and 32769 fail.
  const bool failed = (load < kLoadMin) || (load > kLoadMax);
  if (failed) TestEngineResponse_au8[0] |= 0x01u;
  // High byte first, and sent on a pass as well: a load of 1000 (0x03E8) gives 0x03, then 0xE8.
  TestEngineResponse_au8[1] = static_cast<uint8>(load >> 8u);
  TestEngineResponse_au8[2] = static_cast<uint8>(load & 0xFFu);
  return Answer(slot, failed);
}

// ---- 24: the OS error hook ----------------------------------------------------------

void SBTLwoRte_Runtime_ErrorHook_Action(uint8) { kvo_SBTLwoRte_ClearBuffer(TestEngineResponse_au8, kRespSize); }

kvoC_Obt_TestResult SBTLwoRte_Runtime_ErrorHook_Evaluation(uint8 slot) {
  // A pass leaves the slot unwritten. The hook's byte is only read here, so while it stays set,
  // further runs fail too.
  if (kvo_Runtime_Test_Error == 0u) return kvoCObt_TCPassed_e;
  TestEngineResponse_au8[0] = kvo_Runtime_Test_Error;
  return Answer(slot, true);
}

}  // extern "C"
