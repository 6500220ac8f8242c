// The router's entries of the CAN interface, recorded like the other fakes.
#include "ComFakes.h"
#include "PduR.h"

extern "C" {
void PduR_CanIfRxIndication(PduIdType id, const PduInfoType* ptr);
void PduR_CanIfTxConfirmation(PduIdType id);
}

void PduR_CanIfRxIndication(PduIdType id, const PduInfoType* ptr) {
  comfake::RecordExternal("PduR_CanIfRxIndication", id, ptr);
}
void PduR_CanIfTxConfirmation(PduIdType id) { comfake::RecordExternal("PduR_CanIfTxConfirmation", id, nullptr); }
