// Services of this module that are not built yet: their handlers answer
// "service not supported" and their init functions have nothing to reset.
#include "Dcm_Prv.h"

#define DCM_NOT_SUPPORTED(name)                                                                \
  extern "C" Std_ReturnType name(Dcm_SrvOpStatusType, Dcm_MsgContextType*,                     \
                                 Dcm_NegativeResponseCodeType* nrc) {                          \
    *nrc = DCM_E_SERVICENOTSUPPORTED;                                                          \
    return E_NOT_OK;                                                                           \
  }
#define DCM_NOTHING_TO_RESET(name) \
  extern "C" void name(void) {}

DCM_LATER_HANDLERS(DCM_NOT_SUPPORTED)
DCM_LATER_INITS(DCM_NOTHING_TO_RESET)

// No event-triggered responses: an event finds nothing to answer, a DTC
// status change is taken note of and nothing follows.
extern "C" Std_ReturnType Dcm_TriggerOnEvent(uint8) { return E_NOT_OK; }
extern "C" Std_ReturnType Dcm_DemTriggerOnDTCStatus(uint32, uint8, uint8) { return E_OK; }
