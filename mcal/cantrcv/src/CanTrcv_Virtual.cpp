/*
 * Simulates CAN transceivers in memory and hands them out by provider and hardware id.
 * CanTrcv_GetHw finds the provider in a one-entry table and asks it for a new transceiver object.
 * A wake-up takes two steps: InjectWakeupReason only stores a reason, and the next RunMainFunction
 * turns it into the Wakeup flag if the transceiver is in sleep or standby.
 */
#include "CanTrcv_Hw.h"

namespace {

// The last entry is for ids out of range: the constructor maps hwId 12, say, to index 9 + 1 = 10,
// which is "?".
const char* const kNames[11] = {"VirtualCanTrcv0", "VirtualCanTrcv1", "VirtualCanTrcv2", "VirtualCanTrcv3",
                                "VirtualCanTrcv4", "VirtualCanTrcv5", "VirtualCanTrcv6", "VirtualCanTrcv7",
                                "VirtualCanTrcv8", "VirtualCanTrcv9", "?"};
constexpr uint32 kMaxHwId = 9;

CanTrcv_Virtual_HwProvider g_provider;

}  // namespace

// Constant-initialised: set before any static constructor runs.
CanTrcv_HwProvider* CanTrcv_Virtual_HwProviderPtr = &g_provider;

CanTrcv_Virtual::CanTrcv_Virtual(uint32 hwId) {
  m_HwId = hwId;
  m_Name = kNames[hwId <= kMaxHwId ? hwId : kMaxHwId + 1];
  test_data.WakeupMode = CANTRCV_WUMODE_ENABLE;
  test_data.WufFlag = CANTRCV_FLAG_CLEARED;
  test_data.TimeOutFlagState = CANTRCV_FLAG_CLEARED;
  test_data.SilenceFlagState = CANTRCV_FLAG_CLEARED;
  test_data.Wakeup = CANTRCV_FLAG_SET;
  test_data.PorFlag = CANTRCV_FLAG_SET;
  test_data.SysErrFlag = CANTRCV_FLAG_SET;
  test_data.MainFunctionCount = 0;
  test_data.DiagnosticsCount = 0;
}

// The reason stays pending over main function runs until SetWakeupMode gets CANTRCV_WUMODE_CLEAR.
void CanTrcv_Virtual::InjectWakeupReason(CanTrcv_TrcvWakeupReasonType reason) {
  m_wakeup_reason = reason;
  m_has_wakeup_reason = TRUE;
}

void CanTrcv_Virtual::SetWakeupMode(CanTrcv_TrcvWakeupModeType mode) {
  test_data.WakeupMode = mode;
  if (mode == CANTRCV_WUMODE_CLEAR) {
    m_has_wakeup_reason = FALSE;
    test_data.Wakeup = CANTRCV_FLAG_CLEARED;
  }
}

CanTrcv_TrcvFlagStateType CanTrcv_Virtual::ClearWufFlag() {
  test_data.WufFlag = CANTRCV_FLAG_CLEARED;
  return CANTRCV_FLAG_CLEARED;
}

void CanTrcv_Virtual::RunMainFunction() {
  ++test_data.MainFunctionCount;
  const bool lowPower = m_opmode == CANTRCV_TRCVMODE_SLEEP || m_opmode == CANTRCV_TRCVMODE_STANDBY;
  // Worked out anew on each run, so the flag set by the constructor does not outlast a run without
  // a pending reason.
  test_data.Wakeup = lowPower && m_has_wakeup_reason != FALSE ? CANTRCV_FLAG_SET : CANTRCV_FLAG_CLEARED;
}

CanTrcv_Hw* CanTrcv_Virtual_HwProvider::GetHardware(uint32 HwId) {
  if (HwId > kMaxHwId) return nullptr;
  // Each accepted call allocates a new object, which this provider does not keep.
  return new CanTrcv_Virtual(HwId);
}

// ---- Provider lookup ------------------------------------------------------------

CanTrcv_HwProvider* const* const CanTrcv_HwProviders[1] = {&CanTrcv_Virtual_HwProviderPtr};

CanTrcv_HwProvider* CanTrcv_GetHwProvider(uint32 ProviderID) {
  return Mcal_GetHwProvider(CanTrcv_HwProviders, ProviderID);
}

CanTrcv_Hw* CanTrcv_GetHw(uint32 ProviderID, uint32 HwId) {
  CanTrcv_HwProvider* p = CanTrcv_GetHwProvider(ProviderID);
  return p != nullptr ? p->GetHardware(HwId) : nullptr;
}
