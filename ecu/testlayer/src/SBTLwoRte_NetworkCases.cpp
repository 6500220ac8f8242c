// Test cases that call the basic software directly, ids 12 to 18: the
// Ethernet TCP signal exchange, FlexRay dynamic signals, the CAN-to-CAN and
// CAN-to-FlexRay gateway set-up and the J1939 start-up. Each action runs
// once when the tool starts the test, its evaluation every 10 ms until it
// returns passed or failed; the state lives in this file and keeps its
// values from one run to the next unless an action sets it.
#include "BswM.h"
#include "Com.h"
#include "ComM.h"
#include "J1939Rm.h"
#include "SBTLwoRte.h"
#include "kvoCObt_Cfg.h"

namespace {

// Brings up communication on several networks through ComM, exchanges known byte patterns through
// Com and turns the outcome into a verdict. Actions that take a slot fetch the tool's bytes, and
// byte 0 selects what is done. The TCP and J1939 cases act on that selection in their evaluation,
// while the FlexRay case does its work in the action and only reports it afterwards. The
// full-communication and gateway cases have empty actions, so their evaluations do everything. A
// user is brought up in a fixed order: read its mode, request full communication, then allow
// communication on its channel.
constexpr ComM_ModeType kFull = COMM_FULL_COMMUNICATION;
constexpr ComM_ModeType kNo = COMM_NO_COMMUNICATION;

// ---- Ethernet ----------------------------------------------------------------

constexpr ComM_UserHandleType kEthUser = 16u;
constexpr NetworkHandleType kEthChannel = 10u;
// Must stay below 256, because the pattern loop counts in a uint8 and stores the index itself:
// bytes 0 to 199 hold the values 0 to 199 without wrapping.
constexpr uint8 kTcpDataSize = 200u;

uint8 SBTLwoRte_Ethernet_TCP_GetBuffer[2];
// 0xFF matches no branch of the evaluation, so an evaluation that runs before any action fails
// instead of touching the bus.
uint8 SBTLwoRte_Ethernet_TCP_ClientServer = 0xFFu;
uint8 SBTLwoRte_Ethernet_TCP_TxRx = 0xFFu;
// Keeps its start value, so filling and comparing cover the whole buffers.
uint8 SBTLwoRte_Ethernet_TCP_DataLen = kTcpDataSize;
uint8 SBTLwoRte_IfTcp_BufferIfTx[kTcpDataSize];
uint8 SBTLwoRte_IfTcp_BufferIfRx[kTcpDataSize];
uint8 Check_IfTcp_BufferIfRx[kTcpDataSize];
ComM_ModeType SBTLwoRte_Com_Eth_Mode;

// Sends the transmit buffer on tx, or receives rx and compares it with the
// check buffer; true when that worked.
bool TcpExchange(Com_SignalIdType tx, Com_SignalIdType rx) {
  // No length is passed: Com knows the signal's size from its configuration, so the buffers must
  // be at least that large.
  if (SBTLwoRte_Ethernet_TCP_TxRx == 0u) return Com_SendSignal(tx, SBTLwoRte_IfTcp_BufferIfTx) == E_OK;
  if (SBTLwoRte_Ethernet_TCP_TxRx == 1u) {
    // The receive buffer is not cleared between runs. Leaving here on a failed receive keeps bytes
    // of an earlier run from being compared.
    if (Com_ReceiveSignal(rx, SBTLwoRte_IfTcp_BufferIfRx) != E_OK) return false;
    // The expected bytes are those the action filled in, so the partner has to send the same
    // rising pattern.
    return ZURU_memcmp(SBTLwoRte_IfTcp_BufferIfRx, Check_IfTcp_BufferIfRx, SBTLwoRte_Ethernet_TCP_DataLen) == 0u;
  }
  return false;
}

// ---- FlexRay -----------------------------------------------------------------

constexpr uint8 kFrBufferSize = 15u;
constexpr uint8 kFrDataSize = 50u;
constexpr ComM_UserHandleType kFrUser = 13u;

uint8 SBTLwoRte_Flexray_GetBuffer[kFrBufferSize];
uint8 SBTLwoRte_Flexray_TestEngineResp_au8[kFrBufferSize];
uint8 ZURU_Test_Data[kFrDataSize];
uint8* ZURU_Fr_SignalDataPtr = ZURU_Test_Data;
// Goes to Com as the room available and comes back as the length received.
uint16 SBTLwoRte_Flexray_Rx_Len;
ComM_ModeType ComM_Flexray_Mode_Fr;
Std_ReturnType SBTLwoRte_Flexray_Action_RetValue = E_NOT_OK;

// The tool's byte count, kept inside the test data.
uint8 FrLength(uint8 requested) { return (requested > kFrDataSize) ? kFrDataSize : requested; }

// ---- Gateways ----------------------------------------------------------------

ComM_ModeType ComM_Mode_Can1;
ComM_ModeType ComM_Mode_Can2;
ComM_ModeType COM_CAN_MODE1;
ComM_ModeType COM_FR_MODE1;
Std_ReturnType Result_Gateway_Can1;
Std_ReturnType Result_Gateway_Can2;
Std_ReturnType Result_Gateway_Fr;

// Passed when both users read full communication, still running when one
// does, failed when none does.
kvoC_Obt_TestResult BothFull(ComM_UserHandleType first, ComM_ModeType& firstMode, ComM_UserHandleType second,
                             ComM_ModeType& secondMode) {
  // The two users are read in separate statements, so the second mode is refreshed even when the
  // first is not full.
  const bool a = (ComM_GetCurrentComMode(first, &firstMode) == E_OK) && (firstMode == kFull);
  const bool b = (ComM_GetCurrentComMode(second, &secondMode) == E_OK) && (secondMode == kFull);
  if (a && b) return kvoCObt_TCPassed_e;
  // Queued keeps the test running, so the calling evaluation gets another turn to bring up the
  // user that lags behind.
  return (a || b) ? kvoCObt_TCQueued_e : kvoCObt_TCFailed_e;
}

// ---- J1939 -------------------------------------------------------------------

constexpr ComM_UserHandleType kJ1939User = 14u;
constexpr NetworkHandleType kJ1939Channel = 8u;

uint8 SBTLwoRte_J1939_EvalBuffer[8];
uint8 case_value;
uint8 result;  // never reset: a later run whose condition is already met passes
ComM_ModeType ComM_Mode_0;
uint8 SBTLwoRte_J1939_Resp_au8[8];

}  // namespace

extern "C" {

// ---- 12, 13: full communication of the Ethernet user --------------------------

void SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Action(uint8) {}

// Passes as soon as the request is accepted, without waiting for the mode to change. Whether the
// user really got there is what test case 13 finds out.
kvoC_Obt_TestResult SBTLwoRte_Ethernet_TCP_Eth_Req_FullCom_Evaluation(uint8) {
  if (ComM_GetCurrentComMode(kEthUser, &SBTLwoRte_Com_Eth_Mode) != E_OK) return kvoCObt_TCFailed_e;
  if (SBTLwoRte_Com_Eth_Mode == kFull) return kvoCObt_TCPassed_e;
  const Std_ReturnType requested = ComM_RequestComMode(kEthUser, kFull);
  // Given whatever the request returned; only the request's result decides the verdict.
  ComM_CommunicationAllowed(kEthChannel, TRUE);
  return (requested == E_OK) ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

void SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Action(uint8) {}

// Only looks and requests nothing, so the user must have been brought up before, for example by
// test case 12. A failed mode query counts as not full.
kvoC_Obt_TestResult SBTLwoRte_Ethernet_TCP_Eth_Check_FullCom_Evaluation(uint8) {
  const bool full =
      (ComM_GetCurrentComMode(kEthUser, &SBTLwoRte_Com_Eth_Mode) == E_OK) && (SBTLwoRte_Com_Eth_Mode == kFull);
  return full ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

// ---- 14: TCP signal exchange ---------------------------------------------------

void SBTLwoRte_Ethernet_TCP_Action(uint8 slot) {
  // Byte 0 picks the role or one of the two mode requests, byte 1 the direction: 0 sends, 1
  // receives. The mode requests ignore byte 1.
  kvoCObt_GetVariableParameter(slot, 2u, SBTLwoRte_Ethernet_TCP_GetBuffer);
  SBTLwoRte_Ethernet_TCP_ClientServer = SBTLwoRte_Ethernet_TCP_GetBuffer[0];
  SBTLwoRte_Ethernet_TCP_TxRx = SBTLwoRte_Ethernet_TCP_GetBuffer[1];
  for (uint8 i = 0u; i < SBTLwoRte_Ethernet_TCP_DataLen; ++i) {
    SBTLwoRte_IfTcp_BufferIfTx[i] = i;
    Check_IfTcp_BufferIfRx[i] = i;
  }
}

// Decides on its first call and never returns queued, so a receive passes only if the expected
// data is already there when it is asked for.
kvoC_Obt_TestResult SBTLwoRte_Ethernet_TCP_Evaluation(uint8) {
  bool ok = false;
  switch (SBTLwoRte_Ethernet_TCP_ClientServer) {
    case 0u:  // the ECU as client
      ok = TcpExchange(221u, 40u);
      break;
    case 1u:  // the ECU as server
      ok = TcpExchange(222u, 41u);
      break;
    case 2u:
      // The mode request hands back nothing to check, so ok means only that it was made.
      BswM_RequestMode(10u, 1u);
      ok = true;
      break;
    case 3u:
      BswM_RequestMode(11u, 0u);
      ok = true;
      break;
    default:
      break;
  }
  return ok ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

// ---- 15: FlexRay ---------------------------------------------------------------

void SBTLwoRte_Flexray_Action(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, kFrBufferSize, SBTLwoRte_Flexray_GetBuffer);
  // Bytes that a command does not set reach the tool as 0, and the receive check below relies on
  // bytes 1 and 2 starting at 0.
  kvo_SBTLwoRte_ClearBuffer(SBTLwoRte_Flexray_TestEngineResp_au8, kFrBufferSize);
  uint8* const resp = SBTLwoRte_Flexray_TestEngineResp_au8;
  const uint8 n = FrLength(SBTLwoRte_Flexray_GetBuffer[1]);
  // Stands for commands the switch does not know, which therefore fail.
  SBTLwoRte_Flexray_Action_RetValue = E_NOT_OK;
  switch (SBTLwoRte_Flexray_GetBuffer[0]) {
    case 0u:
      SBTLwoRte_Flexray_Action_RetValue = ComM_GetCurrentComMode(kFrUser, &ComM_Flexray_Mode_Fr);
      resp[0] = ComM_Flexray_Mode_Fr;
      break;
    case 1u:
      SBTLwoRte_Flexray_Action_RetValue = ComM_RequestComMode(kFrUser, kFull);
      break;
    case 2u:
      SBTLwoRte_Flexray_Action_RetValue = ComM_RequestComMode(kFrUser, kNo);
      break;
    case 3u:
      ComM_CommunicationAllowed(13u, TRUE);
      SBTLwoRte_Flexray_Action_RetValue = E_OK;
      break;
    case 4u:
      for (uint8 i = 0u; i < n; ++i) ZURU_Test_Data[i] = i;
      SBTLwoRte_Flexray_Action_RetValue = Com_SendDynSignal(167u, ZURU_Fr_SignalDataPtr, n);
      // Command 5 receives into this same buffer, so the sent pattern is not left behind in it.
      kvo_SBTLwoRte_ClearBuffer(ZURU_Test_Data, kFrDataSize);
      break;
    case 5u: {
      // Without this, old contents could pass for received data. Byte 0 is the exception, as its
      // expected value is 0 anyway.
      kvo_SBTLwoRte_ClearBuffer(ZURU_Test_Data, kFrDataSize);
      SBTLwoRte_Flexray_Rx_Len = n;  // the room Com may fill
      resp[0] = Com_ReceiveDynSignal(42u, ZURU_Fr_SignalDataPtr, &SBTLwoRte_Flexray_Rx_Len);
      // Byte 0 is Com's return code, byte 1 tells that the length matched and byte 2 that the
      // content did. With n = 3, receiving 0, 1, 2 answers 0, 1, 1; receiving 0, 1, 9 answers 0,
      // 1, 0 and fails. A wrong length leaves bytes 1 and 2 at 0.
      if ((resp[0] == E_OK) && (SBTLwoRte_Flexray_Rx_Len == n)) {
        resp[1] = 1u;
        resp[2] = 1u;
        for (uint8 i = 0u; i < n; ++i) {
          if (ZURU_Test_Data[i] != i) resp[2] = 0u;
        }
      }
      SBTLwoRte_Flexray_Action_RetValue = ((resp[0] == E_OK) && (resp[1] == 1u) && (resp[2] == 1u)) ? E_OK : E_NOT_OK;
      break;
    }
    case 6u:
      BswM_RequestMode(19u, 1u);
      SBTLwoRte_Flexray_Action_RetValue = E_OK;
      break;
    case 7u:
      BswM_RequestMode(18u, 0u);
      SBTLwoRte_Flexray_Action_RetValue = E_OK;
      break;
    default:
      break;
  }
}

// Only hands over what the action left, so calling it again repeats no bus access.
kvoC_Obt_TestResult SBTLwoRte_Flexray_Evaluation(uint8 slot) {
  kvoCObt_SetVariableParameter(slot, kFrBufferSize, SBTLwoRte_Flexray_TestEngineResp_au8);
  return (SBTLwoRte_Flexray_Action_RetValue == E_OK) ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

// ---- 16: CAN-to-CAN gateway ------------------------------------------------------

void SBTLwoRte_Gateway_CAN1_CAN2_Action(uint8) {}

kvoC_Obt_TestResult SBTLwoRte_Gateway_CAN1_CAN2_Evaluation(uint8) {
  struct Leg {
    ComM_UserHandleType user;
    NetworkHandleType channel;
    ComM_ModeType* mode;
    Std_ReturnType* result;
  };
  const Leg legs[] = {{0u, 3u, &ComM_Mode_Can1, &Result_Gateway_Can1}, {6u, 4u, &ComM_Mode_Can2, &Result_Gateway_Can2}};
  for (const Leg& leg : legs) {
    // A user that is already full is left alone. One whose mode cannot be read gets no request
    // either; BothFull reads it again and counts it as not full if that fails too.
    if ((ComM_GetCurrentComMode(leg.user, leg.mode) == E_OK) && (*leg.mode != kFull)) {
      *leg.result = ComM_RequestComMode(leg.user, kFull);
      // One immediate second try, whose result replaces the first. The verdict does not use it: it
      // rests on the modes that BothFull reads.
      if (*leg.result != E_OK) *leg.result = ComM_RequestComMode(leg.user, kFull);
      ComM_CommunicationAllowed(leg.channel, TRUE);
    }
  }
  return BothFull(0u, ComM_Mode_Can1, 6u, ComM_Mode_Can2);
}

// ---- 17: CAN-to-FlexRay gateway ----------------------------------------------------

void SBTLwoRte_Gateway_Can_Fr_Action(uint8) {}

kvoC_Obt_TestResult SBTLwoRte_Gateway_Can_Fr_Evaluation(uint8) {
  struct Leg {
    ComM_UserHandleType user;
    NetworkHandleType channel;
    ComM_ModeType* mode;
  };
  // The first leg is the same CAN user and channel as the second leg of test case 16.
  const Leg legs[] = {{6u, 4u, &COM_CAN_MODE1}, {13u, 7u, &COM_FR_MODE1}};
  for (const Leg& leg : legs) {
    // Unlike in test case 16, a failed mode query also leads to a request here.
    if ((ComM_GetCurrentComMode(leg.user, leg.mode) != E_OK) || (*leg.mode != kFull)) {
      Result_Gateway_Fr = ComM_RequestComMode(leg.user, kFull);
      // A refused request ends the test at once, and if it was the CAN leg, FlexRay is not
      // touched.
      if (Result_Gateway_Fr != E_OK) return kvoCObt_TCFailed_e;
      ComM_CommunicationAllowed(leg.channel, TRUE);
    }
  }
  // The modes are read afresh, since the values the loop saw date from before its requests.
  return BothFull(6u, COM_CAN_MODE1, 13u, COM_FR_MODE1);
}

// ---- 18: J1939 start-up -------------------------------------------------------------

void SBTLwoRte_J1939_Action(uint8 slot) {
  kvoCObt_GetVariableParameter(slot, 8u, SBTLwoRte_J1939_EvalBuffer);
  case_value = SBTLwoRte_J1939_EvalBuffer[0];
}

kvoC_Obt_TestResult SBTLwoRte_J1939_Evaluation(uint8 slot) {
  // 0xFF tells the tool that no service was called, as when the user is already in full
  // communication or the selector is neither 1 nor 2.
  SBTLwoRte_J1939_Resp_au8[0] = 0xFFu;
  if (case_value == 1u) {
    (void)ComM_GetCurrentComMode(kJ1939User, &ComM_Mode_0);
    if (ComM_Mode_0 != kFull) {
      // The service's return code doubles as the answer byte, so the tool sees why a request was
      // refused.
      SBTLwoRte_J1939_Resp_au8[0] = ComM_RequestComMode(kJ1939User, kFull);
      if (SBTLwoRte_J1939_Resp_au8[0] == E_OK) {
        ComM_CommunicationAllowed(kJ1939Channel, TRUE);
        result = 1u;
      }
    }
  } else if (case_value == 2u) {
    SBTLwoRte_J1939_Resp_au8[0] = J1939Rm_SetState(kJ1939Channel, 0u, 0u);
    if (SBTLwoRte_J1939_Resp_au8[0] == E_OK) result = 1u;
  }
  kvoCObt_SetVariableParameter(slot, 8u, SBTLwoRte_J1939_Resp_au8);
  return (result == 1u) ? kvoCObt_TCPassed_e : kvoCObt_TCFailed_e;
}

}  // extern "C"
