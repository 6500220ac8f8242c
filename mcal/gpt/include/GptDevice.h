// The GPT devices: "Gpt" (driver mode and development errors) and one
// device per configured channel ("GptChannelConfiguration_0" to "_3"), which
// owns the channel's interval timer on the master clock.
#pragma once

#include "Gpt.h"
#include "Mcal_Device.h"
#include "woboSystemClock.h"

// Counts timer ticks of _ms_per_tick master-clock milliseconds each while
// subscribed to the master clock; calls its callback when the value reaches
// the limit. A continuous timer then spends one timer tick at 0.
class GptIntervalTimer : public woboSystemClockSubscriber {
 public:
  class ICallback {
   public:
    virtual ~ICallback() = default;
    virtual void Call() = 0;
  };

  GptIntervalTimer(ICallback* callback, woboUInt msPerTick);
  ~GptIntervalTimer() override;
  void Tick() override;

  void SetLimitAndValue(woboUInt limit, woboUInt value);
  void SetMode(bool singleShot);
  void Start();
  void Stop();
  woboUInt CurrentValue() const { return _current_tick; }
  // Needs _current_tick to be no greater than _limit_tick, since the difference is unsigned: limit
  // 10 at tick 4 gives 6, while a tick past the limit would wrap to a huge number.
  woboUInt RemainingValue() const { return _limit_tick - _current_tick; }
  woboUInt Limit() const { return _limit_tick; }
  woboUInt Wrapped() const { return _wrapped; }
  bool Running() const { return _running; }

 private:
  ICallback* _callback;
  woboUInt _ms_per_tick;
  woboUInt _ms_until_tick;
  volatile woboUInt _current_tick = 0;
  // Until a limit is set, RemainingValue() on a new timer gives this whole 32-bit maximum, not 0.
  volatile woboUInt _limit_tick = 0xFFFFFFFFu;
  volatile woboUInt _wrapped = 0;
  volatile bool _single_shot = false;
  volatile bool _running = false;
};

class GptChannelDevice;

// Adapter between the timer, which knows only ICallback, and the channel device. It holds a plain
// pointer and does not own the device.
class GptCallback : public GptIntervalTimer::ICallback {
 public:
  explicit GptCallback(GptChannelDevice* dev) : _dev(dev) {}
  void Call() override;

 private:
  GptChannelDevice* _dev;
};

class GptChannelDevice : public Mcal_ChildDevice {
 public:
  GptChannelDevice(const char* name, Gpt_ChannelType channelId, woboDevID parent, Gpt_DriverModeType* mode);
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void Initialize(const Gpt_ChannelConfigType* row, Gpt_ChannelStateType* state);
  void Teardown();
  // Gpt_Impl_StartTimer passes 0 as start and has already refused a zero target and a running
  // channel.
  void StartTimer(Gpt_ValueType start, Gpt_ValueType target);
  void StopTimer();
  void TimerExpiredCallback();
  void IrqHandler();
  void SetNotify(bool on);
  void SetWakeup(bool on);

  Gpt_ChannelType ChannelId() const { return m_ChannelId; }
  const Gpt_ChannelConfigType* Config() const { return m_Config; }
  // The services in Gpt.cpp test only Config() before they dereference this pointer, so a timer
  // has to exist whenever a configuration is set.
  GptIntervalTimer* Timer() const { return m_Timer; }
  // The state lives in a slot handed over by Initialize, so a device without a slot reads as
  // UNKNOWN and is never taken for running.
  Gpt_ChannelStateType State() const { return m_State != nullptr ? *m_State : GPT_CHANNEL_STATE_UNKNOWN; }
  // The runtime switch set through SetWakeup. The WakeupEnabled flag in the configuration row is
  // separate: it says whether this switch may be changed at all.
  bool WakeupEnabled() const { return m_WakeupEnabled; }

  woboErrType StartAction(const woboAction& action);
  woboErrType StopAction(const woboAction& action);
  woboErrType NotificationAction(const woboAction& action);
  woboErrType WakeupAction(const woboAction& action);
  woboErrType ValueAction(const woboAction& action);
  woboErrType TargetAction(const woboAction& action);
  woboErrType StatusEvent(woboEvent& event);
  woboErrType NotificationEvent(woboEvent& event);
  woboErrType WakeupEvent(woboEvent& event);
  woboErrType ValueEvent(woboEvent& event);
  woboErrType TargetEvent(woboEvent& event);

 private:
  Gpt_ChannelType m_ChannelId;
  // Passing this before the device is fully built is fine because GptCallback's constructor merely
  // stores it. A copied device would carry a callback that still points at the original.
  GptCallback m_Callback{this};
  const Gpt_ChannelConfigType* m_Config = nullptr;
  GptIntervalTimer* m_Timer = nullptr;
  bool m_NotifyEnabled = false;
  bool m_WakeupEnabled = false;
  volatile bool m_TimerExpired = false;
  bool m_WakeupOccured = false;
  Gpt_ValueType m_TargetValue = 0;
  Gpt_DriverModeType* m_Mode;
  Gpt_ChannelStateType* m_State = nullptr;
};

class GptDevice : public VirtualDevice {
 public:
  static constexpr unsigned kChannels = GPT_CHANNEL_COUNT;

  GptDevice();
  ~GptDevice() override;
  void GetDeviceInfo(OptList& info) override;
  void GetDeviceActions(ActionList& actions) override;
  void GetDeviceEvents(EventList& events) override;

  void ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction);
  // Carries no value itself, so the driver mode has to be written before this call.
  void RaiseMode() { Raise(&GptDevice::ModeEvent); }
  // The channel device of a channel id, or null.
  GptChannelDevice* GetChannel(Gpt_ChannelType channel);
  // Takes a slot number, not a channel id; use GetChannel for ids. Callers must handle null, which
  // comes back for an index of 4 or more and for an empty slot.
  GptChannelDevice* ChannelAt(unsigned i) { return i < kChannels ? m_Channels[i] : nullptr; }

  woboErrType ModeAction(const woboAction& action);
  woboErrType ModeEvent(woboEvent& event);
  woboErrType DetEvent(woboEvent& event);

 private:
  woboUInt m_DetInstance = 0;
  woboUInt m_DetApi = 0;
  woboUInt m_DetError = 0;
  Gpt_DriverModeType* m_Mode;
  unsigned m_ChannelCount = kChannels;
  GptChannelDevice* m_Channels[kChannels] = {};
};

extern GptDevice Gpt;
extern Gpt_DriverModeType Gpt_DriverMode;
