// The CAN driver's services: each forwards to its implementation function,
// as a call from the basic software (fromAction FALSE).
#include "Can.h"

#include "Can_Implementation.h"

extern "C" {

void Can_Init(const Can_ConfigType* Config) { Can_Init_helper(Config); }
// The FALSE here is fromIsr, not fromAction: it marks a cyclic main function call, as in the read,
// bus-off and wake-up functions below.
void Can_MainFunction_Write(void) { Can_MainFunction_Write_helper(FALSE); }
void Can_InitController(uint8 Controller, const Can_ControllerBaudrateConfigType* Config) {
  Can_InitController_helper(Controller, Config);
}
// With FALSE a development error also reaches the tracer; the InjectState action passes TRUE to
// the same helper.
Can_ReturnType Can_SetControllerMode(uint8 Controller, Can_StateTransitionType Transition) {
  return Can_SetControllerMode_helper(Controller, Transition, FALSE);
}
void Can_DisableControllerInterrupts(uint8 Controller) { Can_DisableControllerInterrupts_helper(Controller); }
void Can_EnableControllerInterrupts(uint8 Controller) { Can_EnableControllerInterrupts_helper(Controller); }
// TRUE requests the transmit confirmation, which an injected write leaves to the tool's payload;
// FALSE makes the Write event's source Api.
Can_ReturnType Can_Write(Can_HwHandleType Hth, const Can_PduType* PduInfo) {
  return Can_Write_helper(Hth, PduInfo, TRUE, FALSE);
}
// Each pass also lets a waiting bus frame into each emptied mailbox, so three frames queued for
// one object need three calls.
void Can_MainFunction_Read(void) { Can_MainFunction_Read_helper(FALSE); }
void Can_MainFunction_BusOff(void) { Can_MainFunction_BusOff_helper(FALSE); }
void Can_MainFunction_Wakeup(void) { Can_MainFunction_Wakeup_helper(FALSE); }
void Os_Entry_Can_IrqHandler(void) { Can_Isr_handler(); }
void Can_MainFunction_Mode(void) { Can_MainFunction_Mode_helper(); }
Std_ReturnType Can_ChangeBaudrate(uint8 Controller, uint16 Baudrate) {
  return Can_ChangeBaudrate_helper(Controller, Baudrate, CAN_SID_CHANGE_BAUDRATE);
}
Std_ReturnType Can_CheckBaudrate(uint8 Controller, uint16 Baudrate) {
  return Can_CheckBaudrate_helper(Controller, Baudrate);
}
// Shares its helper with Can_ChangeBaudrate; only the service id tells the two calls apart.
Std_ReturnType Can_SetBaudrate(uint8 Controller, uint16 BaudRateConfigID) {
  return Can_ChangeBaudrate_helper(Controller, BaudRateConfigID, CAN_SID_SET_BAUDRATE);
}
// Not supported by the simulated controllers.
Std_ReturnType Can_SetIcomConfiguration(uint8, IcomConfigIdType) { return E_OK; }

}  // extern "C"
