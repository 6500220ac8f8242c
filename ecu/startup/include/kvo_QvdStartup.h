// The project's start-up steps, called from the ECU state manager's
// initialisation lists, and its 10 ms integration step.
#pragma once

#include "ComM_Types.h"
#include "Std_Types.h"

typedef struct {
  uint8 dummy;
} kvo_Ots_ConfigType;

extern "C" {
void kvo_QvdStartup_InitSystemTimer(void);
void kvo_QvdStartup_ActivatePeripherals(void);
// Ethernet transceiver pins: a reset pulse and the pin modes.
void CustRH850Lan8700EthTrcvCfg_Setup(void);
// DIO outputs of the communication stack.
void NORVA_StackInit(void);
// Starts the communication stack: the I-PDU groups and operation cycle 0.
void kvo_QvdStartup_InitComstack(void);
void kvo_Ots_Init(const kvo_Ots_ConfigType* config_pcst);
// Starts time synchronisation: transmission on, global time 0 on time base 0.
void kvo_timeSyn_startup_Setup(void);
void qx_tim_Init(void);
void qx_tim_InitECLK(void);
void qx_tim_InitTimerUnit(void);
// Mode requests to the mode manager and the communication manager during
// start-up; run by the 10 ms task.
void NORVA_ComM_ModeChange(void);

// State of the integration step.
extern uint32 ComM_CyclicTask_u32;
extern ComM_ModeType ComM_Mode_0;
extern boolean IpduGroup_Activated;
extern boolean IpduGroup_Activated1;
extern Std_ReturnType returnvalue;
extern uint8 IpduGroup_Activated2;
}
