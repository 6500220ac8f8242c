// The behaviour both watchdog driver instances share; each instance's file
// binds it to its own state, configuration, core and timeout limit.
#pragma once

#include "Std_Types.h"
#include "Wdg_6_Wdta_Types.h"

namespace wdg {

struct Instance {
  uint8 peripheral;  // hardware-access layer instance
  uint32 core;       // the core that owns the timer
  uint16 maxTimeout;  // largest timeout accepted, in ms
  const kvo_Wdta_HwSettingsMode_tst* settings;
  uint8* status;
  uint32* triggerCtr;
};

void Init(const Instance& wdg);
void SetTriggerCondition(const Instance& wdg, uint16 timeout);
void GetVersionInfo(Std_VersionInfoType* info);
void Trigger(const Instance& wdg);

}  // namespace wdg
