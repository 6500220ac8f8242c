// Stand-in for the service discovery until it lands:
// its main function does nothing.
#include "Sd.h"
#include "vecu_Stub.h"

VECU_STUB_VOID(Sd_MainFunction)
VECU_STUB_IGNORE(Sd_Init, const Sd_ConfigType*)
VECU_STUB_VOID(Sd_BswM_Stubs_start)

// What the socket adaptor calls: an absent module ignores messages, mode and
// address changes.
VECU_STUB_IGNORE(Sd_RxIndication, PduIdType, const PduInfoType*)
VECU_STUB_IGNORE(Sd_SoConModeChg, SoAd_SoConIdType, SoAd_SoConModeType)
VECU_STUB_IGNORE(Sd_LocalIpAddrAssignmentChg, SoAd_SoConIdType, TcpIp_IpAddrStateType)
