// Recording double of the service discovery for tests of its callers: an
// empty configuration set; messages, mode and address changes are ignored
// and its main function does nothing.
#include "Sd.h"
#include "Sd_ConfigTypes.h"
#include "vecu_Stub.h"

// The configuration set carries nothing.
extern "C" const Sd_ConfigType Sd_ConfigSet = {nullptr, nullptr, nullptr, 0u};

VECU_STUB_VOID(Sd_MainFunction)
VECU_STUB_IGNORE(Sd_Init, const Sd_ConfigType*)
VECU_STUB_VOID(Sd_BswM_Stubs_start)

// What the socket adaptor calls: messages, mode and address changes are
// ignored.
VECU_STUB_IGNORE(Sd_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Sd_SoConModeChg, SoAd_SoConIdType, SoAd_SoConModeType)
VECU_STUB_IGNORE(Sd_LocalIpAddrAssignmentChg, SoAd_SoConIdType, TcpIp_IpAddrStateType)
