// The pin-function families of the DIO and ADC drivers and their virtual
// implementations. A function reports the playback value instead of its own
// while it is in playback (Port_Playback.h).
#pragma once

#include "Port_PinModel.h"

// A digital channel: bit 0 of the playback value in playback.
class Dio_PinFunction : public Port_PinFunction {
 public:
  using Port_PinFunction::Port_PinFunction;
  virtual void SetChannelValue(int value) = 0;
  virtual int GetRawChannelValue() = 0;
  virtual void Commit() = 0;
  // The injection path: writes inputs too.
  virtual void SetTestValue(int) {}
  int GetChannelValue() { return InPlayback() ? static_cast<int>(m_PlaybackValue & 1u) : GetRawChannelValue(); }
};

// Bound to a pin in DIO mode and in the modes without a function of their own.
class VirtualDioPin : public Dio_PinFunction {
 public:
  VirtualDioPin(Port_Pin* pin, Port_PinType hwPinId, const char* name) : Dio_PinFunction(hwPinId, name), m_Pin(pin) {}
  void SetInitialLevel(Port_PinLevelType level) override { m_Value = level == PORT_PIN_LEVEL_HIGH ? 1 : 0; }
  const char* TestInfo() override;
  // Ignored while the pin is an input.
  void SetChannelValue(int value) override;
  int GetRawChannelValue() override { return m_Value; }
  void Commit() override {}
  void SetTestValue(int value) override { m_Value = value; }

 private:
  Port_Pin* m_Pin;
  int m_Value = 0;
  char m_Info[32] = {};
};

// An analogue channel: the full playback value in playback.
class Adc_PinFunction : public Port_PinFunction {
 public:
  using Port_PinFunction::Port_PinFunction;
  virtual int GetRawChannelValue() = 0;
  virtual unsigned Bits() = 0;
  virtual void SetTestValue(int) {}
  int GetChannelValue() { return InPlayback() ? static_cast<int>(m_PlaybackValue) : GetRawChannelValue(); }
};

// Bound to a pin in ADC mode; it keeps no reference to its pin.
class VirtualAdcPin : public Adc_PinFunction {
 public:
  VirtualAdcPin(Port_PinType hwPinId, const char* name) : Adc_PinFunction(hwPinId, name) {}
  const char* TestInfo() override;
  int GetRawChannelValue() override { return m_TestValue; }
  unsigned Bits() override { return 16u; }
  void SetTestValue(int value) override { m_TestValue = value; }

 private:
  int m_TestValue = 0;
  char m_Info[32] = {};
};
