// Response on event: this ECU serves no event-triggered responses, so an
// event finds nothing to answer and a DTC status change is taken note of
// with nothing following.
#include "Dcm_Prv.h"

extern "C" Std_ReturnType Dcm_TriggerOnEvent(uint8) { return E_NOT_OK; }
extern "C" Std_ReturnType Dcm_DemTriggerOnDTCStatus(uint32, uint8, uint8) { return E_OK; }
