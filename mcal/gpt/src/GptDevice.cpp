/*
 * Simulates the AUTOSAR GPT driver as a virtual device with one child device per timer channel. A
 * channel needs Initialize before StartTimer; its interval timer then counts master-clock ticks up
 * to the target. Expiry runs in two steps: the clock tick reaches TimerExpiredCallback, which sets
 * a flag, and IrqHandler later consumes that flag and calls the configured notification function.
 * The Mode, Start, Stop, Notification and Wakeup actions go through the Gpt_Impl_ functions, while
 * Value and Target write to the channel's timer directly. The device and its channels read the
 * driver mode through one shared pointer to Gpt_DriverMode.
 */
#include "GptDevice.h"

#include <cmath>
#include <vector>

#include "VirtualDevice.h"
#include "vecu_init_order.h"

Gpt_DriverModeType Gpt_DriverMode = GPT_DRIVER_MODE_UNINITIALIZED;

VECU_INIT_ORDER(VECU_INIT_GPT) GptDevice Gpt;

namespace {

// An action answers kRefused when its argument cannot be unpacked, and kDenied when the Gpt_Impl_
// function it calls returns FALSE.
constexpr woboErrType kRefused = WOBO_E_MALFORMED;
constexpr woboErrType kDenied = 3;

// Turns an error id into its position in the "Error" list that GetDeviceEvents declares for the
// DET event. The two must stay in the same order; an id without a case reads as 0, "None".
uint32 ErrorValue(uint32 errorId) {
  switch (errorId) {
    case GPT_E_UNINIT:
      return 1;
    case GPT_E_BUSY:
      return 2;
    case GPT_E_ALREADY_INITIALIZED:
      return 3;
    case GPT_E_PARAM_CHANNEL:
      return 4;
    case GPT_E_PARAM_VALUE:
      return 5;
    case GPT_E_PARAM_POINTER:
      return 6;
    case GPT_E_PARAM_MODE:
      return 7;
    default:
      return 0;
  }
}

bool Word(const woboAction& action, woboUInt& value) {
  value = 0;
  return VirtualDevice::UnpackData(action, value);
}

// Master-clock milliseconds per timer tick of a frequency: at least 1.
woboUInt MsPerTick(double frequency) {
  // A zero, negative or NaN frequency fails the comparison and falls back to one tick per second.
  // Fractions are cut off below: 300 Hz gives 3.33 and so 3 ms, while 5000 Hz gives 0.2, which is
  // raised from 0 to 1 ms.
  const double ms = frequency > 0.0 ? 1000.0 / frequency : 1000.0;
  // Checked before the cast, because converting a double that does not fit the integer type is
  // undefined. The negated form also catches infinity, which a tiny frequency can produce.
  if (!(ms < 4294967295.0)) return 0xFFFFFFFFu;
  const auto whole = static_cast<woboUInt>(std::trunc(ms));
  return whole == 0 ? 1u : whole;
}

constexpr const char* kDisEn = "Disable|Enable";

}  // namespace

// ---- Interval timer ----------------------------------------------------------------------

GptIntervalTimer::GptIntervalTimer(ICallback* callback, woboUInt msPerTick)
    : _callback(callback), _ms_per_tick(msPerTick == 0 ? 1u : msPerTick), _ms_until_tick(_ms_per_tick) {}

// Unsubscribes, so that the clock does not keep a pointer to a destroyed timer.
GptIntervalTimer::~GptIntervalTimer() { Stop(); }

// Divides the master clock down to timer ticks and moves the count by one per timer tick. A
// continuous timer shows the limit for a whole tick before it returns to 0, so its period is limit
// + 1 ticks: with limit 3 the count runs 1, 2, 3 (callback), 0, 1, 2, 3 (callback). With limit 0
// the callback comes on every timer tick.
void GptIntervalTimer::Tick() {
  if (!_running) return;
  if (--_ms_until_tick != 0) return;
  _ms_until_tick = _ms_per_tick;
  // A single-shot timer that already stands at its limit changes nothing here, yet still passes
  // the test below, so starting it with value equal to limit expires it after one timer tick.
  if (_current_tick != _limit_tick) {
    _current_tick = _current_tick + 1;
  } else if (!_single_shot) {
    _current_tick = 0;
    _wrapped = 1;
  }
  if (_current_tick == _limit_tick) {
    // Cleared before the callback, and nothing after the callback touches the timer, so a restart
    // made from inside the callback stays in effect.
    if (_single_shot) _running = false;
    if (_callback != nullptr) _callback->Call();
  }
}

void GptIntervalTimer::SetLimitAndValue(woboUInt limit, woboUInt value) {
  // Keeps the count at or below the limit. Tick compares for equality only, so a count above the
  // limit would climb on past it without expiring.
  if (value > limit) value = 0;
  VECUAutoLock lock;
  _current_tick = value;
  // The new value gets a full timer tick, whatever part of the previous one had already passed.
  // Whether the timer runs is left unchanged.
  _ms_until_tick = _ms_per_tick;
  _limit_tick = limit;
  _wrapped = 0;
}

void GptIntervalTimer::SetMode(bool singleShot) {
  VECUAutoLock lock;
  _single_shot = singleShot;
}

void GptIntervalTimer::Start() {
  // Set before subscribing, so that the first tick delivered is already counted.
  _running = true;
  woboSystemClock.Subscribe(this);
}

void GptIntervalTimer::Stop() {
  // Cleared before unsubscribing, so that a tick arriving in between returns at the top of Tick.
  _running = false;
  woboSystemClock.Unsubscribe(this);
}

void GptCallback::Call() { _dev->TimerExpiredCallback(); }

// ---- "Gpt" --------------------------------------------------------------------------------

GptDevice::GptDevice() : m_Mode(&Gpt_DriverMode) {
  AddActionHandler(&GptDevice::ModeAction);
  AddEventHandler(&GptDevice::ModeEvent);
  AddEventHandler(&GptDevice::DetEvent);
  RegisterAs("Gpt");
  static constexpr const char* kNames[kChannels] = {"GptChannelConfiguration_0", "GptChannelConfiguration_1",
                                                    "GptChannelConfiguration_2", "GptChannelConfiguration_3"};
  // The ids do not follow the array index: the channel named GptChannelConfiguration_0 has id 1
  // and the one named GptChannelConfiguration_3 has id 0. This is why GetChannel searches by id
  // instead of indexing.
  static constexpr Gpt_ChannelType kIds[kChannels] = {1u, 2u, 3u, 0u};
  for (unsigned i = 0; i < kChannels; ++i) m_Channels[i] = new GptChannelDevice(kNames[i], kIds[i], GetID(), m_Mode);
}

GptDevice::~GptDevice() {
  // The channel devices live as long as the process: a master-clock tick may still reach their timers.
}

void GptDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "Gpt");
  info.Add("Description", "Implementation of AUTOSAR Gpt");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void GptDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("Mode", "Set the mode of the driver", "Raises Mode event on success")
      .In("Mode", "The new mode", "Normal|Sleep");
}

void GptDevice::GetDeviceEvents(EventList& events) {
  events.Add("Mode", "Describe the mode of the driver", "Poll,Raise")
      .Out("Mode", "The mode of the driver", "Uninitialized|Normal|Sleep");
  events.Add("DET", MCAL_DET_DESCRIPTION("Gpt"), "Poll,Raise")
      .Out("Instance", "The instance", "%u")
      .Out("API", "The API causing the error",
           "None|GetVersionInfo|Init|DeInit|GetTimeElapsed|GetTimeRemaining|StartTimer|StopTimer|"
           "EnableNotification|DisableNotification|SetMode|DisableWakeup|EnableWakeup|CheckWakeup")
      .Out("Error", "The most recent error",
           "None|GPT_E_UNINIT|GPT_E_BUSY|GPT_E_ALREADY_INITIALIZED|GPT_E_PARAM_CHANNEL|GPT_E_PARAM_VALUE|"
           "GPT_E_PARAM_POINTER|GPT_E_PARAM_MODE");
}

// Passes the error to the shared DET reporting, then keeps it for the DET event and raises that
// event. The three fields change under one lock, so that they belong to the same error for a
// reader holding that lock.
void GptDevice::ReportDETError(uint32 instanceId, uint32 apiId, uint32 errorId, boolean fromAction) {
  (void)Mcal_ReportDetError(GPT_MODULE_ID, static_cast<uint8>(instanceId), static_cast<uint8>(apiId),
                            static_cast<uint8>(errorId), fromAction);
  {
    VECUAutoLock lock;
    m_DetInstance = instanceId;
    // Position 0 in the event's API list is "None", so the ids are shifted by one: API id 0 reads
    // as "GetVersionInfo".
    m_DetApi = apiId + 1u;
    m_DetError = ErrorValue(errorId);
  }
  Raise(&GptDevice::DetEvent);
}

// Returns null for an id that no channel has, so callers must test the result.
GptChannelDevice* GptDevice::GetChannel(Gpt_ChannelType channel) {
  for (unsigned i = 0; i < m_ChannelCount; ++i) {
    if (m_Channels[i] != nullptr && m_Channels[i]->ChannelId() == channel) return m_Channels[i];
  }
  return nullptr;
}

woboErrType GptDevice::ModeAction(const woboAction& action) {
  woboUInt mode = 0;
  if (!Word(action, mode)) return kRefused;
  return Gpt_Impl_SetMode(mode != 0 ? GPT_MODE_SLEEP : GPT_MODE_NORMAL, TRUE) != FALSE ? WOBO_OK : kDenied;
}

woboErrType GptDevice::ModeEvent(woboEvent& event) {
  const woboUInt mode = *m_Mode;
  // The event's list has three entries, so a mode beyond GPT_DRIVER_MODE_SLEEP is shown as entry
  // 0, "Uninitialized".
  SetValue(event, mode <= GPT_DRIVER_MODE_SLEEP ? mode : 0u);
  return WOBO_OK;
}

woboErrType GptDevice::DetEvent(woboEvent& event) {
  return Mcal_AnswerLocked(event, m_DetInstance, m_DetApi, m_DetError);
}

// ---- Channel devices ----------------------------------------------------------------------

GptChannelDevice::GptChannelDevice(const char* name, Gpt_ChannelType channelId, woboDevID parent,
                                   Gpt_DriverModeType* mode)
    : Mcal_ChildDevice(parent), m_ChannelId(channelId), m_Mode(mode) {
  // Handlers are added in the same order as GetDeviceActions and GetDeviceEvents declare their
  // entries. Keep the lists in step when adding one.
  AddActionHandler(&GptChannelDevice::StartAction);
  AddActionHandler(&GptChannelDevice::StopAction);
  AddActionHandler(&GptChannelDevice::NotificationAction);
  AddActionHandler(&GptChannelDevice::WakeupAction);
  AddActionHandler(&GptChannelDevice::ValueAction);
  AddActionHandler(&GptChannelDevice::TargetAction);
  AddEventHandler(&GptChannelDevice::StatusEvent);
  AddEventHandler(&GptChannelDevice::NotificationEvent);
  AddEventHandler(&GptChannelDevice::WakeupEvent);
  AddEventHandler(&GptChannelDevice::ValueEvent);
  AddEventHandler(&GptChannelDevice::TargetEvent);
  AddEventHandler(&Mcal_ChildDevice::ParentEvent);
  RegisterAs(name);
}

void GptChannelDevice::GetDeviceInfo(OptList& info) {
  info.Add("Type", "GptChannel");
  info.Add("Description", "Implementation of AUTOSAR Gpt Channel");
  info.Add("Version", MCAL_DEVICE_VERSION);
}

void GptChannelDevice::GetDeviceActions(ActionList& actions) {
  actions.Add("Start", "Start the channel running", "Raises Status event on success")
      .In("Target", "The target value", "%u");
  actions.Add("Stop", "Stop the channel running", "Raises Status event on success");
  actions.Add("Notification", "Enable or disable notification", "Raises Status event on success")
      .In("Notify", "Enable or disable", kDisEn);
  actions.Add("Wakeup", "Enable or disable wakeup", "Raises Status event on success")
      .In("Wakeup", "Enable or disable", kDisEn);
  actions.Add("Value", "Set the current value of a running channel", "Raises Value event on success")
      .In("Value", "The channel value", "%u");
  actions.Add("Target", "Set the target value of a running channel", "Raises Status event on success")
      .In("Target", "The target value", "%u");
}

void GptChannelDevice::GetDeviceEvents(EventList& events) {
  events.Add("Status", "Describe the status of the channel", "Poll,Raise")
      .Out("State", "The state of the channel", "Uninitialized|Initialized|Running|Stopped|Expired")
      .Out("Target", "The target value of the channel", "%u")
      .Out("Notification", "Is notification enabled", "Disabled|Enabled")
      .Out("Wakeup", "Is wakeup enabled", "Disabled|Enabled");
  events.Add("Notification", "Raised when a notification occurs", "Raise");
  events.Add("Wakeup", "Raised when a wakeup occurs", "Raise");
  events.Add("Value", "The curent value of the channel", "Poll,Raise")
      .Out("Value", "The current value of the channel", "%u");
  events.Add("Target", "Raised when the channel reaches its target value", "Raise");
  DeclareParentEvent(events);
}

// Puts the channel into its initialized state with a fresh timer that is not yet started. Both row
// and state must be non-null, and both must outlive their use here, because the channel keeps the
// pointers and reads them later from ticks and interrupts.
void GptChannelDevice::Initialize(const Gpt_ChannelConfigType* row, Gpt_ChannelStateType* state) {
  m_Config = row;
  m_NotifyEnabled = false;
  m_WakeupEnabled = false;
  m_TimerExpired = false;
  m_WakeupOccured = false;
  m_TargetValue = 0;
  m_State = state;
  auto* timer = new GptIntervalTimer(&m_Callback, MsPerTick(row->Frequency));
  // The timer is fully set up before the lock below makes it visible through m_Timer.
  timer->SetMode(row->OneShot != FALSE);
  GptIntervalTimer* replaced = m_Timer;
  // A master-clock tick may still be running the replaced timer: it is
  // stopped and kept, never freed.
  static auto* retired = new std::vector<GptIntervalTimer*>;
  if (replaced != nullptr) replaced->Stop();
  {
    VECUAutoLock lock;
    m_Timer = timer;
    if (replaced != nullptr) retired->push_back(replaced);
  }
  *m_State = GPT_CHANNEL_STATE_INITIALIZED;
  Raise(&GptChannelDevice::StatusEvent);
}

// Stops the timer but keeps the object, which the next Initialize replaces. With m_Config null, a
// late TimerExpiredCallback or IrqHandler call returns without effect.
void GptChannelDevice::Teardown() {
  if (m_Timer != nullptr) m_Timer->Stop();
  m_Config = nullptr;
  m_NotifyEnabled = false;
  m_WakeupEnabled = false;
  m_TimerExpired = false;
  m_WakeupOccured = false;
  if (m_State != nullptr) *m_State = GPT_CHANNEL_STATE_UNKNOWN;
  Raise(&GptChannelDevice::StatusEvent);
}

// Needs an earlier Initialize, since m_Timer and m_State are used without a test. The limit and
// value are set before Start so that the first tick counts from them; a start above target begins
// at 0.
void GptChannelDevice::StartTimer(Gpt_ValueType start, Gpt_ValueType target) {
  m_TargetValue = target;
  m_WakeupOccured = false;
  m_Timer->SetLimitAndValue(target, start);
  m_Timer->Start();
  *m_State = GPT_CHANNEL_STATE_RUNNING;
  Raise(&GptChannelDevice::StatusEvent);
}

void GptChannelDevice::StopTimer() {
  // Drops an expiry that IrqHandler has not yet taken, so a stopped channel does not notify for
  // it.
  m_TimerExpired = false;
  m_WakeupOccured = false;
  m_Timer->Stop();
  *m_State = GPT_CHANNEL_STATE_STOPPED;
  Raise(&GptChannelDevice::StatusEvent);
}

void GptChannelDevice::SetNotify(bool on) {
  m_NotifyEnabled = on;
  Raise(&GptChannelDevice::StatusEvent);
}

void GptChannelDevice::SetWakeup(bool on) {
  m_WakeupEnabled = on;
  Raise(&GptChannelDevice::StatusEvent);
}

// Runs inside the clock's tick, so it only records the expiry and leaves the notification to
// IrqHandler. A continuous channel stays in its running state; a one-shot channel becomes expired.
void GptChannelDevice::TimerExpiredCallback() {
  // Read once into a local, because Teardown can set m_Config to null between the test and the
  // use.
  const Gpt_ChannelConfigType* row = m_Config;
  if (row == nullptr) return;
  m_TimerExpired = true;
  if (row->OneShot != FALSE && m_State != nullptr) *m_State = GPT_CHANNEL_STATE_EXPIRED;
  Raise(&GptChannelDevice::TargetEvent);
}

// Delivers a recorded expiry. The flag holds no count, so several expiries before one call give a
// single notification.
void GptChannelDevice::IrqHandler() {
  if (!m_TimerExpired) return;
  // Cleared before the conditions are tested: an expiry taken in sleep mode or with notification
  // disabled is dropped, not delivered later.
  m_TimerExpired = false;
  const Gpt_ChannelConfigType* row = m_Config;
  if (row == nullptr) return;
  if (*m_Mode == GPT_DRIVER_MODE_NORMAL && m_NotifyEnabled && row->NotifyFunction != nullptr) {
    row->NotifyFunction();
    Raise(&GptChannelDevice::NotificationEvent);
  }
}

woboErrType GptChannelDevice::StartAction(const woboAction& action) {
  woboUInt target = 0;
  if (!Word(action, target)) return kRefused;
  return Gpt_Impl_StartTimer(m_ChannelId, target, TRUE) != FALSE ? WOBO_OK : kDenied;
}

woboErrType GptChannelDevice::StopAction(const woboAction&) {
  return Gpt_Impl_StopTimer(m_ChannelId, TRUE) != FALSE ? WOBO_OK : kDenied;
}

woboErrType GptChannelDevice::NotificationAction(const woboAction& action) {
  woboUInt on = 0;
  if (!Word(action, on)) return kRefused;
  const boolean done = on != 0 ? Gpt_Impl_EnableNotification(m_ChannelId, TRUE)
                               : Gpt_Impl_DisableNotification(m_ChannelId, TRUE);
  return done != FALSE ? WOBO_OK : kDenied;
}

woboErrType GptChannelDevice::WakeupAction(const woboAction& action) {
  woboUInt on = 0;
  if (!Word(action, on)) return kRefused;
  const boolean done =
      on != 0 ? Gpt_Impl_EnableWakeup(m_ChannelId, TRUE) : Gpt_Impl_DisableWakeup(m_ChannelId, TRUE);
  return done != FALSE ? WOBO_OK : kDenied;
}

woboErrType GptChannelDevice::ValueAction(const woboAction& action) {
  woboUInt value = 0;
  if (!Word(action, value)) return kRefused;
  if (m_Timer != nullptr) {
    // Keeps the target and moves only the count. A value above the target becomes 0: with target
    // 100, a value of 150 restarts the count at 0.
    m_Timer->SetLimitAndValue(m_TargetValue, value);
    Raise(&GptChannelDevice::ValueEvent);
  }
  return WOBO_OK;
}

woboErrType GptChannelDevice::TargetAction(const woboAction& action) {
  woboUInt target = 0;
  if (!Word(action, target)) return kRefused;
  if (m_Timer != nullptr) {
    m_TargetValue = target;
    // The count carries over if it still fits: at 80, a new target of 200 leaves 80, but a new
    // target of 50 resets it to 0.
    m_Timer->SetLimitAndValue(target, m_Timer->CurrentValue());
    Raise(&GptChannelDevice::StatusEvent);
  }
  return WOBO_OK;
}

woboErrType GptChannelDevice::StatusEvent(woboEvent& event) {
  // The order of the four words must match the Out entries of the "Status" event.
  const woboUInt w[4] = {static_cast<woboUInt>(State()), m_TargetValue, m_NotifyEnabled ? 1u : 0u,
                         m_WakeupEnabled ? 1u : 0u};
  SetValue(event, w, sizeof w);
  return WOBO_OK;
}

// These three events carry no data, so being raised is their whole message.
woboErrType GptChannelDevice::NotificationEvent(woboEvent&) { return WOBO_OK; }
woboErrType GptChannelDevice::WakeupEvent(woboEvent&) { return WOBO_OK; }
woboErrType GptChannelDevice::TargetEvent(woboEvent&) { return WOBO_OK; }

woboErrType GptChannelDevice::ValueEvent(woboEvent& event) {
  SetValue(event, m_Timer != nullptr ? m_Timer->CurrentValue() : 0u);
  return WOBO_OK;
}
