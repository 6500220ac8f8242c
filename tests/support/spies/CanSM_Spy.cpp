// Recording double of the CAN state manager for tests of its callers. The
// communication and mode managers wait on its mode changes, so the double
// keeps that part of the module's contract: once initialised it accepts a
// mode request for one of its networks and, in its next main function,
// reports the mode as reached to the mode manager and the communication
// manager, as the module does when the network's controllers have followed.
// No controller is driven.
#include "BswM.h"
#include "CanSM.h"
#include "ComM.h"
#include "vecu_Stub.h"

namespace {

// The networks by index: their communication-manager channels.
constexpr NetworkHandleType kNetworks[] = {3u, 4u, 8u};
constexpr uint8 kNumNetworks = sizeof(kNetworks) / sizeof(kNetworks[0]);

boolean g_initialised = FALSE;
ComM_ModeType g_requested[kNumNetworks] = {};
ComM_ModeType g_reached[kNumNetworks] = {};

// The network index of a channel, or kNumNetworks.
uint8 IndexOf(NetworkHandleType channel) {
  uint8 i = 0u;
  while ((i < kNumNetworks) && (kNetworks[i] != channel)) {
    ++i;
  }
  return i;
}

}  // namespace

extern "C" void CanSM_Init(const CanSM_ConfigType* ConfigPtr) {
  (void)ConfigPtr;
  VECU_STUB_RECORD();
  for (uint8 i = 0u; i < kNumNetworks; ++i) {
    g_requested[i] = COMM_NO_COMMUNICATION;
    g_reached[i] = COMM_NO_COMMUNICATION;
  }
  g_initialised = TRUE;
}

extern "C" Std_ReturnType CanSM_RequestComMode(NetworkHandleType NetworkHandle, ComM_ModeType ComM_Mode) {
  VECU_STUB_RECORD();
  const uint8 i = IndexOf(NetworkHandle);
  if ((g_initialised == FALSE) || (i == kNumNetworks) || (ComM_Mode > COMM_FULL_COMMUNICATION)) {
    return E_NOT_OK;
  }
  g_requested[i] = ComM_Mode;
  return E_OK;
}

extern "C" Std_ReturnType CanSM_GetCurrentComMode(NetworkHandleType NetworkHandle, ComM_ModeType* ComM_ModePtr) {
  VECU_STUB_RECORD();
  const uint8 i = IndexOf(NetworkHandle);
  if ((g_initialised == FALSE) || (i == kNumNetworks) || (ComM_ModePtr == nullptr)) {
    return E_NOT_OK;
  }
  *ComM_ModePtr = g_reached[i];
  return E_OK;
}

// Reports every network whose requested mode differs from the one reached.
// The mode manager's network states 0, 1 and 2 are the modes' values.
extern "C" void CanSM_MainFunction(void) {
  VECU_STUB_RECORD();
  if (g_initialised == FALSE) {
    return;
  }
  for (uint8 i = 0u; i < kNumNetworks; ++i) {
    if (g_requested[i] != g_reached[i]) {
      ComM_ModeType mode = g_requested[i];
      g_reached[i] = mode;
      BswM_CanSM_CurrentState(kNetworks[i], static_cast<CanSM_BswMCurrentStateType>(mode));
      ComM_BusSM_ModeIndication(kNetworks[i], &mode);
    }
  }
}

// What the CAN interface and the PDU router call: answered as by an
// uninitialised module.
VECU_STUB_IGNORE(CanSM_ControllerBusOff, uint8)
VECU_STUB_IGNORE(CanSM_ControllerModeIndication, uint8, CanIf_ControllerModeType)
VECU_STUB_IGNORE(CanSM_TransceiverModeIndication, uint8, CanTrcv_TrcvModeType)
