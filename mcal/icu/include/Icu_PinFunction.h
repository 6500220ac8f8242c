// The input-capture function of a pin in ICU mode: it turns pin levels, each
// stamped with a tick time, into edge detection, edge counts, time stamps
// and signal measurements, and reports to the driver side's callback. Time
// stamps come from one tick source shared by every ICU function.
#pragma once

#include "Port_PinModel.h"

typedef enum : uint32 { ICU_HWP_PIN_LOW = 0, ICU_HWP_PIN_HIGH = 1 } Icu_Hwp_ChannelValueType;
typedef enum : uint32 { ICU_HWP_RISING_EDGE = 0, ICU_HWP_FALLING_EDGE = 1, ICU_HWP_BOTH_EDGES = 2 } Icu_Hwp_ActivationType;
typedef enum : uint32 {
  ICU_HWP_MODE_SIGNAL_EDGE_DETECT = 0,
  ICU_HWP_MODE_SIGNAL_MEASUREMENT = 1,
  ICU_HWP_MODE_TIMESTAMP = 2,
  ICU_HWP_MODE_EDGE_COUNTER = 3
} Icu_Hwp_MeasurementModeType;
typedef enum : uint32 {
  ICU_HWP_LOW_TIME = 0,
  ICU_HWP_HIGH_TIME = 1,
  ICU_HWP_ACTIVE_TIME = 2,
  ICU_HWP_PERIOD_TIME = 3,
  ICU_HWP_DUTY_CYCLE = 4
} Icu_Hwp_SignalMeasurementPropertyType;
typedef enum : uint32 { ICU_HWP_MODE_NORMAL = 0, ICU_HWP_MODE_SLEEP = 1 } Icu_Hwp_ModeType;
typedef enum : uint32 { ICU_HWP_IDLE = 0, ICU_HWP_ACTIVE = 1 } Icu_Hwp_InputStateType;
typedef enum : uint32 { NO_EDGE_FOUND = 0, FALLING_EDGE = 1, RISING_EDGE = 2 } Icu_Hwp_Edge;

// The channel record shared with the driver side.
struct Icu_Hwp_ConfigType {
  boolean wakeup_capable;
  boolean enable_edge_count;
  boolean enable_signal_measurement;
  boolean enable_edge_detection;
  boolean wakeup_detected;
  boolean IsIcuBusy;
  Icu_Hwp_MeasurementModeType measurement_mode;
  Icu_Hwp_SignalMeasurementPropertyType signal_property;
  Icu_Hwp_ActivationType activation_type;
  Icu_Hwp_ChannelValueType value;
  Icu_Hwp_InputStateType state;
  Icu_Hwp_ModeType mode;
  uint32 edge_count;
  uint32 active_time;
  uint32 period_time;
  uint32 time_stamp;
  uint32 elapsed_time;
  uint32 id;
  uint32 index;
};

typedef void (*Icu_Hwp_Callback)(Icu_Hwp_ConfigType* channel, uint32 index, boolean notification, boolean wakeup);

class Icu_PinFunction : public Port_PinFunction {
 public:
  Icu_PinFunction(Port_PinType hwPinId, const char* name);

  virtual void SetChannelValue(Icu_Hwp_ChannelValueType channel_val) = 0;
  virtual void SetChannelValue(Icu_Hwp_ChannelValueType channel_val, uint32 time) = 0;
  virtual void Icu_UpdateTicksPerSecond(uint32 ticks_per_second) = 0;
  virtual uint32 GetIcuTickCount() = 0;
  virtual void IcuPinProcessing(bool enable) = 0;

  // A new pin level with its tick time.
  void SetValue(Icu_Hwp_ChannelValueType channel_val, uint32 time);
  void GetChannelValue(Icu_Hwp_ChannelValueType* channel_val) const { *channel_val = m_CurrentChannelValue; }
  // Stores the callback and, when hwp_config is given, its measurement
  // mode, activation, id, index, state, signal property and wakeup capability.
  void Configure(Icu_Hwp_Callback callback, const Icu_Hwp_ConfigType* hwp_config);
  void EdgeCount(boolean do_count) { m_InternalData.enable_edge_count = do_count; }
  void EdgeDetection(boolean do_edge_detection) { m_InternalData.enable_edge_detection = do_edge_detection; }
  void SignalMeasurement(boolean do_measurement) { m_InternalData.enable_signal_measurement = do_measurement; }
  void SetMode(Icu_Hwp_ModeType mode) { m_InternalData.mode = mode; }
  // Sets the activation and starts the measurements over.
  void ActivationType(Icu_Hwp_ActivationType activation);
  void ResetElapsedTime() { m_InternalData.elapsed_time = 0; }
  void ResetEdgeCount() { m_InternalData.edge_count = 0; }
  void SetMaxEdgeCountVal() { m_InternalData.edge_count = 0xFFFFFFFFu; }
  void ResetDutyCycle() {
    m_InternalData.active_time = 0;
    m_InternalData.period_time = 0;
  }
  // fromAction true: the state as it is; otherwise an active state is
  // reported once and then reads idle.
  Icu_Hwp_InputStateType GetState(boolean fromAction);
  void SetState(Icu_Hwp_InputStateType state) { m_InternalData.state = state; }
  Icu_Hwp_ConfigType* GetInternalHwpState() { return &m_InternalData; }

  // (current − previous) in ticks, wrapping at 2^31.
  static uint32 TimeDifference(uint32 previous, uint32 current) { return (current - previous) & 0x7FFFFFFFu; }

 protected:
  Icu_Hwp_ChannelValueType m_CurrentChannelValue = ICU_HWP_PIN_LOW;
  Icu_Hwp_ChannelValueType m_PreviousChannelValue = ICU_HWP_PIN_LOW;
  Icu_Hwp_ConfigType m_InternalData{};
  Icu_Hwp_Callback m_Callback = nullptr;
  bool m_RisingEdge = false;
  bool m_UpdateTime = false;
  bool m_FallingEdge = false;
  bool m_WakeupFlag = false;
  bool m_NotifyFlag = false;
  uint32 m_PreviousRisingEdgeTime = 0;
  uint32 m_PreviousFallingEdgeTime = 0;
  uint32 m_RisingEdgeTime = 0;
  uint32 m_FallingEdgeTime = 0;
  Icu_Hwp_Edge m_EdgeCurrent = NO_EDGE_FOUND;
  Icu_Hwp_Edge m_EdgePrevious = NO_EDGE_FOUND;
  Icu_Hwp_Edge m_Edge2ndPrevious = NO_EDGE_FOUND;
  Icu_Hwp_Edge m_StartEdge = NO_EDGE_FOUND;
  uint32 m_ActiveTime = 0;

 private:
  void ResetTimeParameters();
  bool IsConfiguredEdge() const;
  void Measure(uint32 time);
  void RecordEdge(uint32 time);
  void ComputeMeasurement();
  void Publish();
};

// The function of a pin in ICU mode; its times come from the shared tick source.
class VirtualIcuPin : public Icu_PinFunction {
 public:
  VirtualIcuPin(Port_Pin* pin, Port_PinType hwPinId, const char* name);
  void SetChannelValue(Icu_Hwp_ChannelValueType channel_val) override;
  void SetChannelValue(Icu_Hwp_ChannelValueType, uint32) override {}
  // Replaces the shared tick source (for every ICU function) by one at this rate.
  void Icu_UpdateTicksPerSecond(uint32 ticks_per_second) override;
  uint32 GetIcuTickCount() override;
  void IcuPinProcessing(bool) override {}

 private:
  Port_Pin* m_Pin;
};

// The shared tick source's default rate.
constexpr uint32 kIcu_DefaultTicksPerSecond = 10000u;
