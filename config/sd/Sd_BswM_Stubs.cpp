// The project's start-up requests: no mode-manager rule asks for the
// Ethernet channels or the discovery services, so these calls do it once.
#include "ComM.h"
#include "Sd.h"
#include "SoAd.h"

extern "C" {

void Sd_BswM_Stubs_start(void) {
  // Users 8, 9 and 10 are bound to the Ethernet channels 0, 1 and 2.
  for (uint8 i = 0u; i < 3u; ++i) {
    (void)ComM_RequestComMode(static_cast<ComM_UserHandleType>(8u + i), COMM_FULL_COMMUNICATION);
    ComM_CommunicationAllowed(i, TRUE);
  }
  SoAd_EnableRoutingConsumerNotifications();
  for (uint16 h = 0u; h < 4u; ++h) (void)Sd_ServerServiceSetState(h, SD_SERVER_SERVICE_AVAILABLE);
  for (uint16 h = 0u; h < 4u; ++h) {
    (void)Sd_ClientServiceSetState(h, SD_CLIENT_SERVICE_REQUESTED);
    (void)Sd_ConsumedEventGroupSetState(h, SD_CONSUMED_EVENTGROUP_REQUESTED);
  }
}

void Sd_BswM_Stubs_stop(void) {
  for (uint16 h = 0u; h < 4u; ++h) (void)Sd_ServerServiceSetState(h, SD_SERVER_SERVICE_DOWN);
  for (uint16 h = 0u; h < 4u; ++h) (void)Sd_ConsumedEventGroupSetState(h, SD_CONSUMED_EVENTGROUP_RELEASED);
  for (uint16 h = 0u; h < 4u; ++h) (void)Sd_ClientServiceSetState(h, SD_CLIENT_SERVICE_RELEASED);
}

void Sd_BswM_Stubs_init(void) {}
void Sd_BswM_Stubs_main(void) {}
void BswM_Stub_TCP_Closed(uint16 lSocketId_u16) { (void)lSocketId_u16; }

}  // extern "C"
