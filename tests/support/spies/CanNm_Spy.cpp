// Recording double of the CAN network management for tests of its callers.
// The communication manager waits on its sleep indications, so the double
// keeps that part of the module's contract for the two CAN networks: after a
// release it announces prepare bus sleep at its next main function and bus
// sleep the wait-bus-sleep time later; a request in between cancels the
// release. No NM PDU is sent; the other services refuse.
#include "CanNm.h"
#include "Nm.h"
#include "vecu_Stub.h"

namespace {

// The network handles of the CAN NM channels.
constexpr NetworkHandleType kChannels[] = {3u, 4u};
constexpr uint8 kNumChannels = sizeof(kChannels) / sizeof(kChannels[0]);
// Main-function calls from prepare bus sleep to bus sleep.
constexpr uint16 kWaitBusSleepCalls = 150u;

enum class Phase : uint8 { kAwake, kReleased, kPrepareBusSleep, kBusSleep };
Phase g_phase[kNumChannels] = {};
uint16 g_wait[kNumChannels] = {};

uint8 IndexOf(NetworkHandleType channel) {
  uint8 i = 0u;
  while ((i < kNumChannels) && (kChannels[i] != channel)) {
    ++i;
  }
  return i;
}

}  // namespace

extern "C" void CanNm_MainFunction(void) {
  VECU_STUB_RECORD();
  for (uint8 i = 0u; i < kNumChannels; ++i) {
    if (g_phase[i] == Phase::kReleased) {
      g_phase[i] = Phase::kPrepareBusSleep;
      g_wait[i] = kWaitBusSleepCalls;
      Nm_PrepareBusSleepMode(kChannels[i]);
    } else if (g_phase[i] == Phase::kPrepareBusSleep) {
      if (--g_wait[i] == 0u) {
        g_phase[i] = Phase::kBusSleep;
        Nm_BusSleepMode(kChannels[i]);
      }
    } else {
      // awake or asleep: nothing to announce
    }
  }
}

VECU_STUB_IGNORE(CanNm_Init, const CanNm_ConfigType*)

extern "C" Std_ReturnType CanNm_NetworkRelease(NetworkHandleType nmNetworkHandle) {
  VECU_STUB_RECORD();
  const uint8 i = IndexOf(nmNetworkHandle);
  if (i == kNumChannels) {
    return E_NOT_OK;
  }
  if (g_phase[i] == Phase::kAwake) {
    g_phase[i] = Phase::kReleased;
  }
  return E_OK;
}

extern "C" Std_ReturnType CanNm_NetworkRequest(NetworkHandleType nmNetworkHandle) {
  VECU_STUB_RECORD();
  const uint8 i = IndexOf(nmNetworkHandle);
  if (i == kNumChannels) {
    return E_NOT_OK;
  }
  g_phase[i] = Phase::kAwake;
  return E_OK;
}

VECU_STUB_ANSWER(Std_ReturnType, CanNm_PassiveStartUp, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_CheckRemoteSleepIndication, E_NOT_OK, NetworkHandleType, boolean*)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_DisableCommunication, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_EnableCommunication, E_NOT_OK, NetworkHandleType)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_GetPduData, E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_GetState, E_NOT_OK, NetworkHandleType, Nm_StateType*, Nm_ModeType*)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_GetUserData, E_NOT_OK, NetworkHandleType, uint8*)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_SetUserData, E_NOT_OK, NetworkHandleType, const uint8*)
VECU_STUB_IGNORE(CanNm_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanNm_TxConfirmation, PduIdType)
VECU_STUB_ANSWER(Std_ReturnType, CanNm_Transmit, E_NOT_OK, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(CanNm_GetVersionInfo, Std_VersionInfoType*)
