/*
 * Replaces the RTE ports, the client runnables, the COM group call and test cases 1 to 24 with
 * fakes that record calls and give scripted answers. A request written by the command trigger
 * lands in the shared rte state, where the test engine reads it, and the engine's response goes
 * back the same way. Writing only raises an activation flag; no runnable is started, so a test has
 * to run the other side itself. Tests call Reset first, then set answers and scripts, then run the
 * code and look at the records.
 */
#include "ObtFakes.h"

#include <cstring>

#include "BswM.h"
#include "Com.h"
#include "Rte_Ports.h"
#include "kvoCObt_Cfg.h"

namespace obtfake {

Rte rte;
std::vector<ClientCall> clientCalls;
// Copied into the user response at the moment a client runs, so it must be set before that call.
Pocket clientAnswer{};
// Indexed directly by test case number. Entry 0 exists to keep that simple; the fakes below use
// entries 1 to 24.
std::array<TestCase, 25> testCases;
std::vector<uint16> comGroupsSet;

// Restores the state in this namespace only. The transfer buffer, its status and the group vector
// defined further down keep their contents from one test to the next unless the test sets them.
void Reset() {
  rte = Rte{};
  clientCalls.clear();
  clientAnswer = Pocket{};
  testCases = {};
  comGroupsSet.clear();
}

namespace {
kvoC_Obt_TestResult Evaluate(uint8 id, uint8 slot) {
  TestCase& t = testCases[id];
  // The count before this call picks the script entry, and it is taken before the hook runs.
  const int n = t.evaluations++;
  // The hook runs before the script is read, so it can still change the verdict of this very
  // evaluation.
  if (t.onEvaluate) t.onEvaluate(slot);
  if (t.script.empty()) return kvoCObt_TCQueued_e;
  // The last entry repeats once the script is used up. With the script queued, passed, the first
  // call gives queued and the second and all later ones give passed. An empty script stays queued.
  return t.script[static_cast<std::size_t>(n) < t.script.size() ? n : t.script.size() - 1u];
}
}  // namespace

}  // namespace obtfake

using obtfake::rte;

extern "C" {
uint8 kvoCObt_I_RxTxBuffer_au8[KVOCOBT_I_RXTXBUFFER_SIZE];
uint8 kvoCObt_I_RxTxBufferStatus_u8;
Com_IpduGroupVector BswM_IPduGrpVctr_au8;

void Com_SetIpduGroup(Com_IpduGroupVector v, Com_IpduGroupIdType id, boolean bitval) {
  obtfake::comGroupsSet.push_back(id);
  // Eight groups per byte, lowest bit first: id 10 sets bit 2 of byte 1, mask 0x04. The id is
  // recorded above on each call, whatever the bit value.
  if (bitval) v[id / 8u] = static_cast<uint8>(v[id / 8u] | (1u << (id % 8u)));
}

Std_ReturnType Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(const uint8* data) {
  // Port data is always 16 bytes here, so callers must pass a full pocket.
  std::memcpy(rte.testerReq.data(), data, 16);
  rte.engineActivated = true;
  return 0;
}
Std_ReturnType Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(const uint8* data) {
  std::memcpy(rte.testerResp.data(), data, 16);
  rte.triggerActivated = true;
  return 0;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(uint8* data) {
  // The data is copied even when the test has set a failing result, so a caller that ignores the
  // result still sees the stored pocket.
  std::memcpy(data, rte.testerResp.data(), 16);
  return rte.respReadResult;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(uint8* data) {
  std::memcpy(data, rte.testerReq.data(), 16);
  return rte.reqReadResult;
}
Std_ReturnType Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(uint8* data) {
  std::memcpy(data, rte.userResp.data(), 16);
  return rte.userReadResult;
}

#define FAKE_CLIENT(cid, runnable, port)                            \
  void runnable(uint8* pocket) {                                    \
    obtfake::ClientCall c{static_cast<uint8>(cid), {}};             \
    std::memcpy(c.pocket.data(), pocket, 16);                       \
    obtfake::clientCalls.push_back(c);                              \
    rte.userResp = obtfake::clientAnswer;                           \
  }
// Makes one fake runnable per row of the client list. Each stores a copy of the pocket it got,
// then answers at once, so the engine can read the user response directly after the call.
SBTLWIRTE_CLIENTS(FAKE_CLIENT)
#undef FAKE_CLIENT

#define FAKE_TEST_CASE(id, budget, action, eval)                                                    \
  void action(uint8) { ++obtfake::testCases[id].actions; }                                          \
  kvoC_Obt_TestResult eval(uint8 slot) { return obtfake::Evaluate(id, slot); }
}
// Row 0 is the real test case 0.
#define FAKE_TEST_CASES_1_TO_24(X)                                                                     \
  X(1, 0, kvo_SBTLwiRte_NvMStatusInit, kvo_SBTLwiRte_Check_NvM_ReadWriteStatus)                        \
  X(2, 0, kvo_SBTLwoRte_Baudrate_FD_Nominal_Action, kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation)       \
  X(3, 0, kvo_SBTLwoRte_Baudrate_Nominal_FD_Action, kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation)       \
  X(4, 0, SBTLwoRte_CANBaudrate_Action, SBTLwoRte_CANBaudrate_Evaluation)                               \
  X(5, 0, SBTLwoRte_CanNm_Action1, SBTLwoRte_CanNm_Evaluation1)                                         \
  X(6, 0, SBTLwoRte_CanNm_Action, SBTLwoRte_CanNm_Evaluation)                                           \
  X(7, 0, SBTLwoRte_Com_KeepAlive_Action_1, SBTLwoRte_Com_KeepAlive_Evaluation_1)                       \
  X(8, 0, SBTLwoRte_Com_KeepAlive_Action_2, SBTLwoRte_Com_KeepAlive_Evaluation_2)                       \
  X(9, 0, SBTLwoRte_DemSignalValidate_OperationCycle_On_Action,                                         \
    SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation)                                           \
  X(10, 0, SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action,                                       \
    SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation)                                          \
  X(11, 0, SBTLwoRte_DemSignalValidate_Action, SBTLwoRte_DemSignalValidate_Evaluation)                  \
  X(12, 0, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation) \
  X(13, 0, SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Action,                                             \
    SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Evaluation)                                                \
  X(14, 0, SBTLwoRte_Ethernet_TCP_Action, SBTLwoRte_Ethernet_TCP_Evaluation)                            \
  X(15, 0, SBTLwoRte_Flexray_Action, SBTLwoRte_Flexray_Evaluation)                                      \
  X(16, 0, SBTLwoRte_Gateway_CAN1_CAN2_Action, SBTLwoRte_Gateway_CAN1_CAN2_Evaluation)                  \
  X(17, 0, SBTLwoRte_Gateway_Can_Fr_Action, SBTLwoRte_Gateway_Can_Fr_Evaluation)                        \
  X(18, 0, SBTLwoRte_J1939_Action, SBTLwoRte_J1939_Evaluation)                                          \
  X(19, 0, SBTLwoRte_LdCom_ActionFunction, SBTLwoRte_LdCom_Evaluation)                                  \
  X(20, 0, SBTLwoRte_MultiStackTrace_Action, SBTLwoRte_MultiStackTrace_Evaluation)                      \
  X(21, 0, SBTLwoRte_Runtime_Measure_Task_Action, SBTLwoRte_Runtime_Measure_Task_Evaluation)            \
  X(22, 0, SBTLwoRte_Runtime_Measure_ISR_Action, SBTLwoRte_Runtime_Measure_ISR_Evaluation)              \
  X(23, 0, SBTLwoRte_Runtime_Measure_Load_Action, SBTLwoRte_Runtime_Measure_Load_Evaluation)            \
  X(24, 0, SBTLwoRte_Runtime_ErrorHook_Action, SBTLwoRte_Runtime_ErrorHook_Evaluation)
extern "C" {
// Turns each row into an action that counts its calls and an evaluation that follows the script of
// its own entry. Row 5, for example, makes SBTLwoRte_CanNm_Action1 count in entry 5. The budget
// column is not used by these fakes.
FAKE_TEST_CASES_1_TO_24(FAKE_TEST_CASE)
void kvo_SBTLwiRte_DoIP_Client_10ms(void) {}
}
