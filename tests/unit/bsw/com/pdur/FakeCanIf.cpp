// The CAN interface's transmit service below the router, recorded like the
// other fakes.
#include "CanIf.h"
#include "ComFakes.h"

namespace {
Std_ReturnType g_result = E_OK;
}

void SetCanIfTransmitResult(Std_ReturnType r) { g_result = r; }

Std_ReturnType CanIf_Transmit(PduIdType CanTxPduId, const PduInfoType* PduInfoPtr) {
  comfake::RecordExternal("CanIf_Transmit", CanTxPduId, PduInfoPtr);
  return g_result;
}
