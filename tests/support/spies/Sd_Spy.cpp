// Stand-in for the service discovery, for builds and tests without it:
// its main function does nothing.
#include "Sd.h"
#include "Sd_ConfigTypes.h"
#include "vecu_Stub.h"

// An absent module's configuration set carries nothing.
extern "C" const Sd_ConfigType Sd_ConfigSet = {nullptr, nullptr, nullptr, 0u};

VECU_STUB_VOID(Sd_MainFunction)
VECU_STUB_IGNORE(Sd_Init, const Sd_ConfigType*)
VECU_STUB_VOID(Sd_BswM_Stubs_start)

// What the socket adaptor calls: an absent module ignores messages, mode and
// address changes.
VECU_STUB_IGNORE(Sd_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Sd_SoConModeChg, SoAd_SoConIdType, SoAd_SoConModeType)
VECU_STUB_IGNORE(Sd_LocalIpAddrAssignmentChg, SoAd_SoConIdType, TcpIp_IpAddrStateType)
