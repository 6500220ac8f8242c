// On-board test: the request/response exchange with the tool, the test-case
// buffer of 24 slots, the controller that runs the loaded test cases and the
// parameter services the test cases use.
#pragma once

#include "Std_Types.h"

#define KVOCOBT_I_RXTXBUFFER_SIZE 23u
#define KVOCOBT_I_TESTBUFFER_SIZE 24u
#define KVOCOBT_CFG_REGISTER_SIZE 25u
#define KVOCOBT_I_PARAMETER_SIZE 16u

// Status byte of the exchange.
#define KVOCOBT_I_STATUS_PENDING 0xFFu
#define KVOCOBT_I_STATUS_ANSWERED 0xAAu

typedef enum {
  kvoCObt_TCPassed_e = 1,
  kvoCObt_TCFailed_e = 2,
  kvoCObt_TCQueued_e = 3,
  kvoCObt_TCStopped_e = 4
} kvoC_Obt_TestResult;

typedef enum {
  kvoCObt_StartUP_e = 0,
  TASK_1ms_e = 1,
  TASK_5ms_e = 2,
  TASK_10ms_e = 3,
  TASK_20ms_e = 4,
  TASK_40ms_e = 5,
  TASK_50ms_e = 6,
  TASK_100ms_e = 7,
  TASK_120ms_e = 8,
  TASK_150ms_e = 9
} kvoCObt_TaskTypes;

// Slot states; a zeroed slot is Free.
typedef enum {
  kvoCObt_I_Free_e = 0,
  kvoCObt_I_NotRun_e,
  kvoCObt_I_Running_e,
  kvoCObt_I_Evaluation_e,
  kvoCObt_I_Finished_e,
  kvoCObt_I_Stopped_e,
  kvoCObt_I_Reset_e
} kvoC_Obt_I_TestCaseState;

typedef void (*kvoCObt_ActionFunction)(uint8 slot);
typedef kvoC_Obt_TestResult (*kvoCObt_EvalFunction)(uint8 slot);

typedef struct {
  uint16 TestCaseID_u16;
  sint16 DeadlockCondition_s16;
  kvoCObt_ActionFunction ActionFunction_pfct;
  kvoCObt_EvalFunction EvalFunction_pfct;
  kvoCObt_TaskTypes Task_en;
} kvoC_Obt_I_TestCaseRegisterItem;

typedef struct {
  kvoC_Obt_I_TestCaseRegisterItem RegisterItem_st;
  uint8 Parameter_au8[KVOCOBT_I_PARAMETER_SIZE];
  uint8 TestCaseParaDLC_u8;
  kvoC_Obt_TestResult ResultFlag_en;
  kvoC_Obt_I_TestCaseState State_en;
} kvoC_Obt_I_TestCaseBufferItem;

extern "C" {
// The exchange buffer and its status; the on-board test device owns their
// one definition and writes them for the tool.
extern uint8 kvoCObt_I_RxTxBuffer_au8[KVOCOBT_I_RXTXBUFFER_SIZE];
extern uint8 kvoCObt_I_RxTxBufferStatus_u8;

extern boolean kvoCObt_I_ResetFlag_b;
extern kvoC_Obt_I_TestCaseBufferItem kvoCObt_I_TestBuffer_ast[KVOCOBT_I_TESTBUFFER_SIZE];
extern const kvoC_Obt_I_TestCaseRegisterItem kvoCObt_Cfg_TestCaseRegister_ast[KVOCOBT_CFG_REGISTER_SIZE];

// Communication manager, once per 10 ms pass before the controller.
void kvoCObt_ComManager(void);
uint16 kvoCObt_I_GetTestID_u16(void);
void kvoCObt_I_RequestStart(void);
void kvoCObt_I_RequestStop(void);
void kvoCObt_I_RequestStatusGetResultOfTestID(void);
void kvoCObt_I_RequestReset(void);
void kvoCObt_I_SendNegativeResponse(uint8 errorCode_u8);
boolean kvoCObt_I_CheckTestCaseBufferIfReset(void);

// Controller.
void kvoCObt_Controller(kvoCObt_TaskTypes Task_en);
void kvoCObt_Controller_10ms(void);

// Parameter services of the test cases; a position above 23 is ignored,
// and no more than the 16 parameter bytes are ever copied.
void kvoCObt_GetVariableParameter(uint8 Position_u8, uint8 NoofBytes_u8, uint8* parameterbyte_au8);
void kvoCObt_SetVariableParameter(uint8 Position_u8, uint8 NoofBytes_u8, const uint8* parameterbyte_au8);
void kvoCObt_GetParameter(uint8 Position_u8, uint8* first, uint8* second, uint8* third);
void kvoCObt_SetReturnParams(uint8 Position_u8, const uint8* first, const uint8* second);
void kvoCObt_DeadLockDec(uint8 Position_u8, uint8 value_u8);
}
