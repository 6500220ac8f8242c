// On-board test controller: one pass over the slots of a task runs the
// action of each newly loaded test case and the evaluation of each running
// one; the parameter services give the test cases their slot's bytes.
#include <cstring>

#include "kvoCObt.h"

namespace {

// The three states that the controller moves on itself; free, finished, stopped and reset slots
// are left to the communication manager.
bool IsUnderTest(kvoC_Obt_I_TestCaseState s) {
  return s == kvoCObt_I_NotRun_e || s == kvoCObt_I_Running_e || s == kvoCObt_I_Evaluation_e;
}

// Keeps a copy within the slot's 16 parameter bytes: a request for 20 copies 16.
uint8 Capped(uint8 n) {
  return (n > KVOCOBT_I_PARAMETER_SIZE) ? static_cast<uint8>(KVOCOBT_I_PARAMETER_SIZE) : n;
}

}  // namespace

extern "C" {

void kvoCObt_Controller(kvoCObt_TaskTypes Task_en) {
  for (uint8 i = 0u; i < KVOCOBT_I_TESTBUFFER_SIZE; ++i) {
    kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[i];
    if (!IsUnderTest(slot.State_en) || slot.RegisterItem_st.Task_en != Task_en) continue;
    // The manager frees the buffer only after each slot has reached the reset state, and it leaves
    // slots under test to this line.
    if (kvoCObt_I_ResetFlag_b) slot.State_en = kvoCObt_I_Reset_e;
    // Comes after the reset check, so a used-up budget wins: the slot ends as finished, and a
    // pending reset then moves it on in the manager. The result request answers such a slot with
    // the deadlock code.
    if (slot.RegisterItem_st.DeadlockCondition_s16 <= 0) slot.State_en = kvoCObt_I_Finished_e;

    // One step per pass: the action runs now, the first evaluation on a later pass.
    if (slot.State_en == kvoCObt_I_NotRun_e) {
      slot.State_en = kvoCObt_I_Running_e;
      if (slot.RegisterItem_st.ActionFunction_pfct != nullptr) slot.RegisterItem_st.ActionFunction_pfct(i);
    } else if (slot.State_en == kvoCObt_I_Running_e) {
      slot.State_en = kvoCObt_I_Evaluation_e;
      const kvoC_Obt_TestResult r = (slot.RegisterItem_st.EvalFunction_pfct != nullptr)
                                        ? slot.RegisterItem_st.EvalFunction_pfct(i)
                                        : kvoCObt_TCQueued_e;
      // Queued means not decided yet, so the evaluation runs again on the next pass.
      if (r == kvoCObt_TCQueued_e) {
        slot.State_en = kvoCObt_I_Running_e;
      } else {
        slot.ResultFlag_en = r;
        slot.State_en = kvoCObt_I_Finished_e;
      }
    }
  }
}

void kvoCObt_Controller_10ms(void) { kvoCObt_Controller(TASK_10ms_e); }

// A position outside the buffer leaves the caller's bytes untouched, so callers should preset
// them.
void kvoCObt_GetVariableParameter(uint8 Position_u8, uint8 NoofBytes_u8, uint8* parameterbyte_au8) {
  if (Position_u8 >= KVOCOBT_I_TESTBUFFER_SIZE) return;
  std::memcpy(parameterbyte_au8, kvoCObt_I_TestBuffer_ast[Position_u8].Parameter_au8, Capped(NoofBytes_u8));
}

// Return bytes overwrite the request's parameters. The stored count sets the answer length: 15
// bytes give 6 + 15 = 21.
void kvoCObt_SetVariableParameter(uint8 Position_u8, uint8 NoofBytes_u8, const uint8* parameterbyte_au8) {
  if (Position_u8 >= KVOCOBT_I_TESTBUFFER_SIZE) return;
  kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[Position_u8];
  const uint8 n = Capped(NoofBytes_u8);
  std::memcpy(slot.Parameter_au8, parameterbyte_au8, n);
  slot.TestCaseParaDLC_u8 = n;
}

void kvoCObt_GetParameter(uint8 Position_u8, uint8* first, uint8* second, uint8* third) {
  if (Position_u8 >= KVOCOBT_I_TESTBUFFER_SIZE) return;
  const uint8* p = kvoCObt_I_TestBuffer_ast[Position_u8].Parameter_au8;
  *first = p[0];
  *second = p[1];
  *third = p[2];
}

void kvoCObt_SetReturnParams(uint8 Position_u8, const uint8* first, const uint8* second) {
  if (Position_u8 >= KVOCOBT_I_TESTBUFFER_SIZE) return;
  kvoC_Obt_I_TestCaseBufferItem& slot = kvoCObt_I_TestBuffer_ast[Position_u8];
  slot.Parameter_au8[0] = *first;
  slot.Parameter_au8[1] = *second;
  slot.TestCaseParaDLC_u8 = 2u;
}

// The budget may end below zero (5 less 10 gives -5), which still counts as used up.
void kvoCObt_DeadLockDec(uint8 Position_u8, uint8 value_u8) {
  if (Position_u8 >= KVOCOBT_I_TESTBUFFER_SIZE) return;
  sint16& budget = kvoCObt_I_TestBuffer_ast[Position_u8].RegisterItem_st.DeadlockCondition_s16;
  if (budget > 0) budget = static_cast<sint16>(budget - value_u8);
}

}  // extern "C"
