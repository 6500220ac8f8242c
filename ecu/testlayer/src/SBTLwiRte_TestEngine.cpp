// The test engine, the command trigger and test case 0.
//
// Road of one request: the action of test case 0 writes 16 bytes to the
// command trigger's request port (which activates the engine); the engine
// runs the client named by byte 0 with bytes 1-9 as its pocket, reads the
// client's user response and writes the tester response (which activates
// the command trigger); the trigger keeps it and its verdict for the
// evaluation of test case 0. Every local buffer is zeroed whole before use,
// so no byte the client left unset carries stale stack contents to the tool.
#include "Rte_Ports.h"
#include "Rte_Types.h"
#include "SBTLwiRte.h"

namespace {

constexpr uint8 kPocketBytes = 9u;     // request bytes 1..9 go to the client
constexpr uint8 kReturnBytes = 15u;    // what test case 0 exchanges with its slot
constexpr uint8 kErrorFlag = 1u;

// Runs the client of the id; false for an id that names none and is no
// pass-through (0 and above 19).
bool Dispatch(uint8 id, uint8* pocket) {
  switch (id) {
#define SBTLWIRTE_DISPATCH(cid, runnable, port) \
  case cid:                                     \
    runnable(pocket);                           \
    return true;
    SBTLWIRTE_CLIENTS(SBTLWIRTE_DISPATCH)
#undef SBTLWIRTE_DISPATCH
    case 8u:
    case 18u:  // no client: the previous client's response goes back
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

uint8 Rte_Irv_kvo_SBTLwiRte_TestEngine_EIRV_TestEngine_Status;
uint8 Rte_Irv_kvo_SBTLwiRte_CmdTrigger_EIRV_CmdTrigger_Status;
uint8 Guc_TestEngineResponse[SBTLWIRTE_POCKET_SIZE];
uint8 kvo_SBTLwiRte_Return;
kvoC_Obt_TestResult kvo_SBTLwiRte_ITF_Return_e;

void kvo_SBTLwiRte_ClearBuffer(uint8* luc_buffer_pu8, uint8 luc_buffer_length_u8) {
  for (uint8 i = 0u; i < luc_buffer_length_u8; ++i) luc_buffer_pu8[i] = 0u;
}

void RE_kvo_SBTLwiRte_TestEngine_Req(void) {
  uint8& status = Rte_Irv_kvo_SBTLwiRte_TestEngine_EIRV_TestEngine_Status;
  SBTLwiRte_PocketDataType luc_UARTRequest;
  SBTLwiRte_PocketDataType luc_Response;
  kvo_SBTLwiRte_ClearBuffer(luc_UARTRequest, SBTLWIRTE_POCKET_SIZE);
  kvo_SBTLwiRte_ClearBuffer(luc_Response, SBTLWIRTE_POCKET_SIZE);
  status = 0u;

  if (Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Req_Tester_Req_Resp(luc_UARTRequest) != RTE_E_OK) {
    status = kErrorFlag;
  } else {
    SBTLwiRte_PocketDataType luc_Pocket;
    kvo_SBTLwiRte_ClearBuffer(luc_Pocket, SBTLWIRTE_POCKET_SIZE);
    for (uint8 i = 0u; i < kPocketBytes; ++i) luc_Pocket[i] = luc_UARTRequest[i + 1u];
    if (!Dispatch(luc_UARTRequest[0], luc_Pocket)) status = kErrorFlag;

    if (Rte_Read_kvo_SBTLwiRte_TestEngine_RP_TestEngine_Resp_User_Resp(luc_Response) != RTE_E_OK ||
        luc_Response[0] == kErrorFlag) {
      status = kErrorFlag;
    }
  }
  luc_Response[0] = (status != 0u) ? kErrorFlag : 0u;
  (void)Rte_Write_kvo_SBTLwiRte_TestEngine_PP_Tester_Req_Resp_Tester_Req_Resp(luc_Response);
}

void RE_kvo_SBTLwiRte_TestEngine_10ms(void) { kvo_SBTLwiRte_DoIP_Client_10ms(); }

void RE_kvo_SBTLwiRte_CmdTrigger_Resp(void) {
  uint8& status = Rte_Irv_kvo_SBTLwiRte_CmdTrigger_EIRV_CmdTrigger_Status;
  status = 0u;
  kvo_SBTLwiRte_ClearBuffer(Guc_TestEngineResponse, SBTLWIRTE_POCKET_SIZE);
  if (Rte_Read_kvo_SBTLwiRte_CmdTrigger_RP_CmdTrigger_Resp_Tester_Req_Resp(Guc_TestEngineResponse) != RTE_E_OK) {
    status = kErrorFlag;
  }
  if (status != 0u) {
    kvo_SBTLwiRte_Return = kvoCObt_TCFailed_e;
  } else if (Guc_TestEngineResponse[0] == 0u) {
    kvo_SBTLwiRte_Return = kvoCObt_TCPassed_e;
  } else if (Guc_TestEngineResponse[0] == kErrorFlag) {
    kvo_SBTLwiRte_Return = kvoCObt_TCFailed_e;
  }
}

void kvo_SBTLwiRte_Action(uint8 kvoC_Obt_I_IteratorTestBuffer_u8) {
  kvo_SBTLwiRte_ITF_Return_e = kvoCObt_TCQueued_e;
  kvo_SBTLwiRte_Return = kvoCObt_TCQueued_e;
  SBTLwiRte_PocketDataType request;
  kvo_SBTLwiRte_ClearBuffer(request, SBTLWIRTE_POCKET_SIZE);
  kvoCObt_GetVariableParameter(kvoC_Obt_I_IteratorTestBuffer_u8, kReturnBytes, request);
  (void)Rte_Write_kvo_SBTLwiRte_CmdTrigger_PP_CmdTrigger_Req_Tester_Req_Resp(request);
}

kvoC_Obt_TestResult kvo_SBTLwiRte_Evaluation(uint8 kvoC_Obt_I_IteratorTestBuffer_u8) {
  kvoCObt_SetVariableParameter(kvoC_Obt_I_IteratorTestBuffer_u8, kReturnBytes, Guc_TestEngineResponse);
  if (kvo_SBTLwiRte_Return >= kvoCObt_TCPassed_e && kvo_SBTLwiRte_Return <= kvoCObt_TCQueued_e) {
    kvo_SBTLwiRte_ITF_Return_e = static_cast<kvoC_Obt_TestResult>(kvo_SBTLwiRte_Return);
  }
  return kvo_SBTLwiRte_ITF_Return_e;
}

}  // extern "C"
