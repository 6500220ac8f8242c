// Stand-ins for what the test layer does not build yet. Each keeps the
// answer an absent component gives; the pieces leave this file as they are
// built. A stand-in test case does nothing in its action and stops at its
// first evaluation (result 4, no return bytes).
#include "Dem.h"
#include "FiM.h"
#include "Rte_Ports.h"
#include "SBTLwiRte.h"
#include "TestLayer.h"
#include "TestLayer_Dcm.h"
#include "kvoCObt_Cfg.h"
#include "vecu_Stub.h"

#define TESTLAYER_STUB_VOID(X) \
  X(fmu_test_calc) \
  X(kvo_SBTLwoRte_Task_10ms)

TESTLAYER_STUB_VOID(VECU_STUB_VOID)

// What the CAN interface calls: an absent module answers
// as an uninitialised one.
VECU_STUB_IGNORE(kvo_SBTLwoRte_CanStack_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(kvo_SBTLwoRte_CanStack_TxConfirmation, PduIdType)

// The keep-alive test's notifications do nothing; its callout
// lets Com go on with the I-PDU.
VECU_STUB_VOID(ComTimeoutNotification_SBTLwoRte_Com_KeepAlive)
VECU_STUB_ANSWER(boolean, ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive, TRUE, PduIdType, const uint8*)

// The Dem's speed-validity data element: the value tests wrote, least
// significant byte first.
uint16 SBTLwoRte_Dem_SpeedValidity;
extern "C" Std_ReturnType SBTLwoRte_DemSignalValidate_Speed(uint8* Buffer) {
  Buffer[0] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity & 0xFFu);
  Buffer[1] = static_cast<uint8>(SBTLwoRte_Dem_SpeedValidity >> 8u);
  return E_OK;
}

// The diagnosis test component's routine and FiM read work.
extern "C" {
Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 In, uint8, uint8* Nrc) {
  switch (In) {
    case 0u:
      Dem_ReportErrorStatus(19u, DEM_EVENT_STATUS_FAILED);
      break;
    case 1u:
      Dem_ReportErrorStatus(19u, DEM_EVENT_STATUS_PASSED);
      break;
    case 2u:
      (void)Dem_SetOperationCycleState(1u, DEM_CYCLE_STATE_END);
      break;
    default:
      *Nrc = 0x31u;  // request out of range
      break;
  }
  return E_OK;
}

Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data) {
  boolean permitted = FALSE;
  (void)FiM_GetFunctionPermission(2u, &permitted);
  *Data = permitted ? 1u : 0u;
  return E_OK;
}
}

// Test cases not built yet: the action does nothing, the first evaluation
// stops the test with no return bytes.
#define TESTLAYER_STANDIN_TEST_CASE(action, eval) \
  extern "C" void action(uint8) {}                 \
  extern "C" kvoC_Obt_TestResult eval(uint8) { return kvoCObt_TCStopped_e; }
TESTLAYER_STANDIN_TEST_CASE(kvo_SBTLwoRte_Baudrate_FD_Nominal_Action, kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(kvo_SBTLwoRte_Baudrate_Nominal_FD_Action, kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_CANBaudrate_Action, SBTLwoRte_CANBaudrate_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_CanNm_Action1, SBTLwoRte_CanNm_Evaluation1)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_CanNm_Action, SBTLwoRte_CanNm_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_Com_KeepAlive_Action_1, SBTLwoRte_Com_KeepAlive_Evaluation_1)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_Com_KeepAlive_Action_2, SBTLwoRte_Com_KeepAlive_Evaluation_2)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_DemSignalValidate_OperationCycle_On_Action,
                            SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action,
                            SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation)
TESTLAYER_STANDIN_TEST_CASE(SBTLwoRte_DemSignalValidate_Action, SBTLwoRte_DemSignalValidate_Evaluation)
