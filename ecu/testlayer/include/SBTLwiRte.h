// The test engine on the RTE: test case 0 hands a 16-byte tester request
// through the command trigger to the engine, which runs the client its byte
// 0 names and returns the client's answer; the buffer-clearing helper of
// the test components and the clients' table.
#pragma once

#include "Std_Types.h"
#include "kvoCObt.h"

#define SBTLWIRTE_POCKET_SIZE 16u

// The test clients: X(client id, runnable, response writer's port)
#define SBTLWIRTE_CLIENTS(X)                                                          \
  X(1, RE_kvo_SBTLwiRte_ComM_Client_Support, ComM_Client_PP_ComM_Client_Resp)         \
  X(2, RE_kvo_SBTLwiRte_Can_Client_Support, Can_Client_PP_Can_Client_Resp)            \
  X(3, RE_kvo_SBTLwiRte_NvM_Client_Support, NvM_Client_PP_NvM_Client_Resp)            \
  X(4, RE_kvo_SBTLwiRte_Dem_Client_Support, Dem_Client_PP_Dem_Client_Resp)            \
  X(5, RE_kvo_SBTLwiRte_Dcm_Client_support, Dcm_Client_PP_Dcm_Client_Resp)            \
  X(6, RE_kvo_SBTLwiRte_BswM_Client_Support, BswM_Client_PP_BswM_Client_Resp)         \
  X(7, RE_kvo_SBTLwiRte_Fr_Client_Support, Fr_Client_PP_Fr_Client_Resp)               \
  X(9, RE_kvo_SBTLwiRte_EcuM_Client_Support, EcuM_Client_PP_EcuM_Client_User_Resp)    \
  X(10, RE_kvo_SBTLwiRte_FiM_Client_Support, FiM_Client_PP_FiM_Client_Resp)           \
  X(11, RE_kvo_SBTLwiRte_Lin_Client_Support, Lin_Client_PP_Lin_Client_Resp)           \
  X(12, RE_kvo_SBTLwiRte_Eth_Client_Support, Eth_Client_PP_Eth_Client_Resp)           \
  X(13, RE_kvo_SBTLwiRte_Dlt_Client_Support, Dlt_Client_PP_Dlt_Client_Resp)           \
  X(14, RE_kvo_SBTLwiRte_LinTp_Client_Support, LinTp_Client_PP_LinTp_Client_Resp)     \
  X(15, RE_kvo_SBTLwiRte_IpduM_Client_Support, IpduM_Client_PP_IpduM_Client_Resp)     \
  X(16, RE_kvo_SBTLwiRte_DoIP_Client_support, DoIP_Client_PP_DoIP_Client_Resp)        \
  X(17, RE_kvo_SBTLwiRte_SD_Client_Support, SD_Client_PP_SD_Client_Resp)              \
  X(19, RE_kvo_SBTLwiRte_GTS_Slave_Client_Support, GTS_Slave_Client_PP_GTS_Slave_Client_Resp)

extern "C" {
// Status flags of the engine and the command trigger (1 = error).
extern uint8 Rte_Irv_kvo_SBTLwiRte_TestEngine_EIRV_TestEngine_Status;
extern uint8 Rte_Irv_kvo_SBTLwiRte_CmdTrigger_EIRV_CmdTrigger_Status;
// The last tester response the command trigger received and its verdict:
// 3 while none has arrived, 1 error flag 0, 2 error flag 1 or a failed read.
extern uint8 Guc_TestEngineResponse[SBTLWIRTE_POCKET_SIZE];
extern uint8 kvo_SBTLwiRte_Return;
extern kvoC_Obt_TestResult kvo_SBTLwiRte_ITF_Return_e;

void RE_kvo_SBTLwiRte_TestEngine_Req(void);
void RE_kvo_SBTLwiRte_TestEngine_10ms(void);
// The DoIP test client's part of the engine's 10 ms runnable: on a new
// start, makes again the tool's switch-on of the activation line that the
// ECU reset carried.
void kvo_SBTLwiRte_DoIP_Client_10ms(void);
void RE_kvo_SBTLwiRte_CmdTrigger_Resp(void);
void kvo_SBTLwiRte_Action(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);
kvoC_Obt_TestResult kvo_SBTLwiRte_Evaluation(uint8 kvoC_Obt_I_IteratorTestBuffer_u8);
void kvo_SBTLwiRte_ClearBuffer(uint8* luc_buffer_pu8, uint8 luc_buffer_length_u8);

#define SBTLWIRTE_DECLARE_CLIENT(id, runnable, port) void runnable(uint8* Client_PocketDataType);
SBTLWIRTE_CLIENTS(SBTLWIRTE_DECLARE_CLIENT)
#undef SBTLWIRTE_DECLARE_CLIENT

// Adapter.
void SBTLwiRte_Init(void);

// Stubs behind the diagnostic event manager's test configuration.
uint8 SysDemTest_EnvDataGenerator(void);
void SBTLwiRte_Dem_DemReadVehicleSpeed__GENERATE_DATA(void);
}

// The client convention around one sub-command: clears the 16-byte
// response, sets the status to 1, hands `serve` the sub-command, the
// arguments (pocket byte 1 on) and response byte 1 on, sets the status to 0
// when it returns true, and writes the response with the error flag.
template <typename Serve>
inline void SBTLwiRte_ClientAnswer(const uint8* pocket, uint8& status, Std_ReturnType (*write)(const uint8*),
                                   Serve serve) {
  uint8 response[SBTLWIRTE_POCKET_SIZE];
  kvo_SBTLwiRte_ClearBuffer(response, SBTLWIRTE_POCKET_SIZE);
  status = 1u;
  if (serve(pocket[0], &pocket[1], &response[1])) {
    status = 0u;
  }
  response[0] = (status != 0u) ? 1u : 0u;
  (void)write(response);
}
