// The register of the test cases a tool can start: the test id is the row.
#pragma once

#include "kvoCObt.h"

// X(test id, deadlock budget, action function, evaluation function)
#define KVOCOBT_CFG_TEST_CASES(X)                                                                                  \
  X(0, 10, kvo_SBTLwiRte_Action, kvo_SBTLwiRte_Evaluation)                                                         \
  X(1, 100, kvo_SBTLwiRte_NvMStatusInit, kvo_SBTLwiRte_Check_NvM_ReadWriteStatus)                                  \
  X(2, 10, kvo_SBTLwoRte_Baudrate_FD_Nominal_Action, kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation)                 \
  X(3, 10, kvo_SBTLwoRte_Baudrate_Nominal_FD_Action, kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation)                 \
  X(4, 10, SBTLwoRte_CANBaudrate_Action, SBTLwoRte_CANBaudrate_Evaluation)                                         \
  X(5, 5, SBTLwoRte_CanNm_Action1, SBTLwoRte_CanNm_Evaluation1)                                                    \
  X(6, 5, SBTLwoRte_CanNm_Action, SBTLwoRte_CanNm_Evaluation)                                                      \
  X(7, 300, SBTLwoRte_Com_KeepAlive_Action_1, SBTLwoRte_Com_KeepAlive_Evaluation_1)                                \
  X(8, 300, SBTLwoRte_Com_KeepAlive_Action_2, SBTLwoRte_Com_KeepAlive_Evaluation_2)                                \
  X(9, 5, SBTLwoRte_DemSignalValidate_OperationCycle_On_Action,                                                    \
    SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation)                                                      \
  X(10, 5, SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action,                                                  \
    SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation)                                                     \
  X(11, 10, SBTLwoRte_DemSignalValidate_Action, SBTLwoRte_DemSignalValidate_Evaluation)                            \
  X(12, 10, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation)      \
  X(13, 10, SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Action, SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Evaluation)  \
  X(14, 10, SBTLwoRte_Ethernet_TCP_Action, SBTLwoRte_Ethernet_TCP_Evaluation)                                      \
  X(15, 10, SBTLwoRte_Flexray_Action, SBTLwoRte_Flexray_Evaluation)                                                \
  X(16, 1, SBTLwoRte_Gateway_CAN1_CAN2_Action, SBTLwoRte_Gateway_CAN1_CAN2_Evaluation)                             \
  X(17, 5, SBTLwoRte_Gateway_Can_Fr_Action, SBTLwoRte_Gateway_Can_Fr_Evaluation)                                   \
  X(18, 5, SBTLwoRte_J1939_Action, SBTLwoRte_J1939_Evaluation)                                                     \
  X(19, 10, SBTLwoRte_LdCom_ActionFunction, SBTLwoRte_LdCom_Evaluation)                                            \
  X(20, 10, SBTLwoRte_MultiStackTrace_Action, SBTLwoRte_MultiStackTrace_Evaluation)                                \
  X(21, 10, SBTLwoRte_Runtime_Measure_Task_Action, SBTLwoRte_Runtime_Measure_Task_Evaluation)                      \
  X(22, 10, SBTLwoRte_Runtime_Measure_ISR_Action, SBTLwoRte_Runtime_Measure_ISR_Evaluation)                        \
  X(23, 10, SBTLwoRte_Runtime_Measure_Load_Action, SBTLwoRte_Runtime_Measure_Load_Evaluation)                      \
  X(24, 10, SBTLwoRte_Runtime_ErrorHook_Action, SBTLwoRte_Runtime_ErrorHook_Evaluation)

extern "C" {
// Turns one row of the list into the prototypes of its two functions; the id and the budget are
// accepted but not used here. Row 1, for example, gives void kvo_SBTLwiRte_NvMStatusInit(uint8)
// and kvoC_Obt_TestResult kvo_SBTLwiRte_Check_NvM_ReadWriteStatus(uint8). Both signatures have to
// stay equal to kvoCObt_ActionFunction and kvoCObt_EvalFunction, or the functions no longer fit
// the pointers of a register item. The argument is a slot of the 24-entry test buffer, not the
// test id, which runs up to 24 and so can exceed the last slot, 23.
#define KVOCOBT_CFG_DECLARE_TEST_CASE(id, budget, action, eval) \
  void action(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);          \
  kvoC_Obt_TestResult eval(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);
// Expands to 50 prototypes, two for each of the 25 rows with ids 0 to 24. The row count has to
// match KVOCOBT_CFG_REGISTER_SIZE in kvoCObt.h, so a new test case needs both changed, and its id
// must continue the sequence because the id is the row index. The enclosing block gives the
// functions C linkage. Rows 0 and 1 repeat declarations from SBTLwiRte.h and
// SBTLwiRte_BusClients.h, which compiles only while the signatures agree in both places.
KVOCOBT_CFG_TEST_CASES(KVOCOBT_CFG_DECLARE_TEST_CASE)
#undef KVOCOBT_CFG_DECLARE_TEST_CASE
}
