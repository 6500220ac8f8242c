// The pulse-width-modulation function of a pin in PWM mode: it holds the
// duty cycle, period, notification and output state that a PWM driver programs.
#pragma once

#include "Port_PinModel.h"

typedef enum { PWM_HWP_LOW = 0, PWM_HWP_HIGH = 1 } Pwm_Hwp_OutputStateType;

struct Pwm_hwInternalData {
  uint16 dutycycle;
  uint32 period;
  boolean notification;
  Pwm_Hwp_OutputStateType output_state;
};

// The interface a PWM driver works against, whatever kind of pin lies behind it.
class Pwm_PinFunction : public Port_PinFunction {
 public:
  using Port_PinFunction::Port_PinFunction;
  virtual void SetDutyCycle(uint16 duty_cycle) = 0;
  virtual void SetPeriod(uint32 period) = 0;
  virtual void Notification(boolean notify) = 0;
  virtual void SetOutputState(Pwm_Hwp_OutputStateType state) = 0;
  virtual void SetOutputState(Pwm_Hwp_OutputStateType state, uint16 setDutyCycle) = 0;
  virtual void GetOutputState(Pwm_Hwp_OutputStateType* state) = 0;
  virtual Pwm_hwInternalData* CheckInternalData() = 0;
  virtual void UpdatePeriodAndDuty(bool setDutyCycleAtEnd, bool setPeriodAtEnd) = 0;
  virtual void Deinit() = 0;
};

// Keeps what the driver programs and produces no waveform. The setters store their value as given,
// without a range check.
class VirtualPwmPin : public Pwm_PinFunction {
 public:
  VirtualPwmPin(Port_Pin* pin, Port_PinType hwPinId, const char* name) : Pwm_PinFunction(hwPinId, name), m_Pin(pin) {}
  void SetDutyCycle(uint16 duty_cycle) override { Pwm_CheckData.dutycycle = duty_cycle; }
  void SetPeriod(uint32 period) override { Pwm_CheckData.period = period; }
  void Notification(boolean notify) override { Pwm_CheckData.notification = notify; }
  void SetOutputState(Pwm_Hwp_OutputStateType state) override { Pwm_CheckData.output_state = state; }
  // Stores the duty cycle first and then calls the one-argument overload, so an override of that
  // one already finds the new duty cycle.
  void SetOutputState(Pwm_Hwp_OutputStateType state, uint16 setDutyCycle) override;
  // The pointer is written without a test, so it must not be null.
  void GetOutputState(Pwm_Hwp_OutputStateType* state) override { *state = Pwm_CheckData.output_state; }
  // Hands out the live record, not a copy: later setter calls show through the pointer.
  Pwm_hwInternalData* CheckInternalData() override { return &Pwm_CheckData; }
  // Nothing is left to do here, since the setters take effect at once.
  void UpdatePeriodAndDuty(bool, bool) override {}
  void Deinit() override {}
  Port_Pin* Pin() const { return m_Pin; }

 private:
  // A back reference that is not owned; the pin owns this function.
  Port_Pin* m_Pin;
  // Zeroed at creation, so the output starts at PWM_HWP_LOW with duty cycle and period 0.
  Pwm_hwInternalData Pwm_CheckData{};
};
