// Stand-in for the CAN network management until it lands. The communication
// manager waits on its sleep indications, so it keeps that part of its
// contract for the two CAN networks: after a release it announces prepare bus
// sleep at its next main function and bus sleep the wait-bus-sleep time
// later; a request in between cancels the release. No NM PDU is sent.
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

extern "C" void CanNm_Init(const CanNm_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
}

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

extern "C" Std_ReturnType CanNm_PassiveStartUp(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_CheckRemoteSleepIndication(NetworkHandleType nmNetworkHandle, boolean* nmRemoteSleepIndPtr) {
  (void)nmNetworkHandle;
  (void)nmRemoteSleepIndPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_DisableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_EnableCommunication(NetworkHandleType nmNetworkHandle) {
  (void)nmNetworkHandle;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetPduData(NetworkHandleType nmNetworkHandle, uint8* nmPduDataPtr) {
  (void)nmNetworkHandle;
  (void)nmPduDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetState(NetworkHandleType nmNetworkHandle, Nm_StateType* nmStatePtr, Nm_ModeType* nmModePtr) {
  (void)nmNetworkHandle;
  (void)nmStatePtr;
  (void)nmModePtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_GetUserData(NetworkHandleType nmNetworkHandle, uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}

extern "C" Std_ReturnType CanNm_SetUserData(NetworkHandleType nmNetworkHandle, const uint8* nmUserDataPtr) {
  (void)nmNetworkHandle;
  (void)nmUserDataPtr;
  VECU_STUB_RECORD();
  return E_NOT_OK;
}
