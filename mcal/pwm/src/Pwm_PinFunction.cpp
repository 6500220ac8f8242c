#include "Pwm_PinFunction.h"

void VirtualPwmPin::SetOutputState(Pwm_Hwp_OutputStateType state, uint16 setDutyCycle) {
  Pwm_CheckData.dutycycle = setDutyCycle;
  // Through the virtual slot: a subclass sees the state change.
  this->SetOutputState(state);
}
