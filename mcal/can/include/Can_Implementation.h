// The CAN driver's implementation: every service's checks and work, the
// driver state, the main functions and the target of the hardware up-calls.
// The services forward here with fromAction FALSE; the device actions call
// the same functions with fromAction TRUE, so that a development error they
// cause shows only in the device's "DET" event.
#pragma once

#include "Can.h"
#include "Can_Hw.h"

typedef struct {
  // Pending events for the main functions.
  volatile bool started;
  volatile bool stopped;
  volatile bool sleeping;
  volatile bool busoff;
  volatile bool wakeup;
  // A wake-up was reported since the last sleep request.
  volatile bool has_wokenup;
  // Set by tools.
  volatile boolean drop_write;
  volatile boolean drop_receive;
  volatile uint32 disableinterruptcount;
  volatile Can_Hwp_Event state;  // RUNNING, STOPPED or SLEEPING
  volatile bool awaiting_completion;
} Can_ChannelStateType;

// One mailbox per hardware object handle: the last received frame or the
// last transmit result.
typedef struct {
  volatile bool inuse;
  Can_Hwp_Frame rxFrame;
  volatile uint16 rxHandle;
  Can_Hwp_Frame txFrame;
  volatile bool txcancel;
  volatile bool deterror;  // a received frame was lost
} Can_HwobjStateType;

// Driver state.
extern const Can_ConfigType* Can_CurrentConfigData;
extern volatile Can_DriverStatus Can_DriverState;
extern Can_Hw** Can_ChannelHw;
extern Can_ChannelStateType* Can_ChannelState;
extern uint16 Can_hwobj_maxcount;
extern Can_HwobjStateType* Can_HwobjState;

void Can_Init_helper(const Can_ConfigType* configData);
void Can_InitController_helper(uint8 controller, const Can_ControllerBaudrateConfigType* config);
Can_ReturnType Can_SetControllerMode_helper(uint8 controller, Can_StateTransitionType transition, boolean fromAction);
void Can_DisableControllerInterrupts_helper(uint8 controller);
void Can_EnableControllerInterrupts_helper(uint8 controller);
Can_ReturnType Can_Write_helper(Can_HwHandleType hth, const Can_PduType* pduInfo, boolean txConfirmFlag,
                                boolean fromAction);
void Can_GetVersionInfo_helper(Std_VersionInfoType* versionInfo);
Can_ReturnType Can_CheckWakeup_helper(uint8 controller);
Std_ReturnType Can_ChangeBaudrate_helper(uint8 controller, uint16 value, uint8 apiId);
Std_ReturnType Can_CheckBaudrate_helper(uint8 controller, uint16 baudrate);

void Can_MainFunction_Write_helper(boolean fromIsr);
void Can_MainFunction_Read_helper(boolean fromIsr);
void Can_MainFunction_BusOff_helper(boolean fromIsr);
void Can_MainFunction_Wakeup_helper(boolean fromIsr);
void Can_MainFunction_Mode_helper(void);
// The interrupt entry's work: bus-off, wake-up, read and write for the parts
// of the controllers processed by interrupt. No vector is raised for it.
void Can_Isr_handler(void);

// Operations for tools and devices.
Std_ReturnType Can_Force_Wakeup(uint8 controller);
Std_ReturnType Can_Force_Busoff(uint8 controller);
Std_ReturnType Can_Enable_Transmit_Processing_helper(uint8 controller, boolean enable);
void Can_Drop_Write_Action_helper(uint8 index, boolean dropWrite);
void Can_Drop_Receive_Action_helper(uint8 index, boolean dropReceive);
Can_ReturnType Can_Inject_Write_helper(uint8 index, Can_HwHandleType hth, const Can_PduType* pduInfo,
                                       boolean txConfirmFlag, boolean fromAction);
void Can_Inject_Rxaction_helper(uint8 index, Can_HwHandleType handle, const Can_Hwp_Frame* frame);
// Whether the receive mailbox of a handle holds a frame the read main
// function has not taken yet (FALSE before initialisation). Under VECUAutoLock.
boolean Can_Rx_Mailbox_Full(Can_HwHandleType handle);

// Reports a development error (module 80): "DET" event always, the tracer
// only when fromAction is FALSE. Always E_NOT_OK.
Std_ReturnType Can_DETError(uint8 instanceId, uint8 apiId, uint8 errorId, boolean fromAction);

// Target of the hardware up-calls.
void Can_Callback(uint32 index, Can_Hwp_Event event, Can_HwHandleType handle, Can_Hwp_Frame* frame);
