// The test cases 2 to 11 that call the basic software directly (baud rate,
// CAN network management, communication modes, keep-alive, signal
// validation and operation cycles), the CAN loop-back, the keep-alive and
// diagnosis callbacks, the 10 ms hooks and the co-simulation computation.
//
// Test state lives in file-level variables that keep their values between
// runs unless an action resets them. What tools reach by address (the
// loop-back marks and switch, the co-simulation values) has C linkage.
#include <cstdio>

#include "BswM.h"
#include "Can.h"
#include "CanNm.h"
#include "CanSM.h"
#include "Com.h"
#include "ComM.h"
#include "Dem.h"
#include "FiM.h"
#include "PduR.h"
#include "SBTLwoRte.h"
#include "TestLayer.h"
#include "TestLayer_Dcm.h"
#include "kvoCObt.h"
#include "kvoCObt_Cfg.h"
#include "vecu_ByteOrder.h"
#include "vecu_console.h"

extern "C" {
boolean g_kvo_SBTLwoRte_CanStackEnable_B = TRUE;
uint8 g_ComTestDebug_PUB[SBTLWORTE_COMTESTDEBUG_SIZE];
uint8 fmuInputValue1;
uint8 fmuInputValue2;
uint8 fmuOutputValue;
}

namespace {

constexpr uint8 kParamBytes = KVOCOBT_I_PARAMETER_SIZE;
constexpr uint8 kBaudrateReturnBytes = 15u;
constexpr uint8 kLoopBackBytes = 8u;
constexpr uint8 kKeepAliveGood = 8u;

constexpr uint8 kCanSmNetworkAll = 3u;  // the state manager's network of test 4
constexpr uint8 kStopStartController = 1u;
constexpr NetworkHandleType kCanNmNetwork = 3u;
constexpr NetworkHandleType kComMAllowedChannel = 4u;
constexpr ComM_UserHandleType kComMUser = 0u;
constexpr Com_SignalIdType kVelocitySignal = 39u;
constexpr Dem_EventIdType kVelocityEvent = 86u;
constexpr uint16 kVelocityLimit = 301u;  // from this value on the velocity is implausible
constexpr Dem_EventIdType kSetFaultEvent = 19u;
constexpr uint8 kOperationCycle = 1u;
constexpr FiM_FunctionIdType kPermissionFunction = 2u;

// Network-management tests (5 and 6).
uint8 Mode;
uint8 Result;
ComM_ModeType COM_CAN_MODE;
Std_ReturnType Result_GetCurrentComMode;
Std_ReturnType Result_RequestComMode;

// Keep-alive tests (7 and 8) and the callout that counts good I-PDUs.
uint8 receivedSuccess;
uint8 old_Rx_AliveCounter;
uint8 curRxAliveCounter;
uint8 Act_Chksum;
uint8 curChksum;
uint8 RxDataArray[8];
uint8 receivedcounter;

// Signal validation and operation cycles (9 to 11).
uint16 msg_dem_sgl_validity_velocity;
Std_ReturnType DemGetFuncStatus_On;
Std_ReturnType DemGetFuncStatus_Off;
Std_ReturnType SBTLwoRte_DemSignalValidate_Action_RetValue = 1u;
kvoC_Obt_TestResult rt_value = kvoCObt_TCQueued_e;
ComM_ModeType ComM_Flexray_Mode_Can;
uint8 SBTLwoRte_DemSignalValidate_TestEngineResp_au8[1];

// The 24-bit baud rate of parameter bytes 2 to 4, most significant first.
uint32 Baudrate(const uint8* p) { return vecu::ReadBe24(p + 2); }

// Tests 2 and 3: p0 = 1 checks the rate on network p1 and stops
// controller 1, p0 = 2 changes it and starts the controller again.
kvoC_Obt_TestResult BaudrateFdNominal(uint8 slot) {
  uint8 p[kParamBytes] = {};
  kvoCObt_GetVariableParameter(slot, kParamBytes, p);
  uint8 ret[kBaudrateReturnBytes] = {};
  if (p[0] == 1u) {
    ret[0] = CanSM_CheckBaudrate(p[1], Baudrate(p));
    ret[1] = Can_SetControllerMode(kStopStartController, CAN_T_STOP);
  } else if (p[0] == 2u) {
    ret[0] = CanSM_ChangeBaudrate(p[1], Baudrate(p));
    ret[1] = Can_SetControllerMode(kStopStartController, CAN_T_START);
  } else {
    return kvoCObt_TCQueued_e;
  }
  kvoCObt_SetVariableParameter(slot, kBaudrateReturnBytes, ret);
  return kvoCObt_TCPassed_e;
}

kvoC_Obt_TestResult OperationCycleResult(Std_ReturnType status) {
  rt_value = (status != E_OK) ? kvoCObt_TCFailed_e : kvoCObt_TCPassed_e;
  return rt_value;
}

}  // namespace

extern "C" {

// ---- Hooks ------------------------------------------------------------------

void kvo_SBTLwoRte_Task_5ms(void) {}
void kvo_SBTLwoRte_Task_20ms(void) {}

void SBTLwoRte_Can_Sgl_Values_Validate(void) {
  (void)Com_ReceiveSignal(kVelocitySignal, &msg_dem_sgl_validity_velocity);
  const Dem_EventStatusType status =
      (msg_dem_sgl_validity_velocity < kVelocityLimit) ? DEM_EVENT_STATUS_PREPASSED : DEM_EVENT_STATUS_PREFAILED;
  (void)Dem_SetEventStatus(kVelocityEvent, status);
}

void kvo_SBTLwoRte_Task_10ms(void) { SBTLwoRte_Can_Sgl_Values_Validate(); }

Std_ReturnType SBTLwoRte_DemSignalValidate_Speed(uint8* Buffer) {
  vecu::WriteLe16(Buffer, msg_dem_sgl_validity_velocity);
  return E_OK;
}

void fmu_test_calc(void) {
  fmuOutputValue = static_cast<uint8>(fmuInputValue1 + fmuInputValue2);
  printf("Input1: %d   Input2: %d   Output: %d\n", fmuInputValue1, fmuInputValue2, fmuOutputValue);
}

// ---- CAN loop-back ----------------------------------------------------------

boolean FUN_NORVA_ComStackAdapter_CheckComTest_B(void) { return g_kvo_SBTLwoRte_CanStackEnable_B; }

// Echoes a frame of the loop-back route with every bit inverted. Only the
// bytes the frame carried are taken (at most 8); the rest count as 0 and so
// go out as 0xFF.
void kvo_SBTLwoRte_CanStack_RxIndication(PduIdType id, const PduInfoType* data) {
  const bool marked = id < SBTLWORTE_COMTESTDEBUG_SIZE;
  if (marked) g_ComTestDebug_PUB[id] = 1u;
  if (FUN_NORVA_ComStackAdapter_CheckComTest_B() == FALSE) return;
  uint8 echo[kLoopBackBytes] = {};
  if (data != nullptr && data->SduDataPtr != nullptr) {
    const PduLengthType n = (data->SduLength < kLoopBackBytes) ? data->SduLength : kLoopBackBytes;
    kvo_SBTLwoRte_MemCopy(echo, data->SduDataPtr, n);
  }
  for (uint8& b : echo) b = static_cast<uint8>(~b);
  PduInfoType info{};
  info.SduDataPtr = echo;
  info.SduLength = kLoopBackBytes;
  (void)PduR_kvo_SBTLwoRte_CanStackTransmit(id, &info);
  if (marked) g_ComTestDebug_PUB[id] = 2u;
}

void kvo_SBTLwoRte_CanStack_TxConfirmation(PduIdType id) {
  if (id < SBTLWORTE_COMTESTDEBUG_SIZE) g_ComTestDebug_PUB[id] = 4u;
}

// ---- Keep-alive ------------------------------------------------------------

// Counts consecutive I-PDUs whose alive counter (byte 6) moved on and whose
// byte 7 is the XOR of bytes 0 to 6; any other I-PDU restarts the count.
boolean ComIpduNotificationCallback_SBTLwoRte_Com_KeepAlive(PduIdType PduId, const uint8* ptr) {
  (void)PduId;
  kvo_SBTLwoRte_MemCopy(RxDataArray, ptr, sizeof RxDataArray);
  curRxAliveCounter = RxDataArray[6];
  Act_Chksum = RxDataArray[7];
  curChksum = 0u;
  for (uint8 i = 0u; i < 7u; ++i) curChksum = static_cast<uint8>(curChksum ^ RxDataArray[i]);
  if (curRxAliveCounter == old_Rx_AliveCounter || Act_Chksum != curChksum) {
    receivedSuccess = 0u;
  } else {
    ++receivedSuccess;
  }
  old_Rx_AliveCounter = curRxAliveCounter;
  return TRUE;
}

void ComTimeoutNotification_SBTLwoRte_Com_KeepAlive(void) { receivedcounter = 1u; }

// ---- Diagnosis callbacks ---------------------------------------------------

// Routine 0xFE00: 0 reports event 19 failed, 1 passed, 2 starts operation
// cycle 1. Any other input is refused with "request out of range".
Std_ReturnType DcmDspStartRoutineFnc_SBTLwoRte_Diagnosis_DcmSetFault(uint8 dataIn1, Dcm_OpStatusType OpStatus,
                                                                     Dcm_NegativeResponseCodeType* ErrorCode) {
  (void)OpStatus;
  switch (dataIn1) {
    case 0u:
      Dem_ReportErrorStatus(kSetFaultEvent, DEM_EVENT_STATUS_FAILED);
      return E_OK;
    case 1u:
      Dem_ReportErrorStatus(kSetFaultEvent, DEM_EVENT_STATUS_PASSED);
      return E_OK;
    case 2u:
      (void)Dem_SetOperationCycleState(kOperationCycle, DEM_CYCLE_STATE_START);
      return E_OK;
    default:
      *ErrorCode = 0x31u;  // request out of range
      return E_NOT_OK;
  }
}

// FiM's permission of function 2 in the first byte, whatever FiM answered.
Std_ReturnType DcmDspDataReadFnc_SBTLwoRte_Diagnosis_ReadFimFunctionPermission(uint8* Data) {
  boolean permission = FALSE;
  (void)FiM_GetFunctionPermission(kPermissionFunction, &permission);
  Data[0] = permission;
  return E_OK;
}

// ---- Test cases ------------------------------------------------------------

void kvo_SBTLwoRte_Baudrate_FD_Nominal_Action(uint8) {}
kvoC_Obt_TestResult kvo_SBTLwoRte_Baudrate_FD_Nominal_Evaluation(uint8 slot) { return BaudrateFdNominal(slot); }
void kvo_SBTLwoRte_Baudrate_Nominal_FD_Action(uint8) {}
kvoC_Obt_TestResult kvo_SBTLwoRte_Baudrate_Nominal_FD_Evaluation(uint8 slot) { return BaudrateFdNominal(slot); }

// Test 4: as tests 2 and 3 on the state manager's network 3, without the
// controller.
void SBTLwoRte_CANBaudrate_Action(uint8) {}
kvoC_Obt_TestResult SBTLwoRte_CANBaudrate_Evaluation(uint8 slot) {
  uint8 p[kParamBytes] = {};
  kvoCObt_GetVariableParameter(slot, kParamBytes, p);
  uint8 ret[kBaudrateReturnBytes] = {};
  if (p[0] == 1u) {
    ret[0] = CanSM_CheckBaudrate(kCanSmNetworkAll, Baudrate(p));
  } else if (p[0] == 2u) {
    ret[0] = CanSM_ChangeBaudrate(kCanSmNetworkAll, Baudrate(p));
  } else {
    return kvoCObt_TCQueued_e;
  }
  kvoCObt_SetVariableParameter(slot, kBaudrateReturnBytes, ret);
  return kvoCObt_TCPassed_e;
}

// Test 5: mode 1 disables, mode 2 enables the network management's
// communication on network 3.
void SBTLwoRte_CanNm_Action1(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, 1u, &Mode);
  Result = 1u;
  if (Mode == 1u) {
    Result = CanNm_DisableCommunication(kCanNmNetwork);
  } else if (Mode == 2u) {
    Result = CanNm_EnableCommunication(kCanNmNetwork);
  }
}
kvoC_Obt_TestResult SBTLwoRte_CanNm_Evaluation1(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, 1u, &Mode);
  return ((Mode == 1u || Mode == 2u) && Result == E_OK) ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

// Test 6: mode 1 requests full communication for user 0, mode 2 no
// communication; the evaluation waits for the mode.
void SBTLwoRte_CanNm_Action(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, 1u, &Mode);
  if (Mode == 1u) {
    Result_GetCurrentComMode = ComM_GetCurrentComMode(kComMUser, &COM_CAN_MODE);
    if (Result_GetCurrentComMode == E_OK && COM_CAN_MODE != COMM_FULL_COMMUNICATION) {
      Result_RequestComMode = ComM_RequestComMode(kComMUser, COMM_FULL_COMMUNICATION);
      if (Result_RequestComMode == E_OK) ComM_CommunicationAllowed(kComMAllowedChannel, TRUE);
    }
  } else if (Mode == 2u) {
    Result_GetCurrentComMode = ComM_GetCurrentComMode(kComMUser, &COM_CAN_MODE);
    if (Result_GetCurrentComMode == E_OK && COM_CAN_MODE != COMM_NO_COMMUNICATION) {
      Result_RequestComMode = ComM_RequestComMode(kComMUser, COMM_NO_COMMUNICATION);
    }
  }
}
kvoC_Obt_TestResult SBTLwoRte_CanNm_Evaluation(uint8) {
  Result_GetCurrentComMode = ComM_GetCurrentComMode(kComMUser, &COM_CAN_MODE);
  if (Result_GetCurrentComMode != E_OK) return kvoCObt_TCFailed_e;
  if (Mode == 1u) return (COM_CAN_MODE == COMM_FULL_COMMUNICATION) ? kvoCObt_TCPassed_e : kvoCObt_TCQueued_e;
  if (Mode == 2u) return (COM_CAN_MODE == COMM_NO_COMMUNICATION) ? kvoCObt_TCPassed_e : kvoCObt_TCQueued_e;
  return kvoCObt_TCFailed_e;
}

// Test 7: passes once eight good keep-alive I-PDUs came in a row.
void SBTLwoRte_Com_KeepAlive_Action_1(uint8) {
  receivedSuccess = 0u;
  old_Rx_AliveCounter = 0xFFu;
  Act_Chksum = 0u;
  curRxAliveCounter = 0u;
  curChksum = 0u;
}
kvoC_Obt_TestResult SBTLwoRte_Com_KeepAlive_Evaluation_1(uint8) {
  return (receivedSuccess == kKeepAliveGood) ? kvoCObt_TCPassed_e : kvoCObt_TCQueued_e;
}

// Test 8: passes once Com reported the keep-alive I-PDU missing.
void SBTLwoRte_Com_KeepAlive_Action_2(uint8) { receivedcounter = 0u; }
kvoC_Obt_TestResult SBTLwoRte_Com_KeepAlive_Evaluation_2(uint8) {
  return (receivedcounter == 1u) ? kvoCObt_TCPassed_e : kvoCObt_TCQueued_e;
}

// Tests 9 and 10: start and end operation cycle 1.
void SBTLwoRte_DemSignalValidate_OperationCycle_On_Action(uint8) {
  rt_value = kvoCObt_TCQueued_e;
  DemGetFuncStatus_On = Dem_SetOperationCycleState(kOperationCycle, DEM_CYCLE_STATE_START);
}
kvoC_Obt_TestResult SBTLwoRte_DemSignalValidate_OperationCycle_On_Evaluation(uint8) {
  return OperationCycleResult(DemGetFuncStatus_On);
}
void SBTLwoRte_DemSignalValidate_OperationCycle_Off_Action(uint8) {
  rt_value = kvoCObt_TCQueued_e;
  DemGetFuncStatus_Off = Dem_SetOperationCycleState(kOperationCycle, DEM_CYCLE_STATE_END);
}
kvoC_Obt_TestResult SBTLwoRte_DemSignalValidate_OperationCycle_Off_Evaluation(uint8) {
  return OperationCycleResult(DemGetFuncStatus_Off);
}

// Test 11: one mode or communication request by command byte; the
// evaluation returns the one response byte.
void SBTLwoRte_DemSignalValidate_Action(uint8 slot) {
  uint8 command = 0u;
  kvoCObt_GetVariableParameter(slot, 1u, &command);
  kvo_SBTLwoRte_ClearBuffer(SBTLwoRte_DemSignalValidate_TestEngineResp_au8,
                            sizeof SBTLwoRte_DemSignalValidate_TestEngineResp_au8);
  SBTLwoRte_DemSignalValidate_Action_RetValue = 1u;
  switch (command) {
    case 0u:
      BswM_RequestMode(12u, 1u);
      SBTLwoRte_DemSignalValidate_Action_RetValue = E_OK;
      break;
    case 1u:
      BswM_RequestMode(13u, 0u);
      SBTLwoRte_DemSignalValidate_Action_RetValue = E_OK;
      break;
    case 2u:
      SBTLwoRte_DemSignalValidate_Action_RetValue = ComM_GetCurrentComMode(kComMUser, &ComM_Flexray_Mode_Can);
      SBTLwoRte_DemSignalValidate_TestEngineResp_au8[0] = ComM_Flexray_Mode_Can;
      break;
    case 3u:
      SBTLwoRte_DemSignalValidate_Action_RetValue = ComM_RequestComMode(kComMUser, COMM_FULL_COMMUNICATION);
      break;
    case 4u:
      SBTLwoRte_DemSignalValidate_Action_RetValue = ComM_RequestComMode(kComMUser, COMM_NO_COMMUNICATION);
      break;
    case 5u:
      ComM_CommunicationAllowed(0u, TRUE);
      SBTLwoRte_DemSignalValidate_Action_RetValue = E_OK;
      break;
    default:
      break;
  }
}
kvoC_Obt_TestResult SBTLwoRte_DemSignalValidate_Evaluation(uint8 slot) {
  kvoCObt_SetVariableParameter(slot, sizeof SBTLwoRte_DemSignalValidate_TestEngineResp_au8,
                               SBTLwoRte_DemSignalValidate_TestEngineResp_au8);
  return (SBTLwoRte_DemSignalValidate_Action_RetValue != E_OK) ? kvoCObt_TCFailed_e : kvoCObt_TCPassed_e;
}

}  // extern "C"
