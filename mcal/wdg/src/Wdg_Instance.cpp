// Watchdog driver behaviour common to both instances.
#include "Wdg_Instance.h"

#include "Det.h"

namespace wdg {
namespace {

// Must match WDG_6_WDTA0_IDLE and WDG_6_WDTA0_BUSY, since the shared code writes these values
// straight into the instance's status variable.
constexpr uint8 kIdle = 1u;
constexpr uint8 kBusy = 2u;

// A hardware step runs only on the core that owns the timer.
bool OnOwnCore(const Instance& wdg) { return (WDG_GETCOREID_STSR(0u, 2u) >> 16) == wdg.core; }

void ReportError(uint8 service, uint8 error) {
  (void)Det_ReportError(WDG_MODULE_ID, WDG_INSTANCE_ID, service, error);
}

}  // namespace

// Reaches idle even when the core check skips the hardware step; the clock then stays unrecorded
// and later timeouts calculate to 0 triggers.
void Init(const Instance& wdg) {
  *wdg.triggerCtr = 0u;
  if (OnOwnCore(wdg)) {
    kvo_Wdta_Init(wdg.settings, wdg.peripheral);
  }
  *wdg.status = kIdle;
}

void SetTriggerCondition(const Instance& wdg, uint16 timeout) {
  // Range comes before state, so an excessive timeout on an uninitialised instance reports
  // WDG_E_PARAM_TIMEOUT. Either rejection leaves status and counter untouched.
  if (timeout > wdg.maxTimeout) {
    ReportError(WDG_SID_SETTRIGGERCONDITION, WDG_E_PARAM_TIMEOUT);
    return;
  }
  if (*wdg.status != kIdle) {
    ReportError(WDG_SID_SETTRIGGERCONDITION, WDG_E_DRIVER_STATE);
    return;
  }
  *wdg.status = kBusy;
  if (timeout != 0u) {
    *wdg.triggerCtr = kvo_Wdta_CalculateTimeoutCounter(timeout, wdg.peripheral);
    if (OnOwnCore(wdg)) {
      kvo_Wdta_Trigger(wdg.peripheral);
    }
  } else if (OnOwnCore(wdg)) {
    kvo_Wdta_Reset(wdg.peripheral);
  }
  *wdg.status = kIdle;
}

void GetVersionInfo(Std_VersionInfoType* info) {
  if (info == nullptr) {
    ReportError(WDG_SID_GETVERSIONINFO, WDG_E_PARAM_POINTER);
    return;
  }
  *info = Std_VersionInfoType{WDG_VENDOR_ID, WDG_MODULE_ID, WDG_SW_MAJOR_VERSION, WDG_SW_MINOR_VERSION,
                              WDG_SW_PATCH_VERSION};
}

// Each call spends one trigger: a counter of 3 allows three writes, then the timer is left to
// expire unless SetTriggerCondition reloads the counter.
void Trigger(const Instance& wdg) {
  if (*wdg.triggerCtr != 0u) {
    --*wdg.triggerCtr;
    kvo_Wdta_Trigger(wdg.peripheral);
  }
}

}  // namespace wdg
