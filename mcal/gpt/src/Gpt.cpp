// The GPT services. The channels' state lives in their devices (GptDevice.h);
// a refusal is reported with the service's id and answers false, 0 or nothing.
#include "Gpt.h"

#include "GptDevice.h"

namespace {

// Not the sign of an initialised driver: Gpt_Impl_DeInit leaves it set, and the services test
// Gpt_DriverMode instead.
const Gpt_ConfigType* Gpt_Config = nullptr;
// Indexed by the row's position in the configuration, not by channel id. With rows in the order 1,
// 2, 3, 0, channel 1 uses slot 0 and channel 0 uses slot 3. The devices keep pointers into this
// array.
Gpt_ChannelStateType Gpt_ChannelState[GPT_CHANNEL_COUNT] = {};

// Always answers FALSE, so a service can report and leave in a single return statement.
boolean Refuse(uint32 apiId, uint32 errorId, boolean fromAction) {
  Gpt.ReportDETError(0, apiId, errorId, fromAction);
  return FALSE;
}

// The channel's device when the driver is initialised and the channel is configured.
GptChannelDevice* Usable(Gpt_ChannelType channel, uint32 apiId, boolean fromAction) {
  // Tested before the channel, so an uninitialised driver reports GPT_E_UNINIT even for a channel
  // id that does not exist.
  if (Gpt_DriverMode == GPT_DRIVER_MODE_UNINITIALIZED) {
    (void)Refuse(apiId, GPT_E_UNINIT, fromAction);
    return nullptr;
  }
  GptChannelDevice* dev = Gpt.GetChannel(channel);
  // A device can exist without a configuration row; both cases count as an unknown channel.
  // Callers may therefore use Config() without a further null test.
  if (dev == nullptr || dev->Config() == nullptr) {
    (void)Refuse(apiId, GPT_E_PARAM_CHANNEL, fromAction);
    return nullptr;
  }
  return dev;
}

// Stores the mode before raising the event, so that whoever handles the event reads the new value.
void SetDriverMode(Gpt_DriverModeType mode) {
  Gpt_DriverMode = mode;
  Gpt.RaiseMode();
}

}  // namespace

void Gpt_Impl_Init(const Gpt_ConfigType* configPtr) {
  // Null selects the generated configuration. Any other pointer must be the address of
  // Gpt_ConfigData itself; a copy with equal contents is refused.
  if (configPtr != nullptr && configPtr != &Gpt_ConfigData) {
    (void)Refuse(GPT_SID_INIT, GPT_E_PARAM_POINTER, FALSE);
    return;
  }
  if (Gpt_DriverMode != GPT_DRIVER_MODE_UNINITIALIZED) {
    (void)Refuse(GPT_SID_INIT, GPT_E_ALREADY_INITIALIZED, FALSE);
    return;
  }
  Gpt_Config = &Gpt_ConfigData;
  // The second bound keeps i inside Gpt_ChannelState should the configuration list more rows than
  // there are slots.
  for (uint32 i = 0; i < Gpt_Config->ChannelCount && i < GPT_CHANNEL_COUNT; ++i) {
    const Gpt_ChannelConfigType* row = &Gpt_Config->Channels[i];
    GptChannelDevice* dev = Gpt.GetChannel(row->Id);
    if (dev != nullptr) dev->Initialize(row, &Gpt_ChannelState[i]);
  }
  // Set last, so Usable keeps refusing calls until the channels have been initialised.
  SetDriverMode(GPT_DRIVER_MODE_NORMAL);
}

void Gpt_Impl_DeInit() {
  if (Gpt_DriverMode == GPT_DRIVER_MODE_UNINITIALIZED) {
    (void)Refuse(GPT_SID_DEINIT, GPT_E_UNINIT, FALSE);
    return;
  }
  // A separate pass before any teardown: one running channel refuses the whole call and leaves all
  // channels as they were. Only the first one found is reported.
  for (unsigned i = 0; i < GptDevice::kChannels; ++i) {
    GptChannelDevice* dev = Gpt.ChannelAt(i);
    if (dev != nullptr && dev->State() == GPT_CHANNEL_STATE_RUNNING) {
      (void)Refuse(GPT_SID_DEINIT, GPT_E_BUSY, FALSE);
      return;
    }
  }
  for (unsigned i = 0; i < GptDevice::kChannels; ++i) {
    if (GptChannelDevice* dev = Gpt.ChannelAt(i)) dev->Teardown();
  }
  SetDriverMode(GPT_DRIVER_MODE_UNINITIALIZED);
}

void Gpt_Impl_GetVersionInfo(Std_VersionInfoType* versioninfo) {
  // There is no driver mode test here, so the version can be read before Gpt_Impl_Init.
  if (versioninfo == nullptr) {
    (void)Refuse(GPT_SID_GET_VERSION_INFO, GPT_E_PARAM_POINTER, FALSE);
    return;
  }
  versioninfo->vendorID = GPT_VENDOR_ID;
  versioninfo->moduleID = GPT_MODULE_ID;
  versioninfo->sw_major_version = GPT_SW_MAJOR_VERSION;
  versioninfo->sw_minor_version = GPT_SW_MINOR_VERSION;
  versioninfo->sw_patch_version = GPT_SW_PATCH_VERSION;
}

// value must not be null. It is zeroed before the checks, so a refused call leaves 0 there.
boolean Gpt_Impl_GetTimeElapsed(Gpt_ChannelType channel, Gpt_ValueType* value) {
  *value = 0;
  GptChannelDevice* dev = Usable(channel, GPT_SID_GET_TIME_ELAPSED, FALSE);
  if (dev == nullptr) return FALSE;
  *value = dev->Timer()->CurrentValue();
  return TRUE;
}

boolean Gpt_Impl_GetTimeRemaining(Gpt_ChannelType channel, Gpt_ValueType* value) {
  *value = 0;
  GptChannelDevice* dev = Usable(channel, GPT_SID_GET_TIME_REMAINING, FALSE);
  if (dev == nullptr) return FALSE;
  // A channel that was initialised but never started has no target to count towards, so it answers
  // 0 and still succeeds.
  if (dev->State() != GPT_CHANNEL_STATE_INITIALIZED) *value = dev->Timer()->RemainingValue();
  return TRUE;
}

boolean Gpt_Impl_StartTimer(Gpt_ChannelType channel, Gpt_ValueType value, boolean fromAction) {
  GptChannelDevice* dev = Usable(channel, GPT_SID_START_TIMER, fromAction);
  if (dev == nullptr) return FALSE;
  // Checked before the busy state, so a zero value on a running channel reports GPT_E_PARAM_VALUE,
  // not GPT_E_BUSY.
  if (value == 0) return Refuse(GPT_SID_START_TIMER, GPT_E_PARAM_VALUE, fromAction);
  // Only RUNNING blocks a start; a stopped or expired channel can be started again and counts from
  // 0.
  if (dev->State() == GPT_CHANNEL_STATE_RUNNING) return Refuse(GPT_SID_START_TIMER, GPT_E_BUSY, fromAction);
  dev->StartTimer(0, value);
  return TRUE;
}

boolean Gpt_Impl_StopTimer(Gpt_ChannelType channel, boolean fromAction) {
  GptChannelDevice* dev = Usable(channel, GPT_SID_STOP_TIMER, fromAction);
  if (dev == nullptr) return FALSE;
  // Stopping a channel that is not running changes nothing, reports no error and returns TRUE.
  if (dev->State() == GPT_CHANNEL_STATE_RUNNING) dev->StopTimer();
  return TRUE;
}

namespace {

boolean SetNotification(Gpt_ChannelType channel, bool on, uint32 apiId, boolean fromAction) {
  GptChannelDevice* dev = Usable(channel, apiId, fromAction);
  if (dev == nullptr) return FALSE;
  // A channel without a notification function is refused as a channel error, for disabling as well
  // as enabling. apiId tells the two services apart in the report.
  if (dev->Config()->NotifyFunction == nullptr) return Refuse(apiId, GPT_E_PARAM_CHANNEL, fromAction);
  dev->SetNotify(on);
  return TRUE;
}

boolean SetWakeup(Gpt_ChannelType channel, bool on, uint32 apiId, boolean fromAction) {
  GptChannelDevice* dev = Usable(channel, apiId, fromAction);
  if (dev == nullptr) return FALSE;
  // Tests the configured permission, not the current switch, so repeating an enable or disable is
  // accepted.
  if (dev->Config()->WakeupEnabled == FALSE) return Refuse(apiId, GPT_E_PARAM_CHANNEL, fromAction);
  dev->SetWakeup(on);
  return TRUE;
}

}  // namespace

boolean Gpt_Impl_EnableNotification(Gpt_ChannelType channel, boolean fromAction) {
  return SetNotification(channel, true, GPT_SID_ENABLE_NOTIFICATION, fromAction);
}
boolean Gpt_Impl_DisableNotification(Gpt_ChannelType channel, boolean fromAction) {
  return SetNotification(channel, false, GPT_SID_DISABLE_NOTIFICATION, fromAction);
}
boolean Gpt_Impl_EnableWakeup(Gpt_ChannelType channel, boolean fromAction) {
  return SetWakeup(channel, true, GPT_SID_ENABLE_WAKEUP, fromAction);
}
boolean Gpt_Impl_DisableWakeup(Gpt_ChannelType channel, boolean fromAction) {
  return SetWakeup(channel, false, GPT_SID_DISABLE_WAKEUP, fromAction);
}

boolean Gpt_Impl_SetMode(uint32 mode, boolean fromAction) {
  if (Gpt_DriverMode == GPT_DRIVER_MODE_UNINITIALIZED) return Refuse(GPT_SID_SET_MODE, GPT_E_UNINIT, fromAction);
  // mode is a plain uint32, so out-of-range numbers can arrive. GPT_DRIVER_MODE_SLEEP, which is 2,
  // is refused too: callers pass Gpt_ModeType values.
  if (mode != GPT_MODE_NORMAL && mode != GPT_MODE_SLEEP) return Refuse(GPT_SID_SET_MODE, GPT_E_PARAM_MODE, fromAction);
  if (mode == GPT_MODE_SLEEP) {
    for (unsigned i = 0; i < GptDevice::kChannels; ++i) {
      GptChannelDevice* dev = Gpt.ChannelAt(i);
      if (dev == nullptr || dev->State() != GPT_CHANNEL_STATE_RUNNING) continue;
      // A running timer survives sleep only if its wakeup switch is on and it has a nonzero wakeup
      // source; a source id of 0 counts as none.
      const bool wakeup = dev->Config() != nullptr && dev->WakeupEnabled() && dev->Config()->WakeupSourceId != 0;
      if (!wakeup) dev->StopTimer();
    }
  }
  // The two enums are offset by one, so a cast would be wrong: GPT_MODE_SLEEP is 1, which as a
  // driver mode means NORMAL. Returning to normal mode does not restart timers stopped for sleep.
  SetDriverMode(mode == GPT_MODE_SLEEP ? GPT_DRIVER_MODE_SLEEP : GPT_DRIVER_MODE_NORMAL);
  return TRUE;
}

// Polls each channel device without testing the driver mode; what needs handling is left to the
// device.
void Gpt_Impl_IrqHandler() {
  for (unsigned i = 0; i < GptDevice::kChannels; ++i) {
    if (GptChannelDevice* dev = Gpt.ChannelAt(i)) dev->IrqHandler();
  }
}

extern "C" {
void Gpt_Init(const Gpt_ConfigType* ConfigPtr) { Gpt_Impl_Init(ConfigPtr); }
void Gpt_DeInit(void) { Gpt_Impl_DeInit(); }
void Gpt_GetVersionInfo(Std_VersionInfoType* VersionInfoPtr) { Gpt_Impl_GetVersionInfo(VersionInfoPtr); }
Gpt_ValueType Gpt_GetTimeElapsed(Gpt_ChannelType Channel) {
  Gpt_ValueType value = 0;
  // A result of 0 is ambiguous for the caller: the call was refused, or the timer really stands at
  // 0.
  return Gpt_Impl_GetTimeElapsed(Channel, &value) != FALSE ? value : 0u;
}
Gpt_ValueType Gpt_GetTimeRemaining(Gpt_ChannelType Channel) {
  Gpt_ValueType value = 0;
  return Gpt_Impl_GetTimeRemaining(Channel, &value) != FALSE ? value : 0u;
}
// The C interface returns nothing here, so a refusal shows up only through the error report. FALSE
// marks the call as not coming from a device action.
void Gpt_StartTimer(Gpt_ChannelType Channel, Gpt_ValueType Value) { (void)Gpt_Impl_StartTimer(Channel, Value, FALSE); }
void Gpt_StopTimer(Gpt_ChannelType Channel) { (void)Gpt_Impl_StopTimer(Channel, FALSE); }
void Os_Entry_Gpt_IrqHandler(void) { Gpt_Impl_IrqHandler(); }
}
