// The DoIP user component: group id 01 02 03 04 05 06, power mode 0, an
// immediate GID synchronisation, and every routing activation of the two
// project types authenticated and confirmed at once.
#include "DoIP_User.h"

namespace {
DoIP_PowerStateType MyPowerState = 0u;
boolean MyActStatus = FALSE;
constexpr uint8 kGroupId[6] = {0x01u, 0x02u, 0x03u, 0x04u, 0x05u, 0x06u};
}  // namespace

extern "C" {

Std_ReturnType SWC_DoIPGetGID(uint8* GroupId) {
  for (uint8 i = 0; i < sizeof kGroupId; ++i) GroupId[i] = kGroupId[i];
  return E_OK;
}

Std_ReturnType SWC_CallbackGetPowerMode(DoIP_PowerStateType* powerStateReady) {
  *powerStateReady = MyPowerState;
  return E_OK;
}

Std_ReturnType SWC_DoIPTriggerGIDSynchronization(void) { return E_OK; }

Std_ReturnType SWC_TarvoRoutingActivationAuthentication(boolean* Authentified, const uint8*, const uint8*) {
  *Authentified = TRUE;
  return E_OK;
}

Std_ReturnType SWC_TarvoRoutingActivationConfirmation(boolean* Confirmed, const uint8*, const uint8*) {
  *Confirmed = TRUE;
  return E_OK;
}

Std_ReturnType SWC_KestrumRoutingActivationAuthentication(boolean* Authentified, const uint8*, const uint8*) {
  *Authentified = TRUE;
  return E_OK;
}

Std_ReturnType SWC_KestrumRoutingActivationConfirmation(boolean* Confirmed, const uint8*, const uint8*) {
  *Confirmed = TRUE;
  return E_OK;
}

DoIP_ActivationLineRequestType SWC_DoIPActivationLineSwitchNotification(void) {
  return MyActStatus == TRUE ? DOIP_ACTIVATIONLINE_ACTIVE : DOIP_ACTIVATIONLINE_INACTIVE;
}

void SWC_DoIP_ActivationLine(void) {}

}  // extern "C"
