// Services of this module that are not built yet: their handlers answer
// "service not supported" and their init functions have nothing to reset.
// What a session change resets in them is nothing either, for now.
#include "Dcm_Prv.h"
#include "Dcm_RoutineGlue.h"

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

void Dcm_SessionChangeResets(uint8, uint8) {}
// No event-triggered responses: an event finds nothing to answer, a DTC
// status change is taken note of and nothing follows.
extern "C" Std_ReturnType Dcm_TriggerOnEvent(uint8) { return E_NOT_OK; }
extern "C" Std_ReturnType Dcm_DemTriggerOnDTCStatus(uint32, uint8, uint8) { return E_OK; }
// The periodic scheduler keeps no slot in transmission yet.
void Dcm_RdpiTransmissionTimedOut(void) {}

// Dynamic DIDs have no definitions until they can be defined: reading one
// fails, its length is 0 and nothing stands against reading it.
extern "C" Std_ReturnType Dcm_DddiRead_u8(uint8, uint8*, Dcm_NegativeResponseCodeType*) { return E_NOT_OK; }
extern "C" Std_ReturnType Dcm_DddiGetCondition_u8(uint8, Dcm_NegativeResponseCodeType* nrc) {
  if (nrc != nullptr) {
    *nrc = 0u;
  }
  return E_OK;
}
extern "C" Std_ReturnType Dcm_DddiGetLen_u8(uint8, uint32* length) {
  if (length == nullptr) {
    return E_NOT_OK;
  }
  *length = 0u;
  return E_OK;
}
